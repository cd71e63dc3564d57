#pragma once
// TEarlierSavesDialog: Restore an Earlier Save. Lists the saves the history keeps, newest
// first, with date, time, number of folders and of rows (a damaged one says so and cannot be
// chosen); the save chosen shows its folders and the rows of the folder chosen, read-only,
// with a search box that works on them as the window's does. "Copy rows" puts the chosen
// rows on the clipboard through the library and leaves the library as it is; "Restore this
// save" closes the dialog with mrOk and the save's name in ChosenSave(), for the window to
// restore. Escape and Close answer mrCancel. The window makes one for each use.

#include <memory>

#include "app/Library.h"
#include "ui/dialogs/FixedDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace scrivello {

class TEarlierSavesDialog : public TFixedDialog {
    Q_OBJECT
  public:
    TEarlierSavesDialog(QWidget* owner, TLibrary& library);
    ~TEarlierSavesDialog() override;

    // The name of the save to restore, once the dialog closed with mrOk.
    const QString& ChosenSave() const { return m_chosen; }

    QTreeWidget* lstSaves;
    QListWidget* lstFolders;
    QLineEdit* edtSearch;
    QListWidget* lstRows;
    QLabel* lblProblem;
    QPushButton* btnRestore;
    QPushButton* btnCopy;
    QPushButton* btnClose;

  protected:
    // Each showing starts in the list of saves.
    void FormActivate() override;

  private:
    void ShowSave();
    void ShowRows();
    void UpdateButtons();
    void CopyRows();
    void Restore();

    TLibrary& m_library;
    std::vector<TEarlierSave> m_saves;
    std::unique_ptr<TEarlierSaveTables> m_shown;
    QString m_chosen;
};

}  // namespace scrivello
