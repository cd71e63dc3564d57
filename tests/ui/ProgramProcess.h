#pragma once
// Runs the real program from a prepared program directory: the program file is copied
// there (the program keeps its files beside itself), on the offscreen platform and with
// its own runtime directory, so the test neither sees nor disturbs another instance.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "app/SingleInstance.h"

namespace scrivello {

class TProgramDirectory {
  public:
    TProgramDirectory() {
        QDir(m_root.path()).mkdir("program");
        QDir(m_root.path()).mkdir("runtime");
        QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(SCRIVELLO_PROGRAM), Program());
    }

    QString Path() const { return m_root.filePath("program") + "/"; }
    QString Program() const { return Path() + "scrivello"; }
    QString RuntimeDir() const { return m_root.filePath("runtime"); }

    // Starts the program; the caller waits for it.
    std::unique_ptr<QProcess> Start() const {
        auto process = Prepared();
        process->start();
        process->waitForStarted();
        return process;
    }

    // Starts the program twice at the same moment: both are launched before either is
    // waited for.
    std::array<std::unique_ptr<QProcess>, 2> StartTwice() const {
        std::array<std::unique_ptr<QProcess>, 2> processes{Prepared(), Prepared()};
        for (auto& process : processes) process->start();
        for (auto& process : processes) process->waitForStarted();
        return processes;
    }

    // Waits until a running program accepts connections on its instance socket.
    bool WaitUntilServing(int timeoutMs = 20000) const {
        const QString name = RuntimeDir() + "/" + QFileInfo(InstanceServerName()).fileName();
        return QTest::qWaitFor(
            [&name] {
                QLocalSocket probe;
                probe.connectToServer(name);
                return probe.waitForConnected(100);
            },
            timeoutMs);
    }

    // Every file of the program directory with a digest of its bytes.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        const QFileInfoList entries =
            QDir(Path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : entries) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            files.insert(
                info.fileName(),
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        return files;
    }

  private:
    std::unique_ptr<QProcess> Prepared() const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", RuntimeDir());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(m_root.path());
        process->setProgram(Program());
        return process;
    }

    QTemporaryDir m_root;
};

}  // namespace scrivello
