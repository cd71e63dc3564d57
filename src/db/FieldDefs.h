#pragma once
// Field definitions: the ordered description of a data set's columns (name, type, size,
// precision, attributes, children for ftADT and ftArray). A TFieldDefs collection owns its
// definitions (TDefCollection); references to them stay valid until they are removed or the
// collection cleared.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DefCollection.h"
#include "db/FieldTypes.h"
#include "db/SmallSet.h"

namespace scrivello {

enum TFieldAttribute : std::uint8_t {
    faHiddenCol,
    faReadonly,
    faRequired,
    faLink,
    faUnNamed,
    faFixed
};
using TFieldAttributes = TSmallSet<TFieldAttribute>;

class TFieldDefs;

class TFieldDef {
  public:
    explicit TFieldDef(TFieldDefs* owner);
    ~TFieldDef();
    TFieldDef(const TFieldDef&) = delete;
    TFieldDef& operator=(const TFieldDef&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // The name, which is how a definition introduces itself in messages.
    const std::string& DisplayName() const { return m_name; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType type) { m_dataType = type; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    TFieldAttributes Attributes() const { return m_attributes; }
    void SetAttributes(TFieldAttributes attributes) { m_attributes = attributes; }
    bool Required() const { return m_attributes.Contains(faRequired); }
    void SetRequired(bool required) { m_attributes.Set(faRequired, required); }
    bool InternalCalcField() const { return m_internalCalc; }
    void SetInternalCalcField(bool on) { m_internalCalc = on; }

    // Children (ftADT members, or the one element definition of an ftArray).
    TFieldDefs& ChildDefs();
    const TFieldDefs& ChildDefs() const;
    bool HasChildDefs() const;
    TFieldDefs* Collection() const { return m_owner; }
    // Position in the owning collection.
    int Index() const;
    // Copies name, type, size, precision, attributes, internal-calculated flag and children.
    void Assign(const TFieldDef& source);

  private:
    TFieldDefs* m_owner;
    std::string m_name;
    TFieldType m_dataType = ftUnknown;
    int m_size = 0;
    int m_precision = 0;
    TFieldAttributes m_attributes;
    bool m_internalCalc = false;
    std::unique_ptr<TFieldDefs> m_children;
};

class TFieldDefs : public TDefCollection<TFieldDef> {
  public:
    explicit TFieldDefs(TFieldDef* parentDef = nullptr) : m_parentDef(parentDef) {}

    // Adds a definition at the end. An existing name (compared case-insensitively) raises
    // EDatabaseError "Duplicate name '%s' in TFieldDefs" unless the name is empty.
    TFieldDef& Add(std::string_view name, TFieldType type, int size = 0, bool required = false);
    TFieldDef& AddFieldDef();
    // The definition of that name (case-insensitive), or null.
    TFieldDef* Find(std::string_view name) const { return FindByName(name); }
    void Assign(const TFieldDefs& source);  // deep copy
    TFieldDef* ParentDef() const { return m_parentDef; }

  private:
    TFieldDef* m_parentDef;
};

}  // namespace scrivello
