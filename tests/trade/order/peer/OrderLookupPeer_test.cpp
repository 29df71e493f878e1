// The order form's security lookup against trading_peer: the market
// information (178) with the choice among the securities of a dual code,
// the centre's protection-price parameters and method lists, the market
// rules when the centre gives no rows; the security information (1124)
// with its field sets, the answer's steps, the risk disclosure as an alert
// or a structured popup, and the query that follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ui/Application.h"
#include "platform/ui/controls/Button.h"
#include "tests/peers/trading_peer/TradingPeerLookup.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/TradeFeatureIds.h"
#include "ui/stock/ETWltpview.h"
#include "ui/widgets/QimWindowController.h"

namespace {

struct SeenAlert {
    std::string message, info;
    std::vector<std::string> buttons;
};

class OrderLookupPeerTest : public OrderBothPeersTest {
protected:
    void TearDown() override {
        if (m_timer) m_timer->Invalidate();
        m_timer.reset();
        QimWindowRunner::ResetSharedInstances();
        OrderBothPeersTest::TearDown();
    }

    // Answers the alerts that come up with the buttons titled, in order,
    // recording each alert.
    void AnswerAlerts(std::vector<std::string> clicks) {
        m_clicks = std::move(clicks);
        if (m_timer) return;
        m_timer = m_loop.ScheduleTimer(0.005, true, [this](tk::CTimer&) {
            tk::CWindow* pWindow = tk::CApplication::Shared().ModalWindow();
            if (pWindow == nullptr || pWindow->ContentView() == nullptr) return;
            SeenAlert seen;
            std::vector<tk::CButton*> buttons;
            for (const tk::TRef<tk::CView>& p : pWindow->ContentView()->Subviews()) {
                if (auto* pButton = dynamic_cast<tk::CButton*>(p.get())) {
                    buttons.push_back(pButton);
                    seen.buttons.push_back(pButton->Title());
                } else if (auto* pLabel = dynamic_cast<tk::CTextField*>(p.get())) {
                    (seen.message.empty() ? seen.message : seen.info) = pLabel->StringValue();
                }
            }
            if (buttons.empty()) return;
            alerts.push_back(seen);
            const std::string click = m_clicks.empty() ? seen.buttons.front() : m_clicks.front();
            if (!m_clicks.empty()) m_clicks.erase(m_clicks.begin());
            for (tk::CButton* p : buttons) {
                if (p->Title() == click) {
                    p->PerformClick();
                    return;
                }
            }
            buttons.front()->PerformClick();
        });
    }

    // A position of the ordinary account by a test on its code.
    const tradingpeer::DemoPosition* PositionWhere(
        const std::function<bool(const tradingpeer::DemoPosition&)>& fn) const {
        for (const tradingpeer::DemoPosition& p : customer.positions)
            if (p.nCredit == 0 && fn(p)) return &p;
        return nullptr;
    }
    std::string NameOf(const tradingpeer::DemoPosition& p) const {
        return centre.Find(p.code, p.nMarket)->name;
    }

    // The lookup run from the security information to its follow-up: the
    // answer taken and the follow-up's answer handled.
    void RunZqxx(ETradeWTView& form) {
        const int64_t nPassed = form.AnswersPassed();
        form.OnQueryZqxx();
        ASSERT_TRUE(RunUntil([&] { return form.AnswersPassed() > nPassed; }));
        Barrier();
    }

    // The calls of the function the peer received.
    size_t CallsOf(int nFunction) {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            n += peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) == nFunction;
        }
        return n;
    }

    std::vector<SeenAlert> alerts;
    std::vector<std::string> m_clicks;
    std::shared_ptr<tk::CTimer> m_timer;
};

// The request's field sets: credit trade type 2 with the credit flag,
// an ordinary buy with the direction flag; 178 with BRKD's 130 and the
// conversion form's 110.
TEST_F(OrderLookupPeerTest, RequestFieldSets) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);

    tk::TRef<ETradeWTView> buy = Form(0, 0);
    Enter(*buy, *p);
    buy->OnQueryZqxx();
    ASSERT_TRUE(RunUntil([&] { return LastOf(1124) != nullptr; }));
    auto set = LastOf(1124);
    EXPECT_EQ(set->Get(140), p->code);
    EXPECT_EQ(set->Get(166), "0");
    EXPECT_EQ(set->Get(113), "0");
    EXPECT_EQ(set->Get(213), "G");
    EXPECT_EQ(set->Get(1299), "2");
    EXPECT_EQ(set->Get(1223), "1");
    EXPECT_EQ(set->Get(1217), "SDX.QUERY,");
    EXPECT_EQ(set->Get(362), "MAC." + std::string(GetFeatureID(0, 0, 0)));
    EXPECT_EQ(set->Get(130), "0");
    Barrier();

    // The scenario's session as the credit account's.
    MainAccount(1);
    tk::TRef<ETradeWTView> rz = Form(2, 2, 1);
    rz->setM_pclient(client);
    Enter(*rz, *p);
    const size_t nBefore = CallsOf(1124);
    rz->OnQueryZqxx();
    ASSERT_TRUE(RunUntil([&] { return CallsOf(1124) == nBefore + 1; }));
    set = LastOf(1124);
    EXPECT_EQ(set->Get(166), "-1");
    EXPECT_EQ(set->Get(1223), "1");
    EXPECT_EQ(set->Get(213), "X");
    EXPECT_EQ(set->Get(113), "0");
    EXPECT_EQ(set->Get(1299), "");
    EXPECT_EQ(set->Get(1217), "SDX.QUERY,");
    EXPECT_EQ(set->Get(130), std::to_string(rz->m_strMRMCFlag));
    EXPECT_EQ(rz->m_strMRMCFlag, 69);
    Barrier();
    MainAccount(0);

    for (const char* broker : {"QIM", "BRKD"}) {
        m_custom->setM_qsjc(broker);
        tk::TRef<ETradeWTView> form = Form(40, 40);
        Enter(*form, *p);
        const size_t nCalls = CallsOf(178);
        form->OnQueryScInfo();
        ASSERT_TRUE(RunUntil([&] { return CallsOf(178) > nCalls; }));
        set = LastOf(178);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Get(140), p->code);
        EXPECT_EQ(set->Get(130), std::string(broker) == "BRKD" ? "-1" : "") << broker;
        EXPECT_FALSE(set->Get(362).empty());
        Barrier();
    }
}

// The answer's steps as one table: the name kept or shown, the funds, the
// price kept when the snapshot filled it, the unit word, BRKE's maximum,
// BRKF's after-hours flag, the pledge price, and the follow-up query.
TEST_F(OrderLookupPeerTest, AnswerStepsTable) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string broker;
        int32_t ntag, type;
        std::function<void(ETradeWTView&)> set;
        std::function<void(ETradeWTView&, const tradingpeer::DemoPosition&,
                           const peer::MarketSecurity&)>
            check;
        int nFollowUp;  // the function of the follow-up query (0: none)
    };
    const std::string funds = [&] {
        const int64_t n = customer.funds[0].nAvailable;
        return std::to_string(n / 100) + "." + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100);
    }();
    const Case cases[] = {
        {"the name, funds, price and unit shown",
         {},
         "QIM",
         0,
         0,
         [](ETradeWTView&) {},
         [&](ETradeWTView& f, const tradingpeer::DemoPosition& p, const peer::MarketSecurity& s) {
             EXPECT_EQ(f.m_strzqmc, s.name);
             EXPECT_EQ(f.moneynumText->StringValue(), funds);
             EXPECT_EQ(f.gppriceText->StringValue(),
                       tradingpeer::DemoCentre::PriceText(s, s.nLast));
             EXPECT_EQ(f.m_strjydw, "股");
             EXPECT_FALSE(f.m_bOnlyRunOne);
             (void)p;
         },
         110},
        {"a known name kept, no funds",
         {"--empty=1124:301"},
         "QIM",
         0,
         0,
         [](ETradeWTView& f) { f.setM_strzqmc("KNOWN"); },
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             EXPECT_EQ(f.m_strzqmc, "KNOWN");
             EXPECT_EQ(f.moneynumText->StringValue(), "0.00");
         },
         110},
        {"the snapshot's price kept",
         {},
         "QIM",
         0,
         0,
         [](ETradeWTView& f) {
             f.m_bhqbasejgflag = true;
             f.gppriceText->SetStringValue("9.99");
         },
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             EXPECT_EQ(f.gppriceText->StringValue(), "9.99");
         },
         110},
        {"a unit that is no unit word cleared",
         {"--empty=1124:133"},
         "QIM",
         1,
         1,
         [](ETradeWTView& f) { f.setM_strjydw("手"); },
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             EXPECT_EQ(f.m_strjydw, "");
         },
         1114},
        {"no price anywhere: the quote query",
         {"--empty=1124:145"},
         "QIM",
         0,
         0,
         [](ETradeWTView&) {},
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity& s) {
             // The quote's ask fills the price.
             EXPECT_EQ(f.gppriceText->StringValue(),
                       tradingpeer::DemoCentre::PriceText(
                           s, std::min(s.nLast + 1, tradingpeer::DemoCentre::LimitUp(s))));
         },
         102},
        {"a price without the one-shot flag: nothing follows",
         {},
         "QIM",
         0,
         0,
         [](ETradeWTView& f) { f.m_bOnlyRunOne = false; },
         [](ETradeWTView&, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {},
         0},
        {"BRKE's securities return shows the funds as maximum",
         {},
         "BRKE",
         1,
         23,
         [](ETradeWTView&) {},
         [&](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             ASSERT_TRUE(f.maxbuysellLabel);
             EXPECT_EQ(f.maxbuysellLabel->StringValue(), funds.substr(0, funds.find('.')));
         },
         0},
        {"BRKF's after-hours flag from field 252",
         {"--empty=1124:252"},
         "BRKF",
         0,
         0,
         [](ETradeWTView& f) { f.m_bphbjshowflag = true; },
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             EXPECT_FALSE(f.m_bphbjshowflag);
         },
         110},
        {"a pledge code priced 1.000",
         {},
         "QIM",
         1,
         1,
         [](ETradeWTView& f) {
             f.m_bzyrk = true;
             f.m_bOnlyRunOne = false;
         },
         [](ETradeWTView& f, const tradingpeer::DemoPosition&, const peer::MarketSecurity&) {
             EXPECT_EQ(f.gppriceText->StringValue(), "1.000");
             EXPECT_FALSE(f.m_bOnlyRunOne);
         },
         1114},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartForms(c.options, c.broker));
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type);
        Enter(*form, *p);
        form->m_bOnlyRunOne = true;
        c.set(*form);
        const size_t nBefore = Calls();
        ASSERT_NO_FATAL_FAILURE(RunZqxx(*form));
        c.check(*form, *p, *centre.Find(p->code, p->nMarket));
        // The call after the security information: the follow-up, or the
        // barrier when there is none.
        int nNext = 0;
        bool bAfter = false;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            const int n = peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2);
            if (bAfter) {
                nNext = n;
                bAfter = false;
            }
            if (n == 1124) bAfter = true;
        }
        EXPECT_EQ(nNext, c.nFollowUp != 0 ? c.nFollowUp : 1122);
        EXPECT_GT(Calls(), nBefore);
        EXPECT_TRUE(alerts.empty());
    }
}

// The reverse-repo label: its text and frame from the done button, 26
// lower on a credit account; hidden without days.
TEST_F(OrderLookupPeerTest, ReverseRepoLabel) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    tk::TRef<ETradeWTView> form = Form(1, 1);
    form->setM_strzqdm("204007");
    form->gpcodeText->SetStringValue("204007");
    form->m_setcode = 1;
    form->m_nsuresetcode = 1;
    form->isGZNHG = true;
    ASSERT_NO_FATAL_FAILURE(RunZqxx(*form));
    ASSERT_TRUE(form->gztsLabel);
    EXPECT_EQ(form->gztsLabel->StringValue(), "实际占款天数：7");
    EXPECT_FALSE(form->gztsLabel->IsHidden());
    const double fDone = form->doneButton ? form->doneButton->Frame().origin.y : 0;
    const double fY = form->doneButton ? std::max(5.0, fDone - 32) : 5;
    EXPECT_EQ(form->gztsLabel->Frame(), tk::CRect(30, fY, 200, 26));

    // A code without days: hidden, empty.
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    Enter(*form, *p);
    ASSERT_NO_FATAL_FAILURE(RunZqxx(*form));
    EXPECT_TRUE(form->gztsLabel->IsHidden());
    EXPECT_EQ(form->gztsLabel->StringValue(), "");
    EXPECT_EQ(form->gztsLabel->Frame(), tk::CRect());

    // On a credit account the label sits 26 lower.
    MainAccount(1);
    tk::TRef<ETradeWTView> rz = Form(1, 1, 1);
    rz->setM_pclient(client);
    rz->setM_strzqdm("204007");
    rz->gpcodeText->SetStringValue("204007");
    rz->m_setcode = 1;
    rz->isGZNHG = true;
    ASSERT_NO_FATAL_FAILURE(RunZqxx(*rz));
    const double fRzY = rz->doneButton ? std::max(5.0, rz->doneButton->Frame().origin.y - 32) : 5;
    EXPECT_EQ(rz->gztsLabel->Frame(), tk::CRect(30, fRzY - 26, 200, 26));
    EXPECT_EQ(rz->gztsLabel->StringValue(), "实际占款天数：7");
}

// The risk disclosure by broker, trade type and flag: the plain alert (the
// "\r\n" in either case written out), the structured popup, or nothing.
TEST_F(OrderLookupPeerTest, RiskDisclosureTable) {
    struct Case {
        const char* name;
        std::string broker;
        int32_t type;
        std::string flag, text;
        std::string click;  // the alert's button to press
        std::string info;   // the alert's text ("": no alert)
        std::vector<std::string> buttons;
        bool bPopup;
    };
    const Case cases[] = {
        {"an alert for other brokers",
         "QIM",
         0,
         "1",
         "第一行\\r\\n第二行\\R\\n末",
         "确定",
         "第一行\r第二行\r末\r\r",
         {"确定"},
         false},
        {"flag 3 off a buy: forced 0, the alert still shown",
         "QIM",
         1,
         "3",
         "卖出提示",
         "确定",
         "卖出提示\r\r",
         {"确定"},
         false},
        {"BRKF flag 3: yes and no",
         "BRKF",
         0,
         "3",
         "是否继续",
         "否",
         "是否继续\r\r",
         {"是", "否"},
         false},
        {"BRKF on a sell: nothing",
         "BRKF",
         1,
         "2",
         "A{T}B{T}C{T}D{T}1{T}OK{T}T{T}",
         "",
         "",
         {},
         false},
        {"BRKG: nothing", "BRKG", 0, "1", "提示文字", "", "", {}, false},
        {"BRKF flag 2: the popup",
         "BRKF",
         0,
         "2",
         "A{T}B{T}C{T}D{T}1{T}OK{T}T{T}",
         "",
         "",
         {},
         true},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        alerts.clear();
        const tradingpeer::DemoPosition* p = Position(1);
        ASSERT_NE(p, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            StartForms({"--risk=" + p->code + ":" + c.flag + ":" + c.text}, c.broker));
        AnswerAlerts({c.click});
        tk::TRef<ETradeWTView> form = Form(c.type == 0 ? 0 : 1, c.type);
        Enter(*form, *p);
        ASSERT_NO_FATAL_FAILURE(RunZqxx(*form));
        if (c.info.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].message, "提示");
            EXPECT_EQ(alerts[0].info, c.info);
            std::vector<std::string> buttons = alerts[0].buttons;
            std::sort(buttons.begin(), buttons.end());
            std::vector<std::string> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(buttons, expected);
        }
        const bool bShown = !c.info.empty() || c.bPopup;
        EXPECT_EQ(form->m_bpopupflag, bShown);
        EXPECT_EQ(form->m_strmessagetitle, bShown ? tradingpeer::LookupDisclosureId(p->code) : "");
        EXPECT_EQ(form->m_pwltpview != nullptr, c.bPopup);
    }
}

// BRKF's structured popup: seven pieces, two buttons from "A,B", the link
// and content; confirming and cancelling close the window, closing it
// leaves the window to close itself.
TEST_F(OrderLookupPeerTest, StructuredPopup) {
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    const std::string text =
        "P0{T}风险揭示书{T}https://example.invalid/fx{T}第一段<br>第二段{T}2{T}确定,取消{T}"
        "风险提示{T}after";
    for (const char* action : {"confirm", "cancel", "close"}) {
        SCOPED_TRACE(action);
        if (std::string(action) != "confirm") Restart();
        ASSERT_NO_FATAL_FAILURE(StartForms({"--risk=" + p->code + ":2:" + text}, "BRKF"));
        tk::TRef<ETradeWTView> form = Form(0, 0);
        Enter(*form, *p);
        ASSERT_NO_FATAL_FAILURE(RunZqxx(*form));
        // Held: a confirm's signing is followed by a new lookup, whose
        // answer may put up the next popup in this one's place.
        const tk::TRef<tk::CView> shown = form->m_pwltpview;
        auto* pPopup = dynamic_cast<ETWltpview*>(shown.get());
        ASSERT_NE(pPopup, nullptr);
        EXPECT_EQ(pPopup->m_strlinkname, "风险揭示书");
        EXPECT_EQ(pPopup->m_strlinkaddr, "https://example.invalid/fx");
        EXPECT_EQ(pPopup->m_strcontent, "第一段<br>第二段");
        EXPECT_EQ(pPopup->m_nbutnum, 2);
        EXPECT_EQ(pPopup->m_butname1, "确定");
        EXPECT_EQ(pPopup->m_butname2, "取消");
        EXPECT_EQ(pPopup->nriskflag, 2);
        QimWindowController* pRunner = QimWindowController::sharedInstance();
        ASSERT_NE(pRunner, nullptr);
        tk::CWindow* pWindow = pRunner->myWindow();
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(pWindow->IsVisible());
        EXPECT_EQ(pWindow->Title(), "风险提示");
        EXPECT_EQ(pWindow->ContentView(), pPopup);
        EXPECT_EQ(pWindow->ContentSize().width, 514);
        EXPECT_EQ(pWindow->ContentSize().height, 320);
        EXPECT_TRUE(form->m_bpopupflag);
        EXPECT_EQ(form->m_strmessagetitle, tradingpeer::LookupDisclosureId(p->code));
        const std::string a = action;
        if (a == "confirm") pPopup->OnConfirm();
        if (a == "cancel") pPopup->OnCancel();
        if (a == "close") pWindow->PerformClose();
        // Closed at once, before the loop runs what follows.
        EXPECT_FALSE(pWindow->IsVisible());
        EXPECT_TRUE(pPopup->m_bclickflag);
        m_loop.RunPending();
    }

    // The pieces cut from a text as the centre writes it: "\r\n" in either
    // case as "<br>", one button unless piece 4 is "2", a count of 2 with
    // no "," keeping its one title; an earlier popup removed.
    tk::TRef<ETradeWTView> form = Form(0, 0);
    struct Piece {
        std::string text;
        int32_t nButtons;
        std::string name1, name2, content;
    };
    const Piece pieces[] = {
        {"{T}L{T}https://a.invalid{T}x\\r\\ny\\R\\Nz{T}1{T}OK,NO{T}T{T}", 1, "OK,NO", "",
         "x<br>y<br>z"},
        {"{T}L{T}A{T}c{T}2{T}OK{T}T{T}rest", 2, "OK", "", "c"},
        {"{T}L{T}A{T}c", 1, "", "", ""},
    };
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.text);
        form->ShowRiskDisclosure(4, piece.text, "ID");
        auto* p = dynamic_cast<ETWltpview*>(form->m_pwltpview.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strcontent, piece.content);
        EXPECT_EQ(p->m_nbutnum, piece.nButtons);
        EXPECT_EQ(p->m_butname1, piece.name1);
        EXPECT_EQ(p->m_butname2, piece.name2);
        EXPECT_EQ(p->nriskflag, 4);
        EXPECT_EQ(form->m_strmessagetitle, "ID");
    }
}

// A dual code: the dialog offers "深市  name" and "沪市  name" in row
// order; the second button takes row 1 and restarts the lookup with the
// quote of the chosen market; the next market-information answer takes
// row 1 without asking, and the security information follows.
TEST_F(OrderLookupPeerTest, DualCodeChoice) {
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartBoth("", {"--dual=" + p->code}));
    const std::string name = NameOf(*p);
    AnswerAlerts({"沪市  " + name});
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->m_ncmindex = -1;
    form->m_nsuresetcode = 0;
    form->m_setcode = 0;
    form->OnQueryScInfo();
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 1; }));
    EXPECT_EQ(m_peer.ChannelRequests(4651)[0].body.substr(24, 2), std::string("\x01\x00", 2));
    form->OnQueryScInfo();
    ASSERT_TRUE(RunUntil([&] { return LastOf(1124) != nullptr; }));
    Barrier();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "提示");
    EXPECT_EQ(alerts[0].info, "证券代码" + p->code + "对应多只股票，\n请选择要交易的股票!");
    std::vector<std::string> buttons = alerts[0].buttons;
    std::sort(buttons.begin(), buttons.end());
    std::vector<std::string> expected = {"沪市  " + name, "深市  " + name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(form->m_ncmindex, 1);
    EXPECT_EQ(form->m_nsuresetcode, 1);
    ASSERT_TRUE(form->m_hscmparsers);
    EXPECT_EQ(form->m_hscmparsers->nrownum, 2);
    EXPECT_EQ(CallsOf(178), 2u);
}

// The centre's parameters of a STAR security: the protection price, the
// tips, bounds and steps, and the method lists; a credit account drops
// the after-hours method; unequal lists are ignored.
TEST_F(OrderLookupPeerTest, CentreParametersAndMethods) {
    const tradingpeer::DemoPosition* star =
        PositionWhere([](const auto& p) { return p.nMarket == 1 && p.code.starts_with("688"); });
    ASSERT_NE(star, nullptr);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int32_t host;
        std::vector<std::string> codes, names;  // the Shanghai lists after
    };
    const Case cases[] = {
        {"the centre's lists",
         {},
         0,
         {"0", "1", "2", "10"},
         {"限价委托", "对方最优价格", "本方最优价格", "盘后定价委托"}},
        {"a credit account drops the after-hours method",
         {},
         1,
         {"0", "1", "2"},
         {"限价委托", "对方最优价格", "本方最优价格"}},
        {"no names from the centre: the form's own lists", {"--empty=178:194"}, 0, {}, {}},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) Restart();
        bFirst = false;
        ASSERT_NO_FATAL_FAILURE(StartForms(c.options));
        if (c.host == 1) {
            MainAccount(1);
        }
        tk::TRef<ETradeWTView> form = Form(0, 0, c.host);
        form->setM_pclient(client);
        Enter(*form, *star);
        form->m_bsurexsflag = false;
        form->m_xsflag = 5;
        form->OnQueryScInfo();
        ASSERT_TRUE(RunUntil([&] { return LastOf(1124) != nullptr; }));
        Barrier();
        EXPECT_EQ(form->m_xsflag, 2);
        EXPECT_TRUE(form->m_bsurexsflag);
        EXPECT_TRUE(form->bkcbflag);
        EXPECT_TRUE(form->m_bkv_rangerate1);
        EXPECT_TRUE(form->m_bkv_rangerate2);
        EXPECT_EQ(form->m_njglz_udunit, 10);
        EXPECT_FLOAT_EQ(form->m_fjglz_rate, 0.02F);
        EXPECT_EQ(form->m_strtip_jglz_buy, "买入价格不能高于保护限价");
        EXPECT_EQ(form->m_strtip_jglz_sell, "卖出价格不能低于保护限价");
        EXPECT_EQ(form->m_strtip_jglz_tip, "本证券有价格笼子");
        EXPECT_EQ(form->m_fzgsl, 1000000);
        EXPECT_FLOAT_EQ(form->m_dPriceSpinBuy, 0.01F);
        EXPECT_FALSE(form->m_bolzq);
        EXPECT_EQ(form->m_ngzdw, 0);
        EXPECT_EQ(form->gpnumdwLabel->StringValue(), "股");
        if (!c.codes.empty()) {
            EXPECT_EQ(form->m_nshsjwtfsdm, c.codes);
            EXPECT_EQ(form->m_shsjwtfsmc, c.names);
        } else {
            // The form's own lists: as many names as codes.
            EXPECT_EQ(form->m_nshsjwtfsdm.size(), form->m_shsjwtfsmc.size());
            EXPECT_NE(form->m_nshsjwtfsdm, (std::vector<std::string>{"0", "1", "2", "10"}));
        }
    }
}

// No rows from the centre: the market rules give decimals, market, bond
// flags, bounds and steps; the lookup goes on to the security
// information. A time-out ends the lookup.
TEST_F(OrderLookupPeerTest, MarketRulesWithoutRowsAndTimeOut) {
    ASSERT_NO_FATAL_FAILURE(StartForms({"--norows=178"}));
    std::filesystem::create_directories(Home() + "jycfg");
    std::ofstream(Home() + "jycfg/scinfo2.ini", std::ios::binary) << tradingpeer::MarketRulesText();
    core->LoadSCinfo();
    ASSERT_FALSE(core->scinfos().empty());
    tk::TRef<ETradeWTView> form = Form(1, 1);
    form->setM_strzqdm("204001");
    form->gpcodeText->SetStringValue("204001");
    form->m_setcode = 1;
    form->m_nsuresetcode = 1;
    form->m_bsurexsflag = false;
    form->OnQueryScInfo();
    ASSERT_TRUE(RunUntil([&] { return LastOf(1124) != nullptr; }));
    Barrier();
    EXPECT_EQ(form->m_xsflag, 3);
    EXPECT_TRUE(form->m_bolhg);
    EXPECT_TRUE(form->m_bolzq);
    EXPECT_EQ(form->m_setcode, 1);
    EXPECT_EQ(form->m_fzdsl, 1);
    EXPECT_EQ(form->m_fzgsl, 10000);
    EXPECT_EQ(form->iVolSpinBuy, 100);
    EXPECT_FLOAT_EQ(form->m_dPriceSpinSell, 0.001F);

    Restart();
    ASSERT_NO_FATAL_FAILURE(StartForms({"--timeout=178"}));
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    tk::TRef<ETradeWTView> late = Form(0, 0);
    Enter(*late, *p);
    late->OnQueryScInfo();
    Barrier();
    Barrier();
    EXPECT_EQ(LastOf(1124), nullptr);
    EXPECT_EQ(late->AnswersPassed(), 0);
}

// A market-information answer of the rows given (fields by id, UTF-8).
platform::CValue ScAnswer(const std::vector<WORD>& ids,
                          const std::vector<std::vector<std::string>>& rows) {
    std::vector<tradecore_test::Column> columns;
    for (WORD w : ids)
        columns.push_back({w, "F" + std::to_string(w)});
    return tradecore_test::Answer(columns, rows);
}

// Rows applied by ProcessHsCm as one table over the edge cases: the
// protection-price parameters, the centre's method lists (trailing commas,
// unequal counts, the credit removal, BRKD), the unit text.
TEST_F(OrderLookupPeerTest, RowProcessingTable) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const std::string code = "688001";
    struct Case {
        const char* name;
        std::string broker;
        int32_t host;
        std::string p1098, p166, p194, p133;
        int32_t nUnit;  // the result
        int32_t nRange;
        float fRatio;
        std::vector<std::string> codes, names;  // Shanghai lists after ({}: unchecked)
    };
    const std::vector<std::string> own = {"own"};
    const Case cases[] = {
        {"range 0 and ratio 0", "QIM", 0, "range=0,ratio=0", "", "", "", 0, 10, 0.02F, {}, {}},
        {"ratio 5 alone", "QIM", 0, "ratio=5,bad,other=3", "", "", "", 0, 7, 0.05F, {}, {}},
        {"trailing commas",
         "QIM",
         0,
         "",
         "0,1,10,",
         "限价,最优,盘后,",
         "",
         0,
         7,
         0.5F,
         {"0", "1", "10"},
         {"限价", "最优", "盘后"}},
        {"unequal counts: the form's own lists", "QIM", 0, "", "0,1,10,", "限价,最优,", "", 0, 7,
         0.5F, own, own},
        {"a credit STAR list of 10 alone",
         "QIM",
         1,
         "",
         "10,",
         "盘后,",
         "",
         0,
         7,
         0.5F,
         {"0"},
         {"限价委托"}},
        {"BRKD keeps its lists",
         "BRKD",
         0,
         "",
         "0,1,10,",
         "限价,最优,盘后,",
         "",
         0,
         7,
         0.5F,
         {"x"},
         {"y"}},
        {"the unit word", "QIM", 0, "", "", "", "股", -1, 7, 0.5F, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Form(0, 0, c.host);
        form->setM_pclient(client);
        form->setM_strzqdm(code);
        form->m_setcode = 1;
        form->m_njglz_udunit = 7;
        form->m_fjglz_rate = 0.5F;
        form->m_bkv_rangerate1 = false;
        form->m_nshsjwtfsdm = {"x"};
        form->m_shsjwtfsmc = {"y"};
        ParseRecv parsed;
        parsed.parseit(ScAnswer({140, 100, 1228, 1098, 166, 194, 133},
                                {{code, "1", "2", c.p1098, c.p166, c.p194, c.p133}}));
        ASSERT_EQ(parsed.nrownum, 1);
        // Without a unit text the rule's market unit decides (a digit).
        const int32_t nUnit = form->ProcessHsCm(parsed, 0);
        if (c.nUnit < 0) {
            EXPECT_EQ(nUnit, c.nUnit);
        } else {
            EXPECT_GE(nUnit, 0);
        }
        EXPECT_EQ(form->m_njglz_udunit, c.nRange);
        EXPECT_FLOAT_EQ(form->m_fjglz_rate, c.fRatio);
        EXPECT_EQ(form->m_bkv_rangerate1, c.p1098.find("range") != std::string::npos);
        EXPECT_TRUE(form->bkcbflag);
        if (c.codes == own) {
            EXPECT_EQ(form->m_nshsjwtfsdm.size(), form->m_shsjwtfsmc.size());
            EXPECT_NE(form->m_nshsjwtfsdm, (std::vector<std::string>{"0", "1", "10"}));
            EXPECT_NE(form->m_nshsjwtfsdm, (std::vector<std::string>{"x"}));
        } else if (!c.codes.empty()) {
            EXPECT_EQ(form->m_nshsjwtfsdm, c.codes);
            EXPECT_EQ(form->m_shsjwtfsmc, c.names);
        }
    }
    // Another code's answer, and a row beyond the answer: nothing applied.
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->setM_strzqdm(code);
    form->m_njglz_udunit = 7;
    ParseRecv other;
    other.parseit(ScAnswer({140, 100, 1098}, {{"688002", "1", "range=20"}}));
    EXPECT_EQ(form->ProcessHsCm(other, 0), 0);
    EXPECT_EQ(form->ProcessHsCm(other, 3), 0);
    EXPECT_EQ(form->m_njglz_udunit, 7);
}

// Four rows offer the first three; the third button takes row 2; rows of
// other markets get no button, and none at all means no dialog.
TEST_F(OrderLookupPeerTest, ChoiceOfThreeRows) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    auto option = [&](const std::string& code) {
        platform::CValue o = platform::CValue::Dictionary();
        o.AppendTextEntry("INDEX", "133");
        o.AppendTextEntry("ZQCODE", code);
        o.AppendTextEntry("SESSIONID", std::to_string(client->sessionid));
        return o;
    };
    AnswerAlerts({"深市  C"});
    tk::TRef<ETradeWTView> form = Form(0, 0);
    Enter(*form, *p);
    form->m_ncmindex = -1;
    platform::CValue answer = ScAnswer(
        {140, 100, 141},
        {{p->code, "0", "A"}, {p->code, "1", "B"}, {p->code, "0", "C"}, {p->code, "1", "D"}});
    platform::CValue o = option(p->code);
    form->OnRecvScInfo(&answer, &o);
    ASSERT_EQ(alerts.size(), 1u);
    std::vector<std::string> buttons = alerts[0].buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"沪市  B", "深市  A", "深市  C"}));
    EXPECT_EQ(form->m_ncmindex, 2);
    EXPECT_EQ(form->m_nsuresetcode, 0);
    // The lookup restarted with the quote of market 0.
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 1; }));
    EXPECT_EQ(m_peer.ChannelRequests(4651)[0].body.substr(24, 2), std::string("\0\0", 2));
    Barrier();

    // Rows of market 2 alone: no dialog, the closing steps with unit 0.
    tk::TRef<ETradeWTView> none = Form(0, 0);
    Enter(*none, *p);
    none->m_ncmindex = -1;
    const size_t nBefore = Calls();
    platform::CValue neither =
        ScAnswer({140, 100, 141}, {{p->code, "2", "A"}, {p->code, "2", "B"}});
    none->OnRecvScInfo(&neither, &o);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(none->RequestsSent(), 1);  // the security information
    ASSERT_TRUE(RunUntil([&] { return Calls() > nBefore; }));
    Barrier();
}

// The closing steps as one table: the after-hours method on status 7 and
// 11, the method re-selected on a market change, on a STAR change and for
// BRKG, kept otherwise; the unit labels by the unit result and bond flag.
TEST_F(OrderLookupPeerTest, ClosingStepsTable) {
    ASSERT_NO_FATAL_FAILURE(StartForms({}));
    const std::vector<std::string> codes = {"5", "0", "1", "10"};
    const std::vector<std::string> names = {"N5", "N0", "N1", "N10"};
    struct Case {
        const char* name;
        std::string broker;
        bool bStar, bLastStar;
        int32_t nLast, nStatus, nMethod, nIndex;
        bool bMethodFlag;
        int32_t nUnit;
        bool bBond;
        int32_t nExpIndex, nExpMethod;
        bool bExpFlag;
        std::string title, unit;
    };
    const Case cases[] = {
        {"after hours on status 7", "QIM", true, true, 1, 7, 0, 0, true, 0, false, 3, 0, false, "",
         "股"},
        {"after hours on status 11, STAR changed", "QIM", true, false, 1, 11, 10, 0, true, 0, false,
         3, 10, false, "N10", "股"},
        {"a market change: code 0", "QIM", false, false, 0, 0, 1, 2, true, -1, false, 1, 0, false,
         "N0", ""},
        {"a STAR change: the method's code", "QIM", true, false, 1, 0, 1, 0, true, 0, true, 2, 1,
         true, "N1", "张"},
        {"nothing changed: kept", "QIM", false, false, 1, 0, 1, 2, true, 1, true, 2, 1, true, "",
         "手"},
        {"BRKG: code 0 every time", "BRKG", false, false, 1, 0, 1, 2, true, 0, false, 1, 0, false,
         "N0", "股"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_custom->setM_qsjc(c.broker);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->setM_strzqdm("688001");
        form->m_setcode = 1;
        form->m_nlastsetcode = c.nLast;
        form->setBkcbflag(c.bStar);
        form->m_blastkcbflag = c.bLastStar;
        form->m_nksszt = c.nStatus;
        form->m_nsjwtfsdm = c.nMethod;
        form->m_nsjfsindex = c.nIndex;
        form->m_bsjwtflag = c.bMethodFlag;
        form->m_bolzq = c.bBond;
        form->m_ngzdw = 1;
        form->m_nshsjwtfsdm = codes;
        form->m_shsjwtfsmc = names;
        // Without a display the box keeps its title, from which the
        // direction's flag reads the index again.
        const std::string kept = c.title.empty() ? names[static_cast<size_t>(c.nExpIndex)] : "";
        form->bjfsCombobox->SetStringValue(kept);
        form->gpnumdwLabel->SetStringValue("");
        form->ProcessOtherScinfo(c.nUnit);
        EXPECT_EQ(form->m_nsjfsindex, c.nExpIndex);
        EXPECT_EQ(form->m_nsjwtfsdm, c.nExpMethod);
        EXPECT_EQ(form->m_bsjwtflag, c.bExpFlag);
        EXPECT_EQ(form->bjfsCombobox->StringValue(), c.title.empty() ? kept : c.title);
        EXPECT_EQ(form->m_blastkcbflag, c.bStar);
        // A negative unit result leaves the unit; the labels show it.
        EXPECT_EQ(form->gpnumdwLabel->StringValue(), c.nUnit < 0 ? "手" : c.unit);
    }
}

}  // namespace
