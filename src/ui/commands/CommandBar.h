#pragma once
// TCommandBar: the window's command bar in place of a ribbon, drawn dark (scheme "Black"):
// an application button whose menu holds Save, Print, Help and About, the tabs "Home" and
// "Help", and in each tab its groups of large and small buttons and boxes, all built from
// the one table of commands (MainCommands). Each command is a QAction of the window with
// the table's shortcut (active while the window is the active window) and the window's
// handler; a box calls its handler when the user changes it. Key tips: Alt shows the tabs'
// tips, a tab's letter opens it and shows its commands' tips, a command's letter runs it.
// The window owns the bar; the bar owns its buttons, boxes and tips, the window the actions.

#include <QMap>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace scrivello {

class TfrmMain;
struct TCommand;

class TCommandBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 126;

    // Builds the bar and the window's actions for every command of the table.
    explicit TCommandBar(TfrmMain& window);
    ~TCommandBar() override;

    // The action of a command by its name (e.g. "btnSave"), or null.
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    // The box of a command by its name (e.g. "comboSize"), or null.
    QWidget* Box(const QString& name) const { return m_boxes.value(name); }
    // The button that shows a command in its group, or null.
    QToolButton* Button(const QString& name) const { return m_buttons.value(name); }
    QTabBar* Tabs() const { return m_tabs; }
    QToolButton* ApplicationButton() const { return m_applicationButton; }
    // The button or box that shows a command in its group.
    QWidget* CommandWidget(const TCommand& command) const;
    QMenu* ApplicationMenu() const { return m_applicationMenu; }

    // The key tips shown now: 0 none, 1 the tabs', 2 the current tab's commands'.
    int KeyTipLevel() const { return m_keyTipLevel; }
    // The texts of the key tips shown now.
    QStringList KeyTipsShown() const;

    // The window's keys and mouse presses, seen before its controls see them: Alt alone
    // shows the key tips, their letters run commands, a click ends them. Returns true when
    // the event is taken here.
    bool PreviewEvent(QEvent* event);

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* MakePage(const char* tab);
    QWidget* MakeGroup(const char* tab, const char* group);
    QWidget* MakeBox(const TCommand& command);
    void ShowKeyTips(int level);
    void AddKeyTip(const QString& text, const QRect& area);
    bool KeyTipKey(int key);
    void EndKeyTips();

    TfrmMain& m_window;
    QToolButton* m_applicationButton;
    QMenu* m_applicationMenu;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QMap<QString, QAction*> m_actions;
    QMap<QString, QWidget*> m_boxes;
    QMap<QString, QToolButton*> m_buttons;
    QList<QLabel*> m_keyTips;
    int m_keyTipLevel = 0;
    bool m_altAlone = false;
};

}  // namespace scrivello
