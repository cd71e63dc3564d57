#pragma once
// TfrmDlgYesNo: the backup-recovery question. Three lines set before each showing and
// the buttons Yes (focused) and No; there is no cancel button, so Escape does nothing,
// and the title-bar close answers mrCancel, which the caller counts as yes.

#include "ui/dialogs/FixedDialog.h"

class QLabel;
class QPushButton;

namespace scrivello {

class TfrmDlgYesNo : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmDlgYesNo(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* btnYes;
    QPushButton* btnNo;

  protected:
    // Escape has no cancel button to press.
    void keyPressEvent(QKeyEvent* event) override;
    // Each showing starts with the focus on Yes.
    void FormActivate() override;
};

}  // namespace scrivello
