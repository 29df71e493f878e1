/*
 * Checks Zone, ScTab, StkInfo and ShowCont as plain in-memory records, first for the values a new
 * one holds. Two table-driven tests then cover Zone's own logic: the number KindNumber gives for a
 * type and id, and what ApplyOtherParam takes out of a comma-separated text. A new rule in either
 * is checked by adding a row, and a failure prints the row's text.
 */
#include "ui/config/Zone.h"

#include <gtest/gtest.h>

#include "ui/config/ScTab.h"

namespace {

TEST(OverviewRecords, NewRecordsCarryTheirDefaults) {
    Zone zone;
    EXPECT_EQ(zone.nheadershowflag(), 1);
    for (int32_t n :
         {zone.ndomainid(), zone.nhosttype(), zone.nsortcolid(), zone.nsorttype(), zone.nshownum(),
          zone.ntype(), zone.nblocktype(), zone.noToolBar(), zone.noMoreBtn(), zone.CloseFlag(),
          zone.VertFlag(), zone.style(), zone.busedivideline()})
        EXPECT_EQ(n, 0);
    for (const auto* p : {&zone.type(), &zone.showtype(), &zone.name(), &zone.coltype(),
                          &zone.zoneID(), &zone.subcode(), &zone.MoreUIID()})
        EXPECT_FALSE(p->has_value());
    // A new zone holds empty lists, not null ones. The asserts stop the test here, because the
    // lines below dereference the pointers.
    ASSERT_NE(zone.StkInfoList(), nullptr);
    ASSERT_NE(zone.ShowContList(), nullptr);
    ASSERT_NE(zone.viewarr(), nullptr);
    EXPECT_TRUE(zone.StkInfoList()->empty() && zone.ShowContList()->empty() &&
                zone.viewarr()->empty());
    // Each new zone has lists of its own.
    EXPECT_NE(Zone().StkInfoList(), zone.StkInfoList());

    ScTab tab;
    EXPECT_EQ(tab.showflag(), 1);
    EXPECT_EQ(tab.nid(), 0);
    EXPECT_EQ(tab.nsetcode(), 0);
    ASSERT_NE(tab.zonelist(), nullptr);
    EXPECT_TRUE(tab.zonelist()->empty());
    EXPECT_FALSE(tab.name().has_value());

    StkInfo stock;
    EXPECT_EQ(stock.nsetcode(), 0);
    EXPECT_EQ(stock.ntarget(), 0);
    EXPECT_FALSE(stock.code() || stock.name());
    ShowCont column;
    EXPECT_EQ(column.nwidth(), 0);
    EXPECT_EQ(column.ncolid(), 0);
    EXPECT_FALSE(column.name().has_value());

    // Lists are held by reference.
    auto list = std::make_shared<Zone::StkInfoArray>();
    // The stock is pushed after the list was handed over, so a size of 1 proves that the zone
    // keeps the pointer and made no copy.
    zone.setStkInfoList(list);
    list->push_back(std::make_shared<StkInfo>());
    EXPECT_EQ(zone.StkInfoList()->size(), 1u);
}

// The type is matched first, and the id matters for some types: "xgrl" gives 4 or 5 for its two
// listed ids and 0 for "other". Both comparisons are case-sensitive, so "ZST" gives 0.
TEST(Zone, KindNumberByTypeAndId) {
    struct Case {
        const char* pszType;
        const char* pszId;
        int32_t nKind;
    } cases[] = {
        {"zst", "any", 1},          {"lzbk", "", 2},
        {"hgted", "x", 3},          {"xgrl", "hs_sj_xgrl", 4},
        {"xgrl", "gg_sj_xgrl", 5},  {"xgrl", "other", 0},
        {"xgrl", "HS_SJ_XGRL", 0},  {"ggqq", "qq_gg_ggqqbd", 0},
        {"ggqq", "qq_gg_other", 7}, {"zszdjs", "", 8},
        {"bkzhangsu", "", 9},       {"ZST", "", 0},
        {"", "hs_sj_xgrl", 0},      {"unknown", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zone::KindNumber(c.pszType, c.pszId), c.nKind) << c.pszType << " " << c.pszId;
}

// A number is read up to the first character that is no digit, so "5x" gives 5 and "7:8" gives 7.
// One too large for int32_t stops at 2147483647.
TEST(Zone, OtherParamFillsStyleAndDividerLines) {
    struct Case {
        const char* pszText;
        int32_t nStyle;
        int32_t nDivider;
    } cases[] = {
        {"style:2,UseDividerLine:1", 2, 1},
        {"UseDividerLine:1", -1, 1},
        {"style:3", 3, -1},
        {"style", -1, -1},                     // no value: ignored
        {"Style:4,usedividerline:1", -1, -1},  // keys are exact
        {"other:9,style:5x", 5, -1},
        {"style:,UseDividerLine:abc", 0, 0},
        {"style:7:8", 7, -1},
        {"style:99999999999", 2147483647, -1},
        {",,style:1,", 1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        Zone zone;
        // Start from -1, because a new zone holds 0 and an unreadable value also gives 0. Thus -1
        // means the key was not applied, while "style:" is seen to write 0.
        zone.setStyle(-1);
        zone.setBusedivideline(-1);
        zone.ApplyOtherParam(c.pszText);
        EXPECT_EQ(zone.style(), c.nStyle);
        EXPECT_EQ(zone.busedivideline(), c.nDivider);
    }
}

}  // namespace
