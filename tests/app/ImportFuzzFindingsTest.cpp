#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/fuzz/ImportFuzzInput.h"

namespace scrivello {
namespace {

// Every file the import fuzzer (tools/fuzz-import) ever found, beside its seeds, stays in
// import-corpus/; each must read or fail with the readers' own error.
TEST(ImportFuzzFindingsTest, EveryFindingReadsOrFailsCleanly) {
    const QDir corpus(QStringLiteral(SCRIVELLO_TEST_DATA "/import-corpus"));
    int replayed = 0;
    for (const QString& name : corpus.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".md"))) continue;
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        test::RunImportInput(file.readAll());
        ++replayed;
    }
    // A corpus that lost its files would make this test pass without replaying anything.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace scrivello
