/*
 * Turns the details grid's view actions into moves and edits of the detail data set, with row 0
 * standing for the record being inserted rather than a stored record. Each change the view asks
 * for runs inside RunForView, so errors reach ErrorRaised and re-reads wait for the event loop.
 * setData and StartEdit both choose between appending a record (new-item row) and moving plus Edit
 * (record rows). The state hooks repaint row 0 when insert mode starts or ends or its text
 * changes. OrderRows sorts on an eight-byte prefix key and compares the rest of the texts only on
 * ties.
 */
#include "app/models/DetailsModel.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "app/DetailRows.h"
#include "app/DetailsOrder.h"
#include "app/UndoHistory.h"

namespace scrivello {

TDetailsModel::TDetailsModel(TDataSource& source, QObject* parent)
    : TDataSetModel(source, "TEXT", QStringLiteral("Details"), parent) {
    // Attach reads and orders the rows through the virtual OrderRows and FirstRecordRow, so it
    // runs in this constructor's body, where those calls already reach this class's overrides.
    Attach();
}

Qt::ItemFlags TDetailsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is editable, the new-item row included, so typing there can start a new
    // record.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
    // The new-item row is where a row is typed, not a row that can be selected.
    return index.row() == kNewItemRow ? flags : flags | Qt::ItemIsSelectable;
}

QVariant TDetailsModel::data(const QModelIndex& index, int role) const {
    // Row 0 has no entry in the row set; while a record is being inserted its text comes straight
    // from the data set's field, otherwise it is empty.
    if (index.isValid() && index.row() == kNewItemRow &&
        (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (!IsInserting()) return QString();
        const TField* text = ShownField();
        return text && !text->IsNull() ? QString::fromStdString(text->AsString()) : QString();
    }
    return TDataSetModel::data(index, role);
}

bool TDetailsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int row = index.row();
    // A row that is neither the new-item row nor a record row is refused before the data set is
    // touched.
    if (row != kNewItemRow && !IsRecordRow(row)) return false;
    const std::string text = value.toString().toStdString();
    // The lambda's early returns change nothing and still count as success, so setData returns
    // true for them.
    return RunForView([&] {
        TDataSet* dataSet = GetDataSet();
        TField& field = dataSet->FieldByName("TEXT");
        if (row == kNewItemRow) {
            // After StartEdit has appended, the inserted record only needs its text set and
            // posted; otherwise a non-empty text starts a new record here.
            if (!IsInserting()) {
                // Nothing typed into the new-item row adds nothing.
                if (text.empty()) return;
                AppendDetailRow(*dataSet);
            }
        } else if (dataSet->State() != dsEdit || dataSet->GetBookmark() != MarkAt(row)) {
            // An edit committed without a change leaves the row as it is.
            if (text == ValueAt(row)) return;
            GoToRow(row);
            dataSet->Edit();
        }
        // The field is set only when its text differs, but the post runs on every path that
        // reaches here, including an Edit with an unchanged text.
        if (field.IsNull() || field.AsString() != text) field.SetAsString(text);
        dataSet->Post();
    });
}

int TDetailsModel::CurrentRow() const {
    // While inserting, the new record shows in row 0, so the cursor is reported there instead of
    // on a record row.
    return IsInserting() ? kNewItemRow : TDataSetModel::CurrentRow();
}

bool TDetailsModel::IsInserting() const {
    const TDataSet* dataSet = GetDataSet();
    return dataSet && dataSet->State() == dsInsert;
}

bool TDetailsModel::StartEdit(int row) {
    if (row != kNewItemRow && !IsRecordRow(row)) return false;
    return RunForView([&] {
        TDataSet* dataSet = GetDataSet();
        if (row == kNewItemRow) {
            // An insert already under way is kept, so a second StartEdit on row 0 does not append
            // another record.
            if (!IsInserting()) AppendDetailRow(*dataSet);
            return;
        }
        GoToRow(row);
        dataSet->Edit();
    });
}

void TDetailsModel::CancelEdit() {
    RunForView([this] { GetDataSet()->Cancel(); });
}

bool TDetailsModel::AppendRow() {
    return RunForView([this] { AppendDetailRow(*GetDataSet()); });
}

bool TDetailsModel::InsertRow(int row) {
    return RunForView([&] {
        // For a row that shows no record the cursor stays where it is, so Insert starts at the
        // current record.
        if (IsRecordRow(row)) GoToRow(row);
        GetDataSet()->Insert();
    });
}

// Rows keep their given order; non-record rows are dropped, so the result may be shorter than
// rows.
std::vector<TBookmark> TDetailsModel::BookmarksOfRows(const std::vector<int>& rows) const {
    std::vector<TBookmark> marks;
    marks.reserve(rows.size());
    for (int row : rows) {
        if (IsRecordRow(row)) marks.push_back(MarkAt(row));
    }
    return marks;
}

void TDetailsModel::DeleteRows(const std::vector<int>& rows) {
    // The undo scope lives until this method returns, so all deletions form one step; without a
    // history none is recorded.
    std::optional<TUndoStepScope> step;
    if (m_history) step.emplace(*m_history, TUndoKind::DeleteRows);
    DeleteDetailRows(*GetDataSet(), BookmarksOfRows(rows));
}

std::vector<int> TDetailsModel::RowsOfBookmarks(const std::vector<TBookmark>& marks) const {
    std::vector<int> rows;
    if (marks.empty()) return rows;
    // Bookmarks are compared by their raw bytes; the views point into the given marks and the
    // model's rows, both alive for this call.
    const auto bytes = [](const TBookmark& mark) {
        return std::string_view(reinterpret_cast<const char*>(mark.Data()), mark.Size());
    };
    std::unordered_set<std::string_view> wanted;
    for (const TBookmark& mark : marks) wanted.insert(bytes(mark));
    // The loop walks the model rows rather than the marks, so the result follows the grid's order,
    // and a mark given twice still yields its row once.
    for (int row = FirstRecordRow(); row < FirstRecordRow() + RecordRowCount(); ++row) {
        if (wanted.count(bytes(MarkAt(row))) != 0) rows.push_back(row);
    }
    return rows;
}

void TDetailsModel::OrderRows(TRowSet& rows) const {
    // Most comparisons are settled by the first eight bytes, kept beside each row's place.
    struct TKey {
        std::uint64_t Prefix;
        std::uint32_t Index;
        bool IsNull;
    };
    // Small keys are sorted rather than the rows themselves, and the row set is rearranged once at
    // the end.
    std::vector<TKey> keys;
    keys.reserve(rows.Size());
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        const bool isNull = rows.Row(i).IsNull;
        keys.push_back(
            {isNull ? 0 : DetailPrefixKey(rows.Value(i)), static_cast<std::uint32_t>(i), isNull});
    }
    std::sort(keys.begin(), keys.end(), [&rows](const TKey& left, const TKey& right) {
        // Nulls sort before every non-null value and tie among themselves: (null, 'a') gives true,
        // ('a', null) false, (null, null) false.
        if (left.IsNull || right.IsNull) return left.IsNull && !right.IsNull;
        if (left.Prefix != right.Prefix) return left.Prefix < right.Prefix;
        // Equal keys: the bytes both texts have among their first eight compare equal.
        const std::string_view l = rows.Value(left.Index);
        const std::string_view r = rows.Value(right.Index);
        // For 'abcdefghij' and 'abcdefghxy' the prefixes tie, known is 8, and 'ij' is compared
        // with 'xy'; a text shorter than eight bytes leaves an empty rest.
        const std::size_t known = std::min({l.size(), r.size(), std::size_t{8}});
        return CompareDetailTexts(l.substr(known), r.substr(known)) < 0;
    });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const TKey& key : keys) order.push_back(key.Index);
    // Each index from 0 to Size() - 1 was pushed exactly once, so order is the permutation Reorder
    // requires.
    rows.Reorder(order);
}

void TDetailsModel::DataSetStateChanged() {
    // Entering or leaving insert mode changes what the new-item row shows.
    const QModelIndex newItem = index(kNewItemRow, 0);
    // Row 0 is repainted before the base reports the current row, which during an insert is row 0
    // itself.
    emit dataChanged(newItem, newItem);
    TDataSetModel::DataSetStateChanged();
}

void TDetailsModel::CurrentRecordChanged(TField* field) {
    // Only a TEXT change during an insert alters what row 0 shows; the base version is not called.
    if (field && field == ShownField() && IsInserting()) {
        const QModelIndex newItem = index(kNewItemRow, 0);
        emit dataChanged(newItem, newItem);
    }
}

}  // namespace scrivello
