// The master/detail key copy of an index (see orbLinkKeyShadow.h).

#include "store/orbLinkKeyShadow.h"

#include <cstring>

namespace scrivello {

bool TorbLinkKeyShadow::IsShadowableType(TFieldType type) {
    return type == ftSmallint || type == ftWord || type == ftInteger || type == ftAutoInc;
}

std::int64_t TorbLinkKeyShadow::KeyOf(const TorbRecord* record, int offset, int valueSize) {
    const std::uint8_t* slot = record->DataBlock + offset;
    if (slot[0] == 0) return kNullKey;
    std::uint32_t bits = 0;
    std::memcpy(&bits, slot + 1, static_cast<std::size_t>(valueSize));
    return static_cast<std::int64_t>(bits);
}

bool TorbLinkKeyShadow::IsCurrentFor(const TorbIndex& index, const TorbCommon& store,
                                     int offset) const {
    return m_index == &index && m_store == &store && m_offset == offset &&
           m_listStamp == index.ListStamp() && m_valueStamp == store.ValueStamp();
}

void TorbLinkKeyShadow::Rebuild(const TorbIndex& index, const TorbCommon& store, int offset,
                                int valueSize) {
    const int count = index.Count();
    m_keys.resize(static_cast<std::size_t>(count));
    // Each record is a separate block far from the others: fetching a few ahead hides the
    // memory latency of reading one value from each.
    constexpr int kAhead = 8;
    for (int i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count) __builtin_prefetch(index.Record(i + 2 * kAhead));
        if (i + kAhead < count) __builtin_prefetch(index.Record(i + kAhead)->DataBlock + offset);
        m_keys[static_cast<std::size_t>(i)] = KeyOf(index.Record(i), offset, valueSize);
    }
    m_index = &index;
    m_store = &store;
    m_offset = offset;
    m_listStamp = index.ListStamp();
    m_valueStamp = store.ValueStamp();
}

int TorbLinkKeyShadow::Seek(int position, int step, std::int64_t key) const {
    const std::int64_t* keys = m_keys.data();
    const int count = static_cast<int>(m_keys.size());
    if (step > 0) {
        while (position < count && keys[position] != key) ++position;
    } else {
        while (position >= 0 && keys[position] != key) --position;
    }
    return position;
}

void TorbLinkKeyShadow::Clear() {
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_index = nullptr;
    m_store = nullptr;
    m_offset = -1;
}

}  // namespace scrivello
