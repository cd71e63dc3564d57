/*
 * Builds the benchmark's data from a seed. One TRandom draws, in a fixed order, the folder
 * weights, then the shuffle of row owners, then every row text, so the same seed and row count
 * give identical folders and rows on every run. MakeTexts uses its own generator, so pasted texts
 * leave the workload's sequence untouched. Each text is a run of words and punctuation, cut to a
 * drawn byte length on a UTF-8 character boundary.
 */
#include "Workload.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string_view>

namespace scrivello::bench {
namespace {

// The first kLargeFolderCount of the kFolderCount folders draw large weights. Changing either
// count reshapes every folder's row count.
constexpr int kFolderCount = 200;
constexpr int kLargeFolderCount = 8;

// Words of a transcriptionist's day, a few of them beyond ASCII.
constexpr std::string_view kWords[] = {
    "patient",     "reports",    "history",   "of",        "the",        "and",         "with",
    "no",          "acute",      "distress",  "blood",     "pressure",   "was",         "normal",
    "follow-up",   "in",         "two",       "weeks",     "prescribed", "mg",          "daily",
    "denies",      "chest",      "pain",      "shortness", "breath",     "examination", "reveals",
    "mild",        "tenderness", "abdomen",   "soft",      "non-tender", "café",        "naïve",
    "Ärztin",      "señor",      "µg",        "38,5 °C",   "résumé",     "Sunday",      "Monday",
    "hearing",     "witness",    "stated",    "counsel",   "objection",  "sustained",   "exhibit",
    "deposition",  "plaintiff",  "defendant", "court",     "adjourned",  "sun",         "unsung",
    "appointment", "referral",   "x-ray",     "MRI",       "negative",   "positive",    "stable",
    "improving",   "worsening",  "dose",      "tablet",    "twice",      "a",           "day"};
// Words of French, Spanish, German and Polish dictation.
constexpr std::string_view kAccentedWords[] = {
    "patiente", "fièvre", "à",         "été",     "très",     "élevée",    "douleur",  "thoracique",
    "médecin",  "traité", "señora",    "niño",    "corazón",  "presión",   "arterial", "también",
    "médico",   "año",    "Ärztin",    "Größe",   "Übelkeit", "Schmerzen", "Rücken",   "täglich",
    "Gespräch", "über",   "pacjentka", "zgłasza", "ból",      "głowy",     "łagodny",  "gorączka",
    "żołądek",  "źle",    "ciśnienie", "się",     "który",    "und",       "de",       "la",
    "y",        "w",      "i",         "38,5 °C", "µg",       "«",         "»",        "—"};
// The four empty strings leave a word without punctuation four times in eleven.
constexpr std::string_view kPunctuation[] = {"", "", "", "", ",", ",", ".", ";", ":", "?", "!"};

// A small deterministic generator; std distributions differ between libraries.
class TRandom {
  public:
    explicit TRandom(std::uint32_t seed) : m_engine(seed) {}
    int Between(int low, int high) {  // inclusive
        // Takes the engine's output modulo the width of the range, so Between(0, 2) yields 0, 1 or
        // 2. High must not be below low.
        return low + static_cast<int>(m_engine() % static_cast<std::uint32_t>(high - low + 1));
    }

  private:
    std::mt19937 m_engine;
};

std::string MakeText(TRandom& random, TTextKind kind) {
    // The loop adds words until the text reaches at least target bytes. So the cut below always
    // has a byte at index target to inspect, which is the terminator when the sizes are equal.
    const int target = random.Between(10, 300);
    std::string text;
    while (static_cast<int>(text.size()) < target) {
        if (!text.empty()) text += ' ';
        text += kind == TTextKind::Accented
                    ? kAccentedWords[random.Between(0, std::size(kAccentedWords) - 1)]
                    : kWords[random.Between(0, std::size(kWords) - 1)];
        text += kPunctuation[random.Between(0, std::size(kPunctuation) - 1)];
    }
    // Cut back to the target without splitting a UTF-8 character.
    std::size_t cut = static_cast<std::size_t>(target);
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // The cut moves back over UTF-8 continuation bytes (10xxxxxx) and stops on the lead byte. If
    // target falls on the second byte of "é", cut steps back one and both bytes go, so a text can
    // end up to three bytes shorter than target.
    text.resize(cut);
    return text;
}

}  // namespace

// Folders must not be empty, since the result is dereferenced. On equal distances min_element
// keeps the earlier folder.
const TBenchFolder& TWorkload::FolderNearSize(int rowCount) const {
    return *std::min_element(Folders.begin(), Folders.end(), [rowCount](auto& a, auto& b) {
        return std::abs(a.RowCount - rowCount) < std::abs(b.RowCount - rowCount);
    });
}

TWorkload MakeWorkload(int rowCount, std::uint32_t seed, TTextKind kind) {
    TRandom random(seed);
    TWorkload workload;
    std::vector<double> weights;
    double total = 0;
    for (int i = 0; i < kFolderCount; ++i) {
        const double weight =
            i < kLargeFolderCount ? random.Between(5000, 10000) : random.Between(50, 500);
        weights.push_back(weight);
        total += weight;
    }
    int assigned = 0;
    for (int i = 0; i < kFolderCount; ++i) {
        TBenchFolder folder;
        folder.Id = i + 1;
        folder.Name = "Folder " + std::to_string(i + 1);
        // Each folder but the last gets the truncated share weight / total * rowCount: at 100,000
        // rows, weight 7,500 of a total 112,800 gives 6,648. The last folder takes what remains,
        // so the counts always sum to rowCount.
        folder.RowCount = i + 1 == kFolderCount ? rowCount - assigned
                                                : static_cast<int>(weights[i] / total * rowCount);
        assigned += folder.RowCount;
        workload.Folders.push_back(folder);
    }
    // Rows arrive interleaved over the folders, as a library filled over time would be:
    // one folder id per row, shuffled.
    std::vector<int> owners;
    owners.reserve(rowCount);
    for (const auto& folder : workload.Folders)
        owners.insert(owners.end(), folder.RowCount, folder.Id);
    // This is a Fisher–Yates shuffle: each position i swaps with a drawn position from 0 to i, so
    // owners keeps exactly each folder's count of its id.
    for (int i = rowCount - 1; i > 0; --i) std::swap(owners[i], owners[random.Between(0, i)]);
    workload.Rows.reserve(rowCount);
    // Row ids start at 0 and equal the row's position in Rows, while folder ids start at 1.
    for (int id = 0; id < rowCount; ++id)
        workload.Rows.push_back({id, owners[id], MakeText(random, kind)});
    return workload;
}

std::vector<std::string> MakeTexts(int count, std::uint32_t seed, TTextKind kind) {
    TRandom random(seed);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) texts.push_back(MakeText(random, kind));
    return texts;
}

}  // namespace scrivello::bench
