/*
 * Splits a filter text into tokens in one left-to-right pass. TLexer keeps a position in the text
 * and the kind of the token it produced last. Run calls Next until End and records each kind, and
 * Next uses that kind to decide whether a "-" is an operator or starts a number. String constants
 * end at a quote according to a lookahead rule, not only by doubled quotes, and a name in brackets
 * may hold any character except "]". Faults are reported as EDatabaseError with the fixed messages
 * below.
 */
#include "db/FilterLexer.h"

#include <array>

#include "db/DbError.h"
#include "db/TextCodec.h"
#include "db/Variant.h"

namespace scrivello {

namespace {

constexpr std::string_view kSExprInvalidChar = "Invalid filter expression character: '%s'";
constexpr std::string_view kSExprNameError = "Unterminated field name";
constexpr std::string_view kSExprStringError = "Unterminated string constant";

// Words after which a single quote inside a string constant ends the constant.
constexpr std::array<std::string_view, 9> kQuoteEndingWords{"AND", "OR",   "NOT",    "LIKE", "IN",
                                                            "IS",  "NULL", "SELECT", "FROM"};

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsNameStart(unsigned char c) {
    // Bytes 129 to 254 count as name starts so that names written in multi-byte characters are
    // read whole. Bytes 128 and 255 may appear inside a name but cannot start one.
    return IsLetter(c) || c == '_' || (c >= 129 && c <= 254);
}
bool IsNameChar(unsigned char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '[' || c == ']' || c >= 128;
}

class TLexer {
  public:
    explicit TLexer(std::string_view text) : m_text(text) {}

    std::vector<TFilterToken> Run() {
        std::vector<TFilterToken> tokens;
        for (;;) {
            TFilterToken token = Next();
            const bool end = token.Kind == TTokenKind::End;
            m_previous = token.Kind;
            tokens.push_back(std::move(token));
            if (end) return tokens;
        }
    }

  private:
    // Reading past the end yields 0. No test below treats 0 as a name, digit, quote or operator,
    // so lookahead needs no separate bounds check.
    unsigned char At(std::size_t i) const {
        return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0;
    }

    void SkipBlanksAndComments() {
        for (;;) {
            while (m_pos < m_text.size() && At(m_pos) <= ' ') ++m_pos;
            if (At(m_pos) != '/' || At(m_pos + 1) != '*') return;
            const std::size_t close = m_text.find("*/", m_pos + 2);
            if (close == std::string_view::npos) DatabaseErrorFmt(kSExprInvalidChar, {"/"});
            m_pos = close + 2;
        }
    }

    // Source runs from start to the current position, so callers must advance m_pos before
    // calling. For a bracketed name Source keeps the brackets and Text does not.
    TFilterToken Make(TTokenKind kind, std::size_t start, std::string text = {}) {
        TFilterToken token;
        token.Kind = kind;
        token.Text = std::move(text);
        token.Source = m_text.substr(start, m_pos - start);
        return token;
    }

    // True when the last token ends a value, which makes a following "-" binary. In "A-1" the "-"
    // after the name A becomes Minus, and the "1" after Minus is read as the Number "1". At the
    // start of the text, "-1" is read as the single Number "-1".
    bool AfterOperand() const {
        return m_previous == TTokenKind::Name || m_previous == TTokenKind::QuotedName ||
               m_previous == TTokenKind::String || m_previous == TTokenKind::Number ||
               m_previous == TTokenKind::RParen;
    }

    TFilterToken Next() {
        SkipBlanksAndComments();
        const std::size_t start = m_pos;
        if (m_pos >= m_text.size()) return Make(TTokenKind::End, start);
        const unsigned char c = At(m_pos);
        if (IsNameStart(c)) {
            while (m_pos < m_text.size() && IsNameChar(At(m_pos))) ++m_pos;
            return Make(TTokenKind::Name, start, std::string(m_text.substr(start, m_pos - start)));
        }
        if (c == '[') {
            const std::size_t close = m_text.find(']', m_pos + 1);
            if (close == std::string_view::npos) throw EDatabaseError(std::string(kSExprNameError));
            m_pos = close + 1;
            return Make(TTokenKind::QuotedName, start,
                        std::string(m_text.substr(start + 1, close - start - 1)));
        }
        if (c == '\'') return ReadString();
        // A number is a sign or first digit followed by digits and dots. The number of dots is not
        // checked, so "1.2.3" is read as one Number token.
        if (c == '-' || IsDigit(c)) {
            if (AfterOperand()) {
                ++m_pos;  // a digit here is consumed as the operator too
                return Make(TTokenKind::Minus, start);
            }
            ++m_pos;
            while (m_pos < m_text.size() && (IsDigit(At(m_pos)) || At(m_pos) == '.')) ++m_pos;
            return Make(TTokenKind::Number, start,
                        std::string(m_text.substr(start, m_pos - start)));
        }
        ++m_pos;
        switch (c) {
            case '=':
                return Make(TTokenKind::Eq, start);
            case '+':
                return Make(TTokenKind::Plus, start);
            case '*':
                return Make(TTokenKind::Star, start);
            case '/':
                return Make(TTokenKind::Slash, start);
            case '(':
                return Make(TTokenKind::LParen, start);
            case ')':
                return Make(TTokenKind::RParen, start);
            case ',':
                return Make(TTokenKind::Comma, start);
            case '<':
                // The two-character operators are tried before their one-character forms, so "<="
                // becomes one Le token, not Lt followed by Eq.
                if (At(m_pos) == '>') {
                    ++m_pos;
                    return Make(TTokenKind::Ne, start);
                }
                if (At(m_pos) == '=') {
                    ++m_pos;
                    return Make(TTokenKind::Le, start);
                }
                return Make(TTokenKind::Lt, start);
            case '>':
                if (At(m_pos) == '=') {
                    ++m_pos;
                    return Make(TTokenKind::Ge, start);
                }
                return Make(TTokenKind::Gt, start);
            default:
                break;
        }
        // Report the whole character, also when it takes several bytes.
        std::size_t end = start;
        NextUtf8(m_text, end);
        DatabaseErrorFmt(kSExprInvalidChar, {m_text.substr(start, end - start)});
    }

    // A single quote inside a constant belongs to the text when a further quote follows
    // later and the next token (past blanks and closing parentheses) is a plain name.
    bool QuoteBelongsToText(std::size_t quote) const {
        // Example: in 'O'Brien' the quote after O has another quote later and is followed by
        // Brien, a name that is not a keyword, so the quote stays in the text and the value is
        // O'Brien. In 'a' AND B = 'c' the word after the first closing quote is AND, so the
        // constant ends there. Without any later quote, this quote must close the constant.
        if (m_text.find('\'', quote + 1) == std::string_view::npos) return false;
        std::size_t i = quote + 1;
        while (i < m_text.size() && (At(i) <= ' ' || At(i) == ')')) ++i;
        if (!IsNameStart(At(i))) return false;
        const std::size_t begin = i;
        while (i < m_text.size() && IsNameChar(At(i))) ++i;
        const std::string_view word = m_text.substr(begin, i - begin);
        for (std::string_view keyword : kQuoteEndingWords)
            if (SameText(word, keyword)) return false;
        return true;
    }

    // A doubled quote always yields one quote, and a lone quote is judged by QuoteBelongsToText.
    // All other bytes are copied unchanged. Reaching the end without a closing quote raises the
    // unterminated-string error.
    TFilterToken ReadString() {
        const std::size_t start = m_pos;
        std::string value;
        std::size_t i = m_pos + 1;
        for (;;) {
            if (i >= m_text.size()) throw EDatabaseError(std::string(kSExprStringError));
            const char c = m_text[i];
            if (c != '\'') {
                value.push_back(c);
                ++i;
                continue;
            }
            if (At(i + 1) == '\'') {
                value.push_back('\'');
                i += 2;
                continue;
            }
            if (QuoteBelongsToText(i)) {
                value.push_back('\'');
                ++i;
                continue;
            }
            m_pos = i + 1;
            return Make(TTokenKind::String, start, std::move(value));
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    // Starts as End, so a "-" at the very start of the text is read as a sign.
    TTokenKind m_previous = TTokenKind::End;
};

}  // namespace

// The Source of the End token is empty, so the end of the text is described as nothing rather than
// as ''.
std::string TFilterToken::Describe() const {
    if (Kind == TTokenKind::End) return "nothing";
    return "'" + std::string(Source) + "'";
}

std::vector<TFilterToken> TokenizeFilter(std::string_view text) {
    return TLexer(text).Run();
}

}  // namespace scrivello
