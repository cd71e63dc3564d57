/*
 * Test fixture for the data-file tests. Each test gets its own temporary directory, two
 * TFakeTableFile tables for the folders and the details, and TScriptedDialogs whose answers the
 * test sets up. A TDataFiles built on these is pointed at mydata.data and mydetails.data. m_files
 * is declared last, so the tables and dialogs it takes references to are built before it.
 */
#pragma once
// The data files of two fake tables in a temporary directory, with scripted dialogs: the
// fixture of the data-file tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/DataFiles.h"
#include "app/FakeTableFile.h"

namespace scrivello {

class TDataFilesFixture : public ::testing::Test {
  protected:
    TDataFilesFixture() : m_files(m_folders, m_details, m_dialogs) {
        m_files.SetPaths(DataPath(), DetailPath());
    }
    QString Dir() const { return m_dir.path() + "/"; }
    QString DataPath() const { return Dir() + "mydata.data"; }
    QString DetailPath() const { return Dir() + "mydetails.data"; }
    QString DataBackup() const { return Dir() + "mydata.backup"; }
    QString DetailBackup() const { return Dir() + "mydetails.backup"; }
    QStringList Files() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Builds the three lines that a backup question is expected to show: the problem, the offer of
    // the backup, and the warning that No closes the program.
    QStringList Question(const QString& problem, const QString& backup) const {
        return {problem, "Would you like to use the backup file " + backup + "?",
                "(If you choose \"No\" the program will close.)"};
    }

    QTemporaryDir m_dir;
    TFakeTableFile m_folders;
    TFakeTableFile m_details;
    TScriptedDialogs m_dialogs;
    TDataFiles m_files;
};

}  // namespace scrivello
