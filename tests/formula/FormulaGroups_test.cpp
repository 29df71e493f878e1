#include "formula/FormulaGroups.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FormulaGroups, LookupsByIndexAndNameIgnoringCase) {
    tag_INDEXINFO aRecords[2] = {};
    std::strcpy(aRecords[0].acCode, "KDJ");
    std::memcpy(aRecords[1].acCode, "ABCDEFGHIJKLMN", kFmlCodeBytes);  // fills the field
    tag_INDEXINFO* apGroup[2] = {&aRecords[0], &aRecords[1]};
    FmlSetFormulaGroup(0, apGroup, 2);
    EXPECT_EQ(FmlGetFormula(0, 1), &aRecords[1]);
    EXPECT_EQ(FmlGetFormula(0, 2), nullptr);
    EXPECT_EQ(FmlGetFormula(0, -1), nullptr);
    EXPECT_EQ(FmlGetFormula(5, 0), nullptr);
    EXPECT_EQ(FmlGetFormulaGroup(5), nullptr);
    EXPECT_EQ(FmlFindFormulaNoCase(0, "kdj"), 0);
    EXPECT_EQ(FmlFindFormulaNoCase(0, "abcdefghijklmn"), 1);
    EXPECT_EQ(FmlFindFormulaNoCase(0, "KDJX", 3), 0);
    EXPECT_EQ(FmlFindFormulaNoCase(0, ""), -1);
    EXPECT_EQ(FmlFindFormulaNoCase(1, "KDJ"), -1);
    FmlSetFormulaGroup(0, nullptr, 0);
    EXPECT_EQ(FmlGetFormulaGroup(0)->nCount, 0);
    FmlSetFormulaGroup(9, apGroup, 2);  // ignored
}

}  // namespace
