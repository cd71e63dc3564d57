/*
 * Checks the print preview built from a list of row texts: its opening state, page navigation
 * through the outline, the page box and GotoPage, text search, printing, and saving as PDF. Each
 * test builds the preview over a scripted dialogs object whose Errors list collects the error
 * texts the preview reports, and writes files into a temporary directory. The page counts asserted
 * match 18 one-line rows to a page, so 20 rows give two pages and 40 give three.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "ModalAnswer.h"
#include "WaitFor.h"
#include "app/AppTestSupport.h"
#include "ui/print/PrintPreview.h"

namespace scrivello {
namespace {

// Builds numbered one-line rows, "Row 1 of the folder" upward, so the count alone sets the page
// count.
QStringList Rows(int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i) rows.push_back(QStringLiteral("Row %1 of the folder").arg(i));
    return rows;
}

// Errors gathers the messages the preview reports; the temporary directory holds the PDFs and is
// removed along with the fixture.
class PrintPreviewTest : public ::testing::Test {
  protected:
    TScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
};

TEST_F(PrintPreviewTest, OpensMaximisedAt150PercentWithOutlineAndSearchText) {
    // The first lambda inspects the preview that the second lambda's ShowPrintPreview call opens
    // modally.
    InspectModal<TfrmPrintPreview>(
        [](TfrmPrintPreview* preview) {
            EXPECT_TRUE(preview->isModal());
            EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
            EXPECT_EQ(preview->previewPages->zoomMode(), QPrintPreviewWidget::CustomZoom);
            EXPECT_DOUBLE_EQ(preview->previewPages->zoomFactor(), 1.5);
            EXPECT_EQ(preview->cboZoom->currentText(), "150%");
            EXPECT_EQ(preview->edtFindText->text(), "<FindText>");
            EXPECT_EQ(preview->previewPages->pageCount(), 2);
            const QTreeWidgetItem* root = preview->treeOutline->topLevelItem(0);
            ASSERT_EQ(root->childCount(), 2);
            EXPECT_EQ(root->child(0)->text(0), "Page 1");
            EXPECT_EQ(root->child(1)->text(0), "Page 2");
            EXPECT_EQ(preview->CurrentPage(), 1);
        },
        [this] { ShowPrintPreview(Rows(20), m_dialogs, nullptr); });
}

TEST_F(PrintPreviewTest, NoRowsPreviewOneBlankPage) {
    TfrmPrintPreview preview({}, m_dialogs);
    EXPECT_EQ(preview.previewPages->pageCount(), 1);
    // Even an empty report has one page, and the outline lists it.
    EXPECT_EQ(preview.treeOutline->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(preview.Report().Pages[0].Blocks.isEmpty());
}

TEST_F(PrintPreviewTest, OutlineAndPageBoxMoveBetweenPages) {
    TfrmPrintPreview preview(Rows(40), m_dialogs);
    preview.show();
    ASSERT_EQ(preview.previewPages->pageCount(), 3);
    preview.GotoPage(3);
    EXPECT_EQ(preview.CurrentPage(), 3);
    EXPECT_EQ(preview.spnPage->value(), 3);
    EXPECT_EQ(preview.treeOutline->currentItem()->text(0), "Page 3");
    // A page past the last one leaves the current page unchanged.
    preview.GotoPage(9);
    EXPECT_EQ(preview.CurrentPage(), 3);
    // Emitting the signals directly, as a click would, checks the outline's wiring without needing
    // mouse positions.
    QTreeWidgetItem* second = preview.treeOutline->topLevelItem(0)->child(1);
    emit preview.treeOutline->itemClicked(second, 0);
    EXPECT_EQ(preview.CurrentPage(), 2);
    preview.spnPage->setValue(1);
    EXPECT_EQ(preview.CurrentPage(), 1);
}

// Row index 4 falls on page 1 and index 30 on page 2, which holds rows 19 to 36; finding "NEEDLE"
// shows the search ignores case.
TEST_F(PrintPreviewTest, SearchListsEveryLineFoundWithItsPage) {
    QStringList rows = Rows(40);
    rows[4] = "the NEEDLE in row five";
    rows[30] = "another needle";
    TfrmPrintPreview preview(rows, m_dialogs);
    preview.show();
    preview.edtFindText->setText("needle");
    QTest::keyClick(preview.edtFindText, Qt::Key_Return);
    ASSERT_EQ(preview.lstFound->count(), 2);
    EXPECT_EQ(preview.lstFound->item(0)->text(), "Page 1: the NEEDLE in row five");
    EXPECT_EQ(preview.lstFound->item(1)->text(), "Page 2: another needle");
    EXPECT_EQ(preview.CurrentPage(), 1);
    emit preview.lstFound->itemClicked(preview.lstFound->item(1));
    EXPECT_EQ(preview.CurrentPage(), 2);

    preview.edtFindText->setText("haystack");
    // Calling FindText with no match empties the list left by the earlier search.
    preview.FindText();
    EXPECT_EQ(preview.lstFound->count(), 0);
}

TEST_F(PrintPreviewTest, PrintShowsThePrinterDialogFirst) {
    TfrmPrintPreview preview(Rows(3), m_dialogs);
    InspectModal<QPrintDialog>(
        [](QPrintDialog* dialog) {
            EXPECT_EQ(dialog->printer()->docName(), "Report");
            EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
            // Three rows fit on one page, so the printer dialog offers page 1 only.
            EXPECT_EQ(dialog->maxPage(), 1);
        },
        [&] { preview.actPrint->trigger(); });
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

// The PDF of a small folder: 20 one-line rows fill one US Letter page and start a second.
TEST_F(PrintPreviewTest, PdfOfAFolderHasItsPagesOnUSLetter) {
    const QString path = m_dir.filePath("folder.pdf");
    TfrmPrintPreview preview(Rows(20), m_dialogs);
    ASSERT_TRUE(preview.SaveAsPdf(path));
    const QByteArray pdf = ReadBytes(path);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The newline in the pattern keeps "/Type /Pages" objects from being counted.
    EXPECT_EQ(pdf.count("/Type /Page\n"), 2);
    const QRegularExpression mediaBox(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    int boxes = 0;
    for (const QRegularExpressionMatch& match : mediaBox.globalMatch(pdf)) {
        EXPECT_NEAR(match.captured(1).toDouble(), 612, 0.01);  // 8.5 by 11 inches in points
        EXPECT_NEAR(match.captured(2).toDouble(), 792, 0.01);
        ++boxes;
    }
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(
        QRegularExpression("/BaseFont /\\w*(LiberationMono|CourierNew)").match(pdf).hasMatch());
    EXPECT_TRUE(m_dialogs.Errors.isEmpty());
}

TEST_F(PrintPreviewTest, PdfThatCannotBeWrittenIsReported) {
    // The missing subdirectory makes the write fail, which SaveAsPdf returns as false and reports
    // once through the dialogs.
    const QString path = m_dir.filePath("missing/folder.pdf");
    TfrmPrintPreview preview(Rows(2), m_dialogs);
    EXPECT_FALSE(preview.SaveAsPdf(path));
    EXPECT_EQ(m_dialogs.Errors, QStringList{"Unable to write to " + path});
}

}  // namespace
}  // namespace scrivello
