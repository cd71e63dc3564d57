#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/AppTestSupport.h"
#include "app/HelpDocument.h"

namespace scrivello {
namespace {

TEST(HelpDocumentTest, InstalledGuideLiesInTheSharedFolderOfTheProgramsPrefix) {
    EXPECT_EQ(InstalledGuidePath("/usr/bin/"), "/usr/share/scrivello/user-guide.html");
    EXPECT_EQ(InstalledGuidePath("/opt/s/bin/"), "/opt/s/share/scrivello/user-guide.html");
}

TEST(HelpDocumentTest, InstalledGuideStandsInOnlyForAMissingDefaultHelpFile) {
    QTemporaryDir dir;
    const QString defaultHelp = dir.filePath("quorvel.chm");
    const QString otherHelp = dir.filePath("manual.html");
    const QString guide = dir.filePath("user-guide.html");
    const QString missingGuide = dir.filePath("none.html");
    const struct {
        const char* Name;
        bool DefaultExists;
        bool OtherExists;
        QString HelpFile;
        QString Guide;
        QString Expected;
    } cases[] = {
        {"default file present", true, false, defaultHelp, guide, defaultHelp},
        {"default file missing", false, false, defaultHelp, guide, guide},
        {"default file and guide missing", false, false, defaultHelp, missingGuide, defaultHelp},
        {"configured file present", false, true, otherHelp, guide, otherHelp},
        {"configured file missing", false, false, otherHelp, guide, otherHelp},
    };
    WriteBytes(guide, "<html></html>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(defaultHelp);
        QFile::remove(otherHelp);
        if (c.DefaultExists) WriteBytes(defaultHelp, "help");
        if (c.OtherExists) WriteBytes(otherHelp, "help");
        EXPECT_EQ(HelpDocument(c.HelpFile, defaultHelp, c.Guide), c.Expected);
    }
}

}  // namespace
}  // namespace scrivello
