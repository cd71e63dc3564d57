#pragma once
// Index definitions: name, fields (names separated by ';'), options, and the optional lists of
// descending and case-insensitive fields. An TIndexDefs collection owns its definitions
// (TDefCollection).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DefCollection.h"
#include "db/SmallSet.h"

namespace scrivello {

enum TIndexOption : std::uint8_t {
    ixPrimary,
    ixUnique,
    ixDescending,
    ixCaseInsensitive,
    ixExpression,
    ixNonMaintained
};
using TIndexOptions = TSmallSet<TIndexOption>;

class TIndexDef {
  public:
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Fields() const { return m_fields; }
    void SetFields(std::string fields) { m_fields = std::move(fields); }
    TIndexOptions Options() const { return m_options; }
    void SetOptions(TIndexOptions options) { m_options = options; }
    const std::string& DescFields() const { return m_descFields; }
    void SetDescFields(std::string fields) { m_descFields = std::move(fields); }
    const std::string& CaseInsFields() const { return m_caseInsFields; }
    void SetCaseInsFields(std::string fields) { m_caseInsFields = std::move(fields); }
    const std::string& Expression() const { return m_expression; }
    void SetExpression(std::string expression) { m_expression = std::move(expression); }
    // The name, or "<Primary>" for an unnamed primary index.
    std::string DisplayName() const;
    void Assign(const TIndexDef& source);

  private:
    std::string m_name;
    std::string m_fields;
    TIndexOptions m_options;
    std::string m_descFields;
    std::string m_caseInsFields;
    std::string m_expression;
};

class TIndexDefs : public TDefCollection<TIndexDef> {
  public:
    TIndexDefs() = default;

    // Adds a definition. An existing name (case-insensitive, not empty) raises EDatabaseError
    // "Duplicate name '%s' in TIndexDefs".
    TIndexDef& Add(std::string_view name, std::string_view fields, TIndexOptions options = {});
    TIndexDef& AddIndexDef();
    // The definition of that name (case-insensitive), or null.
    TIndexDef* FindIndex(std::string_view name) const { return FindByName(name); }
    // The definition of that name; EDatabaseError "Index '%s' not found" when absent.
    TIndexDef& Find(std::string_view name) const;
    void Assign(const TIndexDefs& source);
};

}  // namespace scrivello
