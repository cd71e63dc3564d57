// Side-by-side benchmark of Scrivello's record store and SQLite 3 on the same
// workload. Prints a table and writes the same figures as JSON.
//
//   scrivello_bench [--quick] [--json <path>] [--only <operation>] [--accented-only]
//                   [--policy fast|balanced|small]
//
// --only runs one operation (paste, search, search-all, switch, delete, save, history, load,
// undo, grid, start or memory), for profiling it alone; --accented-only runs only the accented
// texts.
// --policy measures the tables under another storage policy than the application's. Besides the
// usual texts, a run at 100,000 rows uses texts full of accented letters (operations marked
// "accented").
//
// Each time is the median of several repetitions after a warm-up; the ratio
// ours / SQLite is taken per repetition pair (run back to back, in alternating
// order), so machine noise cancels.

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineSide.h"
#include "GridBench.h"
#include "SqliteSide.h"
#include "Workload.h"

namespace scrivello::bench {
namespace {

struct TFigure {
    std::string Operation;
    std::string Policy;
    int Rows = 0;
    double Ours = 0;    // milliseconds, or megabytes for memory rows
    double Sqlite = 0;  // the other side's figure
    double Ratio = 0;
    bool Memory = false;
    std::string Versus = "sqlite";  // what the other side is
    std::string Key = {};  // the operation without the folder sizes, the same at every scale
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double TimeMs(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct TStep {
    std::function<void()> Setup;  // untimed, run before each side's timed work
    std::function<void()> Work;
};

TFigure Measure(const std::string& operation, int rows, int repetitions, const TStep& ours,
                const TStep& sqlite) {
    std::vector<double> oursMs, sqliteMs, ratios;
    for (int rep = -1; rep < repetitions; ++rep) {  // rep -1 is the warm-up
        double o = 0, s = 0;
        auto runOurs = [&] {
            if (ours.Setup) ours.Setup();
            o = TimeMs(ours.Work);
        };
        auto runSqlite = [&] {
            if (sqlite.Setup) sqlite.Setup();
            s = TimeMs(sqlite.Work);
        };
        if (rep % 2 == 0) {
            runOurs();
            runSqlite();
        } else {
            runSqlite();
            runOurs();
        }
        if (rep < 0) continue;
        oursMs.push_back(o);
        sqliteMs.push_back(s);
        ratios.push_back(s > 0 ? o / s : 0);
    }
    return {operation, "", rows, Median(oursMs), Median(sqliteMs), Median(ratios), false};
}

// Times our side alone: the median of the repetitions after a warm-up.
TFigure MeasureOurs(const std::string& operation, int rows, int repetitions, const TStep& ours) {
    std::vector<double> oursMs;
    for (int rep = -1; rep < repetitions; ++rep) {
        if (ours.Setup) ours.Setup();
        const double ms = TimeMs(ours.Work);
        if (rep >= 0) oursMs.push_back(ms);
    }
    return {operation, "", rows, Median(oursMs), 0, 0, false};
}

// Undo of the largest slips is to take well under a second.
constexpr double kUndoGoalMs = 100;

void Print(const TFigure& f) {
    if (f.Memory)
        std::printf("%-45s %-12s %9d %12.1f MB %12.1f MB %8.2f\n", f.Operation.c_str(),
                    f.Policy.c_str(), f.Rows, f.Ours, f.Sqlite, f.Ratio);
    else
        std::printf("%-45s %-12s %9d %12.2f ms %12.2f ms %8.2f%s\n", f.Operation.c_str(),
                    f.Policy.c_str(), f.Rows, f.Ours, f.Sqlite, f.Ratio,
                    f.Versus == "sqlite" ? "" : ("  (vs " + f.Versus + ")").c_str());
    std::fflush(stdout);
}

void WriteJson(const std::vector<TFigure>& figures, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path);
    out << "[\n";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const TFigure& f = figures[i];
        char line[512];
        std::snprintf(
            line, sizeof line,
            f.Memory
                ? R"(  {"operation": "%s", "policy": "%s", "rows": %d, "ours_mb": %.2f, "%s_mb": %.2f, "ratio": %.3f})"
                : R"(  {"operation": "%s", "policy": "%s", "rows": %d, "ours_ms": %.3f, "%s_ms": %.3f, "ratio": %.3f})",
            f.Operation.c_str(), f.Policy.c_str(), f.Rows, f.Ours, f.Versus.c_str(), f.Sqlite,
            f.Ratio);
        out << line << (i + 1 < figures.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

// The operation's name without its folder size ("search a folder of 428 rows" -> "search a
// folder"), which differs between the scale points.
std::string OperationKey(const std::string& operation) {
    const std::size_t of = operation.find(" of ");
    if (of == std::string::npos || of + 4 >= operation.size() ||
        !std::isdigit(static_cast<unsigned char>(operation[of + 4])))
        return operation;
    const std::size_t end = operation.find(" rows", of);
    return operation.substr(0, of) + (end == std::string::npos ? "" : operation.substr(end + 5));
}

// Runs the operations at one scale point; `grid` adds the window's parts (the details grid,
// the start of the program), measured at 100,000 rows only. A non-empty `only` names the one
// operation to run.
void RunScale(int rowCount, bool grid, int repetitions, const std::string& only,
              std::optional<TorbPerformance> policy, TTextKind kind,
              std::vector<TFigure>& figures) {
    auto wanted = [&](const char* operation) { return only.empty() || only == operation; };
    const TWorkload workload = MakeWorkload(rowCount, 20261212, kind);
    const std::string directory =
        (std::filesystem::temp_directory_path() / ("scrivello-bench-" + std::to_string(rowCount)))
            .string();
    std::filesystem::create_directories(directory);

    TEngineSide ours(policy);
    TSqliteSide sqlite;
    ours.Fill(workload);
    sqlite.Fill(workload);

    const std::string suffix = kind == TTextKind::Accented ? " (accented)" : "";
    auto add = [&](TFigure figure) {
        figure.Operation += suffix;
        figure.Key = OperationKey(figure.Operation);
        figure.Policy = ours.PolicyName();
        Print(figure);
        figures.push_back(std::move(figure));
    };

    const TBenchFolder& searchFolder = workload.FolderNearSize(500);
    if (wanted("search"))
        add(Measure(
            "search a folder of " + std::to_string(searchFolder.RowCount) + " rows", rowCount,
            repetitions, {[&] { ours.SelectFolder(searchFolder.Id); }, [&] { ours.Search("pat"); }},
            {[&] { sqlite.SelectFolder(searchFolder.Id); }, [&] { sqlite.Search("pat"); }}));

    if (wanted("search-all"))
        add(Measure("search all folders", rowCount, repetitions,
                    {nullptr, [&] { ours.SearchAllFolders("pat"); }},
                    {nullptr, [&] { sqlite.SearchAllFolders("pat"); }}));

    if (wanted("switch"))
        add(Measure("switch folder 100 times", rowCount, repetitions,
                    {nullptr,
                     [&] {
                         for (int i = 0; i < 100; ++i) ours.ShowFolder(workload.Folders[i * 2].Id);
                     }},
                    {nullptr, [&] {
                         for (int i = 0; i < 100; ++i)
                             sqlite.ShowFolder(workload.Folders[i * 2].Id);
                     }}));

    if (wanted("delete")) {
        // Each repetition deletes the folder; the untimed set-up puts it back first.
        const TBenchFolder& big = workload.FolderNearSize(10000);
        bool oursDeleted = false, sqliteDeleted = false;
        auto restore = [&](TBenchSide& side, bool& deleted) {
            if (deleted) side.RestoreFolder(workload, big.Id);
            deleted = true;
        };
        add(Measure(
            "delete a folder of " + std::to_string(big.RowCount) + " rows", rowCount, repetitions,
            {[&] { restore(ours, oursDeleted); }, [&] { ours.DeleteFolder(big.Id); }},
            {[&] { restore(sqlite, sqliteDeleted); }, [&] { sqlite.DeleteFolder(big.Id); }}));
        ours.RestoreFolder(workload, big.Id);
        sqlite.RestoreFolder(workload, big.Id);
    }

    if (wanted("save") || only == "load" || only == "memory" ||
        only == "start")  // the others read its files
        add(Measure("save both tables", rowCount, repetitions,
                    {nullptr, [&] { ours.Save(directory); }},
                    {nullptr, [&] { sqlite.Save(directory); }}));
    // The program's save with the pair of the save before kept in the history (20 kept)
    // beside the same save without; each save changes a row first, so that it keeps a pair.
    if (grid && kind == TTextKind::Usual && wanted("history")) {
        const std::string withHistory = directory + "-history-on";
        const std::string without = directory + "-history-off";
        std::filesystem::create_directories(withHistory);
        std::filesystem::create_directories(without);
        TFigure history =
            Measure("save keeping earlier saves", rowCount, repetitions,
                    {[&] { ours.ChangeARow(); }, [&] { ours.SaveDataFiles(withHistory, 20); }},
                    {[&] { ours.ChangeARow(); }, [&] { ours.SaveDataFiles(without, 0); }});
        history.Versus = "history off";
        add(history);
        std::filesystem::remove_all(withHistory);
        std::filesystem::remove_all(without);
    }
    if (wanted("load"))
        add(Measure("load both tables", rowCount, repetitions,
                    {nullptr, [&] { ours.Load(directory); }},
                    {nullptr, [&] { sqlite.Load(directory); }}));

    // Paste comes last: its rows stay, and the other operations are to see the workload's rows.
    if (wanted("paste")) {
        const auto texts = MakeTexts(10000, 7, kind);
        const int pasteFolder = workload.FolderNearSize(300).Id;
        add(Measure("paste 10,000 rows", rowCount, repetitions,
                    {nullptr, [&] { ours.Paste(pasteFolder, texts); }},
                    {nullptr, [&] { sqlite.Paste(pasteFolder, texts); }}));
    }

    // Undo of the two largest slips, against the goal of a tenth of a second (there is no
    // SQLite side: SQLite keeps no history).
    if (grid && kind == TTextKind::Usual && wanted("undo")) {
        const auto versusGoal = [&](TFigure figure) {
            figure.Versus = "goal";
            figure.Sqlite = kUndoGoalMs;
            figure.Ratio = figure.Ours / kUndoGoalMs;
            add(std::move(figure));
        };
        const TBenchFolder& big = workload.FolderNearSize(10000);
        bool deleted = false;
        versusGoal(MeasureOurs("undo Delete Row(s) of " + std::to_string(big.RowCount) + " rows",
                               rowCount, repetitions,
                               {[&] {
                                    if (deleted)
                                        ours.Redo();
                                    else
                                        ours.DeleteRowsOfFolder(big.Id);
                                    deleted = true;
                                },
                                [&] { ours.Undo(); }}));
        const auto texts = MakeTexts(10000, 13, kind);
        const int pasteFolder = workload.FolderNearSize(300).Id;
        versusGoal(MeasureOurs("undo a paste of 10,000 rows", rowCount, repetitions,
                               {[&] { ours.Paste(pasteFolder, texts); }, [&] { ours.Undo(); }}));
    }

    // The details grid's model beside a QStringListModel over the same texts.
    if (grid && kind == TTextKind::Usual && wanted("grid")) {
        TEngineSide gridTables(policy);
        gridTables.Fill(workload);
        const TBenchFolder& big = workload.FolderNearSize(10000);
        TGridBench grid(gridTables.Tables(), workload, big.Id, MakeTexts(10000, 11));
        auto versus = [&](TFigure figure) {
            figure.Versus = "qstringlistmodel";
            add(std::move(figure));
        };
        versus(Measure("choose a folder of " + std::to_string(big.RowCount) + " rows in the grid",
                       rowCount, repetitions,
                       {[&] { grid.OursChooseSetup(); }, [&] { grid.OursChoose(); }},
                       {[&] { grid.ListChooseSetup(); }, [&] { grid.ListChoose(); }}));
        versus(Measure("append 10,000 rows under the grid", rowCount, repetitions,
                       {[&] { grid.OursAppendSetup(); }, [&] { grid.OursAppend(); }},
                       {[&] { grid.ListAppendSetup(); }, [&] { grid.ListAppend(); }}));
        versus(Measure("delete 3 of every 5 rows of a folder of " + std::to_string(big.RowCount) +
                           " in the grid",
                       rowCount, repetitions,
                       {[&] { grid.OursDeleteSetup(); }, [&] { grid.OursDelete(); }},
                       {[&] { grid.ListDeleteSetup(); }, [&] { grid.ListDelete(); }}));
        if (grid.OursRows() != grid.ListRows())
            std::fprintf(stderr, "grid sides differ: %d rows against %d\n", grid.OursRows(),
                         grid.ListRows());
    }

    // The start of the program up to the first folder's rows, beside the start with an empty
    // library (both files written from empty tables).
    if (grid && kind == TTextKind::Usual && wanted("start")) {
        const std::string emptyDirectory = directory + "-empty";
        std::filesystem::create_directories(emptyDirectory);
        TEngineSide(policy).Save(emptyDirectory);
        std::shared_ptr<TEngineSide::TStarted> started;
        TFigure start =
            Measure("start and show the first folder", rowCount, repetitions,
                    {[&] { started.reset(); },
                     [&] { started = TEngineSide::StartAndShowFirstFolder(directory); }},
                    {[&] { started.reset(); },
                     [&] { started = TEngineSide::StartAndShowFirstFolder(emptyDirectory); }});
        started.reset();
        start.Versus = "empty library";
        add(start);
        std::printf("  %.2f ms more than the empty library\n", start.Ours - start.Sqlite);
        std::filesystem::remove_all(emptyDirectory);
    }

    if (!wanted("memory")) {
        std::filesystem::remove_all(directory);
        return;
    }
    // Memory of a freshly loaded library next to SQLite's in-memory database of the same rows.
    TEngineSide freshOurs(policy);
    const double oursBefore = freshOurs.MemoryBytes();
    freshOurs.Load(directory);
    const double oursMb = (freshOurs.MemoryBytes() - oursBefore) / (1024.0 * 1024.0);
    TSqliteSide freshSqlite;
    const double sqliteBefore = freshSqlite.MemoryBytes();
    freshSqlite.Fill(workload);
    const double sqliteMb = (freshSqlite.MemoryBytes() - sqliteBefore) / (1024.0 * 1024.0);
    TFigure memory{"memory after loading",
                   "",
                   rowCount,
                   oursMb,
                   sqliteMb,
                   sqliteMb > 0 ? oursMb / sqliteMb : 0,
                   true};
    add(memory);

    std::filesystem::remove_all(directory);
}

// How each operation's cost grows from 100,000 to 1,000,000 rows, on both sides (10 would
// be linear).
void PrintGrowth(const std::vector<TFigure>& figures) {
    bool header = false;
    for (const TFigure& small : figures) {
        if (small.Rows != 100000) continue;
        for (const TFigure& large : figures) {
            if (large.Rows != 1000000 || large.Key != small.Key || small.Ours <= 0 ||
                small.Sqlite <= 0)
                continue;
            if (!header) std::printf("\ngrowth from 100,000 to 1,000,000 rows\n");
            header = true;
            std::printf("%-45s %12.2fx %14.2fx\n", small.Key.c_str(), large.Ours / small.Ours,
                        large.Sqlite / small.Sqlite);
        }
    }
}

}  // namespace
}  // namespace scrivello::bench

int main(int argc, char** argv) {
    using namespace scrivello::bench;
    // The grid measurements need the widgets, drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bool quick = false;
    bool accentedOnly = false;
    std::string only;
    std::optional<scrivello::TorbPerformance> policy;
    std::string jsonPath = "bench/results/latest.json";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        else if (!std::strcmp(argv[i], "--json") && i + 1 < argc)
            jsonPath = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--accented-only"))
            accentedOnly = true;
        else if (!std::strcmp(argv[i], "--policy") && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name == "fast")
                policy = scrivello::mtpfFast;
            else if (name == "balanced")
                policy = scrivello::mtpfBalanced;
            else if (name == "small")
                policy = scrivello::mtpfSmall;
            else {
                std::fprintf(stderr, "unknown policy %s (fast, balanced or small)\n", name.c_str());
                return 2;
            }
        }
    }
    std::printf("%-45s %-12s %9s %15s %15s %8s\n", "operation", "policy", "rows", "ours", "sqlite",
                "ratio");
    std::vector<TFigure> figures;
    if (!accentedOnly) {
        RunScale(100000, true, quick ? 3 : 7, only, policy, TTextKind::Usual, figures);
        if (!quick) RunScale(1000000, false, 3, only, policy, TTextKind::Usual, figures);
    }
    RunScale(100000, true, quick ? 3 : 5, only, policy, TTextKind::Accented, figures);
    PrintGrowth(figures);
    WriteJson(figures, jsonPath);
    std::printf("figures written to %s\n", jsonPath.c_str());
    return 0;
}
