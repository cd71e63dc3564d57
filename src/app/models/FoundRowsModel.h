#pragma once
// TFoundRowsModel: the results grid's model: the rows that a search of every folder found,
// in the order given, in two read-only columns, "Details" (the row's text) and "Folder"
// (its folder's name). The model keeps its own copies of the found rows.

#include <QAbstractTableModel>
#include <vector>

#include "app/AllFoldersSearch.h"

namespace scrivello {

class TFoundRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn { fcDetails, fcFolder, fcColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows rows in place of the rows shown so far.
    void SetRows(std::vector<TFoundRow> rows);
    // The found row shown in row. REQUIRES: 0 <= row < rowCount().
    const TFoundRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<TFoundRow> m_rows;
};

}  // namespace scrivello
