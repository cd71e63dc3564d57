#pragma once
// TClipboard: the system's plain-text clipboard as the commands use it. The window gives the
// library the system's; a library without a window keeps its text in memory.

#include <QString>

namespace scrivello {

class TClipboard {
  public:
    virtual ~TClipboard() = default;

    // The clipboard's text; empty when it holds none (an image, or nothing at all).
    virtual QString Text() = 0;
    // Empties the clipboard.
    virtual void Clear() = 0;
    // Replaces everything on the clipboard by one plain text.
    virtual void SetText(const QString& text) = 0;
};

// A clipboard of the program's own, in memory: for a library no window shows (the tools,
// the tests) and for tests that look at what a command put on it.
class TMemoryClipboard : public TClipboard {
  public:
    QString Text() override { return Content; }
    void Clear() override { Content.clear(); }
    void SetText(const QString& text) override { Content = text; }

    QString Content;
};

}  // namespace scrivello
