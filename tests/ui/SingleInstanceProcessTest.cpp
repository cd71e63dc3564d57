#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "WaitFor.h"
#include "app/AnotherUser.h"
#include "app/AppTestSupport.h"
#include "app/SingleInstance.h"
#include "ui/ProgramProcess.h"

namespace scrivello {
namespace {

TEST(SingleInstanceProcessTest, SecondStartEndsAtOnceAndTouchesNoFile) {
    TProgramDirectory directory;
    auto first = directory.Start();
    // The first start is a first run: it writes the configuration, then serves the socket.
    WAIT_FOR_TIMEOUT(QFile::exists(directory.Path() + "quorvel.config"), 20000);
    ASSERT_TRUE(directory.WaitUntilServing());
    const auto before = directory.Snapshot();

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

// A socket at the instance's name whose owner hangs: it takes no connection, so a start's
// search of it lasts until the search gives up, which leaves two starts plenty of time to
// meet between their search and their listening.
class THungInstance {
  public:
    explicit THungInstance(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
        const auto* generic = reinterpret_cast<const sockaddr*>(&address);
        m_fds.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        if (::bind(m_fds[0], generic, sizeof address) != 0 || ::listen(m_fds[0], 0) != 0) return;
        // Its queue of connections not taken fills up.
        for (;;) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            m_fds.push_back(client);
            if (::connect(client, generic, sizeof address) != 0) break;
        }
    }
    ~THungInstance() {
        for (const int fd : m_fds) ::close(fd);
    }
    THungInstance(const THungInstance&) = delete;
    THungInstance& operator=(const THungInstance&) = delete;

  private:
    std::vector<int> m_fds;
};

// Two starts at the same moment, again and again, also while the socket of an instance that
// hangs is in the way: each time exactly one runs, the other finds it and ends; never do
// both run and save over each other.
TEST(SingleInstanceProcessTest, TwoStartsAtTheSameMomentRunOneProgram) {
    TProgramDirectory directory;
    const QString socket =
        directory.RuntimeDir() + "/" + QFileInfo(InstanceServerName()).fileName();
    for (int round = 0; round < 24; ++round) {
        const bool hung = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (hung ? ", hung instance" : ""));
        QFile::remove(socket);
        std::optional<THungInstance> hungInstance;
        if (hung) hungInstance.emplace(socket);
        auto starts = directory.StartTwice();
        WAIT_FOR_TIMEOUT(starts[0]->state() == QProcess::NotRunning ||
                             starts[1]->state() == QProcess::NotRunning,
                         30000);
        const int ended = starts[0]->state() == QProcess::NotRunning ? 0 : 1;
        QProcess& runner = *starts[1 - ended];
        EXPECT_EQ(starts[ended]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(starts[ended]->exitCode(), 0);
        EXPECT_TRUE(directory.WaitUntilServing());
        EXPECT_EQ(runner.state(), QProcess::Running);
        runner.kill();
        runner.waitForFinished();
    }
}

// The real program started as an ordinary account: as "nobody" when this test runs with
// administrator rights, else as this test's own user. It gets a home, a data folder, a
// private runtime folder and a temporary folder of its own.
class TAccountRun {
  public:
    // REQUIRES: Usable().
    explicit TAccountRun(bool programFolderWritable) : m_user(AnotherUser()) {
        QDir root(m_root.path());
        for (const char* folder : {"program", "home", "runtime", "tmp"}) root.mkdir(folder);
        QFile::setPermissions(m_root.path(), QFile::Permissions(0x7755));
        QFile::copy(QStringLiteral(SCRIVELLO_PROGRAM), Program());
        for (const char* folder : {"home", "runtime"}) Own(m_root.filePath(folder));
        QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::chmod(QFile::encodeName(m_root.filePath("tmp")).constData(), 01777);
        if (programFolderWritable) {
            Own(ProgramDir());
        } else {
            QFile::setPermissions(ProgramDir(), QFile::Permissions(0x5555));
        }
    }
    ~TAccountRun() { QFile::setPermissions(ProgramDir(), QFile::Permissions(0x7755)); }

    // True when the program can run as an ordinary account that a read-only folder stops.
    static bool Usable() { return AnotherUser() || !IgnoresPermissions(); }

    QString ProgramDir() const { return m_root.filePath("program") + "/"; }
    QString Program() const { return ProgramDir() + "scrivello"; }
    QString RuntimeDir() const { return m_root.filePath("runtime"); }
    QString TempDir() const { return m_root.filePath("tmp"); }
    QString DataDir() const { return m_root.filePath("home/data/Scrivello") + "/"; }
    // The user id the program runs with.
    uid_t Uid() const { return m_user ? m_user->Uid : ::geteuid(); }
    bool AsAnotherAccount() const { return m_user.has_value(); }

    // Starts the program, with or without a runtime folder in its environment.
    std::unique_ptr<QProcess> Start(bool withRuntimeDir = true) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_root.filePath("home"));
        environment.insert("XDG_DATA_HOME", m_root.filePath("home/data"));
        environment.insert("TMPDIR", TempDir());
        environment.remove("XDG_RUNTIME_DIR");
        if (withRuntimeDir) environment.insert("XDG_RUNTIME_DIR", RuntimeDir());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_root.filePath("home"));
        if (m_user) {
            m_user->Prepare(*process, Program(), {});
        } else {
            process->setProgram(Program());
        }
        process->start();
        process->waitForStarted();
        return process;
    }

    static void Stop(QProcess& process) {
        process.kill();
        process.waitForFinished();
    }

  private:
    void Own(const QString& path) const {
        if (m_user) m_user->Own(path);
    }

    QTemporaryDir m_root;
    std::optional<TAnotherUser> m_user;
};

TEST(SingleInstanceProcessTest, InstalledProgramKeepsTheUsersFilesInTheUsersDataFolder) {
    if (!TAccountRun::Usable()) GTEST_SKIP() << "read-only folders are writable for this user";
    TAccountRun run(false);
    auto first = run.Start();
    WAIT_FOR_TIMEOUT(QFile::exists(run.DataDir() + "quorvel.config"), 20000);
    EXPECT_TRUE(QFile::exists(run.DataDir() + "mydata.data"));
    EXPECT_TRUE(QFile::exists(run.DataDir() + "mydetails.data"));
    const QByteArray config = ReadBytes(run.DataDir() + "quorvel.config");
    EXPECT_TRUE(config.contains("data_file=" + run.DataDir().toUtf8() + "mydata.data\n"));
    EXPECT_TRUE(config.contains("detail_file=" + run.DataDir().toUtf8() + "mydetails.data\n"));
    EXPECT_EQ(QDir(run.ProgramDir()).entryList(QDir::Files), QStringList{"scrivello"});
    TAccountRun::Stop(*first);

    // The next start loads the library from there and changes nothing on the way.
    const QByteArray folders = ReadBytes(run.DataDir() + "mydata.data");
    auto second = run.Start();
    // It is up once it serves its instance socket (the first one's socket file is left).
    EXPECT_TRUE(QTest::qWaitFor(
        [&run] {
            QLocalSocket probe;
            probe.connectToServer(run.RuntimeDir() + "/Scrivello");
            return probe.waitForConnected(100);
        },
        20000));
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(ReadBytes(run.DataDir() + "mydata.data"), folders);
    TAccountRun::Stop(*second);
}

TEST(SingleInstanceProcessTest, ListenerOfAnotherAccountNeitherStopsTheStartNorIsContacted) {
    if (!AnotherUser())
        GTEST_SKIP() << "needs administrator rights, setpriv and the account nobody";
    const struct {
        const char* Name;
        bool WithRuntimeDir;
    } cases[] = {
        // The name every earlier version used in the temporary folder.
        {"shared name in the temporary folder", false},
        // The name in the private runtime folder, taken by another account.
        {"name in the runtime folder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAccountRun run(true);
        const QString name = c.WithRuntimeDir
                                 ? run.RuntimeDir() + "/Scrivello"
                                 : run.TempDir() + "/Scrivello-" + QString::number(run.Uid());
        QLocalServer listener;
        listener.setSocketOptions(QLocalServer::WorldAccessOption);
        ASSERT_TRUE(listener.listen(name));

        auto program = run.Start(c.WithRuntimeDir);
        // The program started as the only instance: a first run writes its configuration.
        WAIT_FOR_TIMEOUT(QFile::exists(run.ProgramDir() + "quorvel.config"), 20000);
        EXPECT_EQ(program->state(), QProcess::Running);
        // Its search ran before that, and connected nowhere.
        EXPECT_FALSE(listener.waitForNewConnection(0));
        EXPECT_FALSE(listener.hasPendingConnections());
        TAccountRun::Stop(*program);
    }
}

}  // namespace
}  // namespace scrivello
