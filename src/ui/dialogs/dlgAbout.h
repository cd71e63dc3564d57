#pragma once
// TfrmAbout: the about box, 563 by 387, with the program's emblem, the version line
// lblVersion (the caller sets its text before each showing) and OK, which answers mrOk;
// Escape and the title-bar close answer mrCancel.

#include "ui/dialogs/FixedDialog.h"

class QLabel;
class QPushButton;

namespace scrivello {

class TfrmAbout : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    QLabel* lblVersion;
    QPushButton* btnOK;

  protected:
    // Each showing starts with the focus on OK.
    void FormActivate() override;
};

}  // namespace scrivello
