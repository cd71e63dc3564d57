#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/fuzz/FilterFuzzInput.h"

namespace scrivello {
namespace {

// Every filter text the filter fuzzer ever found stays in filter-corpus/; each must compile
// and evaluate, or fail with a clean error, and leave the table usable.
TEST(FilterFuzzFindingsTest, EveryFindingFailsCleanly) {
    const std::filesystem::path corpus =
        std::filesystem::path(SCRIVELLO_TEST_DATA) / "filter-corpus";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        SCOPED_TRACE(entry.path().filename().string());
        test::RunFilterInput(bytes.str());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace scrivello
