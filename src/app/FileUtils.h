#pragma once
// File operations the application shell shares: the program directory, and a copy
// and a delete that check their preconditions and raise EAppError with their own
// messages. Paths use the native separator "/".

#include <QString>

namespace scrivello {

// The directory part of a path, cut at its last separator; the separator is kept only
// when it is the root's or follows another separator ("/usr/x" -> "/usr", "/x" -> "/").
QString ExtractFileDir(const QString& path);

// The directory of a program file followed by one separator ("/opt/app" -> "/opt/").
QString ProgramDirectoryOf(const QString& programFile);

// The directory of the running program followed by one separator.
QString ProgramDirectory();

// True only for an existing file, not for a directory.
bool FileExists(const QString& path);

// True when an entry (file or directory) of exactly this name exists, after trailing
// blanks and one trailing separator are removed; false for the empty text.
bool DirectoryExistsLoose(const QString& path);

// Copies source over destination byte for byte; an existing destination is emptied
// first. A destination without a directory part lies in the current directory.
void CopyFileOrFail(const QString& source, const QString& destination);

// Deletes an existing file; raises when it does not exist or cannot be deleted.
void DeleteFileOrFail(const QString& path);

// The text of the system error number, as file errors show it; a file held locked by another
// program (EWOULDBLOCK) is said to be in use.
QString SystemErrorText(int errorNumber);

// A file error's message: the message, the file's path in quotes and the system's reason,
// as in: Cannot create file "/home/ann/mydata.data". Permission denied
QString FileErrorText(const QString& message, const QString& path, int errorNumber);

}  // namespace scrivello
