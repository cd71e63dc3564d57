/*
 * Draws each command's picture with plain shapes in a fixed 32-unit square, so one drawing serves
 * every pixel size. Render scales the painter by size/32 and hands it to Draw, which switches on
 * the picture and builds it from its own strokes and the shared shapes Sheet, Badge, Folder and
 * CurvedArrow. CommandIcon renders a picture at 16, 24, 32 and 48 pixels into one QIcon, so a
 * request for 16 or 32 gets an exact pixmap. ApplicationEmblem draws the application button's
 * picture on its own, using the same scaling.
 */
#include "ui/commands/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace scrivello {
namespace {

// The palette shared by all pictures; pen widths and coordinates below are in 32-unit space, so
// they shrink and grow with the pixel size.
const QColor kOutline(0x30, 0x30, 0x30);
const QColor kPaper(0xFA, 0xFA, 0xF5);
const QColor kBlue(0x2F, 0x6F, 0xC8);
const QColor kGreen(0x2E, 0xA0, 0x43);
const QColor kRed(0xD0, 0x32, 0x2B);
const QColor kFolder(0xF2, 0xC1, 0x4E);
const QColor kGrey(0x9A, 0xA3, 0xAD);

// A sheet of text lines: the picture of detail rows.
void Sheet(QPainter& p, const QRectF& r) {
    // Draws an outlined sheet, then grey lines every 4.5 units from 5 below its top while they
    // stay above bottom-2, inset 3.5 at each side; e.g. top 3.5 and height 24 give lines at 8.5,
    // 13, 17.5 and 22.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(kGrey, 1.6));
    for (qreal y = r.top() + 5; y < r.bottom() - 2; y += 4.5) {
        p.drawLine(QPointF(r.left() + 3.5, y), QPointF(r.right() - 3.5, y));
    }
}

// Draws a disc of radius 7.5 with a white rim, then a white plus 8 units across, or an X whose
// arms reach ±3.2; callers draw it last so it covers the corner of the sheet or folder.
void Badge(QPainter& p, const QPointF& centre, const QColor& color, bool plus) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(color);
    p.drawEllipse(centre, 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(centre + QPointF(-4, 0), centre + QPointF(4, 0));
        p.drawLine(centre + QPointF(0, -4), centre + QPointF(0, 4));
    } else {
        p.drawLine(centre + QPointF(-3.2, -3.2), centre + QPointF(3.2, 3.2));
        p.drawLine(centre + QPointF(-3.2, 3.2), centre + QPointF(3.2, -3.2));
    }
}

// Draws the outline including the tab first, then a lighter rectangle from y 14 to 26 over its
// lower part, so the first fill shows only along the top band and the tab.
void Folder(QPainter& p) {
    QPainterPath path;
    path.moveTo(3, 8);
    path.lineTo(12, 8);
    path.lineTo(15, 11);
    path.lineTo(28, 11);
    path.lineTo(28, 26);
    path.lineTo(3, 26);
    path.closeSubpath();
    p.setPen(QPen(kOutline.lighter(150), 1.2));
    p.setBrush(kFolder);
    p.drawPath(path);
    p.setBrush(kFolder.lighter(115));
    p.drawRect(QRectF(3, 14, 25, 12));
}

// An arrow that turns back to the left: the picture of Undo.
void CurvedArrow(QPainter& p) {
    // A stroke-only arc from lower right up to the left, then a filled triangle at its left end;
    // the arc needs NoBrush or the curve's chord would be filled.
    QPainterPath arc;
    arc.moveTo(26, 26);
    arc.cubicTo(28, 14, 20, 9.5, 10, 11);
    p.setPen(QPen(kBlue, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPainterPath head;
    head.moveTo(3, 11.5);
    head.lineTo(12, 4.5);
    head.lineTo(12.5, 18);
    head.closeSubpath();
    p.setPen(QPen(kBlue.darker(130), 1.0));
    p.setBrush(kBlue);
    p.drawPath(head);
}

// Each case sets its own pens and brushes in drawing order, and later shapes paint over earlier
// ones; cpNone leaves the pixmap transparent.
void Draw(QPainter& p, TCommandPicture picture) {
    switch (picture) {
        case cpSave: {
            p.setPen(QPen(kOutline, 1.2));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2.5, 2.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(8, 4.5, 16, 9));
            p.setBrush(QColor(0x20, 0x3A, 0x60));
            p.drawRect(QRectF(10, 18, 12, 9.5));
            p.setBrush(kPaper);
            p.drawRect(QRectF(18, 19.5, 2.5, 5.5));
            break;
        }
        case cpPrint: {
            p.setPen(QPen(kOutline, 1.2));
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 3.5, 14, 10));
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(3.5, 12, 25, 11), 2, 2);
            p.setBrush(kPaper);
            p.drawRect(QRectF(9, 19, 14, 10));
            p.setPen(QPen(kGrey, 1.2));
            p.drawLine(QPointF(11, 23), QPointF(21, 23));
            p.drawLine(QPointF(11, 26), QPointF(19, 26));
            // No pen, so the small green dot is drawn without an outline.
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(24.5, 15.5), 1.3, 1.3);
            break;
        }
        case cpFind: {
            p.setPen(QPen(kOutline, 1.4));
            p.setBrush(QColor(0xCF, 0xE6, 0xFA));
            p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
            p.setPen(QPen(QColor(0x8A, 0x5A, 0x2B), 4.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
            break;
        }
        case cpNewRow:
            Sheet(p, QRectF(4, 3.5, 19, 24));
            Badge(p, QPointF(22.5, 22.5), kGreen, true);
            break;
        case cpDeleteRows:
            Sheet(p, QRectF(4, 3.5, 19, 24));
            Badge(p, QPointF(22.5, 22.5), kRed, false);
            break;
        case cpPaste: {
            p.setPen(QPen(kOutline, 1.2));
            p.setBrush(QColor(0xB5, 0x83, 0x4A));
            p.drawRoundedRect(QRectF(4, 5, 19, 23), 2, 2);
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(9, 2.5, 9, 5), 1.5, 1.5);
            Sheet(p, QRectF(13, 12, 15, 17));
            break;
        }
        case cpCopy:
            Sheet(p, QRectF(4, 3.5, 15, 19));
            Sheet(p, QRectF(12, 10, 15, 19));
            break;
        case cpPasteBack: {
            // A sheet going out to the right, into another program.
            Sheet(p, QRectF(4, 3.5, 15, 19));
            p.setPen(QPen(kOutline, 1.0));
            p.setBrush(kBlue);
            QPainterPath arrow;
            arrow.moveTo(11, 19);
            arrow.lineTo(20, 19);
            arrow.lineTo(20, 14.5);
            arrow.lineTo(29, 22.5);
            arrow.lineTo(20, 30.5);
            arrow.lineTo(20, 26);
            arrow.lineTo(11, 26);
            arrow.closeSubpath();
            p.drawPath(arrow);
            break;
        }
        case cpNewFolder:
            Folder(p);
            Badge(p, QPointF(23, 22), kGreen, true);
            break;
        case cpDeleteFolder:
            Folder(p);
            Badge(p, QPointF(23, 22), kRed, false);
            break;
        case cpRenameFolder: {
            Folder(p);
            p.setPen(QPen(kOutline, 1.0));
            p.setBrush(QColor(0xF5, 0xD7, 0x6E));
            QPainterPath pencil;
            pencil.moveTo(14, 28);
            pencil.lineTo(15.5, 23);
            pencil.lineTo(27, 11.5);
            pencil.lineTo(30, 14.5);
            pencil.lineTo(18.5, 26);
            pencil.closeSubpath();
            p.drawPath(pencil);
            break;
        }
        case cpHelp:
        case cpAbout: {
            p.setPen(QPen(kOutline.lighter(140), 1.2));
            // Help and About share the circle and differ only in fill and letter.
            p.setBrush(picture == cpHelp ? kBlue : kGreen);
            p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
            // The pixel size is in scaled units, so the letter stays 18 of the 32 units tall at
            // every size.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(18);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(3.5, 3.5, 25, 25), Qt::AlignCenter,
                       picture == cpHelp ? QStringLiteral("?") : QStringLiteral("i"));
            break;
        }
        case cpUndo:
        case cpRedo:
            // Redo is Undo's arrow mirrored.
            if (picture == cpRedo) {
                // Translating first, then mirroring, maps each x to 32-x, so the picture stays
                // inside the square; e.g. Undo's arrow tip at x 3 lands at 29.
                p.translate(32, 0);
                p.scale(-1, 1);
            }
            CurvedArrow(p);
            break;
        case cpNone:
            break;
    }
}

// Starts from a transparent pixmap so nothing outside the shapes shows, and scales 32 units to
// size; e.g. size 16 gives scale 0.5, so a 1.2 pen draws 0.6 pixels wide.
QPixmap Render(TCommandPicture picture, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(size / 32.0, size / 32.0);
    Draw(painter, picture);
    return pixmap;
}

}  // namespace

// For cpNone the icon is empty, so a button or menu entry shows no picture.
QIcon CommandIcon(TCommandPicture picture) {
    if (picture == cpNone) return {};
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(picture, size));
    return icon;
}

// Fills a disc of radius 15 with a radial gradient that is light near (12,10) and dark at radius
// 20, then draws a white line and a filled two-curve quill shape on top.
QPixmap ApplicationEmblem(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QRadialGradient glow(QPointF(12, 10), 20);
    glow.setColorAt(0, QColor(0x7F, 0xB2, 0xF0));
    glow.setColorAt(1, QColor(0x1C, 0x4F, 0x96));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(glow);
    p.drawEllipse(QPointF(16, 16), 15, 15);
    // A quill across a line of text.
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 23), QPointF(24, 23));
    QPainterPath quill;
    quill.moveTo(10, 21);
    quill.cubicTo(13, 13, 18, 8, 25, 6);
    quill.cubicTo(23, 12, 18, 18, 10, 21);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPath(quill);
    return pixmap;
}

}  // namespace scrivello
