/*
 * Implements index definitions and the collection that owns them. Definitions are created only
 * through AddIndexDef, which appends an empty one. Add fills it in once the name has passed the
 * check, and Assign copies all six members.
 */
#include "db/IndexDefs.h"

#include "db/DbError.h"

namespace scrivello {

std::string TIndexDef::DisplayName() const {
    // A named primary index shows its own name. Only a primary index with an empty name gets the
    // placeholder.
    if (m_name.empty() && m_options.Contains(ixPrimary)) {
        return "<Primary>";
    }
    return m_name;
}

void TIndexDef::Assign(const TIndexDef& source) {
    m_name = source.m_name;
    m_fields = source.m_fields;
    m_options = source.m_options;
    m_descFields = source.m_descFields;
    m_caseInsFields = source.m_caseInsFields;
    m_expression = source.m_expression;
}

TIndexDef& TIndexDefs::Add(std::string_view name, std::string_view fields, TIndexOptions options) {
    // The name is checked before anything is appended, so a name that is rejected adds no
    // definition.
    CheckNewName(name, "IndexDefs");
    TIndexDef& def = AddIndexDef();
    def.SetName(std::string(name));
    def.SetFields(std::string(fields));
    def.SetOptions(options);
    return def;
}

TIndexDef& TIndexDefs::AddIndexDef() {
    return Append(std::make_unique<TIndexDef>());
}

TIndexDef& TIndexDefs::Find(std::string_view name) const {
    TIndexDef* def = FindIndex(name);
    if (def == nullptr) {
        DatabaseErrorFmt(kSIndexNotFound, {name});
    }
    return *def;
}

void TIndexDefs::Assign(const TIndexDefs& source) {
    AssignFrom(source, [this]() -> TIndexDef& { return AddIndexDef(); });
}

}  // namespace scrivello
