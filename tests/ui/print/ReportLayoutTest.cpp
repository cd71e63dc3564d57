/*
 * Checks LayoutReport, which splits row texts into word-wrapped line blocks placed down the detail
 * area of US Letter pages, and ReportFont, the fixed-pitch 10-point face it measures with.
 * PrintedRows rebuilds each row's text from the blocks in page order so the tests can compare it
 * with the input. Parameterised cases check page and block counts, and a geometry table checks
 * margins and bands at two resolutions. A row too long for the rest of a page continues in a new
 * block at the top of the next, and a word wider than the text box is broken across lines.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include "ui/print/ReportLayout.h"

namespace scrivello {
namespace {

// A row of 3,000 characters: words of varied length separated by single blanks.
QString LongRow() {
    const QStringList words = {
        "transcription", "of",      "the",      "dictated", "report", "reads", "as",
        "follows:",      "patient", "presents", "with",     "a"};
    QString text;
    // Words are appended until the text reaches 3000 characters; left(3000) then cuts the
    // overshoot, so the row may end partway through a word.
    for (int i = 0; text.size() < 3000; ++i) {
        if (!text.isEmpty()) text += ' ';
        text += words[i % words.size()];
    }
    return text.left(3000);
}

QStringList Repeat(const QString& text, int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i) rows.push_back(text);
    return rows;
}

// The rows' texts as printed, one entry per row, lines joined by blanks.
QStringList PrintedRows(const TReportLayout& report) {
    QStringList rows;
    int lastRow = -1;
    for (const TReportPage& page : report.Pages) {
        for (const TReportBlock& block : page.Blocks) {
            // A new entry starts only when the row number changes, so the blocks of one row split
            // across pages join into one entry.
            if (block.Row != lastRow) rows.push_back(QString());
            lastRow = block.Row;
            for (const TReportLine& line : block.Lines) {
                if (!rows.back().isEmpty()) rows.back() += ' ';
                rows.back() += line.Text;
            }
        }
    }
    return rows;
}

TEST(ReportLayoutTest, FontIsCourierNewOrItsMetricCompatibleSubstitute) {
    const QFontInfo info(ReportFont());
    EXPECT_TRUE(info.family() == "Courier New" || info.family() == "Liberation Mono")
        << info.family().toStdString();
    EXPECT_TRUE(info.fixedPitch());
    EXPECT_EQ(info.pointSize(), 10);
    EXPECT_FALSE(info.bold() || info.italic() || info.underline());
}

// Pages is the expected page count and BlocksPerPage holds one expected block count per page.
struct TLayoutCase {
    const char* Name;
    QStringList Rows;
    int Pages;
    QVector<int> BlocksPerPage;
};

// GoogleTest prints a parameter through this overload, so failures name the case instead of
// dumping its bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReportLayoutCasesTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(ReportLayoutCasesTest, PlacesEveryRowInOrderOnTheExpectedPages) {
    const TLayoutCase& c = GetParam();
    const TReportLayout report = LayoutReport(c.Rows, TPageSetup{}, ReportFont(), 600);
    ASSERT_EQ(report.Pages.size(), c.Pages);
    for (int page = 0; page < c.Pages; ++page) {
        EXPECT_EQ(report.Pages[page].Blocks.size(), c.BlocksPerPage[page]) << "page " << page;
    }
    QStringList expected;
    // simplified() collapses runs of blanks to one and trims the ends, as wrapping and joining do;
    // an empty row stays empty, and its block adds an empty entry.
    for (const QString& row : c.Rows) expected.push_back(row.simplified());
    EXPECT_EQ(PrintedRows(report), expected);
    // Blocks follow one another down each page inside the detail area.
    for (const TReportPage& page : report.Pages) {
        // y starts at the detail area's top and follows the previous block's bottom, allowing
        // 0.001 for rounding.
        qreal y = report.DetailArea.top();
        for (const TReportBlock& block : page.Blocks) {
            EXPECT_GE(block.Box.top(), y - 0.001);
            EXPECT_LE(block.Box.bottom(), report.DetailArea.bottom() + 0.001);
            y = block.Box.bottom();
        }
    }
}

// At 600 dpi the detail area is 5675.6 high and a one-line band 312.5: 18 bands a page.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportLayoutCasesTest,
    ::testing::Values(TLayoutCase{"NoRowsGiveOneBlankPage", {}, 1, {0}},
                      TLayoutCase{"RowsKeepTheirGivenOrder", {"c", "a", "b"}, 1, {3}},
                      TLayoutCase{"EmptyRowKeepsItsBand", {"first", "", "third"}, 1, {3}},
                      TLayoutCase{"EighteenBandsFillAPage", Repeat("row", 18), 1, {18}},
                      TLayoutCase{"NineteenthBandStartsPageTwo", Repeat("row", 19), 2, {18, 1}},
                      TLayoutCase{"LongRowAloneFitsOnePage", {LongRow()}, 1, {1}},
                      TLayoutCase{"LongRowContinuesOnTheNextPage",
                                  Repeat("row", 15) << LongRow() << "after",
                                  2,
                                  {16, 2}}),
    [](const ::testing::TestParamInfo<TLayoutCase>& info) { return info.param.Name; });

// With 15 one-line rows first, the 3000-character row fills the rest of page 1 and finishes on
// page 2 in a second block at the detail area's top.
TEST(ReportLayoutTest, LongRowWrapsAtWordBoundariesWithinTheTextBox) {
    const int dpi = 600;
    const TReportLayout report =
        LayoutReport(Repeat("row", 15) << LongRow(), TPageSetup{}, ReportFont(), dpi);
    ASSERT_EQ(report.Pages.size(), 2);
    const TReportBlock& onFirst = report.Pages[0].Blocks.back();
    const TReportBlock& onSecond = report.Pages[1].Blocks.front();
    EXPECT_EQ(onFirst.Row, 15);
    EXPECT_EQ(onSecond.Row, 15);
    EXPECT_GT(onFirst.Lines.size(), 1);
    EXPECT_GT(onSecond.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(onSecond.Box.top(), report.DetailArea.top());

    // A 1×1 monochrome image set to 600 dpi, about 23622 dots per metre, gives font metrics at the
    // layout's resolution.
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const QFontMetricsF metrics(ReportFont(), &device);
    const QString text = LongRow();
    // at walks through the original text: each line must be the next stretch of it, followed by
    // exactly one blank unless the text has ended.
    qsizetype at = 0;
    for (const TReportBlock* block : {&onFirst, &onSecond}) {
        for (const TReportLine& line : block->Lines) {
            ASSERT_LE(metrics.horizontalAdvance(line.Text), block->Box.width());
            ASSERT_EQ(text.mid(at, line.Text.size()), line.Text);
            at += line.Text.size();
            // Every break falls on a blank: no word is split.
            if (at < text.size()) {
                ASSERT_EQ(text[at++], ' ') << "after " << line.Text.toStdString();
            }
        }
    }
    // Reaching the end proves that the two blocks together hold the whole row.
    EXPECT_EQ(at, text.size());
}

TEST(ReportLayoutTest, WordWiderThanTheBoxIsBrokenRatherThanCutOff) {
    const QString word(200, 'x');
    const TReportLayout report = LayoutReport({word}, TPageSetup{}, ReportFont(), 600);
    ASSERT_EQ(report.Pages[0].Blocks.size(), 1);
    const TReportBlock& block = report.Pages[0].Blocks[0];
    // 200 'x' characters need three lines at this width, and joining them without blanks must give
    // the word back unchanged.
    EXPECT_EQ(block.Lines.size(), 3);
    QString joined;
    for (const TReportLine& line : block.Lines) joined += line.Text;
    EXPECT_EQ(joined, word);
}

TEST(ReportLayoutTest, LineBreaksInARowStartNewLines) {
    // Both CRLF and LF end a line, and neither is kept in the text.
    const TReportLayout report =
        LayoutReport({"one\r\ntwo\nthree"}, TPageSetup{}, ReportFont(), 600);
    const TReportBlock& block = report.Pages[0].Blocks[0];
    ASSERT_EQ(block.Lines.size(), 3);
    EXPECT_EQ(block.Lines[0].Text, "one");
    EXPECT_EQ(block.Lines[1].Text, "two");
    EXPECT_EQ(block.Lines[2].Text, "three");
}

// US Letter at 1200 and 300 device units per inch: margins 25.4 mm left and right and
// 6.35 mm top and bottom, header and footer bands 13.229 mm, a one-line detail band at its
// designed 13.229 mm, the text box 163.777 mm wide.
struct TGeometryCase {
    // Paper, Header and Footer are in device units; TextLeft and TextWidth place the first block's
    // text box.
    int Dpi;
    QSizeF Paper;
    QRectF Header;
    QRectF Footer;
    qreal TextLeft;
    qreal TextWidth;
};

void PrintTo(const TGeometryCase& c, std::ostream* os) {
    *os << c.Dpi << " dpi";
}

class ReportGeometryTest : public ::testing::TestWithParam<TGeometryCase> {};

TEST_P(ReportGeometryTest, BandsAndMarginsInDeviceUnits) {
    const TGeometryCase& c = GetParam();
    const TReportLayout report = LayoutReport({"a", "b"}, TPageSetup{}, ReportFont(), c.Dpi);
    // A tolerance of 0.01 device units absorbs the rounding of millimetre sizes.
    const auto near = [](qreal actual, qreal expected) { EXPECT_NEAR(actual, expected, 0.01); };
    near(report.PaperSize.width(), c.Paper.width());
    near(report.PaperSize.height(), c.Paper.height());
    for (auto [actual, expected] :
         {std::pair{report.HeaderBand, c.Header}, std::pair{report.FooterBand, c.Footer}}) {
        near(actual.left(), expected.left());
        near(actual.top(), expected.top());
        near(actual.width(), expected.width());
        near(actual.height(), expected.height());
    }
    // The detail area runs from the header band's bottom to the footer band's top.
    near(report.DetailArea.top(), c.Header.bottom());
    near(report.DetailArea.bottom(), c.Footer.top());
    const TReportBlock& first = report.Pages[0].Blocks[0];
    const TReportBlock& second = report.Pages[0].Blocks[1];
    near(first.Box.left(), c.TextLeft);
    near(first.Box.width(), c.TextWidth);
    near(first.Box.top(), c.Header.bottom());
    // A one-line block is as tall as the header band, 13.229 mm.
    near(first.Box.height(), c.Header.height());
    near(second.Box.top(), first.Box.bottom());
    ASSERT_EQ(first.Lines.size(), 1);
    EXPECT_GT(first.Lines[0].Baseline.y(), first.Box.top());
    // The baseline starts at the text box's left edge and lies below its top.
    near(first.Lines[0].Baseline.x(), c.TextLeft);
}

// At 1200 dpi, 8.5 in gives a width of 10200, the 25.4 mm margins are 1200, the 6.35 mm top is 300
// and the 13.229 mm bands are about 624.992, so the header width is 10200 − 2 × 1200 = 7800 and
// the footer top is 13200.047 − 300 − 624.992 = 12275.055; the 300 dpi values are about a quarter
// of these.
INSTANTIATE_TEST_SUITE_P(USLetter, ReportGeometryTest,
                         ::testing::Values(TGeometryCase{1200,
                                                         {10200, 13200.047},
                                                         {1200, 300, 7800, 624.992},
                                                         {1200, 12275.055, 7800, 624.992},
                                                         1200,
                                                         7737.496},
                                           TGeometryCase{300,
                                                         {2550, 3300.012},
                                                         {300, 75, 1950, 156.248},
                                                         {300, 3068.764, 1950, 156.248},
                                                         300,
                                                         1934.374}),
                         [](const ::testing::TestParamInfo<TGeometryCase>& info) {
                             return std::to_string(info.param.Dpi) + "dpi";
                         });

}  // namespace
}  // namespace scrivello
