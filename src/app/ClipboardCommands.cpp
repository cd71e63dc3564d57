/*
 * Turns selected rows into copied text and clipboard or dropped text into rows of the current
 * folder. PasteCommand, PasteText and PasteKey all check for a current folder first. The two
 * clipboard commands then take the clipboard's text and empty the clipboard, so a refused paste
 * leaves the clipboard as it was. Text with a line break goes through PasteLines, which splits it
 * and appends one row per line inside a TLongLoop.
 */
#include "app/ClipboardCommands.h"

#include "db/Fields.h"

namespace scrivello {

namespace {

const QString kSDetailsCaption = QStringLiteral("Details");
const QString kSPastingData = QStringLiteral("Pasting data from clipboard");
const QString kCrLf = QStringLiteral("\r\n");

// Each row is appended and posted at once; no folder id is set here because the detail table's
// new-record event ties the row to the current folder.
void AppendRow(TorbMemTable& orbMemos, const QString& text) {
    orbMemos.Append();
    orbMemos.FieldByName("TEXT").SetAsString(text.toStdString());
    orbMemos.Post();
}

// Whether there is a folder to paste into; says so when there is none.
bool HasFolderToPasteInto(TCommandContext& context) {
    if (!context.Cards.IsEmpty()) return true;
    context.Dialogs.ShowMessage(kSPasteNeedsFolder);
    return false;
}

// Takes the clipboard's text and empties the clipboard. A clipboard without text (an
// image, nothing at all) is left as it is, and the user is told; returns false then.
bool TakeClipboardText(TCommandContext& context, QString& text) {
    text = context.Clipboard.Text();
    if (text.isEmpty()) {
        context.Dialogs.ShowMessage(kSNoTextToPaste);
        return false;
    }
    // The clipboard is emptied only once text was found, so an image on it survives a refused
    // paste.
    context.Clipboard.Clear();
    return true;
}

}  // namespace

QString CopiedRowsText(const QStringList& rowTexts, bool caption) {
    QStringList lines;
    if (caption) lines.append(kSDetailsCaption);
    lines += rowTexts;
    return lines.join(kCrLf);
}

bool HasLineBreak(const QString& text) {
    return text.contains(QChar('\n')) || text.contains(QChar('\r'));
}

QStringList SplitPastedLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QChar('\r') && c != QChar('\n')) {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\nb" gives "a" and "b", while "a\n\rb" gives "a", "" and
        // "b".
        const bool crLf = c == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n');
        i += crLf ? 2 : 1;
        start = i;
    }
    // A trailing break leaves start at the end, so "a\n" gives just "a" and no empty last line.
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

bool PasteLines(TCommandContext& context, const QString& text) {
    if (!HasLineBreak(text)) return false;
    const QStringList lines = SplitPastedLines(text);
    TLongLoop loop(context, kSPastingData);
    for (int c = 0; c < lines.size(); ++c) {
        AppendRow(context.Memos, lines[c]);
        loop.Pass(c, static_cast<int>(lines.size()));
    }
    return true;
}

void PasteCommand(TCommandContext& context) {
    QString text;
    if (!HasFolderToPasteInto(context) || !TakeClipboardText(context, text)) return;
    if (!PasteLines(context, text)) AppendRow(context.Memos, text);
}

void PasteText(TCommandContext& context, const QString& text) {
    if (!HasFolderToPasteInto(context)) return;
    if (!PasteLines(context, text)) AppendRow(context.Memos, text);
}

bool PasteKey(TCommandContext& context) {
    QString text;
    if (!HasFolderToPasteInto(context) || !TakeClipboardText(context, text)) return false;
    // Multi-line text was already appended as rows, so the editor's own paste must not follow.
    if (PasteLines(context, text)) return false;
    // A single line goes back on the clipboard because TakeClipboardText emptied it, and the cell
    // editor pastes from there.
    context.Clipboard.SetText(text);
    return true;
}

}  // namespace scrivello
