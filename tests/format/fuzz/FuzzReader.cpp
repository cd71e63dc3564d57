// libFuzzer target for the binary table reader: every input is loaded into a fresh table,
// once expecting the data-type header and once not. Any outcome but a crash, a hang or an
// oversized allocation is fine: a load either succeeds or raises one of the reader's errors.
#include "format/FakeStreamTable.h"
#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"

#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scrivello;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool header : {true, false}) {
        test::FakeStreamTable table;
        TorbBinaryStreamFormat format;
        if (!header) format.sfDataTypeHeader = {};
        MemoryStream stream(bytes);
        try {
            format.RunLoad(table, stream);
        } catch (const std::exception&) {
        }
        if (table.lockDepth != 0 || table.controlsDisabled != 0) __builtin_trap();
    }
    return 0;
}
