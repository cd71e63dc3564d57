/*
 * Measures the details grid's model against a QStringListModel on the same folder texts, each
 * operation split into an untimed set-up and a timed part. The constructor copies the folder's
 * texts, notes the highest row id in the workload and a second folder to switch from, and builds
 * and shows both views. Set-ups put each side back to the folder as the workload holds it. Ours
 * does this by deleting rows with ids above m_baseMaxId and re-appending what the last delete
 * took; the list does it by loading the presorted texts.
 */
#include "GridBench.h"

#include <QStringListModel>
#include <QTableView>
#include <algorithm>

#include "app/Library.h"
#include "app/models/DetailsModel.h"
#include "db/Fields.h"
#include "ui/views/DetailsGrid.h"

namespace scrivello::bench {
namespace {

// The details order on the list's own texts: the letters a to z as A to Z, every other
// unit by its unsigned code, a prefix first.
bool ListLess(const QString& left, const QString& right) {
    // Example: "apple" sorts before "Banana" since 'a' folds to 'A'; "abc" and "ABC" are
    // equivalent; "a" comes before "_" since 'A' (65) is below '_' (95); "ab" comes before "abc"
    // as a prefix.
    const qsizetype common = std::min(left.size(), right.size());
    const char16_t* l = reinterpret_cast<const char16_t*>(left.constData());
    const char16_t* r = reinterpret_cast<const char16_t*>(right.constData());
    for (qsizetype i = 0; i < common; ++i) {
        if (l[i] == r[i]) continue;
        const char16_t lf = l[i] >= u'a' && l[i] <= u'z' ? l[i] - 32 : l[i];
        const char16_t rf = r[i] >= u'a' && r[i] <= u'z' ? r[i] - 32 : r[i];
        if (lf != rf) return lf < rf;
    }
    return left.size() < right.size();
}

}  // namespace

TGridBench::TGridBench(TLibrary& library, const TWorkload& workload, int folderId,
                       std::vector<std::string> texts)
    : m_library(library), m_folderId(folderId), m_texts(std::move(texts)) {
    m_otherFolderId = workload.FolderNearSize(50).Id;
    for (const TBenchRow& row : workload.Rows) {
        if (row.FolderId == folderId) m_folderTexts.push_back(row.Text);
        // Taken over every folder's rows; the set-ups treat any row with a larger id as one a run
        // appended.
        m_baseMaxId = std::max(m_baseMaxId, row.Id);
    }
    m_model = std::make_unique<TDetailsModel>(library.dsMemos);
    m_grid = std::make_unique<TDetailsGrid>(*m_model);
    m_grid->resize(600, 400);
    m_grid->show();
    m_list = std::make_unique<QStringListModel>();
    m_listView = std::make_unique<QTableView>();
    m_listView->setModel(m_list.get());
    m_listView->resize(600, 400);
    m_listView->show();
    for (const std::string& text : m_folderTexts)
        m_sortedFolder.append(QString::fromStdString(text));
    std::sort(m_sortedFolder.begin(), m_sortedFolder.end(), ListLess);
}

TGridBench::~TGridBench() = default;

void TGridBench::OursChooseSetup() {
    m_library.orbCards.Locate("FOLDER_ID", TVariant(m_otherFolderId), {});
}

void TGridBench::OursChoose() {
    m_library.orbCards.Locate("FOLDER_ID", TVariant(m_folderId), {});
}

void TGridBench::ListChooseSetup() {
    m_list->setStringList({});
}

void TGridBench::ListChoose() {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(m_folderTexts.size()));
    for (const std::string& text : m_folderTexts) texts.append(QString::fromStdString(text));
    // Sorting is part of the timed work, since the list holds only what it is given.
    std::sort(texts.begin(), texts.end(), ListLess);
    m_list->setStringList(texts);
}

void TGridBench::OursAppendSetup() {
    m_library.orbCards.Locate("FOLDER_ID", TVariant(m_folderId), {});
    // The rows a previous run appended, the last of the folder's row order, go again.
    TorbMemTable& memos = m_library.orbMemos;
    const TField& id = memos.FieldByName("ID");
    m_grid->BeginUpdate();
    // Starts from the folder's last row and deletes while that row's id is above m_baseMaxId,
    // stopping at the first workload row or when the folder is empty.
    for (memos.Last(); !memos.IsEmpty() && id.AsInteger() > m_baseMaxId;) memos.Delete();
    m_grid->EndUpdate();
}

void TGridBench::OursAppend() {
    TorbMemTable& memos = m_library.orbMemos;
    TField& text = memos.FieldByName("TEXT");
    m_grid->BeginUpdate();
    for (const std::string& line : m_texts) {
        memos.Append();
        text.SetAsString(line);
        memos.Post();
    }
    m_grid->EndUpdate();
}

void TGridBench::ListAppendSetup() {
    m_list->setStringList(m_sortedFolder);
}

void TGridBench::ListAppend() {
    m_listView->setUpdatesEnabled(false);
    for (const std::string& line : m_texts) {
        const int row = m_list->rowCount();
        m_list->insertRows(row, 1);
        // Each text goes to the end, then the whole list is sorted and set again so it ends in the
        // grid's order.
        m_list->setData(m_list->index(row), QString::fromStdString(line));
    }
    QStringList texts = m_list->stringList();
    std::sort(texts.begin(), texts.end(), ListLess);
    m_list->setStringList(texts);
    m_listView->setUpdatesEnabled(true);
}

namespace {

// The rows of a delete: three of every five, from the end backwards.
std::vector<int> DeletedRows(int first, int count) {
    // Keeps indexes with i % 5 equal to 0, 2 or 4, highest first: first 10 and count 7 give 15,
    // 14, 12, 10. Descending order lets ListDelete remove them one at a time without shifting the
    // rows still to go.
    std::vector<int> rows;
    for (int i = count - 1; i >= 0; --i) {
        if (i % 5 != 1 && i % 5 != 3) rows.push_back(first + i);
    }
    return rows;
}

}  // namespace

void TGridBench::OursDeleteSetup() {
    m_library.orbCards.Locate("FOLDER_ID", TVariant(m_folderId), {});
    // Appended rows go, the rows a previous run deleted come back: the folder as it was.
    TorbMemTable& memos = m_library.orbMemos;
    const TField& id = memos.FieldByName("ID");
    TField& text = memos.FieldByName("TEXT");
    m_grid->BeginUpdate();
    for (memos.Last(); !memos.IsEmpty() && id.AsInteger() > m_baseMaxId;) memos.Delete();
    for (const std::string& line : m_deletedTexts) {
        memos.Append();
        text.SetAsString(line);
        memos.Post();
    }
    m_grid->EndUpdate();
    // Recorded after EndUpdate, from the restored folder, so the next set-up can put back exactly
    // the texts OursDelete is about to remove.
    m_deletedTexts.clear();
    for (int row : DeletedRows(m_model->FirstRecordRow(), m_model->RecordRowCount()))
        m_deletedTexts.push_back(m_model->RowText(row).toStdString());
}

void TGridBench::OursDelete() {
    m_model->DeleteRows(DeletedRows(m_model->FirstRecordRow(), m_model->RecordRowCount()));
}

void TGridBench::ListDeleteSetup() {
    m_list->setStringList(m_sortedFolder);
}

void TGridBench::ListDelete() {
    m_listView->setUpdatesEnabled(false);
    for (int row : DeletedRows(0, m_list->rowCount())) m_list->removeRows(row, 1);
    m_listView->setUpdatesEnabled(true);
}

int TGridBench::OursRows() const {
    return m_model->RecordRowCount();
}

int TGridBench::ListRows() const {
    return m_list->rowCount();
}

}  // namespace scrivello::bench
