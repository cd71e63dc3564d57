#pragma once
// Test helpers for the folder, search and clipboard commands: the library as the program
// builds it (TLibrary: the two tables tied together, a new row taking the current folder's
// key), with scripted dialogs and a clipboard that records what the commands do with it.

#include <gtest/gtest.h>

#include <QStringList>

#include "app/AppTestSupport.h"
#include "app/Library.h"
#include "db/DataSource.h"
#include "db/Fields.h"

namespace scrivello {

class TRecordingClipboard : public TMemoryClipboard {
  public:
    void Clear() override {
        Calls.append("Clear");
        TMemoryClipboard::Clear();
    }
    void SetText(const QString& text) override {
        Calls.append("SetText");
        TMemoryClipboard::SetText(text);
    }

    QStringList Calls;
};

// An observer of the detail rows, as the details grid is: counts what it is told.
class TRowsObserver : public TDataLink {
  public:
    int Changes = 0;  // the whole set of rows changed
    int Moves = 0;    // the cursor moved or its record changed

    void Reset() { Changes = Moves = 0; }

  protected:
    void DataSetChanged() override { ++Changes; }
    void DataSetScrolled(int) override { ++Moves; }
    void RecordChanged(TField*) override { ++Moves; }
};

class CommandTest : public ::testing::Test {
  protected:
    CommandTest() { m_rowsObserver.SetDataSource(&m_library.dsMemos); }

    int AddFolder(const char* name) {
        orbCards.SetAutoIncMinValue(1);
        orbCards.Append();
        orbCards.FieldByName("NAME").SetAsString(name);
        orbCards.FieldByName("DATE_CREATED").SetAsVariant(TVariant(45000.5));
        orbCards.Post();
        return CurrentFolderId();
    }

    // Appends rows to the current folder.
    void AddRows(const QStringList& texts) {
        for (const QString& text : texts) {
            orbMemos.Append();
            orbMemos.FieldByName("TEXT").SetAsString(text.toStdString());
            orbMemos.Post();
        }
    }

    int CurrentFolderId() const { return orbCards.FieldByName("FOLDER_ID").AsInteger(); }
    QString CurrentFolderName() const {
        return QString::fromStdString(orbCards.FieldByName("NAME").AsString());
    }

    // The texts of the rows the details table shows, in its own order.
    QStringList ShownTexts() {
        QStringList texts;
        orbMemos.ForEachRecord([&](const TBookmark&) {
            texts.append(QString::fromStdString(orbMemos.FieldByName("TEXT").AsString()));
            return true;
        });
        return texts;
    }

    // Every detail row stored, whatever folder or search.
    int StoredRows() const { return static_cast<int>(orbMemos.Common().StoredCount()); }

    TScriptedDialogs m_dialogs;
    TRecordingClipboard m_clipboard;
    TLibrary m_library{m_dialogs, &m_clipboard};
    TorbMemTable& orbCards = m_library.orbCards;
    TorbMemTable& orbMemos = m_library.orbMemos;
    TRowsObserver m_rowsObserver;
};

}  // namespace scrivello
