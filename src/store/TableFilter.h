#pragma once
// TTableFilter: the compiled filter expression of a table, the filter program reading
// field values through the table's fields. The table owns it (orbMemTableFilter.cpp, with the
// rest of the table's record filter); it refers to the table's field objects without owning
// them and lives no longer than the table is open.

#include <string_view>
#include <vector>

#include "db/FilterNodes.h"
#include "store/FilterProgram.h"

namespace scrivello {

class TField;
class TorbCustomMemTable;

// The compiled filter expression of a table: the program with field access through the
// table's fields. EvaluateFilter makes the record the table's override record while it runs.
class TTableFilter : private TFilterFieldReader {
  public:
    TTableFilter(TorbCustomMemTable& table, TFilterBuffer buffer);

    // True when the table's filter expression admits the stored record.
    bool EvaluateFilter(TRecord* record);
    // True when the expression admits the record the table's fields read now: while the
    // table's ForEachRecord visits, the visited record.
    bool AdmitsCurrentRecord();

  private:
    int FindFilterField(std::string_view name) override;
    TVariant FilterFieldValue(int handle, const TRecord* record) override;
    TInlineText FilterInlineText(int handle) override;

    TorbCustomMemTable& m_table;
    std::vector<TField*> m_fields;
    TFilterProgram m_program;
};

}  // namespace scrivello
