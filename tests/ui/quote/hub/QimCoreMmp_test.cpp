// The bid/ask fetch (function 4650) end to end against quote_peer, its
// answers read from the record builder's bytes, the level rule, the cases
// that call nothing, and the limit prices and security types as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/TextConv.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/MmpInfo.h"

namespace {

using platform::CValue;

std::string Gb(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out));
    return out;
}

// A security as the builder writes it: close 10.00, latest 10.50, ten
// pattern levels, the sections asked for.
peer::SecurityData Security(int16_t nMarket, const std::string& code, const std::string& name,
                            uint8_t nSections80 = 0, uint8_t nSections240 = 0) {
    peer::SecurityData d;
    d.quote.key = {nMarket, code};
    d.name = Gb(name);
    d.quote.fClose = 10.0f;
    d.quote.fNow = 10.5f;
    for (int i = 0; i < 10; ++i)
        d.quote.levels.push_back(peer::PatternLevel(i));
    d.nSections80 = nSections80;
    for (uint8_t& n : d.anSections240)
        n = nSections240;
    return d;
}

// The level records of an answer from offset nAt, decoded here field by
// field.
std::vector<MmpInfo> LevelsAt(const std::string& answer, size_t nAt, size_t nCount) {
    // A record takes 20 packed bytes: buy price at 0, buy volume at 4, buy seats at 8, sell price
    // at 10, sell volume at 14, sell seats at 18. Offsets 10 and 14 are not multiples of four,
    // hence memcpy. The volumes go through 32-bit locals, so that exactly four bytes are taken
    // whatever width the MmpInfo field has. Nothing checks the length: nAt + 20 * nCount must lie
    // within the answer.
    std::vector<MmpInfo> levels;
    for (size_t i = 0; i < nCount; ++i) {
        const char* p = answer.data() + nAt + 20 * i;
        MmpInfo m;
        uint32_t nBuy, nSell;
        std::memcpy(&m.buyp, p, 4);
        std::memcpy(&nBuy, p + 4, 4);
        std::memcpy(&m.buyseatnum, p + 8, 2);
        std::memcpy(&m.sellp, p + 10, 4);
        std::memcpy(&nSell, p + 14, 4);
        std::memcpy(&m.sellseatnum, p + 18, 2);
        m.buyv = nBuy;
        m.sellv = nSell;
        levels.push_back(m);
    }
    return levels;
}

std::vector<MmpInfo> ResultLevels(const QimObjectDict& result) {
    auto it = result.find("MMP");
    if (it == result.end() || it->second.As<MmpInfoList>() == nullptr) return {};
    return it->second.As<MmpInfoList>()->levels;
}

// The 42-byte request as the wire table gives it.
std::string Request(int16_t nField, const std::string& code, uint8_t nLevels) {
    // Starting from zeros leaves the unset fields zero. The code begins at byte 4 and takes at
    // most 21 bytes, so byte 25 ends it with a zero even for a 30-character code. Numbers are
    // copied in the host's byte order, which has to be low byte first to match the wire.
    std::string r(42, '\0');
    const uint16_t nFunc = 4650;
    std::memcpy(&r[0], &nFunc, 2);
    std::memcpy(&r[2], &nField, 2);
    std::memcpy(&r[4], code.data(), std::min<size_t>(code.size(), 21));
    r[26] = 1;
    r[31] = static_cast<char>(nLevels);
    return r;
}

class HubMmp : public HubQuoteTest {
protected:
    QimObjectDictPtr Param() {
        auto p = std::make_shared<QimObjectDict>();
        (*p)["destview"] = QimObject(m_view);
        (*p)["option"] = QimObject(CValue::Text("mine"));
        (*p)["ZQCODE"] = QimObject(CValue::Text("600000"));
        return p;
    }
    // The parser on a body, then the loop's pending turn; the view's calls.
    std::vector<HubTestView::Call> Parse(const std::string& body) {
        // Old calls are dropped first, so the result holds the calls of this body alone.
        // RunPending() is needed since the parser posts the view's call instead of making it.
        m_view->calls.clear();
        m_hub->OnHQMmpRecive1(Answer(body), Param());
        m_loop.RunPending();
        return m_view->calls;
    }
};

TEST_F(HubMmp, FetchSendsTheRequestAndCallsTheViewBack) {
    const peer::SecurityData d = Security(1, "600000", "浦发银行", 1, 1);
    StartHub("chan 4650 hex=" + HexOf(peer::CombinedQuoteAnswer(d)) + "\n");
    QimCore& hub = *m_hub;
    CValue option = CValue::Dictionary();
    option.Set("from", CValue::Text("title bar"));

    hub.FetchHqInfo(1, "600000", 5, QimObject(m_view), QimObject(option));
    // The entry is keyed by the request's index as text, and the first request gets 0. It is there
    // as soon as the fetch returns and must be gone once the answer has been handled.
    ASSERT_EQ(hub.PendingRequests().count("0"), 1u);
    ASSERT_TRUE(WaitCalls(1));

    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].nListener, kMainListener);
    EXPECT_EQ(journal[0].body, Request(1, "600000", 5));
    // The index is cut to 16 bits, as the header has two bytes for it. The numbers below are low
    // byte first: 2a12 is 0x122A, 4650, and 2a00 is 42, the size of the body.
    const uint16_t nObj = static_cast<uint16_t>(hub.nwindindex());
    // Object index, request index 4650 + 0, priority, the length twice.
    EXPECT_EQ(HexOf(journal[0].header),
              "00" + HexOf(std::string(reinterpret_cast<const char*>(&nObj), 2)) +
                  "2a12"
                  "01"
                  "2a00"
                  "2a00");

    ASSERT_EQ(m_view->calls.size(), 1u);
    const HubTestView::Call& call = m_view->calls[0];
    EXPECT_EQ(call.selector, "OnHQMmpRecive:Option:");
    EXPECT_TRUE(call.option.SameAs(QimObject(option)));
    // TOP and LOW come from CLOSE, 10.00 moved by 10 % up and down, not from the latest price
    // 10.50.
    const std::pair<const char*, const char*> texts[] = {
        {"XSFLAG", "2"},        {"SETCODE", "1"},     {"ZQSETCODE", "1"},
        {"ZQNAME", "浦发银行"}, {"ZQCODE", "600000"}, {"CLOSE", "10.00"},
        {"NOW", "10.50"},       {"TOP", "11.00"},     {"LOW", "9.00"}};
    for (const auto& [pszKey, pszText] : texts)
        EXPECT_EQ(ResultText(call.result, pszKey), pszText) << pszKey;
    const std::string answer = peer::CombinedQuoteAnswer(d);
    EXPECT_EQ(ResultLevels(call.result), LevelsAt(answer, 1016, 10));
    EXPECT_EQ(call.heldKeys.count("option"), 1u);
    EXPECT_TRUE(hub.PendingRequests().empty()) << "the answered entry stayed";
}

TEST_F(HubMmp, ViewIsCalledOnALaterTurnOfTheMainLoop) {
    StartHub();
    const std::string body = peer::CombinedQuoteAnswer(Security(1, "600000", "x"));
    ASSERT_TRUE(m_hub->OnHQMmpRecive1(Answer(body), Param()));
    EXPECT_TRUE(m_view->calls.empty()) << "the view was called inside the parser";
    m_loop.RunPending();
    ASSERT_EQ(m_view->calls.size(), 1u);
    EXPECT_EQ(m_view->calls[0].option.value().AsText(), "mine");
    // An empty body gives only "option".
    const std::vector<HubTestView::Call> calls = Parse("");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].result.empty());
    EXPECT_EQ(calls[0].heldKeys.count("option"), 1u);
}

TEST_F(HubMmp, RequestFieldsAndChannelOfEachMarket) {
    StartHub("chan 4650 text=x\n", true, true);
    struct Case {
        const char* what;
        int32_t nMarket;
        std::string code;
        bool bGgL2;
        bool bBrkf;
        int16_t nField;
        int nListener;
    };
    // The two flags are tried on market 71: the stock's level-2 flag alone turns the field into
    // 31, and the bought full book restores 71. Either way the request leaves by the extended
    // channel.
    const Case cases[] = {
        {"main market", 1, "600000", false, false, 1, kMainListener},
        {"-1 on the main channel", -1, "000001", false, false, -1, kMainListener},
        {"other negative: sent as -1, routed by its own value", -3, "000002", false, false, -1,
         kSfListener},
        {"Hong Kong with the stock's level-2 flag", 71, "00700", true, false, 31, kSfListener},
        {"... unless the full book is bought", 71, "00700", true, true, 71, kSfListener},
        {"Hong Kong without the flag", 71, "00700", false, false, 71, kSfListener},
        {"a 30-character code: 21 bytes and a zero", 0, std::string(30, '7'), false, false, 0,
         kMainListener},
    };
    size_t nSent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_hub->SetGgL2Hqflag(c.bGgL2);
        m_hub->GetCustomSetting()->setBbrkfflag(c.bBrkf ? 1 : 0);
        // GetLockIndex() takes an index itself, so the fetch gets the one after it. If the call
        // returns 0, the fetch is stored under "1" and sends request index 4651.
        const int64_t nNext = m_hub->GetLockIndex() + 1;
        m_hub->FetchHqInfo(c.nMarket, c.code, 10, QimObject(m_view), QimObject());
        // The entry keeps the market as asked.
        auto it = m_hub->PendingRequests().find(std::to_string(nNext));
        ASSERT_NE(it, m_hub->PendingRequests().end());
        // The entry keeps what the caller asked even where the wire differs: 71 against 31, -3
        // against -1, and all 30 characters of the code against 21. An empty option is stored as
        // empty text.
        EXPECT_EQ(it->second->at("ZQSETCODE").value().AsInteger(), c.nMarket);
        EXPECT_EQ(it->second->at("ZQCODE").value().AsText(), c.code);
        EXPECT_EQ(it->second->at("option").value().AsText(), "");
        ASSERT_TRUE(WaitJournal(++nSent));
        const peer::JournalEntry e = Journal().back();
        EXPECT_EQ(HexOf(e.body), HexOf(Request(c.nField, c.code, 10)));
        EXPECT_EQ(e.nListener, c.nListener);
        const uint16_t nReq = static_cast<uint16_t>(4650 + nNext);
        EXPECT_EQ(e.header.substr(3, 2), std::string(reinterpret_cast<const char*>(&nReq), 2));
    }
}

TEST_F(HubMmp, LevelsStartAfterTheAnnouncedBlocks) {
    StartHub();
    struct Case {
        const char* what;
        uint8_t nSections80, nSections240;
        bool bPriceBlock;
        size_t nLevelsAt;
    };
    // The fixed part takes 96 bytes and the price block 120, so levels start at 216 without
    // further blocks. The 80-byte block alone gives 96 + 80 = 176. With all of them it is 96 + 120
    // + 80 + 3 * 240 = 1016, as Security() sets the three 240-byte counts alike.
    const Case cases[] = {
        {"no block", 0, 0, false, 96},
        {"price block", 0, 0, true, 216},
        {"80-byte block only", 1, 0, false, 176},
        {"every block", 1, 1, true, 1016},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body =
            peer::CombinedQuoteAnswer(Security(1, "600000", "x", c.nSections80, c.nSections240));
        // Byte 0 announces the price block. Clearing it leaves the block's bytes in the body, so
        // the parser takes bytes for levels that were not written as such. LevelsAt() decodes the
        // same bytes, so the comparison still shows where reading starts.
        if (!c.bPriceBlock) body[0] = 0;
        const std::vector<HubTestView::Call> calls = Parse(body);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(ResultLevels(calls[0].result), LevelsAt(body, c.nLevelsAt, 10));
        // Without the price block nothing is priced.
        EXPECT_EQ(ResultText(calls[0].result, "CLOSE"), c.bPriceBlock ? "10.00" : "0.00");
        EXPECT_EQ(ResultText(calls[0].result, "TOP"), c.bPriceBlock ? "11.00" : "0.00");
    }
}

TEST_F(HubMmp, HongKongAndUsStocksShowOneLevelWithoutTheirFullBook) {
    StartHub();
    struct Case {
        const char* what;
        int16_t nMarket;
        const char* code;
        bool bGgL2, bL2;
        const char* broker;
        size_t nLevels;
    };
    // On market 71 the stock's own flag or broker BRKF brings back all ten levels. On market 74 it
    // is the general level-2 flag being on that cuts the list to one, and BRKF lifts that cut too.
    // Market 43 has the same code as market 71 and keeps ten, so the code alone does not cause the
    // cut.
    const Case cases[] = {
        {"Hong Kong stock", 71, "00700", false, false, "QIM", 1},
        {"Hong Kong warrant", 32, "12345", false, false, "QIM", 1},
        {"market 43", 43, "00700", false, false, "QIM", 10},
        {"broker BRKF", 71, "00700", false, false, "BRKF", 10},
        {"the stock's level-2 flag", 71, "00700", true, false, "QIM", 10},
        {"US stock with level 2 on market 74", 74, "AAPL", false, true, "QIM", 1},
        {"US stock without level 2", 74, "AAPL", false, false, "QIM", 10},
        {"US stock, broker BRKF", 74, "AAPL", false, true, "BRKF", 10},
        {"Shanghai stock", 1, "600000", false, false, "QIM", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hub is shared by the cases, so all three settings are set anew in each; a value left
        // from the case before could change the level count.
        m_hub->SetGgL2Hqflag(c.bGgL2);
        m_hub->SetL2Hqflag(c.bL2);
        m_hub->GetCustomSetting()->setM_qsjc(c.broker);
        const std::string body = peer::CombinedQuoteAnswer(Security(c.nMarket, c.code, "x"));
        const std::vector<HubTestView::Call> calls = Parse(body);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(ResultLevels(calls[0].result), LevelsAt(body, 216, c.nLevels));
    }
}

TEST_F(HubMmp, ErrorsTimeOutsAndTheBackgroundCallNothing) {
    StartHub("chan 4650 badzip\n");
    // A channel error (an answer that does not inflate): status -1.
    m_hub->FetchHqInfo(1, "600000", 5, QimObject(m_view), QimObject());
    ASSERT_TRUE(WaitJournal(1));
    // A call that must not come cannot be waited for, so the loop runs for a fixed time once the
    // request has arrived.
    RunFor(0.3);
    EXPECT_TRUE(m_view->calls.empty());

    // A time-out: status 0; the entry stays, as for every unanswered request.
    Peer("chan 4650 silent");
    m_hub->FetchHqInfo(1, "600001", 5, QimObject(m_view), QimObject());
    ASSERT_TRUE(WaitJournal(2));
    const size_t nPending = m_hub->PendingRequests().size();
    // The wall clock is moved just past the job time-out, so the test need not wait that long; the
    // time-out is then noticed while the loop runs.
    m_wall.nWall += EComm::kJobTimeout + 1;
    ASSERT_TRUE(RunUntil([&] { return m_hub->g_pHqComm()->ntimeoutnum() > 0; }));
    RunFor(0.1);
    EXPECT_TRUE(m_view->calls.empty());
    EXPECT_EQ(m_hub->PendingRequests().size(), nPending);

    // An error code in the answer dictionary.
    const std::string body = peer::CombinedQuoteAnswer(Security(1, "600000", "x"));
    EXPECT_FALSE(m_hub->OnHQMmpRecive1(Answer(body, 1), Param()));
    EXPECT_FALSE(m_hub->OnHQMmpRecive1(CValue::Dictionary(), Param()));

    // The background: a fetch sends and stores nothing, an answer posts nothing.
    m_hub->setIsbackground(true);
    const size_t nSent = Journal().size();
    m_hub->FetchHqInfo(1, "600002", 5, QimObject(m_view), QimObject());
    EXPECT_EQ(m_hub->PendingRequests().size(), nPending);
    EXPECT_FALSE(m_hub->OnHQMmpRecive1(Answer(body), Param()));
    RunFor(0.3);
    EXPECT_EQ(Journal().size(), nSent);
    EXPECT_TRUE(m_view->calls.empty());
}

TEST_F(HubMmp, RequestsThatCannotBeAnsweredLeaveNoEntry) {
    StartHub("", false, false);
    int nPrompts = 0;
    QimQuoteHosts::SetSfLoginPrompt([&] { ++nPrompts; });
    // The extended channel while it is not logged in: the table is asked
    // (which schedules its prompt), nothing is sent.
    m_hub->FetchHqInfo(71, "00700", 5, QimObject(m_view), QimObject());
    EXPECT_TRUE(m_hub->PendingRequests().empty());
    // The main channel's gate is shut: the send is refused.
    m_hub->FetchHqInfo(1, "600000", 5, QimObject(m_view), QimObject());
    EXPECT_TRUE(m_hub->PendingRequests().empty());
    ASSERT_TRUE(RunUntil([&] { return nPrompts == 1; }));
    RunFor(0.2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_view->calls.empty());
    // Nil views and empty codes ask nothing.
    m_hub->FetchHqInfo(1, "600000", 5, QimObject(), QimObject());
    m_hub->FetchHqInfo(1, "", 5, QimObject(m_view), QimObject());
    // The two refused requests took their indexes; these took none.
    EXPECT_EQ(m_hub->GetLockIndex(), 2);
}

// --- Limit prices and security types ------------------------------------------------

// The limit computed here: the close moved by the rate, rounded to the
// price unit.
float Expected(float fClose, double dRate, bool bUp, int nDecimals) {
    // Half a unit is added before floor(), which rounds to the nearest unit with halves going up.
    // For 12.34 at 10 % up, 13.574 gives 1357.4 + 0.5, floor 1357, so 13.57; down, 11.106 gives
    // 1110.6 + 0.5, floor 1111, so 11.11. Decimals other than 3 count as 2.
    const long double scale = nDecimals == 3 ? 1000.0L : 100.0L;
    const long double target = static_cast<long double>(fClose) * (bUp ? 1 + dRate : 1 - dRate);
    return static_cast<float>(std::floor(target * scale + 0.5L) / scale);
}

TEST_F(HubMmp, LimitPricesFollowNameBoardAndType) {
    StartHub();
    struct Case {
        const char* name;
        const char* code;
        int16_t nMarket;
        float fClose;
        int nDecimals;
        double dRate;  // 0: no limit
    };
    // The name is not the last word: an ST name brings 5 % for 600401 and 000001, but 300750 and
    // 688981 keep their board's 20 % under one. A leading N gives no limit, which the price 0
    // stands for. For other codes the security type decides: 010107, 580001 and 110001 on market 1
    // are types 13, 12 and 15 in the next test's table, all without a limit.
    const Case cases[] = {
        {"浦发银行", "600000", 1, 10.00f, 2, 0.10},
        {"浦发银行", "600000", 1, 12.34f, 2, 0.10},
        {"N浦发", "600000", 1, 10.00f, 2, 0},
        {"*ST海润", "600401", 1, 10.00f, 2, 0.05},
        {"海润ST", "000001", 0, 10.00f, 2, 0.05},
        {"S佳通", "600182", 1, 7.77f, 2, 0.05},
        // The growth and science boards trade under 20 %, ST names too.
        {"宁德时代", "300750", 0, 10.00f, 2, 0.20},
        {"ST宁德", "300750", 0, 10.00f, 2, 0.20},
        {"中芯国际", "688981", 1, 10.00f, 2, 0.20},
        {"ST中芯", "688981", 1, 10.00f, 2, 0.20},
        {"中芯", "689009", 1, 33.33f, 2, 0.20},
        // The types without a limit, and 5 % for type 21.
        {"转债", "128001", 0, 100.00f, 2, 0},
        {"国债", "010107", 1, 100.00f, 2, 0},
        {"基金", "580001", 1, 1.00f, 2, 0},
        {"债券", "110001", 1, 100.00f, 2, 0},
        {"回购", "204001", 1, 1.00f, 2, 0},
        {"三板", "400001", 0, 10.00f, 2, 0.05},
        {"深基金", "150001", 0, 1.00f, 3, 0.10},
        {"指数", "000300", 1, 10.00f, 2, 0.10},
        {"其他", "IF2601", 47, 10.00f, 2, 0.10},
        {"沪基金", "510300", 1, 3.456f, 3, 0.10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.code);
        for (uint8_t bUp : {1, 0}) {
            const float f =
                m_hub->GetTPPrice(c.name, c.code, c.nMarket, c.fClose, bUp, c.nDecimals);
            EXPECT_FLOAT_EQ(f, c.dRate == 0 ? 0.f : Expected(c.fClose, c.dRate, bUp, c.nDecimals));
        }
    }
    // These two go past Expected() with plain numbers, so a mistake shared by it and GetTPPrice()
    // would still show. A bUp of 1 asks for the upper limit, 0 for the lower one.
    EXPECT_FLOAT_EQ(m_hub->GetTPPrice("浦发银行", "600000", 1, 10.f, 1, 2), 11.f);
    EXPECT_FLOAT_EQ(m_hub->GetTPPrice("浦发银行", "600000", 1, 10.f, 0, 2), 9.f);
}

TEST_F(HubMmp, SecurityTypesOfBothMarkets) {
    StartHub();
    struct Case {
        int16_t nMarket;
        const char* code;
        int16_t nType;
    };
    // The same code can differ between the markets: 110001 is 3 on market 0 and 15 on market 1.
    // Six-character codes that match nothing else fall to 10 and 19. On market 1 the first digit
    // is not enough: 000999 is 19 but 001000 is 13, and 900001 is 18 but 901001 is 19. A code of
    // another length, or another market, gives -1.
    const Case cases[] = {
        {0, "000001", 0},   {0, "002001", 0},   {0, "030001", 1},   {0, "080001", 1},
        {0, "020001", 10},  {0, "100001", 2},   {0, "110001", 3},   {0, "120001", 4},
        {0, "130001", 5},   {0, "140001", 10},  {0, "150001", 6},   {0, "180001", 6},
        {0, "190001", 10},  {0, "1A0001", 10},  {0, "200001", 7},   {0, "300750", 9},
        {0, "390001", 10},  {0, "400001", 21},  {0, "800001", 10},  {0, "900001", 10},
        {1, "000300", 19},  {1, "000999", 19},  {1, "001000", 13},  {1, "010107", 13},
        {1, "120001", 14},  {1, "130001", 14},  {1, "110001", 15},  {1, "200001", 16},
        {1, "580001", 12},  {1, "510001", 17},  {1, "600000", 11},  {1, "750001", 13},
        {1, "770001", 13},  {1, "700001", 19},  {1, "900001", 18},  {1, "901001", 19},
        {1, "910001", 19},  {1, "300001", 19},  {1, "400001", 19},  {1, "800001", 19},
        {1, "A00001", 19},  {1, "00030", -1},   {0, "0000011", -1}, {2, "430001", -1},
        {71, "007000", -1}, {-1, "000001", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_hub->GetStockType(c.nMarket, c.code), c.nType) << c.nMarket << " " << c.code;
    EXPECT_EQ(m_hub->GetStockType(1, nullptr), -1);
}

}  // namespace

namespace {

// Malformed answers from quote_peer: each gives what lies within its body
// and reads nothing past it (the ASan build checks the second half).
TEST_F(HubMmp, MalformedAnswersGiveWhatFits) {
    StartHub();
    // One description serves two bodies: "good" has ten levels and takes 216 + 200 = 416 bytes,
    // while "two" is built after the list is cut to two and takes 256.
    peer::SecurityData d = Security(1, "600000", "浦发银行");
    const std::string good = peer::CombinedQuoteAnswer(d);
    d.quote.levels.resize(2);
    const std::string two = peer::CombinedQuoteAnswer(d);
    struct Case {
        const char* what;
        std::string body;
        // A one-byte body ends before the code field at byte 10, so the 600000 expected there
        // comes from the stored entry of the request.
        const char* code;
        const char* name;
        const char* decimals;
        // While the decimals are unread, the close reads "0"; once they are known to be 2, a
        // missing close reads "0.00".
        const char* close;
        size_t nLevels;
    };
    // Bytes 1 to 4 announce one 80-byte and three 240-byte blocks, which moves the levels to 1016,
    // past the end at 416. Byte 5 is a signed level count: 0x7f is 127, cut to the two records
    // there, and 0x80 is -128, taken as none. The code field has 22 bytes, so 22 sevens fill it
    // and reading has to stop at its end.
    const Case cases[] = {
        {"one byte", "\x01", "600000", "", "0", "0", 0},
        {"50 bytes: the name cut", good.substr(0, 50), "600000", "", "0", "0", 0},
        {"95 bytes: no price block", good.substr(0, 95), "600000", "浦发银行", "2", "0.00", 0},
        {"blocks announced but missing", peer::Malform(good, -1, {{1, "\x01\x01\x01\x01"}}),
         "600000", "浦发银行", "2", "10.00", 0},
        {"127 levels announced, two there", peer::Malform(two, -1, {{5, "\x7f"}}), "600000",
         "浦发银行", "2", "10.00", 2},
        {"a negative level count", peer::Malform(good, -1, {{5, "\x80"}}), "600000", "浦发银行",
         "2", "10.00", 0},
        {"a code without a zero", peer::Malform(good, -1, {{10, std::string(22, '7')}}),
         "7777777777777777777777", "浦发银行", "2", "10.00", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer's answer is replaced while the hub keeps running, and the old calls are cleared
        // so that WaitCalls(1) waits for the call of this case.
        Peer("chan 4650 hex=" + HexOf(c.body));
        m_view->calls.clear();
        m_hub->FetchHqInfo(1, "600000", 10, QimObject(m_view), QimObject());
        ASSERT_TRUE(WaitCalls(1));
        const QimObjectDict& r = m_view->calls[0].result;
        EXPECT_EQ(ResultText(r, "ZQCODE"), c.code);
        EXPECT_EQ(ResultText(r, "ZQNAME"), c.name);
        EXPECT_EQ(ResultText(r, "XSFLAG"), c.decimals);
        EXPECT_EQ(ResultText(r, "CLOSE"), c.close);
        EXPECT_EQ(ResultLevels(r).size(), c.nLevels);
        if (c.nLevels > 0) {
            EXPECT_EQ(ResultLevels(r), LevelsAt(c.body, 216, c.nLevels));
        }
    }
}

}  // namespace
