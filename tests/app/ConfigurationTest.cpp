/*
 * Tests that read and write the program's configuration file: the parsers for integers and
 * colours, where the file lies, the defaults when it is missing, the fallback for each unreadable
 * value, keeping lines the program does not own, keys that are read but never written, and the
 * error for a directory that cannot be written. Each file test works in its own QTemporaryDir from
 * the fixture. It writes raw bytes or a TConfiguration and reads them back with
 * ReadConfiguration(Path(), Dir()), whose second argument is the directory that default file names
 * are joined to.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppError.h"
#include "app/AppTestSupport.h"
#include "app/Configuration.h"

namespace scrivello {
namespace {

// Any text the parser refuses gives back the fallback passed in, here 5. It accepts an optional
// sign before decimal digits, or a 0x or 0X prefix before hexadecimal digits. Hexadecimal is read
// as a 32-bit pattern, so "0xFFFFFFFF" gives -1. Decimal must fit an int, so "2147483648" falls
// back. A sign before the prefix ("-0x10"), spaces, fractions and a digit outside ASCII are all
// refused.
TEST(ConfigurationValuesTest, IntegersReadDecimalOrPrefixedHexadecimal) {
    const struct {
        const char* Text;
        int Expected;
    } cases[] = {
        {"644", 644},
        {"-20", -20},
        {"+7", 7},
        {"007", 7},
        {"0x1", 1},
        {"0X10", 16},
        {"0xff", 255},
        {"0xFFFFFFFF", -1},
        {"abc", 5},
        {"", 5},
        {"0x", 5},
        {"0", 0},
        {"12 3", 5},
        {"1.5", 5},
        {"2147483647", 2147483647},
        {"2147483648", 5},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", 5},
        {"0x100000000", 5},
        {"0xg", 5},
        {"$10", 5},
        {"-0x10", 5},
        {"٣", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // SCOPED_TRACE adds the text under test to any failure, so one loop still shows which case
        // broke.
        EXPECT_EQ(ProfileInteger(QString::fromUtf8(c.Text), 5), c.Expected);
    }
}

// Colours are bare hexadecimal digits of either case, at most eight of them, with no prefix and no
// sign; std::nullopt means the text was refused. On writing, ColorText pads to eight upper-case
// digits, so "ff" read and written back becomes "000000FF".
TEST(ConfigurationValuesTest, ColoursReadAsHexadecimalAndWriteAsEightUpperCaseDigits) {
    const struct {
        const char* Text;
        std::optional<std::uint32_t> Expected;
    } cases[] = {
        {"000000FF", 0xFF},          {"000000ff", 0xFF},   {"00FF0000", 0xFF0000},
        {"FFFFFFFF", 0xFFFFFFFF},    {"ff", 0xFF},         {"0", 0},
        {"red", std::nullopt},       {"", std::nullopt},   {"0x000000FF", std::nullopt},
        {"1FFFFFFFF", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ProfileColor(QString::fromUtf8(c.Text)), c.Expected);
    }
    EXPECT_EQ(ColorText(0xFF), "000000FF");
    EXPECT_EQ(ColorText(0), "00000000");
    EXPECT_EQ(ColorText(0xABCDEF12), "ABCDEF12");
}

class ConfigurationFileTest : public ::testing::Test {
  protected:
    // Dir() ends in a slash because ConfigurationPath and ConfigurationBasePath add the file name
    // straight onto the string they are given, as the next test shows.
    QString Dir() const { return m_dir.path() + "/"; }
    QString Path() const { return ConfigurationPath(Dir()); }
    QTemporaryDir m_dir;
};

TEST_F(ConfigurationFileTest, ConfigurationLiesBesideTheProgram) {
    // The base path is the directory plus "quorvel"; the configuration file adds ".config" to it.
    EXPECT_EQ(ConfigurationBasePath("/opt/s/"), "/opt/s/quorvel");
    EXPECT_EQ(ConfigurationPath("/opt/s/"), "/opt/s/quorvel.config");
}

TEST_F(ConfigurationFileTest, MissingFileGivesEveryDefaultWithAbsolutePaths) {
    const TConfiguration c = ReadConfiguration(Path(), Dir());
    // These are the defaults for each field. The three file names come out as absolute paths under
    // the directory given to ReadConfiguration.
    EXPECT_EQ(c.Bounds, (TWindowBounds{100, 100, 644, 579}));
    EXPECT_FALSE(c.maximized);
    EXPECT_EQ(c.TextStyle, (TTextStyle{"Courier New", 0, 10}));
    EXPECT_EQ(c.DataFile, Dir() + "mydata.data");
    EXPECT_EQ(c.DetailFile, Dir() + "mydetails.data");
    EXPECT_EQ(c.HelpFile, Dir() + "quorvel.chm");
}

TEST_F(ConfigurationFileTest, NewFileHoldsEveryKeyInOrder) {
    // The sections are written in a fixed order (form, font, data, help), maximized is written as
    // 0 and the colour as eight digits.
    WriteConfiguration(Path(), DefaultConfiguration(Dir()));
    EXPECT_EQ(ReadBytes(Path()), ("[form]\ntop=100\nleft=100\nwidth=644\nheight=579\nmaximized=0\n"
                                  "[font]\nname=Courier New\ncolor=00000000\nsize=10\n"
                                  "[data]\ndata_file=" +
                                  Dir() +
                                  "mydata.data\n"
                                  "detail_file=" +
                                  Dir() +
                                  "mydetails.data\n"
                                  "[help]\nhelp_file=" +
                                  Dir() + "quorvel.chm\n")
                                     .toUtf8());
}

TEST_F(ConfigurationFileTest, UnreadableValuesFallBackAndTheRestStillCounts) {
    // In the [form] section, top is missing on purpose, so it must come out as its default.
    WriteBytes(Path(),
               "[form]\nwidth=abc\nheight=0x100\nleft=-5\nmaximized=0x1\n"
               "[font]\ncolor=not hex\nname=  Liberation Mono  \nsize=12\n"
               "[data]\ndata_file=relative/my.data\n");
    const TConfiguration c = ReadConfiguration(Path(), Dir());
    // Each value falls back on its own. Width "abc" keeps 644, height "0x100" reads as 256, left
    // -5 is taken as given and the missing top stays 100. The first field of TWindowBounds is
    // therefore left, as with left=-5 and top=100 giving {-5, 100, ...}.
    EXPECT_EQ(c.Bounds, (TWindowBounds{-5, 100, 644, 256}));
    // maximized=0x1 is a non-zero integer, so it counts as true.
    EXPECT_TRUE(c.maximized);
    // A colour that is not hex falls back to 0, and the font name is trimmed of surrounding
    // spaces.
    EXPECT_EQ(c.TextStyle, (TTextStyle{"Liberation Mono", 0, 12}));
    // A relative data_file is kept as written, not joined to the directory; the missing
    // detail_file still gets its absolute default.
    EXPECT_EQ(c.DataFile, "relative/my.data");
    EXPECT_EQ(c.DetailFile, Dir() + "mydetails.data");
}

TEST_F(ConfigurationFileTest, MaximisedWindowKeepsTheEarlierBoundsInTheFile) {
    TConfiguration c = DefaultConfiguration(Dir());
    c.Bounds = TWindowBounds{10, 20, 300, 400};
    WriteConfiguration(Path(), c);
    c.maximized = true;
    c.Bounds = TWindowBounds{0, 0, 1920, 1080};
    // While the window is maximised, writing leaves the bounds of the earlier save in the file, so
    // the maximised size of 1920 by 1080 is never stored.
    WriteConfiguration(Path(), c);
    const TConfiguration read = ReadConfiguration(Path(), Dir());
    EXPECT_TRUE(read.maximized);
    EXPECT_EQ(read.Bounds, (TWindowBounds{10, 20, 300, 400}));

    // Bounds that had to be brought onto a screen are written also while maximised.
    c.Bounds = TWindowBounds{50, 60, 640, 480};
    // BoundsFitted makes the write store the bounds even though maximized is still true.
    c.BoundsFitted = true;
    WriteConfiguration(Path(), c);
    EXPECT_EQ(ReadConfiguration(Path(), Dir()).Bounds, (TWindowBounds{50, 60, 640, 480}));
}

TEST_F(ConfigurationFileTest, ValuesSurviveARoundTripAndOtherLinesStay) {
    WriteBytes(Path(), "[font]\ncolor=000000ff\nstyle=bold\n[extra]\nkeep=1\n");
    // "000000ff" is read here in lower case; after writing it must appear as "000000FF".
    TConfiguration c = ReadConfiguration(Path(), Dir());
    EXPECT_EQ(c.TextStyle.color, 0xFFu);
    c.HelpFile = "/elsewhere/help.chm";
    WriteConfiguration(Path(), c);
    // Reading back equals c field by field, so every value, including the changed help file,
    // survives the trip.
    EXPECT_EQ(ReadConfiguration(Path(), Dir()), c);
    const QByteArray text = ReadBytes(Path());
    EXPECT_TRUE(text.contains("color=000000FF\n"));
    // The unknown key style=bold and the whole [extra] section are kept through the rewrite.
    EXPECT_TRUE(text.contains("style=bold\n"));
    EXPECT_TRUE(text.contains("[extra]\nkeep=1\n"));
}

TEST_F(ConfigurationFileTest, SummonShortcutIsReadButNeverWritten) {
    EXPECT_EQ(ReadConfiguration(Path(), Dir()).SummonShortcut, "");
    TConfiguration c = DefaultConfiguration(Dir());
    c.SummonShortcut = "Ctrl+Alt+Space";
    WriteConfiguration(Path(), c);
    // With no [HotKey] section read, writing adds none, even though SummonShortcut was set in
    // memory.
    EXPECT_FALSE(ReadBytes(Path()).contains("hotkey"));
    EXPECT_EQ(ReadConfiguration(Path(), Dir()).SummonShortcut, "");

    // The value is read trimmed of its surrounding spaces.
    WriteBytes(Path(), "[HotKey]\nSummon=  Ctrl+Alt+Space  \n");
    c = ReadConfiguration(Path(), Dir());
    EXPECT_EQ(c.SummonShortcut, "Ctrl+Alt+Space");
    c.SummonShortcut = "Ctrl+Alt+S";
    WriteConfiguration(Path(), c);
    // Changing the shortcut in memory leaves the original line byte for byte. The sections the
    // program writes follow after it.
    EXPECT_TRUE(ReadBytes(Path()).startsWith("[HotKey]\nSummon=  Ctrl+Alt+Space  \n[form]\n"));
}

TEST_F(ConfigurationFileTest, EarlierSavesToKeepAreReadButNeverWritten) {
    EXPECT_EQ(ReadConfiguration(Path(), Dir()).HistoryKeep, 20);
    const struct {
        const char* Text;
        int Keep;
    } cases[] = {{"5", 5}, {"0", 0}, {"0x10", 16}, {"-3", 20}, {"many", 20}, {"", 20}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.Text);
        WriteBytes(Path(), QByteArray("[History]\nKeep=") + entry.Text + "\n");
        TConfiguration c = ReadConfiguration(Path(), Dir());
        EXPECT_EQ(c.HistoryKeep, entry.Keep);
        // Setting HistoryKeep to 7 and writing must not reach the file: the next read still gives
        // the value from the text.
        c.HistoryKeep = 7;
        WriteConfiguration(Path(), c);
        EXPECT_EQ(ReadConfiguration(Path(), Dir()).HistoryKeep, entry.Keep);
    }
}

TEST_F(ConfigurationFileTest, ReadOnlyProgramDirectoryCannotBeWritten) {
    // The test is skipped when IgnoresPermissions reports that this user can still write a
    // directory without write permission.
    if (IgnoresPermissions()) GTEST_SKIP() << "read-only directories are writable for this user";
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        WriteConfiguration(Path(), DefaultConfiguration(Dir()));
        ADD_FAILURE() << "no error";
    } catch (const EAppError& error) {
        // The error names the configuration file, not the directory.
        EXPECT_EQ(ErrorText(error), "Unable to write to " + Path());
    }
    // Write permission is given back so that QTemporaryDir can remove the directory.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace scrivello
