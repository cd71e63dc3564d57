/*
 * Turns a compiled filter buffer into a flat vector of nodes once, then evaluates that vector for
 * one record at a time. The constructor checks the literal area's start and calls Prepare on
 * offset 0. Prepare walks the tree depth first and appends each node before its children, so the
 * root is always index 0; it also records offset-to-index pairs, which are sorted afterwards for
 * EvaluateFilterNode. When a node's children are done, PrepareConstants caches its value if
 * nothing below it reads the record, and PrepareFastLike parses a constant LIKE mask and may bind
 * it to an inline text field. Eval dispatches on the node class and returns a cached value first;
 * all reads of the buffer go through At or LiteralText.
 */
#include "store/orbFilterEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "db/Bcd.h"
#include "db/DateTime.h"
#include "db/DbError.h"
#include "db/TextCodec.h"
#include "store/FilterFunctions.h"
#include "store/orbCommon.h"
#include "store/orbErrors.h"

namespace scrivello {

namespace {

constexpr std::string_view kSUnknownOperator = "Unknown operator (%d)";
constexpr std::string_view kSUnknownFieldType = "Unknown fieldtype (%d)";
constexpr std::string_view kSOperatorNotSupported = "Operator not supported (%d).";
constexpr std::string_view kSClassOutOfRange = "iClass Out of range (%d)";
constexpr std::string_view kSDamagedBuffer = "Damaged filter expression buffer";
constexpr std::string_view kSNullToBoolean =
    "Could not convert variant of type (Null) into type (Boolean)";

// Raises the filter error with the number written in decimal into the pattern's placeholder, for
// example "Unknown operator (7)".
[[noreturn]] void FilterError(std::string_view pattern, std::int64_t number) {
    throw EMemTableFilterError(FormatMessage(pattern, {std::to_string(number)}));
}

// Text variant of the helper above, used for the field name when a field is not found.
[[noreturn]] void FilterError(std::string_view pattern, std::string_view text) {
    throw EMemTableFilterError(FormatMessage(pattern, {text}));
}

}  // namespace

// One prepared node. Kids hold indexes into m_nodes, not buffer offsets, and -1 means no child.
struct TorbFilterProgram::Node {
    std::size_t offset = 0;
    std::uint32_t cls = 0;
    std::uint32_t op = 0;
    int kids[2] = {-1, -1};  // unary: operand; binary, compare: left/field, right/constant;
                             // function: first list element; list element: element, next
    std::uint16_t caseInsensitive = 0;
    // Compare nodes only: when above zero, the strings are cut to this many characters before
    // testing equality, and a LIKE mask gets a trailing "*".
    std::uint16_t partialLength = 0;
    // Field nodes.
    std::string fieldName;
    // Stays -1 when the reader does not know the name; Eval then raises the field-not-found error
    // at each record, not here.
    int fieldHandle = -1;
    TorbFilterFieldReader::InlineText inlineText;
    // Function nodes: the upper-cased name.
    std::string functionName;
    // Constant nodes: logical type, size, literal offset.
    std::uint16_t logType = 0;
    std::uint16_t constSize = 0;
    std::uint16_t constOffset = 0;
    // What does not change between records.
    bool dependsOnRecord = false;
    // Set only when the node is independent of the record and its evaluation succeeded during
    // preparation; Eval returns it without looking at the children.
    std::optional<Variant> cached;
    std::unique_ptr<TMask> mask;  // LIKE with a constant mask
    // Index of the field node whose inline text FastLike matches against the mask; -1 means the
    // ordinary path is used.
    int fastField = -1;           // LIKE read straight from this field node's text
};

TorbFilterProgram::TorbFilterProgram(TFilterBuffer buffer, TorbFilterFieldReader& reader)
    : m_buffer(std::move(buffer)), m_reader(reader) {
    // The header word gives where literals start. It must lie past the buffer header and the root
    // node's header, and inside the buffer. A value equal to the size passes this check, but any
    // later literal read then fails.
    m_literalStart = ReadFilterWord(At(kFilterOffLiteralStart, 2));
    if (m_literalStart < kFilterHeaderSize + kFilterNodeHeaderSize ||
        m_literalStart > m_buffer.size())
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    // Offset 0 is the root; isRoot skips the offset-ordering check, which needs a parent.
    Prepare(0, 0, true);
    // Pairs sort by offset first, which is what the lower_bound in EvaluateFilterNode relies on.
    std::sort(m_byOffset.begin(), m_byOffset.end());
}

TorbFilterProgram::~TorbFilterProgram() = default;

// Every header and operand read goes through here, so a truncated buffer raises the damaged-buffer
// error instead of reading past the end.
const std::uint8_t* TorbFilterProgram::At(std::size_t absolute, std::size_t width) const {
    if (absolute + width > m_buffer.size())
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return m_buffer.data() + absolute;
}

// Literals are zero-terminated strings inside the buffer. The returned view points into m_buffer
// and stays valid as long as the program does.
std::string_view TorbFilterProgram::LiteralText(std::size_t literalOffset) const {
    const std::size_t start = m_literalStart + literalOffset;
    if (start >= m_buffer.size()) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    // The search is bounded by the bytes left, so an unterminated literal raises an error rather
    // than running off the buffer.
    const void* end = std::memchr(m_buffer.data() + start, 0, m_buffer.size() - start);
    if (end == nullptr) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return {reinterpret_cast<const char*>(m_buffer.data() + start),
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) -
                                     (m_buffer.data() + start))};
}

// Reads the node at offset and, below it, its children. A child always lies after its
// parent, which keeps a damaged buffer from looping.
int TorbFilterProgram::Prepare(std::size_t offset, std::size_t parentOffset, bool isRoot) {
    // Offsets strictly grow along every path from the root, so the recursion always ends, even on
    // a buffer whose offsets point back to an earlier node.
    if (!isRoot && offset <= parentOffset) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    const std::size_t at = kFilterHeaderSize + offset;
    Node node;
    node.offset = offset;
    node.cls = ReadFilterLong(At(at, 4));
    node.op = ReadFilterLong(At(at + 4, 4));
    // Operand i is the i-th 16-bit word after the node header. Operands are relative offsets or
    // small values.
    auto operand = [&](int i) { return ReadFilterWord(At(at + kFilterNodeHeaderSize + 2 * i, 2)); };
    std::size_t childOffsets[2] = {0, 0};
    int childCount = 0;
    bool optionalSecond = false;
    switch (node.cls) {
        case nodeUnary:
            childOffsets[0] = operand(0);
            childCount = 1;
            break;
        case nodeBinary:
            childOffsets[0] = operand(0);
            childOffsets[1] = operand(1);
            childCount = 2;
            break;
        case nodeCompare:
            // Compare nodes carry two flag words before their field and constant offsets.
            node.caseInsensitive = operand(0);
            node.partialLength = operand(1);
            childOffsets[0] = operand(2);
            childOffsets[1] = operand(3);
            childCount = 2;
            break;
        case nodeField:
            if (node.op == canFIELD) {
                node.fieldName = std::string(LiteralText(operand(1)));
                node.fieldHandle = m_reader.FindFilterField(node.fieldName);
                if (node.fieldHandle >= 0)
                    node.inlineText = m_reader.FilterInlineText(node.fieldHandle);
            }
            node.dependsOnRecord = true;
            break;
        case nodeConst:
            if (node.op == canCONST) {
                node.logType = operand(0);
                node.constSize = operand(1);
                node.constOffset = operand(2);
                // The pointer is discarded. The call only proves that the constant's bytes lie
                // inside the buffer, which DecodeConstant later reads without bounds checks.
                At(m_literalStart + node.constOffset, node.constSize);
            }
            break;
        case nodeFunc:
            node.functionName = AsciiUpper(std::string(LiteralText(operand(0))));
            // Marked as record-dependent so that it is called again at each evaluation and never
            // cached.
            node.dependsOnRecord = node.functionName == "GETDATE";
            // Operand 1 of zero means the function takes no argument, and kids[0] stays -1.
            if (operand(1) != 0) {
                childOffsets[0] = operand(1);
                childCount = 1;
            }
            break;
        case nodeListElem:
            childOffsets[0] = operand(0);
            childOffsets[1] = operand(1);
            childCount = 2;
            // A list element whose second operand is zero is the last one; its kids[1] stays -1,
            // which EvalList and PrepareFastLike treat as the end of the list.
            optionalSecond = true;
            break;
        default:
            node.dependsOnRecord = true;  // raises at each evaluation
            break;
    }
    const int index = static_cast<int>(m_nodes.size());
    // Children are prepared after this push_back and may reallocate the vector. From here on the
    // node is reached through its index, never through a held reference.
    m_nodes.push_back(std::move(node));
    m_byOffset.emplace_back(offset, index);
    for (int i = 0; i < childCount; ++i) {
        if (i == 1 && optionalSecond && childOffsets[1] == 0) break;
        const int child = Prepare(childOffsets[i], offset, false);
        m_nodes[index].kids[i] = child;
        // Dependence on the record climbs upward, so one field anywhere below keeps every ancestor
        // from being cached.
        if (m_nodes[child].dependsOnRecord) m_nodes[index].dependsOnRecord = true;
    }
    // Runs after the children are prepared, so PrepareFastLike below can already see the right
    // child's cached constant.
    PrepareConstants(index);
    PrepareFastLike(index);
    return index;
}

// Computes a node that does not depend on the record once; a node whose computation fails
// is left to fail again at every record.
void TorbFilterProgram::PrepareConstants(int index) {
    Node& node = m_nodes[index];
    if (node.dependsOnRecord) return;
    try {
        // A null record is enough here, because no node below reads a field. A failure is
        // swallowed, so the same error comes back at each Evaluate instead.
        Variant value = Eval(index, nullptr);
        m_nodes[index].cached = std::move(value);
    } catch (const std::exception&) {
    }
}

void TorbFilterProgram::PrepareFastLike(int index) {
    Node& node = m_nodes[index];
    const bool binaryLike = node.cls == nodeBinary && node.op == canLIKE;
    const bool compareLike = node.cls == nodeCompare && node.op == canLIKE;
    if (!binaryLike && !compareLike) return;
    const Node& right = m_nodes[node.kids[1]];
    // Needs a cached, non-null right side; a LIKE whose pattern depends on the record builds its
    // TMask per record in EvalBinary or EvalCompare.
    if (!right.cached || right.cached->IsNullOrEmpty()) return;
    try {
        std::string mask = right.cached->AsString();
        // A compare node has lost the final "*" of its constant; it matches as a prefix.
        if (compareLike && node.partialLength > 0) mask.push_back('*');
        node.mask = std::make_unique<TMask>(mask);
    } catch (const std::exception&) {
        return;
    }
    // UPPER and LOWER of the text do not change a match, which folds "a" to "z" anyway.
    int left = node.kids[0];
    // Strips wrapper layers: unary UPPER/LOWER, or for binary LIKE an UPPER/LOWER function call
    // with exactly one argument. Example: UPPER(LOWER(Name)) LIKE 'AB*' reduces to Name.
    for (;;) {
        const Node& n = m_nodes[left];
        if (n.cls == nodeUnary && (n.op == canUPPER || n.op == canLOWER)) {
            left = n.kids[0];
            continue;
        }
        if (binaryLike && n.cls == nodeFunc && n.op == canFUNC &&
            (n.functionName == "UPPER" || n.functionName == "LOWER") && n.kids[0] >= 0) {
            const Node& list = m_nodes[n.kids[0]];
            // A call with two or more arguments, or an argument that is not a list element, leaves
            // the node on the ordinary path.
            if (list.op != canLISTELEM || list.kids[1] >= 0) return;
            left = list.kids[0];
            continue;
        }
        break;
    }
    const Node& field = m_nodes[left];
    // The mask stays parsed even when no inline field is found, and EvalBinary and EvalCompare
    // still use it.
    if (field.cls == nodeField && field.op == canFIELD && field.inlineText.layout != nullptr)
        node.fastField = left;
}

bool TorbFilterProgram::FastLike(const Node& node, const TorbRecord* record) const {
    const Node& field = m_nodes[node.fastField];
    const std::uint8_t* slot = field.inlineText.layout->FieldSlot(record, field.inlineText.fieldNo);
    // A zero null marker means the field is null, and the match is false at once.
    if (slot == nullptr || slot[0] == 0) return false;
    const char* text = reinterpret_cast<const char*>(slot + 1);
    std::size_t capacity = static_cast<std::size_t>(field.inlineText.size);
    if (field.inlineText.varStore != nullptr) {
        const TorbVarBlock* block =
            field.inlineText.varStore->ResolveVarBlock(record, field.inlineText.fieldNo);
        // An absent or empty variable block is matched as empty text, so a mask such as "*" still
        // accepts it.
        if (block == nullptr || block->Size <= 0) return node.mask->Matches(std::string_view());
        text = reinterpret_cast<const char*>(block->Data());
        // Variable text is capped at the smaller of the declared size and the block size.
        capacity = std::min(capacity, static_cast<std::size_t>(block->Size));
    }
    const void* end = std::memchr(text, 0, capacity);
    // Text ends at the first zero byte or at capacity. Example: capacity 10 holding "abc" then a
    // zero gives length 3.
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : capacity;
    return node.mask->Matches(std::string_view(text, length));
}

bool TorbFilterProgram::Evaluate(const TorbRecord* record) {
    const Node& root = m_nodes[0];
    // A root LIKE bound to an inline field skips Variant creation for each record entirely.
    if (root.fastField >= 0) return FastLike(root, record);
    const Variant value = Eval(0, record);
    // A null or empty result is not read as false. It raises, like a failed Null-to-Boolean
    // variant conversion.
    if (value.IsNullOrEmpty()) throw EVariantError(std::string(kSNullToBoolean));
    return value.AsBoolean();
}

Variant TorbFilterProgram::EvaluateFilterNode(std::size_t nodeOffset, const TorbRecord* record) {
    // Index -1 sorts before any real index at the same offset, so lower_bound lands on that
    // offset's pair if one exists.
    const auto found = std::lower_bound(m_byOffset.begin(), m_byOffset.end(),
                                        std::pair<std::size_t, int>(nodeOffset, -1));
    if (found == m_byOffset.end() || found->first != nodeOffset)
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return Eval(found->second, record);
}

Variant TorbFilterProgram::Eval(int index, const TorbRecord* record) {
    const Node& node = m_nodes[index];
    // Cached values include constant sub-trees and any node that was fully computed during
    // preparation.
    if (node.cached) return *node.cached;
    switch (node.cls) {
        case nodeField:
            if (node.op != canFIELD) FilterError(kSUnknownOperator, node.op);
            if (node.fieldHandle < 0) FilterError(kSFieldNotFound, node.fieldName);
            return m_reader.FilterFieldValue(node.fieldHandle, record);
        case nodeConst:
            // A constant node with another operator evaluates to an empty variant, not an error.
            if (node.op != canCONST) return Variant();
            return DecodeConstant(node);
        case nodeUnary:
            return EvalUnary(node, record);
        case nodeBinary:
            if (node.fastField >= 0) return Variant(FastLike(node, record));
            return EvalBinary(node, record);
        case nodeCompare:
            return EvalCompare(node, record);
        case nodeListElem:
            return EvalList(node, record);
        case nodeFunc:
            return EvalFunction(node, record);
        default:
            FilterError(kSClassOutOfRange, node.cls);
    }
}

Variant TorbFilterProgram::DecodeConstant(const Node& node) const {
    const std::uint8_t* bytes = m_buffer.data() + m_literalStart + node.constOffset;
    const std::size_t size = node.constSize;
    // Raises the damaged-buffer error when the declared constant size is smaller than the type
    // needs.
    auto need = [&](std::size_t width) {
        if (size < width) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    };
    switch (node.logType) {
        case fldZSTRING: {
            // The string stops at the first zero byte, or takes all size bytes when none is
            // present.
            const void* end = std::memchr(bytes, 0, size);
            const std::size_t length =
                end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes)
                    : size;
            return Variant(std::string(reinterpret_cast<const char*>(bytes), length));
        }
        case fldINT16:
            need(2);
            // Sign-extended: the word 0xFFFF gives -1, while fldUINT16 below gives 65535 for the
            // same bytes.
            return Variant(
                static_cast<std::int32_t>(static_cast<std::int16_t>(ReadFilterWord(bytes))));
        case fldINT32:
            need(4);
            return Variant(static_cast<std::int32_t>(ReadFilterLong(bytes)));
        case fldUINT16:
            need(2);
            return Variant(static_cast<std::int32_t>(ReadFilterWord(bytes)));
        case fldBOOL:
            need(2);
            return Variant(ReadFilterWord(bytes) != 0);
        case fldFLOAT: {
            need(8);
            double value = 0;
            std::memcpy(&value, bytes, sizeof value);
            return Variant(value);
        }
        case fldBCD:
        case fldFMTBCD: {
            need(34);
            TBcd bcd;
            std::memcpy(&bcd, bytes, sizeof bcd);
            return BCDToVariant(bcd);
        }
        case fldDATE: {
            need(4);
            TTimeStamp stamp;
            stamp.Date = static_cast<std::int32_t>(ReadFilterLong(bytes));
            return Variant::FromDateTime(TimeStampToDateTime(stamp));
        }
        case fldTIME:
            need(4);
            // Milliseconds since midnight divided by the milliseconds of a day give the day
            // fraction; half a day's milliseconds yields 0.5.
            return Variant::FromDateTime(static_cast<std::int32_t>(ReadFilterLong(bytes)) /
                                         double(kMSecsPerDay));
        case fldTIMESTAMP: {
            need(8);
            double msecs = 0;
            std::memcpy(&msecs, bytes, sizeof msecs);
            // The stored double is rounded to whole milliseconds before it is turned into a
            // timestamp.
            return Variant::FromDateTime(TimeStampToDateTime(MSecsToTimeStamp(std::round(msecs))));
        }
        case fldWIDESTRING:
        case fldGUID: {
            // The value bytes hold the UTF-16 text itself.
            std::u16string text(size / 2, u'\0');
            std::memcpy(text.data(), bytes, text.size() * 2);
            const std::size_t end = text.find(u'\0');
            if (end != std::u16string::npos) text.resize(end);
            return Variant(std::move(text));
        }
        case fldSQLTIMESTAMP: {
            need(16);
            TSQLTimeStamp stamp;
            std::int16_t year = 0;
            // The year is copied as a signed 16-bit value so negative years survive; the other
            // parts go through ReadFilterWord and ReadFilterLong.
            std::memcpy(&year, bytes, 2);
            stamp.Year = year;
            stamp.Month = ReadFilterWord(bytes + 2);
            stamp.Day = ReadFilterWord(bytes + 4);
            stamp.Hour = ReadFilterWord(bytes + 6);
            stamp.Minute = ReadFilterWord(bytes + 8);
            stamp.Second = ReadFilterWord(bytes + 10);
            stamp.Fractions = ReadFilterLong(bytes + 12);
            return Variant::FromDateTime(SQLTimeStampToDateTime(stamp));
        }
        default:
            FilterError(kSUnknownFieldType, node.logType);
    }
}

Variant TorbFilterProgram::EvalUnary(const Node& node, const TorbRecord* record) {
    const Variant operand = Eval(node.kids[0], record);
    switch (node.op) {
        case canISBLANK:
            return Variant(operand.IsNullOrEmpty());
        case canNOTBLANK:
            return Variant(!operand.IsNullOrEmpty());
        case canNOT:
            return VarNot(operand);
        case canMINUS:
            // Negation, UPPER and LOWER pass null through as Null, while ISBLANK and NOTBLANK turn
            // it into a boolean.
            return operand.IsNullOrEmpty() ? Variant::Null() : VarNeg(operand);
        case canUPPER:
            return operand.IsNullOrEmpty() ? Variant::Null()
                                           : Variant(AsciiUpper(operand.AsString()));
        case canLOWER:
            return operand.IsNullOrEmpty() ? Variant::Null()
                                           : Variant(AsciiLower(operand.AsString()));
        default:
            // An unknown unary operator yields an empty variant, which Evaluate rejects if it
            // reaches the root.
            return Variant();
    }
}

Variant TorbFilterProgram::EvalBinary(const Node& node, const TorbRecord* record) {
    const Variant left = Eval(node.kids[0], record);
    const Variant right = Eval(node.kids[1], record);
    const bool eitherNull = left.IsNullOrEmpty() || right.IsNullOrEmpty();
    switch (node.op) {
        case canEQ:
        case canNE:
        case canGT:
        case canLT:
        case canGE:
        case canLE: {
            // A comparison with a null side is false, not null, so NE against a null field is
            // false as well.
            if (eitherNull) return Variant(false);
            const int order = VarCompare(left, right);
            switch (node.op) {
                case canEQ:
                    return Variant(order == 0);
                case canNE:
                    return Variant(order != 0);
                case canGT:
                    return Variant(order > 0);
                case canLT:
                    return Variant(order < 0);
                case canGE:
                    return Variant(order >= 0);
                default:
                    return Variant(order <= 0);
            }
        }
        case canAND:
        case canOR:
            // AND and OR with a null side give false without looking at the other side's value.
            if (eitherNull) return Variant(false);
            return Variant(VarLogical(left, right, node.op == canAND));
        case canADD:
            return eitherNull ? Variant::Null() : VarAdd(left, right);
        case canSUB:
            return eitherNull ? Variant::Null() : VarSub(left, right);
        case canMUL:
            return eitherNull ? Variant::Null() : VarMul(left, right);
        case canDIV:
            return eitherNull ? Variant::Null() : VarDiv(left, right);
        case canMOD:
        case canREM:
            // MOD and REM are passed to VarMod even when a side is null; there is no null shortcut
            // here.
            return VarMod(left, right);
        case canLIKE: {
            if (eitherNull) return Variant(false);
            const std::string text = left.AsString();
            if (node.mask) return Variant(node.mask->Matches(text));
            // Without a prepared mask, the pattern is parsed again for each record.
            return Variant(TMask(right.AsString()).Matches(text));
        }
        case canIN: {
            if (eitherNull) return Variant(false);
            // A scalar right side is a plain equality test. An array is scanned up to its first
            // empty item, which acts as a terminator.
            if (!right.IsArray()) return Variant(VarCompare(left, right) == 0);
            for (const Variant& item : right.Items()) {
                if (item.IsEmpty()) break;
                if (VarCompare(left, item) == 0) return Variant(true);
            }
            return Variant(false);
        }
        default:
            FilterError(kSOperatorNotSupported, node.op);
    }
}

Variant TorbFilterProgram::EvalCompare(const Node& node, const TorbRecord* record) {
    const Variant field = Eval(node.kids[0], record);
    const Variant constant = Eval(node.kids[1], record);
    // Any null side makes the compare false, whatever the operator.
    if (field.IsNullOrEmpty() || constant.IsNullOrEmpty()) return Variant(false);
    if (node.op == canLIKE) {
        const std::string text = field.AsString();
        if (node.mask) return Variant(node.mask->Matches(text));
        std::string mask = constant.AsString();
        // Restores the "*" the compiler dropped, so the constant matches as a prefix.
        if (node.partialLength > 0) mask.push_back('*');
        return Variant(TMask(mask).Matches(text));
    }
    if (node.op != canEQ && node.op != canNE) FilterError(kSOperatorNotSupported, node.op);
    std::string a = field.AsString();
    std::string b = constant.AsString();
    if (node.caseInsensitive) {
        a = LocaleUpper(a);
        b = LocaleUpper(b);
    }
    if (node.partialLength > 0) {
        // Both sides are cut to partialLength characters. Example: length 3 turns "Smithers" and
        // "Smi" into "Smi" and "Smi", so EQ is true.
        a = std::string(Utf8CharPrefix(a, node.partialLength));
        b = std::string(Utf8CharPrefix(b, node.partialLength));
    }
    // Equality is flipped for NE: equal strings give true under EQ and false under NE.
    return Variant((a == b) == (node.op == canEQ));
}

Variant TorbFilterProgram::EvalList(const Node& node, const TorbRecord* record) {
    if (node.op != canLISTELEM) FilterError(kSOperatorNotSupported, node.op);
    // A one-element list evaluates to its single value, converted by StringOrNull, and not to an
    // array.
    if (node.kids[1] < 0) return StringOrNull(Eval(node.kids[0], record));
    std::vector<Variant> items;
    for (const Node* element = &node; element != nullptr;
         element = element->kids[1] >= 0 ? &m_nodes[element->kids[1]] : nullptr) {
        if (element != &node && element->op != canLISTELEM)
            FilterError(kSOperatorNotSupported, element->op);
        Variant value = Eval(element->kids[0], record);
        if (value.IsArray()) {
            // Nested arrays are spliced in up to their first empty item. Example: (1, (2, 3))
            // becomes [1, 2, 3].
            for (const Variant& item : value.Items()) {
                if (item.IsEmpty()) break;
                items.push_back(item);
            }
        } else {
            items.push_back(std::move(value));
        }
    }
    return Variant::Array(std::move(items));
}

Variant TorbFilterProgram::EvalFunction(const Node& node, const TorbRecord* record) {
    if (node.op != canFUNC) FilterError(kSOperatorNotSupported, node.op);
    // A function without an argument receives an empty variant.
    const Variant arg = node.kids[0] >= 0 ? Eval(node.kids[0], record) : Variant();
    return CallFilterFunction(node.functionName, arg);
}

}  // namespace scrivello
