#include "app/SearchBox.h"

#include "db/Fields.h"
#include "db/Mask.h"

namespace scrivello {

namespace {

bool IsWildcard(char32_t c) {
    return c == '*' || c == '?';
}

// A row holds at most maxRowLength characters, and every character of the search that is
// not a wildcard takes one of them, so a search with more such characters finds no row. It
// is cut after the first one too many: it still finds no row, and its expression stays
// within what the compiler takes.
std::u32string CutToRowLength(const std::u32string& text, int maxRowLength, bool literalWildcards) {
    int taken = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((literalWildcards || !IsWildcard(text[i])) && ++taken > maxRowLength) {
            return text.substr(0, i + 1);
        }
    }
    return text;
}

// The mask that finds text anywhere in a row. "[" opens a character set in a mask, so it
// becomes the set of itself; with literalWildcards "*" and "?" do too. A run of "*" is
// written once, which matches the same.
std::string ContainsMask(const std::u32string& text, bool literalWildcards) {
    std::u32string mask = U"*";
    for (const char32_t c : text) {
        if (c == '[' || (literalWildcards && IsWildcard(c))) {
            mask += U'[';
            mask += c;
            mask += U']';
        } else if (c != '*' || mask.back() != '*') {
            mask += c;
        }
    }
    if (mask.back() != '*') mask += U'*';
    return QString::fromUcs4(mask.data(), static_cast<qsizetype>(mask.size())).toStdString();
}

// The mask as a quoted constant of the expression language: each quote doubled.
std::string QuotedConstant(const std::string& mask) {
    std::string quoted = "'";
    for (const char c : mask) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

std::string SearchFilterExpression(const QString& searchText, int maxRowLength) {
    const std::u32string text = searchText.toStdU32String();
    std::string mask = ContainsMask(CutToRowLength(text, maxRowLength, false), false);
    if (!TMask(mask).IsValid()) {
        mask = ContainsMask(CutToRowLength(text, maxRowLength, true), true);
    }
    return "UPPER( TEXT ) LIKE UPPER( " + QuotedConstant(mask) + " )";
}

void ApplySearch(TCommandContext& context, const QString& searchText) {
    TorbMemTable& orbMemos = context.Memos;
    if (searchText.isEmpty()) {
        EndSearch(context);
        return;
    }
    orbMemos.SetFilter(SearchFilterExpression(searchText, orbMemos.FieldByName("TEXT").Size()));
    orbMemos.SetFiltered(true);
}

void EndSearch(TCommandContext& context) {
    context.Memos.SetFiltered(false);
}

}  // namespace scrivello
