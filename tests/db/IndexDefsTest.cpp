/*
 * These tests check TIndexDefs lookup by name, the display of an unnamed primary index, duplicate
 * rejection and copying. They also check how the database error helpers build messages, with and
 * without a component-name prefix.
 */
#include <gtest/gtest.h>

#include "db/DbError.h"
#include "db/IndexDefs.h"

namespace scrivello {
namespace {

TEST(IndexDefsTest, KeepsDefinitionsByNameAndShowsAnUnnamedPrimaryIndex) {
    TIndexDefs defs;
    defs.Add("byName", "NAME;DATE_CREATED", {ixUnique, ixCaseInsensitive});
    defs.Add("", "FOLDER_ID", {ixPrimary});
    EXPECT_EQ(defs.Count(), 2);
    // Find matches names regardless of case, so "BYNAME" finds "byName".
    EXPECT_EQ(defs.Find("BYNAME").Fields(), "NAME;DATE_CREATED");
    EXPECT_TRUE(defs[0].Options().Contains(ixCaseInsensitive));
    EXPECT_FALSE(defs[0].Options().Contains(ixDescending));
    EXPECT_EQ(defs[0].DisplayName(), "byName");
    EXPECT_EQ(defs[1].DisplayName(), "<Primary>");
    // FindIndex returns nullptr for an unknown name, whereas Find throws.
    EXPECT_EQ(defs.FindIndex("missing"), nullptr);
    try {
        defs.Find("missing");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Index 'missing' not found");
    }
    // The name differs only in case from "byName", so Add rejects it as a duplicate.
    EXPECT_THROW(defs.Add("BYNAME", "X"), EDatabaseError);

    TIndexDefs copy;
    copy.Assign(defs);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0].Options(), defs[0].Options());
    EXPECT_EQ(copy[1].Fields(), "FOLDER_ID");
}

TEST(DbErrorTest, ComponentNamePrefixesTheMessageOnlyWhenGiven) {
    EXPECT_EQ(ComponentMessage("orbMemos", "Dataset is not in edit mode."),
              "orbMemos: Dataset is not in edit mode.");
    EXPECT_EQ(ComponentMessage("", "Field 'NAME' must have a value"),
              "Field 'NAME' must have a value");
    // Each %s takes the next argument in order, %d takes a string argument too, and %% yields a
    // single %.
    EXPECT_EQ(FormatMessage("Fielddef %s (%s) Datatype %d not supported. 100%%", {"X", "X", "32"}),
              "Fielddef X (X) Datatype 32 not supported. 100%");
    try {
        // The component name goes before the formatted message, separated by ": ".
        DatabaseErrorFmt(kSFieldReadOnly, {"NAME"}, "orbCards");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "orbCards: Field NAME is read only");
    }
}

}  // namespace
}  // namespace scrivello
