/*
 * A read-only table view over TFoundRowsModel that reports user actions as signals (Chosen,
 * CopyRequested, PasteBackRequested) rather than moving any model cursor. Its delegate draws the
 * cell text in the colour stored by SetContentStyle. SelectedRows and SelectFirstRow let callers
 * read and set the selection. The Details column takes the spare width, and the Folder column
 * keeps a width the user can drag.
 */
#include "ui/views/FoundRowsGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "app/models/FoundRowsModel.h"
#include "ui/views/GridStyle.h"

namespace scrivello {

namespace {

constexpr int kFolderColumnWidth = 160;

// Cells without the focus frame, in the grid's content colour.
class TFoundRowsDelegate : public TNoFocusDelegate {
  public:
    explicit TFoundRowsDelegate(TFoundRowsGrid& grid) : TNoFocusDelegate(&grid), m_grid(grid) {}

  protected:
    // This runs for every cell drawn, so a colour set through SetContentStyle takes effect on the
    // next repaint. The colour is set after the base call so that it overrides the palette the
    // base call prepares.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        TNoFocusDelegate::initStyleOption(option, index);
        if (m_grid.ContentColor().isValid()) {
            option->palette.setColor(QPalette::Text, m_grid.ContentColor());
        }
    }

  private:
    TFoundRowsGrid& m_grid;
};

}  // namespace

TFoundRowsGrid::TFoundRowsGrid(TFoundRowsModel& model, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setObjectName(QStringLiteral("grdFound"));
    setModel(&model);
    ApplyGridStyle(*this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TFoundRowsDelegate(*this));
    // Stretch on the last column is turned off so that only Details absorbs the width. The Folder
    // column starts at kFolderColumnWidth and can be resized by hand.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(TFoundRowsModel::fcDetails, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(TFoundRowsModel::fcFolder, QHeaderView::Interactive);
    horizontalHeader()->resizeSection(TFoundRowsModel::fcFolder, kFolderColumnWidth);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit Chosen(index.row());
    });
}

void TFoundRowsGrid::SetContentStyle(const QFont& font, const QColor& color) {
    // Only the colour is stored, because the delegate needs it; the font goes straight into the
    // view.
    m_contentColor = color;
    SetRowFont(*this, font);
}

std::vector<int> TFoundRowsGrid::SelectedRows() const {
    std::vector<int> rows;
    // With whole-row selection, selectedRows() yields one index per selected row in selection
    // order, so the rows are sorted afterwards.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFoundRowsGrid::SelectFirstRow() {
    if (m_model.rowCount() == 0) return;
    const QModelIndex first = m_model.index(0, TFoundRowsModel::fcDetails);
    selectionModel()->setCurrentIndex(
        first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(first);
}

void TFoundRowsGrid::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert)) {
        emit CopyRequested();
        return;
    }
    // testFlag also accepts Ctrl+Shift+Enter and similar combinations. This check must come before
    // the plain Enter check.
    if (modifiers.testFlag(Qt::ControlModifier) &&
        (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit PasteBackRequested();
        return;
    }
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Without a current row, Enter is swallowed and nothing is chosen.
        if (currentIndex().isValid()) emit Chosen(currentIndex().row());
        return;
    }
    // All other keys go to the view, including Ctrl+A, which selects all rows in extended
    // selection mode.
    QTableView::keyPressEvent(event);
}

}  // namespace scrivello
