#pragma once
// Test helpers that fill a library the way its commands do: folders by append and post,
// rows appended while their folder is current (the new-record event ties them to it).

#include <QStringList>

#include "app/Library.h"
#include "db/Fields.h"

namespace scrivello {

// Appends a folder named name and returns its FOLDER_ID; it becomes the current folder.
inline int AddFolder(TLibrary& library, const char* name) {
    TorbMemTable& cards = library.orbCards;
    cards.SetAutoIncMinValue(1);
    cards.Append();
    cards.FieldByName("NAME").SetAsString(name);
    cards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.5));
    cards.Post();
    return cards.FieldByName("FOLDER_ID").AsInteger();
}

// Makes the folder current.
inline void GoToFolder(TLibrary& library, int folderId) {
    library.orbCards.Locate("FOLDER_ID", TVariant(folderId), {});
}

// Appends rows to the current folder; a null QString gives a row without text.
inline void AddRows(TLibrary& library, const QStringList& texts) {
    TorbMemTable& memos = library.orbMemos;
    for (const QString& text : texts) {
        memos.Append();
        if (!text.isNull()) memos.FieldByName("TEXT").SetAsString(text.toStdString());
        memos.Post();
    }
}

}  // namespace scrivello
