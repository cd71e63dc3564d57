/*
 * Builds a table's record layout from its field definitions and performs the raw operations on
 * record blocks: allocating, initialising, copying, cloning and freeing records and their
 * variable-length blocks. ComputeLayout has to run before the other TRecordLayout methods, because
 * every offset and size they use comes from it. A record is one allocation whose data block
 * follows the header. A variable-length slot holds a pointer to a TVarBlock, so each copy either
 * clones a block, moves it and nulls the source's reference, or copies only the marker. Each block
 * carries a hidden origin word, and FreeVarBlock uses it to release heap blocks and leave arena
 * blocks to their arena.
 */
#include "store/Record.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "store/orbErrors.h"

namespace scrivello {

namespace {

// The hidden word before a block's count: where the block's memory comes from.
enum TBlockOrigin : std::uint32_t { kOriginHeap = 0x48454150u, kOriginArena = 0x4152454Eu };
// The origin word sits in front of the TVarBlock, so each allocation is this many bytes larger
// than the block and the block pointer is offset by it.
constexpr std::size_t kOriginSize = sizeof(std::uint32_t);

// Writes the origin word at the start of the raw memory, then returns the block that begins right
// after it with its count set; the data bytes are left untouched.
TVarBlock* PlaceBlock(void* memory, TBlockOrigin origin, std::int32_t size) {
    const std::uint32_t word = origin;
    std::memcpy(memory, &word, kOriginSize);
    auto* block = reinterpret_cast<TVarBlock*>(static_cast<std::uint8_t*>(memory) + kOriginSize);
    block->Size = size;
    return block;
}

}  // namespace

TVarBlock* NewUnfilledVarBlock(std::int32_t size) {
    // Clamping keeps a negative size from turning into a huge unsigned allocation size below: a
    // request for -5 bytes yields an empty block.
    if (size < 0) size = 0;
    // One allocation holds the origin word, the 4-byte count and the data: for size 10 that is 4 +
    // 4 + 10 = 18 bytes.
    void* memory = ::operator new(kOriginSize + sizeof(TVarBlock) + static_cast<std::size_t>(size));
    return PlaceBlock(memory, kOriginHeap, size);
}

TVarBlock* NewVarBlock(std::int32_t size) {
    TVarBlock* block = NewUnfilledVarBlock(size);
    // Uses block->Size rather than size, because NewUnfilledVarBlock may have clamped a negative
    // size to 0.
    std::memset(block->Data(), 0, static_cast<std::size_t>(block->Size));
    return block;
}

TVarBlock* NewVarBlockFrom(const void* bytes, std::int32_t size) {
    // A null source gives a zero-filled block of the requested size instead of a copy.
    if (bytes == nullptr) return NewVarBlock(size);
    TVarBlock* block = NewUnfilledVarBlock(size);
    if (block->Size > 0) std::memcpy(block->Data(), bytes, static_cast<std::size_t>(block->Size));
    return block;
}

TVarBlock* NewArenaVarBlock(TStoreArena& arena, std::int32_t size) {
    if (size < 0) size = 0;
    // Same layout as a heap block but taken from the arena and tagged so that FreeVarBlock leaves
    // it in place.
    void* memory = arena.Allocate(kOriginSize + sizeof(TVarBlock) + static_cast<std::size_t>(size));
    return PlaceBlock(memory, kOriginArena, size);
}

TVarBlock* CloneVarBlock(const TVarBlock* block) {
    // The copy is always a heap block, even when the original lies in an arena, so the copy can be
    // freed on its own.
    return block ? NewVarBlockFrom(block->Data(), block->Size) : nullptr;
}

void FreeVarBlock(TVarBlock* block) {
    if (block == nullptr) return;
    // Steps back over the hidden word to the start of the allocation, which is the pointer
    // operator new returned; only heap-tagged blocks are deleted, and arena blocks wait for their
    // arena.
    std::uint8_t* memory = reinterpret_cast<std::uint8_t*>(block) - kOriginSize;
    std::uint32_t origin;
    std::memcpy(&origin, memory, kOriginSize);
    if (origin == kOriginHeap) ::operator delete(memory);
}

int FieldStorageSize(TFieldType type, int size) {
    switch (type) {
        case ftString:
        case ftFixedChar:
            // Room for size characters of up to four UTF-8 bytes each, plus the zero: a string of
            // size 10 takes 41 bytes after its marker.
            return size * kMaxUtf8CharBytes + 1;
        case ftSmallint:
        case ftWord:
        case ftBoolean:
            return 2;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime:
            return 4;
        case ftFloat:
        case ftCurrency:
        case ftDateTime:
        case ftLargeint:
            return 8;
        case ftBCD:
        case ftFMTBcd:
            return 34;
        case ftBytes:
            return size;
        case ftVarBytes:
            return size + 2;
        case ftWideString:
            return size * 2 + 4;
        case ftGuid:
            return 39;
        case ftTimeStamp:
            return 16;
        // Block types and refused types get 0 because they keep no value bytes in a fixed slot.
        default:
            return 0;
    }
}

bool IsSupportedFieldType(TFieldType type) {
    switch (type) {
        case ftUnknown:
        case ftCursor:
        case ftReference:
        case ftDataSet:
        case ftVariant:
        case ftInterface:
        case ftIDispatch:
            return false;
        default:
            // Apart from the listed refused types, only values inside the enumeration's range
            // pass, so an out-of-range number cast to TFieldType is refused.
            return type < kFieldTypeCount;
    }
}

bool UsesVarStorage(TFieldType type, int size, TorbPerformance policy) {
    // Blob types go to a block under every policy; the listed types go there only when longer than
    // 12 and the policy is not mtpfFast. For example, ftString of size 20 is a block under
    // mtpfBalanced but inline under mtpfFast.
    if (IsBlobType(type)) return true;
    switch (type) {
        case ftString:
        case ftBytes:
        case ftVarBytes:
        case ftFixedChar:
        case ftWideString:
            return size > 12 && policy != mtpfFast;
        default:
            return false;
    }
}

void TRecordLayout::ComputeLayout(const std::vector<TLayoutField>& fields, int calcSize,
                                  int bookmarkCount, TorbPerformance policy,
                                  const TSetupFieldHook& setupField) {
    if (fields.empty()) throw EMemTableError("There must be at least one field");
    if (fields.size() > static_cast<std::size_t>(ORB_MAX_FIELDS))
        throw EMemTableError("Too many fielddefs. Please raise ORB_MAX_FIELDS value.");

    m_fieldCount = static_cast<int>(fields.size());
    // Room for at least one bookmark entry is always kept, even when 0 or a negative count is
    // passed.
    m_bookmarkCount = bookmarkCount < 1 ? 1 : bookmarkCount;
    // Offsets start at -1, so fields that get no slot (children of a variable-length definition)
    // report -1 from FieldOffset.
    m_offsets.fill(-1);
    m_flags.fill(0);
    m_varFields.clear();

    // Pass 1: fixed slots in field-number order; variable-length fields wait for pass 2.
    // A variable-length definition's children get no slot of their own, but keep their
    // field numbers so that every later field stays at its own number.
    int running = 0;
    std::vector<bool> skipped(fields.size(), false);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TLayoutField& def = fields[i];
        if (skipped[i]) continue;
        if (!IsSupportedFieldType(def.Type)) {
            char tail[64];
            std::snprintf(tail, sizeof tail, " Datatype %d not supported.",
                          static_cast<int>(def.Type));
            throw EMemTableError("Fielddef " + def.Name + " (" + def.DisplayName + ")" + tail);
        }
        std::uint8_t& flags = m_flags[i];
        if (UsesVarStorage(def.Type, def.Size, policy)) flags |= kFieldFlagVarLength;
        // The hook may set or clear flags of non-blob fields, the variable-length bit included;
        // KeepInRecord is applied after it, so such fields stay in the fixed part whatever the
        // hook did.
        if (setupField && !IsBlobType(def.Type)) setupField(static_cast<int>(i), flags);
        if (def.KeepInRecord) flags &= static_cast<std::uint8_t>(~kFieldFlagVarLength);
        if (flags & kFieldFlagVarLength) {
            // Children are marked skipped so that they get neither a fixed nor a variable slot;
            // the bound stops a DescendantCount larger than the list from running past its end.
            for (int d = 1; d <= def.DescendantCount && i + d < fields.size(); ++d)
                skipped[i + d] = true;
            continue;
        }
        m_offsets[i] = running;
        // Each fixed slot is its marker byte plus the value. An Integer then a String of size 5
        // get offsets 0 and 5, and running ends at 5 + 1 + 21 = 27.
        running += 1 + FieldStorageSize(def.Type, def.Size);
    }

    m_calcStart = running;
    m_bookmarkStart = m_calcStart + (calcSize > 0 ? calcSize : 0);
    // The areas follow one another. With running 27, calcSize 8, one bookmark and 8-byte pointers,
    // the calculated area starts at 27, the bookmarks at 35 and the variable slots at 44.
    m_varStart = m_bookmarkStart + m_bookmarkCount * kBookmarkEntrySize;

    // Pass 2: variable-length slots in field-number order.
    int varOffset = m_varStart;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (skipped[i] || !(m_flags[i] & kFieldFlagVarLength)) continue;
        // Only variable-length fields are given the compressed flag here, and only under
        // mtpfSmall.
        if (policy == mtpfSmall) m_flags[i] |= kFieldFlagCompressed;
        m_offsets[i] = varOffset;
        varOffset += kVarSlotSize;
        // m_varFields holds 1-based field numbers, hence the +1; its users index m_offsets with
        // fieldNo - 1.
        m_varFields.push_back(static_cast<int>(i) + 1);
    }
    // Each variable slot is a marker plus a pointer, so in the example one variable field at 44
    // gives a data size of 53.
    m_dataSize = varOffset;
}

int TRecordLayout::FieldOffset(int fieldNo) const {
    // Out-of-range numbers return -1, like a field without a slot, instead of indexing outside the
    // arrays.
    if (fieldNo < 1 || fieldNo > m_fieldCount) return -1;
    return m_offsets[fieldNo - 1];
}

std::uint8_t TRecordLayout::FieldFlags(int fieldNo) const {
    if (fieldNo < 1 || fieldNo > m_fieldCount) return 0;
    return m_flags[fieldNo - 1];
}

std::uint8_t* TRecordLayout::FieldSlot(const TRecord* record, int fieldNo, int calcOffset) const {
    if (record == nullptr || record->DataBlock == nullptr) return nullptr;
    if (fieldNo >= 1) {
        int offset = FieldOffset(fieldNo);
        return offset < 0 ? nullptr : record->DataBlock + offset;
    }
    // A fieldNo of 0 or below selects the calculated area, and calcOffset must lie inside that
    // area.
    return record->DataBlock + m_calcStart + calcOffset;
}

TRecord* TRecordLayout::NewRecordBlock() const {
    void* memory = ::operator new(static_cast<std::size_t>(RecordSize()));
    auto* record = static_cast<TRecord*>(memory);
    // HeaderFlags must be set before InitRecordBlock, which keeps only the arena bit of whatever
    // is already there; in fresh heap memory that bit would be undefined.
    record->HeaderFlags = 0;
    InitRecordBlock(record);
    return record;
}

TRecord* TRecordLayout::NewArenaRecordBlock(TStoreArena& arena) const {
    auto* record = static_cast<TRecord*>(arena.Allocate(static_cast<std::size_t>(RecordSize())));
    // The arena bit survives initialisation, so FreeRecordBlock never hands this record to
    // operator delete.
    record->HeaderFlags = kHeaderInArena;
    InitRecordBlock(record);
    return record;
}

void TRecordLayout::InitRecordBlock(TRecord* record) const {
    record->CursorPos = -1;
    record->SlotNo = -1;
    record->SerialNo = 0xFFFFFFFFu;
    record->HeaderFlags &= kHeaderInArena;
    record->ChangeStatus = csUnmodified;
    record->TxLevel = -1;
    record->PriorVersion = nullptr;
    // The data block lies directly after the header in the same allocation, which is why
    // RecordSize adds sizeof(TRecord).
    record->DataBlock = reinterpret_cast<std::uint8_t*>(record) + sizeof(TRecord);
    // Zeroing marks every field null and clears every variable slot's block reference and every
    // bookmark entry.
    std::memset(record->DataBlock, 0, static_cast<std::size_t>(m_dataSize));
}

TVarBlock* TRecordLayout::SlotBlock(const std::uint8_t* slot) {
    TVarBlock* block;
    // The pointer after the marker byte is unaligned, so it is read with memcpy instead of being
    // loaded through a cast pointer.
    std::memcpy(&block, slot + 1, sizeof block);
    return block;
}

void TRecordLayout::SetSlotBlock(std::uint8_t* slot, TVarBlock* block) {
    std::memcpy(slot + 1, &block, sizeof block);
}

void TRecordLayout::FreeVarBlocks(TRecord* record) const {
    for (int fieldNo : m_varFields) {
        std::uint8_t* slot = record->DataBlock + m_offsets[fieldNo - 1];
        if (TVarBlock* block = SlotBlock(slot)) {
            FreeVarBlock(block);
            // Both the reference and the marker are cleared, so the slot reads as null and a
            // second call finds nothing to free.
            SetSlotBlock(slot, nullptr);
            slot[0] = 0;
        }
    }
}

void TRecordLayout::FreeRecordBlock(TRecord* record, bool freeVarBlocks, bool freeVersions) const {
    while (record != nullptr) {
        if (freeVarBlocks) FreeVarBlocks(record);
        // The prior version is followed only when the record belongs to the store and versions are
        // wanted, and it is read before the record's memory is released.
        TRecord* prior = (record->OwnedByStore() && freeVersions) ? record->PriorVersion : nullptr;
        if (!record->InArena()) ::operator delete(record);
        record = prior;
        // Kept versions always have their blocks released, whatever the caller asked for the first
        // record.
        freeVarBlocks = true;
    }
}

void TRecordLayout::CopyRecordFixed(const TRecord* source, TRecord* target) const {
    target->CursorPos = source->CursorPos;
    target->SlotNo = source->SlotNo;
    target->SerialNo = source->SerialNo;
    target->ChangeStatus = source->ChangeStatus;
    target->PriorVersion = source->PriorVersion;
    target->TxLevel = source->TxLevel;
    // One copy covers the fixed slots, the calculated area and the bookmark entries; the variable
    // area is left alone, so the target keeps its own block references.
    std::memcpy(target->DataBlock, source->DataBlock, static_cast<std::size_t>(m_varStart));
    for (int fieldNo : m_varFields) {
        int offset = m_offsets[fieldNo - 1];
        // Only the marker of each variable slot is copied, so the target's null state follows the
        // source without the two sharing a block pointer.
        target->DataBlock[offset] = source->DataBlock[offset];
    }
}

void TRecordLayout::TransferVarData(TRecord* source, TRecord* target) const {
    for (int fieldNo : m_varFields) {
        int offset = m_offsets[fieldNo - 1];
        std::uint8_t* from = source->DataBlock + offset;
        std::uint8_t* to = target->DataBlock + offset;
        TVarBlock* sourceBlock = SlotBlock(from);
        if (sourceBlock != nullptr) {
            // The target's old block is freed first, then the target takes the source's block and
            // the source's reference is nulled, so the block has a single holder.
            FreeVarBlock(SlotBlock(to));
            SetSlotBlock(to, sourceBlock);
            SetSlotBlock(from, nullptr);
        } else if (from[0] == 0) {
            FreeVarBlock(SlotBlock(to));
            SetSlotBlock(to, nullptr);
            to[0] = 0;
        }
    }
    // Runs after the blocks have moved: it brings over the fixed values and the markers but leaves
    // the block references just set.
    CopyRecordFixed(source, target);
}

TRecord* TRecordLayout::CloneRecord(const TRecord* source, bool withBlocks) const {
    // The fixed part is copied whole, so only the header and the variable-length area need
    // their initial values (this is the path every posted insert takes).
    void* memory = ::operator new(static_cast<std::size_t>(RecordSize()));
    auto* copy = static_cast<TRecord*>(memory);
    copy->HeaderFlags = 0;
    copy->DataBlock = reinterpret_cast<std::uint8_t*>(copy) + sizeof(TRecord);
    // Only the variable area needs zeroing, because CopyRecordFixed overwrites everything before
    // it. It copies variable markers but not references, which would otherwise be uninitialised.
    std::memset(copy->DataBlock + m_varStart, 0, static_cast<std::size_t>(m_dataSize - m_varStart));
    CopyRecordFixed(source, copy);
    if (withBlocks) {
        for (int fieldNo : m_varFields) {
            int offset = m_offsets[fieldNo - 1];
            if (const TVarBlock* block = SlotBlock(source->DataBlock + offset)) {
                SetSlotBlock(copy->DataBlock + offset, CloneVarBlock(block));
                // The copy now holds a value of its own, so its marker is set to present.
                copy->DataBlock[offset] = kMarkerPresent;
            }
        }
    }
    return copy;
}

TRecord* TRecordLayout::CloneRecordTakingBlocks(TRecord* source) const {
    // The clone is made without blocks, then the source's references are moved in.
    TRecord* copy = CloneRecord(source, false);
    for (int fieldNo : m_varFields) {
        const int offset = m_offsets[fieldNo - 1];
        if (TVarBlock* block = SlotBlock(source->DataBlock + offset)) {
            SetSlotBlock(copy->DataBlock + offset, block);
            copy->DataBlock[offset] = kMarkerPresent;
            // The source's reference is nulled so that freeing the source later does not release
            // the moved block; its marker stays.
            SetSlotBlock(source->DataBlock + offset, nullptr);
        }
    }
    return copy;
}

std::uint8_t* TRecordLayout::BookmarkEntry(const TRecord* record, int tableNo) const {
    // tableNo must lie in [0, BookmarkCount()); with 8-byte pointers, entry 2 starts 18 bytes into
    // the bookmark area.
    return record->DataBlock + m_bookmarkStart + tableNo * kBookmarkEntrySize;
}

TRecord* TRecordLayout::BookmarkRecord(const TRecord* record, int tableNo) const {
    TRecord* target;
    // Bookmark entries are unaligned, so the reference is read with memcpy.
    std::memcpy(&target, BookmarkEntry(record, tableNo), sizeof target);
    return target;
}

void TRecordLayout::SetBookmarkRecord(TRecord* record, int tableNo, TRecord* target) const {
    std::memcpy(BookmarkEntry(record, tableNo), &target, sizeof target);
}

std::uint8_t TRecordLayout::BookmarkFlag(const TRecord* record, int tableNo) const {
    // The flag is the byte directly after the entry's reference.
    return BookmarkEntry(record, tableNo)[kRecordRefSize];
}

void TRecordLayout::SetBookmarkFlag(TRecord* record, int tableNo, std::uint8_t flag) const {
    BookmarkEntry(record, tableNo)[kRecordRefSize] = flag;
}

}  // namespace scrivello
