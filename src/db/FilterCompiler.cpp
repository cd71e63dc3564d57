/*
 * Compiles a filter expression text into a flat binary filter buffer in two phases. The
 * constructor tokenizes the text; Compile then runs a recursive-descent parser (ParseOr down to
 * ParsePrimary) that appends typed TAst nodes to the m_nodes arena, links children by index, and
 * checks value kinds, field names and depth limits as each node is added. Only after the whole
 * text parses, reaches the End token and uses no aggregate is the root forced to a condition and
 * handed to Write. Write serializes nodes parents-first into a node area, puts strings and
 * constant bytes in a separate literal area, and prepends a header giving sizes and offsets. Each
 * TCompiler serves one Compile call, since its arenas and position are never reset.
 */
#include "db/FilterCompiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "db/DateTime.h"
#include "db/DbError.h"
#include "db/FilterLexer.h"
#include "db/TextCodec.h"
#include "db/Variant.h"

namespace scrivello {

namespace {

// Messages for the errors thrown while compiling; a %s is filled in with a field name, the
// offending text, or the current token's description.
constexpr std::string_view kSExprTypeMismatch = "Type mismatch in expression";
constexpr std::string_view kSExprFieldNotFound = "Field '%s' not found";
constexpr std::string_view kSExprBadField = "Field '%s' cannot be used in a filter expression";
constexpr std::string_view kSExprExpected = "Expression expected but %s found";
constexpr std::string_view kSExprRParenExpected = "')' expected but %s found";
constexpr std::string_view kSExprRParenOrCommaExpected = "')' or ',' expected but %s found";
constexpr std::string_view kSExprLParenExpected = "'(' expected but %s found";
constexpr std::string_view kSExprEmptyInList = "IN predicate list may not be empty";
constexpr std::string_view kSExprInvalidKeyword = "Invalid use of keyword";
constexpr std::string_view kSExprTermination = "Filter expression incorrectly terminated";
constexpr std::string_view kSExprNoAggregates = "Aggregate expressions not allowed in filters";
constexpr std::string_view kSExprIncorrect = "Incorrectly formed filter expression";
constexpr std::string_view kSExprNoNull = "NULL only allowed with '=' and '<>'";
constexpr std::string_view kSInvalidFloat = "'%s' is not a valid floating point value";
constexpr std::string_view kSInvalidDateTime = "'%s' is not a valid date and time";
constexpr std::string_view kSExprTooDeep = "Filter expression is nested too deeply";

// Parentheses, function arguments and IN lists nest at most this deep in the text, and
// the written nodes (list elements included) at most kMaxTreeDepth deep.
constexpr int kMaxNesting = 200;
// Both limits bound recursion: kMaxNesting bounds the parser's re-entry into ParseOr, and
// kMaxTreeDepth bounds WriteNode and WriteChain, whose depth follows the written tree.
constexpr int kMaxTreeDepth = 1000;

// The value kind of an expression, as far as the compiler can tell.
enum class TValueKind : std::uint8_t { Boolean, Text, Number, DateTime, Null, Other };

// One parsed node, kept in TCompiler's m_nodes vector and linked to its children by index into
// that vector; which fields matter depends on Cls, as grouped below.
struct TAst {
    TNodeClass Cls = nodeNull;
    TCanOp Op = canNOTDEFINED;
    // Kind is the compile-time value kind used to check conditions and to type arithmetic;
    // WriteNode never writes it.
    TValueKind Kind = TValueKind::Other;
    // Field: fieldNo and name; function: name.
    int FieldNo = 0;
    std::string Name;
    TFieldType FieldType = ftUnknown;
    // Constant.
    TFilterLogType LogType = fldUNKNOWN;
    // Value holds the exact bytes placed in the literal area for a constant; its size becomes the
    // constant's length operand.
    std::vector<std::uint8_t> Value;
    std::string Text;  // the string of a string constant
    // Compare node.
    std::uint16_t CaseInsensitive = 0;
    // PartialLength counts the UTF-8 characters of the prefix to match, capped at 0xFFFF, and
    // stays zero when the pattern had no trailing '*'.
    std::uint16_t PartialLength = 0;
    // Children: unary 1, binary/compare 2; function arguments and IN lists are chained.
    std::vector<int> Kids;
    bool ChainsRight = false;  // binary IN: kids[1..] form the list
    int Depth = 1;             // levels of written nodes from this one down
};

// Aggregate and Count make Compile fail, only GetDate may be called with empty parentheses, and
// only Count accepts '*'.
enum class TFuncKind : std::uint8_t { Plain, GetDate, Aggregate, Count };

struct TFunctionName {
    std::string_view Name;
    TFuncKind Kind;
    TValueKind Result;
};

// Functions recognised when a name is directly followed by '('; Result is the value kind assumed
// for the call, with DATE and TIME refined by argument count in FunctionCall.
constexpr std::array<TFunctionName, 20> kFunctions{{
    {"UPPER", TFuncKind::Plain, TValueKind::Text},
    {"LOWER", TFuncKind::Plain, TValueKind::Text},
    {"SUBSTRING", TFuncKind::Plain, TValueKind::Text},
    {"TRIM", TFuncKind::Plain, TValueKind::Text},
    {"TRIMLEFT", TFuncKind::Plain, TValueKind::Text},
    {"TRIMRIGHT", TFuncKind::Plain, TValueKind::Text},
    {"YEAR", TFuncKind::Plain, TValueKind::Number},
    {"MONTH", TFuncKind::Plain, TValueKind::Number},
    {"DAY", TFuncKind::Plain, TValueKind::Number},
    {"HOUR", TFuncKind::Plain, TValueKind::Number},
    {"MINUTE", TFuncKind::Plain, TValueKind::Number},
    {"SECOND", TFuncKind::Plain, TValueKind::Number},
    {"GETDATE", TFuncKind::GetDate, TValueKind::DateTime},
    {"DATE", TFuncKind::Plain, TValueKind::Other},
    {"TIME", TFuncKind::Plain, TValueKind::Other},
    {"SUM", TFuncKind::Aggregate, TValueKind::Number},
    {"MIN", TFuncKind::Aggregate, TValueKind::Other},
    {"MAX", TFuncKind::Aggregate, TValueKind::Other},
    {"AVG", TFuncKind::Aggregate, TValueKind::Number},
    {"COUNT", TFuncKind::Count, TValueKind::Number},
}};

// Linear lookup using SameText; returns null for any name not in kFunctions, and ParsePrimary then
// treats the name as a field.
const TFunctionName* FindFunction(std::string_view name) {
    for (const TFunctionName& f : kFunctions)
        if (SameText(f.Name, name)) return &f;
    return nullptr;
}

// Maps a field's data type to the value kind used for type checks; any type not listed, such as
// ftBytes, counts as Other.
TValueKind KindOfField(TFieldType type) {
    switch (type) {
        case ftBoolean:
            return TValueKind::Boolean;
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftGuid:
        case ftMemo:
        case ftFmtMemo:
            return TValueKind::Text;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftFMTBcd:
            return TValueKind::Number;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp:
            return TValueKind::DateTime;
        default:
            return TValueKind::Other;
    }
}

// Fields that CheckComparable rejects as an operand of a comparison or as the left side of IN.
bool IsUncomparableField(TFieldType type) {
    return IsBlobType(type) || type == ftBytes || type == ftVarBytes;
}

// Stores value as a 16-bit little-endian word, dropping bits above 16; buffer offsets stay in
// range because the whole buffer is limited to 0xFFFF bytes.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Appends value as four little-endian bytes; e.g. 0x01020304 becomes 04 03 02 01.
void AppendLong(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// Holds the tokens, the parse position and the node arena for one compilation, plus the two output
// areas that Write joins behind the header.
class TCompiler {
  public:
    // Tokenizes the whole text up front; the field list is kept by reference and must outlive the
    // compiler.
    TCompiler(std::string_view text, TFilterOptions options,
              const std::vector<TFilterFieldInfo>& fields)
        : m_tokens(TokenizeFilter(text)), m_options(options), m_fields(fields) {}

    // Order matters: every token must be consumed before the aggregate check, so syntax errors are
    // reported first, and the root must then be a boolean condition, with a lone boolean field
    // rewritten as field <> false.
    TFilterBuffer Compile() {
        int root = ParseOr();
        if (Current().Kind != TTokenKind::End) throw EDatabaseError(std::string(kSExprTermination));
        if (m_sawAggregate) throw EDatabaseError(std::string(kSExprNoAggregates));
        root = AsCondition(root, kSExprIncorrect);
        return Write(root);
    }

  private:
    // Parsing.
    const TFilterToken& Current() const { return m_tokens[m_pos]; }
    // Stops at an End token, so Current stays valid however often callers advance at the end.
    void Advance() {
        if (m_tokens[m_pos].Kind != TTokenKind::End) ++m_pos;
    }
    // Keywords arrive as plain Name tokens, so a quoted name is never taken for a keyword.
    bool AtKeyword(std::string_view word) const {
        return Current().Kind == TTokenKind::Name && SameText(Current().Text, word);
    }
    // Reports the current token in the message; DatabaseErrorFmt is relied on to throw, as this
    // function is declared noreturn.
    [[noreturn]] void Expected(std::string_view pattern) const {
        DatabaseErrorFmt(pattern, {Current().Describe()});
    }

    // Computes the node's Depth from its children, rejects it above kMaxTreeDepth, appends it and
    // returns its index. Chained children sit one list element deeper each: for x IN (1, 2, 3)
    // with leaves of depth 1, kid 1 gives 0+1+1 = 2, kid 3 gives 2+1+1 = 4, so the IN node gets
    // depth 5 (IN, three list elements, constant).
    int Add(TAst node) {
        // Function arguments and IN lists hang below a chain of list elements.
        const bool chained = node.Cls == nodeFunc || node.ChainsRight;
        // Function arguments chain from the first kid, an IN list only from the second, since kid
        // 0 is the tested value.
        const std::size_t firstChained = node.Cls == nodeFunc ? 0 : 1;
        for (std::size_t i = 0; i < node.Kids.size(); ++i) {
            const int below = m_nodes[node.Kids[i]].Depth;
            const int levels = chained && i >= firstChained
                                   ? static_cast<int>(i - firstChained) + 1 + below
                                   : below;
            node.Depth = std::max(node.Depth, levels + 1);
        }
        if (node.Depth > kMaxTreeDepth) throw EDatabaseError(std::string(kSExprTooDeep));
        m_nodes.push_back(std::move(node));
        return static_cast<int>(m_nodes.size()) - 1;
    }

    // Lowest precedence: OR binds looser than AND, then NOT, comparisons, + and -, and * and /;
    // every parenthesis, IN item and function argument re-enters here.
    int ParseOr() {
        // Counts nesting in m_depth for the duration of this call and undoes it on return or
        // exception, so the counter stays balanced.
        struct TNesting {
            int& Depth;
            explicit TNesting(int& d) : Depth(d) {
                if (++Depth > kMaxNesting) throw EDatabaseError(std::string(kSExprTooDeep));
            }
            ~TNesting() { --Depth; }
        } nesting(m_depth);
        int left = ParseAnd();
        while (AtKeyword("OR")) {
            Advance();
            const int right = ParseAnd();
            // Chains left-associatively: a OR b OR c builds OR(OR(a, b), c).
            left = Logical(canOR, left, right);
        }
        return left;
    }

    int ParseAnd() {
        int left = ParseNot();
        while (AtKeyword("AND")) {
            Advance();
            const int right = ParseNot();
            left = Logical(canAND, left, right);
        }
        return left;
    }

    // NOT applies to one comparison and does not repeat: in NOT NOT a, the second NOT reaches
    // ParsePrimary and is rejected as a keyword.
    int ParseNot() {
        if (!AtKeyword("NOT")) return ParseComparison();
        Advance();
        const int operand = AsCondition(ParseComparison(), kSExprTypeMismatch);
        TAst node;
        node.Cls = nodeUnary;
        node.Op = canNOT;
        node.Kind = TValueKind::Boolean;
        node.Kids = {operand};
        return Add(std::move(node));
    }

    // Both operands must be conditions; boolean fields are rewritten by AsCondition before being
    // linked.
    int Logical(TCanOp op, int left, int right) {
        TAst node;
        node.Cls = nodeBinary;
        node.Op = op;
        node.Kind = TValueKind::Boolean;
        node.Kids = {AsCondition(left, kSExprTypeMismatch), AsCondition(right, kSExprTypeMismatch)};
        return Add(std::move(node));
    }

    // A boolean field used as a condition becomes field <> false; any other operand must
    // have a boolean (or unknown) value.
    int AsCondition(int index, std::string_view error) {
        // node refers into m_nodes and is read only before the Adds below, which may reallocate
        // the vector.
        const TAst& node = m_nodes[index];
        if (node.Cls == nodeField && node.Kind == TValueKind::Boolean) {
            TAst falseConst = BooleanConstant(false);
            const int constant = Add(std::move(falseConst));
            TAst compare;
            compare.Cls = nodeBinary;
            compare.Op = canNE;
            compare.Kind = TValueKind::Boolean;
            compare.Kids = {index, constant};
            return Add(std::move(compare));
        }
        if (node.Kind == TValueKind::Boolean) return index;
        // Compared by content: only callers passing kSExprTypeMismatch (NOT, AND, OR) let Null and
        // Other kinds through.
        if (error == kSExprTypeMismatch &&
            (node.Kind == TValueKind::Null || node.Kind == TValueKind::Other))
            return index;
        throw EDatabaseError(std::string(error));
    }

    // Parses at most one comparison: in a = b = c the second '=' is left unconsumed and later
    // fails as bad termination or a missing ')'.
    int ParseComparison() {
        const int left = ParseAdditive();
        const TFilterToken& t = Current();
        TCanOp op = canNOTDEFINED;
        switch (t.Kind) {
            case TTokenKind::Eq:
                op = canEQ;
                break;
            case TTokenKind::Ne:
                op = canNE;
                break;
            case TTokenKind::Lt:
                op = canLT;
                break;
            case TTokenKind::Gt:
                op = canGT;
                break;
            case TTokenKind::Le:
                op = canLE;
                break;
            case TTokenKind::Ge:
                op = canGE;
                break;
            default:
                break;
        }
        // LIKE, IN and IS are words, so they are tried only when no symbol operator matched; IN
        // and IS build their own nodes.
        if (op == canNOTDEFINED && t.Kind == TTokenKind::Name) {
            if (SameText(t.Text, "LIKE"))
                op = canLIKE;
            else if (SameText(t.Text, "IN"))
                return ParseIn(left);
            else if (SameText(t.Text, "IS"))
                return ParseIs(left);
        }
        // No operator: the operand is returned as is, for the caller to judge as a condition.
        if (op == canNOTDEFINED) return left;
        Advance();
        const int right = ParseAdditive();
        return Comparison(op, left, right);
    }

    // Only field operands are checked; a field of a blob or byte type fails here at compile time.
    void CheckComparable(int index) const {
        const TAst& node = m_nodes[index];
        if (node.Cls == nodeField && IsUncomparableField(node.FieldType))
            throw EDatabaseError(std::string(kSExprTypeMismatch));
    }

    // Gives the operator that keeps the meaning when operands swap: 5 < Qty becomes Qty > 5; =, <>
    // and the rest are unchanged.
    static TCanOp Mirror(TCanOp op) {
        switch (op) {
            case canLT:
                return canGT;
            case canGT:
                return canLT;
            case canLE:
                return canGE;
            case canGE:
                return canLE;
            default:
                return op;
        }
    }

    // Normalizes the operands, then picks one of three shapes: a blank test for a comparison with
    // NULL, a compare node for string matches needing case folding or a prefix, and a plain binary
    // node otherwise.
    int Comparison(TCanOp op, int left, int right) {
        CheckComparable(left);
        CheckComparable(right);
        // constant op field is turned around (LIKE keeps its sides: they differ in meaning).
        if (op != canLIKE && m_nodes[left].Cls == nodeConst && m_nodes[right].Cls == nodeField) {
            std::swap(left, right);
            op = Mirror(op);
        }
        // A string constant against a date/time field is converted now to the field's binary date
        // form; an unparsable string fails here.
        if (op != canLIKE && m_nodes[left].Cls == nodeField &&
            m_nodes[left].Kind == TValueKind::DateTime && m_nodes[right].Cls == nodeConst &&
            m_nodes[right].LogType == fldZSTRING)
            right = Add(DateTimeConstant(m_nodes[right].Text, m_nodes[left].FieldType));
        // Taken only after the Add above, since adding may reallocate m_nodes.
        const TAst& l = m_nodes[left];
        const TAst& r = m_nodes[right];
        // Field = NULL and field <> NULL become IS NULL and IS NOT NULL; NULL = field also arrives
        // here, swapped above because NULL is a constant node.
        if (l.Cls == nodeField && r.Cls == nodeConst && r.Kind == TValueKind::Null) {
            if (op != canEQ && op != canNE) throw EDatabaseError(std::string(kSExprNoNull));
            TAst node;
            node.Cls = nodeUnary;
            node.Op = op == canEQ ? canISBLANK : canNOTBLANK;
            node.Kind = TValueKind::Boolean;
            node.Kids = {left};
            return Add(std::move(node));
        }
        if (l.Cls == nodeField && r.Cls == nodeConst && r.LogType == fldZSTRING &&
            (op == canEQ || op == canNE || op == canLIKE)) {
            const bool caseInsensitive = m_options.Contains(foCaseInsensitive);
            // A trailing '*' asks for a prefix match unless disabled; two characters are required
            // so that '*' alone stays an exact match. E.g. 'Sm*' gives PartialLength 2 and the
            // constant 'Sm'.
            const bool partial = !m_options.Contains(foNoPartialCompare) &&
                                 Utf8CharCount(r.Text) >= 2 && r.Text.back() == '*';
            if (caseInsensitive || partial) {
                TAst node;
                node.Cls = nodeCompare;
                node.Op = op;
                node.Kind = TValueKind::Boolean;
                node.CaseInsensitive = caseInsensitive ? 1 : 0;
                if (partial) {
                    // Drops the '*' as one byte, the final byte tested above.
                    const std::string stripped = r.Text.substr(0, r.Text.size() - 1);
                    node.PartialLength = static_cast<std::uint16_t>(
                        std::min<std::size_t>(Utf8CharCount(stripped), 0xFFFF));
                    right = Add(StringConstant(stripped));
                }
                node.Kids = {left, right};
                return Add(std::move(node));
            }
        }
        TAst node;
        node.Cls = nodeBinary;
        node.Op = op;
        node.Kind = TValueKind::Boolean;
        node.Kids = {left, right};
        return Add(std::move(node));
    }

    // Stores the tested value as kid 0 and the list items as kids 1 onward; each item is a full
    // expression parsed through ParseOr.
    int ParseIn(int left) {
        Advance();
        if (Current().Kind != TTokenKind::LParen) Expected(kSExprLParenExpected);
        Advance();
        // An empty list is rejected before any item is parsed.
        if (Current().Kind == TTokenKind::RParen)
            throw EDatabaseError(std::string(kSExprEmptyInList));
        CheckComparable(left);
        TAst node;
        node.Cls = nodeBinary;
        node.Op = canIN;
        node.Kind = TValueKind::Boolean;
        node.ChainsRight = true;
        node.Kids = {left};
        for (;;) {
            const int item = ParseOr();
            node.Kids.push_back(item);
            if (Current().Kind == TTokenKind::Comma) {
                Advance();
                continue;
            }
            if (Current().Kind != TTokenKind::RParen) Expected(kSExprRParenOrCommaExpected);
            Advance();
            break;
        }
        return Add(std::move(node));
    }

    // Accepts only IS NULL and IS NOT NULL; any other word after IS is an invalid keyword.
    int ParseIs(int left) {
        Advance();
        TCanOp op = canISBLANK;
        if (AtKeyword("NOT")) {
            op = canNOTBLANK;
            Advance();
        }
        if (!AtKeyword("NULL")) throw EDatabaseError(std::string(kSExprInvalidKeyword));
        Advance();
        TAst node;
        node.Cls = nodeUnary;
        node.Op = op;
        node.Kind = TValueKind::Boolean;
        node.Kids = {left};
        return Add(std::move(node));
    }

    // Left-associative: a - b - c is (a - b) - c.
    int ParseAdditive() {
        int left = ParseMultiplicative();
        for (;;) {
            const TTokenKind k = Current().Kind;
            if (k != TTokenKind::Plus && k != TTokenKind::Minus) return left;
            Advance();
            const int right = ParseMultiplicative();
            left = Arithmetic(k == TTokenKind::Plus ? canADD : canSUB, left, right);
        }
    }

    int ParseMultiplicative() {
        int left = ParsePrimary();
        for (;;) {
            const TTokenKind k = Current().Kind;
            if (k != TTokenKind::Star && k != TTokenKind::Slash) return left;
            Advance();
            const int right = ParsePrimary();
            left = Arithmetic(k == TTokenKind::Star ? canMUL : canDIV, left, right);
        }
    }

    // Derives the result kind: Text + Text is Text, Number with Number is Number for all four
    // operators, and any other mix, such as a date plus a number, is Other.
    int Arithmetic(TCanOp op, int left, int right) {
        TAst node;
        node.Cls = nodeBinary;
        node.Op = op;
        const TValueKind l = m_nodes[left].Kind;
        const TValueKind r = m_nodes[right].Kind;
        if (op == canADD && l == TValueKind::Text && r == TValueKind::Text)
            node.Kind = TValueKind::Text;
        else if (l == TValueKind::Number && r == TValueKind::Number)
            node.Kind = TValueKind::Number;
        else
            node.Kind = TValueKind::Other;
        node.Kids = {left, right};
        return Add(std::move(node));
    }

    // Names are tried in order: a known function followed by '(', the words NULL, TRUE and FALSE,
    // the reserved operator words, and finally a field; a quoted name skips all this and is looked
    // up as a field, which is how a field named like a keyword is reached.
    int ParsePrimary() {
        const TFilterToken& t = Current();
        switch (t.Kind) {
            case TTokenKind::LParen: {
                Advance();
                const int inner = ParseOr();
                if (Current().Kind != TTokenKind::RParen) Expected(kSExprRParenExpected);
                Advance();
                return inner;
            }
            case TTokenKind::String: {
                const std::string text = t.Text;
                Advance();
                return Add(StringConstant(text));
            }
            case TTokenKind::Number:
                return NumberConstant();
            case TTokenKind::QuotedName:
                return FieldNode();
            case TTokenKind::Name:
                break;
            default:
                Expected(kSExprExpected);
        }
        if (m_tokens[m_pos + 1].Kind == TTokenKind::LParen) {
            if (const TFunctionName* f = FindFunction(t.Text)) return FunctionCall(*f);
        }
        if (SameText(t.Text, "NULL")) {
            Advance();
            TAst node;
            node.Cls = nodeConst;
            node.Op = canNOTDEFINED;  // evaluates to an empty value, which counts as null
            node.Kind = TValueKind::Null;
            return Add(std::move(node));
        }
        if (SameText(t.Text, "TRUE") || SameText(t.Text, "FALSE")) {
            const bool value = SameText(t.Text, "TRUE");
            Advance();
            return Add(BooleanConstant(value));
        }
        // Operator words may not stand as operands, as in a AND OR b.
        for (std::string_view keyword : {"AND", "OR", "NOT", "LIKE", "IN", "IS"})
            if (SameText(t.Text, keyword)) throw EDatabaseError(std::string(kSExprInvalidKeyword));
        return FieldNode();
    }

    // Takes the first field whose name matches under SameText; a missing field, or one whose kind
    // is neither fkData nor fkInternalCalc, is an error, and the token is consumed only on
    // success.
    int FieldNode() {
        const std::string name = Current().Text;
        const TFilterFieldInfo* found = nullptr;
        for (const TFilterFieldInfo& field : m_fields) {
            if (SameText(field.Name, name)) {
                found = &field;
                break;
            }
        }
        if (!found) DatabaseErrorFmt(kSExprFieldNotFound, {name});
        if (found->Kind != fkData && found->Kind != fkInternalCalc)
            DatabaseErrorFmt(kSExprBadField, {name});
        Advance();
        TAst node;
        node.Cls = nodeField;
        node.Op = canFIELD;
        node.Kind = KindOfField(found->DataType);
        node.FieldNo = found->FieldNo;
        node.Name = found->Name;
        node.FieldType = found->DataType;
        return Add(std::move(node));
    }

    // Entered with the name as the current token and '(' next, as checked by ParsePrimary; the
    // name is kept as written, not as spelled in kFunctions.
    int FunctionCall(const TFunctionName& f) {
        TAst node;
        node.Cls = nodeFunc;
        node.Op = canFUNC;
        node.Kind = f.Result;
        node.Name = Current().Text;
        Advance();  // the name
        Advance();  // "("
        // Only recorded here; Compile rejects the filter once parsing completes.
        if (f.Kind == TFuncKind::Aggregate || f.Kind == TFuncKind::Count) m_sawAggregate = true;
        // COUNT(*) is written as a function with no arguments; COUNT with a real argument parses
        // as usual.
        if (f.Kind == TFuncKind::Count && Current().Kind == TTokenKind::Star &&
            m_tokens[m_pos + 1].Kind == TTokenKind::RParen) {
            Advance();
            Advance();
            return Add(std::move(node));
        }
        if (Current().Kind == TTokenKind::RParen) {
            // Empty parentheses are allowed only for GETDATE; e.g. UPPER() is a type mismatch.
            if (f.Kind != TFuncKind::GetDate) throw EDatabaseError(std::string(kSExprTypeMismatch));
            Advance();
            return Add(std::move(node));
        }
        for (;;) {
            node.Kids.push_back(ParseOr());
            if (Current().Kind == TTokenKind::Comma) {
                Advance();
                continue;
            }
            if (Current().Kind != TTokenKind::RParen) Expected(kSExprRParenOrCommaExpected);
            Advance();
            break;
        }
        // DATE and TIME with two or more arguments are typed DateTime, with one argument Number.
        if (SameText(node.Name, "DATE") || SameText(node.Name, "TIME"))
            node.Kind = node.Kids.size() >= 2 ? TValueKind::DateTime : TValueKind::Number;
        return Add(std::move(node));
    }

    // Value is the text plus a terminating zero byte, so 'ab' takes 3 bytes; Text keeps the plain
    // string for date conversion and the '*' test.
    static TAst StringConstant(const std::string& text) {
        TAst node;
        node.Cls = nodeConst;
        node.Op = canCONST;
        node.Kind = TValueKind::Text;
        node.LogType = fldZSTRING;
        node.Text = text;
        node.Value.assign(text.begin(), text.end());
        node.Value.push_back(0);
        return node;
    }

    // A text compared with a date or time field becomes a constant of the field's type.
    static TAst DateTimeConstant(const std::string& text, TFieldType fieldType) {
        double value = 0;
        if (!TryTextToDateTime(text, value)) DatabaseErrorFmt(kSInvalidDateTime, {text});
        TAst node;
        node.Cls = nodeConst;
        node.Op = canCONST;
        node.Kind = TValueKind::DateTime;
        // The logical type follows the field and decides the bytes: 4 for a date or a time, 16 for
        // an SQL timestamp (six 16-bit parts and a 32-bit fraction), otherwise 8 bytes of a double
        // in the machine's own byte order.
        node.LogType = FilterLogicalType(fieldType);
        const TTimeStamp stamp = DateTimeToTimeStamp(value);
        switch (node.LogType) {
            case fldDATE:
                AppendLong(node.Value, static_cast<std::uint32_t>(stamp.Date));
                break;
            case fldTIME:
                AppendLong(node.Value, static_cast<std::uint32_t>(stamp.Time));
                break;
            case fldSQLTIMESTAMP: {
                const TSQLTimeStamp sql = DateTimeToSQLTimeStamp(value);
                for (std::uint16_t part : {static_cast<std::uint16_t>(sql.Year), sql.Month, sql.Day,
                                           sql.Hour, sql.Minute, sql.Second}) {
                    node.Value.push_back(static_cast<std::uint8_t>(part & 0xFF));
                    node.Value.push_back(static_cast<std::uint8_t>(part >> 8));
                }
                AppendLong(node.Value, sql.Fractions);
                break;
            }
            default: {
                // Any other logical type is replaced by fldTIMESTAMP, matching the milliseconds
                // double written below.
                node.LogType = fldTIMESTAMP;
                const double msecs = TimeStampToMSecs(stamp);
                node.Value.resize(sizeof msecs);
                std::memcpy(node.Value.data(), &msecs, sizeof msecs);
                break;
            }
        }
        return node;
    }

    // Written as a 16-bit little-endian word, 1 for true and 0 for false.
    static TAst BooleanConstant(bool value) {
        TAst node;
        node.Cls = nodeConst;
        node.Op = canCONST;
        node.Kind = TValueKind::Boolean;
        node.LogType = fldBOOL;
        node.Value = {static_cast<std::uint8_t>(value ? 1 : 0), 0};
        return node;
    }

    // Tries the whole token as a 64-bit integer and keeps it as a 32-bit integer when it fits;
    // otherwise it must be a fixed-notation decimal. E.g. '42' is fldINT32, '1.5' and '3000000000'
    // are fldFLOAT, and a token such as '1e3' fails because neither parse consumes the 'e'.
    int NumberConstant() {
        const std::string text = Current().Text;
        TAst node;
        node.Cls = nodeConst;
        node.Op = canCONST;
        node.Kind = TValueKind::Number;
        const char* first = text.data();
        const char* last = text.data() + text.size();
        std::int64_t whole = 0;
        const auto [wholeEnd, wholeError] = std::from_chars(first, last, whole);
        double real = 0;
        const auto [realEnd, realError] =
            std::from_chars(first, last, real, std::chars_format::fixed);
        if (wholeError == std::errc() && wholeEnd == last && whole >= INT32_MIN &&
            whole <= INT32_MAX) {
            node.LogType = fldINT32;
            AppendLong(node.Value, static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)));
        } else if (realError == std::errc() && realEnd == last) {
            node.LogType = fldFLOAT;
            node.Value.resize(sizeof(double));
            std::memcpy(node.Value.data(), &real, sizeof(double));
        } else {
            DatabaseErrorFmt(kSInvalidFloat, {text});
        }
        Advance();
        return Add(std::move(node));
    }

    // Writing: a node, then its literals and children in operand order (parents first).
    std::size_t AddLiteral(const std::uint8_t* bytes, std::size_t size) {
        // Offsets are relative to the literal area's start, which Write records in the header.
        const std::size_t offset = m_literals.size();
        m_literals.insert(m_literals.end(), bytes, bytes + size);
        return offset;
    }

    // Names are stored with a terminating zero byte; the returned offset points at the first
    // character.
    std::size_t AddName(const std::string& name) {
        const std::size_t offset =
            AddLiteral(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
        m_literals.push_back(0);
        return offset;
    }

    // Appends a node header (class and operator as 32-bit words) and operandCount zeroed 16-bit
    // slots, returning the node's offset within the node area; SetOperand fills the slots once
    // children are written.
    std::size_t BeginNode(TNodeClass cls, std::uint32_t op, int operandCount) {
        // Stop as soon as the buffer outgrows its offsets, before long chains recurse deeply.
        if (kFilterHeaderSize + m_area.size() + m_literals.size() > 0xFFFF)
            throw EDatabaseError(std::string(kSFilterTooLong));
        const std::size_t offset = m_area.size();
        AppendLong(m_area, cls);
        AppendLong(m_area, op);
        // Zeroed slots matter: a slot never set, such as the last list element's next link, stays
        // 0.
        m_area.resize(m_area.size() + 2 * static_cast<std::size_t>(operandCount), 0);
        return offset;
    }

    // Overwrites slot index of the node at offset node; BeginNode must have reserved more than
    // index slots.
    void SetOperand(std::size_t node, int index, std::size_t value) {
        PutWord(m_area, node + kFilterNodeHeaderSize + 2 * static_cast<std::size_t>(index), value);
    }

    // Writes list elements for kids[first..] and returns the first element's offset.
    std::size_t WriteChain(const std::vector<int>& kids, std::size_t first) {
        // Each element holds one item in slot 0 and the next element in slot 1, so n items take n
        // elements and n levels of recursion, bounded by kMaxTreeDepth.
        const std::size_t node = BeginNode(nodeListElem, canLISTELEM, 2);
        SetOperand(node, 0, WriteNode(kids[first]));
        if (first + 1 < kids.size()) SetOperand(node, 1, WriteChain(kids, first + 1));
        return node;
    }

    // Writes each node before its children, so the root lands at offset 0 of the node area and
    // children's offsets are patched into the reserved slots afterwards.
    std::size_t WriteNode(int index) {
        const TAst& a = m_nodes[index];
        switch (a.Cls) {
            case nodeUnary: {
                const std::size_t node = BeginNode(nodeUnary, a.Op, 1);
                SetOperand(node, 0, WriteNode(a.Kids[0]));
                return node;
            }
            case nodeBinary: {
                const std::size_t node = BeginNode(nodeBinary, a.Op, 2);
                SetOperand(node, 0, WriteNode(a.Kids[0]));
                SetOperand(node, 1, a.ChainsRight ? WriteChain(a.Kids, 1) : WriteNode(a.Kids[1]));
                return node;
            }
            case nodeCompare: {
                const std::size_t node = BeginNode(nodeCompare, a.Op, 4);
                // The first two compare slots hold the flag and the prefix length as values, not
                // offsets.
                SetOperand(node, 0, a.CaseInsensitive);
                SetOperand(node, 1, a.PartialLength);
                SetOperand(node, 2, WriteNode(a.Kids[0]));
                SetOperand(node, 3, WriteNode(a.Kids[1]));
                return node;
            }
            case nodeField: {
                const std::size_t node = BeginNode(nodeField, canFIELD, 2);
                SetOperand(node, 0, static_cast<std::size_t>(a.FieldNo));
                SetOperand(node, 1, AddName(a.Name));
                return node;
            }
            case nodeConst: {
                const std::size_t node = BeginNode(nodeConst, a.Op, 3);
                // A NULL constant has no literal; its three slots stay zero.
                if (a.Op == canCONST) {
                    SetOperand(node, 0, a.LogType);
                    SetOperand(node, 1, a.Value.size());
                    SetOperand(node, 2, AddLiteral(a.Value.data(), a.Value.size()));
                }
                return node;
            }
            case nodeFunc: {
                const std::size_t node = BeginNode(nodeFunc, canFUNC, 2);
                SetOperand(node, 0, AddName(a.Name));
                if (!a.Kids.empty()) SetOperand(node, 1, WriteChain(a.Kids, 0));
                return node;
            }
            // Classes the parser does not build, such as the default nodeNull, end here.
            default:
                throw EDatabaseError(std::string(kSExprIncorrect));
        }
    }

    TFilterBuffer Write(int root) {
        WriteNode(root);
        // BeginNode checks the size only before each node, so the last node and the literals can
        // still pass 0xFFFF; this final check catches that.
        const std::size_t literalStart = kFilterHeaderSize + m_area.size();
        const std::size_t total = literalStart + m_literals.size();
        if (total > 0xFFFF) throw EDatabaseError(std::string(kSFilterTooLong));
        TFilterBuffer buffer(kFilterHeaderSize, 0);
        // Header words: format version, total size, a fixed node-count marker, and the offsets
        // where nodes and literals begin; the nodes follow the header directly.
        PutWord(buffer, kFilterOffVersion, kFilterVersion);
        PutWord(buffer, kFilterOffTotalSize, total);
        PutWord(buffer, kFilterOffNodeCount, kFilterNodeCountMark);
        PutWord(buffer, kFilterOffNodeStart, kFilterHeaderSize);
        PutWord(buffer, kFilterOffLiteralStart, literalStart);
        buffer.insert(buffer.end(), m_area.begin(), m_area.end());
        buffer.insert(buffer.end(), m_literals.begin(), m_literals.end());
        return buffer;
    }

    std::vector<TFilterToken> m_tokens;
    // Index into m_tokens of the current token.
    std::size_t m_pos = 0;
    TFilterOptions m_options;
    const std::vector<TFilterFieldInfo>& m_fields;
    // Arena of parsed nodes; child links are indices into it, and it only grows.
    std::vector<TAst> m_nodes;
    bool m_sawAggregate = false;
    // Current ParseOr nesting, limited by kMaxNesting.
    int m_depth = 0;
    // Node area being written; node offsets are relative to its start.
    std::vector<std::uint8_t> m_area;
    // String and constant bytes, appended in the order nodes are written.
    std::vector<std::uint8_t> m_literals;
};

}  // namespace

// Strips bytes up to and including space (control characters and blanks) from both ends; an
// all-blank text yields an empty view, and UTF-8 bytes above 0x7F are kept.
std::string_view TrimFilterText(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

// Builds a fresh TCompiler per call, so no state carries over between compilations; errors surface
// as the exceptions it throws, and the text is not trimmed here.
TFilterBuffer CompileFilterExpression(std::string_view text, TFilterOptions options,
                                      const std::vector<TFilterFieldInfo>& fields) {
    return TCompiler(text, options, fields).Compile();
}

}  // namespace scrivello
