#pragma once
// TRowSet: the records a table model shows, as it read them: for each its bookmark, whether
// its value is null, and the value (UTF-8), the values kept end to end in one buffer so
// that reading thousands of records allocates a few times, not once per record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/DataSet.h"

namespace scrivello {

class TRowSet {
  public:
    struct TRow {
        TBookmark Mark;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
        bool IsNull = true;
    };

    std::size_t Size() const { return m_rows.size(); }
    bool Empty() const { return m_rows.empty(); }
    const TRow& Row(std::size_t index) const { return m_rows[index]; }
    std::string_view Value(std::size_t index) const {
        const TRow& row = m_rows[index];
        return std::string_view(m_texts).substr(row.Offset, row.Length);
    }

    // Room for rows rows with bytes bytes of values.
    void Reserve(std::size_t rows, std::size_t bytes);
    // Adds a record (an empty value for a null one).
    void Add(const TBookmark& mark, bool isNull, std::string_view value);
    // Gives the record at index another value.
    void SetValue(std::size_t index, bool isNull, std::string_view value);
    // Puts the rows into the order given: the row at position i becomes the one that was at
    // order[i]. REQUIRES: order is a permutation of 0 .. Size() - 1.
    void Reorder(const std::vector<std::uint32_t>& order);
    void Swap(TRowSet& other) noexcept;
    std::size_t TextBytes() const { return m_texts.size(); }

  private:
    std::vector<TRow> m_rows;
    std::string m_texts;
};

}  // namespace scrivello
