#include "app/Library.h"

#include "app/LibraryTables.h"
#include "app/RecoveredRows.h"
#include "app/UserDialogs.h"

namespace scrivello {

TLibrary::TLibrary(TUserDialogs& dialogs)
    : m_dialogs(dialogs), m_dataFiles(m_cardsFile, m_memosFile, dialogs) {
    DefineFoldersTable(orbCards);
    DefineDetailsTable(orbMemos, dsCards);
    orbCards.AfterInsert = [this](TDataSet& dataSet) { orbCardsAfterInsert(dataSet); };
    orbMemos.AfterInsert = orbCards.AfterInsert;
    orbCards.AfterEdit = [this](TDataSet& dataSet) { orbCardsAfterEdit(dataSet); };
    orbMemos.AfterEdit = orbCards.AfterEdit;
    orbCards.AfterDelete = [this](TDataSet& dataSet) { orbCardsAfterDelete(dataSet); };
    orbMemos.AfterDelete = [this](TDataSet& dataSet) { orbMemosAfterDelete(dataSet); };
    orbMemos.OnNewRecord = [this](TDataSet& dataSet) { orbMemosNewRecord(dataSet); };
    orbCards.Open();
    orbMemos.Open();
}

TLibrary::~TLibrary() = default;

void TLibrary::orbCardsAfterInsert(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterEdit(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterDelete(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosAfterDelete(TDataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosNewRecord(TDataSet& dataSet) {
    dataSet.FieldByName("FOLDER_ID").SetAsInteger(CurrentFolderId());
}

int TLibrary::CurrentFolderId() const {
    if (!orbCards.Active() || orbCards.IsEmpty()) return 0;
    const TField& folderId = orbCards.FieldByName("FOLDER_ID");
    return folderId.IsNull() ? 0 : folderId.AsInteger();
}

void TLibrary::RecoverRowsWithoutFolder() {
    const int count = GatherRowsWithoutFolder(orbCards, orbMemos);
    if (count == 0) return;
    m_dataFiles.SetDataChanged();
    m_dialogs.ShowMessage(RecoveredRowsMessage(count));
}

}  // namespace scrivello
