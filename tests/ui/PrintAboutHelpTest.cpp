// Print, About, Help and Stay On Top in the workspace window, driven through its commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ModalAnswer.h"
#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "app/models/DetailsModel.h"
#include "ui/WindowFixture.h"
#include "ui/dialogs/dlgAbout.h"
#include "ui/frmMain.h"
#include "ui/print/PrintPreview.h"
#include "ui/views/DetailsGrid.h"

namespace scrivello {
namespace {

class PrintAboutHelpTest : public TWindowTest<> {
  protected:
    // The texts of the report's lines, page after page.
    static QStringList PrintedLines(const TReportLayout& report) {
        QStringList lines;
        for (const TReportPage& page : report.Pages) {
            for (const TReportBlock& block : page.Blocks) {
                for (const TReportLine& line : block.Lines) lines.append(line.Text);
            }
        }
        return lines;
    }
};

// Rows are added c, a, b to Letters, which stays current. The grid shows them sorted a, b, c,
// while the report keeps the order they were added, and the row of Other appears in neither.
TEST_F(PrintAboutHelpTest, PrintPreviewsTheRowsInTheOrderTheyWereAdded) {
    AddFolder(Window().Library(), "Other");
    AddRows(Window().Library(), {"not this folder"});
    AddFolder(Window().Library(), "Letters");
    AddRows(Window().Library(), {"c", "a", "b"});
    Window().UpdateCommandState();
    ASSERT_EQ(ShownRows(), (QStringList{"a", "b", "c"}));
    QStringList printed;
    // The first function inspects the preview that the second, Ctrl+P in the details grid, opens
    // as a modal. The lines are copied into printed from inside it.
    InspectModal<TfrmPrintPreview>(
        [&](TfrmPrintPreview* preview) { printed = PrintedLines(preview->Report()); },
        [&] { QTest::keyClick(Window().grdDetails, Qt::Key_P, Qt::ControlModifier); });
    EXPECT_EQ(printed, (QStringList{"c", "a", "b"}));
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(PrintAboutHelpTest, PrintWithASearchInForcePrintsOnlyThePassingRows) {
    AddFolder(Window().Library(), "Letters");
    AddRows(Window().Library(), {"Sunday", "suit", "UNSUNG"});
    Window().UpdateCommandState();
    // Each filter matches regardless of case: '*sun*' keeps Sunday and UNSUNG but not suit, and
    // '*none*' keeps nothing.
    for (const auto& [filter, expected] :
         {std::pair{"UPPER( TEXT ) LIKE UPPER( '*sun*' )", QStringList{"Sunday", "UNSUNG"}},
          std::pair{"UPPER( TEXT ) LIKE UPPER( '*none*' )", QStringList{}}}) {
        Window().orbMemos.SetFilter(filter);
        Window().orbMemos.SetFiltered(true);
        TReportLayout report;
        InspectModal<TfrmPrintPreview>(
            [&](TfrmPrintPreview* preview) { report = preview->Report(); },
            [&] { Window().Command("btnPrint")->trigger(); });
        EXPECT_EQ(PrintedLines(report), expected) << filter;
        // Even with no rows the report has at least one page.
        EXPECT_GE(report.Pages.size(), 1);
    }
}

// The label holds a placeholder before each showing, so seeing the version again on the second
// showing means it is set at every showing, not left over from the first.
TEST_F(PrintAboutHelpTest, AboutShowsTheVersionFromItsFirstShowing) {
    EXPECT_EQ(Window().frmAbout->lblVersion->text(), "Scrivello X.XX");
    for (int showing = 0; showing < 2; ++showing) {
        // The offscreen platform leaves the closed box the active window.
        Window().activateWindow();
        WAIT_FOR_EQ(QApplication::activeWindow(), &Window());
        InspectModal<TfrmAbout>(
            [](TfrmAbout* about) {
                EXPECT_EQ(about->lblVersion->text(), "Scrivello 3.26");
                EXPECT_EQ(about->windowTitle(), "Scrivello");
                EXPECT_EQ(about->size(), QSize(563, 387));
                EXPECT_EQ(about->lblVersion->width(), 345);
                EXPECT_EQ(about->lblVersion->alignment(), Qt::AlignCenter);
                // Clicking OK ends the box with mrOk.
                QTest::mouseClick(about->btnOK, Qt::LeftButton);
                EXPECT_EQ(about->result(), mrOk);
            },
            [&] { QTest::keyClick(&Window(), Qt::Key_I, Qt::ControlModifier); });
        // The placeholder goes back so the next showing must set the version again.
        Window().frmAbout->lblVersion->setText("Scrivello X.XX");
    }
}

// Position and size are waited for before the flags and geometry are saved. The first click adds
// the stay-on-top hint without hiding, moving or renaming the window, and the second brings back
// the saved flags exactly. The button keeps its caption both times.
TEST_F(PrintAboutHelpTest, TwoStayOnTopClicksLeaveTheWindowAsItWas) {
    Window().move(140, 120);
    Window().resize(700, 600);
    WAIT_FOR_EQ(Window().pos(), QPoint(140, 120));
    const Qt::WindowFlags flags = Window().windowFlags();
    const QRect geometry = Window().geometry();
    ASSERT_FALSE(flags & Qt::WindowStaysOnTopHint);

    QTest::mouseClick(Window().btnStayOnTop, Qt::LeftButton);
    EXPECT_TRUE(Window().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().geometry(), geometry);
    EXPECT_EQ(Window().windowTitle(), "Scrivello");
    EXPECT_EQ(Window().btnStayOnTop->text(), "Stay On Top");

    QTest::mouseClick(Window().btnStayOnTop, Qt::LeftButton);
    EXPECT_EQ(Window().windowFlags(), flags);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().geometry(), geometry);
    EXPECT_EQ(Window().btnStayOnTop->text(), "Stay On Top");
}

// Changing the hint leaves a maximised window maximised and visible.
TEST_F(PrintAboutHelpTest, StayOnTopKeepsAMaximisedWindowMaximised) {
    Window().showMaximized();
    WAIT_FOR(Window().isMaximized());
    QTest::mouseClick(Window().btnStayOnTop, Qt::LeftButton);
    EXPECT_TRUE(Window().isMaximized());
    EXPECT_TRUE(Window().isVisible());
}

// With no help file, F1 gives exactly one message rather than an error. It names the path it tried
// and user-guide.html, and leaves the data unchanged.
TEST_F(PrintAboutHelpTest, HelpWithoutAnyHelpFileSaysWhereItLooked) {
    ASSERT_FALSE(QFile::exists(Window().HelpFilePath()));
    QTest::keyClick(&Window(), Qt::Key_F1);
    ASSERT_EQ(m_dialogs.Messages.size(), 1);
    const QString message = m_dialogs.Messages.first();
    EXPECT_TRUE(message.startsWith("No help could be opened.")) << message.toStdString();
    EXPECT_TRUE(message.contains(Window().HelpFilePath())) << message.toStdString();
    EXPECT_TRUE(message.contains("user-guide.html")) << message.toStdString();
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
    EXPECT_FALSE(Window().IsDataChanged());
}

}  // namespace
}  // namespace scrivello
