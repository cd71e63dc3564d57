#pragma once
// A library of two saves whose folders file is then damaged, and the checks that tests of
// cut-off restores rely on: nothing half-written is ever left, and later starts recover.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/SavedLibrary.h"

namespace scrivello {

inline const QByteArray kDamaged = QByteArrayLiteral("damaged folders of save 2");

// Two saves on disk, then the folders file damaged.
struct TDamagedLibrary {
    TDamagedLibrary() : Library(Dir.path()) {
        Library.WriteSavesUpTo(2);
        WriteBytes(Library.DataPath(), kDamaged);
    }
    QString Path(const QString& name) const { return Dir.path() + "/" + name; }
    QStringList Names(const QString& pattern) const {
        return QDir(Dir.path()).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray Restored() const { return FakeImage(TSavedLibrary::FoldersPayload(1)); }

    // What a cut-off restore may leave: the backup and the detail file as they were, the
    // damaged bytes in the data file's place or kept aside, and in the data file's place the
    // damaged file, the restored one or (once the damaged file is aside) nothing.
    testing::AssertionResult NothingIsHalfWritten() const {
        if (ReadBytes(Library.DataBackup()) != Restored() ||
            ReadBytes(Library.DetailPath()) != FakeImage(TSavedLibrary::DetailsPayload(2))) {
            return testing::AssertionFailure() << "the backup or the detail file changed";
        }
        const QByteArray data = ReadBytes(Library.DataPath());
        const QByteArray kept = ReadBytes(Library.DataPath() + ".damaged");
        if (data != kDamaged && kept != kDamaged) {
            return testing::AssertionFailure() << "the damaged bytes are gone";
        }
        if (data != kDamaged && data != Restored() && data != "<missing>") {
            return testing::AssertionFailure() << "data file: " << data.left(40).toStdString();
        }
        return testing::AssertionSuccess();
    }

    // The next starts, with Yes to every question, end with the restored folders loaded and
    // the damaged file kept; temporary files are gone.
    testing::AssertionResult LaterStartsRecover() {
        for (int start = 0; start < 3; ++start) {
            try {
                if (Library.StartRestoring()) break;
            } catch (const std::exception& error) {
                return testing::AssertionFailure() << "start failed: " << error.what();
            }
        }
        if (ReadBytes(Library.DataPath()) != Restored()) {
            return testing::AssertionFailure() << "not restored";
        }
        bool kept = false;
        for (const QString& name : Names("mydata.data.damaged*")) {
            kept = kept || ReadBytes(Path(name)) == kDamaged;
        }
        if (!kept) return testing::AssertionFailure() << "the damaged file was not kept";
        if (!Names("*.scrivello-tmp.*").isEmpty()) {
            return testing::AssertionFailure() << "temporary files left";
        }
        return testing::AssertionSuccess();
    }

    QTemporaryDir Dir;
    TSavedLibrary Library;
};

}  // namespace scrivello
