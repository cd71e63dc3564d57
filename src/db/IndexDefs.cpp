#include "db/IndexDefs.h"

#include "db/DbError.h"

namespace scrivello {

std::string IndexDef::DisplayName() const {
    if (m_name.empty() && m_options.Contains(ixPrimary)) {
        return "<Primary>";
    }
    return m_name;
}

void IndexDef::Assign(const IndexDef& source) {
    m_name = source.m_name;
    m_fields = source.m_fields;
    m_options = source.m_options;
    m_descFields = source.m_descFields;
    m_caseInsFields = source.m_caseInsFields;
    m_expression = source.m_expression;
}

IndexDef& IndexDefs::Add(std::string_view name, std::string_view fields, TIndexOptions options) {
    CheckNewName(name, "IndexDefs");
    IndexDef& def = AddIndexDef();
    def.SetName(std::string(name));
    def.SetFields(std::string(fields));
    def.SetOptions(options);
    return def;
}

IndexDef& IndexDefs::AddIndexDef() {
    return Append(std::make_unique<IndexDef>());
}

IndexDef& IndexDefs::Find(std::string_view name) const {
    IndexDef* def = FindIndex(name);
    if (def == nullptr) {
        DatabaseErrorFmt(kSIndexNotFound, {name});
    }
    return *def;
}

void IndexDefs::Assign(const IndexDefs& source) {
    AssignFrom(source, [this]() -> IndexDef& { return AddIndexDef(); });
}

}  // namespace scrivello
