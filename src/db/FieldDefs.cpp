/*
 * Field definitions: each remembers the collection that owns it and may hold a child collection
 * for nested fields, created on first use. Assign copies a definition and, recursively, its
 * children. TFieldDefs makes every new definition through AddFieldDef, so each is owned by this
 * collection and points back to it.
 */
#include "db/FieldDefs.h"

namespace scrivello {

TFieldDef::TFieldDef(TFieldDefs* owner) : m_owner(owner) {}

TFieldDef::~TFieldDef() = default;

TFieldDefs& TFieldDef::ChildDefs() {
    // The child collection is created on first access and given this definition; the const
    // overload also goes through here, so even reading ChildDefs can create it.
    if (!m_children) {
        m_children = std::make_unique<TFieldDefs>(this);
    }
    return *m_children;
}

const TFieldDefs& TFieldDef::ChildDefs() const {
    return const_cast<TFieldDef*>(this)->ChildDefs();
}

bool TFieldDef::HasChildDefs() const {
    return m_children && !m_children->Empty();
}

int TFieldDef::Index() const {
    if (m_owner == nullptr) {
        return -1;
    }
    // Searches the owner by address, so the result is the definition's current position after any
    // deletions, at linear cost.
    for (int i = 0; i < m_owner->Count(); ++i) {
        if (&(*m_owner)[i] == this) {
            return i;
        }
    }
    return -1;
}

void TFieldDef::Assign(const TFieldDef& source) {
    m_name = source.m_name;
    m_dataType = source.m_dataType;
    m_size = source.m_size;
    m_precision = source.m_precision;
    m_attributes = source.m_attributes;
    m_internalCalc = source.m_internalCalc;
    // The owner is not copied, so the copy stays in its own collection; existing children are
    // cleared when the source has none, so no old nested definitions remain.
    if (source.HasChildDefs()) {
        ChildDefs().Assign(*source.m_children);
    } else if (m_children) {
        m_children->Clear();
    }
}

TFieldDef& TFieldDefs::Add(std::string_view name, TFieldType type, int size, bool required) {
    // The duplicate-name check runs before anything is appended, so an Add that raises leaves the
    // collection unchanged.
    CheckNewName(name, "FieldDefs");
    TFieldDef& def = AddFieldDef();
    def.SetName(std::string(name));
    def.SetDataType(type);
    def.SetSize(size);
    def.SetRequired(required);
    return def;
}

TFieldDef& TFieldDefs::AddFieldDef() {
    return Append(std::make_unique<TFieldDef>(this));
}

void TFieldDefs::Assign(const TFieldDefs& source) {
    // AssignFrom clears this collection, then for each source definition calls this factory and
    // copies the source into the new definition.
    AssignFrom(source, [this]() -> TFieldDef& { return AddFieldDef(); });
}

}  // namespace scrivello
