/*
 * Keeps the read rows' values end to end in one buffer, each row indexing it by offset and length.
 */
#include "app/models/RowSet.h"

namespace scrivello {

void TRowSet::Reserve(std::size_t rows, std::size_t bytes) {
    m_rows.reserve(rows);
    m_texts.reserve(bytes);
}

void TRowSet::Add(const TBookmark& mark, bool isNull, std::string_view value) {
    TRow& row = m_rows.emplace_back();
    row.Mark = mark;
    row.IsNull = isNull;
    row.Offset = static_cast<std::uint32_t>(m_texts.size());
    row.Length = static_cast<std::uint32_t>(value.size());
    m_texts.append(value);
}

void TRowSet::SetValue(std::size_t index, bool isNull, std::string_view value) {
    TRow& row = m_rows[index];
    row.IsNull = isNull;
    // The new value is appended, not written over the old one, so the old bytes stay unused in the
    // buffer: renaming a 5-byte value to 7 bytes grows TextBytes by 7.
    row.Offset = static_cast<std::uint32_t>(m_texts.size());
    row.Length = static_cast<std::uint32_t>(value.size());
    m_texts.append(value);
}

void TRowSet::Reorder(const std::vector<std::uint32_t>& order) {
    std::vector<TRow> ordered;
    ordered.reserve(m_rows.size());
    // Only the row entries move; the texts stay where they are, since the offsets still point into
    // the same buffer.
    for (std::uint32_t index : order) ordered.push_back(m_rows[index]);
    m_rows.swap(ordered);
}

void TRowSet::Swap(TRowSet& other) noexcept {
    m_rows.swap(other.m_rows);
    m_texts.swap(other.m_texts);
}

}  // namespace scrivello
