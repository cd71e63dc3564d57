// Export and import of the benchmark's library (100,000 rows in 200 folders) in each format,
// with Google Benchmark:
//
//   scrivello_import_bench [--benchmark_filter=...]
//
// Export: the folders and rows collected from the tables and the file written. Import: the
// file read, planned against an empty library and added to it. Each import also reports the
// library's size in memory once filled (library_MB) and the peak memory the import took on
// top of what the process held before it (peak_MB: the resident set's high-water mark).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QString>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "EngineSide.h"
#include "Workload.h"
#include "app/ImportPlan.h"
#include "app/Library.h"
#include "app/LibraryExport.h"
#include "app/LibraryImport.h"

namespace scrivello::bench {
namespace {

constexpr int kRows = 100000;

const char* Extension(TExportFormat format) {
    switch (format) {
        case TExportFormat::Csv:
            return ".csv";
        case TExportFormat::Json:
            return ".json";
        case TExportFormat::PlainText:
            break;
    }
    return ".txt";
}

// The library of the workload, made once.
TEngineSide& Source() {
    static TEngineSide* source = [] {
        auto* side = new TEngineSide;
        side->Fill(MakeWorkload(kRows));
        return side;
    }();
    return *source;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

QString ExportPath(TExportFormat format) {
    return Folder().filePath(QStringLiteral("library") + QLatin1String(Extension(format)));
}

double HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    double kilobytes = 0;
    while (status >> name) {
        if (name == key + ":") {
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void ImportInto(TLibrary& library, const QString& path) {
    const TImportFile file = ReadImportFile(path);
    library.Import(PlanImport(file, library.ImportContents(), {}));
}

void ExportBenchmark(benchmark::State& state) {
    const auto format = static_cast<TExportFormat>(state.range(0));
    TLibrary& library = Source().Tables();
    for (auto _ : state) ExportToFile(ExportPath(format), library.ExportFolders(true));
    state.counters["rows"] = kRows;
}

void ImportBenchmark(benchmark::State& state) {
    const auto format = static_cast<TExportFormat>(state.range(0));
    const QString path = ExportPath(format);
    ExportToFile(path, Source().Tables().ExportFolders(true));
    {
        // Memory, once, outside the time measured.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double heapBefore = HeapBytes();
        const double residentBefore = StatusBytes("VmRSS");
        TEngineSide target;
        ImportInto(target.Tables(), path);
        const double peak = StatusBytes("VmHWM") - residentBefore;
        malloc_trim(0);
        state.counters["library_MB"] = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
        state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TEngineSide>();
        state.ResumeTiming();
        ImportInto(target->Tables(), path);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

void Formats(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("format")
        ->Arg(static_cast<int>(TExportFormat::PlainText))
        ->Arg(static_cast<int>(TExportFormat::Csv))
        ->Arg(static_cast<int>(TExportFormat::Json))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

BENCHMARK(ExportBenchmark)->Apply(Formats);
BENCHMARK(ImportBenchmark)->Apply(Formats);

}  // namespace
}  // namespace scrivello::bench

BENCHMARK_MAIN();
