// The reader puts the values of integer and string fields straight into the records when
// nothing else would run on the way; these tests load the same files both ways (straight, and
// through fields that have a change handler, which only the fields' own path runs) and ask
// for the same records to the byte, and check the layouts that must go through the fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format/MemTableStreamAdapter.h"
#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/StoreTestSupport.h"

namespace scrivello {
namespace {

// The adapter of the load, counting the fields it lets the reader write itself.
class TCountingAdapter : public TMemTableStreamAdapter {
  public:
    using TMemTableStreamAdapter::TMemTableStreamAdapter;
    bool DirectField(int field, TDirectField& direct) override {
        const bool taken = TMemTableStreamAdapter::DirectField(field, direct);
        if (taken) ++DirectFields;
        return taken;
    }
    int DirectFields = 0;
};

// ---- items of a file, byte by byte

std::string Int(std::int32_t value) {
    std::string out;
    if (value >= -128 && value <= 127) {
        out = {'\x02', static_cast<char>(value)};
    } else if (value >= -32768 && value <= 32767) {
        out = {'\x03', static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    } else {
        out = "\x04";
        for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    return out;
}

std::string Length32(std::size_t length) {
    std::string out;
    for (int k = 0; k < 4; ++k) out += static_cast<char>((length >> (8 * k)) & 0xFF);
    return out;
}

std::string Short(const std::string& bytes) {
    return std::string("\x06") + static_cast<char>(bytes.size()) + bytes;
}
std::string Long(const std::string& bytes) {
    return "\x0C" + Length32(bytes.size()) + bytes;
}
std::string Utf8(const std::string& bytes) {
    return "\x14" + Length32(bytes.size()) + bytes;
}
std::string Wide(const std::u16string& text) {
    std::string out = "\x12" + Length32(text.size());
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

const std::string kNull = "\x09";
const std::string kValue = "\x08";

// One version of a row (ID, FOLDER_ID, TEXT); an empty text item means a null text.
std::string Version(int status, std::int32_t id, std::int32_t folder, const std::string& text) {
    return Int(status) + kValue + Int(id) + kValue + Int(folder) +
           (text.empty() ? kNull : kValue + text);
}
std::string Row(const std::string& version) {
    return "\x01" + version + '\x00';
}

// The rows table with a TEXT of 20 characters (kept in blocks of their own under the policies
// other than mtpfFast) under the policy, open.
void DefineRows(TorbMemTable& table, TorbPerformance policy) {
    testing::DefineMemos(table);
    table.GetFieldDefs()[2].SetSize(20);
    table.SetPerformance(policy);
    table.Open();
}

// A file of the rows table holding the rows given (definitions and data-type header from a
// save of the empty table).
std::string RowsFile(const std::string& rows) {
    TorbMemTable empty;
    DefineRows(empty, mtpfFast);
    TorbBinaryStreamFormat format;
    TMemoryStream out;
    empty.RunSave(out, &format);
    std::string bytes(out.View());
    bytes.resize(bytes.size() - 2);  // the empty record list
    return bytes + '\x01' + rows + '\x00';
}

// Rows of every kind of text item: 7-bit and 8-bit short strings, long strings, sound and
// broken UTF-8, UTF-16, a zero inside, texts beyond the field's twenty characters, null, large
// and negative numbers, and a row with an older version.
std::string MixedRows() {
    std::string rows;
    rows += Row(Version(0, 1, 7, Short("plain")));
    rows += Row(Version(0, 2, -3, Short("caf\xE9 cr\xE8me")));
    rows += Row(Version(1, 300, 40000, Utf8("na\xC3\xAFve \xE2\x80\x94 \xC5\x82")));
    rows += Row(Version(0, 70000, -200, Utf8("br\xC3(ken \xF0\x9F\x98")));
    rows += Row(Version(2, 5, 7, Long(std::string(300, 'x'))));
    rows += Row(Version(0, 6, 7, Short(std::string("ab\0cd", 5))));
    std::string accents;
    for (int i = 0; i < 25; ++i) accents += "\xC3\xA9";
    rows += Row(Version(0, 8, 7, Utf8(accents)));
    rows += Row(Version(0, 9, 7, Wide(u"wide \u00E9\u4E2D")));
    rows += Row(Version(0, 10, 7, ""));
    rows += "\x01" + Version(1, 11, 7, Short("now")) + Version(0, 11, 7, Short("before")) + '\x00';
    // Enough rows that texts lie across the reader's buffer boundaries.
    for (int i = 0; i < 400; ++i)
        rows += Row(Version(0, 100 + i, i % 5, Utf8(std::string(40 + i % 50, 'a') + "\xC3\xA9")));
    return rows;
}

// Loads bytes into the table, without applying the file's definitions (the rows go into the
// table's fields by position); returns the fields written straight.
int Load(TorbMemTable& table, const std::string& bytes) {
    TorbBinaryStreamFormat format;
    format.sfDef = {};
    TCountingAdapter adapter(table);
    TMemoryStream stream(bytes);
    format.RunLoad(static_cast<TStreamTable&>(adapter), stream);
    return adapter.DirectFields;
}

// Every stored record of both tables is the same to the byte: header numbers, markers,
// values, text blocks and older versions.
void ExpectSameRecords(TorbMemTable& left, TorbMemTable& right) {
    const TorbCommon& a = left.Common();
    const TorbCommon& b = right.Common();
    ASSERT_EQ(a.Slots().size(), b.Slots().size());
    EXPECT_EQ(a.AutoIncMax(), b.AutoIncMax());
    for (std::size_t s = 0; s < a.Slots().size(); ++s) {
        const TRecord* x = a.Slots()[s];
        const TRecord* y = b.Slots()[s];
        for (; x != nullptr || y != nullptr; x = x->PriorVersion, y = y->PriorVersion) {
            ASSERT_TRUE(x != nullptr && y != nullptr) << "versions of slot " << s;
            EXPECT_EQ(x->SlotNo, y->SlotNo);
            EXPECT_EQ(x->SerialNo, y->SerialNo);
            EXPECT_EQ(x->ChangeStatus, y->ChangeStatus) << s;
            for (int fieldNo = 1; fieldNo <= a.FieldCount(); ++fieldNo) {
                const std::uint8_t* p = a.FieldSlot(x, fieldNo);
                const std::uint8_t* q = b.FieldSlot(y, fieldNo);
                ASSERT_EQ(p[0], q[0]) << "marker of field " << fieldNo << " in slot " << s;
                if (a.IsVarField(fieldNo)) {
                    const TVarBlock* blockP = TRecordLayout::SlotBlock(p);
                    const TVarBlock* blockQ = TRecordLayout::SlotBlock(q);
                    ASSERT_EQ(blockP == nullptr, blockQ == nullptr) << s;
                    if (blockP == nullptr) continue;
                    ASSERT_EQ(blockP->Size, blockQ->Size) << s;
                    EXPECT_EQ(std::memcmp(blockP->Data(), blockQ->Data(),
                                          static_cast<std::size_t>(blockP->Size)),
                              0)
                        << "text of slot " << s;
                } else {
                    const int next =
                        fieldNo < a.FieldCount() ? a.FieldOffset(fieldNo + 1) : a.CalcStart();
                    const auto size = static_cast<std::size_t>(next - a.FieldOffset(fieldNo));
                    EXPECT_EQ(std::memcmp(p, q, size), 0) << "field " << fieldNo << " slot " << s;
                }
            }
        }
    }
}

TEST(DirectLoadTest, WritesTheRecordsTheFieldsWouldWriteUnderEveryPolicy) {
    const std::string bytes = RowsFile(MixedRows());
    for (const TorbPerformance policy : {mtpfFast, mtpfBalanced, mtpfSmall}) {
        SCOPED_TRACE(static_cast<int>(policy));
        TorbMemTable straight;
        DefineRows(straight, policy);
        EXPECT_EQ(Load(straight, bytes), 3);

        TorbMemTable throughFields;
        DefineRows(throughFields, policy);
        int changes = 0;
        for (TField* field : throughFields.FieldList())
            field->OnChange = [&changes](TField&) { ++changes; };
        EXPECT_EQ(Load(throughFields, bytes), 0);
        EXPECT_GT(changes, 0);

        ExpectSameRecords(straight, throughFields);
        EXPECT_EQ(straight.LoadedRecordCount(), 410);
        EXPECT_EQ(straight.LoadedRecordCount(), throughFields.LoadedRecordCount());

        // What the rows read back as, through the fields.
        straight.First();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString(), "plain");
        straight.Next();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString(), "caf\xC3\xA9 cr\xC3\xA8me");
        EXPECT_EQ(straight.FieldByName("FOLDER_ID").AsInteger(), -3);
        straight.Next();
        EXPECT_EQ(straight.FieldByName("ID").AsInteger(), 300);
        EXPECT_EQ(straight.FieldByName("FOLDER_ID").AsInteger(), 40000);
        straight.Next();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString(), "br?(ken ???");
        straight.Next();
        straight.Next();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString(), "ab");
        straight.Next();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString().size(), 40u);  // twenty é
        straight.Next();
        EXPECT_EQ(straight.FieldByName("TEXT").AsString(), "wide \xC3\xA9\xE4\xB8\xAD");
        straight.Next();
        EXPECT_TRUE(straight.FieldByName("TEXT").IsNull());
        EXPECT_EQ(straight.Common().AutoIncMax(), 70000);
    }
}

TEST(DirectLoadTest, LayoutsThatMustRunThroughTheFieldsDoSo) {
    const std::string bytes = RowsFile(MixedRows());
    int validations = 0;
    int compressions = 0;
    struct TCase {
        const char* Name;
        std::function<void(TorbMemTable&)> Prepare;  // on the open table
        int DirectFields;
    };
    const std::vector<TCase> cases = {
        {"a validation handler on TEXT",
         [&](TorbMemTable& t) {
             t.FieldByName("TEXT").OnValidate = [&](TField&) { ++validations; };
         },
         2},
        {"a 64-bit FOLDER_ID",
         [](TorbMemTable& t) {
             t.Close();
             t.GetFieldDefs()[1].SetDataType(ftLargeint);
             t.Open();
         },
         2},
        {"a compression handler",
         [&](TorbMemTable& t) {
             t.Close();
             t.SetPerformance(mtpfSmall);
             t.OnCompressField = [&](TDataSet&, TField&, const std::string& in, int&,
                                     std::string& out) {
                 ++compressions;
                 out = in;
             };
             t.Open();
         },
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TorbMemTable table;
        DefineRows(table, mtpfFast);
        c.Prepare(table);
        EXPECT_EQ(Load(table, bytes), c.DirectFields);
        EXPECT_EQ(table.LoadedRecordCount(), 410);
        table.First();
        table.Next();
        EXPECT_EQ(table.FieldByName("FOLDER_ID").AsInteger(), -3);
        EXPECT_EQ(table.FieldByName("TEXT").AsString(), "caf\xC3\xA9 cr\xC3\xA8me");
    }
    EXPECT_GT(validations, 0);
    EXPECT_GT(compressions, 0);
}

TEST(DirectLoadTest, NoFieldOfATableWithCalculatedFieldsIsWrittenStraight) {
    // Each value written through a field computes the calculated fields again.
    TorbMemTable table;
    auto id = std::make_unique<TIntegerField>(ftAutoInc);
    id->SetFieldName("ID");
    table.AddField(std::move(id));
    auto twice = std::make_unique<TIntegerField>();
    twice->SetFieldName("TWICE");
    twice->SetFieldKind(fkCalculated);
    table.AddField(std::move(twice));
    table.Open();
    TCountingAdapter adapter(table);
    TDirectField direct;
    EXPECT_FALSE(adapter.DirectField(0, direct));

    TorbMemTable plain;
    DefineRows(plain, mtpfSmall);
    TCountingAdapter plainAdapter(plain);
    ASSERT_TRUE(plainAdapter.DirectField(2, direct));
    EXPECT_EQ(direct.Type, ftString);
    EXPECT_TRUE(direct.VarLength);
    EXPECT_TRUE(direct.Compressed);
    EXPECT_EQ(direct.Size, 20);
}

}  // namespace
}  // namespace scrivello
