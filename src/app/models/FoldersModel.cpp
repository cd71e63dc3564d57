/*
 * Shows folder names read-only, sorted by TFoldersOrder on their QString forms, and re-sorts as
 * soon as a shown name changes in edit mode, before it is posted. OrderRows converts each UTF-8
 * value once and sorts indices, so the row set is rearranged in one step.
 */
#include "app/models/FoldersModel.h"

#include <algorithm>
#include <cstdint>

namespace scrivello {

TFoldersModel::TFoldersModel(TDataSource& source, QObject* parent)
    : TDataSetModel(source, "NAME", QStringLiteral("Folder"), parent) {
    Attach();
}

Qt::ItemFlags TFoldersModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TFoldersModel::OrderRows(TRowSet& rows) const {
    // Names are few; each is compared as the user reads it.
    std::vector<std::pair<QString, std::uint32_t>> keys;
    keys.reserve(rows.Size());
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        const std::string_view name = rows.Value(i);
        keys.emplace_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                          static_cast<std::uint32_t>(i));
    }
    // stable_sort keeps names that compare equal in the order they were read.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& left, const auto& right) {
        return m_order.Less(rows.Row(left.second).IsNull, left.first, rows.Row(right.second).IsNull,
                            right.first);
    });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys) order.push_back(key.second);
    rows.Reorder(order);
}

void TFoldersModel::CurrentRecordChanged(TField* field) {
    TDataSet* dataSet = GetDataSet();
    // Only changes of the shown NAME field while the data set is in edit mode are handled.
    if (!field || field != ShownField() || dataSet->State() != dsEdit) return;
    const int row = CurrentRow();
    if (row < 0) return;
    // The edited name takes its place in the order before it is posted.
    TRowSet rows = Rows();
    const bool isNull = field->IsNull();
    rows.SetValue(static_cast<std::size_t>(row - FirstRecordRow()), isNull,
                  isNull ? std::string() : field->AsString());
    ResetRows(rows);
}

}  // namespace scrivello
