#pragma once
// TorbTableFilter: the compiled filter expression of a table, the filter program reading
// field values through the table's fields. The table owns it (orbMemTableFilter.cpp, with the
// rest of the table's record filter); it refers to the table's field objects without owning
// them and lives no longer than the table is open.

#include <string_view>
#include <vector>

#include "db/FilterNodes.h"
#include "store/orbFilterEvaluator.h"

namespace scrivello {

class Field;
class TorbCustomMemTable;

// The compiled filter expression of a table: the program with field access through the
// table's fields. EvaluateFilter makes the record the table's override record while it runs.
class TorbTableFilter : private TorbFilterFieldReader {
  public:
    TorbTableFilter(TorbCustomMemTable& table, TFilterBuffer buffer);

    // True when the table's filter expression admits the stored record.
    bool EvaluateFilter(TorbRecord* record);

  private:
    int FindFilterField(std::string_view name) override;
    Variant FilterFieldValue(int handle, const TorbRecord* record) override;
    InlineText FilterInlineText(int handle) override;

    TorbCustomMemTable& m_table;
    std::vector<Field*> m_fields;
    TorbFilterProgram m_program;
};

}  // namespace scrivello
