// The whole program on the offscreen platform: the program's run with its real dialogs
// (answered by a script of steps that wait for each window), and the program file itself
// started in a prepared program directory.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/SingleInstance.h"
#include "app/models/DetailsModel.h"
#include "db/Fields.h"
#include "ui/Program.h"
#include "ui/ProgramProcess.h"
#include "ui/dialogs/dlgClose.h"
#include "ui/dialogs/dlgName.h"
#include "ui/dialogs/dlgProgress.h"
#include "ui/dialogs/dlgYesNo.h"
#include "ui/frmMain.h"
#include "ui/views/DetailsGrid.h"

namespace scrivello {
namespace {

// Steps run one after another from the event loop; each waits until its window is there.
// A step that still finds nothing to do after kDeadlineMs fails the test with its name, and
// from then on every event loop of the program is told to end, so that the run returns.
class TScript : public QObject {
  public:
    // One named step of the script; the name appears in the failure message when the step runs out
    // of time.
    struct TStep {
        const char* Name;
        // Returns false while its window is not there yet, and is then called again on the next
        // tick.
        std::function<bool()> Run;  // true once done
    };
    // Measured per step, from the moment the previous step finished or the script was built.
    static constexpr int kDeadlineMs = 30000;

    // The 10 ms timer fires inside whatever event loop the program runs, including the loops of
    // modal dialogs, so steps can answer them.
    explicit TScript(std::deque<TStep> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(10);
        m_stepTime.start();
    }
    bool Finished() const { return m_steps.empty(); }

  private:
    // Runs on each timer tick; steps are tried strictly in order, and a later step is never tried
    // while an earlier one waits.
    void Tick() {
        if (m_overdue) {
            QApplication::exit(1);  // again for each loop the program starts on its way out
            return;
        }
        // Several steps can finish in one tick; each finished step restarts the clock for the next
        // one.
        while (!m_steps.empty() && m_steps.front().Run()) {
            m_steps.pop_front();
            m_stepTime.restart();
        }
        // The deadline applies only while a step is still waiting.
        if (m_steps.empty() || !m_stepTime.hasExpired(kDeadlineMs)) return;
        // A nonfatal failure, so Run still checks the exit code and the unfinished script.
        ADD_FAILURE() << "The step \"" << m_steps.front().Name << "\" found nothing to do within "
                      << kDeadlineMs << " ms";
        m_overdue = true;
        // Makes RunProgram return 1, so the EXPECT_EQ in Run fails as well.
        QApplication::exit(1);
    }

    // The front entry is the step currently being tried.
    std::deque<TStep> m_steps;
    QTimer m_timer;
    QElapsedTimer m_stepTime;
    // Once set, no step runs again and each tick only asks the program's loops to end.
    bool m_overdue = false;
};

// Returns the first visible top-level widget of type T, or null; a window that is hidden but not
// yet destroyed is skipped.
template <typename T>
T* Shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible()) return window;
    }
    return nullptr;
}

class EndToEndTest : public ::testing::Test {
  protected:
    // Each test gets its own runtime directory, readable only by its owner, inside the temporary
    // directory, with XDG_RUNTIME_DIR pointed at it.
    void SetUp() override {
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir(m_dir.path()).mkdir("runtime");
        QFile::setPermissions(m_dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("runtime").toUtf8());
        // The program directory starts empty, so the first run of a test creates the library files
        // there.
        QDir(m_dir.path()).mkdir("program");
    }
    // Puts back the runtime directory value that SetUp saved.
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_previousRuntime); }

    // Ends in a slash, so File() only appends the name.
    QString Dir() const { return m_dir.filePath("program") + "/"; }
    QString File(const QString& name) const { return Dir() + name; }

    // Runs the program with the script; fails when the script was not finished.
    void Run(std::deque<TScript::TStep> steps) {
        // Built before the program starts, so its timer is running when the program's event loop
        // begins.
        TScript script(std::move(steps));
        EXPECT_EQ(RunProgram(Dir()), 0);
        EXPECT_TRUE(script.Finished());
    }

    // Appends a folder record named name with a fixed creation date, then closes the main window.
    static TScript::TStep AddFolderAndClose(const char* name) {
        return {"add a folder and close the window", [name] {
                    TfrmMain* window = Shown<TfrmMain>();
                    if (!window) return false;
                    window->orbCards.SetAutoIncMinValue(1);
                    window->orbCards.Append();
                    window->orbCards.FieldByName("NAME").SetAsString(name);
                    window->orbCards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.0));
                    window->orbCards.Post();
                    // Queued, so the close and the save question it brings come after this step
                    // has returned and been popped; a direct close would open the modal question
                    // while this step is still at the front and would be retried by the ticks of
                    // the nested loop.
                    QTimer::singleShot(0, window, &QWidget::close);
                    return true;
                }};
    }
    // The member pointer picks which button of the close question gets clicked.
    static TScript::TStep AnswerSaveQuestion(QPushButton* TfrmClose::*button) {
        return {"answer the question to save", [button] {
                    TfrmClose* dialog = Shown<TfrmClose>();
                    if (!dialog) return false;
                    (dialog->*button)->click();
                    return true;
                }};
    }

    // Maps every file in the program directory, hidden ones included, to its bytes, so two
    // snapshots show any file written, created or removed.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(Dir()).entryList(QDir::Files | QDir::Hidden)) {
            files.insert(name, ReadBytes(File(name)));
        }
        return files;
    }

    QTemporaryDir m_dir;
    QByteArray m_previousRuntime;
};

TEST_F(EndToEndTest, LibrarySavedOnCloseSurvivesAMissingFileThroughItsBackup) {
    // Each run adds a folder and answers Yes, so the library is saved twice.
    Run({AddFolderAndClose("Old"), AnswerSaveQuestion(&TfrmClose::btnYes)});
    Run({AddFolderAndClose("New"), AnswerSaveQuestion(&TfrmClose::btnYes)});
    // After two saves each data file has a backup next to it.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files, QDir::Name),
              (QStringList{"mydata.backup", "mydata.data", "mydetails.backup", "mydetails.data",
                           "quorvel.config"}));
    // With the data file gone, the next start asks whether to use the backup.
    QFile::remove(File("mydata.data"));

    QStringList lines;
    // -1 stays if the counting step never ran.
    int folders = -1;
    Run({{"answer Yes to the backup question",
          [&lines] {
              TfrmDlgYesNo* dialog = Shown<TfrmDlgYesNo>();
              if (!dialog) return false;
              lines = {dialog->Label1->text(), dialog->Label2->text(), dialog->Label3->text()};
              dialog->btnYes->click();
              return true;
          }},
         {"count the folders and close the window", [&folders] {
              TfrmMain* window = Shown<TfrmMain>();
              if (!window) return false;
              folders = window->orbCards.RecordCount();
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }}});
    EXPECT_EQ(lines,
              (QStringList{"Data file " + File("mydata.data") + " not found",
                           "Would you like to use the backup file " + File("mydata.backup") + "?",
                           "(If you choose \"No\" the program will close.)"}));
    // The backup holds the library of the first save: one folder.
    EXPECT_EQ(folders, 1);
    // Answering Yes writes the backup's bytes back as the data file.
    EXPECT_EQ(ReadBytes(File("mydata.data")), ReadBytes(File("mydata.backup")));
}

TEST_F(EndToEndTest, NoInTheRecoveryQuestionEndsWithoutWriting) {
    Run({AddFolderAndClose("Letters"), AnswerSaveQuestion(&TfrmClose::btnYes)});
    // A missing details file also brings up the backup question.
    QFile::remove(File("mydetails.data"));
    const auto before = Snapshot();
    Run({{"answer No to the backup question", [] {
              TfrmDlgYesNo* dialog = Shown<TfrmDlgYesNo>();
              if (!dialog) return false;
              dialog->btnNo->click();
              return true;
          }}});
    // Answering No leaves every file in the directory unchanged.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EndToEndTest, CancelKeepsTheWindowAndNoClosesWithoutSaving) {
    // A first run closed without changes, which is expected to end without a save question since
    // the script has only this step.
    Run({{"close the window", [] {
              TfrmMain* window = Shown<TfrmMain>();
              if (!window) return false;
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }}});
    // The empty library written by that first start, to compare with after the No answer.
    const QByteArray emptyLibrary = ReadBytes(File("mydata.data"));
    Run({AddFolderAndClose("Letters"),
         AnswerSaveQuestion(&TfrmClose::btnCancel),
         {"close the window again",
          [] {
              TfrmMain* window = Shown<TfrmMain>();
              // Waits until the save question is gone as well, since the main window stays visible
              // beneath it.
              if (!window || Shown<TfrmClose>()) return false;
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }},
         AnswerSaveQuestion(&TfrmClose::btnNo)});
    // Cancel kept the window and No closed it, so the data file still holds the empty library.
    EXPECT_EQ(ReadBytes(File("mydata.data")), emptyLibrary);
}

TEST_F(EndToEndTest, ProgramFileStartsInItsDirectoryLoadsTheLibraryAndWritesNothing) {
    TProgramDirectory directory;
    {
        // A first start makes the files; this one is ended from outside.
        auto first = directory.Start();
        // Waits until the first start has written its files, then ends it by kill.
        WAIT_FOR_TIMEOUT(QFile::exists(directory.Path() + "quorvel.config"), 20000);
        first->kill();
        first->waitForFinished();
    }
    // No backups yet, since nothing was saved; the program file sits beside the library files.
    EXPECT_EQ(QDir(directory.Path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"mydata.data", "mydetails.data", "quorvel.config", "scrivello"}));
    const auto before = directory.Snapshot();
    auto second = directory.Start();
    // Running: it answers a later start.
    ASSERT_TRUE(directory.WaitUntilServing());
    EXPECT_EQ(second->state(), QProcess::Running);
    // A third start while the second one is serving.
    auto third = directory.Start();
    // Ends by itself with code 0 while the second keeps running.
    ASSERT_TRUE(third->waitForFinished(20000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running);
    // Neither the second nor the third start wrote, created or removed any file.
    EXPECT_EQ(directory.Snapshot(), before);
    second->kill();
    second->waitForFinished();
}

// The main window once it takes the keys again, with no dialog or progress over it.
TfrmMain* ActiveMainWindow() {
    TfrmMain* window = Shown<TfrmMain>();
    // Typed keys reach the main window only while it is active, so a dialog or progress window
    // over it means not yet.
    if (!window || QApplication::activeWindow() != window || Shown<TfrmDlgProgress>())
        return nullptr;
    return window;
}

QStringList ShownRows(TfrmMain& window) {
    const TDetailsModel& model = window.grdDetails->Model();
    QStringList texts;
    // Rows above FirstRecordRow() are left out; only record rows are read.
    for (int row = model.FirstRecordRow(); row < model.rowCount(); ++row) {
        texts.append(model.RowText(row));
    }
    return texts;
}

// Keys typed into the control that has the focus, once the running step has returned.
void TypeLater(std::function<void()> keys) {
    // Queued, so keys that open a modal dialog do so after the step has returned, not inside it.
    QTimer::singleShot(0, std::move(keys));
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends the key to whichever widget has the focus at that moment.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

TEST_F(EndToEndTest, DailyPathByKeyboardSurvivesARestart) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    QString copied;
    Run({{"ask for a new folder",
          [] {
              if (!ActiveMainWindow()) return false;
              TypeLater([] { Press(Qt::Key_E, Qt::ControlModifier); });
              return true;
          }},
         {"name the folder",
          [] {
              TfrmName* dialog = Shown<TfrmName>();
              // The name dialog must be active so that the typed name lands in it.
              if (!dialog || QApplication::activeWindow() != dialog) return false;
              QTest::keyClicks(dialog->edtNew, "Medical");
              Press(Qt::Key_Return);
              return true;
          }},
         {"paste three lines",
          [&clipboard] {
              TfrmMain* window = ActiveMainWindow();
              // Waits until the details grid has the focus, where the paste goes.
              if (!window || QApplication::focusWidget() != window->grdDetails) return false;
              // Three CRLF-ended lines containing a quote, an apostrophe and brackets.
              clipboard.setText(
                  "Patient is 5'2\" tall\r\nNo known allergies\r\n[inaudible] today\r\n");
              TypeLater([] { Press(Qt::Key_V, Qt::ControlModifier); });
              return true;
          }},
         {"search for one row",
          [] {
              TfrmMain* window = ActiveMainWindow();
              // Waits until all three pasted rows are shown before searching.
              if (!window || ShownRows(*window).size() != 3) return false;
              TypeLater([] {
                  // F3, the search text and Return run together in one queued call.
                  Press(Qt::Key_F3);
                  QTest::keyClicks(QApplication::focusWidget(), "5'2\"");
                  Press(Qt::Key_Return);
              });
              return true;
          }},
         {"copy the found row, save and close", [&clipboard, &copied] {
              TfrmMain* window = ActiveMainWindow();
              // Waits until the search has narrowed the rows to one.
              if (!window || ShownRows(*window).size() != 1) return false;
              Press(Qt::Key_F4);
              Press(Qt::Key_A, Qt::ControlModifier);
              Press(Qt::Key_C, Qt::ControlModifier);
              // Read right after Ctrl+C, before the save and the close.
              copied = clipboard.text();
              Press(Qt::Key_S, Qt::ControlModifier);
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }}});
    // The copied text starts with a "Details" line and uses CRLF line ends.
    EXPECT_EQ(copied, "Details\r\nPatient is 5'2\" tall");

    QString folder;
    QStringList rows;
    Run({{"read the library after the restart", [&folder, &rows] {
              TfrmMain* window = ActiveMainWindow();
              if (!window) return false;
              folder = QString::fromStdString(window->orbCards.FieldByName("NAME").AsString());
              rows = ShownRows(*window);
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }}});
    EXPECT_EQ(folder, "Medical");
    // After the restart all three rows show, sorted; the search was not kept.
    EXPECT_EQ(rows,
              (QStringList{"No known allergies", "Patient is 5'2\" tall", "[inaudible] today"}));
}

// Qt adds the application's display name to every title bar once one is set; the program
// sets none, so each window's title bar reads exactly its own caption.
TEST_F(EndToEndTest, TitleBarsReadTheWindowsOwnCaptions) {
    QString mainCaption, nameCaption, displayName;
    Run({{"read the main caption and ask for a new folder",
          [&mainCaption] {
              TfrmMain* window = ActiveMainWindow();
              if (!window) return false;
              mainCaption = window->windowTitle();
              TypeLater([] { Press(Qt::Key_E, Qt::ControlModifier); });
              return true;
          }},
         {"read the name dialog's caption and leave it",
          [&nameCaption, &displayName] {
              TfrmName* dialog = Shown<TfrmName>();
              if (!dialog || QApplication::activeWindow() != dialog) return false;
              nameCaption = dialog->windowTitle();
              // With no display name of its own, the display name follows the application name.
              const QString name = QCoreApplication::applicationName();
              QCoreApplication::setApplicationName("probe");
              displayName = QGuiApplication::applicationDisplayName();
              // The name is put back at once; the check of applicationName() below confirms it.
              QCoreApplication::setApplicationName(name);
              // Escape leaves the name dialog without adding a folder.
              Press(Qt::Key_Escape);
              return true;
          }},
         {"close the window", [] {
              TfrmMain* window = ActiveMainWindow();
              if (!window) return false;
              QTimer::singleShot(0, window, &QWidget::close);
              return true;
          }}});
    EXPECT_EQ(mainCaption, "Scrivello");
    EXPECT_EQ(nameCaption, "Name");
    EXPECT_EQ(displayName, "probe");
    EXPECT_EQ(QCoreApplication::applicationName(), "Scrivello");
}

}  // namespace
}  // namespace scrivello
