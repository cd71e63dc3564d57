#pragma once
// The benchmark's library of folders and rows, generated from a fixed seed so
// every run (and both engines) sees exactly the same data.

#include <cstdint>
#include <string>
#include <vector>

namespace scrivello::bench {

struct TBenchFolder {
    int Id = 0;
    std::string Name;
    int RowCount = 0;  // rows generated for this folder
};

struct TBenchRow {
    int Id = 0;
    int FolderId = 0;
    std::string Text;  // UTF-8, 10 to 300 bytes
};

struct TWorkload {
    std::vector<TBenchFolder> Folders;
    std::vector<TBenchRow> Rows;

    // The folder whose row count is closest to `rowCount`.
    const TBenchFolder& FolderNearSize(int rowCount) const;
};

// Which words the texts are made of: the usual mix (a few words beyond ASCII), or words of
// French, Spanish, German and Polish dictation, most of them with accented letters.
enum class TTextKind { Usual, Accented };

// 200 folders and `rowCount` rows spread unevenly over them: a few folders of
// 5,000 to 10,000 rows (at 100,000 rows), most of 50 to 500, scaled to the total.
TWorkload MakeWorkload(int rowCount, std::uint32_t seed = 20261212,
                       TTextKind kind = TTextKind::Usual);

// `count` further row texts of the same kind, for the paste operation.
std::vector<std::string> MakeTexts(int count, std::uint32_t seed,
                                   TTextKind kind = TTextKind::Usual);

}  // namespace scrivello::bench
