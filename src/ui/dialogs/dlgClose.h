#pragma once
// TfrmClose: the save-changes question shown when the main window closes with changed
// data. Answers mrYes, mrNo or mrCancel (the Cancel button, Escape or the title-bar close).

#include "ui/dialogs/FixedDialog.h"

class QPushButton;

namespace scrivello {

class TfrmClose : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmClose(QWidget* parent = nullptr);

    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnCancel;

  protected:
    // Each showing starts with the focus on Yes, so Enter answers Yes.
    void FormActivate() override;
};

}  // namespace scrivello
