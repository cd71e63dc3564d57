#pragma once
// The search box's filter on the detail rows: a row passes when its TEXT contains the typed
// text, the letters a to z without regard to case. "*" and "?" in the text are wildcards
// (any run of characters, one character); every other character, quotes and brackets
// included, stands for itself, so every text compiles and no row test fails.

#include <QString>
#include <string>

#include "app/CommandContext.h"

namespace scrivello {

// The filter expression for a non-empty search text over rows of at most maxRowLength
// characters. Its wildcards stay wildcards unless there are more "*" groups than a mask may
// hold; then they, too, stand for themselves.
std::string SearchFilterExpression(const QString& searchText, int maxRowLength);

// Enter in the search box: an empty text switches the detail rows' filter off; any other
// sets the filter to the text's expression and switches it on.
void ApplySearch(TCommandContext& context, const QString& searchText);

// The end of a search (F6, or Enter on an empty search box): the detail rows' filter goes
// off and every row of the current folder shows again.
void EndSearch(TCommandContext& context);

}  // namespace scrivello
