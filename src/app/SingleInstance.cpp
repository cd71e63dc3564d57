#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace scrivello {

namespace {

const QByteArray kActivateRequest = QByteArrayLiteral("activate\n");
const QByteArray kActivatedReply = QByteArrayLiteral("activated\n");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 3000;
// Longer than a search and the start of listening take, connect and reply waits included.
constexpr int kGuardWaitMs = 30000;

// True when the path is a socket created by this user; another account's socket is not
// even connected to.
bool IsSocketOfThisUser(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::geteuid();
}

}  // namespace

QString InstanceServerName() {
    // Qt hands out the runtime folder only when it belongs to this user with mode 0700.
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty()) return QString();
    return QDir(directory).filePath(kApplicationTitle);
}

bool IsPeerOfThisUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return socketDescriptor >= 0 &&
           ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &size) == 0 &&
           size == sizeof credentials && credentials.uid == ::geteuid();
}

bool ActivateRunningInstance() {
    const QString name = InstanceServerName();
    if (name.isEmpty() || !IsSocketOfThisUser(name)) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    if (!IsPeerOfThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(kActivateRequest);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    // The running instance answers once its window is in front; a busy instance is
    // still a running one, so a missing answer does not change the result.
    while (!socket.canReadLine() && socket.waitForReadyRead(kReplyTimeoutMs)) {
    }
    socket.disconnectFromServer();
    return true;
}

TInstanceGuard::TInstanceGuard() {
    const QString name = InstanceServerName();
    if (name.isEmpty()) return;
    auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
    if (lock->tryLock(kGuardWaitMs)) m_lock = std::move(lock);
}

TInstanceGuard::~TInstanceGuard() {
    Release();
}

void TInstanceGuard::Release() {
    if (m_lock) m_lock->unlock();
    m_lock.reset();
}

TInstanceServer::TInstanceServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::OnNewConnection);
}

bool TInstanceServer::Listen() {
    const QString name = InstanceServerName();
    if (name.isEmpty()) return false;
    if (m_server->listen(name)) return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) return false;
    // Nobody of this user answered on the socket (ActivateRunningInstance ran first), so
    // it is left over from an instance that ended without removing it, or not ours.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void TInstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsPeerOfThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kActivateRequest.size()) socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(kActivateRequest.size() + 1);
            if (request == kActivateRequest) {
                emit ActivationRequested();
                socket->write(kActivatedReply);
            }
            socket->disconnectFromServer();
        });
    }
}

}  // namespace scrivello
