// The order form's holder accounts on sessions carrying the demo trading
// centre's customer (holder rows as the trade login keeps them), a trade
// core with the centre's market rules, and holdings answers in the
// centre's 1114 form: the offered lists, the automatic choice, the account
// of a code's market, the holder and quantity for selling, the selectors,
// and the market change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

using tradecore_test::Answer;

class HolderFormTest : public OrderFormTest {
protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        const std::string home = m_home.Home();
        std::filesystem::create_directories(home + "jycfg");
        std::ofstream(home + "jycfg/scinfo2.ini", std::ios::binary)
            << tradingpeer::MarketRulesText();
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
        m_core->LoadSCinfo();
        ASSERT_FALSE(m_core->scinfos().empty());
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }
    void TearDown() override {
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        OrderFormTest::TearDown();
    }

    static GDInfoPtr Holder(const tradingpeer::DemoHolder& h) {
        auto g = std::make_shared<GDInfo>();
        g->gddm = h.code;
        g->zhlb = h.nKind;
        g->zjzh = h.fund == "0" ? std::string() : h.fund;
        g->xwdm = h.seat;
        g->xyjyflag = h.nCredit;
        return g;
    }
    static GDInfoPtr Extra(const std::string& code, int nKind, const std::string& fund,
                           int nCredit = 0) {
        return Holder({code, nKind, fund, nCredit, "", ""});
    }

    // A session of the demo customer as the login makes it: the ordinary
    // and credit holder lists (the Hong Kong connect rows dropped), bound
    // to the main (or the credit) fund account.
    QimTC50ClientInfoPtr Session(int nCredit, int32_t nSession = 1) {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = nSession;
        ZHInfo main;
        main.account = nCredit == 1 ? Credit() : Main();
        main.xyjyflag = nCredit;
        client->setMainzjzh(main);
        client->curptzjzh = Main();
        client->curxyzjzh = Credit();
        for (const tradingpeer::DemoHolder& h : customer.holders) {
            if (h.nKind == 40 || h.nKind == 41) continue;
            (h.nCredit == 1 ? client->xygdinfo : client->gdinfo)->push_back(Holder(h));
        }
        return client;
    }
    QimTC50ClientInfoPtr Activate(int nCredit) {
        QimTC50ClientInfoPtr client = Session(nCredit);
        EXPECT_TRUE(m_core->AddClient(client));
        return client;
    }

    const std::string& Main() const { return customer.funds[0].account; }
    const std::string& Credit() const { return customer.funds[2].account; }
    // Holder rows of the customer: ordinary Shanghai, the Shenzhen row of
    // the main fund account, the second Shenzhen holder, credit Shenzhen.
    const tradingpeer::DemoHolder& Sh() const { return customer.holders[1]; }
    const tradingpeer::DemoHolder& Sz() const { return customer.holders[5]; }
    const tradingpeer::DemoHolder& Sz2() const { return customer.holders[6]; }
    const tradingpeer::DemoHolder& SzCredit() const { return customer.holders[2]; }

    // The offered lists hold copies of the session's records: the same
    // account is the same code, kind and credit flag.
    static std::string Id(const GDInfoPtr& p) {
        if (!p) return "none";
        return p->gddm.value_or("") + "/" + std::to_string(p->zhlb) + "/" +
               std::to_string(p->xyjyflag);
    }
    // The combos of the collateral transfer's sub-form, as its rows make
    // them.
    static void MakeTransferCombos(ETradeWTView& form) {
        for (tk::TRef<CustonComboBox>* p : {&form.PTgddmCombobox, &form.HZFXCombobox}) {
            *p = tk::MakeRef<CustonComboBox>(tk::CRect(70, 0, 200, 26));
            (*p)->SetEditable(false);
            (*p)->SetDataSource(&form);
            (*p)->SetComboDelegate(&form);
        }
    }

    static std::vector<std::string> Codes(const GDInfoList& list) {
        std::vector<std::string> out;
        if (list)
            for (const GDInfoPtr& p : *list)
                out.push_back(p->gddm.value_or(""));
        return out;
    }

    // A holdings answer in the centre's 1114 form.
    static std::unique_ptr<ParseRecv> Holdings(const std::vector<std::vector<std::string>>& rows) {
        auto parsed = std::make_unique<ParseRecv>();
        parsed->parseit(Answer({{140, "证券代码"},
                                {123, "股东代码"},
                                {121, "资金账号"},
                                {173, "席位"},
                                {201, "可卖数量"}},
                               rows));
        return parsed;
    }

    const tradingpeer::DemoCustomer customer =
        tradingpeer::MakeDemoCustomer(tradingpeer::kMarketDefaultSeed);
    std::unique_ptr<QimJyCoreV2> m_core;
};

TEST_F(HolderFormTest, OfferedListsPerKind) {
    QimTC50ClientInfoPtr client = Activate(0);
    ASSERT_EQ(customer.holders[4].nKind, 41);
    // A Hong Kong connect holder and share-transfer holders of the main
    // fund account, and one of another fund account.
    client->gdinfo->push_back(Holder(customer.holders[4]));
    client->gdinfo->push_back(Extra("G12", 12, Main()));
    client->gdinfo->push_back(Extra("G13", 13, Main()));
    client->gdinfo->push_back(Extra("G38", 38, Main()));
    client->gdinfo->push_back(Extra("G14", 14, customer.funds[1].account));
    const std::string sh = Sh().code, sz = Sz().code, sz2 = Sz2().code;
    struct Case {
        int32_t ntag, type, sg;
        std::vector<std::string> offered;
    } cases[] = {
        {0, 0, 0, {sh, sz, sz2, "G12", "G13", "G38"}},  // no Hong Kong connect holder
        {1, 1, 0, {sh, sz, sz2, "G12", "G13", "G38"}},
        {0, 60, 0, {sz, sz2}},  // bond matched: Shenzhen only
        {1, 61, 0, {sz, sz2}},
        {24, 24, 4, {"G12", "G13", "G38"}},
        {24, 24, 5, {"G12", "G13", "G38"}},
        {24, 24, 2, {"G12", "G38"}},
        {24, 24, 3, {"G12", "G38"}},
        {24, 24, 0, {sh, sz, sz2, "G12", "G13", "G38"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.sg));
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type, 0, "ComboJY_Buy2", c.sg);
        ASSERT_EQ(form->m_pclient, client);
        EXPECT_EQ(Codes(form->GetMMGdInfos()), c.offered);
        // The selector shows every offered account by its short name.
        CustonComboBox* pBox = form->gddmCombobox.get();
        ASSERT_NE(pBox, nullptr);
        ASSERT_EQ(form->NumberOfItems(pBox), static_cast<int>(c.offered.size()));
        EXPECT_EQ(form->ObjectValueForItem(pBox, -1), "");
        EXPECT_EQ(form->ObjectValueForItem(pBox, static_cast<int>(c.offered.size())), "");
    }
    tk::TRef<ETradeWTView> form = Form(0, 0);
    CustonComboBox* pBox = form->gddmCombobox.get();
    EXPECT_EQ(form->ObjectValueForItem(pBox, 0), "沪A " + sh);
    EXPECT_EQ(form->ObjectValueForItem(pBox, 1), "深A " + sz);
    EXPECT_EQ(form->ObjectValueForItem(pBox, 3), "股转A G12");
    EXPECT_EQ(form->GetGdDesc(*Extra("X", 4, "")), " X");
    EXPECT_EQ(form->GetGdDesc(*Extra("X", 41, "")), "深HK X");

    // A credit form offers the credit list only.
    QimTC50ClientInfoPtr credit = Session(1, 2);
    ASSERT_TRUE(m_core->AddClient(credit));
    tk::TRef<ETradeWTView> creditForm = Form(0, 0, 1);
    EXPECT_EQ(Codes(creditForm->GetMMGdInfos()),
              (std::vector<std::string>{SzCredit().code, customer.holders[3].code}));
}

TEST_F(HolderFormTest, AutoResetGdBeforeAndAfterTheMarket) {
    QimTC50ClientInfoPtr client = Activate(0);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    auto expectAccount = [&](const std::string& code, int nKind, const std::string& title) {
        if (code.empty()) {
            EXPECT_FALSE(form->m_gdmx);
        } else {
            ASSERT_TRUE(form->m_gdmx);
            EXPECT_EQ(form->m_gdmx->gddm.value_or(""), code);
        }
        EXPECT_EQ(form->inputSave->gddm.value_or("?"), code);
        EXPECT_EQ(form->inputSave->accoutType, nKind);
        EXPECT_EQ(form->gddmCombobox->StringValue(), title);
    };
    // Market unknown: the first offered account, or the same account as
    // the current one even when it is not first.
    form->m_nsuresetcode = -1;
    form->AutoResetGd();
    expectAccount(Sh().code, 1, "沪A " + Sh().code);
    form->m_gdmx = Holder(Sz2());  // a copy: matched by code, kind and flag
    form->AutoResetGd();
    expectAccount(Sz2().code, 0, "深A " + Sz2().code);
    EXPECT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[3]));
    form->m_gdmx = Extra("NOSUCH", 0, Main());
    form->AutoResetGd();
    expectAccount(Sh().code, 1, "沪A " + Sh().code);

    // Market known: an account serving it stays, another is replaced by
    // the first that serves it.
    form->m_nsuresetcode = 1;
    form->AutoResetGd();
    expectAccount(Sh().code, 1, "沪A " + Sh().code);
    form->m_nsuresetcode = 0;
    form->AutoResetGd();
    expectAccount(Sz().code, 0, "深A " + Sz().code);
    form->m_gdmx = (*client->gdinfo)[3];
    form->AutoResetGd();
    expectAccount(Sz2().code, 0, "深A " + Sz2().code);
    form->m_nsuresetcode = 5;  // a market no account serves
    form->AutoResetGd();
    expectAccount("", 0, "");

    // A Shanghai-only session and a Shenzhen code: no account.
    client->gdinfo->erase(client->gdinfo->begin() + 2, client->gdinfo->end());
    client->gdinfo->erase(client->gdinfo->begin());
    ASSERT_EQ(Codes(form->GetMMGdInfos()), std::vector<std::string>{Sh().code});
    form->m_nsuresetcode = 0;
    form->m_gdmx = (*client->gdinfo)[0];
    form->AutoResetGd();
    expectAccount("", 0, "");

    // Without a session, or with another one active: no account.
    form->m_nsuresetcode = -1;
    form->setM_pclient(Session(0, 9));
    form->AutoResetGd();
    expectAccount("", 0, "");
    form->setM_pclient(nullptr);
    form->AutoResetGd();
    expectAccount("", 0, "");
}

TEST_F(HolderFormTest, CreditFormsNeverTakeAnOrdinaryHolder) {
    QimTC50ClientInfoPtr credit = Activate(1);
    tk::TRef<ETradeWTView> form = Form(0, 0, 1);
    ASSERT_EQ(form->m_pclient, credit);
    // The current account is an ordinary one of the credit holder's code.
    GDInfoPtr ordinary = Holder(SzCredit());
    ordinary->xyjyflag = 0;
    form->m_gdmx = ordinary;
    form->m_nsuresetcode = 0;
    form->AutoResetGd();
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(form->m_gdmx->xyjyflag, 1);
    EXPECT_EQ(Id(form->m_gdmx), Id((*credit->xygdinfo)[0]));
    // The account of a Shenzhen code's market with the credit flag.
    GDInfoPtr chosen = form->AutoChangeGddm(ordinary, "000001", 1, 0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->xyjyflag, 1);
    EXPECT_EQ(chosen->gddm.value_or(""), SzCredit().code);
}

TEST_F(HolderFormTest, AccountOfACodesMarket) {
    QimTC50ClientInfoPtr client = Activate(0);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    const GDInfoPtr sz = (*client->gdinfo)[0];  // the first ordinary kind 0
    const GDInfoPtr sh = (*client->gdinfo)[1];
    struct Case {
        GDInfoPtr current;
        const char* code;
        uint8_t xyflag;
        int32_t setcode;
        GDInfoPtr expected;
    } cases[] = {
        {sh, "000001", 0, 0, sz},  // a Shenzhen code: the first Shenzhen account
        {sz, "600000", 0, 1, sh},  // and back
        {sh, "600000", 0, 1, sh},  // already fitting
        {nullptr, "600000", 0, 1, sh},
        {sh, "159915", 0, 2, sh},                      // a code of no account kind: unchanged
        {sh, "000001", 1, 0, (*client->xygdinfo)[0]},  // the credit list's first
    };
    ASSERT_EQ(form->GetScNoZS_FromCode("159915", 2), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Id(form->AutoChangeGddm(c.current, c.code, c.xyflag, c.setcode)), Id(c.expected));
    }
    client->xygdinfo->clear();
    EXPECT_EQ(form->AutoChangeGddm(sh, "000001", 1, 0), nullptr);  // none of the kind
    // Not the active session: unchanged.
    form->setM_pclient(Session(0, 7));
    EXPECT_EQ(form->AutoChangeGddm(sh, "000001", 0, 0), sh);
}

TEST_F(HolderFormTest, HolderForSellingAndSellableQuantity) {
    Activate(0);
    tk::TRef<ETradeWTView> form = Form(1, 1);
    const std::string code = "000002", fund = Main();
    auto holdings = Holdings({
        {"000001", "H0", fund, "S1", "900"},
        {code, "H1", fund, "S1", "0"},
        {code, "H2", fund, "S1", "300"},
        {code, "H3", "－", "－", "－"},
        {code, "H4", "", "", "abc"},
        {code, "H5", "OTHER", "S9", "700"},
        {code, "H5", fund, "S1", "500"},
        {code, "H6", fund, "", "-5"},
    });
    ASSERT_TRUE(holdings->bsucflag);
    struct GfCase {
        const char* preferred;
        const char* expected;
    } gf[] = {
        {"H1", "H2"},                // H1 has nothing sellable
        {"H2", "H2"}, {"H3", "H2"},  // "－" never counts
        {"H5", "H5"}, {"", "H2"},   {"H6", "H2"}, {"NONE", "H2"},
    };
    for (const GfCase& c : gf) {
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(form->GetGfGddm(*holdings, code, c.preferred), c.expected);
    }
    EXPECT_EQ(form->GetGfGddm(*holdings, "999999", ""), "");

    struct KmslCase {
        const char *holder, *seat, *fund;
        int64_t expected;
    } kmsl[] = {
        {"H2", "S1", fund.c_str(), 300},
        {"H2", "", "", 300},              // empty given seat and fund match every row
        {"H2", "S2", fund.c_str(), 0},    // another seat
        {"H3", "S2", "X", 0},             // "－" cells match, the quantity is "0"
        {"H4", "S7", "X", 0},             // empty cells match; not a number
        {"H5", "S1", fund.c_str(), 500},  // the first row of another fund account skipped
        {"H5", "", "", 700},              // the first taken row
        {"H5", "S9", "", 700},
        {"H1", "S1", fund.c_str(), 0},
        {"NONE", "", "", 0},
    };
    for (const KmslCase& c : kmsl) {
        SCOPED_TRACE(std::string(c.holder) + "/" + c.seat + "/" + c.fund);
        EXPECT_EQ(form->GetKmsl(*holdings, code, c.holder, c.seat, c.fund), c.expected);
    }

    // Failed, empty and row-less answers.
    ParseRecv none;
    EXPECT_EQ(form->GetGfGddm(none, code, "H2"), "");
    EXPECT_EQ(form->GetKmsl(none, code, "H2", "", ""), 0);
    auto empty = Holdings({});
    EXPECT_EQ(form->GetGfGddm(*empty, code, ""), "");
    EXPECT_EQ(form->GetKmsl(*empty, code, "H2", "", ""), 0);
    ParseRecv failed;
    failed.parseit(Answer({{140, "证券代码"}, {123, "股东代码"}, {201, "可卖数量"}},
                          {{code, "H2", "300"}}, -1, "失败"));
    EXPECT_EQ(form->GetGfGddm(failed, code, ""), "");
    EXPECT_EQ(form->GetKmsl(failed, code, "H2", "", ""), 0);
    // An answer without the seat and fund columns.
    ParseRecv narrow;
    narrow.parseit(
        Answer({{140, "证券代码"}, {123, "股东代码"}, {201, "可卖数量"}}, {{code, "H2", "300"}}));
    EXPECT_EQ(form->GetKmsl(narrow, code, "H2", "S1", fund), 300);
}

TEST_F(HolderFormTest, HoldingsOfTheDemoCustomer) {
    Activate(0);
    tk::TRef<ETradeWTView> form = Form(1, 1);
    std::vector<std::vector<std::string>> rows;
    for (const tradingpeer::DemoPosition& p : customer.positions)
        if (p.nCredit == 0)
            rows.push_back(
                {p.code, p.holder, p.fund, p.seat, p.bFrozen ? "－" : std::to_string(p.nSellable)});
    auto holdings = Holdings(rows);
    ASSERT_TRUE(holdings->bsucflag);
    // The security held under both Shenzhen holders, nothing sellable under
    // the first: the holder for selling is the second.
    bool bPair = false;
    for (const tradingpeer::DemoPosition& p : customer.positions) {
        if (p.nCredit != 0) continue;
        SCOPED_TRACE(p.code + " " + p.holder);
        EXPECT_EQ(form->GetKmsl(*holdings, p.code, p.holder, p.seat, p.fund),
                  p.bFrozen ? 0 : p.nSellable);
        if (p.holder == Sz2().code && p.nSellable > 0) {
            bPair = true;
            EXPECT_EQ(form->GetGfGddm(*holdings, p.code, Sz().code), Sz2().code);
        }
        if (p.bFrozen) {
            EXPECT_NE(form->GetGfGddm(*holdings, p.code, p.holder), p.holder);
        }
    }
    EXPECT_TRUE(bPair);
}

TEST_F(HolderFormTest, HolderSelection) {
    QimTC50ClientInfoPtr client = Activate(0);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    CustonComboBox* pBox = form->gddmCombobox.get();
    form->m_nsuresetcode = -1;
    form->AutoResetGd();
    pBox->SelectItemAtIndex(2);
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[3]));
    EXPECT_EQ(form->inputSave->gddm.value_or(""), Sz2().code);
    EXPECT_EQ(pBox->StringValue(), "深A " + Sz2().code);
    // A selection without an entry: an empty title, the account kept.
    pBox->SelectItemAtIndex(-1);
    EXPECT_EQ(pBox->StringValue(), "");
    EXPECT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[3]));
    EXPECT_EQ(form->inputSave->gddm.value_or(""), Sz2().code);
}

platform::CValue Counterpart(const std::string& gddm, const std::string& xw, int nKind) {
    platform::CValue d = platform::CValue::Dictionary();
    d.Set("gddm", platform::CValue::Text(gddm));
    d.Set("xw", platform::CValue::Text(xw));
    d.Set("zhlb", platform::CValue::Text(std::to_string(nKind)));
    return d;
}

TEST_F(HolderFormTest, CollateralTransferSelectors) {
    Activate(1);
    // The ordinary holders of the customer, kinds 0, 1, 0 (and 0).
    std::vector<const tradingpeer::DemoHolder*> ordinary;
    for (const tradingpeer::DemoHolder& h : customer.holders)
        if (h.nCredit == 0 && h.nKind != 41 && h.nKind != 40) ordinary.push_back(&h);
    ASSERT_GE(ordinary.size(), 3u);
    for (const char* qsjc : {"BRKD", "QIM"}) {
        SCOPED_TRACE(qsjc);
        Broker(qsjc);
        tk::TRef<ETradeWTView> form = Form(0, 8, 1, "ComboJY_Dbphz");
        MakeTransferCombos(*form);
        for (size_t i = 0; i < 3; ++i) {
            const tradingpeer::DemoHolder& h = *ordinary[i];
            form->DBPHZptgddmarr.push_back(Counterpart(h.code, h.seat, h.nKind));
            form->DBPHZGDDMArray.push_back(std::to_string(i) + " " + h.code);
        }
        form->inputSave->accoutType = 0;
        CustonComboBox* pBox = form->PTgddmCombobox.get();
        const bool bBrkd = std::string(qsjc) == "BRKD";
        ASSERT_EQ(form->NumberOfItems(pBox), bBrkd ? 2 : 3);
        EXPECT_EQ(form->GetRealPtgdIndex(0), 0);
        EXPECT_EQ(form->GetRealPtgdIndex(1), 2);
        EXPECT_EQ(form->GetRealPtgdIndex(2), -1);
        EXPECT_EQ(form->GetRealPtgdIndex(-1), -1);
        EXPECT_EQ(form->ObjectValueForItem(pBox, 1),
                  bBrkd ? "2 " + ordinary[2]->code : "1 " + ordinary[1]->code);
        EXPECT_EQ(form->ObjectValueForItem(pBox, 3), "");
        pBox->SelectItemAtIndex(1);
        const tradingpeer::DemoHolder& stored = *ordinary[bBrkd ? 2 : 1];
        EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), stored.code);
        EXPECT_EQ(form->saveDate->DBPHZ_xw.value_or(""), stored.seat);
        EXPECT_EQ(form->saveDate->DBPHZ_zhlb.value_or(""), std::to_string(stored.nKind));
        // No entry there: nothing stored.
        form->saveDate->DBPHZ_ptgddm = "KEPT";
        pBox->SelectItemAtIndex(-1);
        EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "KEPT");
        if (bBrkd) {
            form->inputSave->accoutType = 1;
            EXPECT_EQ(form->NumberOfItems(pBox), 1);
            EXPECT_EQ(form->ObjectValueForItem(pBox, 0), "1 " + ordinary[1]->code);
        }

        // The transfer direction: two entries; a choice sets the direction.
        ASSERT_TRUE(form->HZFXCombobox);
        EXPECT_EQ(form->NumberOfItems(form->HZFXCombobox.get()), 2);
        form->HZFXCombobox->SelectItemAtIndex(1);
        EXPECT_EQ(form->m_nHZFX, 1);
        form->HZFXCombobox->SelectItemAtIndex(-1);
        EXPECT_EQ(form->m_nHZFX, 1);
    }
}

// The hosting page's messages.
class PageRecorder : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

TEST_F(HolderFormTest, MarketChangeRechoosesTheHolder) {
    QimTC50ClientInfoPtr client = Activate(0);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    PageRecorder page;
    form->setVcdelegate(&page);
    form->m_nsuresetcode = -1;
    form->AutoResetGd();
    ASSERT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[1]));  // Shanghai
    form->setM_strzqdm("000001");
    form->setM_strzqmc("名称");
    form->m_setcode = 1;
    form->m_nsjwtfsdm = 3;  // a market-order method: the price goes
    form->gppriceText->SetStringValue("10.00");
    form->m_bOnlyRunOne = false;

    form->OnUpdateSetCode(0, false);  // not settled: the market stays unknown
    EXPECT_EQ(form->m_nsuresetcode, -1);
    EXPECT_EQ(form->m_nlastsetcode, 1);
    EXPECT_EQ(form->m_setcode, 0);
    EXPECT_EQ(form->gppriceText->StringValue(), "");
    EXPECT_TRUE(form->m_bOnlyRunOne);
    EXPECT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[0]));  // the first Shenzhen account
    EXPECT_EQ(form->inputSave->gddm.value_or(""), customer.holders[0].code);
    EXPECT_EQ(form->inputSave->accoutType, 0);
    EXPECT_EQ(form->gddmCombobox->StringValue(), "深A " + customer.holders[0].code);
    // The page follows the security, then (the market having a rule for
    // the code) takes the limits of the bid/ask panel.
    ASSERT_EQ(page.messages.size(), 2u);
    const platform::CValue& msg = page.messages[0];
    EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "GGVIEW");
    EXPECT_EQ(msg.Get("PARAM0").Get("ZQCODE").AsText(), "000001");
    EXPECT_EQ(msg.Get("PARAM0").Get("ZQNAME").AsText(), "名称");
    EXPECT_EQ(msg.Get("PARAM0").Get("SETCODE").AsText(), "0");
    EXPECT_EQ(msg.Get("PARAM0").Get("ZQSETCODE").AsText(), "0");
    EXPECT_EQ(page.messages[1].Get("MSGTYPE").AsText(), "MMP_ZDX");
    EXPECT_EQ(page.messages[1].Get("PARAM0").Get("ZQCODE").AsText(), "000001");
    EXPECT_EQ(page.messages[1].Get("PARAM0").Get("ZQSETCODE").AsText(), "0");

    // Settled, back to Shanghai; a limit order keeps its price.
    form->m_nsjwtfsdm = 0;
    form->gppriceText->SetStringValue("10.00");
    form->setM_strzqdm("600000");
    form->OnUpdateSetCode3(1, true);
    EXPECT_EQ(form->m_nsuresetcode, 1);
    EXPECT_EQ(Id(form->m_gdmx), Id((*client->gdinfo)[1]));
    EXPECT_EQ(form->inputSave->accoutType, 1);
    EXPECT_EQ(form->gppriceText->StringValue(), "10.00");
}

TEST_F(HolderFormTest, MarketChangeMatchesTheCounterpartHolder) {
    QimTC50ClientInfoPtr credit = Activate(1);
    tk::TRef<ETradeWTView> form = Form(0, 8, 1, "ComboJY_Dbphz");
    MakeTransferCombos(*form);
    std::vector<const tradingpeer::DemoHolder*> ordinary;
    for (const tradingpeer::DemoHolder& h : customer.holders)
        if (h.nCredit == 0 && h.nKind != 41) ordinary.push_back(&h);
    for (size_t i = 0; i < 3; ++i) {
        form->DBPHZptgddmarr.push_back(
            Counterpart(ordinary[i]->code, ordinary[i]->seat, ordinary[i]->nKind));
        form->DBPHZGDDMArray.push_back("T" + std::to_string(i));
    }
    form->setM_strzqdm("600000");
    form->OnUpdateSetCode2(1, true);
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(Id(form->m_gdmx), Id((*credit->xygdinfo)[1]));  // credit Shanghai
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), ordinary[1]->code);
    EXPECT_EQ(form->saveDate->DBPHZ_xw.value_or(""), ordinary[1]->seat);
    EXPECT_EQ(form->saveDate->DBPHZ_zhlb.value_or(""), "1");
    EXPECT_EQ(form->PTgddmCombobox->StringValue(), "T1");

    // No counterpart of the kind: nothing stored, the box unchanged.
    form->DBPHZptgddmarr.erase(form->DBPHZptgddmarr.begin() + 1);
    form->DBPHZGDDMArray.erase(form->DBPHZGDDMArray.begin() + 1);
    form->saveDate->DBPHZ_ptgddm = "KEPT";
    form->OnUpdateSetCode2(1, true);
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "KEPT");
    EXPECT_EQ(form->PTgddmCombobox->StringValue(), "T1");
    // Shenzhen: the first kind-0 counterpart.
    form->setM_strzqdm("000001");
    form->OnUpdateSetCode2(0, true);
    EXPECT_EQ(Id(form->m_gdmx), Id((*credit->xygdinfo)[0]));
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), ordinary[0]->code);
    EXPECT_EQ(form->PTgddmCombobox->StringValue(), "T0");
}

TEST_F(HolderFormTest, MarketChangeReadsTheMarketRule) {
    Activate(0);
    const std::string shBond = tradingpeer::CentreBonds()[0].code;
    const std::string szBond = tradingpeer::CentreBonds()[1].code;
    struct Case {
        std::string code;
        int32_t setcode;
        bool bBuy;
    } cases[] = {
        {"600000", 1, true},
        {"000001", 0, true},
        {shBond, 1, true},
        {szBond, 0, false},
        {tradingpeer::kPledgeCode, 1, true},
        {tradingpeer::kPledgeCode, 1, false},
        {"090001", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + "/" + std::to_string(c.setcode));
        const tradingpeer::DemoRule* pRule = tradingpeer::FindDemoRule(c.code, c.setcode);
        tk::TRef<ETradeWTView> form = Form(c.bBuy ? 0 : 1, c.bBuy ? 0 : 1);
        form->setM_strzqdm(c.code);
        form->m_xsflag = 7;
        form->m_bolhg = form->m_bzyck = true;
        form->OnUpdateSetCode(c.setcode, true);
        if (pRule == nullptr) {  // no rule: decimals, bond and pledge flags alone
            EXPECT_EQ(form->m_xsflag, 7);
            EXPECT_FALSE(form->m_bolhg);
            EXPECT_TRUE(form->m_bzyck);
            continue;
        }
        EXPECT_EQ(form->m_xsflag, pRule->nDecimals);
        EXPECT_EQ(form->m_bsurexsflag, std::string(pRule->pszPrefix) == c.code);
        const bool bPledge = c.setcode == 1 && c.code == tradingpeer::kPledgeCode;
        EXPECT_EQ(form->m_bolzq, pRule->nBond >= 0);
        EXPECT_EQ(form->m_bzyck, bPledge && c.bBuy);
        EXPECT_EQ(form->m_bzyrk, bPledge && !c.bBuy);
        EXPECT_EQ(form->m_bolhg, pRule->nBond == 3 || bPledge);
        // The unit: 0 for a stock, 2 or 1 for a bond by the market's unit.
        tk::TRef<ETradeWTView> probe = Form(0, 0);
        const int32_t g = probe->UpdateGzdwFromStrDw("", c.setcode);
        int32_t nUnit = 0;
        if (form->m_bolzq || bPledge) nUnit = g == 0 ? 2 : 1;
        if (g >= 0) {
            EXPECT_EQ(form->m_ngzdw, nUnit);
        }

        // Settled decimals stay.
        form->m_xsflag = 7;
        form->m_bsurexsflag = true;
        form->OnUpdateSetCode2(c.setcode, true);
        EXPECT_EQ(form->m_xsflag, 7);
    }
}

TEST_F(HolderFormTest, MarketChangeBoardFlagsAndPriceMethods) {
    Activate(0);
    struct Case {
        std::string qsjc;
        int32_t ntag;
        bool bRebuilt;
    } cases[] = {{"QIM", 0, true},
                 {"QIM", 1, true},
                 {"BRKD", 0, false},
                 {"QIM", 27, false},
                 {"QIM", 28, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qsjc + "/" + std::to_string(c.ntag));
        Broker(c.qsjc);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.ntag == 1 || c.ntag == 28 ? 1 : 0);
        form->m_szsjwtfsmc.clear();
        form->m_shsjwtfsmc.clear();
        form->setM_strzqdm("600000");
        form->OnUpdateSetCode2(1, true);
        EXPECT_EQ(!form->m_szsjwtfsmc.empty(), c.bRebuilt);
    }
    Broker("QIM");
    // The board flags follow the hub's breed of the code; the last STAR
    // flag is kept; a STAR or growth-board security is neither a bond nor
    // a repurchase.
    QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
    struct Board {
        const char* code;
        int32_t setcode;
        bool bKcb, bCyb, bKzz, bMain;
    } boards[] = {{"600000", 1, false, false, false, true},
                  {"688001", 1, true, false, false, false},
                  {"300750", 0, false, true, false, false},
                  {"123001", 0, false, false, true, false}};
    for (const Board& b : boards) {
        const char* code = b.code;
        const int32_t setcode = b.setcode;
        SCOPED_TRACE(code);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->setBkcbflag(true);
        form->setM_strzqdm(code);
        form->OnUpdateSetCode2(setcode, true);
        EXPECT_TRUE(form->m_blastkcbflag);
        const std::string breed(pHub->GetBreedTypeStr3(static_cast<int16_t>(setcode), code));
        const std::string type(pHub->GetZqTypeStr4(static_cast<int16_t>(setcode), code));
        EXPECT_EQ(form->bkcbflag, breed == "KCB");
        EXPECT_EQ(form->bcybflag, breed == "CYB");
        EXPECT_EQ(form->bkzzflag, type == "KZZ");
        EXPECT_EQ(form->bbjagflag, breed == "BZAG");
        EXPECT_EQ(form->bmainbzzflag, breed == "AGG");
        if (breed == "KCB" || breed == "CYB") {
            EXPECT_FALSE(form->m_bolzq);
            EXPECT_FALSE(form->m_bolhg);
        }
        EXPECT_EQ(form->bkcbflag, b.bKcb);
        EXPECT_EQ(form->bcybflag, b.bCyb);
        EXPECT_EQ(form->bkzzflag, b.bKzz);
        EXPECT_EQ(form->bmainbzzflag, b.bMain);
    }
}

TEST_F(HolderFormTest, SetCodeFromZhlb) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, 1},   {2, 0},  {3, 1},
                                                 {4, 0},   {5, 1},   {6, -1}, {12, -1},
                                                 {41, -1}, {-1, -1}, {-2, -1}};
    for (const auto& [zhlb, setcode] : cases)
        EXPECT_EQ(form->GetSetCodeFromZhlb(zhlb), setcode) << zhlb;
}

}  // namespace
