#pragma once
// Draws a laid-out report on a paged device: the print preview's printer, a real printer or
// a PDF file. The device gets the report's paper (US Letter) with the painting origin at the
// paper's corner; the report's positions are scaled from its layout resolution to the
// device's. The caller owns both the layout and the device.

#include <QString>

class QPagedPaintDevice;

namespace scrivello {

struct TReportLayout;

// Gives device the report's paper and margins, painting from the paper's corner.
void SetReportPage(QPagedPaintDevice& device, const TReportLayout& report);

// Which pages PaintReport paints and what it marks.
struct TPaintOptions {
    int FromPage = 0;   // first page to paint, counted from 1; 0 paints from the first
    int ToPage = 0;     // last page to paint; 0 paints up to the last
    QString Highlight;  // text marked wherever it occurs, without regard to case; empty: none
};

// Paints the pages of report on device, one device page each. False when the device cannot
// be painted on (for example a file that cannot be written).
bool PaintReport(const TReportLayout& report, QPagedPaintDevice& device,
                 const TPaintOptions& options = {});

}  // namespace scrivello
