// The data set's field objects: creating them from the field definitions, binding them to the
// record layout, and field definitions taken from persistent fields.

#include "db/DataSet.h"

namespace scrivello {

// ---------------------------------------------------------------- fields

void TDataSet::RebuildFieldList() {
    // Flattens the field tree depth-first with each parent before its children, so nested object
    // fields are reachable by name and numbered in this order.
    m_fieldList.clear();
    auto add = [this](const TFields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            m_fieldList.push_back(field.get());
            if (auto* object = dynamic_cast<TObjectField*>(field.get())) {
                self(object->Children(), self);
            }
        }
    };
    add(m_fields, add);
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
    // Fields can only be added while the data set is closed.
    CheckInactive();
    TField& added = m_fields.Add(std::move(field));
    RebuildFieldList();
    return added;
}

void TDataSet::CreateFields() {
    auto makeField = [](const TFieldDef& def, const std::string& name) {
        std::unique_ptr<TField> field = CreateField(def.DataType(), def.Size());
        field->SetFieldName(name);
        field->SetPrecision(def.Precision());
        field->SetRequired(def.Required());
        field->SetReadOnly(def.Attributes().Contains(faReadonly));
        field->SetVisible(!def.Attributes().Contains(faHiddenCol));
        if (def.InternalCalcField()) {
            field->SetFieldKind(fkInternalCalc);
        }
        return field;
    };
    // An ftArray definition has one child definition, which is repeated Size times under indexed
    // names; for example, "Tags" with size 3 gives Tags[0], Tags[1] and Tags[2]. Other object
    // definitions get one child per child definition. Every child shares its parent's data set.
    auto addChildren = [&makeField](const TFieldDef& def, TField& field, auto& self) -> void {
        auto* object = dynamic_cast<TObjectField*>(&field);
        if (object == nullptr || !def.HasChildDefs()) {
            return;
        }
        const TFieldDefs& children = def.ChildDefs();
        if (def.DataType() == ftArray) {
            const TFieldDef& element = children[0];
            for (int i = 0; i < def.Size(); ++i) {
                const std::string name = def.Name() + "[" + std::to_string(i) + "]";
                TField& child = object->Children().Add(makeField(element, name));
                child.m_dataSet = field.GetDataSet();
                self(element, child, self);
            }
        } else {
            for (int i = 0; i < children.Count(); ++i) {
                TField& child = object->Children().Add(makeField(children[i], children[i].Name()));
                child.m_dataSet = field.GetDataSet();
                self(children[i], child, self);
            }
        }
    };
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const TFieldDef& def = m_fieldDefs[i];
        TField& field = m_fields.Add(makeField(def, def.Name()));
        addChildren(def, field, addChildren);
    }
    RebuildFieldList();
}

void TDataSet::DestroyFields() {
    // Only fields created from the definitions are destroyed; persistent fields are kept.
    if (m_defaultFields) {
        m_fields.Clear();
        RebuildFieldList();
    }
}

// Unbinding only resets the calculated-area size and leaves the fields unchanged.
void TDataSet::BindFields(bool binding) {
    m_calcFieldsSize = 0;
    int fieldNo = 0;
    for (TField* field : m_fieldList) {
        if (!binding) {
            continue;
        }
        // Calculated and lookup fields have no record field number and are packed into the
        // calculated area, each taking DataSize + 1 bytes. Example: sizes 4 and 8 give offsets 0
        // and 5 and a total of 14. The other fields are numbered from 1 in list order.
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            field->SetFieldNo(-1);
            field->SetOffset(m_calcFieldsSize);
            m_calcFieldsSize += field->DataSize() + 1;
        } else {
            field->SetFieldNo(++fieldNo);
        }
    }
}

void TDataSet::InitFieldDefsFromFields() {
    auto addDefs = [](TFieldDefs& defs, const TFields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            // Only data and internal-calc fields become definitions.
            if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) {
                continue;
            }
            TFieldDef& def = defs.AddFieldDef();
            def.SetName(field->FieldName());
            def.SetDataType(field->DataType());
            def.SetSize(field->Size());
            def.SetPrecision(field->Precision());
            def.SetRequired(field->Required());
            def.SetInternalCalcField(field->FieldKind() == fkInternalCalc);
            TFieldAttributes attributes = def.Attributes();
            attributes.Set(faReadonly, field->ReadOnly());
            def.SetAttributes(attributes);
            if (auto* object = dynamic_cast<TObjectField*>(field.get())) {
                // An array field is recorded as one child definition taken from its first element,
                // with the parent's size set to the element count, which is the form CreateFields
                // expands again.
                if (field->DataType() == ftArray && object->Children().Count() > 0) {
                    const TField& element = object->Children()[0];
                    TFieldDef& child = def.ChildDefs().AddFieldDef();
                    child.SetName(element.FieldName());
                    child.SetDataType(element.DataType());
                    child.SetSize(element.Size());
                    def.SetSize(object->Children().Count());
                } else {
                    self(def.ChildDefs(), object->Children(), self);
                }
            }
        }
    };
    m_fieldDefs.Clear();
    addDefs(m_fieldDefs, m_fields, addDefs);
}

// ExtractFieldName advances pos past each name. The fields are appended to list without clearing
// it first.
void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view names) const {
    std::size_t pos = 0;
    while (pos < names.size()) {
        list.push_back(&FieldByName(ExtractFieldName(names, pos)));
    }
}

bool TDataSet::ReadBlobData(const TField&, std::string&) {
    // The base data set supports no blob storage.
    Error(kSNotSupported);
}

void TDataSet::WriteBlobData(TField&, std::string_view) {
    Error(kSNotSupported);
}

}  // namespace scrivello
