#pragma once
// The Field family: one object per column of an open data set, reading and writing the value
// of the data set's current record (the record the data set's state selects) through the data
// set's GetFieldData/SetFieldData in the record encoding of the field's type:
//   ftString/ftFixedChar: up to Size characters of zero-terminated UTF-8 in 4 x Size + 1 bytes;
//   ftGuid: 38 characters and a zero; ftSmallint, ftWord,
//   ftBoolean: 16 bits; ftInteger, ftAutoInc: 32 bits; ftLargeint: 64 bits; ftFloat,
//   ftCurrency: double; ftDate: day number (1 = 1 January 0001); ftTime: milliseconds since
//   midnight; ftDateTime: double of milliseconds (day number x 86400000 + time);
//   ftBCD/ftFMTBcd: TBcd (34 bytes); ftTimeStamp: TSQLTimeStamp (16 bytes); ftBytes: Size
//   bytes; ftVarBytes: 16-bit count + Size bytes; ftWideString: 32-bit byte count + UTF-16.
// Blob values go whole through the data set's ReadBlobData/WriteBlobData.
// A Fields collection owns its fields; a data set owns its top-level Fields.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/FieldTypes.h"
#include "db/Variant.h"

namespace scrivello {

class TDataSet;
class TField;
class TObjectField;

using TFieldNotifyEvent = std::function<void(TField& field)>;

class TField {
  public:
    TField(TFieldType type, int size);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // --- identity and layout ---
    TDataSet* GetDataSet() const { return m_dataSet; }
    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(std::string name) { m_fieldName = std::move(name); }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind) { m_fieldKind = kind; }
    // 1-based, depth first over the data fields; below 1 for calculated and lookup fields.
    int FieldNo() const { return m_fieldNo; }
    void SetFieldNo(int fieldNo) { m_fieldNo = fieldNo; }
    int Index() const;  // position among its siblings, -1 when not in a collection
    int Size() const { return m_size; }
    void SetSize(int size);
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    // Bytes of the value in the record encoding (0 for blobs and object fields).
    virtual int DataSize() const = 0;
    // Offset of a calculated or lookup field inside the calculated area (set when bound).
    int Offset() const { return m_offset; }
    void SetOffset(int offset) { m_offset = offset; }
    bool Calculated() const { return m_fieldKind == fkCalculated; }
    // Whether OnValidate runs: GetData then reads the value under validation.
    bool InValidation() const { return m_inValidation; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    bool IsBlob() const { return IsBlobType(m_dataType); }
    TObjectField* ParentField() const { return m_parent; }

    // --- presentation and rules ---
    const std::string& DisplayLabel() const { return m_displayLabel; }
    void SetDisplayLabel(std::string label) { m_displayLabel = std::move(label); }
    // The display label, or the field name when no label is set.
    const std::string& DisplayName() const {
        return m_displayLabel.empty() ? m_fieldName : m_displayLabel;
    }
    // The width set, or the class default (string: Size; date-time: 18; integer: 10; ...).
    int DisplayWidth() const {
        return m_displayWidth >= 0 ? m_displayWidth : DefaultDisplayWidth();
    }
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool IsDisplayWidthSet() const { return m_displayWidth >= 0; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    const std::string& EditMask() const { return m_editMask; }
    void SetEditMask(std::string mask) { m_editMask = std::move(mask); }
    const std::string& DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(std::string expression) {
        m_defaultExpression = std::move(expression);
    }

    // Lookup fields: the value of LookupResultField in LookupDataSet's record whose
    // LookupKeyFields equal this data set's KeyFields.
    TDataSet* LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet* dataSet) { m_lookupDataSet = dataSet; }
    const std::string& KeyFields() const { return m_keyFields; }
    void SetKeyFields(std::string names) { m_keyFields = std::move(names); }
    const std::string& LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(std::string names) { m_lookupKeyFields = std::move(names); }
    const std::string& LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(std::string name) { m_lookupResultField = std::move(name); }

    // Called with the new value (record encoding) before it is stored; may raise to refuse it.
    TFieldNotifyEvent OnValidate;
    // Called after the value of the current record changed.
    TFieldNotifyEvent OnChange;

    // --- value of the current record ---
    // Copies the value in the record encoding into buffer (when not null); false when null.
    bool GetData(void* buffer) const;
    // Stores the value from buffer (record encoding), or null when buffer is null.
    void SetData(const void* buffer);
    bool IsNull() const;
    void Clear() { SetData(nullptr); }

    std::string AsString() const { return GetAsString(); }
    void SetAsString(std::string_view text) { SetAsStringValue(text); }
    std::int32_t AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(std::int32_t value) { SetAsIntegerValue(value); }
    std::int64_t AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(std::int64_t value) { SetAsLargeIntValue(value); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double value) { SetAsFloatValue(value); }
    std::int64_t AsCurrency() const { return GetAsCurrency(); }  // scaled by 10000
    void SetAsCurrency(std::int64_t scaled) { SetAsCurrencyValue(scaled); }
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
    double AsDateTime() const { return GetAsDateTime(); }  // date-time number
    void SetAsDateTime(double value) { SetAsDateTimeValue(value); }
    // Null when the field is null; otherwise the value in the field's natural kind.
    TVariant AsVariant() const { return IsNull() ? TVariant::Null() : GetAsVariant(); }
    // Null and empty clear the field; any other kind is converted to the field's type.
    void SetAsVariant(const TVariant& value);

    // Runs OnValidate with the value about to be stored (the table calls it while writing).
    void Validate(const void* buffer);
    // Notification from the data set after this field's value changed (runs OnChange).
    void Changed();

  protected:
    virtual int DefaultDisplayWidth() const = 0;
    // A non-null value of the current record in the field's natural kind.
    virtual TVariant GetAsVariant() const = 0;
    // Stores a value that is neither null nor empty.
    virtual void SetVarValue(const TVariant& value) = 0;

    virtual std::string GetAsString() const;
    virtual void SetAsStringValue(std::string_view text);
    virtual std::int32_t GetAsInteger() const;
    virtual void SetAsIntegerValue(std::int32_t value);
    virtual std::int64_t GetAsLargeInt() const;
    virtual void SetAsLargeIntValue(std::int64_t value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloatValue(double value);
    virtual std::int64_t GetAsCurrency() const;
    virtual void SetAsCurrencyValue(std::int64_t scaled);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBooleanValue(bool value);
    virtual double GetAsDateTime() const;
    virtual void SetAsDateTimeValue(double value);

    // EDatabaseError "Cannot access field '%s' as type %s".
    [[noreturn]] void AccessError(std::string_view typeName) const;
    // EDatabaseError "%s is not a valid value for field '%s'. The allowed range is %s to %s".
    [[noreturn]] void RangeError(std::string_view value, std::string_view min,
                                 std::string_view max) const;

  private:
    friend class TDataSet;
    friend class TFields;

    TDataSet* m_dataSet = nullptr;
    TObjectField* m_parent = nullptr;
    class TFields* m_collection = nullptr;
    std::string m_fieldName;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_fieldNo = 0;
    int m_size;
    int m_precision = 0;
    int m_offset = 0;
    int m_displayWidth = -1;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    std::string m_displayLabel;
    std::string m_editMask;
    std::string m_defaultExpression;
    TDataSet* m_lookupDataSet = nullptr;
    std::string m_keyFields;
    std::string m_lookupKeyFields;
    std::string m_lookupResultField;
    const void* m_validating = nullptr;  // the value under validation, read by GetData
    bool m_inValidation = false;
};

// An ordered, owning collection of fields (a data set's top-level fields, or an object
// field's children). Names are compared case-insensitively.
class TFields {
  public:
    explicit TFields(TDataSet* dataSet, TObjectField* parent = nullptr)
        : m_dataSet(dataSet), m_parent(parent) {}
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;
    ~TFields();

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    TField& operator[](int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    TField* FindField(std::string_view name) const;  // null when absent
    // EDatabaseError "Field '%s' not found", prefixed with the data set's name.
    TField& FieldByName(std::string_view name) const;
    TField* FieldByNumber(int fieldNo) const;  // searches children too; null when absent
    int IndexOf(const TField* field) const;
    // Takes ownership and appends; a duplicate name raises "Duplicate name '%s' in Fields".
    TField& Add(std::unique_ptr<TField> field);
    std::unique_ptr<TField> Remove(TField& field);
    void Clear();

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

  private:
    TDataSet* m_dataSet;
    TObjectField* m_parent;
    std::vector<std::unique_ptr<TField>> m_items;
};

// --- the concrete field classes ---

class TStringField : public TField {  // ftString, ftFixedChar, ftGuid
  public:
    explicit TStringField(int size = 20, TFieldType type = ftString);
    // Room for Size characters of up to four bytes in UTF-8 and the terminating zero; a
    // GUID's 38 characters are plain ASCII.
    int DataSize() const override { return DataType() == ftGuid ? Size() + 1 : Size() * 4 + 1; }
    // Reads the value into `value`, reusing its storage; false (and "") when null.
    bool GetValue(std::string& value) const;

  protected:
    int DefaultDisplayWidth() const override { return Size(); }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    std::string GetAsString() const override;
    void SetAsStringValue(std::string_view text) override;  // cut to Size characters
};

class TWideStringField : public TField {  // ftWideString: Size characters (UTF-16 units)
  public:
    explicit TWideStringField(int size = 20);
    int DataSize() const override { return Size() * 2 + 4; }
    std::u16string AsWideString() const;
    void SetAsWideString(std::u16string_view text);  // cut to Size units, no split surrogate pair

  protected:
    int DefaultDisplayWidth() const override { return Size(); }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TIntegerField : public TField {  // ftInteger, ftSmallint, ftWord, ftAutoInc
  public:
    explicit TIntegerField(TFieldType type = ftInteger);
    int DataSize() const override;
    std::int64_t MinValue() const;
    std::int64_t MaxValue() const;

  protected:
    int DefaultDisplayWidth() const override;
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    std::int32_t GetAsInteger() const override;
    void SetAsIntegerValue(std::int32_t value) override;
};

class TLargeintField : public TField {  // ftLargeint
  public:
    TLargeintField();
    int DataSize() const override { return 8; }

  protected:
    int DefaultDisplayWidth() const override { return 15; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    std::int64_t GetAsLargeInt() const override;
};

class TFloatField : public TField {  // ftFloat, ftCurrency
  public:
    explicit TFloatField(TFieldType type = ftFloat);
    int DataSize() const override { return 8; }

  protected:
    int DefaultDisplayWidth() const override { return 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    double GetAsFloat() const override;
};

class TBCDField : public TField {  // ftBCD, ftFMTBcd: packed decimal, values as currency
  public:
    explicit TBCDField(TFieldType type = ftBCD, int size = 4);
    int DataSize() const override { return 34; }

  protected:
    int DefaultDisplayWidth() const override { return 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TBooleanField : public TField {  // ftBoolean
  public:
    TBooleanField();
    int DataSize() const override { return 2; }

  protected:
    int DefaultDisplayWidth() const override { return 5; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TDateTimeField : public TField {  // ftDate, ftTime, ftDateTime
  public:
    explicit TDateTimeField(TFieldType type = ftDateTime);
    int DataSize() const override { return DataType() == ftDateTime ? 8 : 4; }

  protected:
    int DefaultDisplayWidth() const override { return DataType() == ftDateTime ? 18 : 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
    double GetAsDateTime() const override;
    std::string GetAsString() const override;  // ftTime: "HH:MM:SS"; else the date-time text
};

class TSQLTimeStampField : public TField {  // ftTimeStamp
  public:
    TSQLTimeStampField();
    int DataSize() const override { return 16; }

  protected:
    int DefaultDisplayWidth() const override { return 18; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TBytesField : public TField {  // ftBytes, ftVarBytes; values as 8-bit strings of bytes
  public:
    explicit TBytesField(TFieldType type = ftBytes, int size = 16);
    int DataSize() const override { return DataType() == ftVarBytes ? Size() + 2 : Size(); }

  protected:
    int DefaultDisplayWidth() const override { return Size() * 2; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TBlobField : public TField {  // the nine blob types; ftMemo and ftFmtMemo hold text
  public:
    explicit TBlobField(TFieldType type = ftBlob);
    int DataSize() const override { return 0; }
    // The whole value, read and written through the data set's blob access.
    std::string Bytes() const;
    void SetBytes(std::string_view bytes);

  protected:
    int DefaultDisplayWidth() const override { return 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

class TObjectField : public TField {  // ftADT, ftArray: no value of their own, only children
  public:
    explicit TObjectField(TFieldType type = ftADT, int size = 0);
    int DataSize() const override { return 0; }
    TFields& Children() { return m_children; }
    const TFields& Children() const { return m_children; }

  protected:
    int DefaultDisplayWidth() const override { return 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;

  private:
    TFields m_children;
};

// A field of a type that holds no value this layer can read (ftUnknown, ftCursor,
// ftReference, ftDataSet, ftVariant, ftInterface, ftIDispatch). It exists so that a data set
// can describe such a column and refuse it with its own message; value access raises.
class TOpaqueField : public TField {
  public:
    explicit TOpaqueField(TFieldType type, int size = 0) : TField(type, size) {}
    int DataSize() const override { return 0; }

  protected:
    int DefaultDisplayWidth() const override { return 10; }
    TVariant GetAsVariant() const override;
    void SetVarValue(const TVariant& value) override;
};

// A new field object of the class that serves `type`.
std::unique_ptr<TField> CreateField(TFieldType type, int size = 0);

// The next name of a ';'-separated list starting at pos, trimmed; advances pos past the ';'.
std::string ExtractFieldName(std::string_view names, std::size_t& pos);

}  // namespace scrivello
