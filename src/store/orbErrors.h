#pragma once
// The table engine's error family. Every class is a kind of database error and
// never carries a component prefix: the message is exactly the text given.

#include <string>

#include "db/DbError.h"

namespace scrivello {

class EMemTableError : public EDatabaseError {
  public:
    explicit EMemTableError(const std::string& message) : EDatabaseError(message) {}
};

class EMemTableFatalError : public EMemTableError {
  public:
    using EMemTableError::EMemTableError;
};

class EMemTableInvalidRecord : public EMemTableFatalError {
  public:
    using EMemTableFatalError::EMemTableFatalError;
};

class EMemTableDupKey : public EMemTableError {
  public:
    using EMemTableError::EMemTableError;
};

class EMemTableFilterError : public EMemTableError {
  public:
    using EMemTableError::EMemTableError;
};

class EMemTableLocaleError : public EMemTableError {
  public:
    using EMemTableError::EMemTableError;
};

class EMemTableInvalidLocale : public EMemTableLocaleError {
  public:
    using EMemTableLocaleError::EMemTableLocaleError;
};

// A range error of the engine's settings (for example a non-positive attach count).
class EMemTableRangeError : public EMemTableError {
  public:
    using EMemTableError::EMemTableError;
};

}  // namespace scrivello
