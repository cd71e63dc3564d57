/*
 * Loads damaged and truncated files and checks that each one fails with its expected message.
 * LoadMessage turns a thrown exception into its text, and after every load, whether it succeeded
 * or failed, it checks that the table's lock depth and disabled-controls count are back at zero.
 * Files listed in a manifest, every prefix of a good file, and a corpus of fuzzer inputs all go
 * through that same helper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "format/FakeStreamTable.h"
#include "format/FormatTestSupport.h"
#include "format/orbMemBinaryStreamFormat.h"

namespace scrivello {
namespace {

using test::TFakeStreamTable;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The root directory of the test data, taken from the SCRIVELLO_TEST_DATA definition.
const std::filesystem::path kTestData = SCRIVELLO_TEST_DATA;

// Loads bytes into a fresh table; returns the error message, or "" when the load succeeded.
std::string LoadMessage(const std::string& bytes, bool header = true) {
    TFakeStreamTable table;
    TorbBinaryStreamFormat format;
    if (!header) format.sfDataTypeHeader = {};
    TMemoryStream stream(bytes);
    std::string message;
    try {
        format.RunLoad(table, stream);
    } catch (const std::exception& e) {
        message = e.what();
    }
    // These checks also run when RunLoad throws, so a failed load must undo its locking and its
    // disabling of controls.
    EXPECT_EQ(table.LockDepth, 0);
    EXPECT_EQ(table.ControlsDisabled, 0);
    return message;
}

TEST(DamagedFilesTest, EachFailsWithItsMessage) {
    std::ifstream manifest(kTestData / "damaged" / "expected.txt");
    ASSERT_TRUE(manifest.good());
    std::string line;
    int checked = 0;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        // If a line has no tab, tab is npos and npos + 1 wraps to 0, so the whole line becomes
        // both the name and the expected message.
        const auto tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        const std::string expected = line.substr(tab + 1);
        const std::string bytes = ReadFile(kTestData / "damaged" / name);
        // Names that start with "noheader-" are loaded with the data-type header turned off.
        EXPECT_EQ(LoadMessage(bytes, name.rfind("noheader-", 0) != 0), expected) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(DamagedFilesTest, TheExampleCutAtEveryByteFailsWithStreamReadError) {
    const std::string whole = ReadFile(kTestData / "example-folders.data");
    ASSERT_EQ(whole.size(), 189u);
    EXPECT_EQ(LoadMessage(whole), "");
    // Every shorter prefix, down to the empty file, must fail with the same read error.
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_EQ(LoadMessage(whole.substr(0, length)), "Stream read error") << length;
}

// Every input the fuzzer ever found stays here; each must load or fail cleanly.
TEST(DamagedFilesTest, FuzzerFindingsFailCleanly) {
    const auto corpus = kTestData / "corpus";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Markdown notes kept beside the inputs are skipped.
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::string bytes = ReadFile(entry.path());
        // The messages are ignored; only the lock and control checks inside LoadMessage must hold,
        // both with and without the header.
        LoadMessage(bytes);
        LoadMessage(bytes, false);
        ++replayed;
    }
    // A corpus that lost its files would make this test pass without replaying anything.
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace scrivello
