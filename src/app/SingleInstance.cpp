#include "app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace scrivello {

namespace {

const QByteArray kActivateRequest = QByteArrayLiteral("activate\n");
const QByteArray kActivatedReply = QByteArrayLiteral("activated\n");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 3000;

}  // namespace

QString InstanceServerName() {
    QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) directory = QDir::tempPath();
    return QDir(directory).filePath(kApplicationTitle + QLatin1Char('-') +
                                    QString::number(::getuid()));
}

bool ActivateRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kActivateRequest);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    // The running instance answers once its window is in front; a busy instance is
    // still a running one, so a missing answer does not change the result.
    while (!socket.canReadLine() && socket.waitForReadyRead(kReplyTimeoutMs)) {
    }
    socket.disconnectFromServer();
    return true;
}

TInstanceServer::TInstanceServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceServer::OnNewConnection);
}

bool TInstanceServer::Listen() {
    const QString name = InstanceServerName();
    if (m_server->listen(name)) return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) return false;
    // Nobody answered on the socket (ActivateRunningInstance ran first), so it is left
    // over from an instance that ended without removing it.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void TInstanceServer::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
