/*
 * Tests how the main window starts and closes, each in a fresh temporary program directory. Start
 * builds the window on scripted dialogs and runs FormCreate, which reads the configuration file
 * there or, on a first run, writes it. A later Start in the same test finds the files the earlier
 * one left, so it is no first run. The scripted dialogs record error boxes and save questions and
 * give back queued answers, so tests check both the window and what it asked. TEnvironmentScope
 * points XDG_RUNTIME_DIR at the temporary directory for the activation test only.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/SingleInstance.h"
#include "db/Fields.h"
#include "ui/frmMain.h"

namespace scrivello {
namespace {

// Sets an environment variable for its lifetime; the old value (or its absence) comes back
// when it ends, also when an assertion ends the test early.
class TEnvironmentScope {
  public:
    // The old state is read before the variable is overwritten. qgetenv alone cannot tell an unset
    // variable from an empty one, so m_wasSet is kept beside m_previous.
    TEnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        qputenv(name, value);
    }
    // A variable that was unset is unset again, not set to the empty m_previous.
    ~TEnvironmentScope() {
        if (m_wasSet) {
            qputenv(m_name, m_previous);
        } else {
            qunsetenv(m_name);
        }
    }
    // Copying is deleted so that only one destructor restores the variable.
    TEnvironmentScope(const TEnvironmentScope&) = delete;
    TEnvironmentScope& operator=(const TEnvironmentScope&) = delete;

  private:
    // Only the pointer is kept, so the name passed in must outlive the scope; a string literal
    // does.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

class MainWindowTest : public ::testing::Test {
  protected:
    // The trailing slash lets file names be appended straight on.
    QString Dir() const { return m_dir.path() + "/"; }
    QString ConfigPath() const { return Dir() + "quorvel.config"; }

    // FormCreate runs after construction. It reads or writes the configuration and opens the data,
    // so every window a test inspects has been through it.
    std::unique_ptr<TfrmMain> Start() {
        auto window = std::make_unique<TfrmMain>(m_dialogs, Dir());
        window->FormCreate();
        return window;
    }

    // Appending and posting a folder changes the data, which makes FormClose ask the save
    // question.
    static void AddFolder(TfrmMain& window, const char* name) {
        window.orbCards.SetAutoIncMinValue(1);
        window.orbCards.Append();
        window.orbCards.FieldByName("NAME").SetAsString(name);
        window.orbCards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.25));
        window.orbCards.Post();
    }

    QTemporaryDir m_dir;
    TScriptedDialogs m_dialogs;
};

// The first start finds no configuration, so it uses the defaults (100,100 and 644x579) and writes
// them. The data, detail and help files are placed in the same directory. The start after it reads
// that file and so is no first run.
TEST_F(MainWindowTest, FirstStartPlacesTheWindowAtTheDefaultsAndWritesTheConfiguration) {
    auto window = Start();
    EXPECT_TRUE(window->IsFirstRun());
    EXPECT_FALSE(window->MustEnd());
    EXPECT_EQ(window->windowTitle(), "Scrivello");
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_EQ(window->size(), QSize(644, 579));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->DataFilePath(), Dir() + "mydata.data");
    EXPECT_EQ(ReadBytes(ConfigPath()),
              ("[form]\ntop=100\nleft=100\nwidth=644\nheight=579\nmaximized=0\n"
               "[font]\nname=Courier New\ncolor=00000000\nsize=10\n"
               "[data]\ndata_file=" +
               Dir() + "mydata.data\ndetail_file=" + Dir() +
               "mydetails.data\n[help]\nhelp_file=" + Dir() + "quorvel.chm\n")
                  .toUtf8());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    EXPECT_FALSE(Start()->IsFirstRun());
}

// Values fall back one by one: width=abc keeps the default 644 while height=300 is taken, and
// maximized=0x1 counts as set. The colour 000000ff comes back as 0xFF.
TEST_F(MainWindowTest, WindowTakesPlaceSizeStateAndStyleFromTheConfiguration) {
    // A first start makes the data files, so that this start opens the library.
    Start();
    WriteBytes(ConfigPath(),
               "[form]\ntop=40\nleft=30\nwidth=abc\nheight=300\nmaximized=0x1\n"
               "[font]\nname=Liberation Mono\ncolor=000000ff\nsize=14\n");
    auto window = Start();
    EXPECT_FALSE(window->IsFirstRun());
    EXPECT_EQ(window->pos(), QPoint(30, 40));
    EXPECT_EQ(window->size(), QSize(644, 300));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->TextStyle(), (TTextStyle{"Liberation Mono", 0xFF, 14}));
}

// Without changes FormClose gives caFree and asks nothing. The configuration it writes holds the
// moved position, so move(120,130) gives top=130 and left=120.
TEST_F(MainWindowTest, CloseWithoutChangesClosesWithoutAQuestionAndWritesTheConfiguration) {
    auto window = Start();
    window->move(120, 130);
    TCloseAction action = caNone;
    window->FormClose(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(m_dialogs.SaveQuestions, 0);
    EXPECT_TRUE(ReadBytes(ConfigPath()).contains("top=130\nleft=120\n"));
}

// One window goes through all three answers in turn. Each round adds a folder, so there is a
// change to ask about, and shifts the window by the answer's value, so the written left value
// tells the rounds apart.
TEST_F(MainWindowTest, SaveQuestionDecidesWhetherTheWindowCloses) {
    const struct {
        TModalResult Answer;
        TCloseAction Action;
        bool ChangedAfter;
    } cases[] = {
        {mrYes, caFree, false},
        {mrNo, caFree, true},
        {mrCancel, caNone, true},
    };
    auto window = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        AddFolder(*window, "Letters");
        window->move(10 + c.Answer, 20);
        m_dialogs.SaveAnswers = {c.Answer};
        TCloseAction action = caNone;
        window->FormClose(action);
        EXPECT_EQ(action, c.Action);
        EXPECT_EQ(window->IsDataChanged(), c.ChangedAfter);
        // Written before the question, so also when the close is cancelled.
        EXPECT_TRUE(ReadBytes(ConfigPath())
                        .contains(QStringLiteral("left=%1\n").arg(10 + c.Answer).toUtf8()));
    }
    // One question per round, three rounds.
    EXPECT_EQ(m_dialogs.SaveQuestions, 3);
}

// Through QWidget::close, the caNone of a cancelled save keeps the shown window open; the next
// close, answered No, hides it.
TEST_F(MainWindowTest, CancelledCloseKeepsTheRealWindowOpen) {
    auto window = Start();
    window->show();
    AddFolder(*window, "Letters");
    m_dialogs.SaveAnswers = {mrCancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    m_dialogs.SaveAnswers = {mrNo};
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

// The first start reports one write error, and the close writes again and reports a second, yet
// still gives caFree.
TEST_F(MainWindowTest, ConfigurationThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    // A directory where the configuration file should be: it can be neither read nor written.
    QDir(m_dir.path()).mkdir("quorvel.config");
    auto window = Start();
    EXPECT_TRUE(window->IsFirstRun());
    EXPECT_EQ(m_dialogs.Errors, QStringList{"Unable to write to " + ConfigPath()});
    TCloseAction action = caNone;
    window->FormClose(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(m_dialogs.Errors.size(), 2);
}

// XDG_RUNTIME_DIR names the temporary directory while the server listens and the search runs.
TEST_F(MainWindowTest, ActivationRequestRestoresRaisesAndActivatesTheWindow) {
    const TEnvironmentScope runtime("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    auto window = Start();
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    QObject::connect(&server, &TInstanceServer::ActivationRequested, window.get(),
                     &TfrmMain::BringToFront);
    window->showMinimized();
    WAIT_FOR(window->isMinimized());

    // ActivateRunningInstance blocks, so it runs on its own thread while this one keeps the event
    // loop going. Polling with wait_for(0) never blocks that loop.
    auto found = std::async(std::launch::async, ActivateRunningInstance);
    // The window answers the search while the event loop runs; the search gives up by itself.
    WAIT_FOR_TIMEOUT(found.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready,
                     20000);
    EXPECT_TRUE(found.get());
    // Restoring, raising and activation arrive later, so each is waited for.
    WAIT_FOR(!window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    WAIT_FOR(window->isActiveWindow());
}

}  // namespace
}  // namespace scrivello
