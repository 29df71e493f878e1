// The market rules over the fixtures, the keyed archive and the shipped
// rules against the generated market of quote_peer.
#include <gtest/gtest.h>

#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/trade/core/TradeCoreFixture.h"

namespace {

using quotepeer::MarketSecurity;
using quotepeer::MarketWalk;
using tradecore_test::Fixture;
using tradecore_test::TradeCoreTest;

class MarketsTest : public TradeCoreTest {
protected:
    std::unique_ptr<QimJyCoreV2> Load(const std::string& text, bool* pLoaded) {
        WriteHome("jycfg/scinfo2.ini", text);
        auto core = MakeCore();
        *pLoaded = core->LoadSCinfoFile();
        return core;
    }
};

TEST_F(MarketsTest, RecordsAsTheCountAndKeysGiveThem) {
    bool bLoaded = false;
    auto core = Load(Fixture("rules_three.ini"), &bLoaded);
    ASSERT_TRUE(bLoaded);
    // Three keys of three: three records; the fourth key is ignored.
    ASSERT_EQ(core->scinfos().size(), 3u);
    const ScStrucInfo& first = *core->scinfos()[0];
    EXPECT_EQ(first.setcode, 0);
    EXPECT_EQ(first.zqdm, "00");
    EXPECT_EQ(first.lbname, "A股");
    EXPECT_EQ(first.nxsflag, 2);
    EXPECT_EQ(first.ngzbz, -1);
    EXPECT_EQ(first.nsbxx, 100);
    EXPECT_EQ(first.nsbsx, 1000000);
    EXPECT_FLOAT_EQ(first.fyj, 0.1f);
    EXPECT_FLOAT_EQ(first.fqbj, 0.2f);
    EXPECT_EQ(first.mcgz, "深A");
    EXPECT_EQ(core->scinfos()[1]->zqdm, "60");          // spaces removed
    EXPECT_EQ(core->scinfos()[2]->mcgz, std::nullopt);  // last field unclosed
    EXPECT_EQ(core->scinfos()[2]->lbname, "主板");

    // Keys 1 and 2 of a count of 3: record 2 is not added.
    core = Load(Fixture("rules_gap.ini"), &bLoaded);
    ASSERT_TRUE(bLoaded);
    ASSERT_EQ(core->scinfos().size(), 1u);
    EXPECT_EQ(core->scinfos()[0]->zqdm, "00");

    // A failed load keeps the earlier rules.
    struct Case {
        const char* pszWhat;
        std::string text;
    } cases[] = {
        {"count 0", Fixture("rules_zero.ini")},
        {"no count", "SC_0001=1,60,\n"},
        {"no first key", "SC_NUM=2\nSC_0002=1,60,\n"},
        {"negative", "SC_NUM=-1\nSC_0001=1,60,\n"},
    };
    for (const Case& c : cases) {
        WriteHome("jycfg/scinfo2.ini", c.text);
        EXPECT_FALSE(core->LoadSCinfoFile()) << c.pszWhat;
        EXPECT_EQ(core->scinfos().size(), 1u) << c.pszWhat;
    }
}

TEST_F(MarketsTest, LookUpsByLongestPrefixAndByName) {
    bool bLoaded = false;
    auto core = Load(Fixture("rules_three.ini"), &bLoaded);
    ASSERT_TRUE(bLoaded);
    struct Case {
        const char* pszCode;
        int32_t nSetcode;
        int32_t nIndex;
    } cases[] = {
        {"600000", 1, 1},                      // 60 beats 6
        {"601318", 1, 1},  {"688001", 1, 2},   // only 6
        {"510050", 1, -1}, {"000001", 1, -1},  // market 0's rule
        {"000001", 0, 0},  {"000001", -1, 0},  // any market
        {"600000", -1, 1}, {"", 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core->GetNowSC(c.pszCode, c.nSetcode), c.nIndex)
            << c.pszCode << "/" << c.nSetcode;
    }
    EXPECT_EQ(core->GetScStructInfo("600000", 1), core->scinfos()[1]);
    EXPECT_EQ(core->GetScStructInfo("510050", 1), nullptr);

    core = Load(Fixture("rules_ties.ini"), &bLoaded);
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(core->GetNowSC("600001", 1), 0);  // equal prefixes: the first
    EXPECT_EQ(core->GetScStructInfoByName("600001", "某ETF联接", 1), core->scinfos()[1]);
    EXPECT_EQ(core->GetScStructInfoByName("600001", "某银行", 1), core->scinfos()[0]);
    EXPECT_EQ(core->GetScStructInfoByName("300001", "某创业", 0), core->scinfos()[3]);
    EXPECT_EQ(core->GetScStructInfoByName("600001", "x", -1), nullptr);  // no wildcard
    EXPECT_EQ(core->GetScStructInfoByName("", "x", 1), nullptr);
    EXPECT_EQ(core->GetScStructInfoByName("600001", "", 1), nullptr);
}

TEST(ScStrucInfo, KeyedArchiveRoundTrip) {
    ScStrucInfo info;
    info.setcode = 1;
    info.nsbsx = 100000;
    info.fyj = 0.25f;
    info.zqdm = "688";
    info.mcgz = "科创";
    const platform::CValue archive = info.Encode();
    EXPECT_EQ(archive.Get("ScStrucInfosetcode").AsInteger(), 1);
    EXPECT_EQ(archive.Get("ScStrucInfomcgz").AsText(), "科创");
    EXPECT_EQ(archive.Find("ScStrucInfolbname"), nullptr);
    const ScStrucInfo back = ScStrucInfo::Decode(archive);
    EXPECT_EQ(back.setcode, 1);
    EXPECT_EQ(back.nsbsx, 100000);
    EXPECT_FLOAT_EQ(back.fyj, 0.25f);
    EXPECT_EQ(back.zqdm, "688");
    EXPECT_EQ(back.lbname, std::nullopt);
    const ScStrucInfo empty = ScStrucInfo::Decode(platform::CValue::Dictionary());
    EXPECT_EQ(empty.nsbsx, 0);
    EXPECT_EQ(empty.zqdm, std::nullopt);
    // A deep copy is independent.
    auto copy = info.Copy();
    copy->zqdm = "60";
    EXPECT_EQ(info.zqdm, "688");
}

TEST_F(MarketsTest, ShippedRulesCoverTheGeneratedMarket) {
    bool bLoaded = false;
    auto core = Load(tradecore_test::ReadFile(QIM_SOURCE_ROOT "/resources/home/jycfg/scinfo2.ini"),
                     &bLoaded);
    ASSERT_TRUE(bLoaded);
    const MarketWalk market(20261217, 2000);
    size_t nChecked = 0;
    for (const MarketSecurity& s : market.Securities()) {
        if (s.bIndex) continue;
        const ScStrucInfoPtr rule = core->GetScStructInfo(s.code.c_str(), s.nMarket);
        ASSERT_TRUE(rule) << s.nMarket << " " << s.code;
        const std::string board = s.nMarket == 1 ? (s.code.starts_with("688") ? "688" : "60")
                                  : s.code.starts_with("30") ? "30"
                                                             : "00";
        EXPECT_EQ(rule->zqdm, board) << s.code;
        EXPECT_EQ(rule->nbz, 0);
        EXPECT_EQ(rule->nxsflag, 2);
        ++nChecked;
    }
    EXPECT_GT(nChecked, 100u);
    // A few of today's boards beyond the generated market.
    struct Case {
        const char* pszCode;
        int32_t nSetcode;
        int32_t nXs;
        int32_t nGz;
        int32_t nBz;
    } cases[] = {
        {"688981", 1, 2, -1, 0}, {"510300", 1, 3, -1, 0}, {"204001", 1, 3, 3, 0},
        {"131810", 0, 3, 3, 0},  {"900901", 1, 3, -1, 1}, {"200002", 0, 2, -1, 2},
        {"830799", 2, 2, -1, 0}, {"920001", 2, 2, -1, 0}, {"128001", 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        const ScStrucInfoPtr rule = core->GetScStructInfo(c.pszCode, c.nSetcode);
        ASSERT_TRUE(rule) << c.pszCode;
        EXPECT_EQ(rule->nxsflag, c.nXs) << c.pszCode;
        EXPECT_EQ(rule->ngzbz, c.nGz) << c.pszCode;
        EXPECT_EQ(rule->nbz, c.nBz) << c.pszCode;
    }
}

}  // namespace
