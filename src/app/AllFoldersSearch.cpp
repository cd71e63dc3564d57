/*
 * Finds rows in every folder at once. The memos table is scanned with a filter compiled just for
 * the search, and a row is kept only when its FOLDER_ID names a folder read from the cards table.
 * Results come back in the details grid's order, with ties broken by the folder's place in the
 * folders grid and then by row ID. FindInAllFolders turns the search box text into that
 * expression. ChooseFoundRow takes the user to a found row by moving to its folder, applying the
 * same search, then going to the row's bookmark.
 */
#include "app/AllFoldersSearch.h"

#include <QString>
#include <algorithm>

#include "app/DetailsOrder.h"
#include "app/FolderCommands.h"
#include "app/FoldersOrder.h"
#include "app/SearchBox.h"
#include "db/Fields.h"
#include "db/FilterCompiler.h"
#include "store/TableFilter.h"

namespace scrivello {

namespace {

struct TFolder {
    std::int32_t Id = 0;
    std::string Name;
    int Rank = 0;  // place in the folders grid's order
};

// Every folder, ordered by FOLDER_ID, each with its place in the folders grid's order of
// names (case-sensitive, as the user reads them; folders of equal names in the table's order,
// as the grid has them).
std::vector<TFolder> ReadFolders(TorbCustomMemTable& orbCards) {
    const TField& id = orbCards.FieldByName("FOLDER_ID");
    const TField& name = orbCards.FieldByName("NAME");
    std::vector<TFolder> folders;
    // Fields are read inside the callback without using the bookmark, so they give the values of
    // the record being visited. Folders with a null FOLDER_ID are left out.
    orbCards.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark&) {
        if (!id.IsNull()) folders.push_back({id.AsInteger(), name.AsString(), 0});
        return true;
    });
    std::vector<std::pair<QString, std::size_t>> names;
    names.reserve(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        names.emplace_back(QString::fromStdString(folders[i].Name), i);
    }
    const TFoldersOrder order;
    // Sorting name/index pairs with stable_sort keeps folders of equal names in table order. Each
    // folder's position after this sort becomes its Rank.
    std::stable_sort(names.begin(), names.end(), [&order](const auto& left, const auto& right) {
        return order.Less(false, left.first, false, right.first);
    });
    for (std::size_t rank = 0; rank < names.size(); ++rank) {
        folders[names[rank].second].Rank = static_cast<int>(rank);
    }
    // The folders are re-sorted by Id so FindFolder can binary-search them. If two folders share
    // an Id, one of them is found.
    std::sort(folders.begin(), folders.end(),
              [](const TFolder& left, const TFolder& right) { return left.Id < right.Id; });
    return folders;
}

const TFolder* FindFolder(const std::vector<TFolder>& folders, std::int32_t id) {
    const auto found = std::lower_bound(
        folders.begin(), folders.end(), id,
        [](const TFolder& folder, std::int32_t value) { return folder.Id < value; });
    return found != folders.end() && found->Id == id ? &*found : nullptr;
}

TFilterBuffer CompileSearch(TorbCustomMemTable& orbMemos, std::string_view expression) {
    std::vector<TFilterFieldInfo> fields;
    fields.reserve(orbMemos.FieldList().size());
    for (const TField* field : orbMemos.FieldList()) {
        fields.push_back(
            {field->FieldName(), field->DataType(), field->FieldKind(), field->FieldNo()});
    }
    // The compiler gets each field's name, type, kind and number, and the table's filter options.
    // The expression is trimmed first.
    return CompileFilterExpression(TrimFilterText(expression), orbMemos.FilterOptions(), fields);
}

}  // namespace

std::vector<TFoundRow> SearchAllFolders(TorbCustomMemTable& orbCards, TorbCustomMemTable& orbMemos,
                                        std::string_view expression) {
    const std::vector<TFolder> folders = ReadFolders(orbCards);
    const TField& id = orbMemos.FieldByName("ID");
    const TField& folderId = orbMemos.FieldByName("FOLDER_ID");
    const TField& text = orbMemos.FieldByName("TEXT");
    // The search's own compiled expression: the table's filter stays as it is.
    TTableFilter search(orbMemos, CompileSearch(orbMemos, expression));

    std::vector<TFoundRow> found;
    std::vector<int> folderRanks;
    orbMemos.ForEachRecord(THiddenRecords::Visit, [&](const TBookmark& mark) {
        // Skips rows the search rejects, rows with no folder, and rows whose folder is not in the
        // cards table, so orphaned rows never appear.
        if (!search.AdmitsCurrentRecord() || folderId.IsNull()) return true;
        const TFolder* folder = FindFolder(folders, folderId.AsInteger());
        if (folder == nullptr) return true;
        found.push_back(
            {mark, id.AsInteger(), text.IsNull(), text.AsString(), folder->Id, folder->Name});
        folderRanks.push_back(folder->Rank);
        return true;
    });
    // An index array is sorted instead of found itself, so that folderRanks, which runs parallel
    // to found, stays aligned. The rows are moved out in sorted order afterwards.
    std::vector<std::uint32_t> order(found.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
        const TFoundRow& a = found[left];
        const TFoundRow& b = found[right];
        // The details grid's order: rows without text first, then by text.
        if (a.TextIsNull != b.TextIsNull) return a.TextIsNull;
        if (const int compare = CompareDetailTexts(a.Text, b.Text); compare != 0) {
            return compare < 0;
        }
        // Equal texts fall back to folder rank and then to row ID, so rows with distinct IDs
        // always have a fixed order.
        if (folderRanks[left] != folderRanks[right]) return folderRanks[left] < folderRanks[right];
        return a.Id < b.Id;
    });
    std::vector<TFoundRow> rows;
    rows.reserve(found.size());
    for (const std::uint32_t index : order) rows.push_back(std::move(found[index]));
    return rows;
}

std::vector<TFoundRow> FindInAllFolders(TCommandContext& context, const QString& searchText) {
    // The TEXT field's size is the length limit passed to SearchFilterExpression.
    const int maxRowLength = context.Memos.FieldByName("TEXT").Size();
    return SearchAllFolders(context.Cards, context.Memos,
                            SearchFilterExpression(searchText, maxRowLength));
}

void ChooseFoundRow(TCommandContext& context, const TFoundRow& row, const QString& searchText) {
    GoToFolder(context.Cards, row.FolderId);
    ApplySearch(context, searchText);
    const TField& folderId = context.Cards.FieldByName("FOLDER_ID");
    const bool inFolder =
        !context.Cards.IsEmpty() && !folderId.IsNull() && folderId.AsInteger() == row.FolderId;
    // The row's bookmark is used only if the current card is the wanted folder and the bookmark is
    // still valid after the search. Otherwise the cursor stays where GoToFolder and ApplySearch
    // left it.
    if (inFolder && context.Memos.BookmarkValid(row.RowBookmark)) {
        context.Memos.GotoBookmark(row.RowBookmark);
    }
}

}  // namespace scrivello
