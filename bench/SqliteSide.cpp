/*
 * Holds the benchmark library in an in-memory SQLite database, with a folders table and a memos
 * table indexed by folder, and runs each operation as SQL. TStatement wraps one prepared
 * statement, throws through Check on any result other than OK, DONE or ROW, and finalizes at scope
 * exit. Fill opens a fresh database and must come before the others, and SelectFolder only records
 * the folder Search filters on. Save copies both tables into a new file. Load reads that file's
 * rows into m_loadedRows without touching the in-memory database.
 */
#include "SqliteSide.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace scrivello::bench {
namespace {

void Check(sqlite3* db, int code) {
    // DONE and ROW count as success too, since Step passes every sqlite3_step result through here.
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) {
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// A prepared statement released with its scope.
class TStatement {
  public:
    TStatement(sqlite3* db, const char* sql) : m_db(db) {
        Check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
    }
    ~TStatement() { sqlite3_finalize(m_statement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int index, int value) {
        Check(m_db, sqlite3_bind_int(m_statement, index, value));
        return *this;
    }
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so the text must stay
    // alive and unchanged until the statement is stepped or rebound.
    TStatement& Bind(int index, std::string_view text) {
        Check(m_db, sqlite3_bind_text(m_statement, index, text.data(),
                                      static_cast<int>(text.size()), SQLITE_STATIC));
        return *this;
    }
    TStatement& Bind(int index, double value) {
        Check(m_db, sqlite3_bind_double(m_statement, index, value));
        return *this;
    }
    bool Step() {
        const int code = sqlite3_step(m_statement);
        Check(m_db, code);
        return code == SQLITE_ROW;
    }
    // Bindings survive sqlite3_reset, so each loop rebinds every parameter before each Step.
    void Reset() { sqlite3_reset(m_statement); }
    int Int(int column) { return sqlite3_column_int(m_statement, column); }
    double Double(int column) { return sqlite3_column_double(m_statement, column); }
    std::string Text(int column) {
        // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of
        // the text form.
        return {reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }

  private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Run as one sqlite3_exec, which executes the three statements in turn; the index is on folder_id,
// the column Search, ShowFolder and DeleteFolder filter on.
constexpr const char* kSchema =
    "CREATE TABLE folders(id INTEGER PRIMARY KEY, name TEXT NOT NULL, date_created REAL NOT NULL);"
    "CREATE TABLE memos(id INTEGER PRIMARY KEY, folder_id INTEGER NOT NULL, text TEXT);"
    "CREATE INDEX memos_folder ON memos(folder_id);";

void InsertAll(sqlite3* db, const TWorkload& workload) {
    // One transaction around all inserts; ids come from the workload so both engines hold the same
    // keys.
    Exec(db, "BEGIN");
    TStatement folder(db, "INSERT INTO folders(id, name, date_created) VALUES(?, ?, 46000.5)");
    for (const auto& f : workload.Folders) {
        folder.Bind(1, f.Id).Bind(2, f.Name).Step();
        folder.Reset();
    }
    TStatement row(db, "INSERT INTO memos(id, folder_id, text) VALUES(?, ?, ?)");
    for (const auto& r : workload.Rows) {
        row.Bind(1, r.Id).Bind(2, r.FolderId).Bind(3, r.Text).Step();
        row.Reset();
    }
    Exec(db, "COMMIT");
}

std::size_t Collect(TStatement& select) {
    // Rows are copied out like the engine side's CollectRows, and only their count is returned.
    std::vector<std::pair<int, std::string>> rows;
    while (select.Step()) rows.emplace_back(select.Int(0), select.Text(1));
    return rows.size();
}

}  // namespace

TSqliteSide::TSqliteSide() = default;

TSqliteSide::~TSqliteSide() {
    sqlite3_close(m_db);
}

void TSqliteSide::Fill(const TWorkload& workload) {
    // Closing a null handle is a no-op, so the first Fill needs no special case.
    sqlite3_close(m_db);
    m_db = nullptr;
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        throw std::runtime_error("sqlite: open failed");
    Exec(m_db, kSchema);
    InsertAll(m_db, workload);
}

void TSqliteSide::Paste(int folderId, const std::vector<std::string>& texts) {
    Exec(m_db, "BEGIN");
    // id is left out, so SQLite assigns each new row its INTEGER PRIMARY KEY.
    TStatement insert(m_db, "INSERT INTO memos(folder_id, text) VALUES(?, ?)");
    for (const auto& text : texts) {
        insert.Bind(1, folderId).Bind(2, text).Step();
        insert.Reset();
    }
    Exec(m_db, "COMMIT");
}

void TSqliteSide::SelectFolder(int folderId) {
    m_currentFolder = folderId;
}

std::size_t TSqliteSide::Search(std::string_view fragment) {
    TStatement select(
        m_db, "SELECT id, text FROM memos WHERE folder_id = ? AND upper(text) LIKE upper(?)");
    const std::string pattern = "%" + std::string(fragment) + "%";
    select.Bind(1, m_currentFolder).Bind(2, pattern);
    return Collect(select);
}

std::size_t TSqliteSide::SearchAllFolders(std::string_view fragment) {
    // upper() changes only a to z, so ordering by it is the details grid's order.
    TStatement select(
        m_db,
        "SELECT m.id, m.text, f.Name FROM memos m JOIN folders f ON f.id = m.folder_id "
        "WHERE upper(m.text) LIKE upper(?) ORDER BY upper(m.text), f.Name, m.id");
    const std::string pattern = "%" + std::string(fragment) + "%";
    select.Bind(1, pattern);
    struct TFound {
        int Id;
        std::string Text;
        std::string Folder;
    };
    // Each match is copied with its id, text and folder name; only the count is returned.
    std::vector<TFound> rows;
    while (select.Step()) rows.push_back({select.Int(0), select.Text(1), select.Text(2)});
    return rows.size();
}

std::size_t TSqliteSide::ShowFolder(int folderId) {
    TStatement select(m_db, "SELECT id, text FROM memos WHERE folder_id = ?");
    select.Bind(1, folderId);
    return Collect(select);
}

void TSqliteSide::DeleteFolder(int folderId) {
    Exec(m_db, "BEGIN");
    // Rows go before their folder, both in one transaction, in the same order the engine side
    // uses.
    TStatement rows(m_db, "DELETE FROM memos WHERE folder_id = ?");
    rows.Bind(1, folderId).Step();
    TStatement folder(m_db, "DELETE FROM folders WHERE id = ?");
    folder.Bind(1, folderId).Step();
    Exec(m_db, "COMMIT");
}

void TSqliteSide::RestoreFolder(const TWorkload& workload, int folderId) {
    Exec(m_db, "BEGIN");
    // Folders and rows are inserted with their workload ids, so the folder comes back with the
    // keys it had before DeleteFolder.
    TStatement folder(m_db, "INSERT INTO folders(id, name, date_created) VALUES(?, ?, 46000.5)");
    for (const auto& f : workload.Folders)
        if (f.Id == folderId) folder.Bind(1, f.Id).Bind(2, f.Name).Step();
    TStatement row(m_db, "INSERT INTO memos(id, folder_id, text) VALUES(?, ?, ?)");
    for (const auto& r : workload.Rows) {
        if (r.FolderId != folderId) continue;
        row.Bind(1, r.Id).Bind(2, r.FolderId).Bind(3, r.Text).Step();
        row.Reset();
    }
    Exec(m_db, "COMMIT");
}

void TSqliteSide::Save(const std::string& directory) {
    const std::string path = directory + "/library.sqlite";
    // Any earlier file is removed first so the CREATE TABLE statements in kSchema do not meet
    // existing tables.
    std::filesystem::remove(path);
    sqlite3* file = nullptr;
    if (sqlite3_open(path.c_str(), &file) != SQLITE_OK)
        throw std::runtime_error("sqlite: create failed");
    try {
        Exec(file, kSchema);
        Exec(file, "BEGIN");
        TStatement folder(file, "INSERT INTO folders(id, name, date_created) VALUES(?, ?, ?)");
        TStatement readFolders(m_db, "SELECT id, name, date_created FROM folders");
        while (readFolders.Step()) {
            // The column text is copied into a local because the STATIC binding reads it during
            // Step, while the buffer sqlite3_column_text returns belongs to readFolders.
            const std::string name = readFolders.Text(1);
            folder.Bind(1, readFolders.Int(0)).Bind(2, name).Bind(3, readFolders.Double(2)).Step();
            folder.Reset();
        }
        TStatement row(file, "INSERT INTO memos(id, folder_id, text) VALUES(?, ?, ?)");
        TStatement readRows(m_db, "SELECT id, folder_id, text FROM memos");
        while (readRows.Step()) {
            const std::string text = readRows.Text(2);
            row.Bind(1, readRows.Int(0)).Bind(2, readRows.Int(1)).Bind(3, text).Step();
            row.Reset();
        }
        Exec(file, "COMMIT");
    } catch (...) {
        // The statements of the try block are finalized during unwinding before this runs, so the
        // close leaves no statement open on the handle.
        sqlite3_close(file);
        throw;
    }
    sqlite3_close(file);
}

void TSqliteSide::Load(const std::string& directory) {
    const std::string path = directory + "/library.sqlite";
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("sqlite: open failed");
    // Memo rows come first, then one entry per folder with 0 in the folder column and the name in
    // the text column; the inner block finalizes both statements before sqlite3_close.
    m_loadedRows.clear();
    {
        TStatement rows(file, "SELECT id, folder_id, text FROM memos");
        while (rows.Step()) m_loadedRows.push_back({rows.Int(0), rows.Int(1), rows.Text(2)});
        TStatement folders(file, "SELECT id, name, date_created FROM folders");
        while (folders.Step()) m_loadedRows.push_back({folders.Int(0), 0, folders.Text(1)});
    }
    sqlite3_close(file);
}

double TSqliteSide::MemoryBytes() {
    // Counts only memory that SQLite allocated itself, across every connection in the process.
    return static_cast<double>(sqlite3_memory_used());
}

}  // namespace scrivello::bench
