// The base-information page: the 4651 request in the peer's journal, the
// channel by market and the level-2 market rule, the refresh by timer, the
// parse of answers bit by bit (built here from the mask table, not from
// the page's reader), the answers refused, the title dictionary and the
// snapshot broadcast, an answer that arrives after the page is gone, and
// the volumes at the bid and at the ask as the peer counts them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/NotificationCenter.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/intraday/RegisterIntradayClasses.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/stock/RegisterStockClasses.h"

using platform::CValue;

namespace {

// An answer body: mask (low, high) at 0 and 4, count at 24, one record of
// market 26, code 28 (22), name 50 (44) and a 4-byte value per set bit
// from 94 (the value of a bit not in vals is bit × 1.0f as a float).
std::string BaseInfoAnswer(uint64_t nMask, int16_t nCount, int16_t nMarket, const std::string& code,
                           const std::string& gbName, const std::map<int, uint32_t>& vals) {
    std::string b(94, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<char>(nMask >> (8 * i));
    b[24] = static_cast<char>(nCount & 0xFF);
    b[25] = static_cast<char>((nCount >> 8) & 0xFF);
    b[26] = static_cast<char>(nMarket & 0xFF);
    b[27] = static_cast<char>((nMarket >> 8) & 0xFF);
    std::memcpy(&b[28], code.data(), std::min<size_t>(code.size(), 22));
    std::memcpy(&b[50], gbName.data(), std::min<size_t>(gbName.size(), 44));
    for (int bit = 0; bit < 64; ++bit) {
        if (!((nMask >> bit) & 1)) continue;
        uint32_t v;
        auto it = vals.find(bit);
        if (it != vals.end()) {
            v = it->second;
        } else {
            const float f = static_cast<float>(bit);
            std::memcpy(&v, &f, 4);
        }
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>(v >> (8 * i)));
    }
    return b;
}

uint32_t F(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The bits the page's reader knows: those of the request.
constexpr uint64_t kMask = QimBaseInfoViewController::kMask;

// The layout's items of the bid and ask volumes (内盘, 外盘).
constexpr int32_t kInsideItem = 19, kOutsideItem = 20;
constexpr int kVolumeBit = 5;

// The text of the panel's value of an item of its layout; none when the
// layout has no such item.
std::optional<std::string> ItemText(EQimBaseInfoView& v, int32_t nItem) {
    for (const auto& [nPos, pItem] : v.pzxxdict)
        if (pItem && pItem->index() == nItem) return v.LabelWithTag(2 * nPos - 2)->text();
    return std::nullopt;
}

// A count as the panel writes volumes: in 10,000s with one decimal above
// 100,000.
std::string CountText(uint32_t n) {
    char sz[32];
    if (n > 100000)
        std::snprintf(sz, sizeof(sz), "%.1f万", n / 10000.0);
    else
        std::snprintf(sz, sizeof(sz), "%u", n);
    return sz;
}

// The 4-byte value of a mask bit in the first record of a 4651 answer, read
// at the answer table's offsets (none when the mask lacks the bit).
std::optional<uint32_t> MaskValue(const std::string& body, int nBit) {
    if (body.size() < 8) return std::nullopt;
    uint64_t nMask = 0;
    std::memcpy(&nMask, body.data(), 8);
    if (((nMask >> nBit) & 1) == 0) return std::nullopt;
    const size_t nAt = 94 + 4 * static_cast<size_t>(std::popcount(nMask & ((1ull << nBit) - 1)));
    if (nAt + 4 > body.size()) return std::nullopt;
    uint32_t n = 0;
    std::memcpy(&n, body.data() + nAt, 4);
    return n;
}

class BaseInfoPageTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        RegisterStockClasses();
        shell.bSkinImages = true;
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (auto c = Hub().GetCustomSetting()) c->setBbrkfflag(0);
        Hub().SetGgL2Hqflag(false);
        StockTest::TearDown();
    }
    tk::TRef<QimBaseInfoViewController> Page() {
        tk::TRef<QimMacBaseViewController> p = MakePage(QimBaseInfoViewController::kClassName);
        return tk::TRef<QimBaseInfoViewController>(
            dynamic_cast<QimBaseInfoViewController*>(p.get()));
    }
    // A tick page made as the shell makes it, its view loaded, showing the
    // security.
    tk::TRef<QimTickViewController> TickPage(const CValue& secu) {
        RegisterIntradayClasses();
        tk::TRef<QimMacBaseViewController> p = MakePage(QimTickViewController::kClassName);
        tk::TRef<QimTickViewController> pTick(dynamic_cast<QimTickViewController*>(p.get()));
        if (!pTick) return pTick;
        pTick->View();
        pTick->InitWithGGInfos(secu);
        return pTick;
    }
    // The answer handed in as the channel would.
    static void Deliver(QimBaseInfoViewController& page, const std::string& body) {
        HqResultData r;
        r.resultStat = 1;
        r.resultData = body;
        r.receiveLen = static_cast<int32_t>(body.size());
        page.OnReceiveData(4651, QimBaseInfoViewController::kReqIndex, r);
    }
    void Observe(std::vector<EQimSinHqInfo>* pSnaps, std::vector<CValue>* pTitles) {
        tk::CNotificationCenter& c = tk::CNotificationCenter::Default();
        c.AddObserver(this, "MSG_BASEHQ", nullptr, [pSnaps](const tk::CNotification& n) {
            pSnaps->push_back(*static_cast<const EQimSinHqInfo*>(n.object));
        });
        c.AddObserver(this, "MSG_GGHQ_TITLE", nullptr,
                      [pTitles](const tk::CNotification& n) { pTitles->push_back(n.data); });
    }
};

TEST_F(BaseInfoPageTest, FactoryMakesTheRealPage) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    ASSERT_TRUE(p);
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(QimBaseInfoViewController::kClassName));
    p->View();
    EXPECT_EQ(p->View(), p->m_ebaseInfo.get());
    EXPECT_EQ(p->m_ebaseInfo->m_delegate, p.get());
}

TEST_F(BaseInfoPageTest, RequestBodyByMarketAndLevel2) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    struct Case {
        int64_t nMarket;
        bool bL2, bBrkf;
        uint16_t nSent;
        int32_t nTarget;
    };
    const Case cases[] = {
        {1, false, false, 1, 0},   {0, true, false, 0, 0},  {2, false, false, 2, 0},
        {71, true, false, 31, 1},  {71, true, true, 71, 1}, {71, false, false, 71, 1},
        {31, false, false, 31, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMarket);
        Hub().SetGgL2Hqflag(c.bL2);
        Hub().GetCustomSetting()->setBbrkfflag(c.bBrkf ? 1 : 0);
        p->InitWithGGInfos(Security(c.nMarket, "00700A", "X"));
        p->InitWithGGInfos(Security(c.nMarket, "12345678901234567890123", "X"));
        const std::string body = p->RequestBody();
        ASSERT_EQ(body.size(), 48u);
        std::string want(48, '\0');
        const unsigned char head[] = {0x2B, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x58, 0xFF, 0x07};
        std::memcpy(&want[0], head, sizeof(head));
        want[22] = 1;
        want[24] = static_cast<char>(c.nSent & 0xFF);
        want[25] = static_cast<char>(c.nSent >> 8);
        std::memcpy(&want[26], "1234567890123456789012", 22);
        EXPECT_EQ(body, want);
        EXPECT_EQ(p->m_ntarget, c.nTarget);
    }
}

TEST_F(BaseInfoPageTest, SnapshotLiveFromThePeerAndRefreshByTimer) {
    StartPeer(
        "list 1 600000 name=浦发银行 CLOSE=10 NOW=10.5 OPEN=10.1 MAX=10.8 MIN=9.9 "
        "HqDate=20261217 HqTime=100000 XSFLAG=2 AMOUNT=98765432 BELONGHY=1 HYZF=1.5 "
        "INSIDE=123456 OUTSIDE=99999\n");
    std::vector<EQimSinHqInfo> snaps;
    std::vector<CValue> titles;
    Observe(&snaps, &titles);
    tk::TRef<QimBaseInfoViewController> p = Page();
    Show(*p, tk::CRect(0, 0, 320, 600));
    p->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    ASSERT_EQ(titles.size(), 1u);  // the new security's title
    ASSERT_TRUE(Await([&] { return p->m_ebaseInfo->LabelWithTag(0)->text() == "10.50"; }));
    const auto sent = peer.ChannelRequests(4651);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, p->RequestBody());
    EXPECT_EQ(p->m_sinHqInfo.closeP, 10.0f);
    EXPECT_EQ(p->m_sinHqInfo.hyname, std::optional<std::string>("科技"));
    EXPECT_EQ(p->m_sinHqInfo.hycode, std::optional<std::string>("880301"));
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].nowP, 10.5f);
    EXPECT_EQ(snaps[0].gpcode, std::optional<std::string>("600000"));
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].Get("NOW").AsText(), "10.50");
    EXPECT_EQ(titles[1].Get("HYNAME").AsText(), "科技");
    // The volumes at the bid and at the ask, counts on the wire.
    EXPECT_EQ(ItemText(*p->m_ebaseInfo, kInsideItem), "12.3万");
    EXPECT_EQ(ItemText(*p->m_ebaseInfo, kOutsideItem), "99999");

    // Shown, the timer asks every nGGReflushTime seconds.
    ASSERT_TRUE(p->m_Timer);
    ASSERT_EQ(peer.Command("list 1 600000 NOW=9.8"), "ok");
    Advance(static_cast<double>(Hub().GetCustomSetting()->nGGReflushTime()));
    ASSERT_TRUE(Await([&] { return p->m_ebaseInfo->LabelWithTag(0)->text() == "9.80"; }));
    EXPECT_EQ(peer.ChannelRequests(4651).size(), 2u);
    // The same security again: only a request, no reset, no title.
    const size_t nTitles = titles.size();
    p->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_EQ(titles.size(), nTitles);
    EXPECT_EQ(p->m_sinHqInfo.nowP, 9.8f);
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4651).size() == 3; }));
    // Hidden: no timer.
    p->View()->RemoveFromSuperview();
    EXPECT_FALSE(p->m_Timer);
    Advance(30);
    loop.Loop().RunPending();
    EXPECT_EQ(peer.ChannelRequests(4651).size(), 3u);
}

TEST_F(BaseInfoPageTest, ExtendedChannelNotLoggedInSendsNothing) {
    StartPeer("");
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    hosts->GetsfHqHostComm2()->setM_bloginflag(false);
    p->InitWithGGInfos(Security(31, "00700", "TX"));
    EXPECT_EQ(p->m_ntarget, 1);
    Advance(0.5);
    EXPECT_TRUE(peer.ChannelRequests(4651).empty());
    // Logged in, the same request goes out on the extended channel.
    hosts->GetsfHqHostComm2()->setM_bloginflag(true);
    p->OnTimeExec();
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4651).size() == 1; }));
    EXPECT_EQ(peer.ChannelRequests(4651)[0].body, p->RequestBody());
}

TEST_F(BaseInfoPageTest, ParseEveryBitAndTheRefusedAnswers) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    std::vector<EQimSinHqInfo> snaps;
    std::vector<CValue> titles;
    Observe(&snaps, &titles);
    p->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    // The tick page of the same security is told the decimals.
    tk::TRef<QimTickViewController> pTick = TickPage(Security(1, "600000", "浦发银行"));
    ASSERT_TRUE(pTick && pTick->m_etick);
    pTick->m_etick->dataPre = 4;
    p->setM_tickdelegate(pTick.get());
    const std::map<int, uint32_t> vals = {
        {0, F(10.004f)}, {4, F(10.506f)}, {5, 123456}, {17, F(10.49f)},
        {19, 20261217},  {20, 93000},     {24, 300},   {28, 2},
        {30, 0x6},       {31, 7},         {43, 50100}, {46, F(12.0f)},
        {51, 20270101},  {52, 1510050},   {58, 3},     {34, 0}};
    Deliver(*p, BaseInfoAnswer(kMask, 1, 1, "600000", "\xC6\xD6\xB7\xA2", vals));
    const EQimSinHqInfo& s = p->m_sinHqInfo;
    EXPECT_EQ(s.xsflag, 2);  // 7 is taken as 2
    EXPECT_EQ(s.dataPreMac, 2);
    EXPECT_EQ(pTick->m_etick->dataPre, 2);
    EXPECT_EQ(s.closeP, 10.0f);  // rounded through its text
    EXPECT_EQ(s.nowP, 10.51f);
    EXPECT_EQ(s.volume, 123456.0f);
    EXPECT_EQ(s.buyP, std::vector<std::string>{"10.490000"});
    EXPECT_EQ(s.buyV, std::vector<std::string>{"300"});
    EXPECT_EQ(s.hqdate, 20261217);
    EXPECT_EQ(s.belonghy, 2);
    EXPECT_EQ(s.dspectype, 50100u);
    EXPECT_EQ(s.fphvol, 12.0f);
    EXPECT_EQ(s.qq_expiredate, 20270101u);
    EXPECT_EQ(s.qq_bddm, 1510050u);
    EXPECT_EQ(s.ksszt, 3);
    EXPECT_EQ(s.openP, 1.0f);   // bit 1's value
    EXPECT_EQ(s.J_syl, 16.0f);  // bit 16's
    EXPECT_EQ(s.wb, 57.0f);     // bit 57's
    EXPECT_EQ(s.zs_sjl_ttm, 55.0f);
    EXPECT_EQ(p->m_zqname, "浦发");
    EXPECT_EQ(s.hyname, std::optional<std::string>("综合"));
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(p->m_ebaseInfo->LabelWithTag(0)->text(), "10.51");
    ASSERT_FALSE(titles.empty());
    const CValue t = titles.back();
    EXPECT_EQ(t.Get("RZRQ").AsText(), "1");
    EXPECT_EQ(t.Get("HGT").AsText(), "1");
    EXPECT_EQ(t.Get("SPECTYPE").AsText(), "50100");
    EXPECT_EQ(t.Get("XSFLAG").AsText(), "2");
    EXPECT_EQ(t.Get("ZQVIEWFLAG").AsText(), "1");

    // A mask without bits 0 and 43: the close kept, the special type 0.
    const uint64_t nLess = kMask & ~1ull & ~(1ull << 43);
    Deliver(*p, BaseInfoAnswer(nLess, 1, 1, "600000", "", {{4, F(10.2f)}, {31, 2}, {19, 1}}));
    EXPECT_EQ(s.closeP, 10.0f);
    EXPECT_EQ(s.dspectype, 0u);
    EXPECT_EQ(s.nowP, 10.2f);
    EXPECT_EQ(p->m_zqname, " ");
    EXPECT_EQ(snaps.size(), 2u);
    // A mask that selects no value, with bytes after the head or none:
    // nothing read, the fields kept, the answer still shown.
    for (size_t nTail : {0u, 8u}) {
        SCOPED_TRACE(nTail);
        Deliver(*p, BaseInfoAnswer(0, 1, 1, "600000", "", {}) + std::string(nTail, '\x7F'));
        EXPECT_EQ(s.nowP, 10.2f);
        EXPECT_EQ(s.xsflag, 2);
    }
    EXPECT_EQ(snaps.size(), 4u);

    // Refused: another market, another code (which keeps its key in the
    // snapshot), a status of no answer, another request index.
    Deliver(*p, BaseInfoAnswer(kMask, 1, 0, "600000", "", {{4, F(1.0f)}}));
    EXPECT_EQ(s.nowP, 10.2f);
    Deliver(*p, BaseInfoAnswer(kMask, 1, 1, "600001", "", {{4, F(1.0f)}}));
    EXPECT_EQ(s.nowP, 10.2f);
    EXPECT_EQ(s.gpcode, std::optional<std::string>("600001"));
    for (int32_t nStat : {0, -1, -2}) {
        HqResultData r;
        r.resultStat = nStat;
        r.resultData = BaseInfoAnswer(kMask, 1, 1, "600000", "", {{4, F(1.0f)}});
        p->OnReceiveData(4651, 4656, r);
    }
    HqResultData other;
    other.resultStat = 1;
    other.resultData = BaseInfoAnswer(kMask, 1, 1, "600000", "", {{4, F(1.0f)}});
    p->OnReceiveData(4651, 4651, other);
    EXPECT_EQ(s.nowP, 10.2f);
    EXPECT_EQ(snaps.size(), 4u);

    // A short body: the values past its end read as zeros, nothing read
    // outside it.
    const std::string full =
        BaseInfoAnswer(kMask, 1, 1, "600000", "", {{0, F(9.0f)}, {4, F(9.5f)}});
    Deliver(*p, full.substr(0, 94 + 4 * 3));
    EXPECT_EQ(s.closeP, 9.0f);
    EXPECT_EQ(s.maxP, 2.0f);
    EXPECT_EQ(s.nowP, 0.0f);
    EXPECT_EQ(s.hqdate, 0);
    for (size_t n : {0u, 10u, 25u, 30u, 93u})
        Deliver(*p, full.substr(0, n));

    // Count 0: the empty snapshot shown, nothing broadcast.
    const size_t nSnaps = snaps.size();
    Deliver(*p, BaseInfoAnswer(kMask, 0, 1, "600000", "", {}));
    EXPECT_EQ(s.nowP, 0.0f);
    EXPECT_EQ(snaps.size(), nSnaps);
    EXPECT_EQ(p->m_ebaseInfo->LabelWithTag(0)->text(), "");
}

// The tick page beside is told the decimals of the answers that carry
// them, and only while it lives.
TEST_F(BaseInfoPageTest, TickPageIsToldTheDecimals) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    p->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    tk::TRef<QimTickViewController> pTick = TickPage(Security(1, "600000", "浦发银行"));
    ASSERT_TRUE(pTick && pTick->m_etick);
    DataFulltickComponent& panel = *pTick->m_etick;
    p->setM_tickdelegate(pTick.get());
    struct Case {
        const char* what;
        uint64_t nMask;
        uint32_t nDecimals;
        int32_t nWant;  // the tick panel's decimals afterwards
    };
    const Case cases[] = {
        {"three decimals", kMask, 3, 3},
        {"more than five are taken as two", kMask, 9, 2},
        {"an answer without them", kMask & ~(1ull << 31), 4, 2},
        {"one decimal", kMask, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(*p, BaseInfoAnswer(c.nMask, 1, 1, "600000", "", {{31, c.nDecimals}}));
        EXPECT_EQ(panel.dataPre, c.nWant);
    }
    // A tick page of another security keeps its own.
    pTick->InitWithGGInfos(Security(1, "600001", "x"));
    Deliver(*p, BaseInfoAnswer(kMask, 1, 1, "600000", "", {{31, 4}}));
    EXPECT_EQ(panel.dataPre, 1);
    // Gone before the base page: no longer told (AddressSanitizer would
    // catch a call into the freed page).
    pTick = nullptr;
    Deliver(*p, BaseInfoAnswer(kMask, 1, 1, "600000", "", {{31, 3}}));
    EXPECT_EQ(p->m_sinHqInfo.xsflag, 3);
}

TEST_F(BaseInfoPageTest, Level2MarketAnswersAreTaken) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    Hub().SetGgL2Hqflag(true);
    p->InitWithGGInfos(Security(71, "00700", "腾讯控股"));
    p->FetchBaseInfo();
    EXPECT_EQ(p->m_nsentsetcode, 31);
    Deliver(*p, BaseInfoAnswer(kMask, 1, 31, "00700", "", {{4, F(300.2f)}, {19, 1}, {31, 3}}));
    EXPECT_EQ(p->m_sinHqInfo.nowP, 300.2f);
    EXPECT_EQ(p->m_sinHqInfo.setcode, 71);
    Deliver(*p, BaseInfoAnswer(kMask, 1, 71, "00700", "", {{4, F(301.0f)}, {19, 1}, {31, 3}}));
    EXPECT_EQ(p->m_sinHqInfo.nowP, 301.0f);
}

TEST_F(BaseInfoPageTest, TitleDictionary) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    std::vector<EQimSinHqInfo> snaps;
    std::vector<CValue> titles;
    Observe(&snaps, &titles);
    p->InitWithGGInfos(Security(1, "600000", "港股-腾讯"));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].Get("ZQNAME").AsText(), "腾讯");
    EXPECT_EQ(titles[0].Get("MSGTYPE").AsText(), "GGHQ_TITLE");
    EXPECT_EQ(titles[0].Get("ZQSETCODE").AsText(), "1");
    EXPECT_EQ(titles[0].Get("CLOSE").AsText(), "0.00");
    p->InitWithGGInfos(Security(1, "600001", "浦发银行"));
    EXPECT_EQ(titles[1].Get("ZQNAME").AsText(), "浦发银行");
    p->InitWithGGInfos(Security(1, "600002", ""));
    EXPECT_EQ(titles[2].Get("ZQNAME").AsText(), " ");
    struct Case {
        int32_t zqflag;
        const char* key;
        const char* want;
    };
    for (const Case& c :
         {Case{0x1000, "TPFLAG", "1"}, Case{0x2000, "TPFLAG", "2"}, Case{0x3000, "TPFLAG", "1"},
          Case{0x200, "HGTZZZQ", "1"}, Case{0x400, "HGJGTZZZQ", "1"}, Case{0x100, "CXG", "1"},
          Case{0x800, "FKBCXG", "1"}, Case{0, "HGT", "0"}}) {
        p->m_sinHqInfo.zqflag = c.zqflag;
        p->m_sinHqInfo.setcode = 1;
        EXPECT_EQ(p->TitleDict().Get(c.key).AsText(), c.want) << c.key << c.zqflag;
    }
    // A page that must not post the title from answers.
    p->setM_ntickflag(QimBaseInfoViewController::kNoTitleTick);
    const size_t n = titles.size();
    Deliver(*p, BaseInfoAnswer(kMask, 1, 1, "600002", "", {{4, F(1.0f)}, {31, 2}}));
    EXPECT_EQ(titles.size(), n);
    EXPECT_EQ(snaps.size(), 1u);
}

TEST_F(BaseInfoPageTest, RowsAndDelayAndSecurityDictionary) {
    tk::TRef<QimBaseInfoViewController> p = Page();
    p->View();
    EXPECT_EQ(p->GetSecuAsDict().Get("ZQCODE").AsText(), "");
    p->InitWithGGInfos(Security(1, "600000", "x"));
    EXPECT_EQ(p->m_ndefrow, 8);  // the shipped "AGG" layout: 26 grid items
    EXPECT_EQ(p->GetSecuAsDict().Get("TARGET").AsInteger(), 0);
    EXPECT_EQ(QimBaseInfoViewController::GetFixValue(10.005f, 2),
              std::strtof(HubPriceText(10.005f, 2).c_str(), nullptr));
    p->m_sinHqInfo.ndelaymin = 15;
    CustomSetting& c = *Hub().GetCustomSetting();
    EXPECT_EQ(p->GetDelayHqNum(), 15);
    c.setM_bdelayhqshowtick(1);
    EXPECT_FALSE(p->IsDelayHqEx());
    EXPECT_EQ(p->GetDelayHqNum2(), 0);
    c.setM_bdelayhqshowtip(1);
    EXPECT_EQ(p->GetDelayHqNum2(), 15);
    c.setM_bdelayhqshowtick(0);
    c.setM_bdelayhqshowtip(0);
    p->m_sinHqInfo.ndelaymin = 15;
    p->m_ebaseInfo->showBase(p->m_sinHqInfo, "AGG", "NONE");
    EXPECT_EQ(p->m_ebaseInfo->pyslabel->text(), "行情延时最少15分钟");
}

TEST_F(BaseInfoPageTest, AnswerAfterReleaseReachesNothing) {
    StartPeer("stock 1 600000 close=10 now=10.5\nchan 4651 delay=200\n");
    EComm* pComm = hosts->GetHqHostComm();
    Hub();  // the hub's own registration
    const size_t nBefore = pComm->areceiver()->Count();
    tk::TRef<EQimBaseInfoView> panel;
    {
        tk::TRef<QimBaseInfoViewController> p = Page();
        Show(*p, tk::CRect(0, 0, 320, 600));
        p->InitWithGGInfos(Security(1, "600000", "PFYH"));
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4651).size() == 1; }));
        p->View()->RemoveFromSuperview();
        panel = p->m_ebaseInfo;
    }
    loop.Loop().RunPending();
    // The page is gone: its registrations with it; the late answer finds
    // no receiver (AddressSanitizer would catch a call into the freed page).
    EXPECT_EQ(pComm->areceiver()->Count(), nBefore);
    // A panel kept by someone else no longer reaches its page.
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->m_delegate, nullptr);
    panel->OnXcPk();
    panel->showBase(EQimSinHqInfo(), "AGG", "NONE");
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4651).size() == 1; }));
    for (int i = 0; i < 20; ++i)
        Advance(0.05);
}

}  // namespace

namespace {

// The page against quote_peer's generated market: every generated stock of
// a line of business shows its price, its industry with a served board and
// a grid item of every row of its layout, and follows the walk.
TEST_F(BaseInfoPageTest, GeneratedMarketStockShowsItsLayout) {
    ASSERT_NO_FATAL_FAILURE(StartMarketPeer());
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    const quotepeer::MarketSecurity* pStock = nullptr;
    for (const quotepeer::MarketSecurity& s : walk.Securities())
        if (!s.bIndex && s.nMarket == 1 && s.nIndustry >= 0 && pStock == nullptr) pStock = &s;
    ASSERT_NE(pStock, nullptr);
    tk::TRef<QimBaseInfoViewController> p = Page();
    Show(*p, tk::CRect(0, 0, 320, 600));
    p->InitWithGGInfos(Security(pStock->nMarket, pStock->code));
    ASSERT_EQ(p->m_gglb, "AGG");
    ASSERT_TRUE(Await([&] { return p->m_sinHqInfo.hqdate != 0; }));
    EQimBaseInfoView& v = *p->m_ebaseInfo;
    EXPECT_EQ(v.LabelWithTag(0)->text(), HubPriceText(p->m_sinHqInfo.nowP, 2));
    EXPECT_FALSE(v.LabelWithTag(8)->text().empty());  // the industry's name
    const std::string board = p->m_sinHqInfo.hycode.value_or("");
    EXPECT_EQ(board, std::to_string(880301 + pStock->nIndustry));
    for (int pos : {7, 12, 19, 30})
        EXPECT_FALSE(v.LabelWithTag(2 * pos - 2)->text().empty());
    // The volumes at the bid and at the ask: the peer's (its market splits
    // the day's volume of the answer between them), as the panel writes
    // volumes.
    const std::vector<peer::JournalEntry> told = peer.ChannelAnswers(4651);
    ASSERT_EQ(told.size(), 1u);
    const std::optional<uint32_t> nVolume = MaskValue(told[0].body, kVolumeBit);
    ASSERT_TRUE(nVolume);
    ASSERT_GT(*nVolume, 1u);
    EXPECT_EQ(ItemText(v, kInsideItem), CountText(*nVolume / 2));
    EXPECT_EQ(ItemText(v, kOutsideItem), CountText(*nVolume - *nVolume / 2));
    // Five seconds on the walk has moved and the page asked again.
    const size_t nSent = peer.ChannelRequests(4651).size();
    Advance(static_cast<double>(Hub().GetCustomSetting()->nGGReflushTime()));
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4651).size() > nSent; }));
}

}  // namespace
