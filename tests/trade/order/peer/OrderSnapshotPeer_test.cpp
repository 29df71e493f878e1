// The order form's quote snapshot against quote_peer's channels (and the
// trading session of trading_peer): the request bodies as the peer
// received them, the first answer's steps, the refresh, the failures that
// fall back to the trading centre's lookup, the protection price and the
// limits handed to the bid/ask panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/trade/order/peer/OrderFormPeerFixture.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

void SnapPut(std::string* p, size_t nAt, uint64_t nValue, size_t nBytes) {
    for (size_t i = 0; i < nBytes; ++i)
        (*p)[nAt + i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

// The request body the form must send, written field by field.
std::string SnapRequest(uint64_t nMask, int nMarket, const std::string& code) {
    std::string b(48, '\0');
    SnapPut(&b, 0, 4651, 2);
    SnapPut(&b, 2, nMask, 8);
    SnapPut(&b, 22, 1, 2);
    SnapPut(&b, 24, static_cast<uint16_t>(nMarket), 2);
    std::memcpy(b.data() + 26, code.data(), code.size());
    return b;
}

// An answer body: mask, count, one row's head and the values by bit (the
// bits of the mask in ascending order; a bit without a value sends 0).
std::string SnapAnswer(uint64_t nMask, int nCount, int nMarket, const std::string& code,
                       const std::string& name, const std::map<int, float>& floats,
                       const std::map<int, uint32_t>& ints = {}) {
    std::string b(94, '\0');
    SnapPut(&b, 0, nMask & 0xFFFFFFFF, 4);
    SnapPut(&b, 4, nMask >> 32, 4);
    SnapPut(&b, 24, static_cast<uint16_t>(nCount), 2);
    SnapPut(&b, 26, static_cast<uint16_t>(nMarket), 2);
    std::memcpy(b.data() + 28, code.data(), code.size());
    std::string wire;  // the name as a quote host sends it
    EXPECT_TRUE(platform::EncodeText(name, platform::TextEncoding::kGb18030, &wire));
    std::memcpy(b.data() + 50, wire.data(), std::min<size_t>(wire.size(), 43));
    for (int nBit = 0; nBit < 64; ++nBit) {
        if ((nMask >> nBit & 1) == 0) continue;
        uint32_t n = 0;
        if (auto f = floats.find(nBit); f != floats.end()) n = std::bit_cast<uint32_t>(f->second);
        if (auto i = ints.find(nBit); i != ints.end()) n = i->second;
        std::string w(4, '\0');
        SnapPut(&w, 0, n, 4);
        b += w;
    }
    return b;
}

HqResultData SnapResult(const std::string& body, int32_t nStat = 1) {
    HqResultData r;
    r.resultStat = nStat;
    r.receiveLen = nStat == 1 ? static_cast<int32_t>(body.size()) : 0;
    r.resultData = nStat == 1 ? body : std::string();
    return r;
}

constexpr uint64_t kSnapMask = ETradeWTView::kSnapshotMask;
// Close, last, bid 1, ask 1, decimals, limits, zkts; the status.
enum {
    kBitClose = 0,
    kBitNow = 4,
    kBitBid1 = 17,
    kBitAsk1 = 18,
    kBitXs = 31,
    kBitZt = 32,
    kBitDt = 33,
    kBitZk = 36
};
enum { kBitIopv = 39, kBitStatus = 58 };

class OrderSnapshotPeerTest : public OrderBothPeersTest {
protected:
    // A form of the direction with the code entered as a new code.
    tk::TRef<ETradeWTView> CodeForm(int32_t ntag, const std::string& code, int32_t nMarket) {
        tk::TRef<ETradeWTView> form = Form(ntag, ntag);
        form->setVcdelegate(&page);
        form->setM_strzqdm(code);
        form->gpcodeText->SetStringValue(code);
        form->m_setcode = nMarket;
        form->m_nsuresetcode = nMarket;
        form->m_bfirstqueryflag = true;
        form->m_bsurexsflag = false;
        return form;
    }
    void Deliver(ETradeWTView& form, const std::string& body, int32_t nReq = 4653) {
        form.OnReceiveData(4651, nReq, SnapResult(body));
    }
    // The code checks (function 102) the trading centre received.
    size_t CodeChecks() {
        size_t n = 0;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand || e.option.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            n += pOption[1] == 0 && peer::Get16(pOption + 2) == 102;
        }
        return n;
    }
    // The code check sent by the form only after the delay, and received.
    // Other forms' lookups may send function 102 meanwhile (the quote), so
    // the form's own count tells which request was its.
    void ExpectLaterCodeCheck(ETradeWTView& form, int64_t nSentBefore, size_t nChecksBefore) {
        EXPECT_EQ(form.RequestsSent(), nSentBefore);  // not at once
        ASSERT_TRUE(RunUntil([&] {
            return form.RequestsSent() == nSentBefore + 1 && CodeChecks() > nChecksBefore;
        }));
    }
};

// The two requests as quote_peer received them: both masks whole, count 1,
// the market and code; 71 written as 31 with Hong Kong level 2 on; the
// extended market without its login sends nothing and asks the shell.
TEST_F(OrderSnapshotPeerTest, RequestBodiesInThePeersJournal) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    tk::TRef<ETradeWTView> form = CodeForm(0, "600901", 1);
    form->FetchBaseInfo(1);
    form->FetchBaseInfo21();
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() >= 2; }));
    std::vector<peer::JournalEntry> sent = m_peer.ChannelRequests(4651);
    EXPECT_EQ(sent[0].body, SnapRequest(0x0400009380060013ull, 1, "600901"));
    EXPECT_EQ(sent[1].body, SnapRequest(0x040000938006001Full, 1, "600901"));

    // Level 2 on: 71 goes out as 31 on the extended channel.
    QimCore::sharedInstanceios(&m_sdk)->setM_bGgl2hqflag(true);
    form->setM_strzqdm("00700");
    form->FetchBaseInfo(71);
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() >= 3; }));
    sent = m_peer.ChannelRequests(4651);
    EXPECT_EQ(sent[2].body, SnapRequest(kSnapMask, 31, "00700"));
    EXPECT_NE(sent[2].nListener, sent[0].nListener);
    QimCore::sharedInstanceios(&m_sdk)->setM_bGgl2hqflag(false);

    // Market 44 without the extended login: nothing, the shell asked.
    m_hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    form->setM_strzqdm("430001");
    form->FetchBaseInfo(44);
    form->FetchBaseInfo(1);  // a later main-market request shows the first never went
    ASSERT_TRUE(RunUntil([&] { return m_peer.ChannelRequests(4651).size() >= 4; }));
    sent = m_peer.ChannelRequests(4651);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].body, SnapRequest(kSnapMask, 1, "430001"));
    EXPECT_EQ(m_sdk.nSfAsked, 1);
}

// The first answer end to end: quote_peer's list record gives the name, the
// decimals, ask 1 as a buy's price, the limits to the panel; the refresh
// changes the limits alone.
TEST_F(OrderSnapshotPeerTest, FirstAnswerAndRefreshFromThePeer) {
    ASSERT_NO_FATAL_FAILURE(StartBoth(
        "list 1 600901 name=浦江实业 CLOSE=10 NOW=10.05 SELLP1=10.06 BUYP1=10.04 ZTPRICE=11 "
        "DTPRICE=9 XSFLAG=2\n"));
    tk::TRef<ETradeWTView> form = CodeForm(0, "600901", 1);
    ASSERT_TRUE(form->m_pclient);
    form->OnQueryHq2();
    ASSERT_TRUE(RunUntil([&] { return form->SnapshotsTaken() == 1; }));
    EXPECT_EQ(form->m_strzqmc, "浦江实业");
    EXPECT_EQ(form->gppriceText->StringValue(), "10.06");
    EXPECT_TRUE(form->m_bhqbasejgflag);
    EXPECT_FALSE(form->m_bfirstqueryflag);
    EXPECT_TRUE(form->m_bsurexsflag);
    EXPECT_FLOAT_EQ(form->fztjg, 11);
    EXPECT_FLOAT_EQ(form->fdtjg, 9);
    const platform::CValue zdx = page.Last("MMP_ZDX").Get("PARAM0");
    EXPECT_EQ(zdx.Get("ZTJ").AsText(), "11.00");
    EXPECT_EQ(zdx.Get("ZQCODE").AsText(), "600901");

    EXPECT_EQ(m_peer
                  .Command("list 1 600901 name=浦江实业 CLOSE=10 NOW=10.5 SELLP1=10.6 BUYP1=10.4 "
                           "ZTPRICE=12 DTPRICE=8 XSFLAG=2")
                  .substr(0, 2),
              "ok");
    form->FetchBaseInfo21();
    ASSERT_TRUE(RunUntil([&] { return form->SnapshotsTaken() == 2; }));
    EXPECT_FLOAT_EQ(form->fztjg, 12);
    EXPECT_FLOAT_EQ(form->fdtjg, 8);
    EXPECT_EQ(form->gppriceText->StringValue(), "10.06");
    EXPECT_EQ(form->m_strzqmc, "浦江实业");
    EXPECT_EQ(page.Last("MMP_ZDX").Get("PARAM0").Get("ZTJ").AsText(), "12.00");
}

// A time-out, an empty answer and a dropped connection of the first request
// fall back to the trading centre's code check 0.021 s later; the refresh's
// failures do nothing.
TEST_F(OrderSnapshotPeerTest, FailuresFallBackToTheCodeCheck) {
    ASSERT_NO_FATAL_FAILURE(StartBoth("chan 4651@4653 close\n"));
    for (int32_t nStat : {0, -1, -2}) {
        SCOPED_TRACE(nStat);
        tk::TRef<ETradeWTView> form = CodeForm(0, "600901", 1);
        const int64_t nSent = form->RequestsSent();
        const size_t nChecks = CodeChecks();
        form->OnReceiveData(4652, 0, SnapResult("", nStat));
        EXPECT_TRUE(form->m_bfirstqueryflag);
        form->OnReceiveData(4653, 0, SnapResult("", nStat));
        EXPECT_FALSE(form->m_bfirstqueryflag);
        ASSERT_NO_FATAL_FAILURE(ExpectLaterCodeCheck(*form, nSent, nChecks));
    }
    // The dropped connection through the channel itself.
    tk::TRef<ETradeWTView> form = CodeForm(0, "600901", 1);
    const size_t nChecks = CodeChecks();
    form->FetchBaseInfo(1);
    ASSERT_TRUE(RunUntil([&] { return CodeChecks() == nChecks + 1; }));
    EXPECT_FALSE(form->m_bfirstqueryflag);
}

// The first answer's steps as one table of answers handed to the channel's
// entry: names, decimals, the default price chain, the unknown security,
// another code, a cut body, extra mask bits, the after-hours switch.
TEST_F(OrderSnapshotPeerTest, FirstAnswerSteps) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const std::string code = "600901";
    const std::map<int, float> prices = {{kBitClose, 10},    {kBitNow, 10.05F}, {kBitBid1, 10.04F},
                                         {kBitAsk1, 10.06F}, {kBitZt, 11},      {kBitDt, 9}};
    struct Case {
        const char* name;
        int32_t ntag;
        std::string body;
        std::string price;  // the price field afterwards
        std::string label;  // the name kept
        int32_t xsflag;
        bool bTaken;     // the first answer was taken (the flag cleared)
        float ztj = 11;  // the limit-up kept (none, or no number: 0)
    };
    std::map<int, float> noAsk = prices;
    noAsk[kBitAsk1] = 0;
    std::map<int, float> badAsk = prices;  // bytes that are no number
    badAsk[kBitAsk1] = std::numeric_limits<float>::quiet_NaN();
    badAsk[kBitZt] = std::numeric_limits<float>::infinity();
    std::map<int, float> noneButClose = {{kBitClose, 10}};
    // Bit 5 (volume) and bit 20 (time) set as well: their values skipped.
    const uint64_t nWide = kSnapMask | 1u << 5 | 1u << 20;
    std::map<int, float> wide = prices;
    wide[5] = 123456;
    std::string cut = SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 2}});
    cut.resize(cut.size() - 8);  // the last two values (39 and 58) missing
    const Case cases[] = {
        {"buy: ask 1", 0, SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 2}}), "10.06",
         "浦江", 2, true},
        {"sell: bid 1", 1, SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 2}}),
         "10.04", "浦江", 2, true},
        {"no ask: last", 0, SnapAnswer(kSnapMask, 1, 1, code, "浦江", noAsk, {{kBitXs, 2}}),
         "10.05", "浦江", 2, true},
        {"no number as ask 1: last", 0,
         SnapAnswer(kSnapMask, 1, 1, code, "浦江", badAsk, {{kBitXs, 2}}), "10.05", "浦江", 2, true,
         0},
        {"close alone", 0, SnapAnswer(kSnapMask, 1, 1, code, "浦江", noneButClose, {{kBitXs, 2}}),
         "10.00", "浦江", 2, true, 0},
        {"decimals 9 as 2", 0, SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 9}}),
         "10.06", "浦江", 2, true},
        {"decimals 3", 0, SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 3}}),
         "10.060", "浦江", 3, true},
        {"extra mask bits", 0, SnapAnswer(nWide, 1, 1, code, "浦江", wide, {{kBitXs, 2}}), "10.06",
         "浦江", 2, true},
        {"cut body", 0, cut, "10.06", "浦江", 2, true},
        {"another code", 0, SnapAnswer(kSnapMask, 1, 1, "600902", "别的", prices, {{kBitXs, 2}}),
         "", "", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = CodeForm(c.ntag, code, 1);
        form->m_xsflag = 5;
        Deliver(*form, c.body);
        EXPECT_EQ(form->gppriceText->StringValue(), c.price);
        EXPECT_EQ(form->m_strzqmc, c.label);
        EXPECT_EQ(form->m_xsflag, c.xsflag);
        EXPECT_EQ(form->m_bfirstqueryflag, !c.bTaken);
        if (c.bTaken) {
            EXPECT_FLOAT_EQ(form->fztjg, c.ztj);
        }
    }

    // A Shenzhen bond-like fund without ask 1 takes its IOPV before the last
    // price.
    tk::TRef<ETradeWTView> fund = CodeForm(0, "101901", 0);
    Deliver(*fund, SnapAnswer(kSnapMask, 1, 0, "101901", "基金",
                              {{kBitNow, 1.5F}, {kBitIopv, 1.234F}}, {{kBitXs, 3}}));
    EXPECT_EQ(fund->gppriceText->StringValue(), "1.234");

    // A typed price is never replaced.
    tk::TRef<ETradeWTView> typed = CodeForm(0, code, 1);
    typed->gppriceText->SetStringValue("9.99");
    Deliver(*typed, SnapAnswer(kSnapMask, 1, 1, code, "浦江", prices, {{kBitXs, 2}}));
    EXPECT_EQ(typed->gppriceText->StringValue(), "9.99");

    // Unknown to the quote host with the market settled: the market applied
    // as settled, the name cleared, the maximum asked once.
    tk::TRef<ETradeWTView> unknown = CodeForm(0, code, 1);
    unknown->setM_strzqmc("旧名");
    unknown->m_setcode = 0;
    unknown->m_bOnlyRunOne = true;
    Deliver(*unknown, SnapAnswer(kSnapMask, 0, 1, code, "", {}));
    EXPECT_FALSE(unknown->m_bfirstqueryflag);
    EXPECT_EQ(unknown->m_strzqmc, "");
    EXPECT_EQ(unknown->m_setcode, 1);
    EXPECT_EQ(unknown->m_nsuresetcode, 1);
    EXPECT_FALSE(unknown->m_bOnlyRunOne);

    // Unknown, no rule and no settled market: the code check after 0.021 s.
    tk::TRef<ETradeWTView> lost = CodeForm(0, "Z99901", -1);
    lost->m_nsuresetcode = -1;
    const int64_t nSent = lost->RequestsSent();
    const size_t nChecks = CodeChecks();
    Deliver(*lost, SnapAnswer(kSnapMask, 0, 0, "Z99901", "", {}));
    EXPECT_FALSE(lost->m_bfirstqueryflag);
    ASSERT_NO_FATAL_FAILURE(ExpectLaterCodeCheck(*lost, nSent, nChecks));

    // After hours (status 7 and 11) a STAR buy switches to the fixed price
    // at the last price; status 0 does not.
    for (uint32_t nStatus : {7u, 11u, 0u}) {
        SCOPED_TRACE(nStatus);
        tk::TRef<ETradeWTView> star = CodeForm(0, "688901", 1);
        ASSERT_TRUE(star->bjfsCombobox);
        star->m_nshsjwtfsdm = {"0", "1", "10"};
        star->m_shsjwtfsmc = {"限价委托", "最优五档即时成交剩余撤销", "盘后定价委托"};
        star->m_nsjwtfsdm = 0;
        Deliver(*star, SnapAnswer(kSnapMask, 1, 1, "688901", "星", prices,
                                  {{kBitXs, 2}, {kBitStatus, nStatus}}));
        const bool bAfter = nStatus != 0;
        EXPECT_EQ(star->m_nsjwtfsdm, bAfter ? 10 : 0);
        EXPECT_EQ(star->m_nksszt, static_cast<int32_t>(nStatus));
        if (bAfter) {
            EXPECT_EQ(star->m_nsjfsindex, 2);
            EXPECT_EQ(star->bjfsCombobox->StringValue(), "盘后定价委托");
        }
        EXPECT_EQ(star->gppriceText->StringValue(), bAfter ? "10.05" : "10.06");
    }
}

// Answers the form must not take: no session on the form, another request
// index, an error code, another code on the refresh.
TEST_F(OrderSnapshotPeerTest, AnswersIgnored) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    const std::string body =
        SnapAnswer(kSnapMask, 1, 1, "600901", "浦江", {{kBitAsk1, 10.06F}}, {{kBitXs, 2}});
    tk::TRef<ETradeWTView> none = CodeForm(0, "600901", 1);
    none->setM_pclient(nullptr);
    Deliver(*none, body);
    Deliver(*none, body, 4652);
    EXPECT_EQ(none->SnapshotsTaken(), 0);
    EXPECT_TRUE(none->m_bfirstqueryflag);

    tk::TRef<ETradeWTView> form = CodeForm(0, "600901", 1);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(body));
    platform::CValue option = platform::CValue::Dictionary();
    option.Set("INDEX", platform::CValue::Text("4652"));
    option.Set("ZQCODE", platform::CValue::Text("600901"));
    option.Set("SESSIONID", platform::CValue::Text(std::to_string(form->m_pclient->sessionid)));
    form->OnHQBaseRecive(answer, option);  // the refresh's index on the first handler
    option.Set("INDEX", platform::CValue::Text("4653"));
    option.Set("SESSIONID", platform::CValue::Text(std::to_string(form->m_pclient->sessionid + 1)));
    form->OnHQBaseRecive(answer, option);  // another session
    EXPECT_EQ(form->SnapshotsTaken(), 0);
    Deliver(*form, SnapAnswer(kSnapMask, 1, 1, "600902", "别的", {{kBitZt, 20}}, {{kBitXs, 2}}),
            4652);
    EXPECT_FLOAT_EQ(form->fztjg, 0);
}

// The protection price: the bound of a buy or sell by the cage rules, in
// double from the rounded prices.
TEST(OrderProtectionPrice, Table) {
    using In = ETradeWTView::ProtectionInput;
    auto buy = [](double ask) {
        In in;
        in.fAsk1 = ask;
        return in;
    };
    auto sell = [](double bid) {
        In in;
        in.bBuy = false;
        in.fBid1 = bid;
        return in;
    };
    struct Case {
        const char* name;
        In in;
        double bound;
    };
    std::vector<Case> cases;
    cases.push_back({"buy 10.00 → 10.20", buy(10.00), 10.20});
    In capped = buy(10.00);
    capped.fZtj = 10.10;
    cases.push_back({"capped by the limit-up 10.10", capped, 10.10});
    cases.push_back({"sell 0.05 → 0.04", sell(0.05), 0.04});
    cases.push_back({"sell 0.01 stays 0.01", sell(0.01), 0.01});
    In bond = buy(100.000);
    bond.bKzz = true;
    cases.push_back({"convertible bond 100.000 → 102.000", bond, 102.000});
    In units = buy(1.00);
    units.bRate1 = units.bRate2 = true;
    units.fRate = 0.02F;
    units.nUdUnit = 10;
    cases.push_back({"ten units at least → 1.10", units, 1.10});
    In unitsSell = sell(1.00);
    unitsSell.bRate1 = unitsSell.bRate2 = true;
    cases.push_back({"ten units down → 0.90", unitsSell, 0.90});
    In bjag = buy(10.00);
    bjag.bBjag = true;
    cases.push_back({"BZAG buy × 1.05", bjag, 10.50});
    In bjagSell = sell(10.00);
    bjagSell.bBjag = true;
    cases.push_back({"BZAG sell × 0.95", bjagSell, 9.50});
    In bjagTiny = sell(0.01);
    bjagTiny.bBjag = true;
    cases.push_back({"BZAG sell 0.01 stays", bjagTiny, 0.01});
    In floor = sell(10.00);
    floor.fDtj = 9.90;
    cases.push_back({"raised to the limit-down", floor, 9.90});
    In fallback = buy(0);
    fallback.fBid1 = 0;
    fallback.fNow = 0;
    fallback.fClose = 5.00;
    cases.push_back({"buy on the close", fallback, 5.10});
    cases.push_back({"no price: none", buy(0), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ETradeWTView::ProtectionBound(c.in), c.bound, 1e-9);
    }
}

// The protection price through the form for a growth-board buy and the
// limits message with every key.
TEST_F(OrderSnapshotPeerTest, ProtectionPriceAndPanelMessage) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    tk::TRef<ETradeWTView> form = CodeForm(0, "300901", 0);
    form->m_strtip_jglz_tip = "";
    Deliver(*form, SnapAnswer(kSnapMask, 1, 0, "300901", "创",
                              {{kBitAsk1, 10.00F}, {kBitZt, 10.10F}, {kBitZk, 3}}, {{kBitXs, 2}}));
    EXPECT_EQ(form->m_nkcbxjflag, 1);
    EXPECT_NEAR(form->fkcbxj, 10.10, 1e-5);
    const platform::CValue d = page.Last("MMP_ZDX").Get("PARAM0");
    const std::map<std::string, std::string> expected = {
        {"ZTJ", "10.10"},       {"DTJ", "0.00"},       {"BHXJ", "10.10"},
        {"BHXJFLAG", "1"},      {"BHXJTIP", ""},       {"ZKTS", "3.00"},
        {"ZCZFLAG", "0"},       {"JGLZ_UDUNIT", "10"}, {"KV_RANGERATE1", "0"},
        {"KV_RANGERATE2", "0"}, {"JGLZ_RATE", "0.02"}, {"ZQFLAG", "0"},
        {"ZQCODE", "300901"},   {"ZQSETCODE", "0"}};
    EXPECT_EQ(d.Count(), expected.size());
    for (const auto& [key, value] : expected)
        EXPECT_EQ(d.Get(key).AsText(), value) << key;

    // An absurd ask 1 gives no bound rather than one the field cannot hold.
    tk::TRef<ETradeWTView> absurd = CodeForm(0, "300901", 0);
    Deliver(*absurd,
            SnapAnswer(kSnapMask, 1, 0, "300901", "创", {{kBitAsk1, 3.4e38F}}, {{kBitXs, 2}}));
    EXPECT_EQ(absurd->m_nkcbxjflag, 1);
    EXPECT_FLOAT_EQ(absurd->fkcbxj, 0);

    // A main-board security without a cage tip has no protection price.
    tk::TRef<ETradeWTView> plain = CodeForm(1, "600901", 1);
    Deliver(*plain,
            SnapAnswer(kSnapMask, 1, 1, "600901", "浦江", {{kBitBid1, 10.00F}}, {{kBitXs, 2}}));
    EXPECT_EQ(plain->m_nkcbxjflag, 0);
    EXPECT_FLOAT_EQ(plain->fkcbxj, 0);
}

}  // namespace
