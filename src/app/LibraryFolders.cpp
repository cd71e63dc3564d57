/*
 * Builds the export's folder list straight from the stored records of both tables. It walks
 * orbCards once, keeping every folder or only the one matching onlyFolder, and orders them by name
 * with TFoldersOrder. It then walks orbMemos once, dropping each row into the bucket of its
 * FOLDER_ID when that folder was kept. Finally it sorts each bucket with DetailRowLess and copies
 * the texts into its folder.
 */
#include "app/LibraryFolders.h"

#include <algorithm>
#include <unordered_map>

#include "app/DetailsOrder.h"
#include "app/FoldersOrder.h"
#include "db/DateTime.h"

namespace scrivello {

namespace {

// A folder's date as the export writes it; none for a null date.
QDateTime FolderDate(const TField& created) {
    if (created.IsNull()) return {};
    int year, month, day, hour, minute, second, msec;
    DecodeDate(created.AsFloat(), year, month, day);
    // msec is decoded but not passed on, so the exported time keeps whole seconds only.
    DecodeTime(created.AsFloat(), hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

}  // namespace

std::vector<TStoredFolder> LibraryFolders(TorbMemTable& orbCards, TorbMemTable& orbMemos,
                                          std::optional<int> onlyFolder) {
    std::vector<TStoredFolder> folders;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    const TField& name = orbCards.FieldByName("NAME");
    const TField& created = orbCards.FieldByName("DATE_CREATED");
    orbCards.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        // With no onlyFolder given, every folder passes this test.
        if (!onlyFolder || folderId.AsInteger() == *onlyFolder) {
            folders.push_back({folderId.AsInteger(),
                               {QString::fromStdString(name.AsString()), FolderDate(created), {}}});
        }
        return true;
    });
    const TFoldersOrder order;
    // Stable, so folders whose names compare equal keep the table's stored order.
    std::stable_sort(folders.begin(), folders.end(),
                     [&order](const TStoredFolder& left, const TStoredFolder& right) {
                         // Both null flags are false: a folder name is never ordered as a null
                         // value.
                         return order.Less(false, left.Folder.Name, false, right.Folder.Name);
                     });

    // Every row of those folders, the rows a search hides too, in the details grid's order.
    struct TRow {
        bool IsNull;
        std::string Text;
    };
    std::unordered_map<int, std::vector<TRow>> rows;
    // operator[] creates an empty bucket for each kept folder, so the lookup below accepts only
    // rows of those folders and drops all others.
    for (const TStoredFolder& folder : folders) rows[folder.Id];
    const TField& rowFolder = orbMemos.FieldByName("FOLDER_ID");
    const TField& text = orbMemos.FieldByName("TEXT");
    orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        const auto found = rows.find(rowFolder.AsInteger());
        // The null flag is kept beside the text so that DetailRowLess can place null texts as the
        // details grid does.
        if (found != rows.end()) found->second.push_back({text.IsNull(), text.AsString()});
        return true;
    });
    for (TStoredFolder& folder : folders) {
        std::vector<TRow>& texts = rows[folder.Id];
        // Stable, so rows that compare equal keep their stored order.
        std::stable_sort(texts.begin(), texts.end(), [](const TRow& left, const TRow& right) {
            return DetailRowLess(left.IsNull, left.Text, right.IsNull, right.Text);
        });
        folder.Folder.Rows.reserve(static_cast<qsizetype>(texts.size()));
        for (const TRow& row : texts) folder.Folder.Rows.append(QString::fromStdString(row.Text));
    }
    return folders;
}

}  // namespace scrivello
