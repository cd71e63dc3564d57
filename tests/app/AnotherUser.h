#pragma once
// Runs programs as another account, the unprivileged "nobody", so that tests can show what
// the program does with folders, files and sockets that are not its user's. That needs
// administrator rights and setpriv; tests skip when either is missing.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace scrivello {

struct TAnotherUser {
    uid_t Uid;
    gid_t Gid;
    QString Setpriv;

    // Gives a file or folder to this account.
    bool Own(const QString& path) const {
        return ::chown(QFile::encodeName(path).constData(), Uid, Gid) == 0;
    }

    // A copy of program that this account can run, in folder (which it may read): the
    // build folder may lie where other accounts cannot reach it.
    QString Reachable(const QString& program, const QString& folder) const {
        const QString copy = folder + QStringLiteral("/") + QFileInfo(program).fileName();
        QFile::setPermissions(folder, QFile::Permissions(0x7755));
        if (!QFile::exists(copy)) QFile::copy(program, copy);
        return copy;
    }

    // Prepares a process to run program as this account.
    void Prepare(QProcess& process, const QString& program, const QStringList& arguments) const {
        process.setProgram(Setpriv);
        process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(Uid),
                                         QStringLiteral("--regid=%1").arg(Gid),
                                         QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                         program} +
                             arguments);
    }
};

// The other account, when this process may act as it.
inline std::optional<TAnotherUser> AnotherUser() {
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (!nobody || nobody->pw_uid == 0 || setpriv.isEmpty()) return std::nullopt;
    return TAnotherUser{nobody->pw_uid, nobody->pw_gid, setpriv};
}

// Runs the current test again in a child process as the other account, with the given
// environment added; true when the child ran it and it passed.
inline ::testing::AssertionResult RunCurrentTestAs(const TAnotherUser& user,
                                                   const QProcessEnvironment& extra) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir folder;
    QProcess child;
    user.Prepare(
        child, user.Reachable(QCoreApplication::applicationFilePath(), folder.path()),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    if (!child.waitForFinished(60000)) return ::testing::AssertionFailure() << "child hangs";
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        !output.contains("[  PASSED  ] 1 test")) {
        return ::testing::AssertionFailure() << output.toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Where a test that needs an ordinary account runs.
enum class TAccountRun {
    Here,        // this process is an ordinary account: run the test here
    RanAsOther,  // the test ran as the other account in a child; its result is recorded
    Unavailable  // administrator, with no other account to run as
};

// An administrator reads and writes everything, so that permission faults cannot show: as
// administrator, runs the current test again as the other account, with a home and a
// temporary folder of its own.
inline TAccountRun RunAsOrdinaryAccount() {
    if (::geteuid() != 0) return TAccountRun::Here;
    const auto user = AnotherUser();
    if (!user) return TAccountRun::Unavailable;
    QTemporaryDir scratch;
    EXPECT_TRUE(user->Own(scratch.path()));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), scratch.path());
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    EXPECT_TRUE(RunCurrentTestAs(*user, environment));
    return TAccountRun::RanAsOther;
}

}  // namespace scrivello

// The first line of a test that must run as an ordinary account (see RunAsOrdinaryAccount):
// the rest of the test runs only where this process is one.
#define RUN_AS_ORDINARY_ACCOUNT()                                   \
    switch (::scrivello::RunAsOrdinaryAccount()) {                  \
        case ::scrivello::TAccountRun::Unavailable:                 \
            GTEST_SKIP() << "needs setpriv and the account nobody"; \
        case ::scrivello::TAccountRun::RanAsOther:                  \
            return;                                                 \
        case ::scrivello::TAccountRun::Here:                        \
            break;                                                  \
    }
