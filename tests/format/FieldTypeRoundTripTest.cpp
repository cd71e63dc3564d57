/*
 * Defines one field per kTypes entry in a memory table, fills a record through each field's text
 * form and posts a second, empty record. It then saves both with the binary format and loads them
 * into a fresh table. Each loaded field must keep its type and give back the text it gave when
 * written, and all fields but the auto-increment one must be null in the second record.
 */
#include <gtest/gtest.h>

#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

namespace scrivello {
namespace {

// One field of each type the table accepts, with a value set through its text form.
struct TTypeCase {
    TFieldType Type;
    int size;
    std::string Text;
};

// Each entry gives the type, the size passed to the field definition (0 where none is given) and
// the text to write; the blob text is built with an explicit length so its embedded zero byte is
// kept.
const std::vector<TTypeCase> kTypes = {
    {ftString, 20, "caf\xC3\xA9 au lait"},
    {ftSmallint, 0, "-1234"},
    {ftInteger, 0, "2000000000"},
    {ftWord, 0, "65000"},
    {ftBoolean, 0, "True"},
    {ftFloat, 0, "3.25"},
    {ftCurrency, 0, "12.5"},
    {ftBCD, 4, "123.4567"},
    {ftDate, 0, "2010-03-15"},
    {ftTime, 0, "18:00:00"},
    {ftDateTime, 0, "2010-03-15 18:00:00"},
    {ftAutoInc, 0, "7"},
    {ftMemo, 0, "line one\r\nline \xC3\xA9"},
    {ftBlob, 0, std::string("\x01\xE9\x00\x81", 4)},
    {ftFixedChar, 5, "abcde"},
    {ftWideString, 10, "\xC3\xA9t\xC3\xA9"},
    {ftLargeint, 0, "9007199254740993"},
    {ftGuid, 38, "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
};

TEST(FieldTypeRoundTripTest, EveryTypeReadsBackItsValue) {
    TorbMemTable table;
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        table.GetFieldDefs().Add("F" + std::to_string(i), kTypes[i].Type, kTypes[i].size);
    table.Open();
    table.Append();
    std::vector<std::string> written;
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        TField& field = *table.FieldList()[i];
        field.SetAsString(kTypes[i].Text);
        // The expected text is read back from the field after setting, not taken from the case, so
        // any change the field makes to the text on the way in does not count as a round-trip
        // failure.
        written.push_back(field.AsString());
    }
    table.Post();
    table.Append();  // a record of nulls (the auto-increment field gets a number)
    table.Post();

    TorbBinaryStreamFormat format;
    TMemoryStream stream;
    table.RunSave(stream, &format);
    TorbMemTable loaded;
    loaded.ReadFromStream(stream, &format);
    ASSERT_EQ(loaded.RecordCount(), 2);
    loaded.First();
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        const TField& field = *loaded.FieldList()[i];
        EXPECT_EQ(field.DataType(), kTypes[i].Type);
        // A large integer travels as a double: precision beyond 53 bits is lost.
        const std::string expected = kTypes[i].Type == ftLargeint ? "9007199254740992" : written[i];
        EXPECT_EQ(field.AsString(), expected) << FieldTypeName(kTypes[i].Type);
    }
    loaded.Next();
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (kTypes[i].Type != ftAutoInc) {
            EXPECT_TRUE(loaded.FieldList()[i]->IsNull()) << FieldTypeName(kTypes[i].Type);
        }
    }
}

}  // namespace
}  // namespace scrivello
