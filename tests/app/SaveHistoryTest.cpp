// The earlier saves a save keeps in the history folder: the pair of the save before, named by
// its time of saving and the data files' names, as many as the configuration keeps, none for
// a save that changes nothing, and two saves in one second kept apart.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/SavedLibrary.h"

namespace scrivello {
namespace {

// Sets the time the folders data file was last written, as a save at that time leaves it.
void SetSavedAt(const QString& path, const QDateTime& savedAt) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(savedAt, QFileDevice::FileModificationTime));
}

TEST(SaveHistoryTest, EachSaveKeepsTheSaveBeforeUpToTheNumberToKeep) {
    for (const int keep : {1, 3, 20}) {
        SCOPED_TRACE(keep);
        QTemporaryDir dir;
        TSavedLibrary library(dir.path());
        library.HistoryKeep = keep;
        library.Save(1);
        // The first save finds nothing on disk to keep.
        EXPECT_TRUE(library.KeptSaves().isEmpty());
        for (int save = 2; save <= 6; ++save) {
            library.Save(save);
            QList<int> expected;
            for (int kept = std::max(1, save - keep); kept < save; ++kept) expected.append(kept);
            EXPECT_EQ(library.KeptSaves(), expected) << "after save " << save;
        }
        // Nothing but whole pairs, named by date and time and the data files' names.
        const QRegularExpression pairFile(
            R"(^\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d(-\d+)? (mydata|mydetails)\.data$)");
        const QStringList files = library.HistoryFiles();
        EXPECT_EQ(files.size(), 2 * std::min(keep, 5));
        for (const QString& file : files)
            EXPECT_TRUE(pairFile.match(file).hasMatch()) << file.toStdString();
    }
}

TEST(SaveHistoryTest, PairIsNamedByWhenItsFilesWereSaved) {
    QTemporaryDir dir;
    TSavedLibrary library(dir.path());
    library.HistoryKeep = 20;
    library.Save(1);
    const QDateTime savedAt(QDate(2026, 12, 13), QTime(8, 15, 2));
    SetSavedAt(library.DataPath(), savedAt);
    library.Save(2);
    EXPECT_EQ(library.HistoryFiles(), (QStringList{"2026-12-13T08-15-02 mydata.data",
                                                   "2026-12-13T08-15-02 mydetails.data"}));
}

TEST(SaveHistoryTest, KeepZeroKeepsNoPairAndLeavesThoseThereAre) {
    QTemporaryDir dir;
    TSavedLibrary library(dir.path());
    library.HistoryKeep = 5;
    for (int save = 1; save <= 3; ++save) library.Save(save);
    library.HistoryKeep = 0;
    library.Save(4);
    library.Save(5);
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1, 2}));

    QTemporaryDir never;
    TSavedLibrary off(never.path());
    off.Save(1);
    off.Save(2);
    EXPECT_FALSE(QFileInfo::exists(never.path() + "/history"));
}

TEST(SaveHistoryTest, SaveThatChangesNothingAddsNoPair) {
    QTemporaryDir dir;
    TSavedLibrary library(dir.path());
    library.HistoryKeep = 20;
    for (const int save : {1, 2, 2, 2}) library.Save(save);
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1}));
    library.Save(3);
    library.Save(3);
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1, 2}));
}

TEST(SaveHistoryTest, SavesInOneSecondKeepEveryPairInOrder) {
    QTemporaryDir dir;
    TSavedLibrary library(dir.path());
    library.HistoryKeep = 20;
    library.Save(1);
    const QDateTime second(QDate(2026, 12, 13), QTime(8, 15, 2));
    for (int save = 2; save <= 4; ++save) {
        SetSavedAt(library.DataPath(), second);
        library.Save(save);
    }
    EXPECT_EQ(
        library.HistoryFiles(),
        (QStringList{"2026-12-13T08-15-02 mydata.data", "2026-12-13T08-15-02 mydetails.data",
                     "2026-12-13T08-15-02-2 mydata.data", "2026-12-13T08-15-02-2 mydetails.data",
                     "2026-12-13T08-15-02-3 mydata.data", "2026-12-13T08-15-02-3 mydetails.data"}));
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1, 2, 3}));
}

TEST(SaveHistoryTest, PairsTakeTheNamesOfTheConfiguredDataFiles) {
    QTemporaryDir dir;
    TFakeTableFile folders;
    TFakeTableFile details;
    TScriptedDialogs dialogs;
    TDataFiles files(folders, details, dialogs);
    files.SetPaths(dir.path() + "/notes.db", dir.path() + "/lines.txt");
    files.History().SetKeep(20);
    for (const char* payload : {"one", "two"}) {
        folders.Payload = details.Payload = payload;
        files.SaveDataFiles();
    }
    const QStringList kept = QDir(dir.path() + "/history").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept[0].endsWith(" lines.txt")) << kept[0].toStdString();
    EXPECT_TRUE(kept[1].endsWith(" notes.db")) << kept[1].toStdString();
    EXPECT_EQ(ReadBytes(dir.path() + "/history/" + kept[1]), FakeImage("one"));
}

TEST(SaveHistoryTest, FileLeftOfAPairIsNoPairAndTheNextSaveRemovesIt) {
    QTemporaryDir dir;
    TSavedLibrary library(dir.path());
    library.HistoryKeep = 20;
    library.Save(1);
    library.Save(2);
    // As a removal cut off between the two files of a pair leaves it.
    WriteBytes(library.HistoryPath("2020-01-01T00-00-00 mydata.data"),
               FakeImage(TSavedLibrary::FoldersPayload(7)));
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1}));
    library.Save(3);
    EXPECT_EQ(library.KeptSaves(), (QList<int>{1, 2}));
    EXPECT_FALSE(library.HistoryFiles().contains("2020-01-01T00-00-00 mydata.data"));
}

}  // namespace
}  // namespace scrivello
