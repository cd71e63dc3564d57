#pragma once
// TfrmName: the name dialog of New Folder and Rename Folder. The caller fills edtNew and
// sets the check that judges a typed name; OK runs the check and closes with mrOk only when
// it accepts, else shows the check's message and stays open. Cancel and Escape answer
// mrCancel.

#include "app/UserDialogs.h"
#include "ui/dialogs/FixedDialog.h"

class QLineEdit;
class QPushButton;

namespace scrivello {

class TfrmName : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmName(QWidget* owner = nullptr);

    // The check the next OK runs; without one every name is accepted.
    void SetNameCheck(TFolderNameCheck check) { m_check = std::move(check); }

    QLineEdit* edtNew;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Runs the check on edtNew's text; closes with mrOk when it accepts.
    void OKBtnClick();

  protected:
    // Each showing starts in edtNew with all its text selected.
    void FormActivate() override;

  private:
    TFolderNameCheck m_check;
};

}  // namespace scrivello
