#pragma once
// TRibbonButton: a command bar button showing its action: large (a 32-pixel picture over a
// caption of up to two lines), small (a 16-pixel picture beside a one-line caption) or a
// 16-pixel picture alone, drawn for the dark bar with a warm highlight under the mouse.

#include <QToolButton>

namespace scrivello {

class TRibbonButton : public QToolButton {
    Q_OBJECT
  public:
    enum TLook { blLarge, blSmall, blPicture };

    TRibbonButton(QAction* action, TLook look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The caption (without the mnemonic mark) as it is drawn: one or two lines.
    QStringList CaptionLines() const;

    TLook m_look;
};

}  // namespace scrivello
