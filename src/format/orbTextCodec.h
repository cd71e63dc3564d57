#pragma once
// Conversions between the text forms of the table files: 8-bit text in the files' code page
// (Windows-1252), UTF-8 (the text of records) and UTF-16 (wide string items).
// Bytes that cannot be converted become "?"; no conversion ever fails.

#include <string>
#include <string_view>

namespace scrivello {

// 8-bit Windows-1252 text as UTF-8; 7-bit text is unchanged. The five bytes the code page
// leaves undefined map to the control characters of the same number, so no byte is lost.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 text as Windows-1252; characters the code page lacks and broken sequences become "?".
std::string Utf8ToCp1252(std::string_view text);

// UTF-8 text with every broken sequence replaced by "?".
std::string SanitizeUtf8(std::string_view text);

// UTF-16LE code units (2 bytes each) as UTF-8; unpaired surrogates become "?".
std::string Utf16LeToUtf8(std::string_view bytes);

// True when every byte is below 0x80.
bool IsSevenBit(std::string_view text);

}  // namespace scrivello
