#pragma once
// TApplication: the application object. It is the one place where an error raised by a
// command (any event handler or the slot it calls) is caught: the error's text is shown
// in the application's error box and the program goes on running.

#include <QApplication>

namespace scrivello {

class TUserDialogs;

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
