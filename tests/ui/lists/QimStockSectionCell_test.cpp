// The zone lookup over the zone file: which zone a text ID finds, what each
// attribute fills, and what no file, an empty or damaged file gives.
#include <gtest/gtest.h>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimStockSectionCell.h"

namespace {

using EBlockType = QimStockSectionCell::EBlockType;

// The entries are chosen to be confused with one another: two zones share an ID, a third differs
// from them only in case, one has few attributes, and one sits a level too deep. HQ_SHA carries
// blocktype and Mask so that leaving them out of the record can be seen.
const char kSectionZones[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ProfileOfSystem>\n"
    "  <Zone ID=\"HQ_SHA\" ColType=\"HQ_RANK\" Domain=\"6\" SubCode=\"A\" HostType=\"0\"\n"
    "        SortColID=\"14\" SortType=\"1\" shownum=\"30\" blocktype=\"3\" Mask=\"7\"/>\n"
    "  <Zone ID=\"HQ_SHA\" ColType=\"SECOND\"/>\n"
    "  <Zone ID=\"hq_sha\" ColType=\"LOWER\"/>\n"
    "  <Zone ID=\"HK\" ColType=\"HK_RANK\" HostType=\"1\"/>\n"
    "  <Other><Zone ID=\"NESTED\" ColType=\"X\"/></Other>\n"
    "</ProfileOfSystem>\n";

// The zones are told apart by their ColType, which becomes the record's name. Each name in the
// fixture is unique, so checking it proves which zone was found.
TEST(QimStockSectionCell, LookupFillsTheRecordFromTheFirstZoneOfTheID) {
    const QimStockSectionCellPtr zone = QimStockSectionCell::ParseZone(kSectionZones, "HQ_SHA");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->name(), "HQ_RANK") << "the first of two zones of one ID";
    EXPECT_EQ(zone->domain(), "6");
    EXPECT_EQ(zone->subcode(), "A");
    EXPECT_EQ(zone->hostType(), "0");
    EXPECT_EQ(zone->sortColID(), "14");
    EXPECT_EQ(zone->sortType(), "1");
    EXPECT_EQ(zone->showNum(), "30");
    EXPECT_EQ(zone->blockType(), "") << "the watch panel's lookup leaves it";
    EXPECT_EQ(zone->title(), "");
    EXPECT_EQ(zone->mask(), "") << "never from the file";

    // Same text and ID as above; only the extra argument differs, so the block type it yields
    // comes from that argument alone.
    const QimStockSectionCellPtr withBlock =
        QimStockSectionCell::ParseZone(kSectionZones, "HQ_SHA", EBlockType::kRead);
    ASSERT_TRUE(withBlock);
    EXPECT_EQ(withBlock->blockType(), "3");

    // This zone stands after both HQ_SHA entries. A lookup ignoring case would stop at the first
    // of them and return HQ_RANK.
    const QimStockSectionCellPtr lower = QimStockSectionCell::ParseZone(kSectionZones, "hq_sha");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->name(), "LOWER") << "IDs compare case by case";

    // HK has only ID, ColType and HostType. The lookup still succeeds, and callers must expect
    // empty strings for the rest.
    const QimStockSectionCellPtr hk = QimStockSectionCell::ParseZone(kSectionZones, "HK");
    ASSERT_TRUE(hk);
    EXPECT_EQ(hk->hostType(), "1");
    EXPECT_EQ(hk->sortType(), "") << "a missing attribute leaves its property empty";
    EXPECT_EQ(hk->domain(), "");
}

// Every failure gives the same result, an empty pointer. A caller therefore can't tell a damaged
// file from an unknown ID, and must test the pointer before using it.
TEST(QimStockSectionCell, NoRecordWithoutAZoneOfTheID) {
    const struct {
        const char* pszText;
        const char* pszID;
    } kCases[] = {
        {kSectionZones, "NESTED"},  // not at /ProfileOfSystem/Zone
        {kSectionZones, "NONE"},
        {kSectionZones, ""},
        {"", "HQ_SHA"},
        {"<ProfileOfSystem><Zone ID=\"HQ_SHA\"", "HQ_SHA"},  // cut short
        {"<Other><Zone ID=\"HQ_SHA\" ColType=\"X\"/></Other>", "HQ_SHA"},
        {"<?xml version=\"1.0\"?><ProfileOfSystem/>", "HQ_SHA"},  // the shipped empty file
    };
    for (const auto& c : kCases) {
        // Only the first 40 characters go into the trace, enough to recognise the text. An empty
        // text is fine here, since substr accepts position 0 of an empty string.
        SCOPED_TRACE(std::string(c.pszText).substr(0, 40) + " / " + c.pszID);
        EXPECT_FALSE(QimStockSectionCell::ParseZone(c.pszText, c.pszID));
    }
}

// Asks for one ID, HK, under three successive contents of the same path. Each HomeFile lives only
// for its block, so the contents don't overlap. A result kept from the first block would show up
// as HK_RANK in the second, or as a record in the third.
TEST(QimStockSectionCell, LookupReadsTheHomeFileAnewEachTime) {
    {
        const HomeFile file("config/hqzoneinfo2.xml", kSectionZones);
        const QimStockSectionCellPtr zone = QimStockSectionCell::getStockSectionByZone("HK");
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->name(), "HK_RANK");
    }
    {
        const HomeFile file("config/hqzoneinfo2.xml",
                            "<ProfileOfSystem><Zone ID=\"HK\" ColType=\"NEW\"/></ProfileOfSystem>");
        const QimStockSectionCellPtr zone = QimStockSectionCell::getStockSectionByZone("HK");
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->name(), "NEW");
    }
    {
        // With empty content the lookup must give no record, although HK was found twice before.
        const HomeFile file("config/hqzoneinfo2.xml", "");
        EXPECT_FALSE(QimStockSectionCell::getStockSectionByZone("HK"));
    }
}

}  // namespace
