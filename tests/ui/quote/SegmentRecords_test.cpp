/*
 * Checks the starting values of the segment, code table and title records, and the deep copy of a
 * segment entry, which can hold a list of further entries. The copy must equal the original and
 * yet share no sub-entry with it.
 */
#include "ui/quote/SegmentRecords.h"

#include <gtest/gtest.h>

namespace {

EQimSegDict1 Entry(const char* pszName) {
    EQimSegDict1 entry;
    entry.name = pszName;
    entry.html = std::string("page/") + pszName;
    return entry;
}

TEST(EQimSegDict1, DefaultsOfANewEntry) {
    EQimSegDict1 entry;
    EXPECT_FALSE(entry.boemaction || entry.bcfgflag || entry.bsecflag);
    EXPECT_EQ(entry.ntypeid, -1);
    EXPECT_EQ(entry.nsecindex, 0);
    EXPECT_EQ(entry.ncustomvalue, 5);
    EXPECT_FALSE(entry.name || entry.html || entry.blockid || entry.stroemaction);
    EXPECT_FALSE(entry.psegarr.has_value());
}

TEST(EQimSegDict1, DeepCopyCopiesTheWholeTree) {
    EQimSegDict1 root = Entry("root");
    root.bsecflag = true;
    root.ntypeid = 7;
    root.stroemaction = "open";
    EQimSegDict1 child = Entry("child");
    // push_back stores a copy, so the grandchild has to be in child before child goes into root.
    child.psegarr.emplace().push_back(Entry("grandchild"));
    root.psegarr.emplace().push_back(child);
    root.psegarr->push_back(Entry("second"));

    // Equality is checked first; the copy is then changed at two depths, and neither change may
    // show in root.
    EQimSegDict1 copy = root.deepcopy();
    EXPECT_EQ(copy, root);
    (*(*copy.psegarr)[0].psegarr)[0].name = "changed";
    (*copy.psegarr)[1].ntypeid = 3;
    EXPECT_EQ((*(*root.psegarr)[0].psegarr)[0].name, "grandchild");
    EXPECT_EQ((*root.psegarr)[1].ntypeid, -1);
    // The second child had no sub-entries: none in the copy either.
    EXPECT_FALSE((*copy.psegarr)[1].psegarr.has_value());
}

TEST(EQimSegDict1, EmptySubEntryListIsNotCopied) {
    EQimSegDict1 entry = Entry("leaf");
    // The list exists but is empty. The copy has no list, so after copying, empty and absent are
    // the same.
    entry.psegarr.emplace();
    EXPECT_FALSE(entry.deepcopy().psegarr.has_value());
}

TEST(CodeTableRecords, Defaults) {
    StockInfoKey key;
    EXPECT_EQ(key.gpcode, "");
    EXPECT_EQ(key.gpname, "");
    EXPECT_EQ(key.gpspell, "");
    EXPECT_FALSE(key.gpspell2.has_value());
    EXPECT_FLOAT_EQ(key.Unit, 0.01f);
    EXPECT_EQ(key.AmoUnit, 1.0f);
    EXPECT_EQ(key.setcode, 0);
    F10Title_Unit title;
    EXPECT_EQ(title.nOffset, 0);
    EXPECT_FALSE(title.sTitle.has_value());
}

}  // namespace
