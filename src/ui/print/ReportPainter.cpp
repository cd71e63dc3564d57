/*
 * Paints a laid-out report on a paged device. SetReportPage gives the device the layout's paper
 * size and margins in millimetres and puts it in full-page mode, so painting starts at the paper's
 * corner, just as the layout's positions do. PaintReport clamps the requested page range, scales
 * each line's baseline from the layout's resolution to the device's logical resolution, and draws
 * page by page, calling newPage between pages. When a highlight is set, MarkFound fills a box
 * behind every match first, so the text is drawn over the mark.
 */
#include "ui/print/ReportPainter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "ui/print/ReportLayout.h"

namespace scrivello {
namespace {

const QColor kHighlightColor(255, 255, 0);

// Marks every place of highlight in a line whose baseline starts at origin.
void MarkFound(QPainter& painter, const QString& text, QPointF origin, const QString& highlight) {
    // The painter's current font is the report font, which PaintReport sets before any line, so
    // the advances match the text drawn.
    const QFontMetricsF metrics = painter.fontMetrics();
    // Each search resumes past the end of the previous match, so matches never overlap: "aa" in
    // "aaaa" is marked at 0 and at 2. PaintReport calls this only with a non-empty highlight.
    for (qsizetype at = text.indexOf(highlight, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(highlight, at + highlight.size(), Qt::CaseInsensitive)) {
        const qreal left = origin.x() + metrics.horizontalAdvance(text.left(at));
        const qreal width = metrics.horizontalAdvance(text.mid(at, highlight.size()));
        // The box reaches from one ascent above the baseline down a full line height, covering the
        // descenders too.
        painter.fillRect(QRectF(left, origin.y() - metrics.ascent(), width, metrics.height()),
                         kHighlightColor);
    }
}

}  // namespace

void SetReportPage(QPagedPaintDevice& device, const TReportLayout& report) {
    // One layout unit in millimetres; at 600 dpi it is 25.4 / 600 mm.
    const qreal mmPerUnit = 25.4 / report.Dpi;
    const QPageSize paper(report.PaperSize * mmPerUnit, QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    const QRectF page(QPointF(0, 0), report.PaperSize);
    // The margins are the gaps around the bands: left and top of the header, right of the header,
    // below the footer.
    const QMarginsF margins(report.HeaderBand.left() * mmPerUnit,
                            report.HeaderBand.top() * mmPerUnit,
                            (page.right() - report.HeaderBand.right()) * mmPerUnit,
                            (page.bottom() - report.FooterBand.bottom()) * mmPerUnit);
    QPageLayout layout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    // The report places everything from the paper's corner itself.
    layout.setMode(QPageLayout::FullPageMode);
    // QPrinter keeps its own full-page setting besides the page layout's mode, so it is set as
    // well.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageLayout(layout);
}

bool PaintReport(const TReportLayout& report, QPagedPaintDevice& device,
                 const TPaintOptions& options) {
    const qsizetype pageCount = report.Pages.size();
    // Out-of-range pages are pulled into range: with 3 pages, FromPage 0 gives index 0 and ToPage
    // 9 gives index 2.
    const qsizetype first = std::clamp<qsizetype>(options.FromPage, 1, pageCount) - 1;
    const qsizetype last = options.ToPage > 0
                               ? std::clamp<qsizetype>(options.ToPage, 1, pageCount) - 1
                               : pageCount - 1;
    SetReportPage(device, report);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // A layout at 600 dpi on a device at 1200 gives 2, doubling every position.
    const qreal scaleX = qreal(device.logicalDpiX()) / report.Dpi;
    const qreal scaleY = qreal(device.logicalDpiY()) / report.Dpi;
    painter.setFont(report.Font);
    painter.setPen(Qt::black);
    const QString& highlight = options.Highlight;
    for (qsizetype page = first; page <= last; ++page) {
        // No newPage before the first page, which the device opens in begin.
        if (page > first && !device.newPage()) return false;
        for (const TReportBlock& block : report.Pages[page].Blocks) {
            for (const TReportLine& line : block.Lines) {
                const QPointF origin(line.Baseline.x() * scaleX, line.Baseline.y() * scaleY);
                if (!highlight.isEmpty()) MarkFound(painter, line.Text, origin, highlight);
                painter.drawText(origin, line.Text);
            }
        }
    }
    return painter.end();
}

}  // namespace scrivello
