/*
 * Implements the folder commands over the folders table orbCards and the rows table orbMemos of
 * the command context. The name dialog calls NameCheck's test, which trims the name through
 * CheckFolderName and looks it up with FolderNameExists. In that lookup Locate moves the cursor,
 * and GoToFolder moves it back. DeleteFolder pauses the search with TSearchPause so that every row
 * is reached, and restores it before the folder itself is deleted.
 */
#include "app/FolderCommands.h"

#include <QDateTime>

#include "db/DateTime.h"
#include "db/Fields.h"

namespace scrivello {

namespace {

const QString kSDeleteFolderQuestion =
    QStringLiteral("WARNING: Are you sure you want to delete ENTIRE FOLDER '%1'?");
const QString kSDeletingRecords = QStringLiteral("Deleting records");

// The current folder's key; 0 when there is no current folder.
int CurrentFolderId(TorbMemTable& orbCards) {
    return orbCards.FieldByName("FOLDER_ID").AsInteger();
}

QString CurrentFolderName(TorbMemTable& orbCards) {
    return QString::fromStdString(orbCards.FieldByName("NAME").AsString());
}

double LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // The date part plus the time part, as the table's date-time fields take them, with
    // milliseconds kept.
    return EncodeDate(date.year(), date.month(), date.day()) +
           EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

bool IsEditing(const TDataSet& dataSet) {
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

// Switches the search off for its life, so that a loop reaches the rows the search hides;
// afterwards the search is in force again with its text unchanged.
class TSearchPause {
  public:
    explicit TSearchPause(TDataSet& orbMemos)
        : m_orbMemos(orbMemos), m_searching(orbMemos.Filtered()) {
        if (m_searching) m_orbMemos.SetFiltered(false);
    }
    ~TSearchPause() {
        if (m_searching) m_orbMemos.SetFiltered(true);
    }
    TSearchPause(const TSearchPause&) = delete;
    TSearchPause& operator=(const TSearchPause&) = delete;

  private:
    TDataSet& m_orbMemos;
    bool m_searching;
};

// The name test of the name dialog for a dialog opened on previousName.
TFolderNameCheck NameCheck(TorbMemTable& orbCards, const QString& previousName) {
    // orbCards is captured by reference, so the table must outlive the returned test; previousName
    // is copied into the lambda.
    return [&orbCards, previousName](QString& name) {
        return CheckFolderName(name, previousName, [&orbCards](const QString& offered) {
            return FolderNameExists(orbCards, offered);
        });
    };
}

}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ') ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ') --end;
    return text.mid(begin, end - begin);
}

void GoToFolder(TorbMemTable& orbCards, int folderId) {
    orbCards.Locate("FOLDER_ID", TVariant(folderId), {});
}

bool FolderNameExists(TorbMemTable& orbCards, const QString& name) {
    // The key is saved first because Locate on NAME may move the cursor away from the current
    // folder.
    const int folderId = CurrentFolderId(orbCards);
    const bool found = orbCards.Locate("NAME", TVariant(name.toStdString()), {});
    GoToFolder(orbCards, folderId);
    return found;
}

QString CheckFolderName(QString& name, const QString& previousName,
                        const std::function<bool(const QString&)>& nameExists) {
    // Trimming comes first, so " Work " offered for a folder named "Work" is taken as its own name
    // and needs no lookup; the trimmed text goes back to the caller through name.
    name = TrimBlanks(name);
    if (name.isEmpty()) return kSNameEmpty;
    // The folder's own name is accepted, although nameExists would find it.
    if (name == previousName) return {};
    if (nameExists(name)) return kSNameTaken;
    return {};
}

void AppendNewFolder(TorbMemTable& orbCards, const QString& name) {
    orbCards.SetAutoIncMinValue(1);
    orbCards.Append();
    orbCards.FieldByName("NAME").SetAsString(name.toStdString());
    orbCards.FieldByName("DATE_CREATED").SetAsDateTime(LocalNow());
    orbCards.Post();
}

TCommandOutcome NewFolder(TCommandContext& context) {
    TorbMemTable& orbCards = context.Cards;
    // SearchTextCleared is set before the dialog, so a cancelled dialog still clears the search
    // text.
    TCommandOutcome outcome{.SearchTextCleared = true};
    QString name;
    if (context.Dialogs.AskFolderName(name, NameCheck(orbCards, QString())) != mrOk) {
        return outcome;
    }
    // A pending edit, such as an unposted rename, is posted before the append.
    if (IsEditing(orbCards)) orbCards.Post();
    AppendNewFolder(orbCards, name);
    outcome.FocusRows = true;
    return outcome;
}

TCommandOutcome RenameFolder(TCommandContext& context) {
    TorbMemTable& orbCards = context.Cards;
    if (orbCards.IsEmpty()) return {};
    const TCommandOutcome outcome{.SearchTextCleared = true};
    GoToFolder(orbCards, CurrentFolderId(orbCards));
    QString name = CurrentFolderName(orbCards);
    if (context.Dialogs.AskFolderName(name, NameCheck(orbCards, name)) != mrOk) return outcome;
    // Edit is called only outside edit and insert mode; a folder already being edited just takes
    // the new name.
    if (!IsEditing(orbCards)) orbCards.Edit();
    orbCards.FieldByName("NAME").SetAsString(name.toStdString());
    return outcome;
}

void DeleteFolder(TCommandContext& context) {
    TorbMemTable& orbCards = context.Cards;
    TorbMemTable& orbMemos = context.Memos;
    if (orbCards.IsEmpty()) return;
    const QString question = kSDeleteFolderQuestion.arg(CurrentFolderName(orbCards));
    if (context.Dialogs.AskConfirmation(question) == mrOk) {
        {
            TLongLoop loop(context, kSDeletingRecords);
            const TSearchPause allRows(orbMemos);
            orbMemos.First();
            // The count is taken once before the loop, since each Delete shrinks RecordCount; pass
            // only feeds the progress display.
            const int count = orbMemos.RecordCount();
            for (int pass = 0; pass < count; ++pass) {
                orbMemos.Delete();
                loop.Pass(pass, count);
            }
        }
        orbCards.Delete();
    }
}

}  // namespace scrivello
