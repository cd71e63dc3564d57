#pragma once
// Where the program keeps its configuration file and its default data files. A program
// folder that holds a configuration of its own keeps it, even when that folder cannot be
// written (a write-protected stick, a shared folder): the library it names is the library. A
// program folder without one keeps the files beside the program while it can be written (a
// build folder, a copy unpacked anywhere), else they live in the user's own data folder (a
// program installed for the whole machine), so each user of it gets a library of their own.
// When the library of a program folder could not be saved there, the user may have saved a
// copy of it into their data folder ("library copy"); from then on that copy is used.

#include <QString>

namespace scrivello {

// What lies at the places the files may be.
struct TFilesPlaceFacts {
    bool CopyHasConfiguration = false;     // the library copy holds a configuration
    bool ProgramHasConfiguration = false;  // the program folder holds one
    bool ProgramWritable = false;          // the program folder can be written
};

// The folder of the library copy of a program folder: "copies/<the program folder's
// name>-<8 hexadecimal digits of its full path's digest>/" in the user data folder, with one
// trailing separator; empty when there is no user data folder or the program directory lies
// in it.
QString LibraryCopyDirectory(const QString& programDirectory, const QString& userDataDirectory);

// The folder for the configuration file and the default data files, with one trailing
// separator: the library copy when it holds a configuration; else the program directory when
// it holds one, can be written, or there is no user data folder; else the user data folder.
// Decides only; touches no file.
QString ChooseFilesDirectory(const QString& programDirectory, const QString& userDataDirectory,
                             const TFilesPlaceFacts& facts);

// True when this process may create files in the directory.
bool IsDirectoryWritable(const QString& directory);

// Creates the folder and every missing folder above it. Returns 0 or the system's error
// number.
int MakeFolders(const QString& path);

// The user's data folder of the running application (its name is the application name).
QString UserDataDirectory();

// The library copy folder of a program directory for the running application's user.
QString LibraryCopyDirectory(const QString& programDirectory);

// The folder for the configuration file and the default data files of the running
// program; creates the user's data folder when that is the one chosen.
// REQUIRES: the application name is set; programDirectory ends with "/".
QString FilesDirectory(const QString& programDirectory);

}  // namespace scrivello
