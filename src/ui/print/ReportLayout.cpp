#include "ui/print/ReportLayout.h"

#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace scrivello {
namespace {

constexpr qreal kThousandthsOfMmPerInch = 25400.0;

// One wrapped line before it is placed: its text, height and ascent.
struct TWrappedLine {
    QString Text;
    qreal Height = 0;
    qreal Ascent = 0;
};

// An image serves as the measuring device: it takes any resolution, with no printer needed.
QImage MeasuringDevice(int dpi) {
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QVector<TWrappedLine> WrapText(QString text, const QFont& font, QPaintDevice& device, qreal width) {
    QVector<TWrappedLine> lines;
    if (text.isEmpty()) return lines;
    // Line breaks held in a row's text start new lines, as they do on screen.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font, &device);
    QTextOption option;
    // A word wider than the box is broken rather than running off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString lineText = text.mid(line.textStart(), line.textLength());
        while (!lineText.isEmpty() && lineText.back().isSpace()) lineText.chop(1);
        lines.push_back(TWrappedLine{lineText, line.height(), line.ascent()});
    }
    layout.endLayout();
    return lines;
}

// Places the detail bands one below the other, opening pages as they fill.
class TPager {
  public:
    explicit TPager(TReportLayout& report) : m_report(report) {
        m_report.Pages.push_back({});
        m_y = m_report.DetailArea.top();
    }

    void PlaceRow(int row, const QVector<TWrappedLine>& lines, qreal textLeft, qreal textWidth,
                  qreal designedHeight) {
        const qreal bottom = m_report.DetailArea.bottom();
        qreal textHeight = 0;
        for (const TWrappedLine& line : lines) textHeight += line.Height;
        // The band's height still to place: at least the designed height.
        qreal bandLeft = std::max(designedHeight, textHeight);
        int next = 0;
        do {
            if (m_y >= bottom || (next < lines.size() && m_y + lines[next].Height > bottom &&
                                  m_y > m_report.DetailArea.top())) {
                NewPage();
            }
            TReportBlock block;
            block.Row = row;
            qreal y = m_y;
            // Whole lines that fit on the rest of the page; at the top of a page at least one.
            while (next < lines.size() &&
                   (y + lines[next].Height <= bottom || block.Lines.isEmpty())) {
                const TWrappedLine& line = lines[next++];
                block.Lines.push_back(TReportLine{line.Text, QPointF(textLeft, y + line.Ascent)});
                y += line.Height;
            }
            qreal height = y - m_y;
            // The band's blank rest below its last line, as far as the page reaches.
            if (next == lines.size()) height = std::max(height, std::min(bandLeft, bottom - m_y));
            block.Box = QRectF(textLeft, m_y, textWidth, height);
            bandLeft -= height;
            m_y += height;
            m_report.Pages.back().Blocks.push_back(block);
        } while (next < lines.size());
    }

  private:
    void NewPage() {
        m_report.Pages.push_back({});
        m_y = m_report.DetailArea.top();
    }

    TReportLayout& m_report;
    qreal m_y = 0;
};

}  // namespace

qreal DeviceUnits(int thousandthsOfMm, int dpi) {
    return thousandthsOfMm * dpi / kThousandthsOfMmPerInch;
}

QFont ReportFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

TReportLayout LayoutReport(const QStringList& rows, const TPageSetup& setup, const QFont& font,
                           int dpi) {
    const auto units = [dpi](int length) { return DeviceUnits(length, dpi); };
    TReportLayout report;
    report.Dpi = dpi;
    report.Font = font;
    report.PaperSize = QSizeF(units(setup.PaperWidth), units(setup.PaperHeight));
    const qreal left = units(setup.MarginLeft);
    const qreal width = units(setup.PaperWidth - setup.MarginLeft - setup.MarginRight);
    const qreal top = units(setup.MarginTop);
    const qreal bottom = units(setup.PaperHeight - setup.MarginBottom);
    report.HeaderBand = QRectF(left, top, width, units(setup.HeaderHeight));
    report.FooterBand =
        QRectF(left, bottom - units(setup.FooterHeight), width, units(setup.FooterHeight));
    report.DetailArea = QRectF(QPointF(left, report.HeaderBand.bottom()),
                               QPointF(left + width, report.FooterBand.top()));

    QImage device = MeasuringDevice(dpi);
    const qreal textLeft = left + units(setup.TextLeft);
    const qreal textWidth = units(setup.TextWidth);
    TPager pager(report);
    for (int row = 0; row < rows.size(); ++row) {
        pager.PlaceRow(row, WrapText(rows[row], font, device, textWidth), textLeft, textWidth,
                       units(setup.DetailHeight));
    }
    return report;
}

}  // namespace scrivello
