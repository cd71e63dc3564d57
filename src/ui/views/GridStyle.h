#pragma once
// The look the grids share: a header with the column caption, no row numbers, no cell lines,
// the last column filling the width, fixed row heights (so long lists lay out at once), a
// selection that keeps its colour when the grid loses the focus, and no focus frame around a
// cell.

#include <QStyledItemDelegate>

class QTableView;

namespace scrivello {

// Applies the shared look to a grid.
void ApplyGridStyle(QTableView& grid);

// Sets the grid's row height for its font.
void FitRowHeight(QTableView& grid);

// Draws the grid's rows in font (the header keeps the window's font) and fits the row height.
void SetRowFont(QTableView& grid, const QFont& font);

// A delegate that draws cells without the focus frame.
class TNoFocusDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace scrivello
