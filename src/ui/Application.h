#pragma once
// TApplication: the application object. It is the one place where an error raised by a
// command (any event handler or the slot it calls) is caught: the error's text is shown
// in the application's error box and the program goes on running. It also hands a window
// that asks for it every key and mouse press of its controls first (its key preview).

#include <QApplication>

class QWidget;

namespace scrivello {

class TUserDialogs;

// A window that sees the keys and mouse presses of its controls before they do: each event
// once, whichever control gets it first and however far it then goes up to the control's
// parents.
class TEventPreview {
  public:
    // Returns true when the event is taken here and no control is to see it.
    virtual bool PreviewEvent(QWidget* receiver, QEvent* event) = 0;

  protected:
    ~TEventPreview() = default;
};

class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);

    // Where errors are shown; without it (no main window yet) a plain error box shows them.
    void SetErrorDialogs(TUserDialogs* dialogs) { m_dialogs = dialogs; }

    // The running application object, or null when it is not a TApplication.
    static TApplication* Instance();

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    TUserDialogs* m_dialogs = nullptr;
};

}  // namespace scrivello
