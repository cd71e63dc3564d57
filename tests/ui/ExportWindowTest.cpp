// Export... in the application menu: the file the user names, in the type chosen, and a
// word on what was written; a cancelled dialog writes nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>

#include "ModalAnswer.h"
#include "app/AppTestSupport.h"
#include "app/LibraryExport.h"
#include "ui/WindowFixture.h"
#include "ui/commands/CommandBar.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

using ExportWindowTest = TWindowTest<>;

TEST_F(ExportWindowTest, ExportWritesTheWholeLibraryInTheChosenTypeAndSaysSo) {
    Fill({{"Letters", {"Dear Sir,", "Yours, \"faithfully\""}}, {"Notes", {"one"}}});
    QTemporaryDir target;
    // A name without a type takes the one chosen in the dialog.
    AnswerModal<QFileDialog>([&target](QFileDialog& dialog) {
        dialog.selectNameFilter("CSV (*.csv)");
        dialog.selectFile(target.path() + "/library");
        // As the Save button does.
        static_cast<QDialog&>(dialog).accept();
    });
    Window().dxRibbon1->Action("btnExport")->trigger();
    const QString path = target.path() + "/library.csv";
    EXPECT_EQ(ReadBytes(path),
              ExportBytes(Window().Library().ExportFolders(true), TExportFormat::Csv));
    EXPECT_EQ(m_dialogs.Messages,
              QStringList{"Exported 2 folder(s) and 3 row(s) to " + path + "."});
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());

    // Cancelled: nothing is written and nothing said.
    AnswerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Window().dxRibbon1->Action("btnExport")->trigger();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"library.csv"});
    EXPECT_EQ(m_dialogs.Messages.size(), 1);
}

}  // namespace
}  // namespace scrivello
