/*
 * Builds the ribbon-style command bar from the command table. Every command except a box becomes a
 * window-wide QAction, stored by name. The application menu, the tab pages with their groups, and
 * the quick buttons on the tab row all reuse those actions, while boxes are made as separate
 * widgets. Key tips work as a small state machine: PreviewEvent sees keys first, Alt pressed and
 * released alone moves between off and level 1, and KeyTipKey moves from level 1 (tabs) to level 2
 * (the current tab's commands) or runs a command. Clicks and losing activation end the tips.
 */
#include "ui/commands/CommandBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/SingleInstance.h"
#include "ui/commands/CommandIcons.h"
#include "ui/commands/CommandTable.h"
#include "ui/commands/RibbonButton.h"
#include "ui/frmMain.h"
#include "ui/views/ColorBox.h"

namespace scrivello {
namespace {

// Height of the top row that holds the application button, the tabs and the quick commands;
// paintEvent fills exactly this band.
constexpr int kTabRowHeight = 24;
// Commands in this group go on the tab row and are left off every page.
constexpr const char* kQuickGroup = "Quick";
// The application menu's key tip, beside the tabs' own.
const QString kApplicationMenuKeyTip = QStringLiteral("F");
// Used both for each group's caption label and for the darker band TPage paints behind the
// captions.
constexpr int kGroupCaptionHeight = 17;
const QColor kTabRowColor(0x16, 0x16, 0x16);
const QColor kPageTop(0x55, 0x55, 0x55);
const QColor kPageBottom(0x2C, 0x2C, 0x2C);

// The choices offered by the size box, which starts with none of them selected.
const char* const kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "28", "36", "48", "72"};

// Removes every '&' mnemonic marker, so "&Copy" becomes "Copy".
QString Hint(const char* caption) {
    QString hint = QString::fromLatin1(caption);
    hint.remove(QLatin1Char('&'));
    return hint;
}

// A tab's page: groups side by side with their captions at the bottom and a line between.
class TPage : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // A vertical gradient, then a band behind the captions, then a two-pixel separator (dark, then
    // light) 3 pixels right of each group. With the layout's spacing of 8 the separator falls in
    // the gap before the next group.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, kPageTop);
        fill.setColorAt(1, kPageBottom);
        painter.fillRect(rect(), fill);
        painter.fillRect(
            QRect(0, height() - kGroupCaptionHeight - 2, width(), kGroupCaptionHeight + 2),
            QColor(0x24, 0x24, 0x24, 200));
        for (QObject* child : children()) {
            auto* group = qobject_cast<QWidget*>(child);
            // children() also holds the page's layout, which is not a widget, so only boxes marked
            // with the "group" property get a separator.
            if (!group || !group->property("group").isValid()) continue;
            const int x = group->geometry().right() + 3;
            painter.setPen(QColor(0x1A, 0x1A, 0x1A));
            painter.drawLine(x, 4, x, height() - 5);
            painter.setPen(QColor(0x6A, 0x6A, 0x6A));
            painter.drawLine(x + 1, 4, x + 1, height() - 5);
        }
    }
};

}  // namespace

TCommandBar::TCommandBar(TfrmMain& window) : QWidget(&window), m_window(window) {
    setObjectName(QStringLiteral("dxRibbon1"));
    setFixedHeight(kHeight);
    setAutoFillBackground(false);

    // Every command is an action of the window, so its shortcut works in the whole window.
    for (const TCommand& command : MainCommands()) {
        // Boxes have no action; MakeBox builds them as widgets.
        if (command.Kind == ckBox) continue;
        auto* action = new QAction(CommandIcon(command.Picture),
                                   QString::fromLatin1(command.Caption), &window);
        action->setObjectName(QString::fromLatin1(command.Name));
        // The hint is the tooltip only: shown in the status bar, it would hide the
        // keyboard state and Stay On Top while the pointer rests on the command.
        action->setToolTip(Hint(command.Caption));
        // An empty string means no shortcut. A string may hold several sequences separated by ",
        // ", which listFromString splits into a list.
        if (*command.Shortcut) {
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(command.Shortcut),
                                                              QKeySequence::PortableText));
        }
        // WindowShortcut makes the key work wherever focus is within the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        const auto handler = command.Handler;
        // The handler is a pointer to a member function of TfrmMain. It is copied into the lambda,
        // and the window is captured by reference; using the window as the connection's context
        // ends the connection when the window is destroyed.
        connect(action, &QAction::triggered, &window, [&window, handler] { (window.*handler)(); });
        window.addAction(action);
        // Actions are stored under the command's Name, which the menu, the buttons and the key
        // tips use to look them up.
        m_actions.insert(action->objectName(), action);
    }

    m_applicationButton = new QToolButton(this);
    m_applicationButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_applicationButton->setIcon(QIcon(ApplicationEmblem(40)));
    m_applicationButton->setIconSize(QSize(20, 20));
    m_applicationButton->setToolTip(kApplicationTitle);
    m_applicationButton->setAutoRaise(true);
    m_applicationButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationButton->setFocusPolicy(Qt::NoFocus);
    m_applicationButton->setFixedSize(34, kTabRowHeight);
    m_applicationButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background: transparent; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        "QToolButton:hover, QToolButton:pressed { background: #3a3a3a; border-radius: 3px; }"));
    m_applicationMenu = new QMenu(m_applicationButton);
    m_applicationMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    for (const TCommand& command : MainCommands()) {
        if (!command.InApplicationMenu) continue;
        // A separator goes before each Help-tab command, unless the menu is still empty or already
        // ends in a separator.
        if (QString::fromLatin1(command.Tab) == QLatin1String("Help") &&
            !m_applicationMenu->actions().isEmpty() &&
            !m_applicationMenu->actions().constLast()->isSeparator()) {
            m_applicationMenu->addSeparator();
        }
        m_applicationMenu->addAction(m_actions.value(QString::fromLatin1(command.Name)));
    }
    m_applicationButton->setMenu(m_applicationMenu);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("CommandTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { color: #e6e6e6; background: transparent; padding: 3px 14px 3px 14px;"
        "  margin-top: 2px; border: 1px solid transparent; border-bottom: none;"
        "  border-top-left-radius: 3px; border-top-right-radius: 3px; }"
        "QTabBar::tab:hover:!selected { background: #2e2e2e; border-color: #4a4a4a; }"
        "QTabBar::tab:selected { background: #555555; border-color: #6e6e6e; color: #ffffff; }"));
    m_pages = new QStackedWidget(this);
    // Tabs and pages are added in the same order, so a tab's index is its page's index. The
    // currentChanged connection relies on that.
    for (const TCommandTab& tab : MainTabs()) {
        m_tabs->addTab(QString::fromLatin1(tab.Caption));
        m_pages->addWidget(MakePage(tab.Caption));
    }
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(2, 0, 0, 0);
    tabRow->setSpacing(4);
    tabRow->addWidget(m_applicationButton);
    // Aligned to the bottom so the tabs sit on the top edge of the page below.
    tabRow->addWidget(m_tabs, 0, Qt::AlignBottom);
    tabRow->addStretch();
    // The quick commands stand at the end of the tab row, so they take no width from the
    // groups below.
    for (const TCommand& command : MainCommands()) {
        // The quick commands are picked by group name from every tab, in table order.
        if (qstrcmp(command.Group, kQuickGroup) != 0) continue;
        auto* button = new TRibbonButton(m_actions.value(QString::fromLatin1(command.Name)),
                                         TRibbonButton::blPicture, this);
        tabRow->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.insert(button->objectName(), button);
    }
    tabRow->addSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabRow);
    layout->addWidget(m_pages, 1);
}

TCommandBar::~TCommandBar() = default;

QWidget* TCommandBar::MakePage(const char* tab) {
    auto* page = new TPage;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 3, 4, 0);
    layout->setSpacing(8);
    QStringList groups;
    // Groups appear in the order of their first command on this tab, each only once; the Quick
    // group is skipped.
    for (const TCommand& command : MainCommands()) {
        const QString group = QString::fromLatin1(command.Group);
        if (qstrcmp(command.Tab, tab) == 0 && !groups.contains(group) &&
            group != QLatin1String(kQuickGroup)) {
            groups.append(group);
            layout->addWidget(MakeGroup(tab, command.Group));
        }
    }
    // The stretch packs the groups to the left.
    layout->addStretch();
    return page;
}

QWidget* TCommandBar::MakeGroup(const char* tab, const char* group) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("Group") + QString::fromLatin1(group));
    // This property is what TPage looks for when it draws the separators.
    box->setProperty("group", QString::fromLatin1(group));
    auto* content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(1);
    QVBoxLayout* column = nullptr;
    int inColumn = 0;
    for (const TCommand& command : MainCommands()) {
        if (qstrcmp(command.Tab, tab) != 0 || qstrcmp(command.Group, group) != 0) continue;
        // A large button ends the current column, so a small button after it starts a new one.
        if (command.Kind == ckLarge) {
            auto* button = new TRibbonButton(m_actions.value(QString::fromLatin1(command.Name)),
                                             TRibbonButton::blLarge, box);
            content->addWidget(button, 0, Qt::AlignTop);
            m_buttons.insert(button->objectName(), button);
            column = nullptr;
            continue;
        }
        // Small buttons and boxes stand three to a column.
        if (!column || inColumn == 3) {
            column = new QVBoxLayout;
            column->setContentsMargins(2, 1, 2, 0);
            column->setSpacing(1);
            content->addLayout(column);
            inColumn = 0;
        }
        if (command.Kind == ckSmall || command.Kind == ckPicture) {
            auto* button = new TRibbonButton(
                m_actions.value(QString::fromLatin1(command.Name)),
                command.Kind == ckSmall ? TRibbonButton::blSmall : TRibbonButton::blPicture, box);
            column->addWidget(button, 0, Qt::AlignLeft);
            m_buttons.insert(button->objectName(), button);
        } else {
            QWidget* widget = MakeBox(command);
            widget->setParent(box);
            column->addWidget(widget, 0, Qt::AlignLeft);
        }
        ++inColumn;
    }
    // Each column, but not a large button, gets a bottom stretch, so a short column keeps its
    // items at the top.
    for (int i = 0; i < content->count(); ++i) {
        if (QLayout* sub = content->itemAt(i)->layout()) {
            static_cast<QVBoxLayout*>(sub)->addStretch();
        }
    }
    auto* caption = new QLabel(QString::fromLatin1(group), box);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFixedHeight(kGroupCaptionHeight);
    caption->setStyleSheet(QStringLiteral("color: #d4d4d4;"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(caption);
    return box;
}

QWidget* TCommandBar::MakeBox(const TCommand& command) {
    const QString name = QString::fromLatin1(command.Name);
    const auto handler = command.Handler;
    TfrmMain& window = m_window;
    auto call = [&window, handler] { (window.*handler)(); };
    QWidget* widget = nullptr;
    // Only comboFont and comboColor are recognised by name; any other box command is built as the
    // size box.
    if (name == QLatin1String("comboFont")) {
        auto* font = new QFontComboBox;
        font->setFixedWidth(106);
        font->setMaxVisibleItems(12);
        font->setEditable(true);
        connect(font, &QFontComboBox::currentFontChanged, &window, call);
        widget = font;
    } else if (name == QLatin1String("comboColor")) {
        auto* color = new TColorBox;
        connect(color, &TColorBox::ColorChanged, &window, call);
        widget = color;
    } else {
        auto* size = new QComboBox;
        size->setFixedWidth(100);
        size->setEditable(false);
        for (const char* item : kFontSizes) size->addItem(QString::fromLatin1(item));
        // Index -1 shows the box empty. activated fires only on a user's choice, so setting a size
        // from code does not run the command.
        size->setCurrentIndex(-1);
        connect(size, &QComboBox::activated, &window, call);
        widget = size;
    }
    widget->setObjectName(name);
    // Like the buttons, the boxes are reached by Tab after the grids (and by their key tips);
    // taking the keys changes nothing, only a choice in the box does.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setToolTip(Hint(command.Caption));
    widget->setFixedHeight(22);
    m_boxes.insert(name, widget);
    return widget;
}

QStringList TCommandBar::KeyTipsShown() const {
    QStringList texts;
    for (const QLabel* tip : m_keyTips) texts.append(tip->text());
    return texts;
}

QWidget* TCommandBar::CommandWidget(const TCommand& command) const {
    const QString name = QString::fromLatin1(command.Name);
    // Box commands are looked up through Box and all others through Button.
    return command.Kind == ckBox ? Box(name) : static_cast<QWidget*>(Button(name));
}

// Level 0 only clears the tips. Level 1 tips the application menu and the tabs, level 2 the
// current tab's commands, and any other level records the level but shows nothing.
void TCommandBar::ShowKeyTips(int level) {
    qDeleteAll(m_keyTips);
    m_keyTips.clear();
    m_keyTipLevel = level;
    if (level == 1) {
        AddKeyTip(kApplicationMenuKeyTip, m_applicationButton->geometry());
        for (int i = 0; i < m_tabs->count(); ++i) {
            // MainTabs is indexed by tab position, which holds because the tabs were added in
            // MainTabs order.
            const QString tip = QString::fromLatin1(MainTabs()[static_cast<std::size_t>(i)].KeyTip);
            if (tip.isEmpty()) continue;
            const QRect tabRect = m_tabs->tabRect(i);
            // tabRect is in the tab bar's coordinates and is mapped into the bar's.
            AddKeyTip(tip, QRect(m_tabs->mapTo(this, tabRect.topLeft()), tabRect.size()));
        }
    } else if (level == 2) {
        // command.Tab is compared with the tab's caption, the same text MakePage filtered by.
        const QString tab = m_tabs->tabText(m_tabs->currentIndex());
        for (const TCommand& command : MainCommands()) {
            if (!*command.KeyTip || tab != QLatin1String(command.Tab)) continue;
            // A command without a widget on this tab's page gets no tip.
            if (QWidget* widget = CommandWidget(command)) {
                AddKeyTip(QString::fromLatin1(command.KeyTip),
                          QRect(widget->mapTo(this, QPoint(0, 0)), widget->size()));
            }
        }
    }
}

void TCommandBar::AddKeyTip(const QString& text, const QRect& area) {
    auto* tip = new QLabel(text, this);
    tip->setObjectName(QStringLiteral("KeyTip"));
    tip->setAlignment(Qt::AlignCenter);
    tip->setStyleSheet(
        QStringLiteral("QLabel { background: #f4f4f4; color: #202020; border: 1px solid #6a6a6a;"
                       " border-radius: 2px; font-weight: bold; padding: 0px 3px; }"));
    tip->adjustSize();
    // Centred under the item it stands for, half over its lower edge.
    const int y = area.bottom() - tip->height() / 2;
    tip->move(area.center().x() - tip->width() / 2, qMin(y, height() - tip->height()));
    tip->show();
    tip->raise();
    m_keyTips.append(tip);
}

bool TCommandBar::KeyTipKey(int key) {
    // Escape steps back one level, from 2 to 1 or from 1 to off.
    if (key == Qt::Key_Escape) {
        ShowKeyTips(m_keyTipLevel - 1);
        return true;
    }
    // The key code becomes text, for example Qt::Key_H becomes "H", and is compared without regard
    // to case.
    const QString letter = QKeySequence(key).toString(QKeySequence::PortableText);
    const auto is = [&letter](const char* tip) {
        // An empty tip never matches.
        return *tip && letter.compare(QLatin1String(tip), Qt::CaseInsensitive) == 0;
    };
    if (m_keyTipLevel == 1) {
        if (letter.compare(kApplicationMenuKeyTip, Qt::CaseInsensitive) == 0) {
            ShowKeyTips(0);
            m_applicationButton->showMenu();
            return true;
        }
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (is(MainTabs()[static_cast<std::size_t>(i)].KeyTip)) {
                m_tabs->setCurrentIndex(i);
                ShowKeyTips(2);
                return true;
            }
        }
        // At level 1 an unmatched key is swallowed and the tips stay up.
        return true;
    }
    const QString tab = m_tabs->tabText(m_tabs->currentIndex());
    for (const TCommand& command : MainCommands()) {
        if (tab != QLatin1String(command.Tab) || !is(command.KeyTip)) continue;
        // The tips are cleared before the command runs, so a dialog opened by the command does not
        // appear with tips still showing.
        ShowKeyTips(0);
        if (command.Kind == ckBox) {
            // A box takes the keys; its arrows then choose, Escape leaves it as it was.
            if (QWidget* box = Box(QString::fromLatin1(command.Name))) {
                box->setFocus(Qt::ShortcutFocusReason);
            }
        } else if (QAction* action = Action(QString::fromLatin1(command.Name))) {
            action->trigger();
        }
        return true;
    }
    // Every key is consumed while tips are shown, so none reaches the window's shortcuts.
    return true;
}

// A true result consumes the event. Only a key press while tips are shown, or the release of Alt
// pressed alone, is consumed.
bool TCommandBar::PreviewEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                // The repeats of a held Alt leave the flag as the first press set it.
                if (!key->isAutoRepeat()) m_altAlone = true;
                return false;
            }
            m_altAlone = false;
            // Any other key means Alt was not pressed alone. While tips are shown the key goes to
            // KeyTipKey.
            return m_keyTipLevel > 0 && KeyTipKey(key->key());
        }
        case QEvent::ShortcutOverride:
            // A key that is a shortcut (Alt+A, the mnemonic of "All folders") is offered
            // here first and never arrives as a key press: Alt was not pressed alone.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) m_altAlone = false;
            return false;
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
                m_altAlone = false;
                // Toggles the tips: off goes to level 1, and any shown level goes off.
                ShowKeyTips(m_keyTipLevel == 0 ? 1 : 0);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
            // A click ends the tips, but the click itself is still delivered.
            EndKeyTips();
            return false;
        default:
            return false;
    }
}

void TCommandBar::changeEvent(QEvent* event) {
    // Another window taking the keys ends Alt and the key tips.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) EndKeyTips();
    QWidget::changeEvent(event);
}

void TCommandBar::EndKeyTips() {
    m_altAlone = false;
    if (m_keyTipLevel > 0) ShowKeyTips(0);
}

void TCommandBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the tab row is painted here; the pages below paint themselves.
    painter.fillRect(QRect(0, 0, width(), kTabRowHeight), kTabRowColor);
}

}  // namespace scrivello
