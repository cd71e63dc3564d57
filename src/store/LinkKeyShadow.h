#pragma once
// TLinkKeyShadow: a detail table's hold on the tracked keys of its index (see
// TRecordList): the master/detail key of every listed record, in index order, so that a
// scan for the rows of one master can pass over the rows of other masters without reading
// their records. The index keeps the keys in step as records are listed and unlisted; a
// stored value written in place (an edited key) makes them stale until taken afresh.

#include <cstdint>

#include "db/FieldTypes.h"
#include "store/orbCommon.h"
#include "store/orbIndex.h"

namespace scrivello {

class TLinkKeyShadow {
  public:
    // Whether a field of the type can be tracked: its values are equal exactly when their
    // stored bytes are (integers of at most 32 bits).
    static bool IsShadowableType(TFieldType type);

    // Whether the index tracks the keys of the field at offset (of valueSize bytes), taken
    // since the store's stored values last changed.
    bool IsCurrentFor(const TorbIndex& index, const TorbCommon& store, int offset,
                      int valueSize) const;
    // Takes the keys afresh from the records the index lists.
    void Rebuild(TorbIndex& index, const TorbCommon& store, int offset, int valueSize);

  private:
    const TorbIndex* m_index = nullptr;
    const TorbCommon* m_store = nullptr;
    std::uint64_t m_valueStamp = 0;
};

}  // namespace scrivello
