#include "ui/QuietMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace scrivello {

namespace {

// Enough notes to hold the cause of a failed start, few enough to stay small.
constexpr std::size_t kHeldNotes = 16;

std::deque<QString>& HeldNotes() {
    static std::deque<QString> notes;
    return notes;
}

void WriteLine(const QString& line) {
    std::fputs(qUtf8Printable(line), stderr);
    std::fputc('\n', stderr);
}

void QuietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::deque<QString>& notes = HeldNotes();
    if (type != QtCriticalMsg && type != QtFatalMsg) {
        notes.push_back(message);
        if (notes.size() > kHeldNotes) notes.pop_front();
        return;
    }
    for (const QString& note : notes) WriteLine(note);
    notes.clear();
    WriteLine(message);
    std::fflush(stderr);
    // A program that could not start ends with a failure status, not with a core dump.
    if (type == QtFatalMsg) std::_Exit(EXIT_FAILURE);
}

}  // namespace

void InstallQuietMessageHandler() {
    qInstallMessageHandler(QuietMessageHandler);
}

}  // namespace scrivello
