#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "app/SingleInstance.h"

namespace scrivello {
namespace {

// Each test gets its own runtime directory, so it neither sees nor disturbs a real
// running instance.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_previous); }

    // Runs the later start's search on another thread while this one serves events.
    static bool ActivateFromAnotherThread() {
        auto result = std::async(std::launch::async, ActivateRunningInstance);
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return result.get();
    }

    QTemporaryDir m_dir;
    QByteArray m_previous;
};

TEST_F(SingleInstanceTest, ServerNameIsPerUserInTheRuntimeDirectory) {
    const QString name = InstanceServerName();
    EXPECT_EQ(QFileInfo(name).path(), m_dir.path());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith("Scrivello-"));
}

TEST_F(SingleInstanceTest, NoRunningInstanceIsFound) {
    EXPECT_FALSE(ActivateRunningInstance());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

TEST_F(SingleInstanceTest, LaterStartAsksTheRunningInstanceToComeForward) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    QSignalSpy requests(&server, &TInstanceServer::ActivationRequested);
    EXPECT_TRUE(ActivateFromAnotherThread());
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(ActivateFromAnotherThread());
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedInstanceIsReplaced) {
    {
        // A socket file that nobody serves any more.
        QLocalServer stale;
        stale.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(stale.listen(InstanceServerName()));
        const QString copy = m_dir.filePath("keep");
        QFile::rename(InstanceServerName(), copy);
        stale.close();
        QFile::rename(copy, InstanceServerName());
    }
    ASSERT_TRUE(QFileInfo::exists(InstanceServerName()));
    EXPECT_FALSE(ActivateRunningInstance());
    TInstanceServer server;
    EXPECT_TRUE(server.Listen());
    QSignalSpy requests(&server, &TInstanceServer::ActivationRequested);
    EXPECT_TRUE(ActivateFromAnotherThread());
    EXPECT_EQ(requests.count(), 1);
}

TEST_F(SingleInstanceTest, OtherRequestsAreIgnored) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    QSignalSpy requests(&server, &TInstanceServer::ActivationRequested);
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("delete everything\n");
    socket.flush();
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(requests.count(), 0);
}

}  // namespace
}  // namespace scrivello
