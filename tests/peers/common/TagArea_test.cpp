// The trading tag areas: table sizes by section count, exact round trips
// and the refusal of tables that do not describe the bytes.
#include "tests/peers/common/TagArea.h"

#include <gtest/gtest.h>

namespace {

TEST(TagAreaTest, TableGrowsInStepsOfFourSlots) {
    struct Case {
        size_t nSections;
        size_t nTable;
    };
    for (const Case& c : {Case{0, 21}, Case{4, 21}, Case{5, 41}, Case{8, 41}, Case{9, 61}}) {
        peer::TagSections sections;
        for (size_t i = 0; i < c.nSections; ++i)
            sections.push_back({static_cast<uint8_t>(i + 1), std::string(i, 'x')});
        std::string area = peer::BuildTagArea(sections);
        size_t nData = c.nSections * (c.nSections - (c.nSections ? 1 : 0)) / 2;
        EXPECT_EQ(area.size(), c.nTable + nData) << c.nSections;
        std::map<uint8_t, std::string> back;
        ASSERT_TRUE(peer::ParseTagArea(area, &back));
        EXPECT_EQ(back.size(), c.nSections);
        for (const auto& [tag, data] : sections)
            EXPECT_EQ(back[tag], data);
    }
}

TEST(TagAreaTest, RefusesTablesThatDoNotFitTheBytes) {
    std::string area = peer::BuildTagArea({{3, "abc"}, {6, "key"}});
    std::map<uint8_t, std::string> sections;
    EXPECT_FALSE(peer::ParseTagArea(area + "x", &sections));
    EXPECT_FALSE(peer::ParseTagArea(area.substr(0, area.size() - 1), &sections));
    EXPECT_FALSE(peer::ParseTagArea("", &sections));
    EXPECT_FALSE(peer::ParseTagArea(std::string(1, '\x09'), &sections));
    std::string huge = area;
    huge[2] = '\xff';  // the first length far beyond the bytes
    EXPECT_FALSE(peer::ParseTagArea(huge, &sections));
}

TEST(TagAreaTest, StoredZipHasItsRecords) {
    std::string zip = peer::StoredZip({{"a.txt", "hello"}});
    EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
    EXPECT_NE(zip.find("PK\x01\x02"), std::string::npos);
    EXPECT_EQ(zip.substr(zip.size() - 22, 4), "PK\x05\x06");
    EXPECT_NE(zip.find("hello"), std::string::npos);
}

}  // namespace
