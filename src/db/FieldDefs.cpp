#include "db/FieldDefs.h"

namespace scrivello {

FieldDef::FieldDef(FieldDefs* owner) : m_owner(owner) {}

FieldDef::~FieldDef() = default;

FieldDefs& FieldDef::ChildDefs() {
    if (!m_children) {
        m_children = std::make_unique<FieldDefs>(this);
    }
    return *m_children;
}

const FieldDefs& FieldDef::ChildDefs() const {
    return const_cast<FieldDef*>(this)->ChildDefs();
}

bool FieldDef::HasChildDefs() const {
    return m_children && !m_children->Empty();
}

int FieldDef::Index() const {
    if (m_owner == nullptr) {
        return -1;
    }
    for (int i = 0; i < m_owner->Count(); ++i) {
        if (&(*m_owner)[i] == this) {
            return i;
        }
    }
    return -1;
}

void FieldDef::Assign(const FieldDef& source) {
    m_name = source.m_name;
    m_dataType = source.m_dataType;
    m_size = source.m_size;
    m_precision = source.m_precision;
    m_attributes = source.m_attributes;
    m_internalCalc = source.m_internalCalc;
    if (source.HasChildDefs()) {
        ChildDefs().Assign(*source.m_children);
    } else if (m_children) {
        m_children->Clear();
    }
}

FieldDef& FieldDefs::Add(std::string_view name, TFieldType type, int size, bool required) {
    CheckNewName(name, "FieldDefs");
    FieldDef& def = AddFieldDef();
    def.SetName(std::string(name));
    def.SetDataType(type);
    def.SetSize(size);
    def.SetRequired(required);
    return def;
}

FieldDef& FieldDefs::AddFieldDef() {
    return Append(std::make_unique<FieldDef>(this));
}

void FieldDefs::Assign(const FieldDefs& source) {
    AssignFrom(source, [this]() -> FieldDef& { return AddFieldDef(); });
}

}  // namespace scrivello
