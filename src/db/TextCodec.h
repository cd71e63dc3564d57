#pragma once
// TextCodec: the program's one set of text conversions. Record and variant text is UTF-8, wide
// values are UTF-16, and the 8-bit text of the table files is Windows-1252.
// One rule for broken text everywhere: each byte that does not belong to a sound UTF-8 character
// (and each unpaired UTF-16 surrogate) is one character "?", and the bytes after it are read
// afresh. No conversion fails, and repairing a text never makes it longer.
// Stateless functions, safe to call from any thread.
//
// Example:
//   SanitizeUtf8("caf\xC3");            // "caf?"
//   Utf8CharCount("\xC3\xA9t\xC3\xA9");  // 3
//   Utf8CharPrefix("\xC3\xA9t\xC3\xA9", 2);  // "\xC3\xA9t"

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivello {

// What NextUtf8 returns for a byte that does not begin a sound character.
inline constexpr char32_t kBrokenUtf8 = 0xFFFFFFFF;

// The character starting at text[pos], advancing pos past it; kBrokenUtf8 (pos advanced by one
// byte) for a broken sequence: a stray or missing continuation byte, an overlong form, a
// surrogate half or a value beyond U+10FFFF. REQUIRES: pos < text.size().
char32_t NextUtf8(std::string_view text, std::size_t& pos);

// Appends the character as UTF-8. REQUIRES: c <= 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c);

// True when every byte is below 0x80 (the text reads the same as UTF-8 and as Windows-1252).
bool IsSevenBit(std::string_view text);

// The UTF-8 text with every broken byte replaced by "?".
std::string SanitizeUtf8(std::string_view text);
// SanitizeUtf8 in place: the text keeps its length, and sound text is not written at all.
void RepairUtf8(std::string& text);
// True when the text holds no broken byte (RepairUtf8 would leave it as it is).
bool IsSoundUtf8(std::string_view text);

// 8-bit Windows-1252 text as UTF-8; 7-bit text is unchanged. The five bytes the code page
// leaves undefined map to the control characters of the same number, so no byte is lost.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 text as Windows-1252; characters the code page lacks and broken bytes become "?".
std::string Utf8ToCp1252(std::string_view text);

// UTF-16 text as UTF-8; an unpaired surrogate becomes "?".
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 text as UTF-16; a broken byte becomes "?".
std::u16string Utf8ToUtf16(std::string_view text);

// The number of characters of a UTF-8 text (a broken byte counts as one).
std::size_t Utf8CharCount(std::string_view text);

// The first maxChars characters of a UTF-8 text (all of it when it is shorter).
std::string_view Utf8CharPrefix(std::string_view text, std::size_t maxChars);

// The longest prefix of at most maxBytes bytes that does not split a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace scrivello
