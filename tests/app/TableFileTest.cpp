/*
 * Checks IsDataChanged over all eight combinations of modified state, editing state and the
 * changed flag, using a table that only reports the first two.
 */
#include <gtest/gtest.h>

#include "app/TableFile.h"

namespace scrivello {
namespace {

// A stand-in for the folders table that reports a chosen editing state.
class TStateTable : public TTableFile {
  public:
    TStateTable(bool modified, bool editing) : m_modified(modified), m_editing(editing) {}
    void ReadFromStream(TStream&) override {}
    void StartEmpty() override {}
    void WriteToStream(TStream&) override {}
    bool IsEditing() const override { return m_editing; }
    bool IsModified() const override { return m_modified; }
    void Post() override {}

  private:
    bool m_modified;
    bool m_editing;
};

TEST(IsDataChangedTest, AnyOfFlagUnpostedChangeOrEditModeCounts) {
    for (int bits = 0; bits < 8; ++bits) {
        // Bit 0 is modified, bit 1 the flag and bit 2 editing. Only bits 0 counts as unchanged, so
        // bits 4, editing alone, is still a change.
        const bool modified = bits & 1, flag = bits & 2, editing = bits & 4;
        SCOPED_TRACE(bits);
        EXPECT_EQ(IsDataChanged(TStateTable(modified, editing), flag), bits != 0);
    }
}

}  // namespace
}  // namespace scrivello
