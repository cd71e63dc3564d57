#pragma once
// Where the program keeps its configuration file and its default data files: beside the
// program while its folder can be written (a build folder, a copy unpacked anywhere), else
// in the user's own data folder (a program installed for the whole machine). Each user of
// an installed program so gets a library of their own.

#include <QString>

namespace scrivello {

// The folder for the configuration file and the default data files, with one trailing
// separator: the program directory when it can be written or when there is no user data
// folder, else the user data folder. Decides only; touches no file.
QString ChooseFilesDirectory(const QString& programDirectory, bool programDirectoryWritable,
                             const QString& userDataDirectory);

// True when this process may create files in the directory.
bool IsDirectoryWritable(const QString& directory);

// The user's data folder of the running application (its name is the application name).
QString UserDataDirectory();

// The folder for the configuration file and the default data files of the running
// program; creates the user's data folder when that is the one chosen.
// REQUIRES: the application name is set; programDirectory ends with "/".
QString FilesDirectory(const QString& programDirectory);

}  // namespace scrivello
