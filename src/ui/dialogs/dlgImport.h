#pragma once
// TfrmImport: the import preview. Before anything changes it shows what a file holds and
// what importing it would do: the folders found with their rows, how many of those rows
// their folder already has, what goes where, the format and encoding read, and the names
// and texts the library's rules cut or rename. The options (where the rows go, whether rows
// already there are skipped) plan the import again as they change. Import answers mrOk with
// the plan shown; Cancel and Escape answer mrCancel.

#include <functional>

#include "app/ImportPlan.h"
#include "ui/dialogs/FixedDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace scrivello {

class TfrmImport : public TFixedDialog {
    Q_OBJECT
  public:
    // Plans the import for a choice of options.
    using TPlanner = std::function<TImportPlan(const TImportOptions&)>;

    explicit TfrmImport(QWidget* owner = nullptr);

    // Shows the preview of file modally, the options set to suit it: a file that names its
    // folders joins the folders of the same name; one that does not goes into the current
    // folder, currentFolder (empty without folders, which leaves only new folders).
    int Preview(const TImportFile& file, const QString& currentFolder, TPlanner planner);
    // The plan shown when the dialog closed.
    const TImportPlan& Plan() const { return m_plan; }

    QLabel* lblFile;
    QTableWidget* lstFolders;
    QLabel* lblSummary;
    QLabel* lblNotes;
    QRadioButton* rbNewFolders;
    QRadioButton* rbSameName;
    QRadioButton* rbCurrentFolder;
    QCheckBox* chkSkipExisting;
    QPushButton* btnImport;
    QPushButton* btnCancel;

  protected:
    void FormActivate() override;

  private:
    // Plans again with the options shown and shows the plan.
    void UpdatePlan();

    TPlanner m_planner;
    TImportPlan m_plan;
};

}  // namespace scrivello
