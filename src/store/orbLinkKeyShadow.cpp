// The detail table's hold on its index's tracked link keys (see orbLinkKeyShadow.h).

#include "store/orbLinkKeyShadow.h"

namespace scrivello {

// Only these integer types qualify, whose equal values have equal stored bytes.
bool TorbLinkKeyShadow::IsShadowableType(TFieldType type) {
    return type == ftSmallint || type == ftWord || type == ftInteger || type == ftAutoInc;
}

bool TorbLinkKeyShadow::IsCurrentFor(const TorbIndex& index, const TorbCommon& store, int offset,
                                     int valueSize) const {
    // TracksKeys turns false once the index's list is made contiguous or tracking stops. The value
    // stamp catches stored values changed since Rebuild.
    return m_index == &index && m_store == &store && m_valueStamp == store.ValueStamp() &&
           index.TracksKeys(offset, valueSize);
}

void TorbLinkKeyShadow::Rebuild(TorbIndex& index, const TorbCommon& store, int offset,
                                int valueSize) {
    // Keys are read first and the stamp is taken after, so the stamp describes the values just
    // read.
    index.TrackKeys(offset, valueSize);
    m_index = &index;
    m_store = &store;
    m_valueStamp = store.ValueStamp();
}

}  // namespace scrivello
