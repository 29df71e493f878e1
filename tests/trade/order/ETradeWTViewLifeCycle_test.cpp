// The order form's life cycle and session binding, headless on a trade core
// with sessions of two holders each: the clearing operations as one table,
// the handed-over price surviving one lookup, the appearing rules, the
// picked IPO and collateral-transfer rows, the reverse-repurchase mark, the
// login binding, the hand-over of a security and of the page state, and
// the logout of every account.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/trade/order/OrderFormFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/WtHandOver.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

// The hosting page: the messages it was sent.
class PageDouble : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

// The order page in its collateral-transfer role: the lock-screen switches.
class DbpPageDouble : public DbpTradeDelegate {
public:
    void SwitchDbpLockScreen() override { ++nShown; }
    void SwitchDbpLockScreen2() override { ++nRemoved; }
    int nShown = 0, nRemoved = 0;
};

GDInfoPtr Holder(const std::string& code, int32_t nKind, int32_t nCredit = 0) {
    auto g = std::make_shared<GDInfo>();
    g->gddm = code;
    g->zhlb = nKind;
    g->xwdm = "S" + code.substr(0, 3);
    g->xyjyflag = nCredit;
    return g;
}

platform::CValue Row(const std::vector<std::string>& cells) {
    platform::CValue row = platform::CValue::Array();
    for (const std::string& c : cells)
        row.Append(platform::CValue::Text(c));
    return row;
}

class LifeCycleTest : public OrderFormTest {
protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        const std::string home = m_home.Home();
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }
    void TearDown() override {
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        OrderFormTest::TearDown();
    }
    // A logged-in session of the credit flag with a Shenzhen and a Shanghai
    // holder.
    QimTC50ClientInfoPtr Session(int32_t nSession, int32_t nCredit = 0,
                                 const std::string& fund = "F001") {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = nSession;
        ZHInfo main;
        main.account = fund;
        main.xyjyflag = nCredit;
        client->setMainzjzh(main);
        client->curptzjzh = fund;
        client->curxyzjzh = fund;
        GDInfoList list = nCredit != 0 ? client->xygdinfo : client->gdinfo;
        list->push_back(Holder("0" + std::to_string(nSession) + "00000001", 0, nCredit));
        list->push_back(Holder("A" + std::to_string(nSession) + "00000001", 1, nCredit));
        EXPECT_TRUE(m_core->AddClient(client));
        return client;
    }
    // Every field the clearing table names, filled.
    static void Fill(ETradeWTView& f) {
        f.gpcodeText->SetStringValue("600901");
        f.setM_strzqdm("600901");
        f.OnShowGpName("浦江实业");
        f.gppriceText->SetStringValue("10.06");
        f.gpnumText->SetStringValue("100");
        f.moneynumText->SetStringValue("5000.00");
        f.maxbuysellLabel->SetStringValue("900");
        for (std::string* p : {&f.m_strtip_jglz_buy, &f.m_strtip_jglz_sell, &f.m_strtip_xntip,
                               &f.m_strtip_jglz_buy_zczsj, &f.m_strtip_jglz_sell_zczsj,
                               &f.m_strtip_jglz_tip, &f.m_strjydw})
            *p = "tip";
        f.lastzqdm = "600901";
        f.lastgddm = "A1";
        f.lastprice = "10.06";
        f.lastkyzj = "5000";
        f.lastmaxzqdm = "600901";
        f.m_bolzq = true;
        f.fztjg = 11;
        f.fdtjg = 9;
        f.fkcbxj = 10.5F;
        f.m_nkcbxjflag = 1;
        f.fzkts = 1;
        f.m_buserselflag = true;
        f.m_bphbjshowflag = false;
        f.m_bzczflag = true;
        f.m_njglz_udunit = 5;
        f.m_fjglz_rate = 0.05F;
        f.m_bsjwtflag = true;
        f.m_nsjfsindex = 2;
        f.m_nsjwtfsdm = 1;
        f.bjfsCombobox->SetStringValue("对手方最优价格");
    }
    std::unique_ptr<QimJyCoreV2> m_core;
    PageDouble page;
};

// The clearing operations as one table: each row an action, each column an
// operation, YES where it clears.
TEST_F(LifeCycleTest, ClearingOperationsTable) {
    using Check = std::function<bool(const ETradeWTView&)>;
    struct Action {
        const char* name;
        Check cleared;
        bool all, lookup, appear, ipo;
    };
    const Action actions[] = {
        {"code field", [](auto& f) { return f.gpcodeText->StringValue().empty(); }, true, false,
         false, false},
        {"name", [](auto& f) { return f.gpnameLabel->text().empty(); }, true, true, true, false},
        {"price", [](auto& f) { return f.gppriceText->StringValue().empty(); }, true, true, true,
         false},
        {"quantity and amount",
         [](auto& f) {
             return f.gpnumText->StringValue().empty() && f.moneynumText->StringValue().empty();
         },
         true, true, true, true},
        {"maximum", [](auto& f) { return f.maxbuysellLabel->StringValue().empty(); }, true, true,
         true, true},
        {"tips and unit",
         [](auto& f) { return f.m_strtip_jglz_tip.empty() && f.m_strjydw.empty(); }, true, true,
         false, true},
        {"security",
         [](auto& f) {
             return f.m_strzqmc.empty() && (f.m_strzqdm.empty() || f.m_bfirstqueryflag);
         },
         true, true, true, false},
        {"last lookups",
         [](auto& f) {
             return !f.lastgddm && !f.lastprice && !f.lastkyzj && f.lastmaxzqdm.empty() &&
                    !f.m_bolzq;
         },
         true, true, true, true},
        {"quote values",
         [](auto& f) {
             return f.fztjg == 0 && f.fdtjg == 0 && f.fkcbxj == 0 && f.m_nkcbxjflag == 0 &&
                    f.fzkts == 0;
         },
         true, true, true, true},
        {"user's holder choice", [](auto& f) { return !f.m_buserselflag; }, true, false, false,
         true},
        {"after-hours switch", [](auto& f) { return f.m_bphbjshowflag; }, true, false, false,
         false},
        {"price checks and mode",
         [](auto& f) {
             return !f.m_bzczflag && f.m_njglz_udunit == 10 && !f.m_bsjwtflag &&
                    f.m_nsjfsindex == 0 && f.m_nsjwtfsdm == 0 &&
                    f.bjfsCombobox->StringValue() == "限价委托";
         },
         true, false, false, false},
        {"page told", [this](auto&) { return !page.messages.empty(); }, true, false, false, false},
    };
    struct Operation {
        const char* name;
        std::function<void(ETradeWTView&)> run;
        bool Action::*column;
    };
    const Operation operations[] = {
        {"cleanscreen", [](ETradeWTView& f) { f.cleanscreen(); }, &Action::all},
        {"QueryGpInfo", [](ETradeWTView& f) { f.QueryGpInfo(); }, &Action::lookup},
        {"QueryGpInfo_viewappear", [](ETradeWTView& f) { f.QueryGpInfo_viewappear(); },
         &Action::appear},
        {"QueryGpInfo2", [](ETradeWTView& f) { f.QueryGpInfo2(); }, &Action::ipo},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->setVcdelegate(&page);
        Fill(*form);
        page.messages.clear();
        op.run(*form);
        for (const Action& a : actions)
            EXPECT_EQ(a.cleared(*form), a.*op.column) << a.name;
    }
    // The page is told with empty texts and market "0".
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->setVcdelegate(&page);
    page.messages.clear();
    form->cleanscreen();
    ASSERT_EQ(page.messages.size(), 1u);
    const platform::CValue& msg = page.messages[0];
    EXPECT_EQ(msg.Get("MSGTYPE").AsText(), "GGVIEW");
    for (const char* key : {"ZQCODE", "ZQNAME"})
        EXPECT_EQ(msg.Get("PARAM0").Get(key).AsText(), "") << key;
    for (const char* key : {"SETCODE", "ZQSETCODE"})
        EXPECT_EQ(msg.Get("PARAM0").Get(key).AsText(), "0") << key;
    // The IPO form keeps its maximum on the lookups, not on cleanscreen.
    tk::TRef<ETradeWTView> ipo = Form(24, 24);
    Fill(*ipo);
    ipo->QueryGpInfo();
    EXPECT_EQ(ipo->maxbuysellLabel->StringValue(), "900");
    ipo->cleanscreen();
    EXPECT_EQ(ipo->maxbuysellLabel->StringValue(), "");
    // BRKF's after-hours switch stays off.
    Broker("BRKF");
    tk::TRef<ETradeWTView> brkf = Form(0, 0);
    brkf->m_bphbjshowflag = true;
    brkf->cleanscreen();
    EXPECT_FALSE(brkf->m_bphbjshowflag);
}

// The method title after cleanscreen: after hours stays on tags 27 and 28
// and whenever code 10 was chosen.
TEST_F(LifeCycleTest, CleanscreenKeepsTheAfterHoursMethod) {
    struct Case {
        int32_t ntag, wtfs;
        const char* title;
        int32_t code;
    };
    for (const Case& c : {Case{27, 10, "盘后定价委托", 10}, Case{0, 10, "盘后定价委托", 10},
                          Case{0, 1, "限价委托", 0}, Case{28, 1, "盘后定价委托", 1}}) {
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.ntag);
        form->m_nsjwtfsdm = c.wtfs;
        form->cleanscreen();
        EXPECT_EQ(form->bjfsCombobox->StringValue(), c.title) << c.ntag << "/" << c.wtfs;
        EXPECT_EQ(form->m_nsjwtfsdm, c.code);
    }
}

// A price handed over with the code survives exactly one lookup; a code
// that is not complete starts none; the reverse-repurchase mark only on a
// sale.
TEST_F(LifeCycleTest, LookupStartRules) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->gpcodeText->SetStringValue("600901");
    form->gppriceText->SetStringValue("10.50");
    form->m_bprePriceflag = true;
    form->QueryGpInfo();
    EXPECT_EQ(form->gppriceText->StringValue(), "10.50");
    EXPECT_FALSE(form->m_bprePriceflag);
    EXPECT_TRUE(form->m_bfirstqueryflag);
    EXPECT_EQ(form->m_strzqdm, "600901");
    form->QueryGpInfo();
    EXPECT_EQ(form->gppriceText->StringValue(), "");

    tk::TRef<ETradeWTView> partial = Form(0, 0);
    partial->gpcodeText->SetStringValue("60090");
    partial->startanimate();
    partial->QueryGpInfo();
    EXPECT_FALSE(partial->m_bfirstqueryflag);
    EXPECT_TRUE(partial->m_bbusy);

    tk::TRef<ETradeWTView> extension = Form(29, 29, 1);
    extension->gpcodeText->SetStringValue("600901");
    extension->QueryGpInfo();
    EXPECT_FALSE(extension->m_bfirstqueryflag);

    for (int32_t type : {1, 0}) {
        tk::TRef<ETradeWTView> repo = Form(type, type);
        repo->gpcodeText->SetStringValue("204001");
        repo->QueryGpInfo();
        EXPECT_EQ(repo->isGZNHG, type == 1);
    }
}

// Appearing: an IPO form with a code keeps it; BRKG's after-hours form keeps
// a priced code; the repayment kinds ask for their figures and look nothing
// up; other forms look the code in the field up.
TEST_F(LifeCycleTest, AppearingRules) {
    tk::TRef<ETradeWTView> ipo = Form(24, 24);
    ipo->setM_strzqdm("787001");
    ipo->lastprice = "1";
    ipo->viewDidAppear();
    EXPECT_EQ(ipo->lastprice, "1");

    Broker("BRKG");
    tk::TRef<ETradeWTView> after = Form(27, 27);
    after->gpcodeText->SetStringValue("688001");
    after->setM_strzqdm("688001");
    after->gppriceText->SetStringValue("30.00");
    after->lastprice = "30.00";
    after->startanimate();
    after->viewDidAppear();
    EXPECT_EQ(after->lastprice, "30.00");
    EXPECT_FALSE(after->m_bbusy);
    after->gppriceText->SetStringValue("0.001");
    after->viewDidAppear();
    EXPECT_FALSE(after->lastprice);
    EXPECT_TRUE(after->bkcbflag);
    EXPECT_EQ(after->m_nsjwtfsdm, 10);
    EXPECT_EQ(after->bjfsCombobox->StringValue(), "盘后定价委托");

    Broker("BRKC");
    for (int32_t type : {22, 43, 20}) {
        tk::TRef<ETradeWTView> repay = Form(type, type, 1);
        repay->gpcodeText->SetStringValue("600901");
        repay->viewDidAppear();
        EXPECT_FALSE(repay->m_bfirstqueryflag) << type;
    }
    Broker("QIM");
    tk::TRef<ETradeWTView> buy = Form(0, 0);
    buy->gpcodeText->SetStringValue("600901");
    buy->viewDidAppear();
    EXPECT_TRUE(buy->m_bfirstqueryflag);
    EXPECT_EQ(buy->m_strzqdm, "600901");
    EXPECT_EQ(buy->bjfsCombobox->StringValue(), "限价委托");
}

// The picked IPO row: unit, minimum, prices, the maximum by quota; the
// collateral-transfer row's transferable quantity.
TEST_F(LifeCycleTest, PickedRows) {
    struct Case {
        const char* name;
        const char* qsjc;
        int32_t host, sgflag;
        std::vector<std::string> row;
        const char* quotaSh;
        const char* quotaKcb;
        int32_t unit;
        const char* minimum;
        const char* price;
        const char* maximum;
    };
    // Columns: code, name, price, minimum, maximum, market text, low, high,
    // state, most for the credit account.
    const Case cases[] = {
        {"Shanghai unit 500, minimum raised",
         "QIM",
         0,
         0,
         {"732001", "某某申购", "8.00", "300", "10000", "上海", "", "", "", ""},
         "6000",
         "0",
         500,
         "500",
         "",
         "6000"},
        {"BRKF keeps the minimum",
         "BRKF",
         0,
         0,
         {"732001", "某某申购", "8.00", "300", "10000", "上海", "", "", "", ""},
         "20000",
         "0",
         500,
         "300",
         "",
         "10000"},
        {"BRKF credit cap",
         "BRKF",
         1,
         0,
         {"732001", "某某申购", "8.00", "300", "10000", "上海", "", "", "", "4000"},
         "20000",
         "0",
         500,
         "300",
         "",
         "4000"},
        {"Shenzhen by the market text",
         "QIM",
         0,
         0,
         {"301001", "某某", "8.00", "", "10000", "深圳", "", "", "", ""},
         "6000",
         "0",
         500,
         "",
         "",
         "0"},
        {"public offering, equal bounds",
         "QIM",
         0,
         2,
         {"889001", "某某", "", "100", "5000", "北京", "7.50", "7.50", "申购中", ""},
         "0",
         "0",
         100,
         "100",
         "7.50",
         ""},
        {"public offering, range",
         "QIM",
         0,
         2,
         {"889001", "某某", "", "100", "5000", "北京", "7.50", "8.00", "申购中", ""},
         "0",
         "0",
         100,
         "100",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broker(c.qsjc);
        tk::TRef<ETradeWTView> form = Form(24, 24, c.host, "ComboJY_Buy3", c.sgflag);
        form->sgjgLabel = tk::MakeRef<tk::CTextField>();
        form->sgxxLabel = tk::MakeRef<tk::CTextField>();
        form->sgsxLabel = tk::MakeRef<tk::CTextField>();
        form->sgjgsxLabel = tk::MakeRef<tk::CTextField>();
        form->fxztLabel = tk::MakeRef<tk::CTextField>();
        DateSave& d = *form->saveDate;
        d.m_nzqdmindex = 0;
        d.m_nxgsg_nameindex = 1;
        d.m_nxgsg_sgjgindex = 2;
        d.m_nxgsg_sgxxindex = 3;
        d.m_nxgsg_sgsxindex = 4;
        d.m_nxgsg_sclbindex = 5;
        d.m_nxgsg_jgxxindex = 6;
        d.m_nxgsg_jgsxindex = 7;
        d.m_nxgsg_fxztindex = 8;
        d.m_nxgsg_zdksindex = 9;
        d.xgsg_ed_sh = c.quotaSh;
        d.xgsg_ed_shkcb = c.quotaKcb;
        d.arrayData = Row(c.row);
        if (c.row[3].empty()) d.m_nxgsg_sgxxindex = 20;  // a column the row lacks
        form->ProcessQueryInfo();
        EXPECT_EQ(form->xgsgMSGS, c.unit);
        EXPECT_EQ(form->sgxxLabel->StringValue(), c.minimum);
        EXPECT_EQ(form->gppriceText->StringValue(), c.price);
        EXPECT_EQ(form->maxbuysellLabel->StringValue(), c.maximum);
        EXPECT_EQ(form->gpnameLabel->text(), c.row[0] + "  " + c.row[1]);
        EXPECT_TRUE(d.arrayData.IsNull());
    }
    // Without a row: the name and the subscription texts emptied, unit 500.
    tk::TRef<ETradeWTView> none = Form(24, 24, 0, "ComboJY_Buy3");
    none->sgxxLabel = tk::MakeRef<tk::CTextField>();
    none->sgxxLabel->SetStringValue("300");
    none->xgsgMSGS = 100;
    none->ProcessQueryInfo();
    EXPECT_EQ(none->xgsgMSGS, 500);
    EXPECT_EQ(none->sgxxLabel->StringValue(), "");

    tk::TRef<ETradeWTView> transfer = Form(8, 8, 1);
    transfer->saveDate->m_nkmslindex = 1;
    transfer->saveDate->arrayDataDBPHZ = Row({"600901", "3500"});
    transfer->ProcessQueryInfo();
    EXPECT_EQ(transfer->maxbuysellLabel->StringValue(), "3500");
    EXPECT_TRUE(transfer->saveDate->arrayDataDBPHZ.IsNull());
    transfer->saveDate->m_nkmslindex = 5;
    transfer->saveDate->arrayDataDBPHZ = Row({"600901", "3500"});
    transfer->ProcessQueryInfo();
    EXPECT_EQ(transfer->maxbuysellLabel->StringValue(), "");
}

// The login binding: the same session and holder keeps the form, another
// holder clears it; a new session binds and its configuration file is read; none leaves the form
// unbound; a collateral transfer without remembered data shows the lock screen; the IPO code is
// emptied only on a fully visible form.
TEST_F(LifeCycleTest, SessionBinding) {
    QimTC50ClientInfoPtr first = Session(1);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    ASSERT_EQ(form->m_pclient, first);
    form->AutoResetGd();
    ASSERT_TRUE(form->m_gdmx);
    Fill(*form);
    form->OnUserLogin();
    EXPECT_EQ(form->gpnumText->StringValue(), "100");
    // Another holder chosen meanwhile: re-selected, so the form clears.
    form->m_gdmx = Holder("0999999999", 0);
    form->m_nsuresetcode = -1;
    form->OnUserLogin();
    EXPECT_EQ(form->gpnumText->StringValue(), "");
    EXPECT_EQ(form->gpcodeText->StringValue(), "");

    // A new session: bound, the holder chosen afresh, the form prepared.
    m_core->QuitClientRecord(first, false);
    QimTC50ClientInfoPtr second = Session(2);
    Fill(*form);
    form->gpcodeText->SetStringValue("");
    ASSERT_FALSE(second->breadflag1);
    form->OnUserLogin();
    EXPECT_EQ(form->m_pclient, second);
    EXPECT_TRUE(second->breadflag1);  // its configuration file read
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(form->m_gdmx->gddm.value_or(""), "0200000001");
    EXPECT_FALSE(form->lastprice);

    m_core->QuitClientRecord(second, false);
    form->OnUserLogin();
    EXPECT_FALSE(form->m_pclient);

    // Collateral transfer on a credit login: nothing remembered, the lock
    // screen covers the form.
    QimTC50ClientInfoPtr credit = Session(3, 1, "X001");
    DbpPageDouble dbp;
    tk::TRef<ETradeWTView> transfer = Form(8, 8, 1);
    transfer->setM_dbpDelegate(&dbp);
    transfer->m_pclient = nullptr;
    transfer->OnUserLogin();
    EXPECT_EQ(transfer->m_pclient, credit);
    EXPECT_EQ(dbp.nShown, 1);
    EXPECT_EQ(dbp.nRemoved, 0);

    // IPO: the code emptied only on a fully visible form.
    QimTC50ClientInfoPtr plain = Session(4);
    for (double fAlpha : {0.5, 1.0}) {
        tk::TRef<ETradeWTView> ipo = Form(24, 24, 0, "ComboJY_Buy3");
        ipo->m_pclient = nullptr;
        ipo->SetAlphaValue(fAlpha);
        ipo->setM_strzqdm("787001");
        ipo->gpcodeText->SetStringValue("787001");
        ipo->OnUserLogin();
        EXPECT_EQ(ipo->m_pclient, plain);
        EXPECT_EQ(ipo->m_strzqdm.empty(), fAlpha == 1.0) << fAlpha;
    }
}

// A handed-over security: the shown code changes nothing; a market above 2
// stays unsure; a handed price survives the first lookup; an IPO hand-over
// with rows and a name keeps the name (the second query).
TEST_F(LifeCycleTest, SecurityHandOver) {
    Session(1);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->setVcdelegate(&page);
    form->setM_strzqdm("600901");
    form->gppriceText->SetStringValue("10.00");
    platform::CValue info = platform::CValue::Dictionary();
    info.Set("ZQCODE", platform::CValue::Text("600901"));
    form->SetZqInfo(info);
    EXPECT_EQ(form->gppriceText->StringValue(), "10.00");
    EXPECT_FALSE(form->m_bfirstqueryflag);

    info.Set("ZQCODE", platform::CValue::Text("600902"));
    info.Set("ZQNAME", platform::CValue::Text("某某"));
    info.Set("ZQSETCODE", platform::CValue::Text("3"));
    info.Set("SDPRICEFLAG", platform::CValue::Text("1"));
    info.Set("SDPRICE", platform::CValue::Text("12.34"));
    page.messages.clear();
    form->SetZqInfo(info);
    EXPECT_EQ(form->m_nsuresetcode, -1);
    for (const platform::CValue& m : page.messages)
        EXPECT_NE(m.Get("PARAM0").Get("ZQCODE").AsText(), "600902");  // no market update
    EXPECT_EQ(form->gpcodeText->StringValue(), "600902");
    EXPECT_EQ(form->m_strzqdm, "600902");
    EXPECT_TRUE(form->m_bfirstqueryflag);
    EXPECT_EQ(form->gppriceText->StringValue(), "12.34");
    form->QueryGpInfo();
    EXPECT_EQ(form->gppriceText->StringValue(), "");

    tk::TRef<ETradeWTView> ipo = Form(24, 24, 0, "ComboJY_Buy3");
    platform::CValue hand = platform::CValue::Dictionary();
    hand.Set("ZQCODE", platform::CValue::Text("732001"));
    hand.Set("ZQNAME", platform::CValue::Text("某某申购"));
    DateSave columns;
    columns.m_nzqdmindex = 0;
    columns.m_nxgsg_nameindex = 1;
    hand.Set("saveDate", WtSaveDateValue(columns));
    hand.Set("arrayData", Row({"732001", "某某申购"}));
    ipo->SetZqInfo(hand);
    EXPECT_TRUE(ipo->m_bfirstqueryflag);
    EXPECT_EQ(ipo->gpnameLabel->text(), "732001  某某申购");  // QueryGpInfo2 keeps it
}

// The page state copied from a hand-over: the holdings queries (tags 146
// and 6) choose the holder, other queries leave it; the collateral
// transfer's counterpart holder found among the form's records; the
// password never handed on.
TEST_F(LifeCycleTest, SaveDateHandOver) {
    Session(1);
    struct Case {
        const char* querytag;
        bool bChosen;
    };
    for (const Case& c : {Case{"146", true}, Case{"6", true}, Case{"5", false}}) {
        SCOPED_TRACE(c.querytag);
        tk::TRef<ETradeWTView> form = Form(1, 1);
        form->m_gdmx = nullptr;
        DateSave source;
        source.strgddm = "A100000001";
        source.nzhlb = 1;
        source.xwdm = "S888";
        source.xgsg_ed_sh = "7000";
        source.m_nxgsg_nameindex = 4;
        source.setDBPHZ_dfmm("secret-pw");
        platform::CValue info = platform::CValue::Dictionary();
        info.Set("saveDate", WtSaveDateValue(source));
        info.Set("querytag", platform::CValue::Text(c.querytag));
        info.Set("userselflag", platform::CValue::Text("1"));
        form->SyncSaveDate(info);
        EXPECT_EQ(bool(form->m_gdmx), c.bChosen);
        if (c.bChosen) {
            EXPECT_EQ(form->gddmCombobox->StringValue(), "沪A A100000001");
        }
        EXPECT_TRUE(form->m_buserselflag);
        EXPECT_EQ(form->saveDate->xwdm.value_or(""), "S888");
        EXPECT_EQ(form->saveDate->xgsg_ed_sh, "7000");
        EXPECT_EQ(form->saveDate->m_nxgsg_nameindex, 4);
        EXPECT_FALSE(form->saveDate->DBPHZ_dfmm());
    }
    DateSave withSecret;
    withSecret.setDBPHZ_dfmm("secret-pw");
    const platform::CValue value = WtSaveDateValue(withSecret);
    for (size_t i = 0; i < value.Count(); ++i)
        EXPECT_EQ(value.ValueAt(i).AsText().find("secret"), std::string::npos);

    tk::TRef<ETradeWTView> transfer = Form(8, 8, 1);
    transfer->DBPHZGDDMArray = {"深A 0100000009", "沪A A100000009"};
    for (const char* code : {"0100000009", "A100000009"}) {
        platform::CValue e = platform::CValue::Dictionary();
        e.Set("gddm", platform::CValue::Text(code));
        e.Set("xw", platform::CValue::Text("S1"));
        e.Set("zhlb", platform::CValue::Text(code[0] == 'A' ? "1" : "0"));
        transfer->DBPHZptgddmarr.push_back(e);
    }
    transfer->PTgddmCombobox = tk::MakeRef<CustonComboBox>();
    DateSave source;
    source.DBPHZ_ptgddm = "A100000009";
    source.DBPHZ_xw = "S1";
    source.DBPHZ_zhlb = "1";
    platform::CValue info = platform::CValue::Dictionary();
    info.Set("saveDate", WtSaveDateValue(source));
    transfer->SyncSaveDate(info);
    EXPECT_EQ(transfer->saveDate->DBPHZ_ptgddm.value_or(""), "A100000009");
    EXPECT_EQ(transfer->PTgddmCombobox->StringValue(), "沪A A100000009");
}

// "MSG_LOGIN_QUIT": one account leaves the form alone; every account
// empties it, its holder title, its session and the remembered counterpart
// data.
TEST_F(LifeCycleTest, LogoutOfEveryAccount) {
    Session(1);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->AutoResetGd();
    Fill(*form);
    const std::string holderTitle = form->gddmCombobox->StringValue();
    ASSERT_FALSE(holderTitle.empty());
    platform::CValue one = platform::CValue::Dictionary();
    one.Set("OBJECT", platform::CValue::Text("F001"));
    tk::CNotificationCenter::Default().Post(
        tk::CNotification(qimnote::kLoginQuit, nullptr, {}, one));
    EXPECT_EQ(form->gpnumText->StringValue(), "100");
    EXPECT_TRUE(form->m_pclient);

    form->m_dbpcachedict.Set("X001_dbphz", platform::CValue::Array());
    platform::CValue all = platform::CValue::Dictionary();
    all.Set("OBJECT", platform::CValue::Text(qimnote::kQuitAllAccountsText));
    tk::CNotificationCenter::Default().Post(
        tk::CNotification(qimnote::kLoginQuit, nullptr, {}, all));
    for (tk::CTextField* p :
         {static_cast<tk::CTextField*>(form->gpcodeText.get()),
          static_cast<tk::CTextField*>(form->gppriceText.get()),
          static_cast<tk::CTextField*>(form->gpnumText.get()), form->maxbuysellLabel.get(),
          static_cast<tk::CTextField*>(form->gddmCombobox.get())})
        EXPECT_EQ(p->StringValue(), "");
    EXPECT_EQ(form->m_strzqmc, "");
    EXPECT_FALSE(form->m_pclient);
    // The remembered counterpart data goes with the last session.
    EXPECT_EQ(form->m_dbpcachedict.Count(), 0u);
}

}  // namespace
