#pragma once
// TDataSetModel: the base of the grids' table models. It shows one string field of the
// records a data set currently shows, in an order of its own (OrderRows), as one column.
// It follows the data set through a private TDataLink: when the records may have changed it
// reads every visible record in one pass (TDataSet::ForEachRecordText, or ForEachRecord where
// the data set has no direct text path; the cursor stays where it is) and keeps each row's
// bookmark, value and null mark; painting reads only that copy.
// A chosen row becomes a move of the data set to the row's bookmark (MoveToRow); a move of
// the data set's cursor is reported as CurrentRowChanged. BeginUpdate/EndUpdate suspend the
// re-reading, so a long loop of changes costs one read at its end.
// Rows may be preceded by rows of the derived model's own (FirstRecordRow).
// The data source and its data set must outlive the model. One thread (the user interface).

#include <QAbstractTableModel>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/models/RowSet.h"
#include "db/DataSet.h"

namespace scrivello {

class TDataSource;
class TDataSetLink;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Shows field fieldName of source's data set, captioned caption, once the derived
    // model has called Attach.
    TDataSetModel(TDataSource& source, std::string fieldName, QString caption,
                  QObject* parent = nullptr);
    ~TDataSetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The data set shown (may be null while the source has none).
    TDataSet* GetDataSet() const;

    // Number of record rows (without the derived model's own rows).
    int RecordRowCount() const { return static_cast<int>(m_rows.Size()); }
    // The model row of the first record.
    virtual int FirstRecordRow() const { return 0; }
    // Whether row shows a record.
    bool IsRecordRow(int row) const;
    // The bookmark, null mark and value (UTF-8) of a record row. REQUIRES: IsRecordRow(row).
    const TBookmark& MarkAt(int row) const { return m_rows.Row(RecordIndex(row)).Mark; }
    bool IsNullAt(int row) const { return m_rows.Row(RecordIndex(row)).IsNull; }
    std::string_view ValueAt(int row) const { return m_rows.Value(RecordIndex(row)); }
    // The row's value as the user sees it; an empty text for a null value or a non-record row.
    QString RowText(int row) const;
    // The row of the record with this bookmark, or -1.
    int RowOfBookmark(const TBookmark& mark) const;
    // The row of the data set's current record, or -1 when it has none shown here.
    virtual int CurrentRow() const;

    // Makes the record of row the data set's current record (settling a pending edit first,
    // as any move does). Nothing for a row that is no record or already current.
    void MoveToRow(int row);

    // Suspend and resume the re-reading; EndUpdate of the outermost pair re-reads once when
    // anything changed meanwhile. Pairs nest.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }

    // Reads the visible records again now and orders them.
    void Refresh();

    // Runs an operation; an error is reported through ErrorRaised. False on error.
    template <typename TOperation>
    bool RunGuarded(TOperation operation);

  signals:
    // The data set's cursor stands on another row (-1: on none shown here).
    void CurrentRowChanged(int row);
    // An operation the model ran for its view failed with this text (for the error box).
    void ErrorRaised(const QString& text);

  protected:
    // Starts following the data set and reads its rows; the derived constructor's last step.
    void Attach();
    // Puts the rows into the model's order.
    virtual void OrderRows(TRowSet& rows) const = 0;
    // The data set's state changed (browse, edit, insert); the base reports the current row.
    virtual void DataSetStateChanged();
    // A field of the current record changed while it is edited or inserted.
    virtual void CurrentRecordChanged(TField* field);
    // Whether a change notification in the current state needs no re-reading.
    virtual bool KeepsRowsInState(TDataSetState state) const;
    // The field shown, or null while the data set is closed.
    TField* ShownField() const;
    // Makes the record of a record row current; raises when it is gone.
    // REQUIRES: IsRecordRow(row); runs inside RunForView.
    void GoToRow(int row);
    // Orders rows and shows them in place of the current rows.
    void ResetRows(TRowSet& rows);
    // The rows as read last, for a derived model's own adjustments.
    const TRowSet& Rows() const { return m_rows; }

    // Runs an operation the view asked for: change notifications meanwhile re-read at the
    // next turn of the event loop (the view is mid-way through its own steps), and an error
    // is reported through ErrorRaised instead of escaping into the view. False on error.
    template <typename TOperation>
    bool RunForView(TOperation operation);

  private:
    void DataSetChanged();
    void RefreshLater();
    void ReportError(const std::exception_ptr& error);
    void ReadRows(TRowSet& rows) const;
    std::size_t RecordIndex(int row) const {
        return static_cast<std::size_t>(row - FirstRecordRow());
    }

    std::unique_ptr<TDataSetLink> m_link;
    TDataSource* m_source;
    std::string m_fieldName;
    QString m_caption;
    TRowSet m_rows;
    int m_updateDepth = 0;
    bool m_pending = false;
    bool m_moving = false;
    int m_viewOperationDepth = 0;
    bool m_refreshQueued = false;
};

template <typename TOperation>
bool TDataSetModel::RunGuarded(TOperation operation) {
    try {
        operation();
    } catch (...) {
        ReportError(std::current_exception());
        return false;
    }
    return true;
}

template <typename TOperation>
bool TDataSetModel::RunForView(TOperation operation) {
    ++m_viewOperationDepth;
    try {
        operation();
    } catch (...) {
        --m_viewOperationDepth;
        ReportError(std::current_exception());
        return false;
    }
    --m_viewOperationDepth;
    return true;
}

}  // namespace scrivello
