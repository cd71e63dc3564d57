/*
 * Runs a save or load over a TStreamTable in a fixed order: a begin step switches the table into a
 * working state and picks the work stream, empty definition and record steps for concrete formats
 * to override do the transfer, and an end step restores the table. Option membership across the
 * fifteen option sets decides which fields enter the save and load maps. During a run
 * m_outerStream is the caller's stream, and m_workStream is either that stream or an owned memory
 * stream when a compression event is set; both are cleared when the run ends.
 */
#include "format/orbCustomStreamFormat.h"

#include <filesystem>

#include "format/CleanupSteps.h"
#include "format/FileStream.h"
#include "format/MemoryStream.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

constexpr const char* kNoFieldCount = "Couldnt determine field count for load.";

}  // namespace

TorbCustomStreamFormat::~TorbCustomStreamFormat() = default;

// Only the option sets are copied; events, maps and run state stay as they are.
void TorbCustomStreamFormat::Assign(const TorbCustomStreamFormat& source) {
    sfData = source.sfData;
    sfCalculated = source.sfCalculated;
    sfLookup = source.sfLookup;
    sfNonVisible = source.sfNonVisible;
    sfBlobs = source.sfBlobs;
    sfDef = source.sfDef;
    sfIndexDef = source.sfIndexDef;
    sfFiltered = source.sfFiltered;
    sfIgnoreRange = source.sfIgnoreRange;
    sfIgnoreMasterDetail = source.sfIgnoreMasterDetail;
    sfDeltas = source.sfDeltas;
    sfDontFilterDeltas = source.sfDontFilterDeltas;
    sfAppend = source.sfAppend;
    sfFieldKind = source.sfFieldKind;
    sfFromStart = source.sfFromStart;
}

bool TorbCustomStreamFormat::HasOption(TorbStreamFormatOption option) const {
    // The sets are unioned, so an option counts in whichever set it is placed: sfSaveAppend placed
    // in sfData still makes saves append.
    const TorbStreamFormatOptions all = sfData | sfCalculated | sfLookup | sfNonVisible | sfBlobs |
                                        sfDef | sfIndexDef | sfFiltered | sfIgnoreRange |
                                        sfIgnoreMasterDetail | sfDeltas | sfDontFilterDeltas |
                                        sfAppend | sfFieldKind | sfFromStart;
    return all.Contains(option);
}

std::unique_ptr<TStream> TorbCustomStreamFormat::OpenSaveFile(const std::string& fileName) {
    std::error_code error;
    // The error_code overload of exists gives false on error, so an unreadable path falls through
    // to fmCreate; an existing file in append mode is opened read-write and positioned at its end.
    if (HasOption(sfSaveAppend) && std::filesystem::exists(fileName, error)) {
        auto file = std::make_unique<TFileStream>(fileName, TFileOpenMode::fmOpenReadWrite,
                                                  TFileShareMode::fmShareDenyWrite);
        file->Seek(0, TSeekOrigin::soEnd);
        return file;
    }
    return std::make_unique<TFileStream>(fileName, TFileOpenMode::fmCreate);
}

std::unique_ptr<TStream> TorbCustomStreamFormat::OpenLoadFile(const std::string& fileName) {
    return std::make_unique<TFileStream>(fileName, TFileOpenMode::fmOpenRead,
                                         TFileShareMode::fmShareDenyWrite);
}

// ---- save

void TorbCustomStreamFormat::RunSave(TStreamTable& table, TStream& stream) {
    m_outerStream = &stream;
    m_workStream = nullptr;
    try {
        // A failed BeginSave restores the table itself, so only the stream references and owned
        // work stream are dropped here before rethrowing; neither Save nor EndSave runs.
        BeginSave(table);
    } catch (...) {
        m_outerStream = nullptr;
        m_workStream = nullptr;
        m_ownWorkStream.reset();
        throw;
    }
    TCleanupSteps steps;
    // EndSave is queued after Save on the same steps object, and the stream references are cleared
    // before RaiseFirst so no raised error leaves them set.
    steps.Run([&] { Save(table); });
    steps.Run([&] { EndSave(table); });
    m_outerStream = nullptr;
    m_workStream = nullptr;
    steps.RaiseFirst();
}

void TorbCustomStreamFormat::SelectSaveFields(TStreamTable& table) {
    const int count = table.FieldCount();
    // Every table field starts at -1, not saved; a kept field's entry is its own index, one entry
    // per table field.
    m_saveMap.assign(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const TStreamFieldInfo info = table.FieldInfo(i);
        int& entry = m_saveMap[static_cast<std::size_t>(i)];
        // Entries are only ever set by the kind switch, so a data-kind blob stays saved with
        // sfSaveBlobs even without sfSaveData; without sfSaveBlobs a blob is skipped before its
        // kind is checked.
        if (IsBlobType(info.DataType)) {
            if (!HasOption(sfSaveBlobs)) continue;
            entry = i;
        }
        switch (info.Kind) {
            case fkData:
            case fkInternalCalc:
                if (HasOption(sfSaveData)) entry = i;
                break;
            case fkCalculated:
                if (HasOption(sfSaveCalculated)) entry = i;
                break;
            case fkLookup:
                if (HasOption(sfSaveLookup)) entry = i;
                break;
            case fkAggregate:
                entry = -1;
                break;
        }
        if (!info.Visible && !HasOption(sfSaveNonVisible)) entry = -1;
    }
}

void TorbCustomStreamFormat::BeginSave(TStreamTable& table) {
    table.DisableControls();
    table.LockStore();
    bool filterChanged = false;
    bool masterDetailChanged = false;
    bool rangeChanged = false;
    try {
        table.Progress(0, true);
        m_wasFiltered = table.Filtered();
        m_wasRangeActive = table.RangeActive();
        m_wasMasterDetailActive = table.MasterDetailActive();
        // Each switch is recorded so a failure before BeginSave ends undoes only the switches
        // made; the m_was fields keep the prior states for EndSave.
        if (m_wasFiltered && HasOption(sfSaveFiltered)) {
            filterChanged = true;
            table.SetFiltered(false);
        }
        if (m_wasMasterDetailActive && HasOption(sfSaveIgnoreMasterDetail)) {
            masterDetailChanged = true;
            table.SetMasterDetailActive(false);
        }
        if (m_wasRangeActive && HasOption(sfSaveIgnoreRange)) {
            rangeChanged = true;
            table.SetRangeActive(false);
        }
        // With OnCompress set the format writes into an owned memory stream that EndSave hands to
        // OnCompress; otherwise it writes straight into the caller's stream.
        if (OnCompress) {
            m_ownWorkStream = std::make_unique<TMemoryStream>();
            m_workStream = m_ownWorkStream.get();
        } else {
            m_workStream = m_outerStream;
        }
        // Append wins over insert: it starts at the current end, insert leaves content and
        // position alone, and otherwise the work stream is emptied and rewound.
        if (HasOption(sfSaveAppend)) {
            m_workStream->Seek(0, TSeekOrigin::soEnd);
        } else if (!HasOption(sfSaveInsert)) {
            m_workStream->SetSize(0);
            m_workStream->SetPosition(0);
        }
        SelectSaveFields(table);
        table.UpdateFilterState();
    } catch (...) {
        // A save that could not begin gives the table back as it found it.
        TCleanupSteps restore;
        if (masterDetailChanged) restore.Run([&] { table.SetMasterDetailActive(true); });
        if (rangeChanged) restore.Run([&] { table.SetRangeActive(true); });
        if (filterChanged) restore.Run([&] { table.SetFiltered(true); });
        restore.Run([&] { table.UnlockStore(); });
        restore.Run([&] { table.UpdateFilterState(); });
        restore.Run([&] { table.EnableControls(); });
        throw;
    }
}

void TorbCustomStreamFormat::WriteDefinitions(TStreamTable&) {}

void TorbCustomStreamFormat::WriteRecords(TStreamTable&) {}

void TorbCustomStreamFormat::Save(TStreamTable& table) {
    if (OnBeforeSave) OnBeforeSave(*this);
    WriteDefinitions(table);
    WriteRecords(table);
    if (OnAfterSave) OnAfterSave(*this);
}

void TorbCustomStreamFormat::EndSave(TStreamTable& table) {
    TCleanupSteps steps;
    // OnCompress runs first, while the work stream exists and the store is still locked; each
    // filter setting is then restored only when it differs from its recorded state.
    if (OnCompress) steps.Run([&] { OnCompress(table, *m_workStream, *m_outerStream); });
    steps.Run([&] {
        if (table.MasterDetailActive() != m_wasMasterDetailActive)
            table.SetMasterDetailActive(m_wasMasterDetailActive);
    });
    steps.Run([&] {
        if (table.RangeActive() != m_wasRangeActive) table.SetRangeActive(m_wasRangeActive);
    });
    steps.Run([&] {
        if (table.Filtered() != m_wasFiltered) table.SetFiltered(m_wasFiltered);
    });
    steps.Run([&] { table.Progress(100, true); });
    steps.Run([&] { table.UnlockStore(); });
    steps.Run([&] { table.UpdateFilterState(); });
    steps.Run([&] { table.EnableControls(); });
    m_ownWorkStream.reset();
    m_workStream = nullptr;
    steps.RaiseFirst();
}

// ---- load

void TorbCustomStreamFormat::RunLoad(TStreamTable& table, TStream& stream) {
    m_outerStream = &stream;
    m_workStream = nullptr;
    TCleanupSteps steps;
    // BeginLoad and Load share one step, so a failed BeginLoad skips Load, yet EndLoad still runs,
    // unlike a save whose failed begin ends the run at once.
    steps.Run([&] {
        BeginLoad(table);
        Load(table);
    });
    steps.Run([&] { EndLoad(table); });
    m_outerStream = nullptr;
    m_workStream = nullptr;
    steps.RaiseFirst();
}

void TorbCustomStreamFormat::ListTableFields(TStreamTable& table, std::vector<std::string>& list) {
    list.clear();
    const int count = table.FieldCount();
    for (int i = 0; i < count; ++i) list.push_back(table.FieldInfo(i).DisplayName);
}

void TorbCustomStreamFormat::MapLoadField(TStreamTable&, const std::string&, int, int& entry, int,
                                          int) {
    entry = -1;
}

void TorbCustomStreamFormat::SelectLoadFields(TStreamTable& table, int stage) {
    std::vector<std::string> names;
    ListTableFields(table, names);
    const int count = static_cast<int>(names.size());
    const int fieldCount = table.FieldCount();
    m_loadMap.assign(names.size(), -1);
    for (int i = 0; i < count; ++i) {
        int entry = -1;
        // Names only supply the positions; a mapped entry outside the field range is dropped, e.g.
        // position 5 mapped to 5 in a 4-field table becomes -1.
        MapLoadField(table, names[static_cast<std::size_t>(i)], stage, entry, i, count);
        if (entry < 0 || entry >= fieldCount) entry = -1;
        if (entry >= 0) {
            const TStreamFieldInfo info = table.FieldInfo(entry);
            bool keep = true;
            switch (info.Kind) {
                case fkData:
                case fkInternalCalc:
                    keep = HasOption(sfLoadData);
                    break;
                case fkCalculated:
                    keep = HasOption(sfLoadCalculated);
                    break;
                case fkLookup:
                    keep = HasOption(sfLoadLookup);
                    break;
                case fkAggregate:
                    keep = false;
                    break;
            }
            // Unlike saving, a blob needs both sfLoadBlobs and its kind's option.
            if (IsBlobType(info.DataType) && !HasOption(sfLoadBlobs)) keep = false;
            if (!info.Visible && !HasOption(sfLoadNonVisible)) keep = false;
            if (!keep) entry = -1;
        }
        m_loadMap[static_cast<std::size_t>(i)] = entry;
    }
}

void TorbCustomStreamFormat::BeginLoad(TStreamTable& table) {
    table.DisableControls();
    table.LockStore();
    m_wasPersistent = table.Persistent();
    m_wasEnableIndexes = table.EnableIndexes();
    // Persistence and index upkeep stay off while records are appended; EndLoad restores the
    // recorded states and rebuilds the indexes.
    table.SetPersistent(false);
    table.SetEnableIndexes(false);
    table.SetLoadingAllowances(true);
    m_keptPosition = table.KeepPosition();
    table.Progress(0, false);
    if (OnDeCompress) {
        m_ownWorkStream = std::make_unique<TMemoryStream>();
        m_workStream = m_ownWorkStream.get();
        // From-start rewinds the outer stream before decompression reads it; the filled memory
        // stream is then rewound so reading starts at its first byte.
        if (HasOption(sfLoadFromStart)) m_outerStream->SetPosition(0);
        OnDeCompress(table, *m_outerStream, *m_workStream);
        m_workStream->SetPosition(0);
    } else {
        m_workStream = m_outerStream;
        if (HasOption(sfLoadFromStart)) m_workStream->SetPosition(0);
    }
    // Stage 0 maps the fields as they stand; Load maps again at stage 1 after ReadDefinitions may
    // have replaced them.
    SelectLoadFields(table, 0);
}

void TorbCustomStreamFormat::ReadDefinitions(TStreamTable&) {}

void TorbCustomStreamFormat::ReadRecords(TStreamTable&) {}

void TorbCustomStreamFormat::Load(TStreamTable& table) {
    if (OnBeforeLoad) OnBeforeLoad(*this);
    ReadDefinitions(table);
    SelectLoadFields(table, 1);
    bool anyMapped = false;
    // With the framework's MapLoadField every entry is -1, so a load fails here, before any record
    // is read, unless field mapping is overridden.
    for (const int entry : m_loadMap) anyMapped = anyMapped || entry >= 0;
    if (!anyMapped) throw EMemTableError(kNoFieldCount);
    ReadRecords(table);
    if (OnAfterLoad) OnAfterLoad(*this);
}

void TorbCustomStreamFormat::EndLoad(TStreamTable& table) {
    TCleanupSteps steps;
    steps.Run([&] { table.SetPersistent(m_wasPersistent); });
    steps.Run([&] { table.SetEnableIndexes(m_wasEnableIndexes); });
    steps.Run([&] { table.SetLoadingAllowances(false); });
    // Indexes are rebuilt after upkeep is switched back on, as records were stored without it.
    steps.Run([&] { table.RebuildIndexes(); });
    steps.Run([&] { table.UnlockStore(); });
    steps.Run([&] { table.ClearBuffers(); });
    // Returns to the kept bookmark, else to the first record; the flag is reset whether or not
    // this step succeeds.
    steps.Run([&] {
        if (m_keptPosition)
            table.ReturnToKeptPosition();
        else
            table.First();
    });
    m_keptPosition = false;
    steps.Run([&] { table.EnableControls(); });
    steps.Run([&] { table.Progress(100, false); });
    steps.Run([&] { table.Refresh(); });
    m_ownWorkStream.reset();
    m_workStream = nullptr;
    steps.RaiseFirst();
}

}  // namespace scrivello
