#pragma once
// TDetailsGrid: the details grid grdDetails with its table view viewDetails (one widget):
// one column "Details" over TDetailsModel, several rows selectable, the new-item row on
// top, a one-line cell editor whose committed edit is posted at once (Escape cancels), no
// grid lines, the rows drawn in the content style. Its own keys: Insert adds a row,
// Delete and Ctrl+Delete delete the selected rows after a question, Ctrl+A selects all
// rows, Ctrl+C and Ctrl+Insert copy (not while a cell is edited). The window sets the
// callbacks that reach its handlers and dialogs. The grid does not own its model.

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace scrivello {

class TDetailsModel;

class TDetailsGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TDetailsGrid(TDetailsModel& model, QWidget* parent = nullptr);

    TDetailsModel& Model() const { return m_model; }

    // The content style: the rows' font and text colour (an invalid colour: the default
    // text colour). The rows' height follows the font.
    void SetContentStyle(const QFont& font, const QColor& color);
    const QFont& ContentFont() const { return m_contentFont; }
    const QColor& ContentColor() const { return m_contentColor; }

    // Suspend and resume the grid's redrawing and its model's re-reading around a long
    // loop of changes; pairs nest.
    void BeginUpdate();
    void EndUpdate();

    // The selected record rows, ascending (the new-item row is never among them).
    std::vector<int> SelectedRows() const;
    // Selects exactly these record rows, the first one current and in view (nothing when
    // none is given).
    void SelectRows(const std::vector<int>& rows);
    // Makes the new-item row current and opens its editor (after New Row).
    void EditNewRow();
    // The open cell editor, or null.
    QLineEdit* CellEditor() const;

    // What to do first, drawn under the new-item row while the grid shows no rows (empty:
    // nothing); a hint, never a row.
    void SetEmptyHint(const QString& hint);
    const QString& EmptyHint() const { return m_emptyHint; }

    // Key hooks of the window: the grid's key-down and its cell editor's key-down. A hook
    // that accepts the event consumes it.
    std::function<void(QKeyEvent*)> OnKeyDown;
    std::function<void(QKeyEvent*)> OnEditKeyDown;
    // The grid's question before deleting the selected rows; true to delete.
    std::function<bool(const QString&)> OnConfirmDelete;

  signals:
    // Ctrl+C or Ctrl+Insert outside the cell editor: copy as the Copy command does.
    void CopyRequested();

  public slots:
    void selectAll() override;
    void reset() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TDetailsDelegate;
    void ShowCurrentRow(int row);
    void EditorCreated(QLineEdit* editor, int row);
    void DeleteSelectedRows();

    TDetailsModel& m_model;
    QFont m_contentFont;
    QColor m_contentColor;
    QString m_emptyHint;
    // The row a plain click pressed while it was one of several selected rows (-1: none).
    int m_pressedSelectedRow = -1;
    // Guarded: the view destroys an editor by itself when its row goes away (a delete or a
    // paste re-reads the rows), without passing through closeEditor.
    QPointer<QLineEdit> m_editor;
    int m_updateDepth = 0;
    bool m_following = false;
};

}  // namespace scrivello
