#pragma once
// TorbLinkKeyShadow: a compact copy, in index order, of one small integer key field of the
// records an index lists (a detail table's master/detail key), so that a scan for the rows
// of one master can pass over the rows of other masters without reading their records. The
// table owns it; it is valid only while the index's record list and the store's stored
// values are unchanged since it was taken, which IsCurrentFor tells.

#include "db/FieldTypes.h"
#include "store/orbCommon.h"
#include "store/orbIndex.h"

#include <cstdint>
#include <vector>

namespace scrivello {

class TorbLinkKeyShadow {
public:
    // The key of a record whose key field is null; no value of a key type maps to it.
    static constexpr std::int64_t kNullKey = -1;

    // Whether a field of the type can be shadowed: its values are equal exactly when their
    // stored bytes are (integers of at most 32 bits).
    static bool IsShadowableType(TFieldType type);
    // The key of a record: the field's stored bytes at the slot offset, or kNullKey.
    static std::int64_t KeyOf(const TorbRecord* record, int offset, int valueSize);

    // Whether the copy was taken from this index and store, of the field at offset, and
    // neither the index's record list nor the store's values changed since.
    bool IsCurrentFor(const TorbIndex& index, const TorbCommon& store, int offset) const;
    // Takes the copy afresh from the records the index lists.
    void Rebuild(const TorbIndex& index, const TorbCommon& store, int offset, int valueSize);
    // From position on, stepping by step (1 or -1), the first position whose key is key;
    // the record count (step 1) or -1 (step -1) when there is none.
    // REQUIRES: IsCurrentFor the index scanned; -1 <= position <= Count().
    int Seek(int position, int step, std::int64_t key) const;
    // Forgets the copy.
    void Clear();

private:
    std::vector<std::int64_t> m_keys;
    const TorbIndex* m_index = nullptr;
    const TorbCommon* m_store = nullptr;
    std::uint64_t m_listStamp = 0;
    std::uint64_t m_valueStamp = 0;
    int m_offset = -1;
};

}  // namespace scrivello
