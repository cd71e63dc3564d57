/*
 * Collects TEXT in the table's record order; CheckBrowseMode runs first so that a pending edit is
 * settled before any text is read.
 */
#include "app/ReportRows.h"

#include "db/DataSet.h"
#include "db/Fields.h"

namespace scrivello {

QStringList ReportRows(TDataSet& orbMemos) {
    orbMemos.CheckBrowseMode();
    const TField& text = orbMemos.FieldByName("TEXT");
    QStringList rows;
    orbMemos.ForEachRecord([&](const TBookmark&) {
        rows.push_back(QString::fromStdString(text.AsString()));
        return true;
    });
    return rows;
}

}  // namespace scrivello
