// Saves that keep an earlier save in the history folder and fail at every step of the way: a
// fault at each step, and a process that stops dead at each step. After each, a start finds
// the data files of one save and the backups of the one before, the history folder holds
// whole pairs only, each of one save, and the pair of the save before is kept whenever the
// save went through.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/FaultyFileSystem.h"
#include "app/SavedLibrary.h"

namespace scrivello {
namespace {

// A library with two saves on disk and a pair of the first kept, about to save a third that
// keeps the second and, keeping one, removes the first.
struct TKeptSaves {
    TKeptSaves() : Library(Dir.path()) {
        Library.WriteSavesUpTo(2);
        QDir(Dir.path()).mkdir("history");
        WriteBytes(Library.HistoryPath("2026-01-01T00-00-00 mydata.data"),
                   FakeImage(TSavedLibrary::FoldersPayload(1)));
        WriteBytes(Library.HistoryPath("2026-01-01T00-00-00 mydetails.data"),
                   FakeImage(TSavedLibrary::DetailsPayload(1)));
        Library.HistoryKeep = 1;
    }

    // What a start finds: one save with the backups of the one before, and only whole
    // pairs, without temporary files: the second kept once the third is saved, the first
    // until the third removes it.
    void ExpectOneSaveAndWholePairs(bool thirdSaved) {
        int save = 0, backups = 0;
        ASSERT_TRUE(Library.StartFindsOneSave(save, backups));
        EXPECT_EQ(save, thirdSaved ? 3 : 2);
        EXPECT_EQ(backups, save - 1);
        const QList<int> kept = Library.KeptSaves();
        if (thirdSaved) {
            EXPECT_TRUE(kept == QList<int>({1, 2}) || kept == QList<int>({2}))
                << testing::PrintToString(kept);
        } else {
            EXPECT_EQ(kept, QList<int>({1}));
        }
        EXPECT_TRUE(Library.HistoryFiles().filter(".scrivello-tmp.").isEmpty())
            << Library.HistoryFiles().join(", ").toStdString();
    }

    QTemporaryDir Dir;
    TSavedLibrary Library;
};

// The steps of a third save that goes through.
const QStringList& StepsOfASave() {
    static const QStringList steps = [] {
        TKeptSaves saves;
        TFaultyFileSystem fileSystem;
        saves.Library.Save(3, fileSystem);
        EXPECT_EQ(saves.Library.KeptSaves(), QList<int>({2}));
        return fileSystem.Steps;
    }();
    return steps;
}

int StepMatching(const QString& pattern) {
    const QRegularExpression expression(pattern);
    const QStringList& steps = StepsOfASave();
    for (qsizetype at = 0; at < steps.size(); ++at) {
        if (expression.match(steps[at]).hasMatch()) return static_cast<int>(at) + 1;
    }
    return 0;
}

TEST(SaveHistoryFaultTest, PairIsStagedAndPlacedWithTheDataFilesAndRemovedAfter) {
    const QStringList& steps = StepsOfASave();
    const int record = StepMatching("^rename mydata.data.scrivello-commit.scrivello-tmp");
    ASSERT_GT(record, 0) << steps.join("\n").toStdString();
    for (const char* file : {"mydata.data", "mydetails.data"}) {
        SCOPED_TRACE(file);
        // The data file on disk gets a second name in the history, without a copy.
        const int link =
            StepMatching(QStringLiteral("^link %1 -> [-0-9T]+ %1.scrivello-tmp").arg(file));
        EXPECT_GT(link, 0);
        EXPECT_LT(link, record);
        EXPECT_GT(StepMatching(QStringLiteral("-> [-0-9T]+ %1$").arg(file)), record);
        // The first pair goes once the save is complete.
        EXPECT_GT(StepMatching(QStringLiteral("^remove 2026-01-01T00-00-00 %1$").arg(file)),
                  StepMatching("^remove mydata.data.scrivello-commit$"));
    }
}

TEST(SaveHistoryFaultTest, FileSystemWithoutLinksKeepsACopy) {
    TKeptSaves saves;
    TFaultyFileSystem fileSystem;
    fileSystem.BeforeStep = [&fileSystem](int step, const QString& description) {
        if (description.startsWith("link ")) fileSystem.FailAt(step, EPERM);
    };
    saves.Library.Save(3, fileSystem);
    EXPECT_EQ(fileSystem.Steps.filter(QRegularExpression("^link ")).size(), 2);
    EXPECT_EQ(saves.Library.KeptSaves(), QList<int>({2}));
    saves.ExpectOneSaveAndWholePairs(true);
}

TEST(SaveHistoryFaultTest, FaultAtAnyStepLeavesWholePairsOnly) {
    const QStringList& steps = StepsOfASave();
    const int firstPlaced = StepMatching("-> mydata.backup$");
    for (int step = 1; step <= steps.size(); ++step) {
        for (int error : {ENOSPC, EIO}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " " << steps[step - 1].toStdString() << ": "
                         << std::strerror(error));
            TKeptSaves saves;
            TFaultyFileSystem fileSystem;
            fileSystem.FailAt(step, error);
            // A failed comparison with the newest pair or removal of an old one does not
            // stop the save.
            bool failed = false;
            try {
                saves.Library.Save(3, fileSystem);
            } catch (const std::exception&) {
                failed = true;
            }
            saves.ExpectOneSaveAndWholePairs(!failed || step > firstPlaced);
        }
    }
}

TEST(SaveHistoryFaultTest, SaveCutOffAtAnyStepLeavesWholePairsOnly) {
    const QStringList& steps = StepsOfASave();
    const int record = StepMatching("^rename mydata.data.scrivello-commit.scrivello-tmp");
    for (int step = 1; step <= steps.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " " << steps[step - 1].toStdString());
        TKeptSaves saves;
        TFaultyFileSystem fileSystem;
        fileSystem.FreezeFrom(step);
        try {
            saves.Library.Save(3, fileSystem);
        } catch (const std::exception&) {
            // The process is as good as dead from this step on.
        }
        saves.ExpectOneSaveAndWholePairs(step > record);
    }
}

}  // namespace
}  // namespace scrivello
