/*
 * Sets up the two library tables and the link between them. The folders table and the detail rows
 * table each get fresh field definitions and the shared storage policy. The detail table is then
 * bound to cardsSource on FOLDER_ID, and LocateCurrentFolder repositions the folders table on its
 * own current FOLDER_ID.
 */
#include "app/LibraryTables.h"

#include "db/Fields.h"

namespace scrivello {

void DefineFoldersTable(TorbMemTable& orbCards) {
    orbCards.SetName("orbCards");
    orbCards.SetPerformance(kLibraryPerformance);
    TFieldDefs& defs = orbCards.GetFieldDefs();
    // Clearing first keeps the definitions from piling up when a table is defined again.
    defs.Clear();
    defs.Add("FOLDER_ID", ftAutoInc, 0, true);
    defs.Add("NAME", ftString, 50, true);
    defs.Add("DATE_CREATED", ftDateTime, 0, true);
}

void DefineDetailsTable(TorbMemTable& orbMemos, TDataSource& cardsSource) {
    orbMemos.SetName("orbMemos");
    orbMemos.SetPerformance(kLibraryPerformance);
    TFieldDefs& defs = orbMemos.GetFieldDefs();
    defs.Clear();
    defs.Add("ID", ftAutoInc, 0, true);
    defs.Add("FOLDER_ID", ftInteger, 0, true);
    defs.Add("TEXT", ftString, 3000, false);
    // The master-detail link makes orbMemos follow the folder that cardsSource currently shows.
    orbMemos.SetMasterSource(&cardsSource);
    orbMemos.SetMasterFields("FOLDER_ID");
    orbMemos.SetDetailFields("FOLDER_ID");
}

void LocateCurrentFolder(TorbMemTable& orbCards) {
    // An inactive or empty table has no current folder, so nothing is moved.
    if (!orbCards.Active() || orbCards.IsEmpty()) return;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    if (folderId.IsNull()) return;
    // Locating the current value again repositions the table on that folder.
    orbCards.Locate("FOLDER_ID", folderId.AsVariant(), {});
}

}  // namespace scrivello
