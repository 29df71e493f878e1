// The standard trading requests: the field order and the account block of
// each builder, read back from the written data set; the session key.
#include <gtest/gtest.h>

#include "tests/trade/core/TradeCoreFixture.h"
#include "ui/util/IXCommon.h"

namespace {

using tradecore_test::TradeCoreTest;

// The written request as (field, value) pairs in field order.
using Fields = std::vector<std::pair<int64_t, std::string>>;

Fields Written(IXCommon* pRequest) {
    Fields fields;
    if (pRequest == nullptr) return fields;
    pRequest->AddEOL();
    pRequest->SetEOR();
    const OptText text = pRequest->GetIXStr(TextEncoding::kUtf8);
    if (!text) return fields;
    IXCommon back;
    if (back.ReadInitIXStr("0", text->substr(0, text->find('\0'))) != 1) return fields;
    back.MoveToFirst();
    for (int64_t i = 0; i < back.GetFieldNum(); ++i) {
        const int64_t nId = back.GetFieldIDAt(i);
        fields.emplace_back(nId,
                            back.GetItemValue2(nId, 0, TextEncoding::kUtf8, 4096).value_or(""));
    }
    return fields;
}

// The block between 134 and the terminal tag.
Fields Block(const Fields& all) {
    Fields block;
    for (size_t i = 2; i + 3 < all.size(); ++i)
        block.push_back(all[i]);
    return block;
}

class RequestsTest : public TradeCoreTest {
protected:
    void SetUp() override {
        core = MakeCore();
        client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = 3001;
        client->qsid = 999;
        client->inputsave.account = "1001";
        client->inputsave.setPassword("p&w=1%x");
        client->inputsave.hostType = 0;
        client->inputsave.accoutType = 8;
        client->inputsave.virtualbranchId = "7";
        ZHInfo khh;
        khh.account = "1001";
        khh.wtfs = 32;
        client->setKhh(khh);
        ZHInfo main;
        main.account = "Z1";
        client->setMainzjzh(main);
        client->curptzjzh = "Z1";
        ASSERT_TRUE(core->AddClient(client));
    }
    GDInfoPtr Holder(const char* pszCode, int32_t nKind, const char* pszFund) {
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = pszCode;
        gd->zhlb = nKind;
        gd->zjzh = pszFund;
        client->gdinfo->push_back(gd);
        return gd;
    }
    std::unique_ptr<QimJyCoreV2> core;
    QimTC50ClientInfoPtr client;
};

TEST_F(RequestsTest, StandardFieldsInOrder) {
    Holder("S1", 0, "Z1");
    const Fields all = Written(core->Create5XCommon(3001, 0).get());
    // Without a bridge the machine flag is the bridge's default 3: 1235.
    const Fields expected = {
        {120, "1001"}, {134, "p&w=1%x"}, {123, "S1"}, {125, "0"},
        {121, "Z1"},   {1235, "verav"},  {110, "32"}, {361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,"}};
    EXPECT_EQ(all, expected);
    // Form 3: no account block.
    const Fields three = Written(core->Create5XCommon3(3001).get());
    ASSERT_EQ(three.size(), 5u);
    EXPECT_EQ(three[2].first, 1235);
    // No client of that session: nothing.
    EXPECT_EQ(core->Create5XCommon(3002, 0), nullptr);
    EXPECT_EQ(core->Create5XCommon6(3002, 0, 1), nullptr);
}

TEST_F(RequestsTest, AccountBlocksOfEveryForm) {
    struct Case {
        const char* pszWhat;
        std::function<void()> setUp;
        std::function<std::unique_ptr<IXCommon>()> build;
        Fields block;
    } cases[] = {
        {"no cur",
         [&] { client->curptzjzh = "none"; },
         [&] { return core->Create5XCommon(3001, 0); },
         {}},
        {"empty list", [] {}, [&] { return core->Create5XCommon(3001, 0); }, {{121, "Z1"}}},
        {"matching holder",
         [&] {
             Holder("A", 1, "");
             Holder("B", 0, "Z1");
         },
         [&] { return core->Create5XCommon(3001, 0); },
         {{123, "B"}, {125, "0"}, {121, "Z1"}}},
        {"first holder without a fund account of its own",
         [&] {
             ZHInfo sub;
             sub.account = "Z2";
             client->subzjzh->push_back(sub.Copy());
             Holder("C", 1, "Z2");  // the sub account's: not counted
             Holder("D", 0, "");
         },
         [&] { return core->Create5XCommon(3001, 0); },
         {{123, "D"}, {125, "0"}, {121, "Z1"}}},
        {"the sub account's holders only",
         [&] {
             ZHInfo sub;
             sub.account = "Z2";
             client->subzjzh->push_back(sub.Copy());
             client->curptzjzh = "Z2";
             Holder("D", 0, "");
         },
         [&] { return core->Create5XCommon(3001, 0); },
         {{121, "Z2"}}},
        {"fund only, matching",
         [&] { Holder("B", 0, "Z1"); },
         [&] { return core->Create5XCommon2(3001, 0); },
         {{121, "Z1"}}},
        {"form 4 by the main account's credit flag",
         [&] { Holder("B", 0, "Z1"); },
         [&] { return core->Create5XCommon4(3001); },
         {{123, "B"}, {125, "0"}, {121, "Z1"}}},
        {"form 5, first pass",
         [&] {
             Holder("X", 0, "");
             Holder("Y", 1, "Z1");
         },
         [&] { return core->Create5XCommon5(3001, 0, "Y", 1); },
         {{123, "Y"}, {125, "1"}, {121, "Z1"}}},
        {"form 5, second pass",
         [&] {
             Holder("X", 0, "");
             Holder("Y", 1, "");
         },
         [&] { return core->Create5XCommon5(3001, 0, "X", 0); },
         {{123, "X"}, {125, "0"}, {121, "Z1"}}},
        {"form 5, absent code: 121 before 123 and 125",
         [&] { Holder("X", 0, ""); },
         [&] { return core->Create5XCommon5(3001, 0, "Q", 1); },
         {{121, "Z1"}, {123, "Q"}, {125, "1"}}},
        {"form 6, absent kind",
         [&] { Holder("X", 0, "Z1"); },
         [&] { return core->Create5XCommon6(3001, 0, 41); },
         {{121, "Z1"}, {123, ""}, {125, "41"}}},
        {"form 6, kind present",
         [&] {
             Holder("X", 0, "Z1");
             Holder("H", 41, "Z1");
         },
         [&] { return core->Create5XCommon6(3001, 0, 41); },
         {{123, "H"}, {125, "41"}, {121, "Z1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        client->gdinfo->clear();
        client->subzjzh->clear();
        client->curptzjzh = "Z1";
        c.setUp();
        const Fields all = Written(c.build().get());
        ASSERT_GE(all.size(), 5u);
        EXPECT_EQ(all[0], (std::pair<int64_t, std::string>{120, "1001"}));
        EXPECT_EQ(Block(all), c.block);
    }
}

TEST_F(RequestsTest, SessionKeyAndTerminalInformation) {
    EXPECT_EQ(core->GetJYSessionKey(3001), "999_1001_0_8_7");
    EXPECT_EQ(core->GetJYSessionKey(1), std::nullopt);
    client->inputsave.hostType = -2;  // 16-bit values widened with their sign
    EXPECT_EQ(core->GetJYSessionKey(3001), "999_1001_18446744073709551614_8_7");

    // Building the terminal information never unlocks.
    core->LockTrade();
    (void)core->GetJY1292(999, 3001);
    EXPECT_TRUE(core->IsTradeLocked());
}

}  // namespace
