/*
 * Implements the field classes, which read and write the current record's value through the owning
 * data set in each type's record encoding. TField's typed getters turn null into zero or empty,
 * then call GetAsVariant. Its typed setters wrap the value in a variant and pass it to
 * SetVarValue, so each subclass converts and range-checks in one place. TFields owns the fields
 * and sets each field's data set, parent and collection links on Add, clearing them on Remove.
 * During Validate, GetData reads the pending buffer instead of the record. CreateField picks the
 * class that serves a type.
 */
#include "db/Fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

#include "db/Bcd.h"
#include "db/DataSet.h"
#include "db/DateTime.h"
#include "db/DbError.h"
#include "db/TextCodec.h"

namespace scrivello {
namespace {

// Gives an empty name for a field or collection without a data set, so error messages still
// format.
std::string_view DataSetName(const TDataSet* dataSet) {
    return dataSet != nullptr ? std::string_view(dataSet->Name()) : std::string_view();
}

}  // namespace

// ---------------------------------------------------------------- Field

TField::TField(TFieldType type, int size) : m_dataType(type), m_size(size) {}

TField::~TField() = default;

// Searches the owning collection linearly; gives -1 once Remove has cleared the collection link.
int TField::Index() const {
    return m_collection != nullptr ? m_collection->IndexOf(this) : -1;
}

// Size drives DataSize and so the record layout; while the data set is active this reports
// kSDataSetOpen with the data set's name.
void TField::SetSize(int size) {
    if (m_dataSet != nullptr && m_dataSet->Active()) {
        DatabaseError(kSDataSetOpen, DataSetName(m_dataSet));
    }
    m_size = size;
}

// While OnValidate runs, the value comes from the buffer given to Validate rather than the record,
// so handlers see the pending value; a null pending buffer means the pending value is null.
bool TField::GetData(void* buffer) const {
    if (m_inValidation) {
        if (m_validating == nullptr) {
            return false;
        }
        if (buffer != nullptr) {
            // Copies DataSize bytes, so the pending buffer must hold at least that many.
            std::memcpy(buffer, m_validating, static_cast<std::size_t>(DataSize()));
        }
        return true;
    }
    if (m_dataSet == nullptr) {
        return false;
    }
    return m_dataSet->GetFieldData(*this, buffer);
}

// Without a data set there is no record to write, so this raises instead of dropping the value.
void TField::SetData(const void* buffer) {
    if (m_dataSet == nullptr) {
        DatabaseErrorFmt("Field '%s' has no dataset", {DisplayName()});
    }
    m_dataSet->SetFieldData(*this, buffer);
}

// Calls GetData with no buffer, so null-ness follows the same validation and data-set rules
// without copying the value.
bool TField::IsNull() const {
    return !GetData(nullptr);
}

// Null and empty are handled here, so SetVarValue overrides only ever receive a real value.
void TField::SetAsVariant(const TVariant& value) {
    if (value.IsNullOrEmpty()) {
        Clear();
    } else {
        SetVarValue(value);
    }
}

// With no handler, no state is set. The TRestore guard resets the validation state in its
// destructor, so later GetData calls read the record again even if OnValidate throws to refuse the
// value.
void TField::Validate(const void* buffer) {
    if (!OnValidate) {
        return;
    }
    struct TRestore {
        TField& Field;
        ~TRestore() {
            Field.m_inValidation = false;
            Field.m_validating = nullptr;
        }
    } restore{*this};
    m_inValidation = true;
    m_validating = buffer;
    OnValidate(*this);
}

void TField::Changed() {
    if (OnChange) {
        OnChange(*this);
    }
}

// The base getters return the type's zero or empty value for null before calling GetAsVariant,
// which subclasses implement only for non-null values.
std::string TField::GetAsString() const {
    return IsNull() ? std::string() : GetAsVariant().AsString();
}

// Empty text clears the field in this default; TStringField overrides it and stores empty text
// instead.
void TField::SetAsStringValue(std::string_view text) {
    if (text.empty()) {
        Clear();
    } else {
        SetVarValue(TVariant(text));
    }
}

std::int32_t TField::GetAsInteger() const {
    return IsNull() ? 0 : GetAsVariant().AsInteger();
}

void TField::SetAsIntegerValue(std::int32_t value) {
    SetVarValue(TVariant(value));
}

std::int64_t TField::GetAsLargeInt() const {
    return IsNull() ? 0 : GetAsVariant().AsInt64();
}

void TField::SetAsLargeIntValue(std::int64_t value) {
    SetVarValue(TVariant(value));
}

double TField::GetAsFloat() const {
    return IsNull() ? 0 : GetAsVariant().AsDouble();
}

void TField::SetAsFloatValue(double value) {
    SetVarValue(TVariant(value));
}

// Currency is an integer scaled by 10000, so 12.5 arrives as 125000.
std::int64_t TField::GetAsCurrency() const {
    return IsNull() ? 0 : GetAsVariant().AsCurrency();
}

void TField::SetAsCurrencyValue(std::int64_t scaled) {
    SetVarValue(TVariant::FromCurrency(scaled));
}

bool TField::GetAsBoolean() const {
    return IsNull() ? false : GetAsVariant().AsBoolean();
}

void TField::SetAsBooleanValue(bool value) {
    SetVarValue(TVariant(value));
}

double TField::GetAsDateTime() const {
    return IsNull() ? 0 : GetAsVariant().AsDateTime();
}

void TField::SetAsDateTimeValue(double value) {
    SetVarValue(TVariant::FromDateTime(value));
}

void TField::AccessError(std::string_view typeName) const {
    DatabaseErrorFmt("Cannot access field '%s' as type %s", {DisplayName(), typeName});
}

void TField::RangeError(std::string_view value, std::string_view min, std::string_view max) const {
    DatabaseErrorFmt(kSFieldRangeError, {value, DisplayName(), min, max});
}

// ---------------------------------------------------------------- Fields

TFields::~TFields() = default;

// Searches this level only, without case; children of object fields are not searched, unlike in
// FieldByNumber.
TField* TFields::FindField(std::string_view name) const {
    for (const auto& field : m_items) {
        if (SameText(field->FieldName(), name)) {
            return field.get();
        }
    }
    return nullptr;
}

// The return is reached only when a field was found; otherwise kSFieldNotFound is raised with the
// data set's name.
TField& TFields::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (field == nullptr) {
        DatabaseErrorFmt(kSFieldNotFound, {name}, DataSetName(m_dataSet));
    }
    return *field;
}

// Depth-first: each field is checked before its own children, matching how FieldNo counts nested
// data fields.
TField* TFields::FieldByNumber(int fieldNo) const {
    for (const auto& field : m_items) {
        if (field->FieldNo() == fieldNo) {
            return field.get();
        }
        if (auto* object = dynamic_cast<TObjectField*>(field.get())) {
            if (TField* child = object->Children().FieldByNumber(fieldNo)) {
                return child;
            }
        }
    }
    return nullptr;
}

int TFields::IndexOf(const TField* field) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Empty names skip the duplicate check, so several unnamed fields can coexist. The field takes on
// this collection's data set and parent, so its GetData and SetData reach the right data set.
TField& TFields::Add(std::unique_ptr<TField> field) {
    if (!field->FieldName().empty() && FindField(field->FieldName()) != nullptr) {
        DatabaseErrorFmt(kSDuplicateName, {field->FieldName(), "Fields"}, DataSetName(m_dataSet));
    }
    field->m_collection = this;
    field->m_parent = m_parent;
    field->m_dataSet = m_dataSet;
    m_items.push_back(std::move(field));
    // The reference stays valid while the field remains here, because growing the vector moves
    // only the unique_ptrs, not the fields.
    return *m_items.back();
}

// Gives null when the field is not in this collection. Otherwise ownership returns to the caller
// with the links cleared, so the detached field has no data set and its Index is -1.
std::unique_ptr<TField> TFields::Remove(TField& field) {
    const int index = IndexOf(&field);
    if (index < 0) {
        return nullptr;
    }
    std::unique_ptr<TField> removed = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    removed->m_collection = nullptr;
    removed->m_parent = nullptr;
    removed->m_dataSet = nullptr;
    return removed;
}

// Destroys every owned field; references and pointers to them dangle afterwards.
void TFields::Clear() {
    m_items.clear();
}

// ---------------------------------------------------------------- TStringField

TStringField::TStringField(int size, TFieldType type) : TField(type, type == ftGuid ? 38 : size) {}

// The data set may supply the text directly; when it declines, or during validation, where the
// pending buffer must be read, the text is decoded from the raw record encoding.
bool TStringField::GetValue(std::string& value) const {
    bool present = false;
    if (!InValidation() && GetDataSet() != nullptr &&
        GetDataSet()->GetFieldText(*this, value, present)) {
        // A true return with present false means the data set handled a null value itself.
        if (!present) value.clear();
        return present;
    }
    // Read into zeroed room of the field's size (on the stack for the usual sizes), so that the
    // value keeps only the room its text needs.
    const auto size = static_cast<std::size_t>(DataSize());
    std::array<char, 4096> local;
    std::string large;
    char* buffer = local.data();
    // Larger values fall back to the heap: Size 1024 gives DataSize 4097, just past the 4096-byte
    // stack array.
    if (size > local.size()) {
        large.resize(size);
        buffer = large.data();
    }
    // Zeroing first keeps the text terminated if fewer bytes than DataSize are written.
    std::memset(buffer, 0, size);
    if (!GetData(buffer)) {
        value.clear();
        return false;
    }
    // strnlen stops at the first zero or at size, so a value filling the whole buffer without a
    // terminator is still bounded.
    value.assign(buffer, ::strnlen(buffer, size));
    return true;
}

std::string TStringField::GetAsString() const {
    std::string value;
    GetValue(value);
    return value;
}

TVariant TStringField::GetAsVariant() const {
    return TVariant(GetAsString());
}

// Cuts the text at its first embedded zero, because the encoding is zero-terminated, then to Size
// characters. Unlike the base version, empty text is stored as an empty value rather than clearing
// the field.
void TStringField::SetAsStringValue(std::string_view text) {
    const std::string_view cut = Utf8CharPrefix(
        text.substr(0, std::min(text.size(), text.find('\0'))), static_cast<std::size_t>(Size()));
    // A data set that takes text directly receives the cut text, and no raw buffer is built.
    if (GetDataSet() != nullptr && GetDataSet()->SetFieldText(*this, cut)) return;
    // The value padded with zeros to the field's size, on the stack for the usual sizes.
    const auto size = static_cast<std::size_t>(DataSize());
    std::array<char, 4096> local;
    std::string large;
    char* buffer = local.data();
    if (size > local.size()) {
        large.resize(size);
        buffer = large.data();
    }
    std::memcpy(buffer, cut.data(), cut.size());
    // Zero padding fills the rest of DataSize, so the stored value is terminated and keeps no
    // earlier bytes.
    std::memset(buffer + cut.size(), 0, size - cut.size());
    SetData(buffer);
}

// Converts every variant kind to text, so it goes through the same cutting.
void TStringField::SetVarValue(const TVariant& value) {
    SetAsStringValue(value.AsString());
}

// ---------------------------------------------------------------- TWideStringField

TWideStringField::TWideStringField(int size) : TField(ftWideString, size) {}

std::u16string TWideStringField::AsWideString() const {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()));
    if (!GetData(buffer.data())) {
        return {};
    }
    std::int32_t byteCount = 0;
    std::memcpy(&byteCount, buffer.data(), 4);
    // The byte count is clamped to 0..Size*2 before it is halved. With Size 10, a count of 9 gives
    // 4 units, and a count of 100 gives 10.
    const auto units = static_cast<std::size_t>(std::clamp(byteCount, 0, Size() * 2) / 2);
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), buffer.data() + 4, units * 2);
    return text;
}

// A cut that would end on a high surrogate (0xD800 to 0xDBFF) drops it, so a pair is never split.
// With Size 3, "ab" plus one pair (4 units) stores 2 units.
void TWideStringField::SetAsWideString(std::u16string_view text) {
    std::size_t units = std::min(text.size(), static_cast<std::size_t>(Size()));
    if (units > 0 && units < text.size() && text[units - 1] >= 0xD800 &&
        text[units - 1] <= 0xDBFF) {
        --units;
    }
    // The buffer starts zero-filled, so units past the count are zero.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()), 0);
    const auto byteCount = static_cast<std::int32_t>(units * 2);
    std::memcpy(buffer.data(), &byteCount, 4);
    std::memcpy(buffer.data() + 4, text.data(), units * 2);
    SetData(buffer.data());
}

TVariant TWideStringField::GetAsVariant() const {
    return TVariant(AsWideString());
}

void TWideStringField::SetVarValue(const TVariant& value) {
    SetAsWideString(value.AsWideString());
}

// ---------------------------------------------------------------- TIntegerField

TIntegerField::TIntegerField(TFieldType type) : TField(type, 0) {}

// Smallint and Word use 16 bits; Integer and AutoInc use 32.
int TIntegerField::DataSize() const {
    return DataType() == ftSmallint || DataType() == ftWord ? 2 : 4;
}

std::int64_t TIntegerField::MinValue() const {
    switch (DataType()) {
        case ftSmallint:
            return std::numeric_limits<std::int16_t>::min();
        case ftWord:
            return 0;
        default:
            return std::numeric_limits<std::int32_t>::min();
    }
}

std::int64_t TIntegerField::MaxValue() const {
    switch (DataType()) {
        case ftSmallint:
            return std::numeric_limits<std::int16_t>::max();
        case ftWord:
            return std::numeric_limits<std::uint16_t>::max();
        default:
            return std::numeric_limits<std::int32_t>::max();
    }
}

int TIntegerField::DefaultDisplayWidth() const {
    switch (DataType()) {
        case ftSmallint:
            return 6;
        case ftWord:
            return 5;
        default:
            return 10;
    }
}

// Reads exactly the stored width. ftWord widens as unsigned, so 65535 stays 65535 instead of -1.
std::int32_t TIntegerField::GetAsInteger() const {
    switch (DataType()) {
        case ftSmallint: {
            std::int16_t value = 0;
            return GetData(&value) ? value : 0;
        }
        case ftWord: {
            std::uint16_t value = 0;
            return GetData(&value) ? value : 0;
        }
        default: {
            std::int32_t value = 0;
            return GetData(&value) ? value : 0;
        }
    }
}

TVariant TIntegerField::GetAsVariant() const {
    const TVarType kind =
        DataType() == ftSmallint ? varSmallint : (DataType() == ftWord ? varWord : varInteger);
    return TVariant::FromKind(kind, GetAsInteger());
}

// Checks the range before narrowing, so a Smallint given 40000 raises instead of wrapping to
// -25536.
void TIntegerField::SetAsIntegerValue(std::int32_t value) {
    if (value < MinValue() || value > MaxValue()) {
        RangeError(std::to_string(value), std::to_string(MinValue()), std::to_string(MaxValue()));
    }
    switch (DataType()) {
        case ftSmallint: {
            const auto raw = static_cast<std::int16_t>(value);
            SetData(&raw);
            break;
        }
        case ftWord: {
            const auto raw = static_cast<std::uint16_t>(value);
            SetData(&raw);
            break;
        }
        default:
            SetData(&value);
            break;
    }
}

// Parses and checks as 64 bits first; narrowing to 32 bits before the check would let 5000000000
// wrap into range.
void TIntegerField::SetVarValue(const TVariant& value) {
    const std::int64_t number = value.IsText() ? TextToInt64(value.AsString()) : value.AsInt64();
    if (number < MinValue() || number > MaxValue()) {
        RangeError(std::to_string(number), std::to_string(MinValue()), std::to_string(MaxValue()));
    }
    SetAsIntegerValue(static_cast<std::int32_t>(number));
}

// ---------------------------------------------------------------- TLargeintField

TLargeintField::TLargeintField() : TField(ftLargeint, 0) {}

std::int64_t TLargeintField::GetAsLargeInt() const {
    std::int64_t value = 0;
    return GetData(&value) ? value : 0;
}

TVariant TLargeintField::GetAsVariant() const {
    return TVariant(GetAsLargeInt());
}

void TLargeintField::SetVarValue(const TVariant& value) {
    // Needs no range check, because every 64-bit value fits the 8-byte encoding.
    const std::int64_t number = value.IsText() ? TextToInt64(value.AsString()) : value.AsInt64();
    SetData(&number);
}

// ---------------------------------------------------------------- TFloatField

TFloatField::TFloatField(TFieldType type) : TField(type, 0) {}

double TFloatField::GetAsFloat() const {
    double value = 0;
    return GetData(&value) ? value : 0;
}

TVariant TFloatField::GetAsVariant() const {
    return TVariant(GetAsFloat());
}

void TFloatField::SetVarValue(const TVariant& value) {
    // Both ftFloat and ftCurrency store a double, so currency is not kept as a scaled integer
    // here.
    const double number = value.AsDouble();
    SetData(&number);
}

// ---------------------------------------------------------------- TBCDField

TBCDField::TBCDField(TFieldType type, int size) : TField(type, size) {}

TVariant TBCDField::GetAsVariant() const {
    TBcd bcd;
    if (!GetData(&bcd)) {
        return TVariant::Null();
    }
    return BCDToVariant(bcd);
}

// Precision defaults to 32 when unset and is raised to leave at least one integer digit, so Size 4
// with Precision 4 becomes 5. It is capped at 64. A value that does not fit raises with bounds of
// precision minus places nines: precision 5 with places 2 gives -999 to 999.
void TBCDField::SetVarValue(const TVariant& value) {
    int precision = Precision() > 0 ? Precision() : 32;
    const int places = std::clamp(Size(), 0, 63);
    if (places >= precision) {
        precision = places + 1;
    }
    precision = std::min(precision, 64);
    TBcd bcd;
    if (!CurrToBCD(value.AsCurrency(), bcd, precision, places)) {
        const std::string nines(static_cast<std::size_t>(precision - places), '9');
        RangeError(value.AsString(), "-" + nines, nines);
    }
    SetData(&bcd);
}

// ---------------------------------------------------------------- TBooleanField

TBooleanField::TBooleanField() : TField(ftBoolean, 0) {}

// Any nonzero stored value reads as true. The GetData result is unchecked because callers in this
// file ask only after ruling out null.
TVariant TBooleanField::GetAsVariant() const {
    std::int16_t value = 0;
    GetData(&value);
    return TVariant(value != 0);
}

void TBooleanField::SetVarValue(const TVariant& value) {
    // Writes 1 or 0 in 16 bits, matching DataSize 2.
    const std::int16_t raw = value.AsBoolean() ? 1 : 0;
    SetData(&raw);
}

// ---------------------------------------------------------------- TDateTimeField

TDateTimeField::TDateTimeField(TFieldType type) : TField(type, 0) {}

// ftDate turns a day number into a date-time number by subtracting kDateDelta. ftTime divides
// milliseconds since midnight by kMSecsPerDay, so 43200000 gives 0.5. ftDateTime goes through a
// time stamp.
double TDateTimeField::GetAsDateTime() const {
    switch (DataType()) {
        case ftDate: {
            std::int32_t day = 0;
            return GetData(&day) ? static_cast<double>(day) - kDateDelta : 0;
        }
        case ftTime: {
            std::int32_t msecs = 0;
            return GetData(&msecs) ? static_cast<double>(msecs) / kMSecsPerDay : 0;
        }
        default: {
            double msecs = 0;
            return GetData(&msecs) ? TimeStampToDateTime(MSecsToTimeStamp(msecs)) : 0;
        }
    }
}

TVariant TDateTimeField::GetAsVariant() const {
    return TVariant::FromDateTime(GetAsDateTime());
}

// Splits the value once into date and time parts; ftDate and ftTime each store only their own
// 32-bit half and drop the other.
void TDateTimeField::SetVarValue(const TVariant& value) {
    const TTimeStamp stamp = DateTimeToTimeStamp(value.AsDateTime());
    switch (DataType()) {
        case ftDate:
            SetData(&stamp.Date);
            break;
        case ftTime:
            SetData(&stamp.Time);
            break;
        default: {
            const double msecs = TimeStampToMSecs(stamp);
            SetData(&msecs);
            break;
        }
    }
}

// For ftTime, adds .mmm only when the milliseconds are nonzero, so 0.5 gives 12:00:00. The longest
// form, HH:MM:SS.mmm, is 12 characters plus the zero and fits in 16 bytes.
std::string TDateTimeField::GetAsString() const {
    if (IsNull()) {
        return {};
    }
    const double value = GetAsDateTime();
    if (DataType() != ftTime) {
        return DateTimeToText(value);
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    char text[16];
    if (msec == 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hour, minute, second, msec);
    }
    return text;
}

// ---------------------------------------------------------------- TSQLTimeStampField

TSQLTimeStampField::TSQLTimeStampField() : TField(ftTimeStamp, 0) {}

TVariant TSQLTimeStampField::GetAsVariant() const {
    TSQLTimeStamp stamp;
    // The read result is ignored because callers reach this only after an IsNull check.
    GetData(&stamp);
    return TVariant::FromDateTime(SQLTimeStampToDateTime(stamp));
}

void TSQLTimeStampField::SetVarValue(const TVariant& value) {
    const TSQLTimeStamp stamp = DateTimeToSQLTimeStamp(value.AsDateTime());
    SetData(&stamp);
}

// ---------------------------------------------------------------- TBytesField

TBytesField::TBytesField(TFieldType type, int size) : TField(type, size) {}

TVariant TBytesField::GetAsVariant() const {
    std::string buffer(static_cast<std::size_t>(DataSize()), '\0');
    if (!GetData(buffer.data())) {
        return TVariant::Null();
    }
    // ftVarBytes starts with a 16-bit count, clamped to Size: a count of 20 with Size 16 gives 16
    // bytes. ftBytes returns all Size bytes, trailing zeros included.
    if (DataType() == ftVarBytes) {
        std::uint16_t count = 0;
        std::memcpy(&count, buffer.data(), 2);
        return TVariant(
            buffer.substr(2, std::min<std::size_t>(count, static_cast<std::size_t>(Size()))));
    }
    return TVariant(std::move(buffer));
}

// Bytes beyond Size are dropped. For ftBytes the rest is zero-padded; for ftVarBytes the count
// records the kept length.
void TBytesField::SetVarValue(const TVariant& value) {
    const std::string bytes = value.AsString();
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(Size()));
    std::string buffer(static_cast<std::size_t>(DataSize()), '\0');
    if (DataType() == ftVarBytes) {
        const auto count16 = static_cast<std::uint16_t>(count);
        std::memcpy(buffer.data(), &count16, 2);
        std::memcpy(buffer.data() + 2, bytes.data(), count);
    } else {
        std::memcpy(buffer.data(), bytes.data(), count);
    }
    SetData(buffer.data());
}

// ---------------------------------------------------------------- TBlobField

TBlobField::TBlobField(TFieldType type) : TField(type, 0) {}

// Without a data set the value reads as empty. Blob content never passes through the record
// encoding, which is why DataSize is 0.
std::string TBlobField::Bytes() const {
    std::string bytes;
    if (GetDataSet() != nullptr) {
        GetDataSet()->ReadBlobData(*this, bytes);
    }
    return bytes;
}

void TBlobField::SetBytes(std::string_view bytes) {
    if (GetDataSet() == nullptr) {
        DatabaseErrorFmt("Field '%s' has no dataset", {DisplayName()});
    }
    GetDataSet()->WriteBlobData(*this, bytes);
}

TVariant TBlobField::GetAsVariant() const {
    return TVariant(Bytes());
}

void TBlobField::SetVarValue(const TVariant& value) {
    SetBytes(value.AsString());
}

// ---------------------------------------------------------------- TObjectField

TObjectField::TObjectField(TFieldType type, int size)
    : TField(type, size), m_children(nullptr, this) {}

// The value is an array of the children's variants in order, with null children as null entries.
TVariant TObjectField::GetAsVariant() const {
    std::vector<TVariant> items;
    items.reserve(static_cast<std::size_t>(m_children.Count()));
    for (const auto& child : m_children) {
        items.push_back(child->AsVariant());
    }
    return TVariant::Array(std::move(items));
}

// Values that are not arrays raise. Each child takes the item at its position, so a null item
// clears that child; extra items or extra children are left alone.
void TObjectField::SetVarValue(const TVariant& value) {
    if (!value.IsArray()) {
        AccessError(VarTypeName(value.Type()));
    }
    const std::size_t count =
        std::min(value.ArrayLength(), static_cast<std::size_t>(m_children.Count()));
    for (std::size_t i = 0; i < count; ++i) {
        m_children[static_cast<int>(i)].SetAsVariant(value[i]);
    }
}

// ---------------------------------------------------------------- TOpaqueField

TVariant TOpaqueField::GetAsVariant() const {
    // Opaque types hold no readable value, so both reading and writing raise, naming the type.
    AccessError(FieldTypeName(DataType()));
}

void TOpaqueField::SetVarValue(const TVariant&) {
    AccessError(FieldTypeName(DataType()));
}

// ---------------------------------------------------------------- factory and names

std::unique_ptr<TField> CreateField(TFieldType type, int size) {
    // ftGuid gets its size set to 38 by TStringField. Types not listed go to the blob test and
    // otherwise become TOpaqueField, so every type gets an object.
    switch (type) {
        case ftString:
        case ftFixedChar:
        case ftGuid:
            return std::make_unique<TStringField>(size, type);
        case ftWideString:
            return std::make_unique<TWideStringField>(size);
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return std::make_unique<TIntegerField>(type);
        case ftLargeint:
            return std::make_unique<TLargeintField>();
        case ftFloat:
        case ftCurrency:
            return std::make_unique<TFloatField>(type);
        case ftBCD:
        case ftFMTBcd:
            return std::make_unique<TBCDField>(type, size);
        case ftBoolean:
            return std::make_unique<TBooleanField>();
        case ftDate:
        case ftTime:
        case ftDateTime:
            return std::make_unique<TDateTimeField>(type);
        case ftTimeStamp:
            return std::make_unique<TSQLTimeStampField>();
        case ftBytes:
        case ftVarBytes:
            return std::make_unique<TBytesField>(type, size);
        case ftADT:
        case ftArray:
            return std::make_unique<TObjectField>(type, size);
        default:
            if (IsBlobType(type)) {
                return std::make_unique<TBlobField>(type);
            }
            return std::make_unique<TOpaqueField>(type, size);
    }
}

// Scans to the next ';' or the end and trims spaces and tabs. For "a; b", pos 0 gives "a" and pos
// 2, then "b" and pos 4. A pos at or past the end gives an empty name and leaves pos unchanged.
std::string ExtractFieldName(std::string_view names, std::size_t& pos) {
    std::size_t end = pos;
    while (end < names.size() && names[end] != ';') {
        ++end;
    }
    std::string_view name =
        names.substr(std::min(pos, names.size()), end - std::min(pos, names.size()));
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
        name.remove_prefix(1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    pos = end < names.size() ? end + 1 : end;
    return std::string(name);
}

}  // namespace scrivello
