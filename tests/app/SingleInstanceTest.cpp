#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "WaitFor.h"
#include "app/AnotherUser.h"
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
    EXPECT_EQ(QFileInfo(name).fileName(), "Scrivello");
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
    WAIT_FOR_EQ(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(requests.count(), 0);
}

// The peer program run as another account, in a folder of its own that this test's
// user can reach.
class AnotherAccountTest : public SingleInstanceTest {
  protected:
    void SetUp() override {
        SingleInstanceTest::SetUp();
        m_user = AnotherUser();
        if (!m_user) GTEST_SKIP() << "needs administrator rights, setpriv and the account nobody";
        ASSERT_TRUE(m_user->Own(m_scratch.path()));
    }
    void TearDown() override {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.kill();
            m_peer.waitForFinished();
        }
        SingleInstanceTest::TearDown();
    }

    // Starts the peer as the other account and waits for its first line.
    QByteArray StartPeer(const QString& mode, const QString& path) {
        m_user->Prepare(m_peer, Peer(), {mode, path});
        m_peer.start();
        if (!m_peer.waitForStarted() || !m_peer.waitForReadyRead(20000)) return QByteArray();
        return m_peer.readLine().trimmed();
    }

    // The peer program where the other account can run it.
    QString Peer() const {
        return m_user->Reachable(QStringLiteral(SCRIVELLO_INSTANCE_PEER), m_programs.path());
    }

    // Closes the listening peer's input and returns its report of the connections it had.
    QByteArray ListenerReport() {
        m_peer.closeWriteChannel();
        m_peer.waitForFinished(20000);
        return m_peer.readAllStandardOutput();
    }

    std::optional<TAnotherUser> m_user;
    QTemporaryDir m_scratch;
    QTemporaryDir m_programs;
    QProcess m_peer;
};

TEST_F(AnotherAccountTest, ListenerOfAnotherAccountIsNeitherTrustedNorContacted) {
    const struct {
        const char* Name;
        bool HandedToThisUser;
        const char* Report;
    } cases[] = {
        // Its socket file shows its owner: no connection is made at all.
        {"socket of another account", false, ""},
        // A socket file given to this user: the connected peer is checked and hears nothing.
        {"socket file handed over", true, "connection \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString own = m_scratch.filePath("peer");
        ASSERT_EQ(StartPeer("listen", own), "listening");
        ASSERT_TRUE(QFile::rename(own, InstanceServerName()));
        if (c.HandedToThisUser) {
            ASSERT_EQ(::chown(QFile::encodeName(InstanceServerName()).constData(), ::geteuid(),
                              ::getegid()),
                      0);
        }
        EXPECT_FALSE(ActivateRunningInstance());
        EXPECT_EQ(ListenerReport(), QByteArray(c.Report));

        // This start then serves the name itself.
        TInstanceServer server;
        EXPECT_TRUE(server.Listen());
        QSignalSpy requests(&server, &TInstanceServer::ActivationRequested);
        EXPECT_TRUE(ActivateFromAnotherThread());
        EXPECT_EQ(requests.count(), 1);
    }
}

TEST_F(AnotherAccountTest, RequestOfAnotherAccountRaisesNothing) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    QSignalSpy requests(&server, &TInstanceServer::ActivationRequested);
    // Lets the other account reach the socket through a name in its own folder.
    const QString reachable = m_scratch.filePath("instance");
    ASSERT_EQ(::link(QFile::encodeName(InstanceServerName()).constData(),
                     QFile::encodeName(reachable).constData()),
              0);
    ASSERT_TRUE(QFile::setPermissions(reachable, QFile::Permissions(0x7777)));

    m_user->Prepare(m_peer, Peer(), {"connect", reachable});
    m_peer.start();
    while (!m_peer.waitForFinished(5)) QCoreApplication::processEvents();
    EXPECT_EQ(m_peer.readAllStandardOutput(), "reply \n");
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);

    // This user's own request is still served.
    EXPECT_TRUE(ActivateFromAnotherThread());
    EXPECT_EQ(requests.count(), 1);
}

}  // namespace
}  // namespace scrivello
