// The STAR market's after-hours panel: the minute summary and the axis as
// tables, the answer read with only whole trades, the drawing through the
// recorder, and the panel made through the intraday chart's maker against
// quote_peer, with its refresh stopping once hidden.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/peers/common/QuoteAnswers.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/QimZstView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/QimGGViewController.h"
#include "ui/stock/QimKcbPhZst.h"
#include "ui/stock/RegisterStockClasses.h"

using platform::CValue;

namespace {

// Seconds since midnight, 54000; trades are given as offsets from it, so k1500 + 400 is 15:06:40
// and falls in minute slot 6.
constexpr int64_t k1500 = 15 * 3600;

TickInfo Trade(int64_t nSecond, uint32_t nVol, float fPrice = 50) {
    TickInfo t;
    t.second = nSecond;
    t.nowVol = nVol;
    t.nowPrice = fPrice;
    return t;
}

// A 4643 answer: market 0, code 2 (22), count 36, 18-byte trades from 38.
std::string PhZstAnswer(int16_t nMarket, const std::string& code, int16_t nCount,
                        const std::vector<TickInfo>& trades) {
    // Everything not written below stays zero, so a short code is padded with zeros and bytes 24
    // to 35 are blank.
    std::string b(38, '\0');
    std::memcpy(&b[0], &nMarket, 2);
    std::memcpy(&b[2], code.data(), std::min<size_t>(code.size(), 22));
    // The count is written as given and not taken from trades.size(), which lets a test announce
    // 40 or -3 trades over a body holding two.
    std::memcpy(&b[36], &nCount, 2);
    for (const TickInfo& t : trades) {
        char r[18] = {};
        const int32_t s = static_cast<int32_t>(t.second);
        std::memcpy(r, &s, 4);
        std::memcpy(r + 4, &t.nowPrice, 4);
        std::memcpy(r + 8, &t.nowVol, 4);
        // The length is passed because the record contains zero bytes, at which a plain C string
        // append would stop.
        b.append(r, 18);
    }
    return b;
}

// Gives the peer script its answer bytes as text, two digits each. The loop variable is unsigned
// so that bytes from 0x80 up do not become negative indexes into kDigits.
std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

class KcbPhTest : public StockTest {
protected:
    // A panel that accepts answers: its code and market match the ones the tests send, and its
    // alpha is 1, since a panel at alpha 0 drops what it receives.
    tk::TRef<QimKcbPhZst> Make() {
        auto p =
            tk::MakeRef<QimKcbPhZst>(tk::CRect(0, 0, 460, 260), Hub().GetFxtColorData(), &Hub());
        p->m_zqdm = "688001";
        p->m_setcode = 1;
        p->SetAlphaValue(1);
        return p;
    }
    // Wraps a body as a successful channel reply, so OnPhZstReceive can be called directly with no
    // peer running.
    static CValue Keyed(const std::string& body) {
        CValue d = CValue::Dictionary();
        d.Set("ERR_CODE", CValue::Integer(0));
        d.Set("KEY_DATA", CValue::Bytes(body));
        return d;
    }
};

TEST_F(KcbPhTest, MinuteSummary) {
    tk::TRef<QimKcbPhZst> p = Make();
    EXPECT_EQ(p->StepCount(), 1);  // nothing yet: one step, "15:04" alone
    struct Case {
        const char* pszName;
        std::vector<TickInfo> trades;
        std::vector<std::pair<int, int64_t>> slots;
        int32_t nCount, nLastMinute;
        int nSteps;
    };
    // Slots are minutes after 15:00, and the expected last minute is one past the last slot
    // reached: a trade at 15:10:00 fills slot 10 and gives 11. With several trades, one at exactly
    // 15:05:00 that comes first goes to slot 4; alone it stays in slot 5.
    const Case cases[] = {
        {"first trade of 15:05 apart",
         {Trade(k1500 + 300, 7), Trade(k1500 + 320, 3)},
         {{4, 7}, {5, 3}},
         2,
         6,
         1},
        {"a single 15:05 trade", {Trade(k1500 + 300, 7)}, {{5, 7}, {4, 0}}, 1, 6, 1},
        {"15:30:10 counted, not kept", {Trade(k1500 + 1810, 9)}, {{29, 0}}, 1, 31, 9},
        {"15:31 ends the summary",
         {Trade(k1500 + 400, 2), Trade(k1500 + 1860, 5), Trade(k1500 + 500, 5)},
         {{6, 2}, {8, 0}},
         1,
         7,
         1},
        {"up to slot 10",
         {Trade(k1500 + 360, 1), Trade(k1500 + 600, 4)},
         {{6, 1}, {10, 4}},
         2,
         11,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // One panel serves all the cases, so each call must start from an empty summary: the
        // second case expects 0 in slot 4, where the first left 7.
        p->ShowPhzst(c.trades);
        for (auto [slot, v] : c.slots)
            EXPECT_EQ(p->m_nphvol[slot], v) << slot;
        EXPECT_EQ(p->m_ntickcount, c.nCount);
        EXPECT_EQ(p->m_nlastminute, c.nLastMinute);
        EXPECT_EQ(p->StepCount(), c.nSteps);
    }
    // The largest volume and the axis top it needs: rounded up to a multiple of 5 as far as 10,
    // then to a multiple of 10, with exact multiples kept. So 7 gives 10 and 11 gives 20.
    const std::pair<int64_t, int64_t> tops[] = {{0, 0},   {3, 5},   {5, 5},   {7, 10},
                                                {10, 10}, {11, 20}, {23, 30}, {95, 100}};
    for (auto [m, t] : tops)
        EXPECT_EQ(QimKcbPhZst::AxisTop(m), t) << m;
}

TEST_F(KcbPhTest, AnswerTakesOnlyWholeTrades) {
    tk::TRef<QimKcbPhZst> p = Make();
    const std::vector<TickInfo> two = {Trade(k1500 + 400, 3, 51.5f), Trade(k1500 + 460, 4, 52)};
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 2, two)));
    EXPECT_EQ(p->m_ntickcount, 2);
    EXPECT_EQ(p->m_flastprice, 52.0f);
    // Announcing more than it holds: the missing ones are no trades.
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 40, two)));
    EXPECT_EQ(p->m_ntickcount, 2);
    std::string cut = PhZstAnswer(1, "688001", 2, two);
    // 38 + 2 * 18 = 74 bytes become 73, leaving the second record one byte short, so only the
    // first counts.
    cut.resize(cut.size() - 1);
    p->OnPhZstReceive(Keyed(cut));
    EXPECT_EQ(p->m_ntickcount, 1);
    // A negative count is not a refusal: the answer is taken as having no trades and replaces the
    // summary.
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", -3, two)));
    EXPECT_EQ(p->m_ntickcount, 0);
    // Refused: another code, another market, hidden; the summary stays.
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 2, two)));
    // Each refused answer carries a single trade, so taking it by mistake would turn the count of
    // 2 into 1.
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688002", 1, {Trade(k1500 + 400, 1)})));
    p->OnPhZstReceive(Keyed(PhZstAnswer(0, "688001", 1, {Trade(k1500 + 400, 1)})));
    // Cuts inside the market and code fields. At 20 bytes all six digits are present, but the
    // 22-byte code field is incomplete and the answer is still refused.
    for (size_t n : {0u, 1u, 20u})
        p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 2, two).substr(0, n)));
    EXPECT_EQ(p->m_ntickcount, 2);
    // The count cut off reads 0: an empty summary.
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 2, two).substr(0, 37)));
    EXPECT_EQ(p->m_ntickcount, 0);
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 2, two)));
    p->SetAlphaValue(0);
    p->OnPhZstReceive(Keyed(PhZstAnswer(1, "688001", 1, {Trade(k1500 + 400, 1)})));
    EXPECT_EQ(p->m_ntickcount, 2);
}

TEST_F(KcbPhTest, DrawingBarsAxisAndTitle) {
    tk::TRef<QimKcbPhZst> p = Make();
    // Slots 4, 7 and 29, which are 15:04, 15:07 and 15:29; the last trade also supplies the
    // title's time and price.
    p->ShowPhzst({Trade(k1500 + 240, 5), Trade(k1500 + 420, 10), Trade(k1500 + 1799, 20, 48.2f)});
    ASSERT_EQ(p->m_nmaxvol, 20);
    ASSERT_EQ(p->StepCount(), 9);  // slots up to 29
    tk::CDrawRecorder rec;
    p->DrawRect(rec, p->Bounds());
    std::vector<std::string> texts;
    std::vector<std::pair<double, double>> lines;  // bars: x and top
    // Bars are told from the frame and grid by their yellow stroke. The flag is never reset, so
    // any line drawn after the first bar would be counted as a bar too.
    bool bYellow = false;
    double x = 0;
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (!c.text.empty()) texts.push_back(c.text);
        if (c.op == "SetStrokeColor" && c.args == std::vector<double>{1, 1, 0, 1}) bYellow = true;
        if (!bYellow) continue;
        if (c.op == "MoveTo") x = c.args[0];
        if (c.op == "LineTo") lines.emplace_back(x, c.args[1]);
    }
    const double L = 50, R = 10, W = 460, T = 35, P = 260 - 35 - 25, Y = T + P;
    // The plot is 400 wide and 200 high with its base at 235. A minute takes 400 / 27, about 14.8,
    // and slot s stands s - 4 minutes from the left edge.
    const double M = (W - L - R) / 27;
    // Slot 4 would sit on the left edge: 5 inside; slot 29 at the right
    // edge: 5 inside.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].first, L + 5);
    // A bar of the top volume, 20, is 198 high, so volume 5 is 49.5 high and its top lies at
    // 185.5.
    EXPECT_DOUBLE_EQ(lines[0].second, Y - 5 * (P - 2) / 20);
    EXPECT_DOUBLE_EQ(lines[1].first, L + 3 * M);
    // 50 + 25 * 14.81 is about 420.4, below the limit of 445, so the position stands as computed.
    EXPECT_DOUBLE_EQ(lines[2].first, std::min(L + 25 * M, W - R - 5));
    EXPECT_DOUBLE_EQ(lines[2].second, Y - (P - 2));
    for (const char* s :
         {"15:04", "15:07", "15:28", "20", "16", "4", "15:29 成交价: 48.20", "分笔数: 3"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
    // Nothing yet: frame, grid and "15:04" only, no bars, no title.
    p->viewWilAppear();
    // The texts are compared as a whole list below, so the first drawing's calls must not remain
    // in the recorder.
    rec.Clear();
    p->DrawRect(rec, p->Bounds());
    texts.clear();
    for (const tk::CDrawCall& c : rec.Calls())
        if (!c.text.empty()) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"15:04", "0"}));
}

TEST_F(KcbPhTest, MadeByTheMakerAndFetchingWhileShown) {
    const std::string answer = PhZstAnswer(1, "688001", 1, {Trade(k1500 + 400, 6)});
    StartPeer("chan 4643 hex=" + Hex(answer) + "\n");
    InstallKcbPhPanelMaker();
    std::unique_ptr<IKcbPhPanel> panel = GetKcbPhPanelMaker()(&Hub());
    ASSERT_TRUE(panel);
    // A reference into the object that panel owns, valid only while panel lives.
    auto& p = dynamic_cast<QimKcbPhPanel&>(*panel).panel();
    panel->setM_zqdm("688001");
    panel->setM_setcode(1);
    panel->setAlphaValue(1);
    // Comes after the code, market and alpha are set, because the request it leads to carries the
    // first two and the panel must be visible to fetch.
    panel->viewWilAppear();
    Advance(0.05);
    ASSERT_TRUE(Await([&] { return p.m_ntickcount == 1; }));
    const auto sent = peer.ChannelRequests(4643);
    ASSERT_EQ(sent.size(), 1u);
    // The request body is compared whole, so bytes not set here must be zero. Numbers are
    // little-endian: 4643 is 0x1223, sent as 23 12, and 1000 goes out as E8 03.
    std::string want(40, '\0');
    want[0] = 0x23;
    want[1] = 0x12;
    want[2] = 1;
    std::memcpy(&want[4], "688001", 6);
    want[26] = static_cast<char>(1000 & 0xFF);
    want[27] = static_cast<char>(1000 >> 8);
    EXPECT_EQ(sent[0].body, want);
    const double fSeconds = static_cast<double>(Hub().GetCustomSetting()->nHQReflushTime());
    Advance(fSeconds);
    ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4643).size() == 2; }));
    // Hidden: the next tick stops the timer.
    panel->setAlphaValue(0);
    // The timer is not stopped by the alpha change itself but by the tick that finds the panel
    // hidden, so one period must pass before m_timer is empty.
    Advance(fSeconds);
    EXPECT_FALSE(p.m_timer);
    Advance(3 * fSeconds);
    EXPECT_EQ(peer.ChannelRequests(4643).size(), 2u);
    // The maker is global to the process and would otherwise still be installed for later tests.
    SetKcbPhPanelMaker({});
}

TEST_F(KcbPhTest, ReleasedWithTheTimerRunningAndARequestInFlight) {
    // The delayed answer keeps the request pending while the panel goes out of scope.
    StartPeer("chan 4643 delay=200 hex=" +
              Hex(PhZstAnswer(1, "688001", 1, {Trade(k1500 + 400, 6)})) + "\n");
    EComm* pComm = hosts->GetHqHostComm();
    // Makes the hub before counting, so that receivers it may add are not mistaken for the
    // panel's.
    Hub();
    const size_t nBefore = pComm->areceiver()->Count();
    {
        tk::TRef<QimKcbPhZst> p = Make();
        p->viewWilAppear();
        Advance(0.05);
        ASSERT_TRUE(Await([&] { return peer.ChannelRequests(4643).size() == 1; }));
    }
    EXPECT_EQ(pComm->areceiver()->Count(), nBefore);
    // Waits until the peer has really answered; the turns after it let the loop handle an answer
    // whose receiver is gone.
    ASSERT_TRUE(Await([&] { return peer.ChannelAnswers(4643).size() == 1; }));
    for (int i = 0; i < 20; ++i)
        Advance(0.05);
    Advance(30);  // the released panel's timers never fire
}

}  // namespace

namespace {

// The intraday chart of the single-stock page makes the panel through the
// maker the stock module installs and shows it for a STAR code.
TEST_F(KcbPhTest, IntradayChartShowsThePanelForASTARCode) {
    // quote_peer's own after-hours trades of a STAR code.
    StartPeer("stock 1 688001 close=50\n");
    peer::SecurityData d;
    d.quote.key = {1, "688001"};
    d.quote.fClose = 50;
    const std::string answer = peer::AfterHoursAnswer(d);
    // The count is read little-endian from bytes 36 and 37; the unsigned casts keep a low byte of
    // 0x80 or more from spreading its sign into the high one.
    const int32_t nTrades = static_cast<int16_t>(static_cast<uint8_t>(answer[36]) |
                                                 static_cast<uint8_t>(answer[37]) << 8);
    ASSERT_GT(nTrades, 0);
    RegisterStockClasses();
    tk::TRef<QimMacBaseViewController> made = MakePage(QimGGViewController::kClassName);
    auto* pPage = dynamic_cast<QimGGViewController*>(made.get());
    ASSERT_NE(pPage, nullptr);
    pPage->m_bgggnflag = true;
    Show(*pPage, tk::CRect(0, 0, 1000, 600));
    ASSERT_TRUE(pPage->m_ezst);
    pPage->InitWithGGInfos(Security(1, "688001", "STAR"));
    auto* pPanel = dynamic_cast<QimKcbPhZst*>(pPage->m_ezst->m_kcbphzstview->view());
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->AlphaValue(), 0);
    pPage->m_ezst->OnKcbPhZst();
    EXPECT_EQ(pPanel->AlphaValue(), 1);
    EXPECT_EQ(pPanel->m_zqdm, "688001");
    EXPECT_NE(pPanel->Window(), nullptr);
    Advance(0.05);
    ASSERT_TRUE(Await([&] { return pPanel->m_ntickcount == nTrades; }));
    EXPECT_EQ(pPanel->m_nlastminute, 31);  // through 15:30
    EXPECT_EQ(pPanel->m_flastprice, 50.0f);
    // The sum is tested because a first trade at exactly 15:05:00 may land in either slot,
    // depending on whether others follow.
    EXPECT_GT(pPanel->m_nphvol[4] + pPanel->m_nphvol[5], 0);
    SetKcbPhPanelMaker({});
}

}  // namespace
