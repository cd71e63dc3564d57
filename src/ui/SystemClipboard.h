#pragma once
// TSystemClipboard: the desktop's clipboard, as plain text, for the library's commands.

#include "app/Clipboard.h"

namespace scrivello {

class TSystemClipboard : public TClipboard {
  public:
    QString Text() override;
    void Clear() override;
    void SetText(const QString& text) override;
};

}  // namespace scrivello
