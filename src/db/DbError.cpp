/*
 * Builds error messages by putting arguments into the fixed patterns and raises them as
 * EDatabaseError, prefixed with the component name when one is given.
 */
#include "db/DbError.h"

namespace scrivello {

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string result;
    result.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A '%' at the very end, or one followed by anything but '%', 's' or 'd', is copied as it
        // stands.
        if (c == '%' && i + 1 < pattern.size()) {
            const char spec = pattern[i + 1];
            if (spec == '%') {
                result += '%';
                ++i;
                continue;
            }
            // Both 's' and 'd' insert the next argument as text; once the arguments run out the
            // placeholder is dropped, and extra arguments are ignored. Example: "Field '%s' not
            // found" with {"ID"} gives "Field 'ID' not found".
            if (spec == 's' || spec == 'd') {
                if (next != args.end()) {
                    result += *next++;
                }
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::string ComponentMessage(std::string_view componentName, std::string_view message) {
    if (componentName.empty()) {
        return std::string(message);
    }
    return FormatMessage("%s: %s", {componentName, message});
}

void DatabaseError(std::string_view message, std::string_view componentName) {
    throw EDatabaseError(ComponentMessage(componentName, message));
}

void DatabaseErrorFmt(std::string_view pattern, std::initializer_list<std::string_view> args,
                      std::string_view componentName) {
    DatabaseError(FormatMessage(pattern, args), componentName);
}

}  // namespace scrivello
