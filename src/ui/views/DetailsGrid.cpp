#include "ui/views/DetailsGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <utility>

#include "app/models/DetailsModel.h"
#include "ui/views/CharacterLimit.h"
#include "ui/views/GridStyle.h"

namespace scrivello {

namespace {

// The 3,000 characters of a row's TEXT.
constexpr int kTextMaxLength = 3000;

// Draws one of the grid's own hints: in the window's font rather than the rows', in italics
// and the placeholder colour, so that it never reads as a row.
void DrawHint(QPainter& painter, const QWidget& grid, const QRect& area, const QString& hint) {
    painter.save();
    QFont font = QApplication::font(&grid);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(grid.palette().color(QPalette::PlaceholderText));
    painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, hint);
    painter.restore();
}

}  // namespace

// The cell editor (a frameless one-line text box) and the new-item row's look.
class TDetailsDelegate : public QStyledItemDelegate {
  public:
    explicit TDetailsDelegate(TDetailsGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        LimitCharacters(*editor, kTextMaxLength);
        m_grid.EditorCreated(editor, index.row());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // A change of the row while the user types in it must not undo the typing.
        auto* lineEdit = static_cast<QLineEdit*>(editor);
        if (!lineEdit->isModified()) lineEdit->setText(index.data(Qt::EditRole).toString());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        cell.state &= ~QStyle::State_HasFocus;
        if (m_grid.m_contentColor.isValid()) {
            cell.palette.setColor(QPalette::Text, m_grid.m_contentColor);
        }
        if (index.row() != TDetailsModel::kNewItemRow) {
            QStyledItemDelegate::paint(painter, cell, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
        if (m_grid.Model().IsInserting()) {
            QStyledItemDelegate::paint(painter, cell, index);
            return;
        }
        DrawHint(*painter, m_grid, option.rect, QStringLiteral("Click here to add a new row"));
    }

  private:
    TDetailsGrid& m_grid;
};

TDetailsGrid::TDetailsGrid(TDetailsModel& model, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setObjectName(QStringLiteral("grdDetails"));
    setModel(&model);
    ApplyGridStyle(*this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TDetailsDelegate(*this));
    SetContentStyle(QFont(QStringLiteral("Courier New"), 10), QColor());
    connect(&model, &TDetailsModel::CurrentRowChanged, this, &TDetailsGrid::ShowCurrentRow);
    ShowCurrentRow(model.CurrentRow());
}

void TDetailsGrid::SetContentStyle(const QFont& font, const QColor& color) {
    m_contentFont = font;
    m_contentColor = color;
    // The rows and the cell editor take the style's font.
    SetRowFont(*this, font);
}

void TDetailsGrid::SetEmptyHint(const QString& hint) {
    if (hint == m_emptyHint) return;
    m_emptyHint = hint;
    viewport()->update();
}

void TDetailsGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (m_emptyHint.isEmpty() || m_model.rowCount() > m_model.FirstRecordRow()) return;
    const int newItemHeight = rowHeight(TDetailsModel::kNewItemRow);
    const QRect area(0, rowViewportPosition(TDetailsModel::kNewItemRow) + newItemHeight,
                     viewport()->width(), QFontMetrics(QApplication::font(this)).height() + 12);
    QPainter painter(viewport());
    DrawHint(painter, *this, area, m_emptyHint);
}

void TDetailsGrid::BeginUpdate() {
    if (m_updateDepth++ == 0) setUpdatesEnabled(false);
    m_model.BeginUpdate();
}

void TDetailsGrid::EndUpdate() {
    if (m_updateDepth == 0) return;
    m_model.EndUpdate();
    if (--m_updateDepth == 0) setUpdatesEnabled(true);
}

std::vector<int> TDetailsGrid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (m_model.IsRecordRow(index.row())) rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDetailsGrid::EditNewRow() {
    const QModelIndex newItem = m_model.index(TDetailsModel::kNewItemRow, 0);
    m_following = true;
    selectionModel()->setCurrentIndex(newItem, QItemSelectionModel::Clear);
    m_following = false;
    scrollTo(newItem);
    edit(newItem);
}

QLineEdit* TDetailsGrid::CellEditor() const {
    return m_editor;
}

void TDetailsGrid::selectAll() {
    const int rows = m_model.rowCount();
    if (rows <= m_model.FirstRecordRow()) return;
    selectionModel()->select(
        QItemSelection(m_model.index(m_model.FirstRecordRow(), 0), m_model.index(rows - 1, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDetailsGrid::reset() {
    // Re-reading the rows destroys an open cell editor; when it had the keys, they stay in
    // the grid rather than passing on to the next control, so that Ctrl+V still pastes.
    if (m_editor && m_editor->hasFocus()) setFocus(Qt::OtherFocusReason);
    QTableView::reset();
}

void TDetailsGrid::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown) {
        event->ignore();
        OnKeyDown(event);
        if (event->isAccepted()) return;
        event->accept();
    }
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert)) {
        emit CopyRequested();
        return;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Insert) {
        const int row = currentIndex().row();
        if (m_model.InsertRow(row)) EditNewRow();
        return;
    }
    if ((modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier) &&
        key == Qt::Key_Delete) {
        DeleteSelectedRows();
        return;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape &&
        m_model.GetDataSet()->State() != dsBrowse) {
        m_model.CancelEdit();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDetailsGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    const bool plainClick = event->button() == Qt::LeftButton &&
                            !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    m_pressedSelectedRow = plainClick && pressed.isValid() &&
                                   selectionModel()->isRowSelected(pressed.row()) &&
                                   selectionModel()->selectedRows().size() > 1
                               ? pressed.row()
                               : -1;
    QTableView::mousePressEvent(event);
    // A click into the new-item row starts typing a new row there.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() == TDetailsModel::kNewItemRow &&
        event->button() == Qt::LeftButton) {
        edit(index);
    }
}

void TDetailsGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // A plain click on one of several selected rows leaves that row alone selected, as the
    // view does for a row that was not selected. The view leaves that to the release, and
    // the move of the table to the clicked row on the press can make it forget; the rows
    // selected before must not stay selected for a Delete Row(s) that follows.
    const int row = std::exchange(m_pressedSelectedRow, -1);
    if (row < 0 || indexAt(event->position().toPoint()).row() != row) return;
    if (selectionModel()->selectedRows().size() > 1) {
        selectionModel()->select(m_model.index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TDetailsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!m_following && current.isValid()) m_model.MoveToRow(current.row());
}

void TDetailsGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == m_editor) m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
    // Escape in the cell: the pending edit or new row is cancelled.
    if (hint == QAbstractItemDelegate::RevertModelCache) m_model.CancelEdit();
}

bool TDetailsGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress && OnEditKeyDown) {
        auto* key = static_cast<QKeyEvent*>(event);
        key->ignore();
        OnEditKeyDown(key);
        if (key->isAccepted()) return true;
        key->accept();
    }
    return QTableView::eventFilter(watched, event);
}

void TDetailsGrid::ShowCurrentRow(int row) {
    if (row < 0 || currentIndex().row() == row) return;
    m_following = true;
    const QModelIndex index = m_model.index(row, 0);
    selectionModel()->setCurrentIndex(
        index, m_model.IsRecordRow(row)
                   ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                   : QItemSelectionModel::Clear);
    scrollTo(index);
    m_following = false;
}

void TDetailsGrid::EditorCreated(QLineEdit* editor, int row) {
    m_editor = editor;
    editor->installEventFilter(this);
    // The row goes into edit mode (or a new row is appended) with the first change typed.
    connect(editor, &QLineEdit::textEdited, this, [this, row] {
        const TDataSetState state = m_model.GetDataSet()->State();
        const bool pending =
            row == TDetailsModel::kNewItemRow ? state == dsInsert : state == dsEdit;
        if (!pending) m_model.StartEdit(row);
    });
}

void TDetailsGrid::SelectRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    // Runs of neighbouring rows are one range each, so thousands of rows select at once.
    QItemSelection selection;
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
        selection.select(model()->index(rows[start], 0), model()->index(rows[end], 0));
        start = end + 1;
    }
    const QModelIndex first = model()->index(rows.front(), 0);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollTo(first);
}

void TDetailsGrid::DeleteSelectedRows() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const QString question = rows.size() == 1 ? QStringLiteral("Delete record?")
                                              : QStringLiteral("Delete all selected records?");
    if (OnConfirmDelete && !OnConfirmDelete(question)) return;
    m_model.RunGuarded([&] { m_model.DeleteRows(rows); });
}

}  // namespace scrivello
