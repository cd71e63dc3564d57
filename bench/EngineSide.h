#pragma once
// Our engine under measurement: the folders and rows tables linked master to
// detail, driven through the same public operations the window uses, and saved
// and loaded through the binary table format.

#include <memory>
#include <optional>
#include <string>

#include "BenchSide.h"
#include "store/Record.h"

namespace scrivello {
class TLibrary;
}

namespace scrivello::bench {

class TEngineSide : public TBenchSide {
  public:
    // The tables keep the application's storage policy unless policy names another.
    explicit TEngineSide(std::optional<TorbPerformance> policy = std::nullopt);
    ~TEngineSide() override;

    // The storage policy of the tables ("mtpfFast", "mtpfBalanced" or "mtpfSmall").
    std::string PolicyName() const;

    void Fill(const TWorkload& workload) override;
    void Paste(int folderId, const std::vector<std::string>& texts) override;
    void SelectFolder(int folderId) override;
    std::size_t Search(std::string_view fragment) override;
    std::size_t SearchAllFolders(std::string_view fragment) override;
    std::size_t ShowFolder(int folderId) override;
    void DeleteFolder(int folderId) override;
    void RestoreFolder(const TWorkload& workload, int folderId) override;
    void Save(const std::string& directory) override;
    void Load(const std::string& directory) override;
    double MemoryBytes() override;

    // Delete Row(s) of every row of a folder, and Undo and Redo of the last step.
    void DeleteRowsOfFolder(int folderId);
    void Undo();
    void Redo();
    // Changes the text of one row, so that the next save has something to keep.
    void ChangeARow();
    // The program's save of the library into the directory's two data files, with their
    // backups and, when keep is above 0, the pair of the save before kept in its history.
    void SaveDataFiles(const std::string& directory, int keep);

    // The library as filled, for measurements of the window's parts over it.
    TLibrary& Tables();

    // The start of the program up to the first folder's rows shown: a new library loads the
    // data files of the directory, goes to its current folder, and the details grid's model
    // reads the rows a window shows. The program keeps both until it ends; so does the
    // result, which the caller releases outside the time measured.
    struct TStarted;
    static std::shared_ptr<TStarted> StartAndShowFirstFolder(const std::string& directory);

  private:
    struct TWindowTables;
    std::optional<TorbPerformance> m_policy;
    std::unique_ptr<TWindowTables> m_library;
};

}  // namespace scrivello::bench
