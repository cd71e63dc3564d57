#pragma once
// TFoldersModel: the folders grid's model: the NAME of every folder of the folders table, in
// the grid's own text order (case-sensitive, folders without a name first), one column
// "Folder", read-only. Choosing a row makes that folder current (MoveToRow), which moves
// the detail rows along. A name changed in edit mode (Rename Folder) shows at once.

#include "app/FoldersOrder.h"
#include "app/models/DataSetModel.h"

namespace scrivello {

class TFoldersModel : public TDataSetModel {
    Q_OBJECT
  public:
    // Follows the folders table shown by source (orbCards' data source).
    explicit TFoldersModel(TDataSource& source, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

  protected:
    void OrderRows(TRowSet& rows) const override;
    void CurrentRecordChanged(TField* field) override;

  private:
    TFoldersOrder m_order;
};

}  // namespace scrivello
