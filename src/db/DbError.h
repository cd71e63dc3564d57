#pragma once
// Errors of the data-access layer: EDatabaseError (the base of every database error, the
// table engine's own family included), the silent EAbort, and the fixed messages of the layer.
// An error raised on behalf of a named component (a data set) reads "<name>: <message>".

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scrivello {

class EDatabaseError : public std::runtime_error {
  public:
    explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Raised when an error handler answers "abort": the operation stops and nothing is reported.
class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Fixed messages of the data-access layer (printf-style placeholders, filled by FormatMessage).
inline constexpr std::string_view kSDataSetClosed =
    "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view kSDataSetOpen =
    "Cannot perform this operation on an open dataset";
inline constexpr std::string_view kSDataSetEmpty =
    "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view kSDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr std::string_view kSNotEditing = "Dataset not in edit or insert mode";
inline constexpr std::string_view kSNotEditMode = "Dataset is not in edit mode.";
inline constexpr std::string_view kSFieldReadOnly = "Field %s is read only";
inline constexpr std::string_view kSFieldRequired = "Field '%s' must have a value";
inline constexpr std::string_view kSFieldNotFound = "Field '%s' not found";
inline constexpr std::string_view kSRecordNotFound = "Record not found";
inline constexpr std::string_view kSNoFieldDefs = "There must be at least one field";
inline constexpr std::string_view kSIndexNotFound = "Index '%s' not found";
inline constexpr std::string_view kSDuplicateName = "Duplicate name '%s' in %s";
inline constexpr std::string_view kSCircularDataLink = "Circular datalinks are not allowed";
inline constexpr std::string_view kSFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr std::string_view kSNotSupported = "Capability not supported";
inline constexpr std::string_view kSInvalidBookmark = "Invalid bookmark";

// Replaces each "%s" or "%d" of `pattern`, in order, by the next argument; "%%" gives "%".
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// "<componentName>: <message>", or the message alone when componentName is empty.
std::string ComponentMessage(std::string_view componentName, std::string_view message);

// Raises EDatabaseError with ComponentMessage(componentName, message).
[[noreturn]] void DatabaseError(std::string_view message, std::string_view componentName = {});

// Raises EDatabaseError with FormatMessage(pattern, args), prefixed as DatabaseError does.
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern,
                                   std::initializer_list<std::string_view> args,
                                   std::string_view componentName = {});

}  // namespace scrivello
