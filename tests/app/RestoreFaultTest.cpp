// Restores of a damaged data file that fail at every step of the way: a fault at each step
// and a process that stops dead at each step. Whatever happens, the damaged bytes are kept
// (in the data file's place or aside), no half-written data file is ever left, and the
// next start ends with the backup restored and the damaged file kept beside it.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/DamagedLibrary.h"
#include "app/FaultyFileSystem.h"
#include "app/FileUtils.h"

namespace scrivello {
namespace {

// The steps of a restore that goes through.
const QStringList& StepsOfARestore() {
    static const QStringList steps = [] {
        TDamagedLibrary library;
        TFaultyFileSystem fileSystem;
        EXPECT_FALSE(library.Library.StartRestoring(fileSystem));
        return fileSystem.Steps;
    }();
    return steps;
}

int StepMatching(const QString& pattern) {
    const QStringList& steps = StepsOfARestore();
    const QRegularExpression expression(pattern);
    for (qsizetype at = 0; at < steps.size(); ++at) {
        if (expression.match(steps[at]).hasMatch()) return static_cast<int>(at) + 1;
    }
    return 0;
}

TEST(RestoreFaultTest, BackupIsCopiedAndFlushedBeforeTheDamagedFileGoesAsideAndItsCopyInPlace) {
    const QStringList& steps = StepsOfARestore();
    const int flushed = StepMatching("^flush mydata.data.scrivello-tmp");
    const int aside = StepMatching("^rename mydata.data -> mydata.data.damaged$");
    const int placed = StepMatching("^rename mydata.data.scrivello-tmp.* -> mydata.data$");
    ASSERT_GT(flushed, 0) << steps.join("\n").toStdString();
    EXPECT_LT(StepMatching("^open mydata.backup"), flushed);
    EXPECT_LT(flushed, aside);
    EXPECT_LT(aside, placed);
    // The folder is flushed once the damaged file is aside and once the copy is in place.
    EXPECT_TRUE(steps[aside].startsWith("flush folder "));
    EXPECT_TRUE(steps[placed].startsWith("flush folder "));
    EXPECT_EQ(steps.size(), placed + 1);
}

TEST(RestoreFaultTest, FaultAtAnyStepLeavesNoHalfWrittenFileAndTheNextStartRestores) {
    const QStringList& steps = StepsOfARestore();
    for (int step = 1; step <= steps.size(); ++step) {
        for (int error : {ENOSPC, EIO}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " " << steps[step - 1].toStdString() << ": "
                         << std::strerror(error));
            TDamagedLibrary library;
            TFaultyFileSystem fileSystem;
            fileSystem.FailAt(step, error);
            try {
                library.Library.StartRestoring(fileSystem);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& failure) {
                // The failure names a file and gives the system's reason.
                EXPECT_TRUE(ErrorText(failure).contains(library.Dir.path()));
                EXPECT_TRUE(ErrorText(failure).endsWith(SystemErrorText(error))) << failure.what();
            }
            EXPECT_TRUE(library.Names("*.scrivello-tmp.*").isEmpty());
            EXPECT_TRUE(library.NothingIsHalfWritten());
            EXPECT_TRUE(library.LaterStartsRecover());
        }
    }
}

TEST(RestoreFaultTest, RestoreCutOffAtAnyStepIsTakenUpByTheNextStart) {
    const QStringList& steps = StepsOfARestore();
    for (int step = 1; step <= steps.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " " << steps[step - 1].toStdString());
        TDamagedLibrary library;
        TFaultyFileSystem fileSystem;
        fileSystem.FreezeFrom(step);
        EXPECT_ANY_THROW(library.Library.StartRestoring(fileSystem));
        EXPECT_TRUE(library.NothingIsHalfWritten());
        EXPECT_TRUE(library.LaterStartsRecover());
    }
}

TEST(RestoreFaultTest, StartingEmptyCutOffAtAnyStepKeepsTheDamagedFile) {
    // Without a backup, the damaged file goes aside before the empty one is written.
    const auto start = [](TDamagedLibrary& library, TFileSystem& fileSystem) {
        QFile::remove(library.Library.DataBackup());
        TFakeTableFile folders;
        TFakeTableFile details;
        TScriptedDialogs dialogs;
        dialogs.BackupAnswers = {mrYes};
        dialogs.StartEmptyAnswers = {mrYes};
        TDataFiles files(folders, details, dialogs, fileSystem);
        files.SetPaths(library.Library.DataPath(), library.Library.DetailPath());
        return files.LoadDataFiles();
    };
    TFaultyFileSystem clean;
    {
        TDamagedLibrary library;
        ASSERT_TRUE(start(library, clean));
        EXPECT_EQ(ReadBytes(library.Library.DataPath()), FakeImage(""));
        EXPECT_EQ(ReadBytes(library.Library.DataPath() + ".damaged"), kDamaged);
    }
    for (int step = 1; step <= clean.Steps.size(); ++step) {
        SCOPED_TRACE(testing::Message()
                     << "step " << step << " " << clean.Steps[step - 1].toStdString());
        TDamagedLibrary library;
        TFaultyFileSystem fileSystem;
        fileSystem.FreezeFrom(step);
        EXPECT_ANY_THROW(start(library, fileSystem));
        const QByteArray data = ReadBytes(library.Library.DataPath());
        EXPECT_TRUE(data == kDamaged ||
                    ReadBytes(library.Library.DataPath() + ".damaged") == kDamaged);
        EXPECT_TRUE(data == kDamaged || data == FakeImage("") || data == "<missing>");
    }
}

}  // namespace
}  // namespace scrivello
