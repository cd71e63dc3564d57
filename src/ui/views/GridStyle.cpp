/*
 * The look every grid shares. ApplyGridStyle is called once per grid at construction. SetRowFont
 * is called whenever a grid's content font changes. Both end in FitRowHeight, so the row height
 * always follows the font the grid currently has. TNoFocusDelegate, or a delegate derived from it,
 * removes the focus frame from every cell.
 */
#include "ui/views/GridStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace scrivello {

void ApplyGridStyle(QTableView& grid) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid for the next control instead of walking its rows (and, in the
    // folders grid, changing the current folder on the way).
    grid.setTabKeyNavigation(false);
    // The grid that has the keys says so by its frame.
    grid.setStyleSheet(
        QStringLiteral("QTableView { border: 2px solid #c9ced6; }"
                       "QTableView:focus { border: 2px solid #2f74d0; }"));
    grid.setShowGrid(false);
    grid.setWordWrap(false);
    grid.setTextElideMode(Qt::ElideRight);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.verticalHeader()->hide();
    // Fixed sections mean the view never measures rows one by one.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.horizontalHeader()->setSectionsClickable(false);
    grid.horizontalHeader()->setHighlightSections(false);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = grid.palette();
    // The active selection colours are copied into the inactive group, so a grid without the focus
    // still shows its selection as if it were focused.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    grid.setPalette(palette);
    FitRowHeight(grid);
}

void FitRowHeight(QTableView& grid) {
    // Lowering the minimum lets a small font's row height stand instead of being raised to the
    // style's minimum.
    grid.verticalHeader()->setMinimumSectionSize(1);
    // The height is the font height plus 6, so a font 16 pixels high gives rows 22 pixels high.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
}

void SetRowFont(QTableView& grid, const QFont& font) {
    // The header font is taken before the grid's font changes. Marking every property as resolved
    // stops the header from inheriting the new grid font.
    QFont headerFont = QApplication::font(grid.horizontalHeader());
    headerFont.setResolveMask(QFont::AllPropertiesResolved);
    grid.setFont(font);
    grid.horizontalHeader()->setFont(headerFont);
    FitRowHeight(grid);
    grid.viewport()->update();
}

void TNoFocusDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Clearing the focus state here suppresses the frame around the current cell.
    option->state &= ~QStyle::State_HasFocus;
}

}  // namespace scrivello
