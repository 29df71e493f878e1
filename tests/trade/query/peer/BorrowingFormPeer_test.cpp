// The borrowing form against both peers: the code typed digit by digit (the
// snapshot request on the sixth, as quote_peer received it), the chain that
// follows (name display, the page message, the credit holder account of the
// security's market, 178 and 1124 with their fields in trading_peer's
// journal, the available margin), the security-information fields by host
// type, and a stale market-information answer that stops the chain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "trade/query/CKeXyYdrqjrView.h"

namespace {

// The 48 bytes of the form's snapshot request, written field by field.
std::string SnapRequest(uint64_t nMask, int nMarket, const std::string& code) {
    std::string b(48, '\0');
    auto put = [&b](size_t nAt, uint64_t nValue, size_t nBytes) {
        for (size_t i = 0; i < nBytes; ++i)
            b[nAt + i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
    };
    put(0, 4651, 2);
    put(2, nMask, 8);
    put(22, 1, 2);
    put(24, static_cast<uint16_t>(nMarket), 2);
    std::memcpy(b.data() + 26, code.data(), code.size());
    return b;
}

class BorrowingFormPeerTest : public OrderBothPeersTest {
protected:
    void TearDown() override {
        m_form = nullptr;
        OrderBothPeersTest::TearDown();
    }
    // Both peers, the demo session as the credit account's, the form made
    // on it with the page recorder as its page.
    void StartForm(const std::string& lines = "", std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartBoth(lines, std::move(options)));
        MainAccount(1);
        m_form = tk::MakeRef<CKeXyYdrqjrView>(&m_sdk);
        m_form->m_SessionMgrPro = m_bridge.get();
        m_form->vcdelegate = &page;
        ASSERT_TRUE(m_form->View());
        ASSERT_EQ(m_form->m_pclient, client);
    }
    void Type(const std::string& digits) {
        for (char c : digits)
            m_form->m_zqdm_textctl->InsertTyped(std::string(1, c));
    }
    size_t CallsOf(int nFunction) {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            n += peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data()) + 2) == nFunction;
        }
        return n;
    }
    // The customer's credit holder account of a market (0 or 1).
    const tradingpeer::DemoHolder* CreditHolder(int nMarket) const {
        for (const tradingpeer::DemoHolder& h : customer.holders)
            if (h.nCredit != 0 && h.nKind == nMarket) return &h;
        return nullptr;
    }

    tk::TRef<CKeXyYdrqjrView> m_form;
};

// Five digits send nothing; the sixth sends the snapshot at once with the
// whole 64-bit mask and market -1; the answer names the security, the page
// hears of it, the holder account fits its market and the centre is asked
// 178, then 1124, whose margin the form shows.
TEST_F(BorrowingFormPeerTest, CodeEntryRunsTheWholeChain) {
    const tradingpeer::DemoPosition* p = Position(1);
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartForm(ListLine(*p)));
    const tradingpeer::DemoHolder* holder = CreditHolder(1);
    ASSERT_NE(holder, nullptr);

    Type(p->code.substr(0, 5));
    EXPECT_TRUE(m_form->m_strzqdm.empty());
    Type(p->code.substr(5));
    EXPECT_EQ(m_form->m_strzqdm, p->code);
    EXPECT_TRUE(m_form->m_bfirstqueryflag);
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 1; }));
    EXPECT_EQ(m_peer.ChannelRequests(4651)[0].body, SnapRequest(0x400001380060013ull, -1, p->code));

    ASSERT_TRUE(RunUntil([&] { return !m_form->m_kybzj_textctl->StringValue().empty(); }));
    const std::string name = centre.Find(p->code, p->nMarket)->name;
    EXPECT_EQ(m_form->m_strzqmc, name);
    EXPECT_EQ(m_form->m_zqmc_label->StringValue(), p->code + "  " + name);
    EXPECT_FALSE(m_form->m_zqmc_label->IsHidden());
    EXPECT_TRUE(m_form->m_zqdm_textctl->IsHidden());
    EXPECT_EQ(m_form->m_setcode, 1);
    EXPECT_FALSE(m_form->m_bfirstqueryflag);

    // The page shows the security: equal markets under both keys.
    const platform::CValue ggview = page.Last("GGVIEW").Get("PARAM0");
    EXPECT_EQ(ggview.Get("ZQCODE").AsText(), p->code);
    EXPECT_EQ(ggview.Get("ZQNAME").AsText(), name);
    EXPECT_EQ(ggview.Get("SETCODE").AsText(), "1");
    EXPECT_EQ(ggview.Get("ZQSETCODE").AsText(), "1");

    // The Shanghai credit holder account, in the combo box and the input.
    ASSERT_TRUE(m_form->m_gdmx);
    EXPECT_EQ(m_form->m_gdmx->gddm.value_or(""), holder->code);
    EXPECT_EQ(m_form->m_gdmx->xyjyflag, 1);
    EXPECT_EQ(m_form->inputSave->gddm.value_or(""), holder->code);
    EXPECT_EQ(m_form->inputSave->accoutType, 1);
    EXPECT_EQ(m_form->m_gddm_Comboctl->StringValue(), m_form->m_gdmx->GetGdDescribe());

    // 178 then 1124, each with the holder and its fields.
    std::unique_ptr<tradingpeer::RequestSet> sc = LastOf(178);
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->Get(140), p->code);
    EXPECT_EQ(sc->Get(362), "MAC.Stock.Buy");
    std::unique_ptr<tradingpeer::RequestSet> zq = LastOf(1124);
    ASSERT_TRUE(zq);
    EXPECT_EQ(zq->Get(140), p->code);
    EXPECT_EQ(CallsOf(178), 1u);
    EXPECT_EQ(CallsOf(1124), 1u);
    // The margin is the peer's available funds of the request's account
    // (the renminbi one without).
    std::string margin = tradingpeer::YuanText(customer.funds[0].nAvailable);
    for (const tradingpeer::DemoFundAccount& f : customer.funds)
        if (f.account == zq->Get(121)) margin = tradingpeer::YuanText(f.nAvailable);
    EXPECT_EQ(m_form->m_kybzj_textctl->StringValue(), margin);
}

// The channel follows the market asked for: -1 and the main markets on the
// main channel, 71 written as 31 with Hong Kong level 2 on the extended
// one; the extended market without its login sends nothing and asks the
// shell for the channel.
TEST_F(BorrowingFormPeerTest, SnapshotChannelByMarket) {
    ASSERT_NO_FATAL_FAILURE(StartForm());
    m_form->m_strzqdm = "600901";
    m_form->FetchBaseInfo(-1);
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 1; }));
    QimCore::sharedInstanceios(&m_sdk)->setM_bGgl2hqflag(true);
    m_form->m_strzqdm = "00700";
    m_form->FetchBaseInfo(71);
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 2; }));
    std::vector<peer::JournalEntry> sent = m_peer.ChannelRequests(4651);
    EXPECT_EQ(sent[1].body, SnapRequest(0x400001380060013ull, 31, "00700"));
    EXPECT_NE(sent[1].nListener, sent[0].nListener);
    QimCore::sharedInstanceios(&m_sdk)->setM_bGgl2hqflag(false);

    m_hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    m_form->m_strzqdm = "430001";
    m_form->FetchBaseInfo(44);
    m_form->m_strzqdm = "000001";
    m_form->FetchBaseInfo(0);  // a later main-market request shows the first never went
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() == 3; }));
    sent = m_peer.ChannelRequests(4651);
    EXPECT_EQ(sent[2].body, SnapRequest(0x400001380060013ull, 0, "000001"));
    EXPECT_EQ(sent[2].nListener, sent[0].nListener);
    EXPECT_EQ(m_sdk.nSfAsked, 1);
}

// The security information's fields by host type, as the centre got them.
TEST_F(BorrowingFormPeerTest, SecurityInformationFieldsByHostType) {
    const tradingpeer::DemoPosition* p = Position(0);
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartForm());
    struct Case {
        int nHost;
        std::vector<std::pair<WORD, std::string>> fields;
        std::vector<WORD> absent;
    };
    const std::vector<Case> cases = {
        {1, {{140, p->code}, {166, "-1"}, {1223, "1"}, {213, "X"}, {113, "0"}, {130, "0"}}, {1299}},
        {0, {{140, p->code}, {113, "0"}, {213, "G"}, {1299, "2"}, {1223, "1"}, {130, "0"}}, {166}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nHost);
        MainAccount(c.nHost);
        m_form->m_nhostype = c.nHost;
        m_form->m_pclient = client;
        m_form->m_strzqdm = p->code;
        const size_t nBefore = CallsOf(1124);
        ASSERT_TRUE(m_form->OnQueryZqxx());
        ASSERT_TRUE(RunUntil([&] { return CallsOf(1124) == nBefore + 1; }));
        std::unique_ptr<tradingpeer::RequestSet> zq = LastOf(1124);
        ASSERT_TRUE(zq);
        for (const auto& [w, value] : c.fields)
            EXPECT_EQ(zq->Get(w), value) << w;
        for (WORD w : c.absent)
            EXPECT_EQ(zq->Get(w), "") << w;
    }
    // No current client of the host type: nothing is sent.
    m_form->m_nhostype = 1;
    MainAccount(0);
    EXPECT_FALSE(m_form->OnQueryZqxx());
    EXPECT_FALSE(m_form->OnQueryScInfo());
}

// A market-information answer naming another code than the current one is
// stale: no security information is asked; the same answer for the current
// code goes on to 1124.
TEST_F(BorrowingFormPeerTest, StaleMarketInformationStopsTheChain) {
    const tradingpeer::DemoPosition* p = Position(0);
    const tradingpeer::DemoPosition* q = Position(1);
    ASSERT_TRUE(p != nullptr && q != nullptr);
    ASSERT_NO_FATAL_FAILURE(StartForm());
    for (const bool bStale : {true, false}) {
        SCOPED_TRACE(bStale);
        m_form->m_strzqdm = p->code;
        m_form->m_setcode = p->nMarket;
        const size_t nZqxx = CallsOf(1124);
        ASSERT_TRUE(m_form->OnQueryScInfo());
        // A newer code taken while 178 is on its way.
        if (bStale) m_form->m_strzqdm = q->code;
        // Each barrier is answered after what went before it: after the
        // first, 178's answer was handled; after the second, a 1124 it sent
        // has reached the centre.
        Barrier();
        Barrier();
        EXPECT_EQ(CallsOf(1124), nZqxx + (bStale ? 0 : 1));
    }
}

}  // namespace
