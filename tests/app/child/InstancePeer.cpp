// A peer of the instance socket that the single-instance tests run as another account.
//   InstancePeer listen <path>   serves a socket anyone may reach, prints "listening" and,
//                                when its standard input closes, one line per connection
//                                it had: "connection <bytes received, hex>".
//   InstancePeer connect <path>  sends an activation request and prints "reply <hex>"
//                                with what came back before the connection ended.

#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <cstdio>

namespace {

void Print(const QByteArray& line) {
    std::fputs((line + "\n").constData(), stdout);
    std::fflush(stdout);
}

int Listen(const QString& path) {
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(path)) return 1;
    QList<QLocalSocket*> connections;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) connections.append(socket);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
        // Takes every connection that is still waiting, then reports.
        bool timedOut = false;
        while (server.waitForNewConnection(0, &timedOut) && !timedOut) {
        }
        while (QLocalSocket* socket = server.nextPendingConnection()) connections.append(socket);
        for (QLocalSocket* socket : connections) {
            socket->waitForReadyRead(100);
            Print("connection " + socket->readAll().toHex());
        }
        QCoreApplication::quit();
    });
    Print("listening");
    return QCoreApplication::exec();
}

int Connect(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) return 1;
    socket.write("activate\n");
    socket.waitForBytesWritten(5000);
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) {
        reply += socket.readAll();
    }
    reply += socket.readAll();
    Print("reply " + reply.toHex());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "listen") return Listen(path);
    if (mode == "connect") return Connect(path);
    return 2;
}
