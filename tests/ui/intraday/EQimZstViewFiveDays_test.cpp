// The multi-day intake on quote_peer's answers (through the container's
// one multi-day request): the days stored oldest first with the newest
// day's part last, the day list reversed, a day length of 0 read as 240;
// and hostile descriptions handed in directly: more than five days, none,
// a negative count, no quote, history mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstContainerFixture.h"

namespace {

class ZstFiveDaysTest : public ZstContainerTest {
protected:
    // The chart of 1/600000 in five-day mode once the peer's answer for
    // the line has arrived.
    tk::TRef<QimZstView> FiveDays(const std::string& line, size_t nMinutes) {
        EXPECT_EQ(peer.Command("zstclear"), "ok");
        EXPECT_EQ(peer.Command(line), "ok") << line;
        tk::TRef<QimZstView> p = MakeContainer();
        p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        const size_t nBefore = peer.ChannelAnswers(4670).size();
        p->SwitchZst(true);
        p->OnRefZst();
        EXPECT_TRUE(Await([&] { return peer.ChannelAnswers(4670).size() > nBefore; }));
        EXPECT_TRUE(Await([&] { return p->m_ezst->m_MinuteData.size() == nMinutes; }));
        return p;
    }
    // The answer's element each stored minute came from (gen gives element
    // k the volume 100 + k).
    static std::vector<size_t> Elements(const EQimZstView& v) {
        std::vector<size_t> v2;
        for (const Minute_Unit& m : v.m_MinuteData)
            v2.push_back(m.nowvol - 100);
        return v2;
    }
    static std::vector<size_t> Ranges(std::initializer_list<std::pair<size_t, size_t>> ranges) {
        std::vector<size_t> v;
        for (const auto& [from, to] : ranges)
            for (size_t i = from; i < to; ++i)
                v.push_back(i);
        return v;
    }
};

TEST_F(ZstFiveDaysTest, DaysStoredOldestFirst) {
    StartPeer("");
    {
        SCOPED_TRACE("five days, 1000 minutes");
        tk::TRef<QimZstView> p = FiveDays(
            "zstfive 1 600000 day=20261216,10.5 day=20261215,10.4 day=20261214,10.3 "
            "day=20261211,10.2 day=20261210,10.1 daylen=240 gen=1000",
            1000);
        const EQimZstView& v = *p->m_ezst;
        EXPECT_EQ(Elements(v), Ranges({{760, 1000}, {520, 760}, {280, 520}, {40, 280}, {0, 40}}));
        const mp_5zst_ans a = v.m_5zstans;
        EXPECT_EQ(int{a.recentnum}, 5);
        const int32_t want[] = {20261210, 20261211, 20261214, 20261215, 20261216};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(int{a.ldate[i]}, want[i]) << i;
        EXPECT_FLOAT_EQ(float{a.fClose[0]}, 10.1F);
        EXPECT_FLOAT_EQ(float{a.fClose[4]}, 10.5F);
        EXPECT_EQ(int{a.jyminlen}, 240);
        EXPECT_TRUE(v.dataFlag);
    }
    {
        // Three days named, the minutes of two: the newest day has none
        // (B = 0) and contributes nothing.
        SCOPED_TRACE("480 minutes, no day length");
        tk::TRef<QimZstView> p = FiveDays(
            "zstfive 1 600000 day=20261216,10.5 day=20261215,10.4 day=20261214,10.3 daylen=0 "
            "gen=480",
            480);
        const EQimZstView& v = *p->m_ezst;
        EXPECT_EQ(Elements(v), Ranges({{240, 480}, {0, 240}}));
        EXPECT_EQ(int{v.m_5zstans.jyminlen}, 240);
    }
}

class ZstFiveDaysDirect : public ZstViewTest {
protected:
    void SetUp() override {
        ZstViewTest::SetUp();
        view = MakeView({.zqdm = "600000", .nSetcode = 1});
        view->m_bduorzst = true;
        info.setcode = 1;
        info.gpcode = "600000";
        info.closeP = 10;
    }
    std::vector<Minute_Unit> Minutes(size_t n) {
        std::vector<Minute_Unit> v(n);
        for (size_t i = 0; i < n; ++i) {
            v[i].minute = static_cast<int16_t>(570 + i % 240);
            v[i].now = 10;
            v[i].nowvol = static_cast<uint32_t>(i);
        }
        return v;
    }
    static mp_5zst_ans Description(int16_t nDays) {
        mp_5zst_ans a;
        a.setcode = 1;
        a.recentnum = nDays;
        for (int i = 0; i < 5; ++i) {
            a.ldate[i] = 20261216 - i;
            a.fClose[i] = 10.0F + 0.1F * static_cast<float>(i);
        }
        a.jyminlen = 10;
        return a;
    }
    tk::TRef<EQimZstView> view;
    EQimSinHqInfo info;
};

// More than five days would walk the day list past its end.
TEST_F(ZstFiveDaysDirect, MoreThanFiveDaysReadAsFive) {
    const mp_5zst_ans a = Description(7);
    view->show5Minute(Minutes(70), a, &info);
    const mp_5zst_ans& kept = view->m_5zstans;
    EXPECT_EQ(int{kept.recentnum}, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(int{kept.ldate[i]}, 20261216 - (4 - i)) << i;
        EXPECT_FLOAT_EQ(float{kept.fClose[i]}, 10.0F + 0.1F * static_cast<float>(4 - i)) << i;
    }
    // Five days of ten: the four older days of the answer's end (B = 30),
    // then the newest day's first ten.
    ASSERT_EQ(view->m_MinuteData.size(), 50u);
    EXPECT_EQ(view->m_MinuteData.front().nowvol, 60u);
    EXPECT_EQ(view->m_MinuteData.back().nowvol, 9u);
}

TEST_F(ZstFiveDaysDirect, NoDaysNoQuoteHistoryMode) {
    {
        SCOPED_TRACE("no day or a negative count: nothing stored, entries as handed in");
        for (int16_t nDays : {int16_t{0}, int16_t{-3}}) {
            view->show5Minute(Minutes(40), Description(nDays), &info);
            EXPECT_TRUE(view->m_MinuteData.empty());
            EXPECT_EQ(int{view->m_5zstans.recentnum}, 0);
            EXPECT_EQ(int{view->m_5zstans.ldate[0]}, 20261216);
        }
    }
    {
        SCOPED_TRACE("three days: entries 3 and 4 stay as handed in");
        view->show5Minute(Minutes(30), Description(3), &info);
        EXPECT_EQ(int{view->m_5zstans.ldate[0]}, 20261214);
        EXPECT_EQ(int{view->m_5zstans.ldate[2]}, 20261216);
        EXPECT_EQ(int{view->m_5zstans.ldate[3]}, 20261213);
    }
    {
        SCOPED_TRACE("no quote: nothing at all, not even the tab");
        view->m_zqsegment->SelSegment(0);
        view->show5Minute(Minutes(40), Description(4), nullptr);
        EXPECT_EQ(view->m_zqsegment->ncurindex, 0);
        EXPECT_EQ(view->m_MinuteData.size(), 30u);
    }
    {
        SCOPED_TRACE("history mode: the tab only");
        view->m_bhisflag = true;
        view->show5Minute(Minutes(40), Description(4), &info);
        EXPECT_EQ(view->m_zqsegment->ncurindex, 1);
        EXPECT_EQ(view->m_MinuteData.size(), 30u);
        EXPECT_EQ(int{view->m_5zstans.recentnum}, 3);
    }
}

// A price that is no finite number is stored as a finite one (0, or the
// value pass's fill), whichever day it is in.
TEST_F(ZstFiveDaysDirect, NonFinitePricesStoredAsZero) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::vector<Minute_Unit> minutes = Minutes(30);
    minutes[0].now = kNan;  // newest day, stored last
    minutes[15].average = kInf;
    minutes[29].lead = -kInf;  // oldest day, stored first
    minutes[29].zaf = kNan;
    view->show5Minute(minutes, Description(3), &info);
    ASSERT_EQ(view->m_MinuteData.size(), 30u);
    for (const Minute_Unit& m : view->m_MinuteData) {
        SCOPED_TRACE(m.nowvol);
        for (float f : {m.now, m.average, m.lead, m.zaf})
            EXPECT_TRUE(std::isfinite(f));
    }
    EXPECT_EQ(view->m_MinuteData[9].lead, 0);
    EXPECT_EQ(view->m_MinuteData[9].nowvol, 29u);
}

}  // namespace
