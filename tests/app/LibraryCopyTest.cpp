// A library in a folder that cannot be written: a save that fails there offers to save a copy
// in the user's data folder and to use it from then on; other failures offer nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/AnotherUser.h"
#include "app/AppError.h"
#include "app/DataFilesFixture.h"
#include "app/FileUtils.h"
#include "db/DbError.h"

namespace scrivello {
namespace {

class LibraryCopyTest : public TDataFilesFixture {
  protected:
    QString CopyDir() const { return m_copyRoot.path() + "/copies/program-12345678"; }
    QString Question(const QString& failure) const {
        return failure + "\nThe folder " + m_dir.path() +
               " cannot be written. Would you like to save a copy of the library in " + CopyDir() +
               " and use that copy from now on?";
    }

    QTemporaryDir m_copyRoot;
};

TEST_F(LibraryCopyTest, SaveRefusedByAReadOnlyFolderOffersACopyThatIsUsedFromThenOn) {
    RUN_AS_ORDINARY_ACCOUNT();
    m_folders.Payload = "folders";
    m_details.Payload = "rows";
    m_files.SaveDataFiles();
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    m_folders.Payload = "newer folders";
    m_files.SetDataChanged();
    QString failure;
    try {
        m_files.SaveDataFiles();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        failure = ErrorText(error);
    }
    EXPECT_EQ(failure, FileErrorText("Cannot create file", DataBackup(), EACCES));

    // No: a silent stop, since the question showed the failure; nothing changes.
    m_dialogs.YesNoAnswers = {mrNo};
    EXPECT_THROW(m_files.OfferCopyInto(CopyDir(), failure), EAbort);
    EXPECT_EQ(m_dialogs.Questions, QStringList{Question(failure)});
    EXPECT_EQ(m_files.DataFilePath(), DataPath());
    EXPECT_TRUE(m_files.DataChanged());
    EXPECT_FALSE(QFile::exists(CopyDir()));

    // Yes: the copy holds the library and its files are the data files from then on.
    m_dialogs.YesNoAnswers = {mrYes};
    EXPECT_TRUE(m_files.OfferCopyInto(CopyDir(), failure));
    EXPECT_EQ(m_files.DataFilePath(), CopyDir() + "/mydata.data");
    EXPECT_EQ(m_files.DetailFilePath(), CopyDir() + "/mydetails.data");
    EXPECT_EQ(ReadBytes(CopyDir() + "/mydata.data"), FakeImage("newer folders"));
    EXPECT_EQ(ReadBytes(CopyDir() + "/mydetails.data"), FakeImage("rows"));
    EXPECT_FALSE(m_files.DataChanged());
    EXPECT_EQ(ReadBytes(DataPath()), FakeImage("folders"));
    m_folders.Payload = "newest";
    m_files.SaveDataFiles();
    EXPECT_EQ(ReadBytes(CopyDir() + "/mydata.data"), FakeImage("newest"));
    EXPECT_EQ(ReadBytes(CopyDir() + "/mydata.backup"), FakeImage("newer folders"));
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(LibraryCopyTest, FailureInAFolderThatCanBeWrittenOffersNothing) {
    m_folders.Payload = "folders";
    m_folders.FailAfterBytes = 2;
    EXPECT_THROW(m_files.SaveDataFiles(), EWriteError);
    EXPECT_FALSE(m_files.OfferCopyInto(CopyDir(), "Stream write error"));
    EXPECT_TRUE(m_dialogs.Questions.isEmpty());
    EXPECT_FALSE(QFile::exists(CopyDir()));
}

}  // namespace
}  // namespace scrivello
