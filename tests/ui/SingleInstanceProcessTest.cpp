#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include "app/SingleInstance.h"
#include "ui/ProgramProcess.h"

namespace scrivello {
namespace {

TEST(SingleInstanceProcessTest, SecondStartEndsAtOnceAndTouchesNoFile) {
    TProgramDirectory directory;
    auto first = directory.Start();
    // The first start is a first run: it writes the configuration, then serves the socket.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(directory.Path() + "quorvel.config"), 20000);
    ASSERT_TRUE(directory.WaitUntilServing());
    const auto before = directory.Snapshot();

    QTest::qWait(20);  // a later write would show as a changed modification time
    auto second = directory.Start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), "");
    EXPECT_EQ(second->readAllStandardError(), "");

    EXPECT_EQ(directory.Snapshot(), before);
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished();
}

}  // namespace
}  // namespace scrivello
