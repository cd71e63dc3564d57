#include "ui/models/FoldersModel.h"

#include <algorithm>

namespace scrivello {

TFoldersModel::TFoldersModel(DataSource& source, QObject* parent)
    : TDataSetModel(source, "NAME", QStringLiteral("Folder"), parent) {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    Attach();
}

Qt::ItemFlags TFoldersModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TFoldersModel::OrderRows(std::vector<TRow>& rows) const {
    // Names are few; each is compared as the user reads it.
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys.emplace_back(
            QString::fromUtf8(rows[i].Value.data(), static_cast<qsizetype>(rows[i].Value.size())),
            i);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& left, const auto& right) {
        const bool leftNull = rows[left.second].IsNull;
        const bool rightNull = rows[right.second].IsNull;
        if (leftNull || rightNull) return leftNull && !rightNull;
        return m_collator.compare(left.first, right.first) < 0;
    });
    std::vector<TRow> ordered;
    ordered.reserve(rows.size());
    for (const auto& key : keys) ordered.push_back(std::move(rows[key.second]));
    rows.swap(ordered);
}

void TFoldersModel::CurrentRecordChanged(Field* field) {
    DataSet* dataSet = GetDataSet();
    if (!field || field != ShownField() || dataSet->State() != dsEdit) return;
    const int row = CurrentRow();
    if (row < 0) return;
    // The edited name takes its place in the order before it is posted.
    std::vector<TRow> rows = Rows();
    TRow& edited = rows[static_cast<std::size_t>(row - FirstRecordRow())];
    edited.IsNull = field->IsNull();
    edited.Value = edited.IsNull ? std::string() : field->AsString();
    ResetRows(std::move(rows));
}

}  // namespace scrivello
