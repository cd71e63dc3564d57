/*
 * Shows one field of a data set as a one-column Qt table model: each record's value is read, with
 * its bookmark, into a row set, which OrderRows sorts before the view is reset. A private link
 * passes on the data set's notices; it gets its source only in Attach, so until then the model
 * follows nothing. A change of records refreshes the rows at once, waits for the outermost
 * EndUpdate, or waits for a zero-delay timer while a view operation runs. The model's own cursor
 * moves set m_moving, so that the notices they cause are not taken as changes.
 */
#include "app/models/DataSetModel.h"

#include <QTimer>

#include "app/AppError.h"
#include "app/models/DataSetLink.h"
#include "db/DataSource.h"
#include "db/DbError.h"

namespace scrivello {

TDataSetModel::TDataSetModel(TDataSource& source, std::string fieldName, QString caption,
                             QObject* parent)
    : QAbstractTableModel(parent),
      m_link(std::make_unique<TDataSetLink>()),
      m_source(&source),
      m_fieldName(std::move(fieldName)),
      m_caption(std::move(caption)) {}

// The lambdas capture this, which is safe because the model owns the link through m_link. Scroll
// notices are dropped during GoToRow because MoveToRow emits the new row itself afterwards. Record
// and state notices are ignored inside an update bracket.
void TDataSetModel::Attach() {
    m_link->OnDataSetChanged = [this] { DataSetChanged(); };
    m_link->OnScrolled = [this] {
        if (!m_moving) emit CurrentRowChanged(CurrentRow());
    };
    m_link->OnRecordChanged = [this](TField* field) {
        if (m_updateDepth == 0) CurrentRecordChanged(field);
    };
    m_link->OnStateChanged = [this] {
        if (m_updateDepth == 0) DataSetStateChanged();
    };
    // An open data set reports itself active at once, which reads its rows.
    m_link->SetDataSource(m_source);
}

TDataSetModel::~TDataSetModel() = default;

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    // Rows below FirstRecordRow() come first and hold no record. For example, with
    // FirstRecordRow() of 1 and 5 records the model has 6 rows, and IsRecordRow is true for rows 1
    // to 5.
    return parent.isValid() ? 0 : FirstRecordRow() + RecordRowCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return RowText(index.row());
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return m_caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

TDataSet* TDataSetModel::GetDataSet() const {
    return m_link->GetDataSet();
}

bool TDataSetModel::IsRecordRow(int row) const {
    return row >= FirstRecordRow() && row < FirstRecordRow() + RecordRowCount();
}

QString TDataSetModel::RowText(int row) const {
    if (!IsRecordRow(row)) return {};
    const std::string_view value = ValueAt(row);
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

int TDataSetModel::RowOfBookmark(const TBookmark& mark) const {
    // This is a linear search of the shown rows. It gives -1 for an empty bookmark or a record
    // that is not shown, such as one filtered out.
    if (mark.IsEmpty()) return -1;
    for (std::size_t i = 0; i < m_rows.Size(); ++i) {
        if (m_rows.Row(i).Mark == mark) return FirstRecordRow() + static_cast<int>(i);
    }
    return -1;
}

int TDataSetModel::CurrentRow() const {
    TDataSet* dataSet = GetDataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return -1;
    return RowOfBookmark(dataSet->GetBookmark());
}

void TDataSetModel::MoveToRow(int row) {
    if (!IsRecordRow(row)) return;
    RunForView([this, row] { GoToRow(row); });
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::GoToRow(int row) {
    TDataSet* dataSet = GetDataSet();
    const TBookmark mark = MarkAt(row);
    // The cursor is already there, so returning skips CheckBrowseMode, which would otherwise post
    // a pending edit.
    if (dataSet->State() == dsBrowse && dataSet->GetBookmark() == mark) return;
    // Settles a pending edit first: that is a change of the records, not a move.
    dataSet->CheckBrowseMode();
    if (!dataSet->BookmarkValid(mark)) DatabaseError(kSRecordNotFound, dataSet->Name());
    // m_moving stays set only for the move itself, even when the move throws. This keeps
    // DataSetChanged and the scroll notice from reacting to the model's own move.
    m_moving = true;
    try {
        dataSet->GotoBookmark(mark);
    } catch (...) {
        m_moving = false;
        throw;
    }
    m_moving = false;
}

void TDataSetModel::BeginUpdate() {
    ++m_updateDepth;
}

void TDataSetModel::EndUpdate() {
    // A call with no open bracket is ignored. Only the outermost call refreshes, and it does so
    // once, however many changes arrived inside the bracket.
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    if (m_pending) {
        m_pending = false;
        Refresh();
    }
}

void TDataSetModel::Refresh() {
    m_pending = false;
    TRowSet rows;
    // About as many rows as last time.
    rows.Reserve(m_rows.Size() + 16, m_rows.TextBytes() + 1024);
    try {
        ReadRows(rows);
    } catch (...) {
        // A record the data set cannot test (a bad filter) leaves nothing to show.
        TRowSet none;
        ResetRows(none);
        throw;
    }
    ResetRows(rows);
}

// The old rows are swapped into rows and freed by the caller after endResetModel.
void TDataSetModel::ResetRows(TRowSet& rows) {
    OrderRows(rows);
    beginResetModel();
    m_rows.Swap(rows);
    endResetModel();
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::DataSetStateChanged() {
    emit CurrentRowChanged(CurrentRow());
}

void TDataSetModel::CurrentRecordChanged(TField*) {}

// In these states DataSetChanged only re-emits the current row instead of rereading the records.
bool TDataSetModel::KeepsRowsInState(TDataSetState state) const {
    // A pending edit or insert changes no stored record until it is posted.
    return state == dsEdit || state == dsInsert;
}

TField* TDataSetModel::ShownField() const {
    TDataSet* dataSet = GetDataSet();
    return dataSet && dataSet->Active() ? dataSet->FindField(m_fieldName) : nullptr;
}

void TDataSetModel::DataSetChanged() {
    if (m_updateDepth > 0) {
        m_pending = true;
        return;
    }
    if (m_moving) return;
    TDataSet* dataSet = GetDataSet();
    if (dataSet && KeepsRowsInState(dataSet->State())) {
        DataSetStateChanged();
        return;
    }
    // A view operation is under way, so the refresh is deferred instead of resetting the model
    // inside it.
    if (m_viewOperationDepth > 0) {
        RefreshLater();
        return;
    }
    Refresh();
}

void TDataSetModel::RefreshLater() {
    m_pending = true;
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    // At most one timer is queued at a time. If an update bracket opens before the timer runs,
    // m_pending stays set and EndUpdate refreshes instead.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (!m_pending || m_updateDepth > 0) return;
        RunForView([this] { Refresh(); });
    });
}

void TDataSetModel::ReadRows(TRowSet& rows) const {
    TField* field = ShownField();
    if (!field) return;
    auto* stringField = dynamic_cast<TStringField*>(field);
    // A string field's texts come straight from the data set where it has that path.
    if (stringField &&
        GetDataSet()->ForEachRecordText(
            *stringField, [&rows](const TBookmark& mark, bool present, std::string_view text) {
                rows.Add(mark, !present, text);
                return true;
            }))
        return;
    std::string value;
    GetDataSet()->ForEachRecord([&](const TBookmark& mark) {
        bool isNull = true;
        if (stringField) {
            isNull = !stringField->GetValue(value);
        } else {
            isNull = field->IsNull();
            value = isNull ? std::string() : field->AsString();
        }
        // A null value is added with an empty text, and its flag keeps it apart from an empty
        // string.
        rows.Add(mark, isNull, isNull ? std::string_view() : std::string_view(value));
        return true;
    });
}

// An EAbort ends silently. Any other std::exception becomes an ErrorRaised signal with its error
// text.
void TDataSetModel::ReportError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // A silent stop: nothing to show.
    } catch (const std::exception& exception) {
        emit ErrorRaised(ErrorText(exception));
    }
}

}  // namespace scrivello
