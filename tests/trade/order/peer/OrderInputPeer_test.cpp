// The order form's input and life cycle against both peers: a code typed
// character by character is looked up once, at its sixth character, and
// fills the name, the price and the holder; the quantity typed and the
// order button lead through the confirmation to the order in the centre's
// journal and the result box; appearing with a code looks it up and asks a
// credit form's maintenance ratio; a security handed over with a holdings
// row's holder orders under that holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/order/WtHandOver.h"
#include "ui/lists/QimZXGManager.h"

namespace {

class OrderInputPeerTest : public OrderBothPeersTest {
protected:
    // The function numbers the centre received, in order.
    std::vector<int> Functions() {
        std::vector<int> out;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            if (pOption[1] == 0) out.push_back(peer::Get16(pOption + 2));
        }
        return out;
    }
    static size_t Count(const std::vector<int>& calls, int nFunction) {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), nFunction));
    }
    // The position of the first call of the function at or after nFrom
    // (the size when none).
    static size_t FirstOf(const std::vector<int>& calls, int nFunction, size_t nFrom = 0) {
        return static_cast<size_t>(
            std::find(calls.begin() + static_cast<std::ptrdiff_t>(nFrom), calls.end(), nFunction) -
            calls.begin());
    }
    static void Type(CustonTextField& field, const std::string& text) {
        for (char c : text) {
            field.SetSelectedRange(field.StringValue().size(), 0);
            field.InsertText(std::string(1, c));
        }
    }
    // A form whose lookups have all come back.
    bool Settled(const ETradeWTView& form) {
        return RunUntil([&] {
            return !form.maxbuysellLabel->StringValue().empty() &&
                   form.AnswersPassed() == form.RequestsSent();
        });
    }
};

// The main road of a typed code: one snapshot request, at the sixth
// character; the name, the ask as the price, the holder and the maximum;
// the quantity and the order button; "确定" sends the order with the
// typed values; the result box shows the centre's contract number; the
// form is cleared.
TEST_F(OrderInputPeerTest, TypedCodeToTheOrder) {
    const tradingpeer::DemoPosition* pPosition = Position(1);
    ASSERT_NE(pPosition, nullptr);
    const tradingpeer::DemoPosition& p = *pPosition;
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(p)));
    const peer::MarketSecurity& s = *centre.Find(p.code, p.nMarket);

    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->setVcdelegate(&page);
    form->viewDidAppear();
    const size_t nCallsBefore = Functions().size();
    Type(*form->gpcodeText, p.code.substr(0, 5));
    EXPECT_EQ(form->RequestsSent(), 0);
    Type(*form->gpcodeText, p.code.substr(5));
    ASSERT_TRUE(Settled(*form)) << "maximum " << form->maxbuysellLabel->StringValue();
    EXPECT_EQ(m_peer.ChannelRequests(4651).size(), 1u);
    EXPECT_EQ(form->m_strzqmc, s.name);
    EXPECT_EQ(form->gpnameLabel->text(), p.code + "  " + s.name);
    EXPECT_EQ(form->gpcodeText->Alpha(), 0.0F);
    EXPECT_EQ(form->gppriceText->StringValue(), tradingpeer::DemoCentre::PriceText(s, Ask(s)));
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(form->m_gdmx->zhlb, 1);
    EXPECT_FALSE(form->gddmCombobox->StringValue().empty());
    EXPECT_EQ(form->m_nsuresetcode, 1);
    // The centre's lookups after the snapshot: market information, the
    // security information and the maximum, each once.
    std::vector<int> calls = Functions();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(nCallsBefore));
    // The snapshot settled market and decimals, so the centre's code check
    // (102) is not asked as well.
    EXPECT_EQ(Count(calls, 102), 0u);
    EXPECT_EQ(Count(calls, 178), 1u);
    EXPECT_EQ(Count(calls, 1124), 1u);
    EXPECT_GE(Count(calls, 110), 1u);
    EXPECT_LT(FirstOf(calls, 178), FirstOf(calls, 1124));
    EXPECT_EQ(page.Last("MMP_ZDX").Get("PARAM0").Get("ZQCODE").AsText(), p.code);

    // The quantity, then the order button through the confirmation.
    Type(*form->gpnumText, "0100");
    const std::string price = form->gppriceText->StringValue();
    int nPosted = 0;
    const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_WT_SEND", nullptr, [&](const tk::CNotification&) { ++nPosted; });
    // The own-stock store behind the hub (the bridge of the session).
    m_sdk.bridge = m_bridge.get();
    ASSERT_FALSE(QimZXGManager::isInZXG(&m_sdk, p.code, p.nMarket, "zxg"));
    OrderAlertAnswerer answer(*form, {1, 1});
    const size_t nOrdersBefore = Count(Functions(), 202);
    form->doneButton->SendAction();
    ASSERT_TRUE(RunUntil([&] { return form->Alerts().size() >= 2; }));
    tk::CNotificationCenter::Default().Remove(nToken);
    EXPECT_EQ(form->Alerts()[0].nTag, 0);  // the confirmation
    EXPECT_NE(form->Alerts()[0].informative.find(p.code), std::string::npos);
    const std::string accepted = "委托已提交,合同号是";
    const std::string& result = form->Alerts()[1].informative;
    ASSERT_EQ(result.rfind(accepted, 0), 0u) << result;
    EXPECT_EQ(Count(Functions(), 202), nOrdersBefore + 1);
    auto order = LastOf(202);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Get(140), p.code);
    EXPECT_EQ(order->Get(144), "100");
    EXPECT_EQ(order->Get(145), price);
    EXPECT_EQ(order->Get(130), "0");
    EXPECT_EQ(order->Get(123), form->inputSave->gddm.value_or("?"));
    EXPECT_EQ(nPosted, 1);
    // The ordered code joins the own-stock group "zxg".
    EXPECT_TRUE(QimZXGManager::isInZXG(&m_sdk, p.code, p.nMarket, "zxg"));
    // Cleared: the code field back, empty, with the name gone.
    EXPECT_EQ(form->gpcodeText->StringValue(), "");
    EXPECT_EQ(form->gpnumText->StringValue(), "");
    EXPECT_EQ(form->gpnameLabel->text(), "");
    EXPECT_EQ(form->gpcodeText->Alpha(), 1.0F);
    EXPECT_EQ(page.Last("GGVIEW").Get("PARAM0").Get("ZQCODE").AsText(), "");
    m_sdk.bridge = nullptr;
}

// Appearing with a code in the field looks it up (one snapshot); a credit
// form asks the maintenance ratio only while its label lies in the form.
TEST_F(OrderInputPeerTest, AppearingLooksUpAndAsksTheRatio) {
    // A Shenzhen security: a form shown for the first time asks market 0.
    ASSERT_NE(Position(0), nullptr);
    const tradingpeer::DemoPosition& p = *Position(0);
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(p)));
    MainAccount(1);

    tk::TRef<ETradeWTView> form = Form(2, 2, 1);
    form->setM_pclient(client);
    form->gpcodeText->SetStringValue(p.code);
    const size_t nRatioBefore = Count(Functions(), 140);
    form->viewDidAppear();
    ASSERT_TRUE(RunUntil([&] { return Count(Functions(), 140) == nRatioBefore + 1; }));
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 1; }));
    EXPECT_EQ(LastOf(140)->Get(113), "1");
    ASSERT_TRUE(RunUntil([&] { return !form->m_bfirstqueryflag; }));
    Barrier();

    // The label moved out of the form: no ratio asked.
    auto holder = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 10, 10));
    holder->AddSubview(form->m_wcdbbl.get());
    const int64_t nSent = form->RequestsSent();
    form->OnGetWcdbbl();
    EXPECT_EQ(form->RequestsSent(), nSent);
    Barrier();
    MainAccount(0);
}

// A security handed over from the holdings list (query tag 146) with its
// holder: the lookup runs under that holder (its sellable quantity is the
// maximum) and the sale goes out under it.
TEST_F(OrderInputPeerTest, HandOverChoosesTheHolder) {
    ASSERT_NE(HeldUnderItsHolder(), nullptr);
    const tradingpeer::DemoPosition& p = *HeldUnderItsHolder();
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(p)));
    tk::TRef<ETradeWTView> form = Form(1, 1);
    form->viewDidAppear();
    DateSave row;
    row.strgddm = p.holder;
    row.nzhlb = p.nMarket;
    platform::CValue info = platform::CValue::Dictionary();
    info.Set("ZQCODE", platform::CValue::Text(p.code));
    info.Set("ZQSETCODE", platform::CValue::Text(std::to_string(p.nMarket)));
    info.Set("querytag", platform::CValue::Text("146"));
    info.Set("userselflag", platform::CValue::Text("1"));
    info.Set("saveDate", WtSaveDateValue(row));
    form->SetZqInfo(info);
    ASSERT_TRUE(form->m_gdmx);
    EXPECT_EQ(form->m_gdmx->gddm.value_or(""), p.holder);
    EXPECT_TRUE(form->m_buserselflag);
    EXPECT_EQ(form->m_nsuresetcode, p.nMarket);
    ASSERT_TRUE(Settled(*form));
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), std::to_string(p.nSellable));
    // The sale goes out under the handed holder.
    Type(*form->gpnumText, "100");
    OrderAlertAnswerer answer(*form, {1, 1});
    form->doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return form->Alerts().size() >= 2; }));
    EXPECT_EQ(form->Alerts()[1].informative.rfind("委托已提交,合同号是", 0), 0u)
        << form->Alerts()[1].informative;
    auto order = LastOf(202);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Get(140), p.code);
    EXPECT_EQ(order->Get(130), "1");
    EXPECT_EQ(order->Get(123), p.holder);
}

// BRKB's collateral transfer: the order button sends the product-risk
// check (function 198, request type 158) in place of the confirmation.
TEST_F(OrderInputPeerTest, CollateralTransferOfBrkbChecksTheProductRisk) {
    ASSERT_NE(Position(1), nullptr);
    const tradingpeer::DemoPosition& p = *Position(1);
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(p), {}, "BRKB"));
    MainAccount(1);
    tk::TRef<ETradeWTView> form = Form(8, 8, 1);
    form->setM_pclient(client);
    Enter(*form, p);
    form->gpnumText->SetStringValue("100");
    form->maxbuysellLabel->SetStringValue("1000");
    OrderAlertAnswerer answer(*form);
    const size_t nBefore = Count(Functions(), 198);
    form->doneButtonClick();
    ASSERT_TRUE(RunUntil([&] { return Count(Functions(), 198) == nBefore + 1; }))
        << (form->Alerts().empty() ? std::string() : form->Alerts()[0].informative);
    auto check = LastOf(198);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Get(130), "74");
    EXPECT_EQ(check->Get(391), p.code);
    EXPECT_EQ(Count(Functions(), 202), 0u);
    Barrier();
    MainAccount(0);
}

}  // namespace
