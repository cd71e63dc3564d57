#pragma once
// The details grid under measurement beside a QStringListModel: our table model with the
// real details grid attached over a filled library, and a QStringListModel with a table
// view attached that holds the same texts in the same order. Each step has an untimed
// set-up and a timed part; both sides end in the same state (the texts, ordered, in the
// model the view shows). REQUIRES: a QApplication.

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "Workload.h"

class QStringListModel;
class QTableView;

namespace scrivello {
class TDetailsGrid;
class TDetailsModel;
class TLibrary;
}  // namespace scrivello

namespace scrivello::bench {

class TGridBench {
  public:
    // Over library (filled with workload); `folderId` is the folder measured, `texts` the
    // rows appended to it.
    TGridBench(TLibrary& library, const TWorkload& workload, int folderId,
               std::vector<std::string> texts);
    ~TGridBench();

    // Choosing the folder until its rows are ordered in the model (set-up: another folder).
    void OursChooseSetup();
    void OursChoose();
    void ListChooseSetup();
    void ListChoose();

    // Appending the texts to the folder under a suspended update, one row at a time, until
    // all rows are ordered in the model (set-up: the folder as it was, chosen).
    void OursAppendSetup();
    void OursAppend();
    void ListAppendSetup();
    void ListAppend();

    // Deleting three of every five rows of the folder, picked in the grid from its end
    // backwards as a selection gives them (set-up: the folder with all its rows, chosen).
    void OursDeleteSetup();
    void OursDelete();
    void ListDeleteSetup();
    void ListDelete();

    // The rows each model shows now (a check that both sides did the same work).
    int OursRows() const;
    int ListRows() const;

  private:
    TLibrary& m_library;
    int m_folderId;
    int m_otherFolderId;
    std::vector<std::string> m_folderTexts;  // the folder's rows as stored (UTF-8)
    std::vector<std::string> m_texts;        // the rows to append
    int m_baseMaxId = 0;
    std::unique_ptr<TDetailsModel> m_model;
    std::unique_ptr<TDetailsGrid> m_grid;
    std::unique_ptr<QStringListModel> m_list;
    std::unique_ptr<QTableView> m_listView;
    QStringList m_sortedFolder;
    std::vector<std::string> m_deletedTexts;  // the rows the last delete took (UTF-8)
};

}  // namespace scrivello::bench
