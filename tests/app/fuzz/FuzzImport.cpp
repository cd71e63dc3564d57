// libFuzzer target for the import readers (CSV, JSON, plain text) and the planning behind
// them; built by tools/fuzz-import outside the normal build.
#include <cstddef>
#include <cstdint>

#include "app/fuzz/ImportFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scrivello::test::RunImportInput(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
