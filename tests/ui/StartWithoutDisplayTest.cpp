#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace scrivello {
namespace {

// Started where no display can be reached (an ssh session, a broken desktop), the program
// ends with a failure status and says why on standard error, touching no file.
TEST(StartWithoutDisplayTest, SaysItCannotConnectToTheDisplayAndEnds) {
    QTemporaryDir root;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SCRIVELLO_PROGRAM), root.filePath("scrivello")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", ":4093");  // no X server answers there
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("XDG_RUNTIME_DIR", root.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(root.filePath("scrivello"), {});
    ASSERT_TRUE(program.waitForFinished(20000));

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains("could not connect to display")) << errors.toStdString();
    EXPECT_EQ(program.readAllStandardOutput(), "");
    EXPECT_FALSE(QFile::exists(root.filePath("quorvel.config")));
}

}  // namespace
}  // namespace scrivello
