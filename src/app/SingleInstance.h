#pragma once
// Single instance: one running Scrivello per user. The running instance listens on a local
// socket in the user's private runtime folder (owned by the user, mode 0700); a second
// start connects, asks it to bring its window to the front and ends. Both sides check the
// user id of the process at the other end of the connected socket: a socket served by
// another account is never trusted (that start goes on as the only instance), and a
// request from another account is dropped unread. The search and the start of listening are
// one step among the starts of the user (TInstanceGuard), so two starts at the same moment
// cannot both find nobody and both run.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace scrivello {

// The application title: caption of every window and key of the single-instance search.
inline const QString kApplicationTitle = QStringLiteral("Scrivello");

// The full path of this user's instance socket; empty when the user has no private
// runtime folder (then no instance is searched or served).
QString InstanceServerName();

// True when the process at the other end of a connected local socket runs as this
// process's user.
bool IsPeerOfThisUser(qintptr socketDescriptor);

// True when a running instance of this user was found and asked to come to the front; it
// then acknowledges (or a short wait passes). Touches no file; sends nothing to a socket
// of another account.
bool ActivateRunningInstance();

// Held from before ActivateRunningInstance until TInstanceServer listens: a lock file beside
// the instance socket in the private runtime folder. Of two starts at the same moment, one
// waits until the other serves its socket, then finds it. A lock left by a process that died
// is free again.
class TInstanceGuard {
  public:
    // Takes the lock, waiting while another start holds it. Without a runtime folder, or when
    // the lock cannot be had in time, the start goes on unguarded.
    TInstanceGuard();
    ~TInstanceGuard();
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;

    // Lets the next start search.
    void Release();

  private:
    std::unique_ptr<QLockFile> m_lock;
};

// The running instance's side: accepts activation requests of later starts of its user.
class TInstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit TInstanceServer(QObject* parent = nullptr);

    // Starts listening, replacing a socket that nobody of this user serves (left behind by
    // an instance that crashed, or put there by another account). Returns false when the
    // socket cannot be created (the program still runs).
    bool Listen();

  signals:
    // A later start of this user asked this instance to bring its window to the front.
    void ActivationRequested();

  private:
    void OnNewConnection();

    QLocalServer* m_server;
};

}  // namespace scrivello
