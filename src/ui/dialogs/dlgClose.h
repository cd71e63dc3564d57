#pragma once
// TfrmClose: the save-changes question shown when the main window closes with changed
// data. Answers mrYes, mrNo or mrCancel (the Cancel button, Escape or the title-bar close).

#include <QDialog>

class QPushButton;

namespace scrivello {

class TfrmClose : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmClose(QWidget* parent = nullptr);

    QPushButton* btnYes;
    QPushButton* btnNo;
    QPushButton* btnCancel;

    // Every way of dismissing the dialog other than a button answers mrCancel.
    void reject() override;

  protected:
    // Each showing starts with the focus on Yes, so Enter answers Yes.
    void showEvent(QShowEvent* event) override;
};

}  // namespace scrivello
