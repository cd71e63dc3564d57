#pragma once
// Test helpers for the folder, search and clipboard commands: a window that records what
// the commands ask of it and holds a clipboard, and the two library tables tied together as
// the program ties them (a new row takes the current folder's key).

#include <gtest/gtest.h>

#include <QStringList>

#include "app/AppTestSupport.h"
#include "app/CommandWindow.h"
#include "app/LibraryTables.h"
#include "db/Fields.h"

namespace scrivello {

class TRecordingWindow : public TCommandWindow {
  public:
    void ClearSearchText() override { Calls.append("ClearSearchText"); }
    void UpdateCommandState() override { Calls.append("UpdateCommandState"); }
    void FocusDetailsGrid() override { Calls.append("FocusDetailsGrid"); }
    void BeginDetailsUpdate() override { Calls.append("BeginDetailsUpdate"); }
    void EndDetailsUpdate() override { Calls.append("EndDetailsUpdate"); }
    QString ClipboardText() override { return Clipboard; }
    void ClearClipboard() override {
        Calls.append("ClearClipboard");
        Clipboard.clear();
    }
    void SetClipboardText(const QString& text) override {
        Calls.append("SetClipboardText");
        Clipboard = text;
    }

    QStringList Calls;
    QString Clipboard;
};

class CommandTest : public ::testing::Test {
  protected:
    CommandTest() {
        DefineFoldersTable(orbCards);
        DefineDetailsTable(orbMemos, m_cardsSource);
        orbMemos.OnNewRecord = [this](TDataSet& dataSet) {
            dataSet.FieldByName("FOLDER_ID")
                .SetAsInteger(orbCards.FieldByName("FOLDER_ID").AsInteger());
        };
        orbCards.Open();
        orbMemos.Open();
    }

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

    TorbMemTable orbCards;
    TDataSource m_cardsSource{&orbCards};
    TorbMemTable orbMemos;
    TScriptedDialogs m_dialogs;
    TRecordingWindow m_window;
    TCommandContext m_context{orbCards, orbMemos, m_dialogs, m_window};
};

}  // namespace scrivello
