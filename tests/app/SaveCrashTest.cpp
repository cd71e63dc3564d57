#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/FakeTableFile.h"

namespace scrivello {
namespace {

// Runs the save program to the end or kills it once its temporary file has grown.
bool Save(const QString& directory, char fill, qsizetype size, bool kill) {
    QProcess child;
    child.start(SCRIVELLO_SAVE_CHILD,
                {directory, QString(QLatin1Char(fill)), QString::number(size)});
    if (!child.waitForStarted()) return false;
    if (!kill) return child.waitForFinished(60000) && child.exitCode() == 0;
    const auto temporaryFileHasGrown = [&directory] {
        for (const QFileInfo& info : QDir(directory).entryInfoList(QDir::Files)) {
            if (info.fileName().startsWith("mydata.data.") && info.size() > 512 * 1024) return true;
        }
        return false;
    };
    if (!QTest::qWaitFor(temporaryFileHasGrown, 30000)) return false;
    child.kill();
    child.waitForFinished();
    return true;
}

TEST(SaveCrashTest, KilledSaveLeavesTheOldLibraryCompleteAndItsBackup) {
    QTemporaryDir dir;
    const qsizetype size = 4 * 1024 * 1024;
    ASSERT_TRUE(Save(dir.path(), 'a', size, false));
    ASSERT_TRUE(Save(dir.path(), 'b', size, false));
    ASSERT_TRUE(Save(dir.path(), 'c', size, true));
    const QString base = dir.path() + "/";
    EXPECT_TRUE(ReadBytes(base + "mydata.data") == FakeImage(QByteArray(size, 'b')))
        << "mydata.data";
    EXPECT_TRUE(ReadBytes(base + "mydata.backup") == FakeImage(QByteArray(size, 'b')))
        << "mydata.backup";
    EXPECT_TRUE(ReadBytes(base + "mydetails.data") == FakeImage(QByteArray(size, 'b')))
        << "mydetails.data";
    EXPECT_TRUE(ReadBytes(base + "mydetails.backup") == FakeImage(QByteArray(size, 'a')))
        << "mydetails.backup";
}

}  // namespace
}  // namespace scrivello
