/*
 * Moves rows whose folder key matches no folder into the recovery folder. ReadFolders collects
 * every folder key and the first recovery folder's, and RowsWithoutFolder lists the orphan rows'
 * IDs. GatherRowsWithoutFolder then edits those rows with the folder link switched off, and
 * afterwards restores the link and the current folder.
 */
#include "app/RecoveredRows.h"

#include <set>
#include <vector>

#include "app/FolderCommands.h"
#include "db/Fields.h"
#include "store/orbMemTable.h"

namespace scrivello {

namespace {

// The FOLDER_ID of the first folder named kRecoveredRowsFolder in the folders' order, read
// without moving the cursor; 0 when there is none. folderIds receives every folder's key.
int ReadFolders(TorbMemTable& orbCards, std::set<int>& folderIds) {
    const TField& id = orbCards.FieldByName("FOLDER_ID");
    const TField& name = orbCards.FieldByName("NAME");
    const std::string recoveredName = kRecoveredRowsFolder.toStdString();
    int recovered = 0;
    orbCards.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        // A folder with a null key counts as no folder, so rows cannot be matched to it.
        if (id.IsNull()) return true;
        folderIds.insert(id.AsInteger());
        if (recovered == 0 && name.AsString() == recoveredName) recovered = id.AsInteger();
        return true;
    });
    return recovered;
}

// The ID of every row whose FOLDER_ID is empty or names none of folderIds.
std::vector<TVariant> RowsWithoutFolder(TorbMemTable& orbMemos, const std::set<int>& folderIds) {
    const TField& id = orbMemos.FieldByName("ID");
    const TField& folderId = orbMemos.FieldByName("FOLDER_ID");
    std::vector<TVariant> rows;
    orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        if (folderId.IsNull() || !folderIds.contains(folderId.AsInteger())) {
            rows.push_back(id.AsVariant());
        }
        return true;
    });
    return rows;
}

int AppendRecoveredFolder(TorbMemTable& orbCards) {
    AppendNewFolder(orbCards, kRecoveredRowsFolder);
    return orbCards.FieldByName("FOLDER_ID").AsInteger();
}

}  // namespace

int GatherRowsWithoutFolder(TorbMemTable& orbCards, TorbMemTable& orbMemos) {
    std::set<int> folderIds;
    int recovered = ReadFolders(orbCards, folderIds);
    const std::vector<TVariant> rows = RowsWithoutFolder(orbMemos, folderIds);
    if (rows.empty()) return 0;

    // The current folder's key is read before AppendRecoveredFolder, which leaves the cursor on
    // the new folder. With no folder before, nothing is relocated and the new folder stays
    // current.
    const bool hadFolder = !orbCards.IsEmpty();
    const TVariant current = hadFolder ? orbCards.FieldByName("FOLDER_ID").AsVariant() : TVariant();
    if (recovered == 0) recovered = AppendRecoveredFolder(orbCards);
    // The rows are reached past the folder link, which shows only the current folder's.
    orbMemos.SetMasterLinkInUse(false);
    try {
        orbMemos.First();
        for (const TVariant& row : rows) {
            // A row Locate does not find is skipped.
            if (!orbMemos.Locate("ID", row, {})) continue;
            orbMemos.Edit();
            orbMemos.FieldByName("FOLDER_ID").SetAsInteger(recovered);
            orbMemos.Post();
        }
    } catch (...) {
        orbMemos.SetMasterLinkInUse(true);
        orbMemos.MasterChanged();
        throw;
    }
    orbMemos.SetMasterLinkInUse(true);
    // The old folder is made current again before MasterChanged, so the detail shows that folder's
    // rows rather than the new folder's.
    if (hadFolder && !current.IsNull()) orbCards.Locate("FOLDER_ID", current, {});
    orbMemos.MasterChanged();
    return static_cast<int>(rows.size());
}

// Exactly one row gets the singular wording; any other count, 0 included, gets the plural.
QString RecoveredRowsMessage(int count) {
    if (count == 1) {
        return QStringLiteral(
                   "1 row whose folder no longer exists was recovered into the folder "
                   "\"%1\".")
            .arg(kRecoveredRowsFolder);
    }
    return QStringLiteral(
               "%1 rows whose folder no longer exists were recovered into the folder "
               "\"%2\".")
        .arg(count)
        .arg(kRecoveredRowsFolder);
}

}  // namespace scrivello
