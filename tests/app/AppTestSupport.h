#pragma once
// Test helpers for the application shell: scripted dialogs that record what was shown
// and answer from a queue, and file helpers over a temporary directory.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/UserDialogs.h"

namespace scrivello {

class TScriptedDialogs : public TUserDialogs {
  public:
    void ShowMessage(const QString& text) override { Messages.append(text); }
    void ShowError(const QString& text) override { Errors.append(text); }
    TModalResult AskSaveChanges() override {
        ++SaveQuestions;
        return Next(SaveAnswers);
    }
    TModalResult AskYesNo(const QString& text) override {
        Questions.append(text);
        return YesNoAnswers.empty() ? mrNo : Next(YesNoAnswers);
    }
    TModalResult AskUseBackup(const QString& line1, const QString& line2,
                              const QString& line3) override {
        BackupQuestions.append(QStringList{line1, line2, line3});
        return Next(BackupAnswers);
    }
    TModalResult AskStartEmpty(const QString& text) override {
        StartEmptyQuestions.append(text);
        return StartEmptyAnswers.empty() ? mrNo : Next(StartEmptyAnswers);
    }
    // Offers the queued names one by one (nullopt: Cancel) until check accepts one;
    // Cancel when the queue runs out. Refusals land in messages.
    TModalResult AskFolderName(QString& name, const TFolderNameCheck& check) override {
        NameDialogTexts.append(name);
        while (!TypedNames.empty()) {
            const std::optional<QString> typed = TypedNames.front();
            TypedNames.pop_front();
            if (!typed) return mrCancel;
            QString offered = *typed;
            const QString message = check(offered);
            if (message.isEmpty()) {
                name = offered;
                return mrOk;
            }
            Messages.append(message);
        }
        return mrCancel;
    }
    TModalResult AskConfirmation(const QString& question) override {
        Confirmations.append(question);
        return Next(ConfirmAnswers);
    }
    void ShowProgress(const QString& label) override {
        ProgressLabels.append(label);
        ProgressShown = true;
    }
    void SetProgress(int percent) override {
        Progress.append(percent);
        if (OnProgress) OnProgress();
    }
    void CloseProgress() override { ProgressShown = false; }

    std::deque<TModalResult> SaveAnswers;
    std::deque<TModalResult> BackupAnswers;
    std::deque<TModalResult> YesNoAnswers;
    QStringList Questions;
    QStringList Messages;
    QStringList Errors;
    QList<QStringList> BackupQuestions;
    // The question to start with a file empty (none left: No, which closes).
    QStringList StartEmptyQuestions;
    std::deque<TModalResult> StartEmptyAnswers;
    int SaveQuestions = 0;
    // The name dialog: the text it showed each time, and the names the user offers.
    QStringList NameDialogTexts;
    std::deque<std::optional<QString>> TypedNames;
    // The confirmation: the questions asked and the answers (none left: Cancel).
    QStringList Confirmations;
    std::deque<TModalResult> ConfirmAnswers;
    // The progress dialog: each label shown, each position set, whether it is up; onProgress
    // stands for the window messages that run at each position.
    QStringList ProgressLabels;
    QList<int> Progress;
    bool ProgressShown = false;
    std::function<void()> OnProgress;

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

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
