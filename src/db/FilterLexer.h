#pragma once
// The tokens of the filter-expression language, read by the filter compiler. Names,
// quoted [names], string constants (with the rule for single quotes inside them),
// numbers, operators and comments. Errors are EDatabaseError with fixed messages.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scrivello {

enum class TTokenKind {
    End,
    Name,
    QuotedName,
    String,
    Number,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Plus,
    Minus,
    Star,
    Slash,
    LParen,
    RParen,
    Comma
};

struct TFilterToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;         // a name, the value of a string constant, a number's digits
    std::string_view Source;  // the token as it stands in the filter text

    // The token for error messages: 'source', or nothing at the end of the text.
    std::string Describe() const;
};

// Splits a filter text into tokens; the last token is End.
std::vector<TFilterToken> TokenizeFilter(std::string_view text);

}  // namespace scrivello
