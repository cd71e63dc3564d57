#pragma once
// Rows leave and enter the program through the plain-text clipboard: the copied text of
// selected rows, and pasting lines as rows of the current folder (the Paste command and
// Ctrl+V in the details grid). Rows are pasted only into a current folder and only from a
// clipboard holding text; otherwise nothing is added and the clipboard stays as it was.

#include <QString>
#include <QStringList>

#include "app/CommandContext.h"

namespace scrivello {

// The message when there is no folder to paste into.
inline const QString kSPasteNeedsFolder =
    QStringLiteral("Create a folder first, then paste the rows into it.");

// The message when the clipboard holds no text (an image, or nothing at all).
inline const QString kSNoTextToPaste = QStringLiteral("The clipboard holds no text to paste.");

// The copied text of rows: the caption line "Details" (unless caption is false), then each
// row's text in the given order, lines separated by CR LF, without a final line break.
QString CopiedRowsText(const QStringList& rowTexts, bool caption = true);

// Whether text holds a line feed or a carriage return.
bool HasLineBreak(const QString& text);

// The lines of pasted text: a line ends at CR LF, a lone CR or a lone LF (LF CR ends two);
// a final line break adds no empty line after it.
QStringList SplitPastedLines(const QString& text);

// When text holds a line break: appends one row per line (text unchanged) to the current
// folder under the progress dialog and returns true. Else does nothing and returns false.
bool PasteLines(TCommandContext& context, const QString& text);

// The Paste command: takes the clipboard's text and empties the clipboard; appends its lines,
// or one row with the whole text when it holds no line break.
void PasteCommand(TCommandContext& context);

// Text dropped from another program: appended to the current folder as Paste appends the
// clipboard's text; the clipboard is not used. Without a folder says so and adds nothing.
void PasteText(TCommandContext& context, const QString& text);

// Both paste commands leave a clipboard without text as it is, add nothing and say so.

// Ctrl+V in the details grid or its cell editor: takes the clipboard's text and empties the
// clipboard; appends its lines, or puts a text without line break back on the clipboard
// for the focused row's editor to paste. Returns true when that editor paste should follow.
bool PasteKey(TCommandContext& context);

}  // namespace scrivello
