/*
 * A folder table view that keeps its current row in step with TFoldersModel both ways. A row the
 * user moves to goes to MoveToRow. The model's CurrentRowChanged moves the view through
 * ShowCurrentRow. m_following is set while the view follows the model, so currentChanged does not
 * send that move back.
 */
#include "ui/views/FoldersGrid.h"

#include "app/models/FoldersModel.h"
#include "ui/views/GridStyle.h"

namespace scrivello {

TFoldersGrid::TFoldersGrid(TFoldersModel& model, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setObjectName(QStringLiteral("gridNames"));
    setModel(&model);
    ApplyGridStyle(*this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TNoFocusDelegate(this));
    connect(&model, &TFoldersModel::CurrentRowChanged, this, &TFoldersGrid::ShowCurrentRow);
    ShowCurrentRow(model.CurrentRow());
}

void TFoldersGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!m_following && current.isValid()) m_model.MoveToRow(current.row());
}

void TFoldersGrid::ShowCurrentRow(int row) {
    // An invalid row, or the row that is already current, leaves the view and the selection
    // untouched.
    if (row < 0 || currentIndex().row() == row) return;
    m_following = true;
    const QModelIndex index = m_model.index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    m_following = false;
}

}  // namespace scrivello
