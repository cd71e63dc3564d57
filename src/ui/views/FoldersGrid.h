#pragma once
// TFoldersGrid: the folders grid gridNames: one column "Folder" over TFoldersModel, whole
// rows selected one at a time, no cell focus, no editing and no deleting. Moving to another
// row makes that folder current; a move of the folders table's cursor moves the row. The
// grid does not own its model.

#include <QTableView>

namespace scrivello {

class TFoldersModel;

class TFoldersGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TFoldersGrid(TFoldersModel& model, QWidget* parent = nullptr);

    TFoldersModel& Model() const { return m_model; }

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void ShowCurrentRow(int row);

    TFoldersModel& m_model;
    bool m_following = false;
};

}  // namespace scrivello
