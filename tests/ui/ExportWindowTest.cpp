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

TEST_F(ExportWindowTest, ExportWritesTheWholeLibraryInTheFilesTypeAndSaysSo) {
    Fill({{"Letters", {"Dear Sir,", "Yours, \"faithfully\""}}, {"Notes", {"one"}}});
    QTemporaryDir target;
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
        m_dialogs.Messages.clear();
        AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
            dialog.selectFile(target.path() + "/" + c.Typed);
            // As the Save button does.
            static_cast<QDialog&>(dialog).accept();
        });
        Window().dxRibbon1->Action("btnExport")->trigger();
        const QString path = target.path() + "/" + c.Written;
        EXPECT_EQ(ReadBytes(path), ExportBytes(Window().Library().ExportFolders(true), c.Format));
        EXPECT_EQ(m_dialogs.Messages,
                  QStringList{"Exported 2 folder(s) and 3 row(s) to " + path + "."});
    }
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());

    // Cancelled: nothing is written and nothing said.
    m_dialogs.Messages.clear();
    AnswerModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Window().dxRibbon1->Action("btnExport")->trigger();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(m_dialogs.Messages.isEmpty());
}

}  // namespace
}  // namespace scrivello
