#pragma once
// TfrmDlgYesNo: the backup-recovery question. Three lines set before each showing and
// the buttons Yes (focused) and No; there is no cancel button, so Escape does nothing,
// and the title-bar close answers mrCancel, which the caller counts as yes.

#include <QDialog>

class QLabel;
class QPushButton;

namespace scrivello {

class TfrmDlgYesNo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDlgYesNo(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* btnYes;
    QPushButton* btnNo;

    // The title-bar close answers mrCancel.
    void reject() override;

  protected:
    // Escape has no cancel button to press.
    void keyPressEvent(QKeyEvent* event) override;
    // Each showing starts with the focus on Yes.
    void showEvent(QShowEvent* event) override;
};

}  // namespace scrivello
