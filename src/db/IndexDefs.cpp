#include "db/IndexDefs.h"

#include "db/DbError.h"
#include "db/Variant.h"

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
    if (!name.empty() && FindIndex(name) != nullptr) {
        DatabaseErrorFmt(kSDuplicateName, {name, "IndexDefs"});
    }
    IndexDef& def = AddIndexDef();
    def.SetName(std::string(name));
    def.SetFields(std::string(fields));
    def.SetOptions(options);
    return def;
}

IndexDef& IndexDefs::AddIndexDef() {
    m_items.push_back(std::make_unique<IndexDef>());
    m_updated = false;
    return *m_items.back();
}

IndexDef* IndexDefs::FindIndex(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)].get();
}

IndexDef& IndexDefs::Find(std::string_view name) const {
    IndexDef* def = FindIndex(name);
    if (def == nullptr) {
        DatabaseErrorFmt(kSIndexNotFound, {name});
    }
    return *def;
}

int IndexDefs::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (SameText(m_items[i]->Name(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void IndexDefs::Delete(int index) {
    m_items.erase(m_items.begin() + index);
    m_updated = false;
}

void IndexDefs::Clear() {
    m_items.clear();
    m_updated = false;
}

void IndexDefs::Assign(const IndexDefs& source) {
    if (&source == this) {
        return;
    }
    Clear();
    for (const auto& item : source.m_items) {
        AddIndexDef().Assign(*item);
    }
}

}  // namespace scrivello
