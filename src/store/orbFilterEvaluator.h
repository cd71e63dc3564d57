#pragma once
// The filter evaluator: walks a compiled filter buffer (db/FilterNodes.h) for one record
// at a time. A TorbFilterProgram is built once per compiled filter; it resolves the field
// names, computes the constant sub-expressions that cannot fail (UPPER of a search
// pattern, for instance) and parses constant LIKE masks, so that testing a record costs
// only what depends on the record. Results and errors are those of a plain walk of the
// buffer: a sub-expression that fails is evaluated, and fails, at every record.
// Errors are EMemTableFilterError, EMaskException, EVariantError or EConvertError.
// The program owns its buffer; the field reader must outlive it. Single-threaded.
//
//   TorbFilterProgram program(std::move(buffer), reader);
//   bool shown = program.Evaluate(record);

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "db/FilterNodes.h"
#include "db/MaskMatch.h"
#include "db/Variant.h"
#include "store/orbRecord.h"

namespace scrivello {

class TorbCommon;

// How the evaluator reaches a table's field values.
class TorbFilterFieldReader {
  public:
    virtual ~TorbFilterFieldReader() = default;
    // A handle (0 or more) for the field of that name, -1 when the table has none.
    virtual int FindFilterField(std::string_view name) = 0;
    // The field's value for the record under test (null when the field is null).
    virtual Variant FilterFieldValue(int handle, const TorbRecord* record) = 0;
    // For a string field kept in its fixed slot (a null marker, then up to size bytes ended
    // by a zero byte) or in a variable-length block that holds its text as it is: where its
    // text is read directly. Layout null for any other field.
    struct InlineText {
        const TorbRecordLayout* layout = nullptr;
        int fieldNo = 0;
        int size = 0;
        // Set when the text lies in a variable-length block: the store that resolves it.
        const TorbCommon* varStore = nullptr;
    };
    virtual InlineText FilterInlineText(int handle) = 0;
};

class TorbFilterProgram {
  public:
    // REQUIRES: buffer was made by CompileFilterExpression (a malformed buffer raises
    // EMemTableFilterError here).
    TorbFilterProgram(TFilterBuffer buffer, TorbFilterFieldReader& reader);
    ~TorbFilterProgram();
    TorbFilterProgram(const TorbFilterProgram&) = delete;
    TorbFilterProgram& operator=(const TorbFilterProgram&) = delete;

    const TFilterBuffer& Buffer() const { return m_buffer; }

    // True exactly when the expression's value for the record is a non-zero boolean.
    bool Evaluate(const TorbRecord* record);
    // The value of the node at nodeOffset (relative to the node area) for the record.
    Variant EvaluateFilterNode(std::size_t nodeOffset, const TorbRecord* record);

  private:
    struct Node;

    int Prepare(std::size_t offset, std::size_t parentOffset, bool isRoot);
    void PrepareConstants(int index);
    void PrepareFastLike(int index);
    Variant Eval(int index, const TorbRecord* record);
    Variant EvalUnary(const Node& node, const TorbRecord* record);
    Variant EvalBinary(const Node& node, const TorbRecord* record);
    Variant EvalCompare(const Node& node, const TorbRecord* record);
    Variant EvalList(const Node& node, const TorbRecord* record);
    Variant EvalFunction(const Node& node, const TorbRecord* record);
    Variant DecodeConstant(const Node& node) const;
    bool FastLike(const Node& node, const TorbRecord* record) const;

    const std::uint8_t* At(std::size_t absolute, std::size_t width) const;
    std::string_view LiteralText(std::size_t literalOffset) const;

    TFilterBuffer m_buffer;
    TorbFilterFieldReader& m_reader;
    std::size_t m_literalStart = 0;
    std::vector<Node> m_nodes;
    std::vector<std::pair<std::size_t, int>> m_byOffset;  // node offset -> index, sorted
};

}  // namespace scrivello
