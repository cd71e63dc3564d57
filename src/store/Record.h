#pragma once
// Records of the table engine: the record header, the data block layout computed
// from a table's fields, variable-length blocks and the elementary block operations.
// A record is one allocation (header then data block). Stored records and kept
// versions belong to the record store (TorbCommon); cursor and work buffers to the
// table that allocated them. Not thread-safe by itself: callers hold the store's lock.
//
// Data block: [fixed slots][calculated area][bookmark entries][variable-length slots]
// A field slot is a null marker byte (0 = null, 2 = value written) then the value.
// A variable-length slot is a marker byte then a TVarBlock pointer (unaligned).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/FieldTypes.h"
#include "store/StoreArena.h"

namespace scrivello {

inline constexpr int ORB_MAX_FIELDS = 256;

enum TorbChangeStatus : std::uint8_t { csUnmodified, csModified, csInserted, csDeleted };

enum TorbPerformance : std::uint8_t { mtpfFast, mtpfBalanced, mtpfSmall };

// Field flags byte of the layout: bit 0 variable-length, bit 1 compressed.
inline constexpr std::uint8_t kFieldFlagVarLength = 0x01;
inline constexpr std::uint8_t kFieldFlagCompressed = 0x02;

// HeaderFlags bit 0: the record is owned by the store (stored record or kept version).
inline constexpr std::uint8_t kHeaderOwnedByStore = 0x01;
// HeaderFlags bit 1: the record's memory lies in its store's arena (a loaded record); it is
// released with the arena, never one by one. Kept by InitRecordBlock.
inline constexpr std::uint8_t kHeaderInArena = 0x02;

// The null marker the store writes for a present value.
inline constexpr std::uint8_t kMarkerPresent = 2;

struct TRecord {
    std::int32_t CursorPos;
    std::int32_t SlotNo;
    std::uint32_t SerialNo;
    std::uint8_t HeaderFlags;
    std::uint8_t ChangeStatus;  // TorbChangeStatus
    std::int32_t TxLevel;
    TRecord* PriorVersion;
    std::uint8_t* DataBlock;

    bool OwnedByStore() const { return (HeaderFlags & kHeaderOwnedByStore) != 0; }
    bool InArena() const { return (HeaderFlags & kHeaderInArena) != 0; }
};

// Whether a stored record is one the tables show: a record kept only as the deleted version
// of a row is not.
inline bool IsShownRecord(const TRecord* record) {
    return record != nullptr && record->ChangeStatus != csDeleted;
}

// A variable-length block: a signed 32-bit byte count followed by that many bytes. In memory
// a hidden word just before the count tells whether the block lies in a store's arena.
struct TVarBlock {
    std::int32_t Size;
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + sizeof(TVarBlock); }
    const std::uint8_t* Data() const {
        return reinterpret_cast<const std::uint8_t*>(this) + sizeof(TVarBlock);
    }
};

// A zero-filled block of size bytes (a negative size counts as 0).
TVarBlock* NewVarBlock(std::int32_t size);
// A block of size bytes left for the caller to fill.
TVarBlock* NewUnfilledVarBlock(std::int32_t size);
// A block holding a copy of size bytes.
TVarBlock* NewVarBlockFrom(const void* bytes, std::int32_t size);
// A copy of block, or null for a null block.
TVarBlock* CloneVarBlock(const TVarBlock* block);
// A block of size bytes in the arena, its bytes left for the caller to fill.
TVarBlock* NewArenaVarBlock(TStoreArena& arena, std::int32_t size);
// Releases block; a null block and a block in an arena (released with the arena) are allowed.
void FreeVarBlock(TVarBlock* block);

// The most bytes one character takes in UTF-8, the text of records.
inline constexpr int kMaxUtf8CharBytes = 4;

// Bytes a value of the type takes in its slot after the null marker (0 for block types,
// ftADT, ftArray and refused types). A string of size N has room for N characters of any
// length in UTF-8 and the terminating zero.
int FieldStorageSize(TFieldType type, int size);
// Whether the engine accepts the type in a table.
bool IsSupportedFieldType(TFieldType type);
// Whether a field of the type and size is kept in a variable-length block under the policy.
bool UsesVarStorage(TFieldType type, int size, TorbPerformance policy);

// One field definition as the layout sees it, listed depth first with array children
// repeated once per element. DescendantCount is the number of entries below it.
struct TLayoutField {
    std::string Name;
    std::string DisplayName;
    TFieldType Type = ftUnknown;
    int Size = 0;
    int DescendantCount = 0;
    // Set for fields that are not plain data (internal-calculated): always inside the record,
    // since values of such fields are only ever read and written in place.
    bool KeepInRecord = false;
};

// Called for each non-blob definition (by index in the list) with its flags byte.
using TSetupFieldHook = std::function<void(int index, std::uint8_t& flags)>;

// The layout of one store's records and the operations on record blocks.
class TRecordLayout {
  public:
    TRecordLayout() = default;
    TRecordLayout(const TRecordLayout&) = delete;
    TRecordLayout& operator=(const TRecordLayout&) = delete;

    // Places every field; fails with EMemTableError for no fields, more than 256 fields
    // or a refused type. calcSize is the calculated area's size, bookmarkCount >= 1.
    void ComputeLayout(const std::vector<TLayoutField>& fields, int calcSize, int bookmarkCount,
                       TorbPerformance policy, const TSetupFieldHook& setupField);

    int FieldCount() const { return m_fieldCount; }
    // Slot offset of field number fieldNo (1-based) in the data block, -1 when it has none.
    int FieldOffset(int fieldNo) const;
    std::uint8_t FieldFlags(int fieldNo) const;
    bool IsVarField(int fieldNo) const { return (FieldFlags(fieldNo) & kFieldFlagVarLength) != 0; }
    bool IsCompressedField(int fieldNo) const {
        return (FieldFlags(fieldNo) & kFieldFlagCompressed) != 0;
    }
    int CalcStart() const { return m_calcStart; }
    int BookmarkStart() const { return m_bookmarkStart; }
    int BookmarkCount() const { return m_bookmarkCount; }
    int VarStart() const { return m_varStart; }
    int FixedSize() const { return m_varStart; }
    int DataSize() const { return m_dataSize; }
    int RecordSize() const { return static_cast<int>(sizeof(TRecord)) + m_dataSize; }
    // Field numbers of the variable-length fields, in slot order.
    const std::vector<int>& VarFields() const { return m_varFields; }

    // Address of a field's slot: a data field (fieldNo >= 1) at its offset, any other field
    // at CalcStart() + calcOffset. Null for a null record or a field without a slot.
    std::uint8_t* FieldSlot(const TRecord* record, int fieldNo, int calcOffset = 0) const;

    TRecord* NewRecordBlock() const;
    // An initialised record in the arena (a record being loaded).
    TRecord* NewArenaRecordBlock(TStoreArena& arena) const;
    void InitRecordBlock(TRecord* record) const;
    // REQUIRES: record was made by this layout (or is null).
    void FreeRecordBlock(TRecord* record, bool freeVarBlocks, bool freeVersions) const;
    void CopyRecordFixed(const TRecord* source, TRecord* target) const;
    void TransferVarData(TRecord* source, TRecord* target) const;
    TRecord* CloneRecord(const TRecord* source, bool withBlocks) const;
    // CloneRecord with blocks that moves the source's own blocks into the copy instead of
    // copying them; the source keeps its markers, its references become null.
    TRecord* CloneRecordTakingBlocks(TRecord* source) const;
    // Releases every block the record holds of its own and clears those slots.
    void FreeVarBlocks(TRecord* record) const;

    // The block reference held in a variable-length slot (slot = FieldSlot of the field).
    static TVarBlock* SlotBlock(const std::uint8_t* slot);
    static void SetSlotBlock(std::uint8_t* slot, TVarBlock* block);

    // Bookmark entry of table number tableNo inside a record.
    TRecord* BookmarkRecord(const TRecord* record, int tableNo) const;
    void SetBookmarkRecord(TRecord* record, int tableNo, TRecord* target) const;
    std::uint8_t BookmarkFlag(const TRecord* record, int tableNo) const;
    void SetBookmarkFlag(TRecord* record, int tableNo, std::uint8_t flag) const;

  private:
    std::uint8_t* BookmarkEntry(const TRecord* record, int tableNo) const;

    int m_fieldCount = 0;
    std::array<int, ORB_MAX_FIELDS> m_offsets{};
    std::array<std::uint8_t, ORB_MAX_FIELDS> m_flags{};
    std::vector<int> m_varFields;
    int m_calcStart = 0;
    int m_bookmarkStart = 0;
    int m_bookmarkCount = 1;
    int m_varStart = 0;
    int m_dataSize = 0;
};

// Width of a reference inside a data block, and of one bookmark entry.
inline constexpr int kRecordRefSize = static_cast<int>(sizeof(void*));
inline constexpr int kBookmarkEntrySize = kRecordRefSize + 1;
inline constexpr int kVarSlotSize = 1 + kRecordRefSize;

}  // namespace scrivello
