#pragma once
// The stream-format framework: fixes the order of the steps of every save and load of a
// table, prepares the table before writing or reading and puts it back afterwards, and
// decides through its option sets which fields take part. It writes and reads no bytes
// itself; a concrete format overrides the definition and record steps. The format holds its
// stream references only while a run lasts; one format serves any number of tables.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/SmallSet.h"
#include "format/StreamTable.h"
#include "store/StreamFormatBase.h"

namespace scrivello {

enum TorbStreamFormatOption : std::uint8_t {
    sfSaveData,
    sfLoadData,
    sfSaveCalculated,
    sfLoadCalculated,
    sfSaveLookup,
    sfLoadLookup,
    sfSaveNonVisible,
    sfLoadNonVisible,
    sfSaveBlobs,
    sfLoadBlobs,
    sfSaveDef,
    sfLoadDef,
    sfSaveIndexDef,
    sfLoadIndexDef,
    sfSaveFiltered,
    sfSaveIgnoreRange,
    sfSaveIgnoreMasterDetail,
    sfSaveDeltas,
    sfLoadDeltas,
    sfSaveDontFilterDeltas,
    sfSaveAppend,
    sfSaveInsert,
    sfSaveFieldKind,
    sfLoadFieldKind,
    sfLoadFromStart,
    // The binary format's own.
    sfSaveUsingIndex,
    sfSaveDataTypeHeader,
    sfLoadDataTypeHeader,
};

using TorbStreamFormatOptions = TSmallSet<TorbStreamFormatOption>;

class TorbCustomStreamFormat;

using TFormatNotifyEvent = std::function<void(TorbCustomStreamFormat& sender)>;
// Receives the written work stream (at its end) and must write the stored form to the outer.
using TorbOnCompress = std::function<void(TStreamTable& dataset, TStream& unCompressedStream,
                                          TStream& compressedStream)>;
// Receives the outer stream and an empty memory stream to fill with the readable form.
using TorbOnDeCompress = std::function<void(TStreamTable& dataset, TStream& compressedStream,
                                            TStream& deCompressedStream)>;

class TorbCustomStreamFormat : public TStreamFormatBase {
  public:
    TorbCustomStreamFormat() = default;
    ~TorbCustomStreamFormat() override;
    TorbCustomStreamFormat(const TorbCustomStreamFormat&) = delete;
    TorbCustomStreamFormat& operator=(const TorbCustomStreamFormat&) = delete;

    // The format's version name; "1.00" for the framework.
    virtual std::string Version() const { return "1.00"; }
    // Assigning the version has no effect.
    void SetVersion(const std::string&) {}

    // Copies the fifteen option sets of another format, nothing else.
    void Assign(const TorbCustomStreamFormat& source);

    // ---- the run cores over any table (the memory table's overloads wrap these)
    // REQUIRES: no other run of this format is in progress.
    void RunSave(TStreamTable& table, TStream& stream);
    void RunLoad(TStreamTable& table, TStream& stream);

    // ---- TStreamFormatBase: the memory table's runs (through TMemTableStreamAdapter)
    std::unique_ptr<TStream> OpenSaveFile(const std::string& fileName) override;
    std::unique_ptr<TStream> OpenLoadFile(const std::string& fileName) override;
    void RunSave(TorbCustomMemTable& table, TStream& stream) override;
    void RunLoad(TorbCustomMemTable& table, TStream& stream) override;

    // ---- the steps, in the order of a run
    virtual void SelectSaveFields(TStreamTable& table);
    virtual void BeginSave(TStreamTable& table);
    virtual void WriteDefinitions(TStreamTable& table);
    virtual void WriteRecords(TStreamTable& table);
    virtual void Save(TStreamTable& table);
    virtual void EndSave(TStreamTable& table);
    // Clears the list and adds the display name of every field in order.
    virtual void ListTableFields(TStreamTable& table, std::vector<std::string>& list);
    // Builds the load map; stage 0 before the file's definitions are read, 1 after.
    virtual void SelectLoadFields(TStreamTable& table, int stage);
    // Sets one load-map entry; the framework leaves it at -1.
    virtual void MapLoadField(TStreamTable& table, const std::string& name, int stage, int& entry,
                              int position, int count);
    virtual void BeginLoad(TStreamTable& table);
    virtual void ReadDefinitions(TStreamTable& table);
    virtual void ReadRecords(TStreamTable& table);
    virtual void Load(TStreamTable& table);
    virtual void EndLoad(TStreamTable& table);

    // ---- option sets (defaults as a new format has them)
    TorbStreamFormatOptions sfData{sfSaveData, sfLoadData};
    TorbStreamFormatOptions sfCalculated{};
    TorbStreamFormatOptions sfLookup{};
    TorbStreamFormatOptions sfNonVisible{sfSaveNonVisible, sfLoadNonVisible};
    TorbStreamFormatOptions sfBlobs{sfSaveBlobs, sfLoadBlobs};
    TorbStreamFormatOptions sfDef{sfSaveDef, sfLoadDef};
    TorbStreamFormatOptions sfIndexDef{sfSaveIndexDef, sfLoadIndexDef};
    TorbStreamFormatOptions sfFiltered{sfSaveFiltered};
    TorbStreamFormatOptions sfIgnoreRange{sfSaveIgnoreRange};
    TorbStreamFormatOptions sfIgnoreMasterDetail{sfSaveIgnoreMasterDetail};
    TorbStreamFormatOptions sfDeltas{};
    TorbStreamFormatOptions sfDontFilterDeltas{};
    TorbStreamFormatOptions sfAppend{};
    TorbStreamFormatOptions sfFieldKind{sfSaveFieldKind};
    TorbStreamFormatOptions sfFromStart{sfLoadFromStart};

    // ---- events
    TFormatNotifyEvent OnBeforeSave;
    TFormatNotifyEvent OnAfterSave;
    TFormatNotifyEvent OnBeforeLoad;
    TFormatNotifyEvent OnAfterLoad;
    TorbOnCompress OnCompress;
    TorbOnDeCompress OnDeCompress;

    // The save map (field index or -1 per table field) and load map (per load position).
    const std::vector<int>& SaveMap() const { return m_saveMap; }
    const std::vector<int>& LoadMap() const { return m_loadMap; }

  protected:
    // The stream the concrete format writes or reads during a run (null outside one).
    TStream* WorkStream() const { return m_workStream; }
    // Whether the member is in its option set.
    bool HasOption(TorbStreamFormatOption option) const;

  private:
    TStream* m_outerStream = nullptr;
    TStream* m_workStream = nullptr;
    std::unique_ptr<TStream> m_ownWorkStream;
    std::vector<int> m_saveMap;
    std::vector<int> m_loadMap;
    bool m_wasFiltered = false;
    bool m_wasRangeActive = false;
    bool m_wasMasterDetailActive = false;
    bool m_wasPersistent = false;
    bool m_wasEnableIndexes = false;
    bool m_keptPosition = false;
};

}  // namespace scrivello
