// Export... in the application menu: what it takes (the whole library, the current folder or
// the ticked folders), the file the user names, in the type chosen, and a word on what was
// written; a cancelled dialog writes nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "ModalAnswer.h"
#include "app/AppTestSupport.h"
#include "app/LibraryExport.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/dialogs/dlgExport.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

using ExportWindowTest = TWindowTest<>;

TEST_F(ExportWindowTest, ExportWritesTheWholeLibraryInTheFilesTypeAndSaysSo) {
    // Two folders and three rows in all, the numbers the message reports.
    Fill({{"Letters", {"Dear Sir,", "Yours, \"faithfully\""}}, {"Notes", {"one"}}});
    QTemporaryDir target;
    // One export per case, each with the name typed and the file expected on disk.
    struct TCase {
        const char* Typed;  // the name typed in the dialog
        const char* Written;
        TExportFormat Format;
    };
    const TCase cases[] = {
        {"library.csv", "library.csv", TExportFormat::Csv},
        {"library.json", "library.json", TExportFormat::Json},
        // A name without a type takes the type of the dialog's filter, plain text at first.
        {"library", "library.txt", TExportFormat::PlainText},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Cleared per case so each case sees only its own message.
        m_dialogs.Messages.clear();
        // The file dialog's answer is registered inside the scope answer, so it is waiting when
        // Export opens that dialog.
        AnswerModal<TfrmExport>([&](TfrmExport& scope) {
            EXPECT_TRUE(scope.rbWholeLibrary->isChecked());
            AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
                dialog.selectFile(target.path() + "/" + c.Typed);
                // As the Save button does.
                static_cast<QDialog&>(dialog).accept();
            });
            scope.btnExport->click();
        });
        Window().dxRibbon1->Action("btnExport")->trigger();
        const QString path = target.path() + "/" + c.Written;
        // The file must match the exporter's bytes for the whole library in the format that the
        // file's type selects.
        EXPECT_EQ(ReadBytes(path), ExportBytes(Window().Library().ExportFolders(true), c.Format));
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Exported 2 folder(s) and 3 row(s) to " + path + "."});
    }
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());

    // Cancelled: nothing is written and nothing said.
    m_dialogs.Messages.clear();
    AnswerModal<TfrmExport>([](TfrmExport& scope) {
        // Rejecting the file dialog ends the export without writing.
        AnswerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
        scope.btnExport->click();
    });
    Window().dxRibbon1->Action("btnExport")->trigger();
    // Cancel in the scope dialog ends it before any file dialog.
    AnswerModal<TfrmExport>([](TfrmExport& scope) { scope.btnCancel->click(); });
    Window().dxRibbon1->Action("btnExport")->trigger();
    // Still only the three files written by the cases.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
}

TEST_F(ExportWindowTest, TheCurrentFolderOrTheTickedFoldersCanBeExportedAlone) {
    Fill({{"Letters", {"Dear Sir,"}}, {"Notes", {"one", "two"}}, {"Other", {"x"}}});
    QTemporaryDir target;
    // Opens Export..., lets choose set the scope, names the file and returns the bytes written.
    const auto exportAs = [&](const char* name, const std::function<void(TfrmExport&)>& choose) {
        AnswerModal<TfrmExport>([&](TfrmExport& scope) {
            choose(scope);
            AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
                dialog.selectFile(target.path() + "/" + name);
                static_cast<QDialog&>(dialog).accept();
            });
            scope.btnExport->click();
        });
        Window().dxRibbon1->Action("btnExport")->trigger();
        return ReadBytes(target.path() + "/" + name);
    };
    EXPECT_EQ(exportAs("current.txt",
                       [](TfrmExport& scope) {
                           // Other, the last folder filled, is the current one and is named in the
                           // label.
                           EXPECT_EQ(scope.rbCurrentFolder->text(), "The &current folder, Other");
                           scope.rbCurrentFolder->click();
                       }),
              "x\n");
    EXPECT_EQ(exportAs("chosen.txt",
                       [](TfrmExport& scope) {
                           ASSERT_EQ(scope.lstFolders->count(), 3);
                           // Nothing ticked: nothing to export.
                           scope.rbChosenFolders->click();
                           EXPECT_FALSE(scope.btnExport->isEnabled());
                           scope.lstFolders->item(0)->setCheckState(Qt::Checked);
                           scope.lstFolders->item(1)->setCheckState(Qt::Checked);
                       }),
              "## Letters\nDear Sir,\n\n## Notes\none\ntwo\n");
    // Export Folder... writes the current folder without asking which.
    AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
        // The suggested name is the current folder's name with the .txt type.
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), "Other.txt");
        dialog.selectFile(target.path() + "/folder.csv");
        static_cast<QDialog&>(dialog).accept();
    });
    Window().dxRibbon1->Action("btnExportFolder")->trigger();
    // CSV starts with a UTF-8 byte order mark and a Folder,Text header, with CRLF line ends.
    EXPECT_EQ(ReadBytes(target.path() + "/folder.csv"),
              "\xEF\xBB\xBF"
              "Folder,Text\r\nOther,x\r\n");
    // One "Exporting rows" progress label for each of this test's three exports.
    EXPECT_EQ(m_dialogs.ProgressLabels.count("Exporting rows"), 3);
    EXPECT_FALSE(m_dialogs.ProgressShown);
}

}  // namespace
}  // namespace scrivello
