/*
 * Collects the TEXT field of each orbMemos record, in the order ForEachRecord visits them, as one
 * report row each.
 */
#include "ui/print/ReportRows.h"

#include "db/DataSet.h"
#include "db/Fields.h"

namespace scrivello {

QStringList ReportRows(DataSet& orbMemos) {
    orbMemos.CheckBrowseMode();
    const Field& text = orbMemos.FieldByName("TEXT");
    QStringList rows;
    orbMemos.ForEachRecord([&](const Bookmark&) {
        rows.push_back(QString::fromStdString(text.AsString()));
        return true;
    });
    return rows;
}

}  // namespace scrivello
