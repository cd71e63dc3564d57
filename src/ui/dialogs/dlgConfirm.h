#pragma once
// TfrmConfirm: the yes-or-no confirmation of a command that destroys data. The caller puts
// the question into lblConfirm. Yes (the default, so Enter confirms) answers mrOk; No,
// Escape and the title-bar close answer mrCancel.

#include "ui/dialogs/FixedDialog.h"

class QLabel;
class QPushButton;

namespace scrivello {

class TfrmConfirm : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmConfirm(QWidget* owner = nullptr);

    QLabel* lblConfirm;
    QPushButton* cmdYes;
    QPushButton* cmdNo;

  protected:
    // Each showing starts with the focus on Yes.
    void FormActivate() override;
};

}  // namespace scrivello
