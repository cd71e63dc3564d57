#pragma once
// TDefCollection: what the field-definition and index-definition collections share. It owns
// its definitions in order (references stay valid until they are removed or the collection is
// cleared), finds them by name without regard to case, and keeps the "updated" flag that any
// change clears. The collections add their own ways of making a definition.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbError.h"
#include "db/Variant.h"

namespace scrivello {

template <typename TDef>
class TDefCollection {
  public:
    TDefCollection(const TDefCollection&) = delete;
    TDefCollection& operator=(const TDefCollection&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    TDef& operator[](int index) { return *m_items.at(static_cast<std::size_t>(index)); }
    const TDef& operator[](int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    // Position of the definition of that name (case-insensitive), -1 when absent.
    int IndexOf(std::string_view name) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (SameText(m_items[i]->Name(), name)) return static_cast<int>(i);
        }
        return -1;
    }
    void Delete(int index) {
        m_items.erase(m_items.begin() + index);
        m_updated = false;
    }
    void Clear() {
        m_items.clear();
        m_updated = false;
    }
    // Set while the definitions match the data set's current structure.
    bool Updated() const { return m_updated; }
    void SetUpdated(bool updated) { m_updated = updated; }

  protected:
    TDefCollection() = default;
    ~TDefCollection() = default;

    // The definition of that name (case-insensitive), or null.
    TDef* FindByName(std::string_view name) const {
        const int index = IndexOf(name);
        return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)].get();
    }
    // Raises EDatabaseError "Duplicate name '%s' in <kind>" when a definition has the
    // (non-empty) name already.
    void CheckNewName(std::string_view name, std::string_view kind) const {
        if (!name.empty() && FindByName(name) != nullptr) {
            DatabaseErrorFmt(kSDuplicateName, {name, kind});
        }
    }
    // Appends the definition at the end.
    TDef& Append(std::unique_ptr<TDef> def) {
        m_items.push_back(std::move(def));
        m_updated = false;
        return *m_items.back();
    }
    // Replaces the definitions by copies of source's, each made by newDef and filled by its
    // Assign.
    template <typename NewDef>
    void AssignFrom(const TDefCollection& source, NewDef newDef) {
        if (&source == this) return;
        Clear();
        for (const auto& item : source.m_items) newDef().Assign(*item);
    }

  private:
    std::vector<std::unique_ptr<TDef>> m_items;
    bool m_updated = false;
};

}  // namespace scrivello
