#pragma once
// The filter-expression compiler: turns a table's Filter text into the compiled node
// buffer of FilterNodes.h, which the table engine's evaluator walks for each record.
// The compiler knows the table only through the list of its fields (name, type, kind,
// number); it keeps nothing after a call. Errors are EDatabaseError with fixed messages.
//
//   TFilterBuffer buffer = CompileFilterExpression("UPPER( TEXT ) LIKE UPPER( '*ab*' )",
//                                                  {}, fields);

#include <string>
#include <string_view>
#include <vector>

#include "db/DataSet.h"  // TFilterOptions
#include "db/FieldTypes.h"
#include "db/FilterNodes.h"

namespace scrivello {

// One field of the table as the compiler sees it.
struct TFilterFieldInfo {
    std::string Name;
    TFieldType DataType = ftUnknown;
    TFieldKind Kind = fkData;
    int FieldNo = 0;  // 1-based, written into field nodes
};

// Raised when the compiled buffer would outgrow its 16-bit offsets.
inline constexpr std::string_view kSFilterTooLong = "Filter expression is too long";

// The text without the blanks and control characters at both ends.
std::string_view TrimFilterText(std::string_view text);

// Compiles a filter text (not empty once trimmed) into its node buffer. Field names are
// matched without regard to the case of "a" to "z". Throws EDatabaseError on any fault.
TFilterBuffer CompileFilterExpression(std::string_view text, TFilterOptions options,
                                      const std::vector<TFilterFieldInfo>& fields);

}  // namespace scrivello
