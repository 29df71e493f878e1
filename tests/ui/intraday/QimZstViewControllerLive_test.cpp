// The intraday page end to end against quote_peer's generated market: the
// "ZST" page made by the page class table, given the Shanghai index of the
// generated market (its one security whose code is fixed), shows the day's
// minutes after its first refresh and the new minute one refresh later;
// history mode draws a past day once; a released container takes nothing.
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstDrawList.h"
#include "tests/ui/quote/PeerHosts.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/QimZstViewController.h"
#include "ui/intraday/RegisterIntradayClasses.h"
#include "ui/shell/sdk/QimPageClasses.h"

using platform::CValue;

namespace {

float FloatAt(const std::string& s, size_t nAt) {
    float f = 0;
    if (nAt + 4 <= s.size()) std::memcpy(&f, s.data() + nAt, 4);
    return f;
}

int16_t S16At(const std::string& s, size_t nAt) {
    int16_t n = 0;
    if (nAt + 2 <= s.size()) std::memcpy(&n, s.data() + nAt, 2);
    return n;
}

// The peer's minutes of a 4653 answer: count, first and last price, read
// at the answer table's offsets.
struct PeerDay {
    int16_t nCount = 0;
    float fFirst = 0, fLast = 0;
};
PeerDay DayOf(const std::string& body) {
    PeerDay d;
    d.nCount = S16At(body, 33);
    d.fFirst = FloatAt(body, 35 + 2);
    d.fLast = FloatAt(body, 35 + 18 * static_cast<size_t>(d.nCount - 1) + 2);
    return d;
}

// The weekday before today (local time), YYYYMMDD.
uint32_t PreviousWeekday() {
    time_t t = time(nullptr);
    struct tm local = {};
    do {
        t -= 24 * 3600;
        localtime_r(&t, &local);
    } while (local.tm_wday == 0 || local.tm_wday == 6);
    return static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
                                 local.tm_mday);
}

class ZstPageLiveTest : public ZstContainerTest {
protected:
    void StartMarket() {
        ASSERT_TRUE(peer.Start(
            "", {"--market", "--market-clock=10:30:00", "--answers=" + peer.AnswersPath()}));
        hosts = MakePeerHosts(peer.ClusterElements(), true, true);
        shell.hosts = hosts.get();
    }
    tk::TRef<QimZstViewController> MakePage() {
        RegisterIntradayClasses();
        CValue item = CValue::Dictionary();
        item.Set("ID", CValue::Text("ZST"));
        item.Set("Template", CValue::Text("Custom"));
        tk::TRef<QimMacBaseViewController> p = QimPageClassTable::Shared().Create(
            QimZstViewController::kClassName, QimPageInit{&shell, item, CValue(), std::nullopt});
        return tk::TRef<QimZstViewController>(dynamic_cast<QimZstViewController*>(p.get()));
    }
    static ZstDrawList Paint(EQimZstView& view) {
        tk::CDrawRecorder recorder;
        view.DrawRect(recorder, view.Bounds());
        return ReadDrawList(recorder);
    }
    // The price line as painted: the long stroke of the price colour.
    static const ZstPath* PriceLine(const ZstDrawList& list, EQimZstView& v) {
        const tk::CColor c = EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_NOWLINECOLOR);
        for (const ZstPath* p : StrokesOf(list, c)) {
            if (p->points.size() > 2 && p->state.fWidth != 0.75) return p;
        }
        return nullptr;
    }
    // The line's first minute and last point where the view's mapping puts
    // the peer's first and current minute.
    void ExpectLineOver(EQimZstView& v, const PeerDay& d) {
        const ZstDrawList list = Paint(v);
        const ZstPath* pLine = PriceLine(list, v);
        ASSERT_NE(pLine, nullptr);
        ASSERT_EQ(pLine->points.size(), static_cast<size_t>(d.nCount) + 1);
        const bool bJhjj = v.IsJhjjFlag();
        EXPECT_FLOAT_EQ(static_cast<float>(pLine->points[1].y), v.getYFromValue(d.fFirst, 1));
        EXPECT_FLOAT_EQ(static_cast<float>(pLine->points.back().x),
                        v.GetXFromMinuteIndex(d.nCount - 1, bJhjj));
        EXPECT_FLOAT_EQ(static_cast<float>(pLine->points.back().y), v.getYFromValue(d.fLast, 1));
    }

    HeadlessWindow window{tk::CRect(0, 0, 1000, 700)};
};

TEST_F(ZstPageLiveTest, TheDayAfterTheFirstRefreshAndTheNewMinuteOneRefreshLater) {
    StartMarket();
    tk::TRef<QimZstViewController> pPage = MakePage();
    ASSERT_TRUE(pPage);
    window->ContentView()->AddSubview(pPage->View());
    pPage->View()->SetFrame(tk::CRect(0, 0, 800, 500));
    QimZstView& zst = *pPage->Container();
    EQimZstView& v = *zst.m_ezst;
    EXPECT_TRUE(zst.TimerRunning());
    pPage->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));

    ASSERT_TRUE(
        Await([&] { return !peer.ChannelAnswers(4653).empty() && !v.m_MinuteData.empty(); }));
    const PeerDay first = DayOf(peer.ChannelAnswers(4653).back().body);
    ASSERT_GE(first.nCount, 60);
    ASSERT_EQ(v.m_MinuteData.size(), static_cast<size_t>(first.nCount));
    EXPECT_EQ(v.m_MinuteData.front().now, first.fFirst);
    EXPECT_EQ(v.m_MinuteData.back().now, first.fLast);
    ExpectLineOver(v, first);

    // A minute later on the market, one refresh of 5 seconds on the clock.
    ASSERT_EQ(peer.Command("marketstep 60"), "ok");
    const size_t nAnswers = peer.ChannelAnswers(4653).size();
    loop.Clock().Advance(5);
    ASSERT_TRUE(Await([&] {
        return peer.ChannelAnswers(4653).size() > nAnswers &&
               v.m_MinuteData.size() ==
                   static_cast<size_t>(DayOf(peer.ChannelAnswers(4653).back().body).nCount);
    }));
    const PeerDay later = DayOf(peer.ChannelAnswers(4653).back().body);
    EXPECT_GT(later.nCount, first.nCount);
    EXPECT_EQ(v.m_MinuteData.back().now, later.fLast);
    ExpectLineOver(v, later);

    // Hidden: the refresh stops.
    pPage->View()->RemoveFromSuperview();
    EXPECT_FALSE(zst.TimerRunning());
}

TEST_F(ZstPageLiveTest, HistoryModeDrawsThePastDayOnceAndStopsTheTimer) {
    StartMarket();
    tk::TRef<QimZstViewController> pPage = MakePage();
    ASSERT_TRUE(pPage);
    QimZstView& zst = *pPage->Container();
    EQimZstView& v = *zst.m_ezst;
    pPage->SetZstMode(5);
    EXPECT_FALSE(zst.TimerRunning());
    const uint32_t nDay = PreviousWeekday();
    zst.SetHisDate(static_cast<int32_t>(nDay));
    pPage->InitWithGGInfos(ListOf(Secu(1, "999999", "上证指数")));
    ASSERT_TRUE(Await([&] { return v.m_MinuteData.size() == 240; }));
    const std::vector<peer::JournalEntry> asked = Requests(4653);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(ReqIndexOf(asked[0]), 14653);
    EXPECT_EQ(v.ndate, static_cast<int32_t>(nDay));
    const PeerDay day = DayOf(peer.ChannelAnswers(4653).back().body);
    EXPECT_EQ(v.m_MinuteData.back().now, day.fLast);
    // No timer: the clock moving asks for nothing more.
    loop.Clock().Advance(30);
    Settle();
    EXPECT_EQ(Requests(4653).size(), 1u);
    zst.callfunc(CValue::Dictionary());
    EXPECT_EQ(Requests(4653).size(), 1u);
}

}  // namespace
