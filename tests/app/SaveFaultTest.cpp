// Saves that fail at every step of the way: a fault at each step, a full disk at each
// write, a process that stops dead at each step, and Save pressed again while the disk is
// still full. After each, a start finds the data files of one save and the backups of one
// earlier save, and no other file; a failed save names the file and the system's reason.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/FaultyFileSystem.h"
#include "app/FileUtils.h"
#include "app/SavedLibrary.h"

namespace scrivello {
namespace {

// A library with two saves on disk, about to save a third.
struct TTwoSaves {
    TTwoSaves() : Library(Dir.path()) { Library.WriteSavesUpTo(2); }
    QString Path(const QString& name) const { return Dir.path() + "/" + name; }

    QTemporaryDir Dir;
    TSavedLibrary Library;
};

struct TSaveSteps {
    QStringList Steps;
    std::vector<std::size_t> WriteSizes;
};

// The steps of a third save that goes through, with the size of each write.
const TSaveSteps& StepsOfASave() {
    static const TSaveSteps steps = [] {
        TTwoSaves saves;
        TFaultyFileSystem fileSystem;
        saves.Library.Save(3, fileSystem);
        return TSaveSteps{fileSystem.Steps, fileSystem.WriteSizes};
    }();
    return steps;
}

qsizetype TemporaryFiles(const TTwoSaves& saves) {
    return QDir(saves.Dir.path()).entryList({"*.scrivello-tmp.*"}, QDir::Files).size();
}

// The number of the first step that matches pattern, or 0.
int StepMatching(const QString& pattern) {
    const QStringList& steps = StepsOfASave().Steps;
    const QRegularExpression expression(pattern);
    for (qsizetype at = 0; at < steps.size(); ++at) {
        if (expression.match(steps[at]).hasMatch()) return static_cast<int>(at) + 1;
    }
    return 0;
}

// The message a failure at a step gives: what failed, the file as the user knows it (a
// temporary file by the file it replaces) and the system's reason.
QString MessageOfStep(const QString& step, const TTwoSaves& saves, int error) {
    if (step.startsWith("flush folder ")) {
        return FileErrorText("Stream write error", saves.Dir.path(), error);
    }
    const QString operation = step.section(' ', 0, 0);
    const int field = operation == "rename" ? 3 : 1;
    const QString file =
        step.section(' ', field, field).remove(QRegularExpression(R"(\.scrivello-tmp\.\*$)"));
    const QString reason = SystemErrorText(error);
    const QString path = saves.Path(file);
    if (operation == "open") return FileErrorText("Cannot open file", path, error);
    if (operation == "read") return FileErrorText("Stream read error", path, error);
    if (operation == "create" || operation == "rename") {
        return FileErrorText("Cannot create file", path, error);
    }
    if (operation == "remove") return "Error deleting file " + path + ". " + reason;
    return FileErrorText("Stream write error", path, error);
}

TEST(SaveFaultTest, EveryStepOfASaveIsFlushedAndNamed) {
    const QStringList& steps = StepsOfASave().Steps;
    // The backups are copied from the files on disk and the new files written, each
    // flushed, before the commit record names them and any file is put in place.
    const int record = StepMatching("^rename mydata.data.scrivello-commit.scrivello-tmp");
    ASSERT_GT(record, 0) << steps.join("\n").toStdString();
    for (const char* file :
         {"mydata.backup", "mydetails.backup", "mydata.data", "mydetails.data"}) {
        SCOPED_TRACE(file);
        const int flush = StepMatching(QStringLiteral("^flush %1.scrivello-tmp").arg(file));
        const int rename = StepMatching(QStringLiteral("-> %1$").arg(file));
        EXPECT_GT(flush, 0);
        EXPECT_LT(flush, record);
        EXPECT_GT(rename, record);
    }
    // The folder is flushed so that the staged names are on the disk before the record,
    // and the new names before the record goes.
    const int lastStagedFlush = StepMatching("^flush mydetails.data.scrivello-tmp");
    const int firstRecordStep = StepMatching("^create mydata.data.scrivello-commit");
    const int lastPlaced = StepMatching("-> mydetails.data$");
    EXPECT_EQ(steps.mid(lastStagedFlush, firstRecordStep - lastStagedFlush - 1)
                  .filter(QRegularExpression("^flush folder"))
                  .size(),
              1);
    EXPECT_TRUE(steps[lastPlaced].startsWith("flush folder "));
    EXPECT_EQ(steps.last(), "remove mydata.data.scrivello-commit");
    EXPECT_EQ(steps.size(), lastPlaced + 2);
}

// One step fails (with the error of a full disk or of a failing device): the save says
// where and why, and a start finds the previous save, or this one when a file was
// already in place, which the start completes.
TEST(SaveFaultTest, FaultAtAnyStepLeavesOneSaveAndTheBackupsOfTheOneBefore) {
    const QStringList& steps = StepsOfASave().Steps;
    const int firstPlaced = StepMatching("-> mydata.backup$");
    for (int step = 1; step <= steps.size(); ++step) {
        for (int error : {ENOSPC, EIO}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " " << steps[step - 1].toStdString() << ": "
                         << std::strerror(error));
            TTwoSaves saves;
            TFaultyFileSystem fileSystem;
            fileSystem.FailAt(step, error);
            try {
                saves.Library.Save(3, fileSystem);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& failure) {
                EXPECT_EQ(ErrorText(failure), MessageOfStep(steps[step - 1], saves, error));
            }
            // A save that put nothing in place has removed all it staged.
            if (step <= firstPlaced) {
                EXPECT_EQ(TemporaryFiles(saves), 0);
            }
            int save = 0, backups = 0;
            ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
            EXPECT_EQ(save, step > firstPlaced ? 3 : 2);
            EXPECT_EQ(backups, save - 1);
        }
    }
}

// A save that failed after putting a file in place leaves its commit record; the next
// Save of the same run completes it before taking the backups, so they match too.
TEST(SaveFaultTest, SaveAfterAFailedSaveFinishesItFirst) {
    const QStringList& steps = StepsOfASave().Steps;
    for (int step = StepMatching("-> mydata.backup$") + 1; step <= steps.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " " << steps[step - 1].toStdString());
        TTwoSaves saves;
        TFaultyFileSystem fileSystem;
        fileSystem.FailAt(step, EIO);
        EXPECT_ANY_THROW(saves.Library.Save(3, fileSystem));
        saves.Library.Save(4, fileSystem);
        int save = 0, backups = 0;
        ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
        EXPECT_EQ(save, 4);
        EXPECT_EQ(backups, 3);
    }
}

TEST(SaveFaultTest, FailedSaveWhoseRecordStaysKeepsEveryFileTheRecordNames) {
    // The first file cannot be put in place, then neither the record nor the second
    // staged file can be removed: removing the others would let the record complete half
    // a save. The start completes all of it instead.
    const int firstPlaced = StepMatching("-> mydata.backup$");
    TTwoSaves saves;
    TFaultyFileSystem fileSystem;
    fileSystem.FailAt(firstPlaced, EIO);
    fileSystem.FailAt(firstPlaced + 1, EIO);  // remove the record
    fileSystem.FailAt(firstPlaced + 3, EIO);  // remove the second staged file
    EXPECT_ANY_THROW(saves.Library.Save(3, fileSystem));
    int save = 0, backups = 0;
    ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
    EXPECT_EQ(save, 3);
    EXPECT_EQ(backups, 2);
}

// The process dies at any step (every step from there on fails and changes nothing): once
// the commit record is in place, the start completes the save; before, it removes what
// the save had staged.
TEST(SaveFaultTest, SaveCutOffAtAnyStepIsCompletedOrUndoneAtTheNextStart) {
    const QStringList& steps = StepsOfASave().Steps;
    const int record = StepMatching("^rename mydata.data.scrivello-commit.scrivello-tmp");
    for (int step = 1; step <= steps.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " " << steps[step - 1].toStdString());
        TTwoSaves saves;
        TFaultyFileSystem fileSystem;
        fileSystem.FreezeFrom(step);
        EXPECT_ANY_THROW(saves.Library.Save(3, fileSystem));
        int save = 0, backups = 0;
        ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
        EXPECT_EQ(save, step > record ? 3 : 2);
        EXPECT_EQ(backups, save - 1);
    }
}

TEST(SaveFaultTest, CommitRecordFinishesAHalfPlacedSaveAndOnlyThat) {
    // Cut off right after the folders file is in place: the files on disk do not match
    // until the start completes the save from its record.
    TTwoSaves saves;
    TFaultyFileSystem fileSystem;
    fileSystem.FreezeFrom(StepMatching("-> mydata.data$") + 1);
    EXPECT_ANY_THROW(saves.Library.Save(3, fileSystem));
    EXPECT_EQ(ReadBytes(saves.Path("mydata.data")), FakeImage(TSavedLibrary::FoldersPayload(3)));
    EXPECT_EQ(ReadBytes(saves.Path("mydetails.data")), FakeImage(TSavedLibrary::DetailsPayload(2)));
    EXPECT_TRUE(QFile::exists(saves.Path("mydata.data.scrivello-commit")));
    int save = 0, backups = 0;
    ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
    EXPECT_EQ(save, 3);

    // Cut off just before its record is in place: the start removes the staged files.
    TTwoSaves early;
    TFaultyFileSystem earlyFileSystem;
    earlyFileSystem.FreezeFrom(StepMatching("^rename mydata.data.scrivello-commit.scrivello-tmp"));
    EXPECT_ANY_THROW(early.Library.Save(3, earlyFileSystem));
    EXPECT_EQ(TemporaryFiles(early), 5);
    ASSERT_TRUE(early.Library.StartFindsOneSave(save, backups));
    EXPECT_EQ(save, 2);
}

// The disk fills up in the middle of any write: the save names the file being written and
// the reason, and nothing of it is left.
TEST(SaveFaultTest, FullDiskInTheMiddleOfAnyWriteLeavesThePreviousSave) {
    const TSaveSteps& clean = StepsOfASave();
    std::size_t before = 0;
    for (std::size_t at = 0; at < clean.WriteSizes.size(); ++at) {
        const std::size_t size = clean.WriteSizes[at];
        if (size == 0) continue;
        SCOPED_TRACE(clean.Steps[static_cast<qsizetype>(at)].toStdString());
        TTwoSaves saves;
        TFaultyFileSystem fileSystem;
        fileSystem.FillDiskAfter(before + size / 2);
        try {
            saves.Library.Save(3, fileSystem);
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& failure) {
            EXPECT_EQ(ErrorText(failure),
                      MessageOfStep(clean.Steps[static_cast<qsizetype>(at)], saves, ENOSPC));
        }
        EXPECT_EQ(TemporaryFiles(saves), 0);
        int save = 0, backups = 0;
        ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
        EXPECT_EQ(save, 2);
        EXPECT_EQ(backups, 1);
        before += size;
    }
}

TEST(SaveFaultTest, SaveRepeatedOnAFullDiskKeepsAnOlderMatchingPair) {
    TTwoSaves saves;
    TFaultyFileSystem fileSystem;
    // Room for the backups and the new folders file, not for the new detail file.
    fileSystem.FillDiskAfter(2 * 150 * 1024 + 100 * 1024 + 50 * 1024);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(saves.Library.Save(3, fileSystem), EWriteError);
        int save = 0, backups = 0;
        ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
        EXPECT_EQ(save, 2);
        EXPECT_EQ(backups, 1);
    }
    fileSystem.FreeDisk();
    saves.Library.Save(4, fileSystem);
    int save = 0, backups = 0;
    ASSERT_TRUE(saves.Library.StartFindsOneSave(save, backups));
    EXPECT_EQ(save, 4);
    EXPECT_EQ(backups, 2);
}

}  // namespace
}  // namespace scrivello
