#pragma once
// One input of the filter fuzzer, shared by the libFuzzer target (tools/fuzz-filter) and the
// normal test run that replays every finding: the input is a filter text, compiled with each
// filter option set and evaluated on every record of a small table holding each kind of
// value the filter language reads, under each storage policy. Any outcome but a crash, a
// hang or an oversized allocation is fine: the filter admits rows or raises an error, and the
// table stays usable.

#include <exception>
#include <string>
#include <string_view>

#include "store/orbMemTable.h"

namespace scrivello::test {

inline void DefineFuzzTable(TorbMemTable& table, TorbPerformance performance) {
    table.SetPerformance(performance);
    TFieldDefs& defs = table.GetFieldDefs();
    defs.Add("ID", ftAutoInc, 0, true);
    defs.Add("FOLDER_ID", ftInteger, 0, false);
    defs.Add("TEXT", ftString, 40, false);
    defs.Add("WIDE", ftWideString, 20, false);
    defs.Add("AMOUNT", ftFloat, 0, false);
    defs.Add("PRICE", ftCurrency, 0, false);
    defs.Add("COUNT", ftSmallint, 0, false);
    defs.Add("FLAG", ftBoolean, 0, false);
    defs.Add("DATE_CREATED", ftDateTime, 0, false);
    defs.Add("DAY", ftDate, 0, false);
    defs.Add("AT", ftTime, 0, false);
    defs.Add("SUM", ftBCD, 4, false);
    table.Open();
    struct TRow {
        const char* Text;
        const char16_t* Wide;
        double Amount;
        bool Flag;
    };
    const TRow rows[] = {{"Letters", u"Br\u00e9f", 12.5, true},
                         {"caf\xC3\xA9 [inaudible] 5'2\"", u"", -0.25, false},
                         {"", u"x", 1e300, true}};
    int folder = 1;
    for (const TRow& row : rows) {
        table.Append();
        table.FieldByName("FOLDER_ID").SetAsInteger(folder++);
        table.FieldByName("TEXT").SetAsString(row.Text);
        table.FieldByName("WIDE").SetAsVariant(TVariant(row.Wide));
        table.FieldByName("AMOUNT").SetAsFloat(row.Amount);
        table.FieldByName("PRICE").SetAsCurrency(125000);
        table.FieldByName("COUNT").SetAsInteger(-folder);
        table.FieldByName("FLAG").SetAsBoolean(row.Flag);
        table.FieldByName("DATE_CREATED").SetAsDateTime(40252.75);
        table.FieldByName("DAY").SetAsDateTime(40252);
        table.FieldByName("AT").SetAsDateTime(0.75);
        table.FieldByName("SUM").SetAsCurrency(-1234567);
        table.Post();
    }
    table.Append();  // a row of nulls but its key
    table.Post();
}

inline void RunFilterInput(std::string_view input) {
    const std::string text(input);
    for (const TorbPerformance performance : {mtpfFast, mtpfSmall}) {
        TorbMemTable table;
        DefineFuzzTable(table, performance);
        for (const TFilterOptions options : {TFilterOptions{}, TFilterOptions{foCaseInsensitive},
                                             TFilterOptions{foNoPartialCompare}}) {
            try {
                table.SetFiltered(false);
                table.SetFilterOptions(options);
                table.SetFilter(text);
                table.SetFiltered(true);
                for (table.First(); !table.Eof(); table.Next()) {
                    for (TField* field : table.FieldList()) field->AsString();
                }
                table.RecordCount();
            } catch (const std::exception&) {
            }
            if (table.State() != dsBrowse || table.ControlsDisabled()) __builtin_trap();
        }
    }
}

}  // namespace scrivello::test
