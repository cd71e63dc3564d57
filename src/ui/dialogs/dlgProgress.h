#pragma once
// TfrmDlgProgress: the progress of a long loop (deleting a folder's rows, pasting lines).
// The caller sets Label1 and moves cxProgressBar1 (0 to 100). It is shown without a modal
// loop of its own, while the loop runs; as long as it is up the program's other windows
// take no input, so the loop works only on what the user chose.

#include "ui/dialogs/FixedDialog.h"

class QLabel;
class QProgressBar;

namespace scrivello {

class TfrmDlgProgress : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmDlgProgress(QWidget* owner = nullptr);

    QLabel* Label1;
    QProgressBar* cxProgressBar1;

  protected:
    // The loop decides when it ends: neither Escape nor the title-bar close stop it.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace scrivello
