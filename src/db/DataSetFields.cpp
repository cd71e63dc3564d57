// The data set's field objects: creating them from the field definitions, binding them to the
// record layout, and field definitions taken from persistent fields.

#include "db/DataSet.h"

namespace scrivello {

// ---------------------------------------------------------------- fields

void DataSet::RebuildFieldList() {
    m_fieldList.clear();
    auto add = [this](const Fields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            m_fieldList.push_back(field.get());
            if (auto* object = dynamic_cast<ObjectField*>(field.get())) {
                self(object->Children(), self);
            }
        }
    };
    add(m_fields, add);
}

Field& DataSet::AddField(std::unique_ptr<Field> field) {
    CheckInactive();
    Field& added = m_fields.Add(std::move(field));
    RebuildFieldList();
    return added;
}

void DataSet::CreateFields() {
    auto makeField = [](const FieldDef& def, const std::string& name) {
        std::unique_ptr<Field> field = CreateField(def.DataType(), def.Size());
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
    auto addChildren = [&makeField](const FieldDef& def, Field& field, auto& self) -> void {
        auto* object = dynamic_cast<ObjectField*>(&field);
        if (object == nullptr || !def.HasChildDefs()) {
            return;
        }
        const FieldDefs& children = def.ChildDefs();
        if (def.DataType() == ftArray) {
            const FieldDef& element = children[0];
            for (int i = 0; i < def.Size(); ++i) {
                const std::string name = def.Name() + "[" + std::to_string(i) + "]";
                Field& child = object->Children().Add(makeField(element, name));
                child.m_dataSet = field.GetDataSet();
                self(element, child, self);
            }
        } else {
            for (int i = 0; i < children.Count(); ++i) {
                Field& child = object->Children().Add(makeField(children[i], children[i].Name()));
                child.m_dataSet = field.GetDataSet();
                self(children[i], child, self);
            }
        }
    };
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const FieldDef& def = m_fieldDefs[i];
        Field& field = m_fields.Add(makeField(def, def.Name()));
        addChildren(def, field, addChildren);
    }
    RebuildFieldList();
}

void DataSet::DestroyFields() {
    if (m_defaultFields) {
        m_fields.Clear();
        RebuildFieldList();
    }
}

void DataSet::BindFields(bool binding) {
    m_calcFieldsSize = 0;
    int fieldNo = 0;
    for (Field* field : m_fieldList) {
        if (!binding) {
            continue;
        }
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            field->SetFieldNo(-1);
            field->SetOffset(m_calcFieldsSize);
            m_calcFieldsSize += field->DataSize() + 1;
        } else {
            field->SetFieldNo(++fieldNo);
        }
    }
}

void DataSet::InitFieldDefsFromFields() {
    auto addDefs = [](FieldDefs& defs, const Fields& fields, auto& self) -> void {
        for (const auto& field : fields) {
            if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) {
                continue;
            }
            FieldDef& def = defs.AddFieldDef();
            def.SetName(field->FieldName());
            def.SetDataType(field->DataType());
            def.SetSize(field->Size());
            def.SetPrecision(field->Precision());
            def.SetRequired(field->Required());
            def.SetInternalCalcField(field->FieldKind() == fkInternalCalc);
            TFieldAttributes attributes = def.Attributes();
            attributes.Set(faReadonly, field->ReadOnly());
            def.SetAttributes(attributes);
            if (auto* object = dynamic_cast<ObjectField*>(field.get())) {
                if (field->DataType() == ftArray && object->Children().Count() > 0) {
                    const Field& element = object->Children()[0];
                    FieldDef& child = def.ChildDefs().AddFieldDef();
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

void DataSet::GetFieldList(std::vector<Field*>& list, std::string_view names) const {
    std::size_t pos = 0;
    while (pos < names.size()) {
        list.push_back(&FieldByName(ExtractFieldName(names, pos)));
    }
}

bool DataSet::ReadBlobData(const Field&, std::string&) {
    Error(kSNotSupported);
}

void DataSet::WriteBlobData(Field&, std::string_view) {
    Error(kSNotSupported);
}

}  // namespace scrivello
