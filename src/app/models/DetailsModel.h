#pragma once
// TDetailsModel: the details grid's model: the TEXT of every row the detail rows table shows
// (the current folder's rows, narrowed by the search filter when it is on), ordered by
// viewDetailsDataControllerCompare, in one column "Details". Row 0 is the new-item row, in
// which the user types a new row; while the table has a new record in insert mode, row 0
// shows it. Edits go through the table: StartEdit puts the record into edit mode (or
// appends a new one from the new-item row), setData sets TEXT and posts, CancelEdit cancels.

#include "app/models/DataSetModel.h"

namespace scrivello {

class TUndoHistory;

class TDetailsModel : public TDataSetModel {
    Q_OBJECT
  public:
    static constexpr int kNewItemRow = 0;

    // Follows the detail rows table shown by source (orbMemos' data source).
    explicit TDetailsModel(TDataSource& source, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Sets TEXT of the row's record and posts it; a new record for the new-item row.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int FirstRecordRow() const override { return 1; }
    int CurrentRow() const override;
    // Whether the table holds a new record in insert mode (shown in the new-item row).
    bool IsInserting() const;

    // The user starts changing row's text: a record row goes into edit mode, the new-item
    // row appends a new record (tied to the current folder). False when that failed.
    bool StartEdit(int row);
    // Escape: cancels a pending edit or new record.
    void CancelEdit();
    // Appends a new record (New Row); it shows in the new-item row.
    bool AppendRow();
    // Inserts a new record at row's record (the Insert key); it shows in the new-item row.
    bool InsertRow(int row);

    // The bookmarks of record rows (other rows are passed over).
    std::vector<TBookmark> BookmarksOfRows(const std::vector<int>& rows) const;
    // Deletes the records of the rows, without a question, as one step of the undo history
    // when one is set; raises on failure.
    void DeleteRows(const std::vector<int>& rows);
    void SetUndoHistory(TUndoHistory* history) { m_history = history; }
    // The rows that show the records of these bookmarks, in the grid's order.
    std::vector<int> RowsOfBookmarks(const std::vector<TBookmark>& marks) const;

  protected:
    void OrderRows(TRowSet& rows) const override;
    void DataSetStateChanged() override;
    void CurrentRecordChanged(TField* field) override;

  private:
    TUndoHistory* m_history = nullptr;
};

}  // namespace scrivello
