// The window's side of taking phrases out and bringing them in: Export..., Export Folder...,
// Import... and the drops of files and text.

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QUrl>
#include <set>

#include "app/ImportPlan.h"
#include "app/LibraryImport.h"
#include "app/UserDialogs.h"
#include "app/models/FoldersModel.h"
#include "ui/dialogs/dlgExport.h"
#include "ui/dialogs/dlgImport.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {

namespace {

const QString kSExportingRows = QStringLiteral("Exporting rows");

// The local files of dropped data that Import reads by their type: .txt, .csv, .json.
QStringList ImportableFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (url.isLocalFile() && (suffix == "txt" || suffix == "csv" || suffix == "json")) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

// Whether widget is view's viewport or inside it.
bool Inside(const QWidget* widget, const QAbstractItemView& view) {
    return widget && (widget == view.viewport() || view.viewport()->isAncestorOf(widget));
}

// Keeps the progress dialog up for its life.
class TProgressShown {
  public:
    // The dialog shows for exactly this object's life: the destructor closes it even when the
    // export throws, so the error box that RunCommand then shows does not come up under a
    // lingering progress dialog.
    TProgressShown(TUserDialogs& dialogs, const QString& label) : m_dialogs(dialogs) {
        m_dialogs.ShowProgress(label);
    }
    ~TProgressShown() { m_dialogs.CloseProgress(); }
    // Not copyable, so no copy can close the same dialog a second time.
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;

  private:
    TUserDialogs& m_dialogs;
};

}  // namespace

// Without folders the grid's current index is not read at all, and the name is empty.
QString TfrmMain::CurrentFolderName() const {
    return m_library.HasFolders() ? gridNames->currentIndex().data().toString() : QString();
}

void TfrmMain::ExportLibrary() {
    RunCommand([this] {
        // Made on first use with the window as parent, then kept for every later export.
        if (!m_exportDialog) m_exportDialog = new TfrmExport(this);
        QStringList names;
        // The names go in the folders model's row order, which is the order the dialog lists them.
        for (int row = 0; row < m_foldersModel->rowCount(); ++row) {
            names.append(m_foldersModel->index(row, 0).data().toString());
        }
        // Any answer but mrOk ends the command before a file dialog opens.
        if (m_exportDialog->Choose(names, CurrentFolderName()) != mrOk) return;
        switch (m_exportDialog->Scope()) {
            case TExportScope::CurrentFolder:
                // ExportCurrentFolder has its own RunCommand, so an error there is shown by the
                // inner one and this command just returns.
                ExportCurrentFolder();
                return;
            case TExportScope::ChosenFolders: {
                const QStringList chosen = m_exportDialog->ChosenFolders();
                // true asks for every folder, as the whole library uses too; only folders whose
                // name is among the ticked names are kept.
                std::vector<TExportFolder> folders = m_library.ExportFolders(true);
                std::erase_if(folders, [&chosen](const TExportFolder& folder) {
                    return !chosen.contains(folder.Name);
                });
                // One ticked folder suggests its own name, e.g. "Greetings" gives "Greetings.txt";
                // two or more suggest "Scrivello folders".
                ExportToChosenFile(folders, chosen.size() == 1
                                                ? chosen.constFirst()
                                                : QStringLiteral("Scrivello folders"));
                return;
            }
            case TExportScope::WholeLibrary:
                ExportToChosenFile(m_library.ExportFolders(true),
                                   QStringLiteral("Scrivello library"));
                return;
        }
    });
}

void TfrmMain::ExportCurrentFolder() {
    RunCommand([this] { ExportToChosenFile(m_library.ExportFolders(false), CurrentFolderName()); });
}

void TfrmMain::ExportToChosenFile(const std::vector<TExportFolder>& folders,
                                  const QString& suggestedName) {
    const QString plainText = QStringLiteral("Plain text (*.txt)");
    const QString csv = QStringLiteral("CSV (*.csv)");
    const QString json = QStringLiteral("JSON (*.json)");
    // A folder's name may hold characters a file name cannot.
    QString fileName = suggestedName;
    fileName.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    QFileDialog dialog(this, QStringLiteral("Export"),
                       QDir::homePath() + QLatin1Char('/') + fileName + QStringLiteral(".txt"),
                       QStringList{plainText, csv, json}.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name without a type of its own takes the type chosen in the dialog, before the
    // dialog asks whether to replace a file of that name.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Keeps the default suffix in step with the filter chosen; the connection belongs to the
    // dialog, so it ends with it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        dialog.setDefaultSuffix(chosen == csv    ? QStringLiteral("csv")
                                : chosen == json ? QStringLiteral("json")
                                                 : QStringLiteral("txt"));
    });
    // Cancelled or with no file picked, nothing is written and no message shows.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    qsizetype rows = 0;
    // Rows are counted before writing, for the closing message.
    for (const TExportFolder& folder : folders) rows += folder.Rows.size();
    {
        // The inner block closes the progress dialog before the message comes up, and also when
        // ExportToFile throws.
        const TProgressShown progress(m_dialogs, kSExportingRows);
        ExportToFile(path, folders, [this](int percent) { m_dialogs.SetProgress(percent); });
    }
    m_dialogs.ShowMessage(QStringLiteral("Exported %1 folder(s) and %2 row(s) to %3.")
                              .arg(folders.size())
                              .arg(rows)
                              .arg(QDir::toNativeSeparators(path)));
}

void TfrmMain::ImportLibrary() {
    RunCommand([this] {
        // An empty path is a cancelled dialog, so nothing is imported.
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Import"), QDir::homePath(),
            QStringLiteral("Phrases (*.txt *.csv *.json);;Plain text (*.txt);;CSV (*.csv);;"
                           "JSON (*.json);;All files (*)"));
        if (!path.isEmpty()) ImportFile(path);
    });
}

void TfrmMain::ImportFile(const QString& path) {
    // path is captured by reference; the lambda runs inside RunCommand before ImportFile returns.
    RunCommand([this, &path] {
        LeaveFoundRows();
        // Any open cell edit is settled before the library's contents are taken for planning.
        m_commandWindow.SettleCellEdit();
        const TImportFile file = ReadImportFile(path);
        const TLibraryContents contents = m_library.ImportContents();
        if (!m_importDialog) m_importDialog = new TfrmImport(this);
        // The preview may call the planner once per change of options; every plan uses the same
        // file and contents read before the dialog opened.
        const int answer = m_importDialog->Preview(
            file, CurrentFolderName(),
            [&](const TImportOptions& options) { return PlanImport(file, contents, options); });
        if (answer != mrOk) return;
        // Only the plan the dialog holds after OK is added; a cancelled preview changes nothing.
        m_library.Import(m_importDialog->Plan());
        UpdateCommandState();
    });
}

bool TfrmMain::AcceptsDrop(const QMimeData& data, const QPoint& pos) const {
    // Importable files are taken wherever they are dropped. Text that comes with URLs is refused,
    // so a dragged link or other file is never pasted as text.
    if (!ImportableFiles(data).isEmpty()) return true;
    if (!data.hasText() || data.hasUrls()) return false;
    const QWidget* target = childAt(pos);
    // The details grid takes text only while it is shown and there is a folder; the folders grid
    // only over a row, not over the empty space below its rows.
    return (Inside(target, *grdDetails) && !FoundRowsShown() && m_library.HasFolders()) ||
           (Inside(target, *gridNames) &&
            gridNames->indexAt(gridNames->viewport()->mapFrom(this, pos)).isValid());
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // A drag refused here gets no drop from this window.
    if (AcceptsDrop(*event->mimeData(), event->position().toPoint())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsDrop(*event->mimeData(), event->position().toPoint())) {
        event->acceptProposedAction();
    } else {
        // Ignored over parts that take nothing, so the cursor shows no drop there.
        event->ignore();
    }
}

void TfrmMain::dropEvent(QDropEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The position is checked again, since the drag may end somewhere else than where it was last
    // accepted.
    if (!AcceptsDrop(*event->mimeData(), pos)) return;
    event->acceptProposedAction();
    const QStringList files = ImportableFiles(*event->mimeData());
    if (!files.isEmpty()) {
        // The preview is modal: it waits until the program the files came from has seen
        // the drop end.
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                // Each file gets its own RunCommand in ImportFile, so a file that fails shows its
                // error and the next one still opens its preview.
                for (const QString& file : files) ImportFile(file);
            },
            Qt::QueuedConnection);
        return;
    }
    const QString text = event->mimeData()->text();
    RunCommand([this, pos, &text] {
        // A drop on a folder makes that folder current first, so the rows land in it; a drop on
        // the details grid keeps the current folder.
        if (Inside(childAt(pos), *gridNames)) {
            gridNames->setCurrentIndex(
                gridNames->indexAt(gridNames->viewport()->mapFrom(this, pos)));
        }
        m_commandWindow.SettleCellEdit();
        m_library.PasteText(text);
        UpdateCommandState();
    });
}

}  // namespace scrivello
