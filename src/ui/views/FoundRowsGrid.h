#pragma once
// TFoundRowsGrid: the results grid of the search of every folder, shown in place of the
// details grid: the found rows in the columns "Details" and "Folder", read only, several
// rows selectable, drawn in the details grid's content style. Enter or a double click on a
// row chooses it; Ctrl+C and Ctrl+Insert ask for a copy; Ctrl+Enter for Paste Back; Ctrl+A
// selects all rows. The grid
// does not own its model.

#include <QColor>
#include <QFont>
#include <QTableView>
#include <vector>

namespace scrivello {

class TFoundRowsModel;

class TFoundRowsGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TFoundRowsGrid(TFoundRowsModel& model, QWidget* parent = nullptr);

    TFoundRowsModel& Model() const { return m_model; }

    // The rows' font and text colour (an invalid colour: the default text colour).
    void SetContentStyle(const QFont& font, const QColor& color);
    const QColor& ContentColor() const { return m_contentColor; }

    // The selected rows, ascending.
    std::vector<int> SelectedRows() const;
    // Makes the first row current and selected (nothing without rows).
    void SelectFirstRow();

  signals:
    // Enter or a double click on row.
    void Chosen(int row);
    // Ctrl+C or Ctrl+Insert: copy the selected rows.
    void CopyRequested();
    // Ctrl+Enter (other modifiers may be held too): paste the selected rows back.
    void PasteBackRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TFoundRowsModel& m_model;
    QColor m_contentColor;
};

}  // namespace scrivello
