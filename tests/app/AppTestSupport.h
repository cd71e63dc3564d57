#pragma once
// Test helpers for the application shell: scripted dialogs that record what was shown
// and answer from a queue, and file helpers over a temporary directory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <stdexcept>

#include "app/UserDialogs.h"

namespace scrivello {

class TScriptedDialogs : public TUserDialogs {
  public:
    void ShowMessage(const QString& text) override { messages.append(text); }
    void ShowError(const QString& text) override { errors.append(text); }
    TModalResult AskSaveChanges() override {
        ++saveQuestions;
        return Next(saveAnswers);
    }
    TModalResult AskUseBackup(const QString& line1, const QString& line2,
                              const QString& line3) override {
        backupQuestions.append(QStringList{line1, line2, line3});
        return Next(backupAnswers);
    }

    std::deque<TModalResult> saveAnswers;
    std::deque<TModalResult> backupAnswers;
    QStringList messages;
    QStringList errors;
    QList<QStringList> backupQuestions;
    int saveQuestions = 0;

  private:
    static TModalResult Next(std::deque<TModalResult>& answers) {
        if (answers.empty()) return mrCancel;
        const TModalResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("test could not write " + path.toStdString());
    }
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True when this process writes into read-only directories anyway (it runs with
// administrator rights), so tests of refused writes cannot show anything.
inline bool IgnoresPermissions() {
    QTemporaryDir probe;
    QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile file(probe.filePath(QStringLiteral("probe")));
    const bool written = file.open(QIODevice::WriteOnly);
    file.close();
    file.remove();
    QFile::setPermissions(probe.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return written;
}

}  // namespace scrivello
