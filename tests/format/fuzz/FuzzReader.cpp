// libFuzzer target for the binary table reader: every input is loaded into fresh tables,
// once expecting the data-type header and once not: into the small test table (the
// reader alone) and into a memory table under two storage policies (the reader with the
// whole engine behind it).
// Any outcome but a crash, a hang or an oversized allocation is fine: a load either
// succeeds or raises one of the reader's errors, and the table is given back unlocked.
#include <cstdint>
#include <exception>
#include <string>

#include "format/FakeStreamTable.h"
#include "format/MemoryStream.h"
#include "format/orbMemBinaryStreamFormat.h"
#include "store/orbMemTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scrivello;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool header : {true, false}) {
        TorbBinaryStreamFormat format;
        if (!header) format.sfDataTypeHeader = {};
        {
            test::TFakeStreamTable table;
            TMemoryStream stream(bytes);
            try {
                format.RunLoad(table, stream);
            } catch (const std::exception&) {
            }
            if (table.LockDepth != 0 || table.ControlsDisabled != 0) __builtin_trap();
        }
        // Texts inside the records and in blocks of their own: the reader writes both itself.
        for (const TorbPerformance policy : {mtpfFast, mtpfSmall}) {
            TorbMemTable table;
            table.SetPerformance(policy);
            table.GetFieldDefs().Add("ID", ftAutoInc, 0, true);
            table.GetFieldDefs().Add("TEXT", ftString, 30, false);
            table.Open();
            TMemoryStream stream(bytes);
            try {
                table.ReadFromStream(stream, &format);
            } catch (const std::exception&) {
            }
            if (table.ControlsDisabled() || table.Loading()) __builtin_trap();
            if (table.Active()) {
                // The loaded records must be readable and the table usable.
                for (table.First(); !table.Eof(); table.Next())
                    for (TField* field : table.FieldList()) field->AsString();
                TMemoryStream out;
                table.RunSave(out, &format);
            }
        }
    }
    return 0;
}
