/*
 * A colour drop-down whose colour entries each carry their QColor as item data under kColorRole,
 * followed by a last "Custom..." entry that carries none. A user's choice arrives in Picked.
 * Picked either takes the entry's colour or asks the colour dialog, then passes the result to
 * SetColor. SetColor stores the colour in m_color and selects the matching entry, or else fills a
 * single custom entry kept just before "Custom...". Only Picked emits ColorChanged, so showing a
 * colour from code reports nothing.
 */
#include "ui/views/ColorBox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "app/SingleInstance.h"

namespace scrivello {
namespace {

struct TNamedColor {
    const char* Name;
    QRgb Rgb;
};

constexpr TNamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

// The "Custom..." entry has no data under this role, which is how Picked and IndexOfColor tell it
// apart from the colour entries.
constexpr int kColorRole = Qt::UserRole;

QIcon Swatch(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(color);
    // The pen's 13×13 rectangle covers pixels 0 to 13, so the grey border fits exactly inside the
    // 14×14 pixmap.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("comboColor"));
    setFixedWidth(106);
    setIconSize(QSize(14, 14));
    for (const TNamedColor& named : kColors) {
        const QColor color = QColor::fromRgb(named.Rgb);
        // The colour passed here is stored under Qt::UserRole, the same role as kColorRole.
        addItem(Swatch(color), QString::fromLatin1(named.Name), color);
    }
    addItem(QStringLiteral("Custom..."));
    setCurrentIndex(0);
    // activated fires only for the user's choices, not for setCurrentIndex, so SetColor never
    // loops back into Picked.
    connect(this, &QComboBox::activated, this, &TColorBox::Picked);
}

void TColorBox::SetColor(const QColor& color) {
    m_color = color;
    const int index = IndexOfColor(color);
    if (index >= 0) {
        setCurrentIndex(index);
    } else {
        ShowCustom(color);
    }
}

void TColorBox::Picked(int index) {
    const QVariant value = itemData(index, kColorRole);
    QColor color;
    if (value.isValid()) {
        color = value.value<QColor>();
    } else {
        // A cancelled dialog returns an invalid colour. The box now shows "Custom...", so
        // SetColor(m_color) puts the previous entry back.
        color = QColorDialog::getColor(m_color, this, kApplicationTitle);
        if (!color.isValid()) {
            SetColor(m_color);
            return;
        }
    }
    SetColor(color);
    emit ColorChanged(color);
}

int TColorBox::IndexOfColor(const QColor& color) const {
    for (int i = 0; i < count(); ++i) {
        const QVariant value = itemData(i, kColorRole);
        // The comparison uses rgb(), which is always opaque, so alpha is ignored. The custom entry
        // also carries data, so a colour equal to it is found there.
        if (value.isValid() && value.value<QColor>().rgb() == color.rgb()) return i;
    }
    return -1;
}

void TColorBox::ShowCustom(const QColor& color) {
    // One entry before "Custom..." holds the last colour chosen outside the list.
    if (m_customIndex < 0) {
        // count() - 1 is the index of "Custom...". Inserting at that index pushes "Custom..." down
        // one place, so the custom entry sits just before it. The entry is created once and reused
        // afterwards.
        m_customIndex = count() - 1;
        insertItem(m_customIndex, QString());
    }
    setItemIcon(m_customIndex, Swatch(color));
    // The text is the colour's #RRGGBB name in capitals.
    setItemText(m_customIndex, color.name(QColor::HexRgb).toUpper());
    setItemData(m_customIndex, color, kColorRole);
    setCurrentIndex(m_customIndex);
}

}  // namespace scrivello
