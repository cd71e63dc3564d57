#pragma once
// TColorBox: the colour box comboColor: a drop-down list that shows the current colour as a
// swatch with its name, lists sixteen standard colours and ends with "Custom...", which
// opens the colour dialog. ColorChanged reports every colour the user picks.

#include <QColor>
#include <QComboBox>

namespace scrivello {

class TColorBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TColorBox(QWidget* parent = nullptr);

    // The colour shown.
    QColor Color() const { return m_color; }
    // Shows color (a colour not in the list shows as a custom entry); reports nothing.
    void SetColor(const QColor& color);

  signals:
    void ColorChanged(const QColor& color);

  private:
    void Picked(int index);
    int IndexOfColor(const QColor& color) const;
    void ShowCustom(const QColor& color);

    QColor m_color = Qt::black;
    int m_customIndex = -1;
};

}  // namespace scrivello
