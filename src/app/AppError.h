#pragma once
// The application shell's plain error: an exception whose text is the message the
// user sees in the error box. File utilities, configuration and data files raise it. A
// command may also end by the data layer's silent stop, EAbort, which shows nothing.

#include <QString>
#include <stdexcept>

#include "db/DbError.h"

namespace scrivello {

class EAppError : public std::runtime_error {
  public:
    explicit EAppError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The text of any error as the error box shows it.
inline QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace scrivello
