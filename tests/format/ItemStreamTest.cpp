/*
 * Checks the item-level writer and reader on memory streams. Integers and strings are compared
 * with exact byte strings. The reader is probed with the string and float item kinds it accepts
 * and with the error message each bad input raises. Further tests cover list peeking and skipping,
 * where a released reader leaves its stream, and buffered traffic that crosses buffer ends or
 * meets a stream that stops accepting bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "format/FormatTestSupport.h"
#include "format/ItemStream.h"

namespace scrivello {
namespace {

using test::Bytes;
using test::Hex;

// Runs the writer calls on a fresh memory stream and returns its content; FlushBuffer comes before
// the copy so bytes still held by the writer are included.
std::string Written(const std::function<void(TItemWriter&)>& write) {
    TMemoryStream stream;
    TItemWriter writer(stream, 0);
    write(writer);
    writer.FlushBuffer();
    return std::string(stream.View());
}

TEST(ItemWriterTest, IntegersTakeTheSmallestTag) {
    const struct {
        std::int32_t Value;
        const char* Hex;
    } cases[] = {
        {0, "02 00"},
        {127, "02 7F"},
        {-128, "02 80"},
        {-129, "03 7F FF"},
        {251, "03 FB 00"},
        {3000, "03 B8 0B"},
        {32767, "03 FF 7F"},
        {-32768, "03 00 80"},
        {32768, "04 00 80 00 00"},
        {65536, "04 00 00 01 00"},
        {-2147483647 - 1, "04 00 00 00 80"},
    };
    // Each case is checked both ways: the value must write exactly those bytes, and a reader on
    // those bytes must return the value, so boundaries such as -128 against -129 and 32767 against
    // 32768 are covered in both directions.
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(Written([&](TItemWriter& w) { w.WriteInteger(c.Value); })), c.Hex);
        TMemoryStream in(Bytes(c.Hex));
        TItemReader reader(in, 0);
        EXPECT_EQ(reader.ReadInteger(), c.Value);
    }
}

TEST(ItemWriterTest, StringsChooseShortLongOrUtf8Items) {
    const std::string s255(255, 'a');
    const std::string s256(256, 'a');
    // 255 and 256 characters sit on either side of the point where the leading bytes change form,
    // so only those leading bytes are compared.
    EXPECT_EQ(Written([&](TItemWriter& w) { w.WriteString(s255); }).substr(0, 2), Bytes("06 FF"));
    EXPECT_EQ(Written([&](TItemWriter& w) { w.WriteString(s256); }).substr(0, 5),
              Bytes("0C 00 01 00 00"));
    EXPECT_EQ(Hex(Written([](TItemWriter& w) { w.WriteString("\xC3\xA9"); })),
              "14 02 00 00 00 C3 A9");
    EXPECT_EQ(Hex(Written([](TItemWriter& w) { w.WriteString(""); })), "06 00");
    // Raw 8-bit text is converted to UTF-8 first.
    EXPECT_EQ(Hex(Written([](TItemWriter& w) { w.WriteAnsiString("\xE9"); })),
              "14 02 00 00 00 C3 A9");
}

TEST(ItemReaderTest, StringItemsOfEveryKindReadAsUtf8) {
    const struct {
        const char* Hex;
        std::string Text;
        std::string Ansi;
    } cases[] = {
        {"06 03 61 62 63", "abc", "abc"},
        {"0C 02 00 00 00 68 69", "hi", "hi"},
        {"06 01 E9", "\xC3\xA9", "\xE9"},
        {"14 02 00 00 00 C3 A9", "\xC3\xA9", "\xE9"},
        {"12 02 00 00 00 E9 00 AC 20", "\xC3\xA9\xE2\x82\xAC", "\xE9\x80"},
        {"14 03 00 00 00 E4 B8 AD", "\xE4\xB8\xAD", "?"},
        {"14 02 00 00 00 C3 28", "?(", "?("},
    };
    // Each case is read twice on separate streams because a read consumes the item: ReadString
    // must give UTF-8 and ReadAnsiString 8-bit text, with '?' wherever the expected text shows
    // that conversion failed.
    for (const auto& c : cases) {
        TMemoryStream a(Bytes(c.Hex));
        TItemReader ra(a, 0);
        EXPECT_EQ(ra.ReadString(), c.Text) << c.Hex;
        TMemoryStream b(Bytes(c.Hex));
        TItemReader rb(b, 0);
        EXPECT_EQ(rb.ReadAnsiString(), c.Ansi) << c.Hex;
    }
}

TEST(ItemReaderTest, FloatsAcceptExtendedAndIntegerItems) {
    const struct {
        const char* Hex;
        double Value;
    } cases[] = {
        {"05 00 00 00 00 00 00 00 C8 02 40", 12.5},
        {"05 00 00 00 00 00 C0 3C 9D 0E 40", 40252.75},
        {"02 FF", -1.0},
        {"04 00 00 01 00", 65536.0},
        {"13 00 00 00 00 00 00 00 01", 72057594037927936.0},
    };
    // Every case, whatever its item kind, must read to exactly the double given.
    for (const auto& c : cases) {
        TMemoryStream in(Bytes(c.Hex));
        TItemReader reader(in, 0);
        EXPECT_EQ(reader.ReadFloat(), c.Value) << c.Hex;
    }
}

TEST(ItemReaderTest, BooleansNeverFail) {
    TMemoryStream in(Bytes("09 08 07"));
    TItemReader reader(in, 0);
    EXPECT_TRUE(reader.ReadBoolean());
    // The last two items read as false rather than raising, unlike a stream with no byte left,
    // which fails among the error cases.
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
}

TEST(ItemReaderTest, WrongTagsAndShortDataFailWithTheirMessages) {
    using TReadStep = std::function<void(TItemReader&)>;
    const struct {
        const char* Hex;
        TReadStep ReadValue;
        const char* Message;
    } cases[] = {
        {"", [](TItemReader& r) { r.ReadInteger(); }, "Stream read error"},
        {"03 01", [](TItemReader& r) { r.ReadInteger(); }, "Stream read error"},
        {"06 01 41", [](TItemReader& r) { r.ReadInteger(); }, "Invalid property value"},
        {"02 01", [](TItemReader& r) { r.ReadString(); }, "Invalid property value"},
        {"06 05 41", [](TItemReader& r) { r.ReadString(); }, "Stream read error"},
        {"0C FF FF FF 7F 41", [](TItemReader& r) { r.ReadString(); }, "Stream read error"},
        {"0C FF FF FF FF 41", [](TItemReader& r) { r.ReadString(); }, "Stream read error"},
        {"12 FF FF FF 3F 41", [](TItemReader& r) { r.ReadString(); }, "Stream read error"},
        {"14 03 00 00 00 41 41", [](TItemReader& r) { r.ReadString(); }, "Stream read error"},
        {"02 00", [](TItemReader& r) { r.ReadListBegin(); }, "Invalid property value"},
        {"01", [](TItemReader& r) { r.ReadListEnd(); }, "Invalid property value"},
        {"06 00", [](TItemReader& r) { r.ReadFloat(); }, "Invalid property value"},
        {"05 00 00", [](TItemReader& r) { r.ReadFloat(); }, "Stream read error"},
        {"", [](TItemReader& r) { r.EndOfList(); }, "Stream read error"},
        {"", [](TItemReader& r) { r.ReadBoolean(); }, "Stream read error"},
        {"54 50 46 31", [](TItemReader& r) { r.ReadSignature(); }, "Invalid stream format"},
        {"54 50", [](TItemReader& r) { r.ReadSignature(); }, "Stream read error"},
        {"01 01 01 02", [](TItemReader& r) { r.SkipItem(); }, "Stream read error"},
        {"07", [](TItemReader& r) { r.SkipItem(); }, "Invalid property value"},
    };
    // Each case gets a fresh reader; a read that returns normally is reported as a failure, and an
    // exception other than EReadError escapes and fails the test. As the cases show, data ending
    // early gives the read error and an item of the wrong kind the property-value error.
    for (const auto& c : cases) {
        TMemoryStream in(Bytes(c.Hex));
        TItemReader reader(in, 0);
        try {
            c.ReadValue(reader);
            ADD_FAILURE() << "no error for " << c.Hex;
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Hex;
        }
    }
}

TEST(ItemReaderTest, ListEndIsPeekedWithoutConsumingAndSkipHandlesNesting) {
    TMemoryStream in(Bytes("01 02 05 01 06 01 41 00 00 00 09"));
    TItemReader reader(in, 0);
    // EndOfList only peeks: false before the skipped item, true after it, and ReadListEnd still
    // consumes the same marker; SkipItem passes the nested list in one call, and the boolean that
    // follows confirms the position.
    EXPECT_FALSE(reader.EndOfList());
    reader.SkipItem();
    EXPECT_TRUE(reader.EndOfList());
    reader.ReadListEnd();
    EXPECT_TRUE(reader.ReadBoolean());
}

TEST(ItemReaderTest, ReleasingLeavesTheStreamJustAfterTheLastByteConsumed) {
    TMemoryStream in(Bytes("AA 02 05 02 06"));
    in.SetPosition(1);
    {
        TItemReader reader(in, 0);
        EXPECT_EQ(reader.ReadInteger(), 5);
    }
    // The reader started at 1 and consumed a two-byte integer item, so the stream must stand at 3
    // once the reader is gone, although bytes remain after it.
    EXPECT_EQ(in.Position(), 3);
}

TEST(ItemWriterReaderTest, LongContentCrossesBufferBoundariesUnchanged) {
    TMemoryStream stream;
    {
        TItemWriter writer(stream, 100);  // counts as 16384
        // 20000 integers and a 40000-byte string far exceed one 16384-byte buffer, so items
        // straddle buffer ends on both the write and the read side; BytesLeft of 0 shows nothing
        // extra was written.
        for (int i = 0; i < 20000; ++i) writer.WriteInteger(i * 7919);
        writer.WriteString(std::string(40000, 'x'));
        writer.FlushBuffer();
    }
    stream.SetPosition(0);
    TItemReader reader(stream, 16384);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(reader.ReadInteger(), i * 7919);
    EXPECT_EQ(reader.ReadString(), std::string(40000, 'x'));
    EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST(ItemWriterTest, AFullDiskFailsWithTheStreamWriteError) {
    test::TFullDiskStream stream(20000);
    TItemWriter writer(stream, 0);
    // 100000 takes five bytes, like 32768 in the integer cases, so 100000 bytes are offered to a
    // stream that takes 20000; the error may come from a write or from the final flush.
    EXPECT_THROW(
        {
            for (int i = 0; i < 20000; ++i) writer.WriteInteger(100000);
            writer.FlushBuffer();
        },
        EWriteError);
    // The stream keeps exactly the bytes it accepted before refusing more.
    EXPECT_EQ(stream.Size(), 20000);
}

}  // namespace
}  // namespace scrivello
