#pragma once
// TRibbonButton: a command bar button showing its action: large (a 32-pixel picture over a
// caption of up to two lines) or small (a 16-pixel picture beside a one-line caption),
// drawn for the dark bar with a warm highlight under the mouse.

#include <QToolButton>

namespace scrivello {

class TRibbonButton : public QToolButton {
    Q_OBJECT
  public:
    TRibbonButton(QAction* action, bool large, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The caption (without the mnemonic mark) as it is drawn: one or two lines.
    QStringList CaptionLines() const;

    bool m_large;
};

}  // namespace scrivello
