#pragma once
// The filter evaluator: walks a compiled filter buffer (db/FilterNodes.h) for one record
// at a time. A TFilterProgram is built once per compiled filter; it resolves the field
// names, computes the constant sub-expressions that cannot fail (UPPER of a search
// pattern, for instance) and parses constant LIKE masks, so that testing a record costs
// only what depends on the record. Results and errors are those of a plain walk of the
// buffer: a sub-expression that fails is evaluated, and fails, at every record.
// Errors are EMemTableFilterError, EMaskException, EVariantError or EConvertError.
// The program owns its buffer; the field reader must outlive it. Single-threaded.
//
//   TFilterProgram program(std::move(buffer), reader);
//   bool shown = program.Evaluate(record);

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "db/FilterNodes.h"
#include "db/Mask.h"
#include "db/Variant.h"
#include "store/Record.h"

namespace scrivello {

class TorbCommon;

// How the evaluator reaches a table's field values.
class TFilterFieldReader {
  public:
    virtual ~TFilterFieldReader() = default;
    // A handle (0 or more) for the field of that name, -1 when the table has none.
    virtual int FindFilterField(std::string_view name) = 0;
    // The field's value for the record under test (null when the field is null).
    virtual TVariant FilterFieldValue(int handle, const TRecord* record) = 0;
    // For a string field kept in its fixed slot (a null marker, then up to size bytes ended
    // by a zero byte) or in a variable-length block that holds its text as it is: where its
    // text is read directly. Layout null for any other field.
    struct TInlineText {
        const TRecordLayout* Layout = nullptr;
        int FieldNo = 0;
        int size = 0;
        // Set when the text lies in a variable-length block: the store that resolves it.
        const TorbCommon* VarStore = nullptr;
    };
    virtual TInlineText FilterInlineText(int handle) = 0;
};

class TFilterProgram {
  public:
    // REQUIRES: buffer was made by CompileFilterExpression (a malformed buffer raises
    // EMemTableFilterError here).
    TFilterProgram(TFilterBuffer buffer, TFilterFieldReader& reader);
    ~TFilterProgram();
    TFilterProgram(const TFilterProgram&) = delete;
    TFilterProgram& operator=(const TFilterProgram&) = delete;

    const TFilterBuffer& Buffer() const { return m_buffer; }

    // True exactly when the expression's value for the record is a non-zero boolean.
    bool Evaluate(const TRecord* record);
    // The value of the node at nodeOffset (relative to the node area) for the record.
    TVariant EvaluateFilterNode(std::size_t nodeOffset, const TRecord* record);

  private:
    struct TNode;

    int Prepare(std::size_t offset, std::size_t parentOffset, bool isRoot);
    void PrepareConstants(int index);
    void PrepareFastLike(int index);
    TVariant Eval(int index, const TRecord* record);
    TVariant EvalUnary(const TNode& node, const TRecord* record);
    TVariant EvalBinary(const TNode& node, const TRecord* record);
    TVariant EvalCompare(const TNode& node, const TRecord* record);
    TVariant EvalList(const TNode& node, const TRecord* record);
    TVariant EvalFunction(const TNode& node, const TRecord* record);
    TVariant DecodeConstant(const TNode& node) const;
    bool FastLike(const TNode& node, const TRecord* record) const;

    const std::uint8_t* At(std::size_t absolute, std::size_t width) const;
    std::string_view LiteralText(std::size_t literalOffset) const;

    TFilterBuffer m_buffer;
    TFilterFieldReader& m_reader;
    std::size_t m_literalStart = 0;
    std::vector<TNode> m_nodes;
    std::vector<std::pair<std::size_t, int>> m_byOffset;  // node offset -> index, sorted
};

}  // namespace scrivello
