#include <gtest/gtest.h>

#include "format/FormatTestSupport.h"
#include "format/ItemStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

namespace scrivello {
namespace {

// A file of one field of the given type and size holding one record with the given value
// item (or a null), written item by item.
std::string OneFieldFile(std::string_view typeName, int size, int valueKind) {
    TMemoryStream stream;
    TItemWriter w(stream, 0);
    w.WriteSignature();
    w.WriteInteger(251);
    w.WriteListBegin();
    for (const char* name : {"K", "F"}) {
        const bool key = name[0] == 'K';
        w.WriteString(name);
        w.WriteString(key ? std::string_view("Integer") : typeName);
        w.WriteInteger(key ? 0 : size);
        w.WriteString(name);
        w.WriteString("");
        w.WriteInteger(10);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteString("Data");
        w.WriteString("");
    }
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteInteger(2);
    w.WriteInteger(3);
    w.WriteInteger(0);
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListBegin();
    w.WriteInteger(0);
    w.WriteBoolean(false);
    w.WriteInteger(1);
    w.WriteBoolean(valueKind == 0);
    switch (valueKind) {
        case 1:
            w.WriteInteger(-70000);
            break;
        case 2:
            w.WriteString("abc\xC3\xA9");
            break;
        case 3:
            w.WriteFloat(-1.5e300);
            break;
        case 4:
            w.WriteBoolean(true);
            break;
        default:
            break;
    }
    w.WriteListEnd();
    w.WriteListEnd();
    w.FlushBuffer();
    return std::string(stream.View());
}

// Every type the reader accepts, with odd sizes and values of every item kind, loads into
// a memory table or fails with an error: never a crash, and the table stays usable.
TEST(OddDefinitionsTest, EveryTypeSizeAndValueKindLoadsOrFailsCleanly) {
    for (int t = 0; t < kFieldTypeCount; ++t) {
        const auto type = static_cast<TFieldType>(t);
        if (!AcceptedBinaryType(BinaryTypeName(type))) continue;
        for (const int size : {0, 1, 3, 38, 100, 8192, 9000, -1}) {
            for (int valueKind = 0; valueKind <= 4; ++valueKind) {
                TorbMemTable table;
                table.GetFieldDefs().Add("X", ftInteger);
                table.Open();
                TorbBinaryStreamFormat format;
                TMemoryStream stream(OneFieldFile(BinaryTypeName(type), size, valueKind));
                try {
                    table.ReadFromStream(stream, &format);
                } catch (const std::exception&) {
                }
                EXPECT_FALSE(table.Loading());
                EXPECT_FALSE(table.ControlsDisabled());
                if (!table.Active()) continue;
                for (table.First(); !table.Eof(); table.Next())
                    for (TField* field : table.FieldList()) field->AsString();
                TMemoryStream out;
                table.RunSave(out, &format);
            }
        }
    }
}

}  // namespace
}  // namespace scrivello
