/*
 * These tests cover how help is found. They check where the installed guide lives relative to the
 * program folder, and the order in which help files are tried. The guide is used as a fallback
 * only when the default help file is the one asked for. They also check the message that lists
 * every place tried when nothing is found.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/HelpDocument.h"

namespace scrivello {
namespace {

TEST(HelpDocumentTest, InstalledGuideLiesInTheSharedFolderOfTheProgramsPrefix) {
    // The parent of the program folder is the prefix, and the guide lies under share/scrivello
    // there.
    EXPECT_EQ(InstalledGuidePath("/usr/bin/"), "/usr/share/scrivello/user-guide.html");
    EXPECT_EQ(InstalledGuidePath("/opt/s/bin/"), "/opt/s/share/scrivello/user-guide.html");
}

// For the default help file, candidates are tried in this order: the default file, the guide
// beside the program, then the installed guide. The first one present wins, yet Tried always lists
// all three. A help file of the user's own is the only candidate. Its absence gives an empty
// result, even when both guides exist.
TEST(HelpDocumentTest, TheGuideStandsInOnlyForAMissingDefaultHelpFile) {
    // A prefix with the program in bin/ and the installed guide in share/scrivello/.
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("bin");
    QDir(prefix.path()).mkpath("share/scrivello");
    const QString program = prefix.filePath("bin/");
    const QString defaultHelp = program + "quorvel.chm";
    const QString ownHelp = program + "manual.html";
    const QString besideGuide = program + "user-guide.html";
    const QString installedGuide = prefix.filePath("share/scrivello/user-guide.html");
    const QStringList defaultTried{defaultHelp, besideGuide, installedGuide};
    const struct {
        const char* Name;
        QString HelpFile;
        QStringList Present;
        QString Expected;
        QStringList Tried;
    } cases[] = {
        {"default file present",
         defaultHelp,
         {defaultHelp, besideGuide},
         defaultHelp,
         defaultTried},
        {"guide beside the program",
         defaultHelp,
         {besideGuide, installedGuide},
         besideGuide,
         defaultTried},
        {"installed guide", defaultHelp, {installedGuide}, installedGuide, defaultTried},
        {"nothing at all", defaultHelp, {}, "", defaultTried},
        {"own file present", ownHelp, {ownHelp, besideGuide}, ownHelp, {ownHelp}},
        {"own file missing", ownHelp, {besideGuide, installedGuide}, "", {ownHelp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All four candidates are removed before each case, so that files from an earlier case
        // cannot be found.
        for (const QString& path : {defaultHelp, ownHelp, besideGuide, installedGuide}) {
            QFile::remove(path);
        }
        for (const QString& path : c.Present) WriteBytes(path, "help");
        const THelpSearch search = FindHelpDocument(c.HelpFile, defaultHelp, program);
        EXPECT_EQ(search.Document, c.Expected);
        EXPECT_EQ(search.Tried, c.Tried);
    }
}

// The fixed lead is followed by each place on its own line. No newline follows the last place.
TEST(HelpDocumentTest, NoHelpTextNamesEveryPlaceTried) {
    EXPECT_EQ(NoHelpText({"/p/quorvel.chm", "/p/user-guide.html"}),
              "No help could be opened. Scrivello looked for:\n/p/quorvel.chm\n"
              "/p/user-guide.html");
}

}  // namespace
}  // namespace scrivello
