// The chart's title and quote updates: the title message and the
// after-hours button, the quote-snapshot message replacing the formula
// engine's snapshot for the shown security only, the live minute it drives
// (append, rewrite, none from a quote counting less than the stored day, and
// a reload through the container when the quote lies beyond it), an index's
// 64-bit minute sum, decimals outside 0 to 5 through the snapshot path, and
// a change of security's breed. The local clock reads 10:30 (slot 61 of a
// Shanghai day).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

constexpr int32_t kSlotAt1030 = 61;

EQimSinHqInfo UpdateQuote(int32_t nMarket, const std::string& code) {
    EQimSinHqInfo info;
    info.setcode = nMarket;
    info.gpcode = code;
    info.gpname = "name";
    info.closeP = 10;
    info.nowP = 10.5F;
    return info;
}

std::vector<Minute_Unit> UpdateMinutes(size_t n, uint32_t nVol = 100) {
    std::vector<Minute_Unit> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i].minute = static_cast<int16_t>(570 + i);
        v[i].now = 10;
        v[i].average = 10;
        v[i].nowvol = nVol;
    }
    return v;
}

void PostTitle(const std::string& flag, const std::string& code, const std::string& market,
               const std::string& status) {
    tk::CNotificationCenter::Default().Post(
        "MSG_GGHQ_TITLE", nullptr,
        tk::CUserInfo{
            {"ZQVIEWFLAG", flag}, {"ZQCODE", code}, {"ZQSETCODE", market}, {"KSSZT", status}});
}

void PostSnapshot(const EQimSinHqInfo& info) {
    tk::CNotificationCenter::Default().Post("MSG_BASEHQ", &info);
}

std::shared_ptr<const EQimSinHqInfo> Snapshot() {
    CMutexLock lock(zstCalcSnapshotLock());
    return zstCalcQuoteSnapshot();
}

class ZstUpdatesTest : public ZstContainerTest {
protected:
    void TearDown() override {
        ZstSetCalcSnapshot(nullptr);
        ZstContainerTest::TearDown();
    }
    // A chart of the security holding the day's minutes and the quote.
    tk::TRef<EQimZstView> Shown(int32_t nMarket, const std::string& code,
                                const std::vector<Minute_Unit>& minutes,
                                const EQimSinHqInfo& info) {
        ZstViewParams params;
        params.zqdm = code;
        params.nSetcode = nMarket;
        tk::TRef<EQimZstView> v = MakeView(params);
        v->showMinute(minutes, &info);
        return v;
    }
    // A container showing 1/600000 once the peer's lines hold.
    tk::TRef<QimZstView> ContainerAfter(const std::vector<std::string>& lines) {
        EXPECT_EQ(peer.Command("zstclear"), "ok");
        for (const std::string& line : lines)
            EXPECT_EQ(peer.Command(line), "ok") << line;
        const size_t nBefore = peer.ChannelAnswers(4653).size();
        tk::TRef<QimZstView> p = MakeContainer();
        p->InitWithGGInfos(ListOf(Secu(1, "600000", "浦发银行")));
        EXPECT_TRUE(Await([&] { return peer.ChannelAnswers(4653).size() > nBefore; }));
        Settle(200);
        return p;
    }
};

TEST_F(ZstUpdatesTest, TitleMessageShowsTheAfterHoursButton) {
    tk::TRef<EQimZstView> v = MakeView({.zqdm = "688001", .nSetcode = 1});
    v->m_bkcbflag = true;  // a science and technology board security
    ASSERT_TRUE(v->m_kcbphview);
    // Before the first quote nothing is taken.
    PostTitle("1", "688001", "1", "5");
    EXPECT_EQ(v->m_nksszt, 0);
    const EQimSinHqInfo first = UpdateQuote(1, "688001");
    v->showMinute(UpdateMinutes(10), &first);

    struct Step {
        const char* what;
        const char *flag, *code, *market, *status;
        int32_t nStatus;
        double fAlpha;
    };
    const Step steps[] = {
        {"another code", "1", "600000", "1", "5", 0, 0},
        {"another market", "1", "688001", "0", "5", 0, 0},
        {"another page", "0", "688001", "1", "5", 0, 0},
        {"after-hours status", "1", "688001", "1", "5", 5, 1},
        {"repeated", "1", "688001", "1", "7", 7, 1},
        {"trading again", "1", "688001", "1", "2", 2, 0},
        {"status 11", "1", "688001", "1", "11", 11, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        PostTitle(s.flag, s.code, s.market, s.status);
        EXPECT_EQ(v->m_nksszt, s.nStatus);
        EXPECT_EQ(v->m_kcbphview->AlphaValue(), s.fAlpha);
    }
    // Once the call-auction strip is hidden the button stays away.
    v->HideJhjjFlag();
    PostTitle("1", "688001", "1", "5");
    EXPECT_EQ(v->m_kcbphview->AlphaValue(), 0);
}

TEST_F(ZstUpdatesTest, SnapshotForTheShownSecurityOnly) {
    tk::TRef<EQimZstView> v = MakeView({.zqdm = "600000", .nSetcode = 1});
    ZstSetCalcSnapshot(nullptr);
    EQimSinHqInfo other = UpdateQuote(1, "600004");
    PostSnapshot(other);
    EQimSinHqInfo otherMarket = UpdateQuote(0, "600000");
    PostSnapshot(otherMarket);
    EXPECT_EQ(Snapshot(), nullptr);

    EQimSinHqInfo shown = UpdateQuote(1, "600000");
    shown.stocktype = -7;  // what the poster put there stays its own
    PostSnapshot(shown);
    const std::shared_ptr<const EQimSinHqInfo> p = Snapshot();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p.get(), &shown);
    EXPECT_EQ(p->gpcode, shown.gpcode);
    EXPECT_EQ(p->stocktype, ZstTestCore()->GetStockType(1, "600000"));
    EXPECT_EQ(shown.stocktype, -7);

    // Another security's snapshot afterwards leaves it in place.
    PostSnapshot(other);
    EXPECT_EQ(Snapshot(), p);
}

TEST_F(ZstUpdatesTest, LiveMinuteAppendsOrRewrites) {
    struct Case {
        const char* what;
        size_t nStored;
        size_t nAfter;
        float fLastNow;
        uint32_t nLastVol;
        uint32_t nStoredVol = 100;
    };
    // Stored minutes of 100 each (or as given); the day's volume 7000.
    const Case cases[] = {
        {"the next minute is appended", kSlotAt1030 - 1, kSlotAt1030, 10.77F, 1000},
        {"the minute shown is rewritten", kSlotAt1030, kSlotAt1030, 10.77F, 1000},
        {"an older quote changes nothing", kSlotAt1030 + 3, kSlotAt1030 + 3, 10, 100},
        {"a gap of two: nothing stored", kSlotAt1030 - 2, kSlotAt1030 - 2, 10, 100},
        // The day's volume under the stored minutes': an older quote.
        {"a quote under the stored day keeps the minute shown", kSlotAt1030, kSlotAt1030, 10, 500,
         500},
        {"a quote under the stored day appends nothing", kSlotAt1030 - 1, kSlotAt1030 - 1, 10, 500,
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::TRef<EQimZstView> v =
            Shown(1, "600000", UpdateMinutes(c.nStored, c.nStoredVol), UpdateQuote(1, "600000"));
        EQimSinHqInfo live = UpdateQuote(1, "600000");
        live.nowP = 10.77F;
        live.volume = 100.0F * (kSlotAt1030 - 1) + 1000;
        live.amount = live.volume * 100 * 10.5F;
        PostSnapshot(live);
        ASSERT_EQ(v->m_MinuteData.size(), c.nAfter);
        EXPECT_FLOAT_EQ(v->m_MinuteData.back().now, c.fLastNow);
        EXPECT_EQ(v->m_MinuteData.back().nowvol, c.nLastVol);
        if (c.nStored + 1 == c.nAfter) {
            EXPECT_FLOAT_EQ(v->m_MinuteData.back().average, 10.5F);
            // The minute of the day before the end of slot 61.
            EXPECT_EQ(v->m_MinuteData.back().minute,
                      container.getMinuteFromFZ(kSlotAt1030 - 1, 1, 1, "600000") - 1);
        }
        // The quote shown is the snapshot's.
        EXPECT_FLOAT_EQ(v->currInfo->nowP, 10.77F);
    }
}

// A Hong Kong quote on an account without real-time quotes is 15 minutes
// late: 16 slots past the day it opens the next minute; 18 past, or on a
// real-time account, the day is reloaded.
TEST_F(ZstUpdatesTest, DelayedHongKongQuote) {
    class HkContainer : public ZstTestContainer {
    public:
        bool IsRealGgHq() override { return bReal; }
        void Refresh() override { ++nReloads; }
        bool bReal = false;
        int nReloads = 0;
    };
    struct Case {
        const char* what;
        size_t nStored;
        bool bReal;
        size_t nAfter;
        int nReloads;
    };
    const Case cases[] = {
        {"16 slots past: appended", kSlotAt1030 - 16, false, kSlotAt1030 - 15, 0},
        {"18 slots past: reloaded", kSlotAt1030 - 18, false, kSlotAt1030 - 18, 1},
        {"a real-time account: reloaded", kSlotAt1030 - 16, true, kSlotAt1030 - 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HkContainer hk;
        hk.bReal = c.bReal;
        tk::TRef<EQimZstView> v =
            Shown(31, "00700", UpdateMinutes(c.nStored), UpdateQuote(31, "00700"));
        v->m_delegate = &hk;
        EQimSinHqInfo live = UpdateQuote(31, "00700");
        live.volume = 100.0F * static_cast<float>(c.nStored) + 50;
        PostSnapshot(live);
        EXPECT_EQ(v->m_MinuteData.size(), c.nAfter);
        EXPECT_EQ(hk.nReloads, c.nReloads);
        if (c.nAfter > c.nStored) {
            // Its minute of the day is the wall clock's slot's.
            EXPECT_EQ(v->m_MinuteData.back().minute,
                      hk.getMinuteFromFZ(kSlotAt1030 - 1, 1, 31, "00700") - 1);
            EXPECT_EQ(v->m_MinuteData.back().nowvol, 50u);
        }
        v->m_delegate = nullptr;
    }
}

// Minute volumes of an index on market 0 are turnover / 100; two stored
// minutes sum past 2^31 and the day's turnover is under the sum.
TEST_F(ZstUpdatesTest, IndexMinuteSumsIn64Bits) {
    std::vector<Minute_Unit> day = UpdateMinutes(kSlotAt1030, 0);
    day[0].nowvol = 3000000000u;
    day[1].nowvol = 2000000000u;
    EQimSinHqInfo index = UpdateQuote(0, "399001");
    index.zsflag = true;
    tk::TRef<EQimZstView> v = Shown(0, "399001", day, index);
    EQimSinHqInfo live = index;
    live.amount = 4.0e11F;
    PostSnapshot(live);
    ASSERT_EQ(v->m_MinuteData.size(), static_cast<size_t>(kSlotAt1030));
    EXPECT_EQ(v->m_MinuteData.back().nowvol, 0u);
}

TEST_F(ZstUpdatesTest, QuoteBeyondTheDayReloadsThroughTheContainer) {
    StartPeer("");
    tk::TRef<QimZstView> pZst =
        ContainerAfter({"zstday 1 600000 gen=40", "zstquote 1 600000 close=10 now=10.4"});
    EQimZstView& v = *pZst->m_ezst;
    ASSERT_EQ(v.m_MinuteData.size(), 40u);
    const size_t nBefore = peer.ChannelRequests(4653).size();
    EQimSinHqInfo live = *v.currInfo;
    live.nowP = 10.6F;
    PostSnapshot(live);
    EXPECT_EQ(v.m_MinuteData.size(), 40u);
    EXPECT_TRUE(Await([&] { return peer.ChannelRequests(4653).size() > nBefore; }));
}

TEST_F(ZstUpdatesTest, DecimalsOutsideTheRangeShowTwo) {
    StartPeer("");
    for (const char* pszDecimals : {"-1", "40"}) {
        SCOPED_TRACE(pszDecimals);
        tk::TRef<QimZstView> pZst = ContainerAfter(
            {"zstday 1 600000 gen=61",
             std::string("zstquote 1 600000 close=10 now=10.4 decimals=") + pszDecimals});
        EQimZstView& v = *pZst->m_ezst;
        ASSERT_TRUE(v.currInfo);
        // The live snapshot carries the same decimals.
        EQimSinHqInfo live = *v.currInfo;
        live.nowP = 10.5F;
        PostSnapshot(live);
        v.drawZsCaption();
        ASSERT_GT(v.titleArray.size(), 10u);
        EXPECT_EQ(v.titleArray[10]->text(), "10.50");
    }
}

TEST_F(ZstUpdatesTest, ChangeFromAnIndexGivesTheStocksBreedAtOnce) {
    tk::TRef<EQimZstView> v = MakeView({.zqdm = "000001", .nSetcode = 1});
    const std::string stockBreed = MakeView({.zqdm = "600000", .nSetcode = 1})->m_strbreedlb;
    ASSERT_EQ(v->m_strbreedlb, "BREED_ZS");
    ASSERT_NE(stockBreed, "BREED_ZS");
    v->ReInitInfo("600000", "", 1);
    EXPECT_EQ(v->m_strbreedlb, stockBreed);
    // Cleared: no quote, no minutes, no overlaid index.
    EXPECT_FALSE(v->currInfo);
    EXPECT_TRUE(v->m_MinuteData.empty());
    EXPECT_TRUE(v->m_zscode.empty());
}

TEST_F(ZstUpdatesTest, PendingUpdateAndTheEmptiedCaption) {
    tk::TRef<EQimZstView> v = Shown(1, "600000", UpdateMinutes(20), UpdateQuote(1, "600000"));
    v->drawZsCaption();
    ASSERT_FALSE(v->titleArray[10]->text().empty());
    tk::TRef<tk::CView> side = tk::MakeRef<tk::CView>();
    // History mode: nothing at all.
    v->m_bhisflag = true;
    v->m_mmpview = side.get();
    v->UpdateAll();
    EXPECT_FALSE(v->m_pretimer);
    EXPECT_EQ(v->m_mmpview, side.get());
    EXPECT_FALSE(v->titleArray[10]->text().empty());

    // Outside the horizontal layout the side views are forgotten and the
    // caption emptied; the update timer runs.
    v->m_bhisflag = false;
    v->m_bhavemmpflag = true;
    v->UpdateAll();
    EXPECT_EQ(v->m_mmpview, nullptr);
    EXPECT_FALSE(v->m_bhavemmpflag);
    for (const auto& pLabel : v->titleArray) {
        EXPECT_EQ(pLabel->text(), "");
        EXPECT_EQ(pLabel->Frame(), tk::CRect());
    }
    EXPECT_EQ(v->lClose->text(), "");
    ASSERT_TRUE(v->m_pretimer);
    EXPECT_TRUE(v->m_bupdateflag);
}

}  // namespace
