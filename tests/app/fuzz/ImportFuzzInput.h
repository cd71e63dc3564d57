#pragma once
// One input of the import readers' fuzzer, also replayed by the normal test run: the bytes
// are read as CSV, as JSON and as plain text, and what reads is planned into a small library
// under every option. Any outcome but a crash, a hang or an oversized allocation is fine: a
// read either gives folders or raises EImportError.

#include <QByteArray>

#include "app/ImportPlan.h"
#include "app/LibraryImport.h"

namespace scrivello::test {

inline void RunImportInput(const QByteArray& bytes) {
    const TLibraryContents library{{{1, QStringLiteral("Letters"), {QStringLiteral("a"), {}}}}, 1};
    for (const TExportFormat format :
         {TExportFormat::Csv, TExportFormat::Json, TExportFormat::PlainText}) {
        try {
            const TImportFile file = ReadImportBytes(QStringLiteral("fuzz"), bytes, format);
            for (const TImportTarget target :
                 {TImportTarget::NewFolders, TImportTarget::SameNameFolders,
                  TImportTarget::CurrentFolder}) {
                const TImportPlan plan = PlanImport(file, library, {target, true});
                for (const TPlannedFolder& folder : plan.Folders) {
                    if (folder.Name.isEmpty() || folder.Name.size() > 2 * kFolderNameChars) {
                        __builtin_trap();
                    }
                }
            }
        } catch (const EImportError&) {
        }
    }
}

}  // namespace scrivello::test
