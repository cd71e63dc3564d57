// The table's save and load operations: they check their preconditions, open the file or
// take the caller's stream, tell OnSave/OnLoad, and hand the run to the stream format. The
// table knows formats only through TStreamFormatBase.
#include <filesystem>
#include <memory>
#include <system_error>

#include "db/DbError.h"
#include "store/orbErrors.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// The message raised when a save or load is given a null format.
constexpr const char* kNoFormat = "No format specified.";

void CheckFormat(const TStreamFormatBase* format) {
    if (format == nullptr) throw EMemTableError(kNoFormat);
}

// The file name with its extension replaced (or added).
std::string WithExtension(const std::string& fileName, const std::string& extension) {
    std::filesystem::path path(fileName);
    // For example, "data.tbl" with ".$$$" gives "data.$$$", and "data" gives "data.$$$".
    path.replace_extension(extension);
    return path.string();
}

}  // namespace

// Needs an open table. The format is checked before the file is opened, and OnSave sees the opened
// file before the format writes it; the file is closed when the pointer leaves scope, also on an
// exception.
void TorbCustomMemTable::WriteToFile(const std::string& fileName, TStreamFormatBase* format) {
    CheckActive();
    CheckFormat(format);
    const std::unique_ptr<TStream> file = format->OpenSaveFile(fileName);
    if (OnSave) OnSave(*this, mtstFile, *file);
    RunSave(*file, format);
}

// Unlike a save, a load does not require an active table.
void TorbCustomMemTable::ReadFromFile(const std::string& fileName, TStreamFormatBase* format) {
    CheckFormat(format);
    const std::unique_ptr<TStream> file = format->OpenLoadFile(fileName);
    if (OnLoad) OnLoad(*this, mtstFile, *file);
    RunLoad(*file, format);
}

void TorbCustomMemTable::ReadFromStream(TStream& stream, TStreamFormatBase* format) {
    // OnLoad runs before RunLoad checks the format, so a null format throws only after the event.
    if (OnLoad) OnLoad(*this, mtstStream, stream);
    RunLoad(stream, format);
}

void TorbCustomMemTable::RunSave(TStream& stream, TStreamFormatBase* format) {
    CheckFormat(format);
    format->RunSave(*this, stream);
}

void TorbCustomMemTable::RunLoad(TStream& stream, TStreamFormatBase* format) {
    CheckFormat(format);
    format->RunLoad(*this, stream);
}

// Writes to a temporary file first, so a failed write leaves the existing file in place. Then the
// old file is kept as a backup or removed, and the temporary file takes its name. The call that
// clears an old backup ignores errors; the later renames and the plain remove throw on failure.
void TorbCustomMemTable::SavePersistentFile() {
    if (m_persistentFile.empty() || m_persistentFormat == nullptr) return;
    const std::string temporary = WithExtension(m_persistentFile, ".$$$");
    WriteToFile(temporary, m_persistentFormat);
    std::error_code error;
    if (std::filesystem::exists(m_persistentFile, error)) {
        if (m_persistentBackup) {
            const std::string backup = WithExtension(m_persistentFile, m_persistentBackupExt);
            std::filesystem::remove(backup, error);
            std::filesystem::rename(m_persistentFile, backup);
        } else {
            std::filesystem::remove(m_persistentFile);
        }
    }
    std::filesystem::rename(temporary, m_persistentFile);
}

void TorbCustomMemTable::LoadPersistentFile() {
    if (m_persistentFile.empty() || m_persistentFormat == nullptr) return;
    std::error_code error;
    // A missing path, or one that is not a regular file, leaves the table untouched without an
    // error.
    if (!std::filesystem::is_regular_file(m_persistentFile, error)) return;
    ReadFromFile(m_persistentFile, m_persistentFormat);
    First();
}

// Each loaded record takes the next slot and serial numbers. Every version in its PriorVersion
// chain is marked as owned by the store, and a deleted record is counted.
void TorbCommon::AppendLoadedRecord(TRecord* record) {
    TStoreLock lock(*this);
    record->SlotNo = m_nextSlot++;
    record->SerialNo = m_nextSerial++;
    for (TRecord* version = record; version != nullptr; version = version->PriorVersion)
        version->HeaderFlags |= kHeaderOwnedByStore;
    m_slots.push_back(record);
    if (record->ChangeStatus == csDeleted) ++m_deletedCount;
}

TDataSetState TorbCustomMemTable::EnterLoadState() {
    // A load runs in a temporary insert state; the returned state is what LeaveLoadState restores.
    return SetTempState(dsInsert);
}

void TorbCustomMemTable::LeaveLoadState(TDataSetState previous) {
    RestoreState(previous);
}

void TorbCustomMemTable::ClearRecordBuffers() {
    ClearBuffers();
}

}  // namespace scrivello
