#pragma once
// Locale collation for string comparisons, over ICU. A locale is named by a locale
// identifier built from a language, a sublanguage and a sort id; 1024 names the user's
// default locale. Collators are created once per identifier and case mode and kept for the
// life of the process; a collator is immutable once made and may be used from any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct UCollator;

namespace scrivello {

inline constexpr std::uint32_t kLocaleNeutral = 0x0000;
inline constexpr std::uint32_t kLocaleInvariant = 0x007F;
inline constexpr std::uint32_t kLocaleUserDefault = 0x0400;
inline constexpr std::uint32_t kLocaleSystemDefault = 0x0800;

// Comparison flags: 0 compares case-sensitively, kNormIgnoreCase ignores case (not accents).
inline constexpr std::uint32_t kNormIgnoreCase = 1;

inline constexpr const char* kInvalidLocaleMessage = "Invalid locale.";

// Raised when a locale identifier names no locale the collation knows.
class ECollationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The locale identifier of a language, sublanguage and sort id:
// ((subLanguage << 10 | language) kept to 16 bits) | sortId << 16.
constexpr std::uint32_t MakeLocaleId(std::uint32_t language, std::uint32_t subLanguage,
                                     std::uint32_t sortId) {
    return (((subLanguage << 10) | language) & 0xFFFFu) | (sortId << 16);
}
constexpr std::uint32_t LanguageOfLocale(std::uint32_t localeId) {
    return localeId & 0xFFu;
}
constexpr std::uint32_t SubLanguageOfLocale(std::uint32_t localeId) {
    return (localeId >> 10) & 0x3Fu;
}
constexpr std::uint32_t SortOfLocale(std::uint32_t localeId) {
    return (localeId >> 16) & 0xFu;
}

// One locale's collator in one case mode.
class TCollation {
  public:
    TCollation(const TCollation&) = delete;
    TCollation& operator=(const TCollation&) = delete;
    ~TCollation();

    // The cached collator of a locale identifier, or null when the identifier is unknown.
    static const TCollation* Find(std::uint32_t localeId, bool ignoreCase);
    // As Find; raises ECollationError "Invalid locale." for an unknown identifier.
    static const TCollation& Get(std::uint32_t localeId, bool ignoreCase);

    // Three-way comparison of two UTF-8 texts: -1, 0 or 1. Allocates nothing.
    int Compare(std::string_view a, std::string_view b) const;
    // Three-way comparison of two UTF-16 texts: -1, 0 or 1. Allocates nothing.
    int Compare(std::u16string_view a, std::u16string_view b) const;

    // The ICU name of the locale actually used, e.g. "de_DE@collation=phonebook" or "root".
    const std::string& LocaleName() const { return m_localeName; }
    bool IgnoresCase() const { return m_ignoreCase; }

  private:
    TCollation(UCollator* collator, std::string localeName, bool ignoreCase);

    UCollator* m_collator;
    std::string m_localeName;
    bool m_ignoreCase;
};

// Compares two UTF-8 texts in a locale; flags 0 or kNormIgnoreCase. Returns -1, 0 or 1.
// Raises ECollationError "Invalid locale." for an unknown locale identifier.
int CompareLocaleString(std::uint32_t localeId, std::uint32_t flags, std::string_view a,
                        std::string_view b);
// As above for UTF-16 texts.
int CompareLocaleString(std::uint32_t localeId, std::uint32_t flags, std::u16string_view a,
                        std::u16string_view b);

}  // namespace scrivello
