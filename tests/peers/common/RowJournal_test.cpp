// The row journal: what a peer writes reads back whole (blanks, '=', '%'
// and GBK bytes in values included), numbered by request.
#include "tests/peers/common/RowJournal.h"

#include <gtest/gtest.h>

#include "tests/support/ScratchDir.h"

namespace {

TEST(RowJournal, RowsReadBackByRequest) {
    ScratchDir dir;
    const std::string path = dir / "rows.txt";
    const peer::DataRow first = {{"CODE", "600000"}, {"SC", "1"}, {"OperType", "1"}};
    const peer::DataRow odd = {{"CODE", "a b=c%d"}, {"NAME", "\xC6\xD6\xB7\xA2"}, {"EMPTY", ""}};
    {
        peer::RowJournal journal;
        ASSERT_TRUE(journal.Open(path));
        journal.Record(0, {first, odd});
        journal.Record(2, {});  // a request without rows
        journal.Record(1, {first});
    }
    const std::vector<peer::JournalRow> rows = peer::ReadRowJournal(path);
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        int nRequest, nListener;
        peer::DataRow fields;
    } expected[] = {{1, 0, first}, {1, 0, odd}, {2, 2, {}}, {3, 1, first}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].nRequest, expected[i].nRequest) << i;
        EXPECT_EQ(rows[i].nListener, expected[i].nListener) << i;
        EXPECT_EQ(rows[i].fields, expected[i].fields) << i;
    }
    EXPECT_EQ(rows[1].Get("CODE"), "a b=c%d");
    EXPECT_EQ(rows[1].Get("MISSING"), "");

    // No path, no journal; a folder that does not exist, no journal either.
    peer::RowJournal none;
    EXPECT_TRUE(none.Open(""));
    none.Record(0, {first});
    peer::RowJournal bad;
    EXPECT_FALSE(bad.Open(dir / "missing/rows.txt"));
    EXPECT_TRUE(peer::ReadRowJournal(dir / "missing/rows.txt").empty());
}

}  // namespace
