/*
 * Writes and reads tagged items: one tag byte followed by a little-endian payload, with lists
 * bracketed by start and end tags. TItemWriter collects bytes in a buffer that it passes to the
 * stream whenever it is full, and picks the shortest integer form and a string form that suits the
 * text. TItemReader fixes, when built, a window from the stream's position to its end. It refills
 * its buffer on demand and checks every length against the bytes left in the window before
 * reading. On destruction it seeks the stream to just past the last consumed byte. A wrong tag
 * raises EReadError.
 */
#include "format/ItemStream.h"

#include <algorithm>
#include <cstring>

#include "db/TextCodec.h"
#include "format/Extended.h"

namespace scrivello {

namespace {

// These four bytes are written first by WriteSignature and compared by ReadSignature. A mismatch
// raises kInvalidStreamFormat.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

std::uint8_t Tag(TorbItemTag tag) {
    return static_cast<std::uint8_t>(tag);
}

// Sizes below kMinBufferSize, zero and negative ones included, are raised to it. The buffer is
// therefore never empty, and the copy loops always make progress.
std::size_t EffectiveBufferSize(int bufferSize) {
    return static_cast<std::size_t>(std::max(bufferSize, kMinBufferSize));
}

}  // namespace

void RaiseInvalidPropertyValue() {
    throw EReadError(kInvalidPropertyValue);
}

// ---- writer ----

TItemWriter::TItemWriter(TStream& stream, int bufferSize)
    : m_stream(stream), m_buffer(EffectiveBufferSize(bufferSize)) {}

// m_used is cleared before the write, so if WriteBuffer throws, the buffered bytes are dropped
// instead of being sent again by a later flush.
void TItemWriter::FlushBuffer() {
    const std::size_t count = m_used;
    m_used = 0;
    m_stream.WriteBuffer(m_buffer.data(), count);
}

// Flushes only when the buffer is full and more bytes are waiting. A write can therefore leave the
// buffer exactly full until the next write.
void TItemWriter::WriteBytes(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        if (m_used == m_buffer.size()) FlushBuffer();
        const std::size_t n = std::min(count, m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, bytes, n);
        m_used += n;
        bytes += n;
        count -= n;
    }
}

void TItemWriter::WriteSignature() {
    WriteBytes(kSignature, sizeof kSignature);
}

// Picks the shortest form. For example, 100 gives tag Int8 and one byte; 300 gives Int16 with
// bytes 0x2C 0x01; 70000 gives Int32 with four bytes, low byte first.
void TItemWriter::WriteInteger(std::int32_t value) {
    if (value >= -128 && value <= 127) {
        WriteByte(Tag(TorbItemTag::Int8));
        WriteByte(static_cast<std::uint8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        const auto v = static_cast<std::uint16_t>(value);
        const std::uint8_t bytes[3] = {Tag(TorbItemTag::Int16), static_cast<std::uint8_t>(v),
                                       static_cast<std::uint8_t>(v >> 8)};
        WriteBytes(bytes, sizeof bytes);
    } else {
        const auto v = static_cast<std::uint32_t>(value);
        const std::uint8_t bytes[5] = {Tag(TorbItemTag::Int32), static_cast<std::uint8_t>(v),
                                       static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v >> 16),
                                       static_cast<std::uint8_t>(v >> 24)};
        WriteBytes(bytes, sizeof bytes);
    }
}

void TItemWriter::WriteBoolean(bool value) {
    WriteByte(Tag(value ? TorbItemTag::True : TorbItemTag::False));
}

// Every float goes out in the 10-byte extended form, whole numbers included. ReadFloat also
// accepts the integer tags.
void TItemWriter::WriteFloat(double value) {
    WriteByte(Tag(TorbItemTag::Extended));
    const TExtendedBytes bytes = DoubleToExtended(value);
    WriteBytes(bytes.data(), bytes.size());
}

// 7-bit text of up to 255 bytes gets a one-byte length. Longer 7-bit text uses LongString, and any
// other text uses Utf8String; both carry a 4-byte little-endian length.
void TItemWriter::WriteSevenBitOrUtf8(std::string_view utf8, bool sevenBit) {
    const auto length = static_cast<std::uint32_t>(utf8.size());
    if (!sevenBit) {
        WriteByte(Tag(TorbItemTag::Utf8String));
    } else if (length <= 255) {
        WriteByte(Tag(TorbItemTag::ShortString));
        WriteByte(static_cast<std::uint8_t>(length));
        WriteBytes(utf8.data(), utf8.size());
        return;
    } else {
        WriteByte(Tag(TorbItemTag::LongString));
    }
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    WriteBytes(bytes, sizeof bytes);
    WriteBytes(utf8.data(), utf8.size());
}

void TItemWriter::WriteString(std::string_view utf8) {
    WriteSevenBitOrUtf8(utf8, IsSevenBit(utf8));
}

// The bytes are taken as code page 1252. 7-bit text is written as it is, and anything else is
// first converted to UTF-8 and written as a UTF-8 item.
void TItemWriter::WriteAnsiString(std::string_view bytes) {
    if (IsSevenBit(bytes))
        WriteSevenBitOrUtf8(bytes, true);
    else
        WriteSevenBitOrUtf8(Cp1252ToUtf8(bytes), false);
}

// ---- reader ----

TItemReader::TItemReader(TStream& stream, int bufferSize)
    : m_stream(stream), m_buffer(EffectiveBufferSize(bufferSize)) {
    // The window runs from the current position to the stream's end. A stream positioned past its
    // end gives an empty window instead of a negative count.
    m_start = stream.Position();
    m_total = std::max<std::int64_t>(0, stream.Size() - m_start);
}

TItemReader::~TItemReader() {
    // The buffer may have read beyond the last item. Seeking to start plus consumed leaves the
    // stream just after that item for the next reader.
    m_stream.Seek(m_start + m_consumed, TSeekOrigin::soBeginning);
}

// Called only when the buffer is used up. It reads no more than the window still holds, and an
// empty window or a zero-byte read raises EReadError.
void TItemReader::Fill() {
    const std::int64_t unread = m_total - m_consumed;
    if (unread <= 0) throw EReadError(kStreamReadError);
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(unread, static_cast<std::int64_t>(m_buffer.size())));
    const std::size_t got = m_stream.Read(m_buffer.data(), want);
    if (got == 0) throw EReadError(kStreamReadError);
    m_next = 0;
    m_filled = got;
}

void TItemReader::ReadBytes(void* data, std::size_t count) {
    // The request is checked against the whole window before any byte is taken, so an oversized
    // request fails without consuming anything.
    if (static_cast<std::int64_t>(count) > BytesLeft()) throw EReadError(kStreamReadError);
    auto* out = static_cast<std::uint8_t*>(data);
    while (count > 0) {
        if (m_next == m_filled) Fill();
        const std::size_t n = std::min(count, m_filled - m_next);
        std::memcpy(out, m_buffer.data() + m_next, n);
        m_next += n;
        m_consumed += static_cast<std::int64_t>(n);
        out += n;
        count -= n;
    }
}

// The four bytes are consumed even when they do not match.
void TItemReader::ReadSignature() {
    char bytes[4];
    ReadBytes(bytes, sizeof bytes);
    if (std::memcmp(bytes, kSignature, sizeof bytes) != 0) throw EReadError(kInvalidStreamFormat);
}

TorbItemTag TItemReader::NextTag() {
    return static_cast<TorbItemTag>(PeekByte());
}

void TItemReader::ReadListBegin() {
    if (ReadByte() != Tag(TorbItemTag::ListStart)) RaiseInvalidPropertyValue();
}

void TItemReader::ReadListEnd() {
    if (ReadByte() != Tag(TorbItemTag::ListEnd)) RaiseInvalidPropertyValue();
}

// Called after the tag byte has been consumed. The payload is sign-extended; for example, Int16
// bytes 0xFE 0xFF give -2.
std::int32_t TItemReader::ReadIntegerWithTag(TorbItemTag tag) {
    std::uint8_t b[4];
    switch (tag) {
        case TorbItemTag::Int8:
            ReadBytes(b, 1);
            return static_cast<std::int8_t>(b[0]);
        case TorbItemTag::Int16:
            ReadBytes(b, 2);
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
        case TorbItemTag::Int32:
            ReadBytes(b, 4);
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) |
                                             (static_cast<std::uint32_t>(b[1]) << 8) |
                                             (static_cast<std::uint32_t>(b[2]) << 16) |
                                             (static_cast<std::uint32_t>(b[3]) << 24));
        default:
            RaiseInvalidPropertyValue();
    }
}

std::int32_t TItemReader::ReadInteger() {
    // The usual case, an item lying whole in the buffer, without a check per byte.
    if (m_filled - m_next >= 5) {
        // Five bytes is the largest integer item (tag plus four bytes), so all three forms fit.
        // The buffer holds only bytes inside the window, so this read stays within the data.
        const std::uint8_t* p = m_buffer.data() + m_next;
        std::size_t size = 0;
        std::int32_t value = 0;
        switch (static_cast<TorbItemTag>(p[0])) {
            case TorbItemTag::Int8:
                value = static_cast<std::int8_t>(p[1]);
                size = 2;
                break;
            case TorbItemTag::Int16:
                value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[1] | (p[2] << 8)));
                size = 3;
                break;
            case TorbItemTag::Int32:
                value = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[1]) |
                                                  (static_cast<std::uint32_t>(p[2]) << 8) |
                                                  (static_cast<std::uint32_t>(p[3]) << 16) |
                                                  (static_cast<std::uint32_t>(p[4]) << 24));
                size = 5;
                break;
            default:
                break;
        }
        // Any other tag leaves the buffer untouched. The general path below then reads the tag
        // again and raises for it.
        if (size > 0) {
            m_next += size;
            m_consumed += static_cast<std::int64_t>(size);
            return value;
        }
    }
    return ReadIntegerWithTag(static_cast<TorbItemTag>(ReadByte()));
}

// Accepts the extended form, an 8-byte integer or any of the three 32-bit forms. An Int64 above
// 2^53 in magnitude is rounded to the nearest double.
double TItemReader::ReadFloat() {
    const auto tag = static_cast<TorbItemTag>(ReadByte());
    if (tag == TorbItemTag::Extended) {
        TExtendedBytes bytes;
        ReadBytes(bytes.data(), bytes.size());
        return ExtendedToDouble(bytes);
    }
    if (tag == TorbItemTag::Int64) {
        std::uint8_t b[8];
        ReadBytes(b, sizeof b);
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
        return static_cast<double>(static_cast<std::int64_t>(v));
    }
    return static_cast<double>(ReadIntegerWithTag(tag));
}

// A 4-byte count times unitSize must fit in the bytes left, so a corrupt length fails before
// anything is allocated. For example, a wide string claiming 0x80000000 units needs 4 GiB of data.
std::size_t TItemReader::ReadLength(std::size_t unitSize) {
    std::uint8_t b[4];
    ReadBytes(b, sizeof b);
    const std::uint32_t length =
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    // A negative length counts as a huge one: the data cannot hold it.
    if (static_cast<std::int64_t>(length) * static_cast<std::int64_t>(unitSize) > BytesLeft())
        throw EReadError(kStreamReadError);
    return length;
}

// Fills bytes with the item's text and sets codePage to true when those bytes are code page 1252
// (short and long strings). It is false for UTF-8 items and for wide strings, which are decoded
// from little-endian UTF-16 into UTF-8.
void TItemReader::ReadStringPayload(TorbItemTag tag, bool& codePage, std::string& bytes) {
    std::size_t length = 0;
    codePage = true;
    switch (tag) {
        case TorbItemTag::ShortString: {
            const std::uint8_t b = ReadByte();
            length = b;
            break;
        }
        case TorbItemTag::LongString:
            length = ReadLength(1);
            break;
        case TorbItemTag::Utf8String:
            length = ReadLength(1);
            codePage = false;
            break;
        case TorbItemTag::WideString: {
            const std::size_t units = ReadLength(2);
            std::string raw(units * 2, '\0');
            ReadBytes(raw.data(), raw.size());
            std::u16string text(units, u'\0');
            for (std::size_t k = 0; k < units; ++k) {
                text[k] = static_cast<char16_t>(static_cast<std::uint8_t>(raw[2 * k]) |
                                                (static_cast<std::uint8_t>(raw[2 * k + 1]) << 8));
            }
            codePage = false;
            bytes = Utf16ToUtf8(text);
            return;
        }
        default:
            RaiseInvalidPropertyValue();
    }
    // The ShortString length came from a single byte that ReadLength never saw, so it is checked
    // here. For the other two forms this repeats ReadLength's check.
    if (static_cast<std::int64_t>(length) > BytesLeft()) throw EReadError(kStreamReadError);
    bytes.resize(length);
    ReadBytes(bytes.data(), length);
}

std::string TItemReader::ReadString() {
    std::string text;
    ReadString(text);
    return text;
}

void TItemReader::ReadString(std::string& text) {
    const std::string_view view = ReadStringView(text);
    // The text is copied only when the view points elsewhere, into the reader's buffer. When the
    // text was built in the string itself, nothing needs copying.
    if (view.data() != text.data()) text.assign(view);
}

// The returned view may point into the reader's own buffer and is valid only until the next read.
// When the text had to be copied, converted or repaired, it points into scratch instead.
std::string_view TItemReader::ReadStringView(std::string& scratch) {
    const auto tag = static_cast<TorbItemTag>(ReadByte());
    std::size_t length = 0;
    bool codePage = true;
    switch (tag) {
        case TorbItemTag::ShortString:
            length = ReadByte();
            break;
        case TorbItemTag::LongString:
            length = ReadLength(1);
            break;
        case TorbItemTag::Utf8String:
            length = ReadLength(1);
            codePage = false;
            break;
        default:
            ReadStringPayload(tag, codePage, scratch);
            if (!codePage) RepairUtf8(scratch);
            return scratch;
    }
    if (static_cast<std::int64_t>(length) > BytesLeft()) throw EReadError(kStreamReadError);
    std::string_view view;
    // When the whole payload already lies in the buffer, the view refers to it directly and no
    // copy is made.
    if (m_filled - m_next >= length) {
        view = std::string_view(reinterpret_cast<const char*>(m_buffer.data() + m_next), length);
        m_next += length;
        m_consumed += static_cast<std::int64_t>(length);
    } else {
        scratch.resize(length);
        ReadBytes(scratch.data(), length);
        view = scratch;
    }
    if (codePage) {
        if (IsSevenBit(view)) return view;  // 7-bit text reads the same either way
        scratch = Cp1252ToUtf8(view);
        return scratch;
    }
    if (IsSoundUtf8(view)) return view;  // sound text, the usual case, is taken as it is
    // RepairUtf8 changes the string in place, so text still in the reader's buffer is first copied
    // into scratch.
    if (view.data() != scratch.data()) scratch.assign(view);
    RepairUtf8(scratch);
    return scratch;
}

// Always returns code page 1252 bytes: code-page items as they were read, and UTF-8 or wide items
// converted back.
std::string TItemReader::ReadAnsiString() {
    bool codePage = true;
    std::string bytes;
    ReadStringPayload(static_cast<TorbItemTag>(ReadByte()), codePage, bytes);
    return codePage ? bytes : Utf8ToCp1252(bytes);
}

void TItemReader::SkipItem() {
    // Iterative, so that deeply nested lists in a damaged file cannot exhaust the stack.
    std::int64_t depth = 0;
    do {
        const auto tag = static_cast<TorbItemTag>(ReadByte());
        std::int64_t skip = 0;
        switch (tag) {
            case TorbItemTag::ListStart:
                ++depth;
                break;
            case TorbItemTag::ListEnd:
                // An end tag with no list open is a malformed item, not the end of the one being
                // skipped.
                if (depth == 0) RaiseInvalidPropertyValue();
                --depth;
                break;
            case TorbItemTag::Int8:
                skip = 1;
                break;
            case TorbItemTag::Int16:
                skip = 2;
                break;
            case TorbItemTag::Int32:
                skip = 4;
                break;
            case TorbItemTag::Int64:
                skip = 8;
                break;
            case TorbItemTag::Extended:
                skip = 10;
                break;
            case TorbItemTag::False:
            case TorbItemTag::True:
                break;
            case TorbItemTag::ShortString:
                skip = ReadByte();
                break;
            case TorbItemTag::LongString:
            case TorbItemTag::Utf8String:
                skip = static_cast<std::int64_t>(ReadLength(1));
                break;
            case TorbItemTag::WideString:
                skip = 2 * static_cast<std::int64_t>(ReadLength(2));
                break;
            default:
                RaiseInvalidPropertyValue();
        }
        // The payload is checked against the window before it is stepped over without copying, so
        // a corrupt length fails before any of it is consumed.
        if (skip > BytesLeft()) throw EReadError(kStreamReadError);
        while (skip > 0) {
            if (m_next == m_filled) Fill();
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(skip, static_cast<std::int64_t>(m_filled - m_next)));
            m_next += n;
            m_consumed += static_cast<std::int64_t>(n);
            skip -= static_cast<std::int64_t>(n);
        }
    } while (depth > 0);
}

}  // namespace scrivello
