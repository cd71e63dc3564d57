/*
 * Serves a flat, read-only table over a vector of found rows that SetRows replaces whole. The
 * reset signals around the swap make views drop every index at once. The details column shows each
 * row's Text and the folder column its FolderName.
 */
#include "app/models/FoundRowsModel.h"

namespace scrivello {

void TFoundRowsModel::SetRows(std::vector<TFoundRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TFoundRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TFoundRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fcColumnCount;
}

QVariant TFoundRowsModel::data(const QModelIndex& index, int role) const {
    // Rows past the end and every role but display give an empty variant; any column other than
    // details shows the folder name.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    const TFoundRow& row = Row(index.row());
    const std::string& text = index.column() == fcDetails ? row.Text : row.FolderName;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant TFoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case fcDetails:
            return QStringLiteral("Details");
        case fcFolder:
            return QStringLiteral("Folder");
        default:
            return {};
    }
}

Qt::ItemFlags TFoundRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace scrivello
