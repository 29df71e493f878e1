// The login answer's row shapes, written by the data set's own writer and
// handed to OnLoginJy directly (shapes the demo centre does not send): the
// customer-number and fund-account placement, the working host type, the
// row conversions, the failures and the login again on a held session. The
// bridge here has no sessions, so a first login ends at the holder request
// (which it cannot send) after the rows are placed.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/NotificationCenter.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/trade/core/AnswerWriter.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "ui/config/CustomSetting.h"

namespace {

using platform::CValue;
using Row = std::map<WORD, std::string>;

constexpr WORD kFields[] = {120, 122, 125, 281, 1224, 1212, 166, 149, 293, 1210, 1232};

CValue RowsAnswer(const std::vector<Row>& rows, int nReturn = 0, const std::string& message = "") {
    std::vector<tradecore_test::Column> columns;
    for (WORD w : kFields)
        columns.push_back({w, "F" + std::to_string(w)});
    std::vector<std::vector<std::string>> cells;
    for (const Row& r : rows) {
        std::vector<std::string> line;
        for (WORD w : kFields) {
            auto it = r.find(w);
            line.push_back(it == r.end() ? std::string() : it->second);
        }
        cells.push_back(line);
    }
    return tradecore_test::Answer(columns, cells, nReturn, message);
}

// An answer of the given data-set text.
CValue Bare(const std::string& text) {
    CValue answer = CValue::Dictionary();
    answer.Set("ERR_CODE", CValue::Integer(0));
    answer.Set("KEY_DATA", CValue::Text(text));
    return answer;
}

CValue Param(int64_t nSession, bool bHeld, const std::string& branch) {
    CValue p = CValue::Array(4);
    p.Append(CValue::Integer(nSession));
    p.Append(CValue::Integer(1));
    p.Append(CValue::Bool(bHeld));
    p.Append(CValue::Text(branch));
    return p;
}

Row Customer(const std::string& account, const std::string& kind = "9",
             const std::string& credit = "0") {
    return {{120, account}, {122, "客户"}, {125, kind}, {281, credit}, {1212, "7"}};
}

Row Fund(const std::string& account, const std::string& nojy, const std::string& credit = "0") {
    return {{120, account}, {125, "8"}, {281, credit}, {1224, nojy}, {1212, "7"}};
}

std::string AccountOf(const ZHInfoPtr& p) {
    return p ? p->account.value_or("") : std::string("-");
}

class TradeLoginAnswerTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        custom = std::make_shared<CustomSetting>();
        core->setM_custom(custom);
        page = std::make_unique<QimTradeLoginControllerV2>(core.get(), m_bridge.get(), custom);
        m_token = tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_POPUP_INFO", nullptr,
            [this](const tk::CNotification& n) { popups.push_back(n.data.AsText()); });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().Remove(m_token);
        page.reset();
        core.reset();
        custom.reset();
        BridgeTest::TearDown();
    }
    // A first login's attempt on session 5 and its answer.
    QimTC50ClientInfoPtr Answer(const CValue& answer, uint64_t nHostType = 0) {
        page->selectHostType = nHostType;
        page->toDoLogin("LOGIN1", "pw");  // no cluster: the attempt's record only
        QimTC50ClientInfoPtr a = page->m_clientinfo();
        a->sessionid = 5;
        page->OnLoginJy(answer, Param(5, false, ""));
        return a;
    }

    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    std::unique_ptr<QimTradeLoginControllerV2> page;
    std::vector<std::string> popups;
    uint64_t m_token = 0;
};

TEST_F(TradeLoginAnswerTest, RowShapes) {
    struct Case {
        const char* pszName;
        const char* pszBroker;
        uint64_t nHostType;
        std::vector<Row> rows;
        std::string khh;
        int nKhhKind;
        std::string main;
        std::vector<std::string> subs;
        int nSavedHostType;
    } cases[] = {
        {"customer and fund", "QIM", 0, {Customer("C1"), Fund("F1", "0")}, "C1", 9, "F1", {}, 0},
        {"lone customer of kind 0", "QIM", 0, {Customer("C1", "0")}, "C1", 8, "C1", {}, 0},
        {"equal nojyflag", "QIM", 0, {Fund("F1", "0"), Fund("F2", "0")}, "F1", 9, "F1", {"F2"}, 0},
        {"nojyflag 1, 0, 1",
         "QIM",
         0,
         {Fund("F1", "1"), Fund("F2", "0"), Fund("F3", "1")},
         "F2",
         9,
         "F2",
         {"F1", "F3"},
         0},
        {"nojyflag 0, 1, 0",
         "QIM",
         0,
         {Fund("F1", "0"), Fund("F2", "1"), Fund("F3", "0")},
         "F1",
         9,
         "F3",
         {"F2"},
         0},
        {"credit asked, only ordinary rows",
         "QIM",
         1,
         {Fund("F1", "0"), Customer("C1"), Fund("F2", "0")},
         "C1",
         9,
         "F1",
         {"F2"},
         0},
        {"the same for BRKL",
         "BRKL",
         1,
         {Fund("F1", "0"), Customer("C1"), Fund("F2", "0")},
         "C1",
         9,
         "F1",
         {"F2"},
         1},
        {"customer 281 = 2 matches credit",
         "QIM",
         1,
         {Customer("C1", "9", "2"), Fund("F1", "0", "0"), Fund("F2", "0", "1")},
         "C1",
         9,
         "F2",
         {},
         1},
        {"ordinary with a credit customer row",
         "QIM",
         0,
         {Customer("C1", "9", "1"), Fund("F1", "0"), Fund("F2", "0", "1")},
         "C1",
         9,
         "F1",
         {},
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        custom->setM_qsjc(c.pszBroker);
        QimTC50ClientInfoPtr a = Answer(RowsAnswer(c.rows), c.nHostType);
        EXPECT_EQ(AccountOf(a->khh()), c.khh);
        EXPECT_EQ(a->khh() ? a->khh()->zhlb : -1, c.nKhhKind);
        EXPECT_EQ(AccountOf(a->mainzjzh()), c.main);
        std::vector<std::string> subs;
        for (const ZHInfoPtr& z : *a->subzjzh)
            subs.push_back(AccountOf(z));
        EXPECT_EQ(subs, c.subs);
        EXPECT_EQ(a->inputsave.hostType, c.nSavedHostType);
        // The bridge without sessions cannot send 1122: the attempt ends.
        EXPECT_EQ(page->Alerts().back(), "交易连接失败！");
        EXPECT_FALSE(page->IsBusy());
    }
}

// The rows are the records there, at most the stated total: a total
// beyond them places nothing more, one below them ends the rows early.
TEST_F(TradeLoginAnswerTest, StatedTotalWalksOnlyTheRecordsThere) {
    const CValue rows =
        RowsAnswer({Customer("C1"), Fund("F1", "0"), Fund("F2", "0", "1"), Fund("F3", "0")});
    struct Case {
        int nStated;
        std::vector<std::string> subs;
    } cases[] = {{5, {"F3"}}, {1000, {"F3"}}, {2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStated);
        QimTC50ClientInfoPtr a = Answer(tradecore_test::WithStatedTotal(rows, c.nStated));
        EXPECT_EQ(AccountOf(a->khh()), "C1");
        EXPECT_EQ(AccountOf(a->mainzjzh()), "F1");
        std::vector<std::string> subs;
        for (const ZHInfoPtr& z : *a->subzjzh)
            subs.push_back(AccountOf(z));
        EXPECT_EQ(subs, c.subs);
        EXPECT_EQ(page->Alerts().back(), "交易连接失败！");
        EXPECT_FALSE(page->IsBusy());
    }
}

TEST_F(TradeLoginAnswerTest, RowConversions) {
    Row customer = Customer("C1");
    customer[122] = "(null)";
    customer[166] = "";
    customer[149] = "line\\none\\ttab\\r";
    customer[1210] = "0";
    customer[1232] = "1";
    Row fund = Fund("F1", "0");
    fund[166] = "0";
    QimTC50ClientInfoPtr a = Answer(RowsAnswer({customer, fund}));
    EXPECT_EQ(a->khh()->accountname, "");
    EXPECT_EQ(a->khh()->bjwtfs, -1);
    EXPECT_EQ(a->mainzjzh()->bjwtfs, 0);
    EXPECT_EQ(a->khh()->retinfo, "line\none\ttab");
    // The last accepted row decides the account's flags.
    EXPECT_FALSE(a->isPopJYMMYZ);
    EXPECT_FALSE(a->isMustYGMM);
    customer[1210] = "0";
    customer[1232] = "1";
    Row second = Customer("C1");
    a = Answer(RowsAnswer({second, customer}));
    EXPECT_TRUE(a->isPopJYMMYZ);
    EXPECT_TRUE(a->isMustYGMM);
}

// Failures A and B with the texts of each broker code; every one drops the
// attempt and leaves the page idle.
TEST_F(TradeLoginAnswerTest, Failures) {
    CValue error = RowsAnswer({Customer("C1")});
    error.Set("ERR_CODE", CValue::Integer(-3));
    error.Set("ERR_INFO", CValue::Text("centre text"));
    struct Case {
        const char* pszName;
        const char* pszBroker;
        CValue answer;
        const char* pszAlert;
    } cases[] = {
        {"error code", "QIM", error, "用户名或密码错误"},
        {"error code, BRKE", "BRKE", error, "centre text"},
        {"negative return", "QIM", RowsAnswer({}, -101, "bad"), "用户名或密码错误"},
        {"negative return, BRKA", "BRKA", RowsAnswer({}, -101, "bad"), "bad"},
        {"negative return without text, BRKA", "BRKA", RowsAnswer({}, -101, ""), "ix未知错误"},
        // A table of return number 0 without rows has no customer number.
        {"no rows", "QIM", RowsAnswer({}), "用户名或密码错误"},
        {"no rows, BRKE", "BRKE", RowsAnswer({}), "ix未知错误"},
        // A dozen bytes stating 472,472 records hold none of them.
        {"stated records without one", "QIM", Bare("0|472472||\r\n"), "用户名或密码错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        custom->setM_qsjc(c.pszBroker);
        const size_t nDraws = page->YzmDraws();
        Answer(c.answer);
        EXPECT_EQ(page->Alerts().back(), c.pszAlert);
        EXPECT_FALSE(page->IsBusy());
        EXPECT_EQ(page->YzmDraws(), nDraws + 1);
        EXPECT_TRUE(core->clientinfos().empty());
    }
}

// A login again on a held session: the record updated in place, one
// renewal popup, no holder request, escapes kept.
TEST_F(TradeLoginAnswerTest, LoginAgainOnHeldSession) {
    auto held = std::make_shared<QimTC50ClientInfo>();
    held->sessionid = 9;
    held->qsid = 8001;
    held->inputsave.account = "LOGIN1";
    ZHInfo main;
    main.account = "F0";
    held->setMainzjzh(main);
    ASSERT_TRUE(core->AddClient(held));
    Row customer = Customer("C1");
    customer[1212] = "";
    customer[149] = "a\\nb";
    page->OnLoginJy(RowsAnswer({customer, Fund("F1", "0")}), Param(9, true, "42"));
    EXPECT_TRUE(page->Alerts().empty());
    EXPECT_EQ(AccountOf(held->khh()), "C1");
    EXPECT_EQ(held->khh()->branchId, "42");  // the held account's branch
    EXPECT_EQ(held->khh()->retinfo, "a\\nb");
    EXPECT_EQ(AccountOf(held->mainzjzh()), "F1");
    EXPECT_TRUE(held->m_bconlogflag);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(popups[0].find("的交易已重新登录成功!"), std::string::npos);
    // The next one after a successful login: no popup.
    page->OnLoginJy(RowsAnswer({customer, Fund("F1", "0")}), Param(9, true, "42"));
    EXPECT_EQ(popups.size(), 1u);
    // Two link failures in a row give one broken-link popup.
    const CValue error = CValue::Text("link down");
    page->OnConnected(&error, CValue::Integer(9));
    page->OnConnected(&error, CValue::Integer(9));
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_NE(popups[1].find("的交易连接已断开!\r错误信息:link down"), std::string::npos);
    EXPECT_EQ(core->clientinfos().size(), 1u);
}

// BRKN: a lone customer row serves as the main account under the typed
// login account; on a page that made no attempt (a link's login again on
// a held session) the held account's own saved input is the typed one.
TEST_F(TradeLoginAnswerTest, BrknMainAccountIsTheTypedOne) {
    custom->setM_qsjc("BRKN");
    QimTC50ClientInfoPtr a = Answer(RowsAnswer({Customer("C1")}));
    EXPECT_EQ(AccountOf(a->mainzjzh()), "LOGIN1");
    EXPECT_EQ(a->mainzjzh()->zhlb, 8);

    page = std::make_unique<QimTradeLoginControllerV2>(core.get(), m_bridge.get(), custom);
    auto held = std::make_shared<QimTC50ClientInfo>();
    held->sessionid = 9;
    held->inputsave.account = "TYPED9";
    ZHInfo main;
    main.account = "F0";
    held->setMainzjzh(main);
    ASSERT_TRUE(core->AddClient(held));
    page->OnLoginJy(RowsAnswer({Customer("C1")}), Param(9, true, "7"));
    EXPECT_EQ(AccountOf(held->mainzjzh()), "TYPED9");
    EXPECT_EQ(AccountOf(held->khh()), "TYPED9");
}

// Holder answers: kinds 255, 41 and 40 skipped, the derived yxgflag, "0"
// fund accounts emptied, and lists replaced only when not empty.
TEST_F(TradeLoginAnswerTest, HolderRows) {
    const std::vector<tradecore_test::Column> columns = {
        {123, "gddm"}, {124, "gdmc"}, {125, "zhlb"}, {121, "zjzh"},
        {173, "xwdm"}, {281, "xy"},   {246, "yxg"},  {1213, "res"}};
    const CValue answer =
        tradecore_test::Answer(columns, {{"A1", "n", "1", "F1", "S", "0", "", ""},
                                         {"A1", "n", "1", "0", "S", "0", "", ""},
                                         {"A1", "n", "1", "F1", "S", "0", "", ""},
                                         {"B1", "n", "0", "F1", "S", "0", "1", ""},
                                         {"B1", "n", "0", "F1", "S", "0", "1", ""},
                                         {"H1", "n", "41", "F1", "S", "0", "", ""},
                                         {"X1", "n", "255", "F1", "", "0", "", ""},
                                         {"K1", "n", "40", "F1", "", "0", "", ""}});
    page->toDoLogin("LOGIN1", "pw");
    QimTC50ClientInfoPtr a = page->m_clientinfo();
    a->sessionid = 5;
    auto oldCredit = std::make_shared<std::vector<GDInfoPtr>>();
    oldCredit->push_back(std::make_shared<GDInfo>());
    a->xygdinfo = oldCredit;
    ZHInfo main;
    main.account = "F1";
    a->setMainzjzh(main);
    a->setKhh(main);
    page->OnGDDM(answer, CValue::Integer(5));
    ASSERT_TRUE(a->gdinfo);
    ASSERT_EQ(a->gdinfo->size(), 5u);
    std::vector<int> flags;
    for (const GDInfoPtr& g : *a->gdinfo)
        flags.push_back(g->yxgflag);
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 1, 1}));
    EXPECT_EQ((*a->gdinfo)[1]->zjzh, "");
    EXPECT_EQ(a->xygdinfo, oldCredit);  // no credit rows: the old list stays
    // The login completed: the record is the core's and the active one.
    ASSERT_EQ(core->clientinfos().size(), 1u);
    EXPECT_FALSE(page->IsBusy());
    // A second record on a listed session is refused without touching it:
    // the page leaves its busy state and keeps the listed account.
    page->toDoLogin("LOGIN2", "pw");
    QimTC50ClientInfoPtr b = page->m_clientinfo();
    b->sessionid = 5;
    const uint32_t nDraws = page->YzmDraws();
    page->OnEndedLogin(b);
    EXPECT_FALSE(page->IsBusy());
    EXPECT_EQ(page->YzmDraws(), nDraws + 1);
    ASSERT_EQ(core->clientinfos().size(), 1u);
    EXPECT_EQ(core->clientinfos().front(), a);
}

}  // namespace
