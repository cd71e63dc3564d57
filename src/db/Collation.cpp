/*
 * Maps locale identifiers and a case mode to ICU collators and compares UTF-8 or UTF-16 strings
 * with them. One collator is built per identifier and case mode and kept for the process in a
 * mutex-guarded map, consulted only after a per-thread last-hit check. Unknown identifiers are
 * stored as null, so Get keeps throwing for them without asking ICU again.
 */
#include "db/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <map>
#include <memory>
#include <mutex>

namespace scrivello {

namespace {

// The ICU locale name of the user's default locale. The C and POSIX locales have a
// code-point collation in ICU that cannot ignore case, so they use the root collation.
std::string UserDefaultLocaleName() {
    std::string name = uloc_getDefault();
    if (name.empty() || name == "en_US_POSIX" || name == "c" || name == "C") {
        return "root";
    }
    return name;
}

// The ICU locale name for a locale identifier, or an empty string when there is none.
std::string LocaleNameForId(std::uint32_t localeId) {
    if (localeId == kLocaleUserDefault || localeId == kLocaleSystemDefault ||
        localeId == kLocaleNeutral) {
        // The default, system and neutral identifiers all follow the process's ICU default locale.
        return UserDefaultLocaleName();
    }
    if (localeId == kLocaleInvariant) {
        return "root";
    }
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(localeId, buffer, sizeof buffer, &status);
    // A name that filled the buffer without a terminator counts as unknown rather than being used
    // truncated.
    if (U_FAILURE(status) || length <= 0 || status == U_STRING_NOT_TERMINATED_WARNING) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

int FromCollationResult(UCollationResult result) {
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

struct TCollatorCache {
    std::mutex Mutex;
    std::map<std::uint64_t, std::unique_ptr<TCollation>> Collators;  // null: unknown identifier
};

TCollatorCache& Cache() {
    static TCollatorCache cache;
    return cache;
}

std::uint64_t CacheKey(std::uint32_t localeId, bool ignoreCase) {
    // The case flag takes the low bit and the identifier the bits above it, so each identifier and
    // flag pair has a key of its own.
    return (static_cast<std::uint64_t>(localeId) << 1) | (ignoreCase ? 1u : 0u);
}

}  // namespace

TCollation::TCollation(UCollator* collator, std::string localeName, bool ignoreCase)
    : m_collator(collator), m_localeName(std::move(localeName)), m_ignoreCase(ignoreCase) {}

TCollation::~TCollation() {
    ucol_close(m_collator);
}

const TCollation* TCollation::Find(std::uint32_t localeId, bool ignoreCase) {
    // Most comparisons in a run use one locale and case mode; remember the last answer per
    // thread so that the shared cache is consulted only when they change.
    struct TLastHit {
        // CacheKey never sets the top bit, so it never yields all ones, and the first lookup on a
        // thread always misses.
        std::uint64_t Key = ~std::uint64_t{0};
        const TCollation* Collation = nullptr;
    };
    thread_local TLastHit last;
    const std::uint64_t key = CacheKey(localeId, ignoreCase);
    if (last.Key == key) {
        // The pointer stays valid because no code here removes entries from the map.
        return last.Collation;
    }

    TCollatorCache& cache = Cache();
    std::lock_guard lock(cache.Mutex);
    auto it = cache.Collators.find(key);
    if (it == cache.Collators.end()) {
        std::unique_ptr<TCollation> made;
        const std::string name = LocaleNameForId(localeId);
        if (!name.empty()) {
            UErrorCode status = U_ZERO_ERROR;
            // The root collation is opened under an empty locale name.
            UCollator* collator = ucol_open(name == "root" ? "" : name.c_str(), &status);
            if (U_SUCCESS(status) && collator != nullptr) {
                // Secondary strength tells accents apart but not case; tertiary tells case apart
                // as well.
                ucol_setStrength(collator, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
                made.reset(new TCollation(collator, name, ignoreCase));
            } else if (collator != nullptr) {
                ucol_close(collator);
            }
        }
        it = cache.Collators.emplace(key, std::move(made)).first;
    }
    last.Key = key;
    last.Collation = it->second.get();
    return last.Collation;
}

const TCollation& TCollation::Get(std::uint32_t localeId, bool ignoreCase) {
    const TCollation* collation = Find(localeId, ignoreCase);
    if (collation == nullptr) {
        throw ECollationError(kInvalidLocaleMessage);
    }
    return *collation;
}

int TCollation::Compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    // Lengths are passed explicitly, so the views need no terminating zero.
    const UCollationResult result =
        ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    return FromCollationResult(result);
}

int TCollation::Compare(std::u16string_view a, std::u16string_view b) const {
    return FromCollationResult(ucol_strcoll(m_collator, a.data(), static_cast<int32_t>(a.size()),
                                            b.data(), static_cast<int32_t>(b.size())));
}

int CompareLocaleString(std::uint32_t localeId, std::uint32_t flags, std::string_view a,
                        std::string_view b) {
    // Only the ignore-case bit of flags is read; other bits have no effect here.
    return TCollation::Get(localeId, (flags & kNormIgnoreCase) != 0).Compare(a, b);
}

int CompareLocaleString(std::uint32_t localeId, std::uint32_t flags, std::u16string_view a,
                        std::u16string_view b) {
    return TCollation::Get(localeId, (flags & kNormIgnoreCase) != 0).Compare(a, b);
}

}  // namespace scrivello
