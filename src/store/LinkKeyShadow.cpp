// The detail table's hold on its index's tracked link keys (see LinkKeyShadow.h).

#include "store/LinkKeyShadow.h"

namespace scrivello {

bool TLinkKeyShadow::IsShadowableType(TFieldType type) {
    // Only integer types of at most 32 bits, whose stored bytes fit the single 32-bit word a
    // tracked key is read into.
    return type == ftSmallint || type == ftWord || type == ftInteger || type == ftAutoInc;
}

bool TLinkKeyShadow::IsCurrentFor(const TorbIndex& index, const TorbCommon& store, int offset,
                                  int valueSize) const {
    // Stale when the index or store differs, when a stored value was written since Rebuild, or
    // when the index tracks another offset or width.
    return m_index == &index && m_store == &store && m_valueStamp == store.ValueStamp() &&
           index.TracksKeys(offset, valueSize);
}

void TLinkKeyShadow::Rebuild(TorbIndex& index, const TorbCommon& store, int offset, int valueSize) {
    index.TrackKeys(offset, valueSize);
    m_index = &index;
    m_store = &store;
    m_valueStamp = store.ValueStamp();
}

}  // namespace scrivello
