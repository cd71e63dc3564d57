#pragma once
// Single instance: one running Scrivello per user. The running instance listens on a
// per-user local socket named after the application title; a second start connects,
// asks the running instance to bring its window to the front and ends.
// The socket lies in the user's runtime directory (else the temporary directory) and
// only the same user may connect.

#include <QObject>
#include <QString>

class QLocalServer;

namespace scrivello {

// The application title: caption of every window and key of the single-instance search.
inline const QString kApplicationTitle = QStringLiteral("Scrivello");

// The full path of this user's instance socket.
QString InstanceServerName();

// True when a running instance was found and asked to come to the front; it then
// acknowledges (or a short wait passes). Touches no file.
bool ActivateRunningInstance();

// The running instance's side: accepts activation requests of later starts.
class TInstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit TInstanceServer(QObject* parent = nullptr);

    // Starts listening, replacing a socket left behind by an instance that crashed.
    // Returns false when the socket cannot be created (the program still runs).
    bool Listen();

  signals:
    // A later start asked this instance to bring its window to the front.
    void ActivationRequested();

  private:
    void OnNewConnection();

    QLocalServer* m_server;
};

}  // namespace scrivello
