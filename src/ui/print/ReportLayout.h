#pragma once
// The page layout of the printed folder: turns the rows' texts, the page setup and the
// report font into pages of placed text blocks, in device units of a given resolution.
// A header band and a footer band (both empty) take their height on every page; each row
// is a detail band whose text box grows with its wrapped lines and continues on the next
// page when it does not fit. No printer and no widget is involved; the caller owns the
// result, which ReportPainter draws on any paged device.

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace scrivello {

// The report's page setup, lengths in thousandths of a millimetre.
struct TPageSetup {
    int PaperWidth = 215900;  // US Letter
    int PaperHeight = 279401;
    int MarginLeft = 25400;
    int MarginRight = 25400;
    int MarginTop = 6350;
    int MarginBottom = 6350;
    int HeaderHeight = 13229;
    int FooterHeight = 13229;
    // The detail band's designed height, which is also its text box's; both grow with the text.
    int DetailHeight = 13229;
    int TextLeft = 0;  // the text box within the detail band
    int TextWidth = 163777;
};

// One line of a row's text, its baseline's left end in device units from the paper's corner.
struct TReportLine {
    QString Text;
    QPointF Baseline;
};

// The part of one row's detail band that lies on one page: the text box's rectangle there
// and the lines it shows.
struct TReportBlock {
    int Row = 0;  // index into the rows given to LayoutReport
    QRectF Box;
    QVector<TReportLine> Lines;
};

struct TReportPage {
    QVector<TReportBlock> Blocks;
};

// The laid-out report. The bands' rectangles are the same on every page.
struct TReportLayout {
    int Dpi = 0;  // device units per inch of every length below
    QFont Font;
    QSizeF PaperSize;
    QRectF HeaderBand;
    QRectF DetailArea;  // between header and footer
    QRectF FooterBand;
    QVector<TReportPage> Pages;  // never empty: no rows give one blank page
};

// Courier New 10 points regular; where it is missing, the font database's metric-compatible
// substitute (Liberation Mono on Linux).
QFont ReportFont();

// Lays out rows, one detail band each in the given order, at dpi device units per inch.
// Lines break at word boundaries; a word longer than a line breaks where the line ends.
// REQUIRES: a QGuiApplication exists (text is measured through the font database); dpi > 0.
TReportLayout LayoutReport(const QStringList& rows, const TPageSetup& setup, const QFont& font,
                           int dpi);

// A length in thousandths of a millimetre as device units at dpi.
qreal DeviceUnits(int thousandthsOfMm, int dpi);

}  // namespace scrivello
