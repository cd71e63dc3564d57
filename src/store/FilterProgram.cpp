/*
 * Compiles a filter expression buffer into a tree of nodes and evaluates that tree against
 * records. The buffer holds a header, the node area (offsets counted from the header's end) and a
 * literal area that starts at the offset stored in the header. The constructor walks the tree from
 * the root at offset 0 into m_nodes, with children linked by index, and computes every
 * record-independent subtree once. It also prepares LIKE masks and a fast path that matches a
 * field's inline text straight from the record. Evaluate then runs per record, and
 * EvaluateFilterNode finds any node by its buffer offset through the sorted m_byOffset.
 */
#include "store/FilterProgram.h"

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

[[noreturn]] void FilterError(std::string_view pattern, std::int64_t number) {
    throw EMemTableFilterError(FormatMessage(pattern, {std::to_string(number)}));
}

[[noreturn]] void FilterError(std::string_view pattern, std::string_view text) {
    throw EMemTableFilterError(FormatMessage(pattern, {text}));
}

}  // namespace

struct TFilterProgram::TNode {
    std::size_t Offset = 0;
    std::uint32_t Cls = 0;
    std::uint32_t Op = 0;
    // Indexes into m_nodes; -1 means no child.
    int Kids[2] = {-1, -1};  // unary: operand; binary, compare: left/field, right/constant;
                             // function: first list element; list element: element, next
    std::uint16_t CaseInsensitive = 0;
    std::uint16_t PartialLength = 0;
    // Field nodes.
    std::string FieldName;
    // The reader's handle for FieldName, or -1 when the reader does not know the field; that case
    // raises only when the node is evaluated.
    int FieldHandle = -1;
    TFilterFieldReader::TInlineText InlineText;
    // Function nodes: the upper-cased name.
    std::string FunctionName;
    // Constant nodes: logical type, size, literal offset.
    std::uint16_t LogType = 0;
    std::uint16_t ConstSize = 0;
    std::uint16_t ConstOffset = 0;
    // What does not change between records.
    bool DependsOnRecord = false;
    // Set when the value was computed once at preparation; Eval then returns it for every record.
    std::optional<TVariant> Cached;
    std::unique_ptr<TMask> Mask;  // LIKE with a constant mask
    // Index of the field node whose text FastLike matches, or -1 when the LIKE goes through normal
    // evaluation.
    int FastField = -1;           // LIKE read straight from this field node's text
};

TFilterProgram::TFilterProgram(TFilterBuffer buffer, TFilterFieldReader& reader)
    : m_buffer(std::move(buffer)), m_reader(reader) {
    m_literalStart = ReadFilterWord(At(kFilterOffLiteralStart, 2));
    // The literal area must start after the header and at least one node header, and it must not
    // lie past the buffer's end.
    if (m_literalStart < kFilterHeaderSize + kFilterNodeHeaderSize ||
        m_literalStart > m_buffer.size())
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    // The root sits at node offset 0. The pairs are sorted afterwards so that EvaluateFilterNode
    // can binary-search them.
    Prepare(0, 0, true);
    std::sort(m_byOffset.begin(), m_byOffset.end());
}

TFilterProgram::~TFilterProgram() = default;

// Every raw read of the buffer passes through this bounds check, so a truncated buffer raises
// instead of being read past its end.
const std::uint8_t* TFilterProgram::At(std::size_t absolute, std::size_t width) const {
    if (absolute + width > m_buffer.size())
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return m_buffer.data() + absolute;
}

// Literal texts are zero-terminated. A text that reaches the buffer's end with no zero counts as
// damage.
std::string_view TFilterProgram::LiteralText(std::size_t literalOffset) const {
    const std::size_t start = m_literalStart + literalOffset;
    if (start >= m_buffer.size()) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    const void* end = std::memchr(m_buffer.data() + start, 0, m_buffer.size() - start);
    if (end == nullptr) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return {reinterpret_cast<const char*>(m_buffer.data() + start),
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) -
                                     (m_buffer.data() + start))};
}

// Reads the node at offset and, below it, its children. A child always lies after its
// parent, which keeps a damaged buffer from looping.
int TFilterProgram::Prepare(std::size_t offset, std::size_t parentOffset, bool isRoot) {
    // Children must have strictly greater offsets than their parent. Because offsets grow, the
    // recursion ends even when the buffer's links form a cycle.
    if (!isRoot && offset <= parentOffset) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    const std::size_t at = kFilterHeaderSize + offset;
    // Kept by value and pushed only after its fields are read, because the recursive calls below
    // append to m_nodes and may move its elements.
    TNode node;
    node.Offset = offset;
    node.Cls = ReadFilterLong(At(at, 4));
    node.Op = ReadFilterLong(At(at + 4, 4));
    auto operand = [&](int i) { return ReadFilterWord(At(at + kFilterNodeHeaderSize + 2 * i, 2)); };
    std::size_t childOffsets[2] = {0, 0};
    int childCount = 0;
    bool optionalSecond = false;
    switch (node.Cls) {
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
            // Compare nodes carry four operands: the case-insensitivity flag, the partial length,
            // then the field and constant child offsets.
            node.CaseInsensitive = operand(0);
            node.PartialLength = operand(1);
            childOffsets[0] = operand(2);
            childOffsets[1] = operand(3);
            childCount = 2;
            break;
        case nodeField:
            if (node.Op == canFIELD) {
                node.FieldName = std::string(LiteralText(operand(1)));
                node.FieldHandle = m_reader.FindFilterField(node.FieldName);
                if (node.FieldHandle >= 0)
                    node.InlineText = m_reader.FilterInlineText(node.FieldHandle);
            }
            node.DependsOnRecord = true;
            break;
        case nodeConst:
            if (node.Op == canCONST) {
                node.LogType = operand(0);
                node.ConstSize = operand(1);
                node.ConstOffset = operand(2);
                // Checks once that the constant's bytes lie inside the buffer, so DecodeConstant
                // can read them without further bounds checks.
                At(m_literalStart + node.ConstOffset, node.ConstSize);
            }
            break;
        case nodeFunc:
            node.FunctionName = AsciiUpper(std::string(LiteralText(operand(0))));
            node.DependsOnRecord = node.FunctionName == "GETDATE";
            // An offset of 0 here means the function has no argument list.
            if (operand(1) != 0) {
                childOffsets[0] = operand(1);
                childCount = 1;
            }
            break;
        case nodeListElem:
            childOffsets[0] = operand(0);
            childOffsets[1] = operand(1);
            childCount = 2;
            // A list element whose second offset is 0 ends the list, so that child is not
            // followed.
            optionalSecond = true;
            break;
        default:
            node.DependsOnRecord = true;  // raises at each evaluation
            break;
    }
    const int index = static_cast<int>(m_nodes.size());
    // The node is pushed before its children, so a parent's index is always lower than its
    // children's and the root's index is 0.
    m_nodes.push_back(std::move(node));
    m_byOffset.emplace_back(offset, index);
    for (int i = 0; i < childCount; ++i) {
        if (i == 1 && optionalSecond && childOffsets[1] == 0) break;
        const int child = Prepare(childOffsets[i], offset, false);
        // Accessed through m_nodes again, because the recursion may have moved the vector's
        // storage.
        m_nodes[index].Kids[i] = child;
        if (m_nodes[child].DependsOnRecord) m_nodes[index].DependsOnRecord = true;
    }
    // Run after the children are prepared, so cached child values exist when this node is computed
    // or checked for a constant mask.
    PrepareConstants(index);
    PrepareFastLike(index);
    return index;
}

// Computes a node that does not depend on the record once; a node whose computation fails
// is left to fail again at every record.
void TFilterProgram::PrepareConstants(int index) {
    TNode& node = m_nodes[index];
    if (node.DependsOnRecord) return;
    try {
        // A null record is safe here: no node in this subtree reads a field, because field nodes
        // always depend on the record.
        TVariant value = Eval(index, nullptr);
        // Cached stays empty on failure, so Eval computes again and raises the same error for each
        // record.
        m_nodes[index].Cached = std::move(value);
    } catch (const std::exception&) {
    }
}

void TFilterProgram::PrepareFastLike(int index) {
    TNode& node = m_nodes[index];
    const bool binaryLike = node.Cls == nodeBinary && node.Op == canLIKE;
    const bool compareLike = node.Cls == nodeCompare && node.Op == canLIKE;
    if (!binaryLike && !compareLike) return;
    const TNode& right = m_nodes[node.Kids[1]];
    // Needs a constant, non-null mask. A null mask makes LIKE false and is left to normal
    // evaluation.
    if (!right.Cached || right.Cached->IsNullOrEmpty()) return;
    try {
        std::string mask = right.Cached->AsString();
        // A compare node has lost the final "*" of its constant; it matches as a prefix.
        if (compareLike && node.PartialLength > 0) mask.push_back('*');
        node.Mask = std::make_unique<TMask>(mask);
    } catch (const std::exception&) {
        // A mask that cannot be built leaves both Mask and FastField unset; evaluation then builds
        // it again and raises there.
        return;
    }
    // UPPER and LOWER of the text do not change a match, which folds "a" to "z" anyway.
    int left = node.Kids[0];
    for (;;) {
        const TNode& n = m_nodes[left];
        if (n.Cls == nodeUnary && (n.Op == canUPPER || n.Op == canLOWER)) {
            left = n.Kids[0];
            continue;
        }
        // The function form is skipped only when its list has exactly one element (no next
        // element); any other argument list stops the walk.
        if (binaryLike && n.Cls == nodeFunc && n.Op == canFUNC &&
            (n.FunctionName == "UPPER" || n.FunctionName == "LOWER") && n.Kids[0] >= 0) {
            const TNode& list = m_nodes[n.Kids[0]];
            if (list.Op != canLISTELEM || list.Kids[1] >= 0) return;
            left = list.Kids[0];
            continue;
        }
        break;
    }
    const TNode& field = m_nodes[left];
    // The fast path is set only when the reader gives an inline text layout for the field.
    // Otherwise Mask alone speeds the match.
    if (field.Cls == nodeField && field.Op == canFIELD && field.InlineText.Layout != nullptr)
        node.FastField = left;
}

bool TFilterProgram::FastLike(const TNode& node, const TRecord* record) const {
    const TNode& field = m_nodes[node.FastField];
    const std::uint8_t* slot = field.InlineText.Layout->FieldSlot(record, field.InlineText.FieldNo);
    // A missing slot, or a zero first byte, makes LIKE false, just as a null field does in
    // EvalBinary and EvalCompare.
    if (slot == nullptr || slot[0] == 0) return false;
    const char* text = reinterpret_cast<const char*>(slot + 1);
    // The text follows the first byte, and the field's inline size bounds how far it is read.
    std::size_t capacity = static_cast<std::size_t>(field.InlineText.size);
    if (field.InlineText.VarStore != nullptr) {
        const TVarBlock* block =
            field.InlineText.VarStore->ResolveVarBlock(record, field.InlineText.FieldNo);
        // A missing or empty variable block is matched as empty text, so a mask such as "*" still
        // matches.
        if (block == nullptr || block->Size <= 0) return node.Mask->Matches(std::string_view());
        text = reinterpret_cast<const char*>(block->Data());
        capacity = std::min(capacity, static_cast<std::size_t>(block->Size));
    }
    // The text ends at its first zero byte or at the capacity, whichever comes first.
    const void* end = std::memchr(text, 0, capacity);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : capacity;
    return node.Mask->Matches(std::string_view(text, length));
}

bool TFilterProgram::Evaluate(const TRecord* record) {
    const TNode& root = m_nodes[0];
    // A root LIKE with a fast field skips Eval and variant building altogether.
    if (root.FastField >= 0) return FastLike(root, record);
    const TVariant value = Eval(0, record);
    // A null result raises the error that converting null to a boolean raises; it is not taken as
    // false.
    if (value.IsNullOrEmpty()) throw EVariantError(std::string(kSNullToBoolean));
    return value.AsBoolean();
}

TVariant TFilterProgram::EvaluateFilterNode(std::size_t nodeOffset, const TRecord* record) {
    // Pairing the offset with -1 sorts before any real index, so lower_bound lands on the entry
    // for that offset if it exists.
    const auto found = std::lower_bound(m_byOffset.begin(), m_byOffset.end(),
                                        std::pair<std::size_t, int>(nodeOffset, -1));
    if (found == m_byOffset.end() || found->first != nodeOffset)
        throw EMemTableFilterError(std::string(kSDamagedBuffer));
    return Eval(found->second, record);
}

TVariant TFilterProgram::Eval(int index, const TRecord* record) {
    const TNode& node = m_nodes[index];
    // Cached nodes return a copy of their value, which is why Eval results are values and not
    // references.
    if (node.Cached) return *node.Cached;
    switch (node.Cls) {
        case nodeField:
            if (node.Op != canFIELD) FilterError(kSUnknownOperator, node.Op);
            if (node.FieldHandle < 0) FilterError(kSFieldNotFound, node.FieldName);
            return m_reader.FilterFieldValue(node.FieldHandle, record);
        case nodeConst:
            // A constant node with another operator evaluates to an empty value.
            if (node.Op != canCONST) return TVariant();
            return DecodeConstant(node);
        case nodeUnary:
            return EvalUnary(node, record);
        case nodeBinary:
            // A nested LIKE with a fast field is answered from the record's text directly.
            if (node.FastField >= 0) return TVariant(FastLike(node, record));
            return EvalBinary(node, record);
        case nodeCompare:
            return EvalCompare(node, record);
        case nodeListElem:
            return EvalList(node, record);
        case nodeFunc:
            return EvalFunction(node, record);
        default:
            FilterError(kSClassOutOfRange, node.Cls);
    }
}

TVariant TFilterProgram::DecodeConstant(const TNode& node) const {
    // Bounds were checked by Prepare, so only the declared size is checked here against each
    // type's width.
    const std::uint8_t* bytes = m_buffer.data() + m_literalStart + node.ConstOffset;
    const std::size_t size = node.ConstSize;
    auto need = [&](std::size_t width) {
        if (size < width) throw EMemTableFilterError(std::string(kSDamagedBuffer));
    };
    switch (node.LogType) {
        case fldZSTRING: {
            const void* end = std::memchr(bytes, 0, size);
            const std::size_t length =
                end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes)
                    : size;
            return TVariant(std::string(reinterpret_cast<const char*>(bytes), length));
        }
        // INT16 values are sign-extended, while UINT16 values below are zero-extended, so the word
        // 0xFFFF gives -1 and 65535 respectively.
        case fldINT16:
            need(2);
            return TVariant(
                static_cast<std::int32_t>(static_cast<std::int16_t>(ReadFilterWord(bytes))));
        case fldINT32:
            need(4);
            return TVariant(static_cast<std::int32_t>(ReadFilterLong(bytes)));
        case fldUINT16:
            need(2);
            return TVariant(static_cast<std::int32_t>(ReadFilterWord(bytes)));
        case fldBOOL:
            need(2);
            return TVariant(ReadFilterWord(bytes) != 0);
        case fldFLOAT: {
            need(8);
            double value = 0;
            // The double is copied as raw bytes in the machine's own order, unlike the words read
            // through ReadFilterWord.
            std::memcpy(&value, bytes, sizeof value);
            return TVariant(value);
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
            return TVariant::FromDateTime(TimeStampToDateTime(stamp));
        }
        case fldTIME:
            need(4);
            // TIME holds milliseconds since midnight, so dividing by the milliseconds per day
            // gives the fraction of a day; 43200000 gives 0.5.
            return TVariant::FromDateTime(static_cast<std::int32_t>(ReadFilterLong(bytes)) /
                                          double(kMSecsPerDay));
        case fldTIMESTAMP: {
            need(8);
            double msecs = 0;
            std::memcpy(&msecs, bytes, sizeof msecs);
            // TIMESTAMP holds milliseconds as a double, rounded to a whole count before
            // conversion.
            return TVariant::FromDateTime(TimeStampToDateTime(MSecsToTimeStamp(std::round(msecs))));
        }
        case fldWIDESTRING:
        case fldGUID: {
            // The value bytes hold the UTF-16 text itself.
            std::u16string text(size / 2, u'\0');
            std::memcpy(text.data(), bytes, text.size() * 2);
            const std::size_t end = text.find(u'\0');
            if (end != std::u16string::npos) text.resize(end);
            return TVariant(std::move(text));
        }
        case fldSQLTIMESTAMP: {
            // Layout: a signed year in 2 bytes, then month, day, hour, minute and second as words
            // from byte 2 to byte 10, and fractions as a long at byte 12.
            need(16);
            TSQLTimeStamp stamp;
            std::int16_t year = 0;
            std::memcpy(&year, bytes, 2);
            stamp.Year = year;
            stamp.Month = ReadFilterWord(bytes + 2);
            stamp.Day = ReadFilterWord(bytes + 4);
            stamp.Hour = ReadFilterWord(bytes + 6);
            stamp.Minute = ReadFilterWord(bytes + 8);
            stamp.Second = ReadFilterWord(bytes + 10);
            stamp.Fractions = ReadFilterLong(bytes + 12);
            return TVariant::FromDateTime(SQLTimeStampToDateTime(stamp));
        }
        default:
            FilterError(kSUnknownFieldType, node.LogType);
    }
}

TVariant TFilterProgram::EvalUnary(const TNode& node, const TRecord* record) {
    const TVariant operand = Eval(node.Kids[0], record);
    switch (node.Op) {
        case canISBLANK:
            // ISBLANK and NOTBLANK are the only unary operators that turn null into a boolean; the
            // rest keep null as null.
            return TVariant(operand.IsNullOrEmpty());
        case canNOTBLANK:
            return TVariant(!operand.IsNullOrEmpty());
        case canNOT:
            return VarNot(operand);
        case canMINUS:
            return operand.IsNullOrEmpty() ? TVariant::Null() : VarNeg(operand);
        case canUPPER:
            return operand.IsNullOrEmpty() ? TVariant::Null()
                                           : TVariant(AsciiUpper(operand.AsString()));
        case canLOWER:
            return operand.IsNullOrEmpty() ? TVariant::Null()
                                           : TVariant(AsciiLower(operand.AsString()));
        default:
            // Unknown unary operators give an empty value instead of raising.
            return TVariant();
    }
}

TVariant TFilterProgram::EvalBinary(const TNode& node, const TRecord* record) {
    const TVariant left = Eval(node.Kids[0], record);
    const TVariant right = Eval(node.Kids[1], record);
    // Both sides are always evaluated before the operator is chosen, so AND and OR do not
    // short-circuit.
    const bool eitherNull = left.IsNullOrEmpty() || right.IsNullOrEmpty();
    switch (node.Op) {
        case canEQ:
        case canNE:
        case canGT:
        case canLT:
        case canGE:
        case canLE: {
            // A comparison with null is false, never null, so NOT (a = null) is true.
            if (eitherNull) return TVariant(false);
            const int order = VarCompare(left, right);
            switch (node.Op) {
                case canEQ:
                    return TVariant(order == 0);
                case canNE:
                    return TVariant(order != 0);
                case canGT:
                    return TVariant(order > 0);
                case canLT:
                    return TVariant(order < 0);
                case canGE:
                    return TVariant(order >= 0);
                default:
                    return TVariant(order <= 0);
            }
        }
        case canAND:
        case canOR:
            // AND and OR with a null side give false, even for OR with a true side.
            if (eitherNull) return TVariant(false);
            return TVariant(VarLogical(left, right, node.Op == canAND));
        case canADD:
            return eitherNull ? TVariant::Null() : VarAdd(left, right);
        case canSUB:
            return eitherNull ? TVariant::Null() : VarSub(left, right);
        case canMUL:
            return eitherNull ? TVariant::Null() : VarMul(left, right);
        case canDIV:
            return eitherNull ? TVariant::Null() : VarDiv(left, right);
        case canMOD:
        case canREM:
            // VarMod handles null sides itself and raises on a zero divisor.
            return VarMod(left, right);
        case canLIKE: {
            if (eitherNull) return TVariant(false);
            const std::string text = left.AsString();
            if (node.Mask) return TVariant(node.Mask->Matches(text));
            // Without a prepared mask, the mask is built again for each record from the right-hand
            // value.
            return TVariant(TMask(right.AsString()).Matches(text));
        }
        case canIN: {
            if (eitherNull) return TVariant(false);
            if (!right.IsArray()) return TVariant(VarCompare(left, right) == 0);
            for (const TVariant& item : right.Items()) {
                // An empty item ends the list of values.
                if (item.IsEmpty()) break;
                if (VarCompare(left, item) == 0) return TVariant(true);
            }
            return TVariant(false);
        }
        default:
            FilterError(kSOperatorNotSupported, node.Op);
    }
}

TVariant TFilterProgram::EvalCompare(const TNode& node, const TRecord* record) {
    const TVariant field = Eval(node.Kids[0], record);
    const TVariant constant = Eval(node.Kids[1], record);
    // Compare nodes support only LIKE, EQ and NE, and any null side makes them false.
    if (field.IsNullOrEmpty() || constant.IsNullOrEmpty()) return TVariant(false);
    if (node.Op == canLIKE) {
        const std::string text = field.AsString();
        if (node.Mask) return TVariant(node.Mask->Matches(text));
        std::string mask = constant.AsString();
        // A partial LIKE matches as a prefix by appending "*"; this repeats what PrepareFastLike
        // does for constant masks.
        if (node.PartialLength > 0) mask.push_back('*');
        return TVariant(TMask(mask).Matches(text));
    }
    if (node.Op != canEQ && node.Op != canNE) FilterError(kSOperatorNotSupported, node.Op);
    std::string a = field.AsString();
    std::string b = constant.AsString();
    if (node.CaseInsensitive) {
        a = LocaleUpper(a);
        b = LocaleUpper(b);
    }
    // Compares only the first PartialLength characters after any case folding. With length 3,
    // "Scrivello" equals "Scr".
    if (node.PartialLength > 0) {
        a = std::string(Utf8CharPrefix(a, node.PartialLength));
        b = std::string(Utf8CharPrefix(b, node.PartialLength));
    }
    // For NE, this is true exactly when the texts differ.
    return TVariant((a == b) == (node.Op == canEQ));
}

TVariant TFilterProgram::EvalList(const TNode& node, const TRecord* record) {
    if (node.Op != canLISTELEM) FilterError(kSOperatorNotSupported, node.Op);
    // A list of one element gives that element as text, or null, instead of an array, so a
    // one-argument function receives the plain value.
    if (node.Kids[1] < 0) return StringOrNull(Eval(node.Kids[0], record));
    std::vector<TVariant> items;
    for (const TNode* element = &node; element != nullptr;
         element = element->Kids[1] >= 0 ? &m_nodes[element->Kids[1]] : nullptr) {
        if (element != &node && element->Op != canLISTELEM)
            FilterError(kSOperatorNotSupported, element->Op);
        TVariant value = Eval(element->Kids[0], record);
        // Nested arrays are flattened into the list, up to their first empty item.
        if (value.IsArray()) {
            for (const TVariant& item : value.Items()) {
                if (item.IsEmpty()) break;
                items.push_back(item);
            }
        } else {
            items.push_back(std::move(value));
        }
    }
    return TVariant::Array(std::move(items));
}

TVariant TFilterProgram::EvalFunction(const TNode& node, const TRecord* record) {
    if (node.Op != canFUNC) FilterError(kSOperatorNotSupported, node.Op);
    // A function without arguments receives an empty value, which GETDATE ignores.
    const TVariant arg = node.Kids[0] >= 0 ? Eval(node.Kids[0], record) : TVariant();
    return CallFilterFunction(node.FunctionName, arg);
}

}  // namespace scrivello
