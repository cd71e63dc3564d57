#pragma once
// The item writer and reader of the binary table files: tagged items (integers, strings,
// booleans, extended floats, lists) assembled in, and taken from, a buffer of BufferSize
// bytes over a Stream that the caller owns. The file holds no trace of the buffering.
// The reader never reads past the end of its data and checks every length it reads against
// the bytes left before allocating anything.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Stream.h"

namespace scrivello {

enum class TorbItemTag : std::uint8_t {
    ListEnd = 0x00,
    ListStart = 0x01,
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Extended = 0x05,
    ShortString = 0x06,
    False = 0x08,
    True = 0x09,
    LongString = 0x0C,
    WideString = 0x12,
    Int64 = 0x13,
    Utf8String = 0x14,
};

inline constexpr int kMinBufferSize = 16384;

// Raises EReadError with the message for a tag that is not the expected one.
[[noreturn]] void RaiseInvalidPropertyValue();

class TItemWriter {
  public:
    // REQUIRES: stream outlives the writer. bufferSize below 16384 counts as 16384.
    TItemWriter(TStream& stream, int bufferSize);
    TItemWriter(const TItemWriter&) = delete;
    TItemWriter& operator=(const TItemWriter&) = delete;

    void WriteSignature();
    void WriteListBegin() { WriteByte(static_cast<std::uint8_t>(TorbItemTag::ListStart)); }
    void WriteListEnd() { WriteByte(static_cast<std::uint8_t>(TorbItemTag::ListEnd)); }
    // The smallest of the 8-, 16- and 32-bit integer items that holds the value.
    void WriteInteger(std::int32_t value);
    void WriteBoolean(bool value);
    // An extended float item holding the double exactly.
    void WriteFloat(double value);
    // A string item of UTF-8 text: a short or long string when it is 7-bit, else a UTF-8 item.
    void WriteString(std::string_view utf8);
    // A string item of 8-bit text in the files' code page (raw bytes, for blobs and wide
    // strings): converted to UTF-8 first when it holds a byte of 0x80 or above.
    void WriteAnsiString(std::string_view bytes);
    // Writes the buffered bytes to the stream. Errors of the stream pass through.
    void FlushBuffer();

  private:
    void WriteByte(std::uint8_t b) {
        if (m_used == m_buffer.size()) FlushBuffer();
        m_buffer[m_used++] = b;
    }
    void WriteBytes(const void* data, std::size_t count);
    void WriteSevenBitOrUtf8(std::string_view utf8, bool sevenBit);

    TStream& m_stream;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
};

class TItemReader {
  public:
    // Reads from the stream's current position to its end.
    // REQUIRES: stream outlives the reader. bufferSize below 16384 counts as 16384.
    TItemReader(TStream& stream, int bufferSize);
    // Leaves the stream positioned just after the last byte consumed.
    ~TItemReader();
    TItemReader(const TItemReader&) = delete;
    TItemReader& operator=(const TItemReader&) = delete;

    // Raises EReadError "Invalid stream format" unless the next four bytes are "TPF0".
    void ReadSignature();
    void ReadListBegin();
    void ReadListEnd();
    // True when the next byte is a list end; consumes nothing.
    bool EndOfList() { return PeekByte() == static_cast<std::uint8_t>(TorbItemTag::ListEnd); }
    // The next tag; consumes nothing.
    TorbItemTag NextTag();
    std::int32_t ReadInteger();
    // One byte: 0x09 is true, anything else false.
    bool ReadBoolean() { return ReadByte() == static_cast<std::uint8_t>(TorbItemTag::True); }
    // An extended float rounded to a double, or an integer item (64-bit included) converted.
    double ReadFloat();
    // A string item as UTF-8 text (8-bit items are taken as the files' code page).
    std::string ReadString();
    // The same into text, whose memory is reused from one item to the next.
    void ReadString(std::string& text);
    // The same as a view: of the reader's own buffer when the item lies there whole and needs
    // no change, else of scratch, which then holds the text. Valid until the next read.
    std::string_view ReadStringView(std::string& scratch);
    // A string item as 8-bit text in the files' code page (the inverse of WriteAnsiString).
    std::string ReadAnsiString();
    // Skips one item of any kind (a list with everything in it).
    void SkipItem();

    // Bytes consumed since the reader was created plus the start position.
    std::int64_t Position() const { return m_start + m_consumed; }
    // Bytes left to read.
    std::int64_t BytesLeft() const { return m_total - m_consumed; }

  private:
    std::uint8_t ReadByte() {
        if (m_next == m_filled) Fill();
        ++m_consumed;
        return m_buffer[m_next++];
    }
    void ReadBytes(void* data, std::size_t count);
    std::uint8_t PeekByte() {
        if (m_next == m_filled) Fill();
        return m_buffer[m_next];
    }
    void Fill();
    // Reads a 32-bit length and checks that unitSize * length bytes are left.
    std::size_t ReadLength(std::size_t unitSize);
    std::int32_t ReadIntegerWithTag(TorbItemTag tag);
    // The payload of a string item whose tag was read into bytes, and whether they are
    // 8-bit code-page text (false: UTF-8).
    void ReadStringPayload(TorbItemTag tag, bool& codePage, std::string& bytes);

    TStream& m_stream;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    std::int64_t m_start = 0;
    std::int64_t m_total = 0;
    std::int64_t m_consumed = 0;
};

}  // namespace scrivello
