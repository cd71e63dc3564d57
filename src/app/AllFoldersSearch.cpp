#include "app/AllFoldersSearch.h"

#include <QCollator>
#include <QString>
#include <algorithm>

#include "db/FilterCompiler.h"

namespace scrivello {

namespace {

// A stored record that the tables show (a record kept only as a deleted version is not).
bool IsShownRecord(const TorbRecord* record) {
    return record != nullptr && record->ChangeStatus != csDeleted;
}

// The details grid's comparison of two texts that are not null: the letters a to z count as
// A to Z, every other byte by its unsigned code, a prefix first.
int CompareDetailTexts(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        unsigned char a = static_cast<unsigned char>(left[i]);
        unsigned char b = static_cast<unsigned char>(right[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b) return a < b ? -1 : 1;
    }
    return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
}

struct TFolder {
    std::int32_t Id = 0;
    std::string Name;
    int Rank = 0;  // place in the folders grid's order
};

// Every folder, ordered by FOLDER_ID, each with its place in the folders grid's order of
// names (case-sensitive, as the user reads them).
std::vector<TFolder> ReadFolders(TorbCustomMemTable& orbCards) {
    const Field& id = orbCards.FieldByName("FOLDER_ID");
    const Field& name = orbCards.FieldByName("NAME");
    std::vector<TFolder> folders;
    {
        TorbStoreLock lock(orbCards.Common());
        for (const TorbRecord* record : orbCards.Common().Slots()) {
            if (!IsShownRecord(record)) continue;
            const Variant folderId = orbCards.GetRecordFieldValue(record, id);
            if (folderId.IsNull()) continue;
            folders.push_back(
                {folderId.AsInteger(), orbCards.GetRecordFieldValue(record, name).AsString(), 0});
        }
    }
    std::vector<std::pair<QString, std::size_t>> names;
    names.reserve(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        names.emplace_back(QString::fromStdString(folders[i].Name), i);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(names.begin(), names.end(), [&collator](const auto& left, const auto& right) {
        return collator.compare(left.first, right.first) < 0;
    });
    for (std::size_t rank = 0; rank < names.size(); ++rank) {
        folders[names[rank].second].Rank = static_cast<int>(rank);
    }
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
    for (const Field* field : orbMemos.FieldList()) {
        fields.push_back(
            {field->FieldName(), field->DataType(), field->FieldKind(), field->FieldNo()});
    }
    return CompileFilterExpression(TrimFilterText(expression), orbMemos.FilterOptions(), fields);
}

}  // namespace

std::vector<TFoundRow> SearchAllFolders(TorbCustomMemTable& orbCards, TorbCustomMemTable& orbMemos,
                                        std::string_view expression) {
    const std::vector<TFolder> folders = ReadFolders(orbCards);
    const Field& id = orbMemos.FieldByName("ID");
    const Field& folderId = orbMemos.FieldByName("FOLDER_ID");
    const Field& text = orbMemos.FieldByName("TEXT");
    // The search's own compiled expression: the table's filter stays as it is.
    TorbTableFilter search(orbMemos, CompileSearch(orbMemos, expression));

    struct TMatch {
        TFoundRow Row;
        int FolderRank = 0;
    };
    std::vector<TMatch> matches;
    {
        TorbStoreLock lock(orbMemos.Common());
        for (TorbRecord* record : orbMemos.Common().Slots()) {
            if (!IsShownRecord(record) || !search.EvaluateFilter(record)) continue;
            const Variant folderValue = orbMemos.GetRecordFieldValue(record, folderId);
            if (folderValue.IsNull()) continue;
            const TFolder* folder = FindFolder(folders, folderValue.AsInteger());
            if (folder == nullptr) continue;
            const Variant textValue = orbMemos.GetRecordFieldValue(record, text);
            matches.push_back(
                {{orbMemos.RecordBookmark(record),
                  orbMemos.GetRecordFieldValue(record, id).AsInteger(), textValue.IsNull(),
                  textValue.IsNull() ? std::string() : textValue.AsString(), folder->Id,
                  folder->Name},
                 folder->Rank});
        }
    }
    std::sort(matches.begin(), matches.end(), [](const TMatch& left, const TMatch& right) {
        if (left.Row.TextIsNull != right.Row.TextIsNull) return left.Row.TextIsNull;
        if (const int order = CompareDetailTexts(left.Row.Text, right.Row.Text); order != 0) {
            return order < 0;
        }
        if (left.FolderRank != right.FolderRank) return left.FolderRank < right.FolderRank;
        return left.Row.Id < right.Row.Id;
    });
    std::vector<TFoundRow> rows;
    rows.reserve(matches.size());
    for (TMatch& match : matches) rows.push_back(std::move(match.Row));
    return rows;
}

}  // namespace scrivello
