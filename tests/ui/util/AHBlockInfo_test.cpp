#include "ui/util/AHBlockInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace {

using Partner = AHBlockInfo::Partner;

class AHPairs : public ::testing::Test {
protected:
    void WriteFile(const std::string& text) {
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
        ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "config/ahblock.xml", text));
    }
    void TearDown() override { AHBlockInfo::sharedInstance().initXML(); }  // empty again
    ScratchHome home;
};

TEST_F(AHPairs, PairsInFileOrderLookedUpByExactCode) {
    WriteFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<profileOfsystem><Classification>
  <ITEM HKcode="00939" HKsetcode="31" ABcode="601939" ABsetcode="1" name="建设银行"/>
  <ITEM HKcode="01398" HKsetcode="31" ABcode="601398" ABsetcode=""/>
  <ITEM HKcode="00998" HKsetcode="31" ABcode="601998"/>
  <ITEM HKcode="00939" HKsetcode="32" ABcode="900939" ABsetcode="2"/>
  <ITEM HKcode="02600" HKsetcode="31" ABcode="601939" ABsetcode="9"/>
</Classification><Other><ITEM HKcode="1" HKsetcode="1" ABcode="1" ABsetcode="1"/></Other>
</profileOfsystem>)");
    AHBlockInfo& info = AHBlockInfo::sharedInstance();
    EXPECT_EQ(&info, &AHBlockInfo::sharedInstance());
    info.initXML();
    ASSERT_EQ(info.ahInfo().size(), 3u);  // an empty or missing market is no pair
    EXPECT_EQ(info.ahInfo()[0], (AHBlockInfo::Pair{"00939", "31", "601939", "1"}));

    struct Case {
        const char* pszCode;
        bool bHongKong;  // GetABStock (by Hong Kong code) rather than GetHStock
        std::optional<Partner> expected;
    };
    const Case cases[] = {
        {"601939", false, Partner{"00939", "31"}},  // the first of two pairs
        {"00939", true, Partner{"601939", "1"}},
        {"939", true, std::nullopt},     // exact texts: no leading zeros dropped
        {"601939", true, std::nullopt},  // a mainland code is no Hong Kong code
        {"00939", false, std::nullopt},
        {"601398", false, std::nullopt},  // skipped pair
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The market number is not compared.
        auto found = c.bHongKong ? info.GetABStock(c.pszCode, 99) : info.GetHStock(c.pszCode, 99);
        EXPECT_EQ(found, c.expected) << c.pszCode << (c.bHongKong ? " as Hong Kong code" : "");
    }
}

TEST_F(AHPairs, MissingOrBrokenFileGivesNoPairs) {
    AHBlockInfo& info = AHBlockInfo::sharedInstance();
    info.initXML();
    EXPECT_TRUE(info.ahInfo().empty());
    WriteFile("<profileOfsystem><Classification><ITEM HKcode=\"1\"");
    info.initXML();
    EXPECT_TRUE(info.ahInfo().empty());
    EXPECT_FALSE(info.GetHStock("1", 0));
}

}  // namespace
