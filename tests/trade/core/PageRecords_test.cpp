// The trade page records and the trade rule configuration.
#include <gtest/gtest.h>

#include "tests/trade/core/TradeCoreFixture.h"
#include "trade/core/QimTradeCfg.h"
#include "trade/core/TradePageRecords.h"
#include "trade/core/Tradeccf.h"

namespace {

using tradecore_test::TradeCoreTest;

TEST(Yhxxmx, ArchiveRoundTripAndCurrency) {
    Yhxxmx bank;
    EXPECT_EQ(bank.yhdm, std::nullopt);
    bank.yhdm = "01";
    bank.yhmc = "演示银行";
    bank.yhzh = "6222";
    bank.zjzh = "Z1";
    bank.nbz = 2;
    bank.nzrmmflag = 1;
    bank.nzcmmflag = 0;
    bank.nyemmflag = 1;
    const platform::CValue archive = bank.Encode();
    EXPECT_EQ(archive.Get("Yhxxmxyhmc").AsText(), "演示银行");
    EXPECT_EQ(archive.Get("Yhxxmxbz").AsInteger(), 2);
    const Yhxxmx back = Yhxxmx::Decode(archive);
    EXPECT_EQ(back.yhdm, "01");
    EXPECT_EQ(back.yhmc, "演示银行");
    EXPECT_EQ(back.yhzh, "6222");
    EXPECT_EQ(back.zjzh, "Z1");
    EXPECT_EQ(back.nbz, 2);
    EXPECT_EQ(back.nzrmmflag, 1);
    EXPECT_EQ(back.nyemmflag, 1);
    platform::CValue partial = archive;
    partial = platform::CValue::Dictionary();
    partial.Set("Yhxxmxyhdm", platform::CValue::Text("02"));
    const Yhxxmx some = Yhxxmx::Decode(partial);
    EXPECT_EQ(some.yhdm, "02");
    EXPECT_EQ(some.yhmc, std::nullopt);
    EXPECT_EQ(some.nbz, 0);
    const int32_t kBz[] = {0, 1, 2, 3};
    const char* kTexts[] = {"人民币", "美元", "港币", "人民币"};
    for (int i = 0; i < 4; ++i) {
        bank.nbz = kBz[i];
        EXPECT_EQ(bank.GetBzStr(), kTexts[i]);
    }
    auto copy = bank.Copy();
    copy->yhdm = "x";
    EXPECT_EQ(bank.yhdm, "01");
}

class DateSaveTest : public TradeCoreTest {};

TEST_F(DateSaveTest, DefaultsOnAFixedDate) {
    setenv("TZ", "UTC", 1);
    tzset();
    m_loop.Clock().SetWallMs(int64_t{1681171200} * 1000);  // 2023-04-11 00:00 UTC
    DateSave save;
    EXPECT_EQ(save.nStartDate, 20230411);
    EXPECT_EQ(save.nEndDate, 20230411);
    EXPECT_EQ(save.m_nkmslindex, -1);
    EXPECT_EQ(save.m_nzqdmindex, -1);
    EXPECT_EQ(save.m_nxgsg_xtparamindex, -1);
    EXPECT_EQ(save.xgsg_ed_sz, "0");
    EXPECT_EQ(save.xgsg_ed_szcyb, "0");
    EXPECT_EQ(save.nzdzqts, 1);
    EXPECT_EQ(save.strgddm, "");
    EXPECT_TRUE(save.arrayData.IsNull());
    save.setDBPHZ_dfmm("counter 1");
    EXPECT_EQ(save.DBPHZ_dfmm(), "counter 1");
    unsetenv("TZ");
    tzset();
}

TEST(Tradeccf, CodeListsAndPledgeCodes) {
    Tradeccf cfg;
    EXPECT_FALSE(cfg.lcgsdm);
    EXPECT_EQ(cfg.nshgzdw, 1);
    EXPECT_EQ(cfg.nLSWTJGTS, 31);
    cfg.loadTradeccf();
    EXPECT_TRUE(cfg.Islcgsdm("88"));
    EXPECT_TRUE(cfg.Islcgsdm("98"));
    EXPECT_FALSE(cfg.Islcgsdm("8"));
    EXPECT_TRUE(cfg.IsExceptLcgsdm("88"));
    EXPECT_FALSE(cfg.IsExceptLcgsdm("98"));
    struct Case {
        const char* pszCode;
        bool bPledge;
    } cases[] = {{"090001", true},  {"0912", true},    {"104001", true}, {"107999", true},
                 {"103001", false}, {"108001", false}, {"09", false},    {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(cfg.IsZyckgpdm(c.pszCode), c.bPledge) << c.pszCode;
    cfg.zyckgpdms = std::vector<std::string>{"20"};
    EXPECT_TRUE(cfg.IsZyckgpdm("2001"));
    EXPECT_EQ(cfg.GetGsType("x"), -1);
}

class TradeCfgTest : public TradeCoreTest {};

TEST_F(TradeCfgTest, PerBrokerFileOfTheCurrentBroker) {
    auto core = MakeCore();
    QimTradeCfg cfg(*core);
    // No broker list: broker 0's file.
    EXPECT_EQ(
        cfg.GetValue("TradeBase", "UseCustomIMEI", std::string("0"), platform::TextEncoding::kUtf8),
        "0");
    WriteHome("syscfg/qs0/tradecfg.ini", "[TradeBase]\r\nUseCustomIMEI=1\r\n");
    EXPECT_EQ(
        cfg.GetValue("TradeBase", "UseCustomIMEI", std::string("0"), platform::TextEncoding::kUtf8),
        "1");
    EXPECT_EQ(cfg.GetValue("TradeBase", "Missing", std::string(""), platform::TextEncoding::kUtf8),
              "");
    WriteHome("syscfg/qs999/tradecfg.ini", "[TradeBase]\r\nUseCustomIMEI=2\r\n");
    EXPECT_EQ(cfg.GetValueQs("TradeBase", "UseCustomIMEI", std::string("0"),
                             platform::TextEncoding::kUtf8, 999),
              "2");
}

}  // namespace
