// Import... and the drops on the window: the preview before anything changes, its options, a
// file refused with its message, files and text dropped from another program, and the whole
// library out and back in as a user would move it, read by another program on the way.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include "ModalAnswer.h"
#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/LibraryExport.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/dialogs/dlgExport.h"
#include "ui/dialogs/dlgImport.h"
#include "ui/frmMain.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {
namespace {

using TFolderRows = QList<QPair<QString, QStringList>>;

// Each folder's name and rows, in the order ExportFolders gives them, so that two libraries can be
// compared with a single ==.
TFolderRows Contents(TLibrary& library) {
    TFolderRows contents;
    for (const TExportFolder& folder : library.ExportFolders(true)) {
        contents.append({folder.Name, folder.Rows});
    }
    return contents;
}

// A cell without an item gives an empty string, so the comparison fails instead of dereferencing
// null.
QString CellText(const QTableWidget& table, int row, int column) {
    return table.item(row, column) ? table.item(row, column)->text() : QString();
}

// Import files are written into m_files, a temporary folder apart from the library's own folder.
class ImportWindowTest : public TWindowTest<> {
  protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_files.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Drags data over the window and drops it at pos, as another program does.
    void Drop(const QMimeData& data, const QPoint& pos) {
        // The enter event is sent first, as in a real drag; the drop follows at once with no move
        // events between them.
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &enter);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &drop);
    }

    // The centre of a folder's cell in window coordinates, because Drop sends its events to the
    // window itself.
    QPoint FolderRowPoint(int row) {
        TFoldersGrid& grid = *Window().gridNames;
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        return grid.viewport()->mapTo(&Window(), cell.center());
    }

    QTemporaryDir m_files;
};

TEST_F(ImportWindowTest, ThePreviewCountsBeforeAnythingChangesAndTheOptionsPlanAgain) {
    Fill({{"Letters", {"Dear Sir,", "Yours,"}}, {"Notes", {"one"}}});
    const TFolderRows before = Contents(Library());
    // The file has four rows: "Dear Sir," already in Letters, Regards for Letters, a for New, and
    // b for a folder whose name is 60 characters long.
    const QString path = Write("phrases.csv",
                               "Folder,Text\r\nLetters,\"Dear Sir,\"\r\nLetters,Regards\r\n"
                               "New,a\r\n" +
                                   QByteArray(60, 'N') + ",b\r\n");
    // The answer runs while the preview is still open, so the library must still equal before.
    AnswerModal<TfrmImport>([&](TfrmImport& preview) {
        EXPECT_EQ(Contents(Library()), before);
        EXPECT_TRUE(preview.lblFile->text().contains("Read as CSV, UTF-8."));
        EXPECT_TRUE(preview.rbSameName->isChecked());
        EXPECT_TRUE(preview.chkSkipExisting->isChecked());
        EXPECT_EQ(preview.rbCurrentFolder->text(), "All into the &current folder, Notes");
        const QTableWidget& folders = *preview.lstFolders;
        // The three folders are Letters, New and the long name.
        ASSERT_EQ(folders.rowCount(), 3);
        EXPECT_EQ(CellText(folders, 0, 1), "Letters");
        // Letters' counts match the summary: 2 rows in the file, 1 of them already there, 1 to
        // add.
        EXPECT_EQ(CellText(folders, 0, 2), "2");
        EXPECT_EQ(CellText(folders, 0, 3), "1");
        EXPECT_EQ(CellText(folders, 0, 4), "1");
        EXPECT_EQ(CellText(folders, 1, 1), "New (new)");
        // The 2 new folders are New and the long name.
        EXPECT_EQ(preview.lblSummary->text(),
                  "4 row(s) in the file, 1 of them already there: 3 row(s) to add, 2 new "
                  "folder(s).");
        // The 60-character name is cut to 50.
        EXPECT_EQ(preview.lblNotes->text(), "1 folder name(s) cut to 50 characters.");

        // New folders: because Letters is taken, its rows go to "Letters (2)", where nothing
        // already exists, so both rows count.
        preview.rbNewFolders->click();
        EXPECT_EQ(CellText(folders, 0, 1), "Letters (2) (new)");
        EXPECT_EQ(CellText(folders, 0, 4), "2");
        preview.rbCurrentFolder->click();
        // For the current folder, everything is planned as one folder, Notes.
        ASSERT_EQ(folders.rowCount(), 1);
        EXPECT_EQ(CellText(folders, 0, 1), "Notes");
        preview.chkSkipExisting->click();
        preview.rbSameName->click();
        // With skipping turned off, Letters again takes both rows, the duplicate "Dear Sir,"
        // included.
        EXPECT_EQ(CellText(folders, 0, 4), "2");
        preview.btnImport->click();
    });
    // ImportFile returns only after the preview's answer has run and the import is done.
    Window().ImportFile(path);
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    EXPECT_EQ(CurrentFolderName(), "Letters");
    // The duplicate is kept because skipping was turned off; the rows show sorted.
    EXPECT_EQ(ShownRows(), (QStringList{"Dear Sir,", "Dear Sir,", "Regards", "Yours,"}));
    // The four folders are Letters, Notes, New and the cut name.
    EXPECT_EQ(Contents(Library()).size(), 4);
}

TEST_F(ImportWindowTest, ACancelledPreviewOrAFileThatCannotBeReadChangesNothing) {
    Fill({{"Letters", {"Dear Sir,"}}});
    const TFolderRows before = Contents(Library());
    // A preview closed by Cancel must import nothing, even from a file that reads without error.
    AnswerModal<TfrmImport>([](TfrmImport& preview) { preview.btnCancel->click(); });
    Window().ImportFile(Write("fine.txt", "one\ntwo\n"));
    EXPECT_EQ(Contents(Library()), before);

    const QString damaged = Write("damaged.csv", "Folder,Text\r\nLetters,\"never closed\r\n");
    Window().ImportFile(damaged);
    // The error names the file and the line where the unclosed quote starts.
    EXPECT_EQ(m_dialogs.Errors,
              QStringList{"The file " + damaged +
                          " cannot be imported: line 2: a quoted field is never closed: the "
                          "file is cut or damaged."});
    EXPECT_EQ(Contents(Library()), before);

    // Import... asks for the file first; a cancelled file dialog reads nothing.
    AnswerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Window().dxRibbon1->Action("btnImport")->trigger();
    EXPECT_EQ(Contents(Library()), before);
}

TEST_F(ImportWindowTest, ADroppedFileOpensThePreviewAndDroppedTextBecomesRows) {
    Fill({{"Letters", {"Dear Sir,"}}, {"Notes", {"one"}}});
    const QString path = Write("more.txt", "two\nthree\n");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    // The preview opens once the drop has ended, so its answer is queued after the drop.
    Drop(files, Window().rect().center());
    bool previewed = false;
    // This is queued only after Drop has returned, yet it is in place before the preview opens.
    AnswerModal<TfrmImport>([&](TfrmImport& preview) {
        previewed = true;
        // A dropped file defaults to the current folder, Notes.
        EXPECT_TRUE(preview.rbCurrentFolder->isChecked());
        preview.btnImport->click();
    });
    // WAIT_FOR keeps the event loop running until the delayed preview has been answered.
    WAIT_FOR(previewed);
    // Notes now holds its one row plus the file's two, shown sorted.
    WAIT_FOR_EQ(ShownRows(), (QStringList{"one", "three", "two"}));

    // Text on a folder: its lines become that folder's rows.
    QMimeData text;
    text.setText("Kind regards\r\nBest wishes");
    // Folder row 0 is Letters.
    Drop(text, FolderRowPoint(0));
    EXPECT_EQ(CurrentFolderName(), "Letters");
    // CRLF splits the dropped text into two rows.
    EXPECT_EQ(ShownRows(), (QStringList{"Best wishes", "Dear Sir,", "Kind regards"}));
    // Text on the details grid: a row of the current folder.
    QMimeData line;
    line.setText("Sincerely");
    // The centre of the details grid's viewport, mapped to window coordinates.
    const QPoint onRows =
        Details().viewport()->mapTo(&Window(), Details().viewport()->rect().center());
    Drop(line, onRows);
    EXPECT_EQ(ShownRows(), (QStringList{"Best wishes", "Dear Sir,", "Kind regards", "Sincerely"}));
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

// The library out through Export..., read by Python as a spreadsheet or a script would, and
// into an empty library through Import... and its preview: every folder and row comes back.
TEST_F(ImportWindowTest, TheWholeLibraryMovesOutAndIntoAnEmptyLibraryInEachFormat) {
    // Among these rows are quotes and accented letters, a heading-like line, an empty row, a
    // comma, a 3000-character row and a backslash-marked row. One folder name holds a comma, and
    // one folder has no rows.
    Fill({{"Letters", {"Dear Sir,", "caf\u00e9 \"cr\u00e8me\"", "## heading-like", "", "a,b"}},
          {"Notes, misc", {QString(3000, QChar(0x00e9)), "\\## marked"}},
          {"Empty", {}}});
    const TFolderRows original = Contents(Library());
    // Each format makes its own round trip from the same original library.
    for (const char* name : {"library.csv", "library.json", "library.txt"}) {
        SCOPED_TRACE(name);
        // CSV holds rows alone, so a folder without rows has no line there.
        TFolderRows expected = original;
        if (QString(name).endsWith(".csv")) {
            expected.removeIf([](const auto& folder) { return folder.second.isEmpty(); });
        }
        const QString path = m_files.filePath(name);
        // The file dialog's answer is queued inside the export dialog's answer, so it is ready
        // before btnExport opens the file dialog.
        AnswerModal<TfrmExport>([&](TfrmExport& scope) {
            AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
                dialog.selectFile(path);
                // accept is called through QDialog, where it is public; the call still goes to the
                // file dialog's own override.
                static_cast<QDialog&>(dialog).accept();
            });
            scope.btnExport->click();
        });
        Window().dxRibbon1->Action("btnExport")->trigger();

        // The script prints a JSON array of [name, rows] pairs. The wait is capped at 60 seconds,
        // and a nonzero exit fails the test with the script's stderr.
        QProcess python;
        python.start("python3", {SCRIVELLO_TEST_DATA "/read_export.py", path});
        ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        TFolderRows read;
        for (const QJsonValue& folder :
             QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            QStringList rows;
            for (const QJsonValue& row : folder[1].toArray()) rows.append(row.toString());
            read.append({folder[0].toString(), rows});
        }
        EXPECT_EQ(read, expected);

        // A second window over an empty folder, with its own scripted dialogs so that its errors
        // are counted apart.
        QTemporaryDir emptyDirectory;
        TScriptedDialogs dialogs;
        TfrmMain empty(dialogs, emptyDirectory.path() + "/");
        empty.FormCreate();
        empty.show();
        AnswerModal<TfrmImport>([](TfrmImport& preview) {
            // With no folders there is no current folder to import into.
            EXPECT_FALSE(preview.rbCurrentFolder->isEnabled());
            preview.btnImport->click();
        });
        empty.ImportFile(path);
        EXPECT_TRUE(dialogs.Errors.isEmpty());
        // Every folder and row must come back as the export held them.
        EXPECT_EQ(Contents(empty.Library()), expected);
    }
}

}  // namespace
}  // namespace scrivello
