// The Font group of the workspace window: font name, colour and size of the detail rows'
// text, applied at once and kept in the configuration across runs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/AppTestSupport.h"
#include "ui/LibraryFill.h"
#include "ui/frmMain.h"
#include "ui/views/ColorBox.h"
#include "ui/views/DetailsGrid.h"
#include "ui/views/FoldersGrid.h"

namespace scrivello {
namespace {

// Each test gets its own temporary folder, so the data files and configuration that one Close
// writes are read only by that test's next Start. m_window is built anew by every Start and
// destroyed by every Close, so a test can restart the window as often as it needs.
class FontGroupTest : public ::testing::Test {
  protected:
    QString ConfigPath() const { return m_dir.filePath("quorvel.config"); }

    // Start order: FormCreate before show, then one folder with one row so the details grid has
    // text to style. ClearDataChanged comes after the rows are added, so tests can check that a
    // style change leaves IsDataChanged false.
    void Start() {
        m_window = std::make_unique<TfrmMain>(m_dialogs, m_dir.path() + "/");
        m_window->FormCreate();
        m_window->show();
        AddFolder(m_window->Library(), "Letters");
        AddRows(m_window->Library(), {"Dear Sir"});
        m_window->Library().DataFiles().ClearDataChanged();
        m_window->UpdateCommandState();
    }

    // A first run, closed again, leaves the data files and a configuration whose text
    // style then reads as given.
    void Configure(const QByteArray& fontSection) {
        Start();
        Close();
        // The configuration as the first run's Close wrote it.
        QByteArray config = ReadBytes(ConfigPath());
        // The font section is taken as the text from its header up to the "[data]" header, so
        // "[data]" must follow it; the assertion stops the test if either header is missing or
        // they are out of order.
        const qsizetype from = config.indexOf("[font]\n");
        const qsizetype to = config.indexOf("[data]\n");
        ASSERT_TRUE(from >= 0 && to > from);
        // Only the font section's body is replaced, so every other section stays as the first run
        // wrote it. For example, "name=No Such Font Here\nsize=13\n" becomes the whole body of the
        // font section.
        WriteBytes(ConfigPath(), config.replace(from, to - from, "[font]\n" + fontSection));
    }

    // Closes the window as the user does, answering No to saving.
    void Close() {
        // The answer is queued before FormClose, which takes it when it asks about saving.
        m_dialogs.SaveAnswers.push_back(mrNo);
        // It starts at caNone, so the assertion below shows that FormClose itself chose caFree.
        TCloseAction action = caNone;
        m_window->FormClose(action);
        ASSERT_EQ(action, caFree);
        m_window.reset();
    }

    TfrmMain& Window() { return *m_window; }
    // This is the font of the detail rows' text, not the grid widget's own font.
    const QFont& RowFont() { return m_window->grdDetails->ContentFont(); }
    int RowHeight() { return m_window->grdDetails->verticalHeader()->defaultSectionSize(); }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(FontGroupTest, FirstStartShowsCourierNewBlackAndTen) {
    // A window that FormCreate has not yet run on shows no size (index -1). The defaults appear
    // only after Start.
    EXPECT_EQ(TfrmMain(m_dialogs, m_dir.path() + "/").comboSize->currentIndex(), -1);
    Start();
    EXPECT_EQ(Window().comboFont->currentText(), "Courier New");
    EXPECT_EQ(Window().comboColor->Color(), QColor(Qt::black));
    EXPECT_EQ(Window().comboSize->currentText(), "10");
    EXPECT_EQ(RowFont().family(), "Courier New");
    EXPECT_EQ(RowFont().pointSize(), 10);
    EXPECT_EQ(Window().grdDetails->ContentColor(), QColor(Qt::black));
}

TEST_F(FontGroupTest, ChosenSizeAppliesAtOnceAndSurvivesARestart) {
    Start();
    const int tenPointHeight = RowHeight();
    const QFont foldersFont = Window().gridNames->font();
    // Typing the size applies it without Enter.
    QTest::keyClicks(Window().comboSize, "24");
    EXPECT_EQ(Window().comboSize->currentText(), "24");
    EXPECT_EQ(RowFont().pointSize(), 24);
    EXPECT_GT(RowHeight(), tenPointHeight);
    // The folders grid keeps its font: only the detail rows follow the Font group.
    EXPECT_EQ(Window().gridNames->font(), foldersFont);
    // The text style is configuration, not library data, so no change is marked.
    EXPECT_FALSE(Window().IsDataChanged());
    Close();
    EXPECT_TRUE(ReadBytes(ConfigPath()).contains("\nsize=24\n"));

    Start();
    EXPECT_EQ(Window().comboSize->currentText(), "24");
    EXPECT_EQ(RowFont().pointSize(), 24);
}

TEST_F(FontGroupTest, SizeAndFontTheBoxesDoNotListAreAppliedAndKept) {
    Configure("name=No Such Font Here\nsize=13\n");
    Start();
    EXPECT_EQ(RowFont().pointSize(), 13);
    EXPECT_EQ(RowFont().family(), "No Such Font Here");
    // A size the box does not list leaves no item chosen and is shown as placeholder text.
    EXPECT_EQ(Window().comboSize->currentIndex(), -1);
    EXPECT_EQ(Window().comboSize->placeholderText(), "13");
    EXPECT_EQ(Window().comboFont->currentText(), "No Such Font Here");
    Close();
    // Both values are written back as they were read, not replaced by the defaults.
    const QByteArray config = ReadBytes(ConfigPath());
    EXPECT_TRUE(config.contains("\nsize=13\n"));
    EXPECT_TRUE(config.contains("\nname=No Such Font Here\n"));
}

TEST_F(FontGroupTest, TypedFontNameAppliesAndIsWhatTheConfigurationKeeps) {
    Start();
    QLineEdit* edit = Window().comboFont->lineEdit();
    // The line edit is selected first so the typed name replaces the shown one instead of being
    // appended to it.
    edit->selectAll();
    QTest::keyClicks(edit, "Liberation Serif");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(RowFont().family(), "Liberation Serif");
    EXPECT_FALSE(Window().IsDataChanged());
    Close();
    EXPECT_TRUE(ReadBytes(ConfigPath()).contains("\nname=Liberation Serif\n"));
}

TEST_F(FontGroupTest, ColourRoundTripKeepsRedInTheLowByte) {
    // The colour is read as hex 00BBGGRR: 000000ff has 255 in the low byte, which is red.
    Configure("color=000000ff\n");
    Start();
    EXPECT_EQ(Window().comboColor->Color(), QColor(255, 0, 0));
    EXPECT_EQ(Window().grdDetails->ContentColor(), QColor(255, 0, 0));
    Close();
    // It is written back in upper case.
    EXPECT_TRUE(ReadBytes(ConfigPath()).contains("\ncolor=000000FF\n"));

    Start();
    QTest::keyClicks(Window().comboColor, "Navy");  // 0, 0, 128
    EXPECT_EQ(Window().grdDetails->ContentColor(), QColor(0, 0, 128));
    EXPECT_FALSE(Window().IsDataChanged());
    Close();
    // Navy's blue 128 is 0x80 in the third byte from the right; red and green are 0.
    EXPECT_TRUE(ReadBytes(ConfigPath()).contains("\ncolor=00800000\n"));
    Start();
    EXPECT_EQ(Window().comboColor->Color(), QColor(0, 0, 128));
}

}  // namespace
}  // namespace scrivello
