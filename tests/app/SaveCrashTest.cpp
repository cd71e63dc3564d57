// A real save process killed at each step of the save: the child stops itself at a chosen
// step and is killed there, without any timing. The next start finds the data files of one
// save (the new one once the commit record was in place) and the backups of the save
// before, and no other file. A start restoring a damaged file killed at each step leaves
// no half-written file, and the next start restores it and keeps the damaged one.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "app/DamagedLibrary.h"
#include "app/SavedLibrary.h"

namespace scrivello {
namespace {

// Runs the save child for a save number (or "restore") up to step, kills it there and
// returns the line it printed. Its saves keep keep earlier saves.
QString RunChildTo(const QString& directory, const QString& work, int step, int keep = 0) {
    QProcess child;
    child.start(SCRIVELLO_SAVE_CHILD,
                {directory, work, QString::number(step), QString::number(keep)});
    if (!child.waitForStarted()) return QStringLiteral("did not start");
    while (!child.canReadLine() && child.waitForReadyRead(60000)) {
    }
    const QString line = QString::fromUtf8(child.readLine()).trimmed();
    child.kill();
    child.waitForFinished();
    return line;
}

TEST(SaveCrashTest, SaveKilledAtAnyStepLeavesOneSaveAndTheBackupsOfTheOneBefore) {
    int recordPlaced = 0;  // the step that puts the commit record in place
    for (int step = 1; step < 1000; ++step) {
        QTemporaryDir dir;
        TSavedLibrary library(dir.path());
        library.WriteSavesUpTo(2);
        const QString line = RunChildTo(dir.path(), "3", step);
        SCOPED_TRACE(line.toStdString());
        int save = 0, backups = 0;
        if (line == "saved") {
            ASSERT_TRUE(library.StartFindsOneSave(save, backups));
            EXPECT_EQ(save, 3);
            EXPECT_EQ(backups, 2);
            EXPECT_GT(recordPlaced, 0);
            return;
        }
        ASSERT_TRUE(line.startsWith(QStringLiteral("stopped %1: ").arg(step)));
        if (line.contains("rename mydata.data.scrivello-commit.scrivello-tmp")) {
            recordPlaced = step;
        }
        ASSERT_TRUE(library.StartFindsOneSave(save, backups));
        // Stopped before the step: the record is in place only after its rename.
        EXPECT_EQ(save, recordPlaced > 0 && step > recordPlaced ? 3 : 2);
        EXPECT_EQ(backups, save - 1);
    }
    ADD_FAILURE() << "the save never finished";
}

TEST(SaveCrashTest, SaveKeepingEarlierSavesKilledAtAnyStepLeavesWholePairsOnly) {
    for (int step = 1; step < 1000; ++step) {
        QTemporaryDir dir;
        TSavedLibrary library(dir.path());
        library.HistoryKeep = 1;
        library.Save(1);
        library.Save(2);
        library.Save(3);
        const QString line = RunChildTo(dir.path(), "4", step, 1);
        SCOPED_TRACE(line.toStdString());
        int save = 0, backups = 0;
        ASSERT_TRUE(library.StartFindsOneSave(save, backups));
        // The pair of the save before is kept with the save, the older one removed after.
        const QList<int> kept = library.KeptSaves();
        EXPECT_TRUE(save == 3 ? kept == QList<int>({2})
                              : kept == QList<int>({2, 3}) || kept == QList<int>({3}))
            << "save " << save << ", kept " << testing::PrintToString(kept);
        EXPECT_TRUE(library.HistoryFiles().filter(".scrivello-tmp.").isEmpty());
        if (line == "saved") return;
        ASSERT_TRUE(line.startsWith(QStringLiteral("stopped %1: ").arg(step)));
    }
    ADD_FAILURE() << "the save never finished";
}

TEST(SaveCrashTest, RestoreKilledAtAnyStepLeavesNoHalfWrittenFile) {
    for (int step = 1; step < 1000; ++step) {
        TDamagedLibrary library;
        const QString line = RunChildTo(library.Dir.path(), "restore", step);
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(library.NothingIsHalfWritten());
        EXPECT_TRUE(library.LaterStartsRecover());
        if (line == "restored") return;
        ASSERT_TRUE(line.startsWith(QStringLiteral("stopped %1: ").arg(step)));
    }
    ADD_FAILURE() << "the restore never finished";
}

}  // namespace
}  // namespace scrivello
