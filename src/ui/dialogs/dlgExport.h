#pragma once
// TfrmExport: what Export takes, chosen before the file dialog: the current folder, the
// folders ticked in its list, or the whole library (the first choice). Export... answers
// mrOk; Cancel and Escape answer mrCancel.

#include <QStringList>

#include "ui/dialogs/FixedDialog.h"

class QListWidget;
class QPushButton;
class QRadioButton;

namespace scrivello {

// What an export takes.
enum class TExportScope { CurrentFolder, ChosenFolders, WholeLibrary };

class TfrmExport : public TFixedDialog {
    Q_OBJECT
  public:
    explicit TfrmExport(QWidget* owner = nullptr);

    // Shows the choice modally for the folders, in the folders grid's order, and the
    // current folder (empty without folders); the whole library is chosen first.
    int Choose(const QStringList& folders, const QString& currentFolder);
    TExportScope Scope() const;
    // The folders ticked in the list.
    QStringList ChosenFolders() const;

    QRadioButton* rbCurrentFolder;
    QRadioButton* rbChosenFolders;
    QRadioButton* rbWholeLibrary;
    QListWidget* lstFolders;
    QPushButton* btnExport;
    QPushButton* btnCancel;

  protected:
    void FormActivate() override;

  private:
    // Export... waits for a folder to take.
    void UpdateExportButton();
};

}  // namespace scrivello
