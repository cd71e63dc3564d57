/*
 * Checks that TFoundRowsModel shows the rows given to SetRows in that order, under a Details and a
 * Folder column, with read-only cells, and that it empties when given no rows.
 * QAbstractItemModelTester checks the model's consistency throughout.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "app/models/FoundRowsModel.h"

namespace scrivello {
namespace {

TEST(FoundRowsModelTest, ShowsEachRowsTextAndFolderInTheOrderGiven) {
    TFoundRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Details");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Folder");

    std::vector<TFoundRow> rows(3);
    // A row with null text shows as an empty string, so its joined entry reads "/Letters".
    rows[0].TextIsNull = true;
    rows[0].FolderName = "Letters";
    rows[1].Text = "café au lait";
    rows[1].FolderName = "Ärzte";
    rows[2].Text = "sun";
    rows[2].FolderName = "Clinic";
    model.SetRows(rows);
    ASSERT_EQ(model.rowCount(), 3);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown.append(model.index(row, 0).data().toString() + "/" +
                     model.index(row, 1).data().toString());
    }
    EXPECT_EQ(shown, (QStringList{"/Letters", "café au lait/Ärzte", "sun/Clinic"}));
    EXPECT_FALSE(model.flags(model.index(1, 0)).testFlag(Qt::ItemIsEditable));

    model.SetRows({});
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace scrivello
