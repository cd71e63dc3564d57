#pragma once
// The comparison engine: SQLite 3 with the equivalent schema, in memory for the
// in-memory operations and a file for save and load.

#include <memory>

#include "BenchSide.h"

struct sqlite3;

namespace scrivello::bench {

class TSqliteSide : public TBenchSide {
  public:
    TSqliteSide();
    ~TSqliteSide() override;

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

  private:
    struct TLoadedRow {
        int Id;
        int FolderId;
        std::string Text;
    };

    sqlite3* m_db = nullptr;
    int m_currentFolder = 0;
    std::vector<TLoadedRow> m_loadedRows;  // what Load read, kept so the work is not optimised away
};

}  // namespace scrivello::bench
