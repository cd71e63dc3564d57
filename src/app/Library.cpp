#include "app/Library.h"

#include "app/LibraryTables.h"

namespace scrivello {

TLibrary::TLibrary(TUserDialogs& dialogs) : m_dataFiles(m_cardsFile, m_memosFile, dialogs) {
    DefineFoldersTable(orbCards);
    DefineDetailsTable(orbMemos, dsCards);
    orbCards.AfterInsert = [this](DataSet& dataSet) { orbCardsAfterInsert(dataSet); };
    orbMemos.AfterInsert = orbCards.AfterInsert;
    orbCards.AfterEdit = [this](DataSet& dataSet) { orbCardsAfterEdit(dataSet); };
    orbMemos.AfterEdit = orbCards.AfterEdit;
    orbCards.AfterDelete = [this](DataSet& dataSet) { orbCardsAfterDelete(dataSet); };
    orbMemos.AfterDelete = [this](DataSet& dataSet) { orbMemosAfterDelete(dataSet); };
    orbMemos.OnNewRecord = [this](DataSet& dataSet) { orbMemosNewRecord(dataSet); };
    orbCards.Open();
    orbMemos.Open();
}

TLibrary::~TLibrary() = default;

void TLibrary::orbCardsAfterInsert(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterEdit(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbCardsAfterDelete(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosAfterDelete(DataSet&) {
    m_dataFiles.SetDataChanged();
}

void TLibrary::orbMemosNewRecord(DataSet& dataSet) {
    dataSet.FieldByName("FOLDER_ID").SetAsInteger(CurrentFolderId());
}

int TLibrary::CurrentFolderId() const {
    if (!orbCards.Active() || orbCards.IsEmpty()) return 0;
    const Field& folderId = orbCards.FieldByName("FOLDER_ID");
    return folderId.IsNull() ? 0 : folderId.AsInteger();
}

}  // namespace scrivello
