// Interval selection by x positions and by slots (the slots chosen, the
// band's edges, the answer's bars, closes and volume texts, slots before
// the window) and centring on a date, directly and through the container's
// page message.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/candle/FxtDrawFixture.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/candle/QimFxtView.h"

namespace {

std::vector<Analyse_Unit> MatchDays(int n) {
    std::vector<Analyse_Unit> bars;
    for (int i = 0; i < n; ++i) {
        const float f = 10 + static_cast<float>(i % 9) * 0.1F;
        bars.push_back(FxtDrawTest::Bar(20000101 + i, f, f + 0.2F, f - 0.2F, f + 0.1F, 100.0F + i));
    }
    return bars;
}

class MoreCounter : public FxtDelegate {
public:
    void getMoreFXTData() override { ++nMore; }
    int nMore = 0;
};

}  // namespace

class FxtMatchTest : public FxtDrawTest {
protected:
    void Hold(int n, int32_t nLeft, int32_t nDraw) {
        view->m_ReadNum = 0;
        Show(MatchDays(n));
        view->m_LeftNum = nLeft;
        view->m_DrawNum = nDraw;
        view->kLineRect.origin.x = 0;
        view->dPer = 10;
        view->m_dWidth = 5.5F;  // half width 3.0
        view->viewWidth = 800;
    }
    static int64_t Index(const platform::CValue& a, const char* pszWhich) {
        return a.Get(pszWhich).Get("INDEX").AsInteger();
    }
};

TEST_F(FxtMatchTest, IntervalByPositions) {
    struct Case {
        const char* name;
        float s, e;
        int64_t nFirst, nLast;  // -1: an empty answer
    };
    const Case cases[] = {
        {"12 to 58: slots 1 to 5", 12, 58, 1, 5},
        {"13 starts past slot 1's body", 13, 58, 2, 5},
        {"57 ends before slot 5's body", 12, 57, 1, 4},
        {"12 to 17 holds no whole body", 12, 17, -1, -1},
        {"start after end", 58, 12, -1, -1},
    };
    for (const Case& c : cases) {
        Hold(300, 100, 50);
        const platform::CValue a = view->SetMatchZone(true, c.s, c.e);
        EXPECT_TRUE(view->m_bmachflag) << c.name;
        EXPECT_EQ(view->m_fstartx, c.s) << c.name;
        EXPECT_EQ(view->m_fendx, c.e) << c.name;
        if (c.nFirst < 0) {
            EXPECT_EQ(a.Count(), 0U) << c.name;
            continue;
        }
        EXPECT_EQ(Index(a, "STARTDICT"), c.nFirst) << c.name;
        EXPECT_EQ(Index(a, "ENDDICT"), c.nLast) << c.name;
        EXPECT_EQ(a.Get("STARTDICT").Get("DATE").AsInteger(), 20000101 + 100 + c.nFirst);
        EXPECT_EQ(a.Get("ENDDICT").Get("DATE").AsInteger(), 20000101 + 100 + c.nLast);
        EXPECT_EQ(a.Get("STARTDICT").Get("XPOS").AsReal(), c.s);
        EXPECT_EQ(a.Get("ENDDICT").Get("XPOS").AsReal(), c.e);
        EXPECT_EQ(a.Get("XSFLAG").AsInteger(), view->currInfo.xsflag);
        ASSERT_EQ(a.Get("CLOSEVOL").Count(), static_cast<size_t>(c.nLast - c.nFirst + 1));
        EXPECT_FLOAT_EQ(static_cast<float>(a.Get("CLOSEVOL").At(0).Get("close").AsReal()),
                        view->m_AnalyseData[static_cast<size_t>(100 + c.nFirst)].closep);
    }
    // Equal ends clear the band; a call without the flag shows it again.
    EXPECT_EQ(view->SetMatchZone(true, 30, 30).Count(), 0U);
    EXPECT_FALSE(view->m_bmachflag);
    view->SetMatchZone(false, 0, 0);
    EXPECT_TRUE(view->m_bmachflag);
    EXPECT_EQ(view->m_fstartx, 30);
}

TEST_F(FxtMatchTest, IntervalBySlots) {
    Hold(300, 100, 50);
    view->m_AnalyseData[101].volumn = 2500.6F;
    platform::CValue a = view->SetMatchZone2(true, 3, 7);
    EXPECT_EQ(Index(a, "STARTDICT"), 3);
    EXPECT_EQ(Index(a, "ENDDICT"), 7);
    EXPECT_EQ(view->m_fstartx, 30);
    EXPECT_EQ(view->m_fendx, 80);
    EXPECT_EQ(a.Get("CLOSEVOL").Count(), 5U);

    // The band reaches the view's edge at the window's last slot.
    view->SetMatchZone2(true, 3, 49);
    EXPECT_EQ(view->m_fendx, 800);

    // Volumes in whole units.
    a = view->SetMatchZone2(true, 1, 2);
    EXPECT_EQ(a.Get("STARTDICT").Get("VOL").AsText(), "2501");
    EXPECT_EQ(a.Get("CLOSEVOL").At(0).Get("volume").AsText(), "2501");

    // A first slot before the window answers from the first bar in view.
    a = view->SetMatchZone2(true, -4, 2);
    EXPECT_EQ(Index(a, "STARTDICT"), 0);
    EXPECT_EQ(a.Get("STARTDICT").Get("DATE").AsInteger(), 20000101 + 100);
    EXPECT_EQ(view->m_fstartx, 0);
    EXPECT_EQ(a.Get("CLOSEVOL").Count(), 3U);
    // So does one past the bars held.
    a = view->SetMatchZone2(true, 250, 260);
    EXPECT_EQ(Index(a, "STARTDICT"), 0);
    EXPECT_EQ(a.Get("ENDDICT").Get("DATE").AsInteger(), 20000101 + 299);
    // Equal slots clear the band.
    EXPECT_EQ(view->SetMatchZone2(true, 4, 4).Count(), 0U);
    EXPECT_FALSE(view->m_bmachflag);
}

TEST_F(FxtMatchTest, CentringOnADate) {
    MoreCounter more;
    view->m_delegate = &more;
    Hold(1000, 900, 80);
    view->CenterDate(20000101 + 995);
    EXPECT_EQ(view->m_LeftNum, 988);
    EXPECT_EQ(view->m_DrawNum, 12);
    EXPECT_EQ(view->ncurbsdate, 20000101 + 995);
    EXPECT_EQ(view->cursor, 999);
    EXPECT_EQ(more.nMore, 0);
    view->CenterDate(20000101 + 3);
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_EQ(view->m_DrawNum, 15);
    EXPECT_EQ(more.nMore, 1);
    // A date no bar carries leaves the chart as it is.
    view->CenterDate(19991231);
    EXPECT_EQ(view->m_LeftNum, 0);
    EXPECT_EQ(view->ncurbsdate, 20000101 + 3);
    view->m_delegate = nullptr;
}

TEST_F(FxtMatchTest, TheContainerCentresOnThePageMessage) {
    tk::TRef<QimFxtView> p =
        tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    p->m_efxt->showAnalyse(MatchDays(1000), info);
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("CENTERDATE"));
    msg.Set("DATE", platform::CValue::Integer(20000101 + 500));
    EXPECT_TRUE(p->callfunc(msg));
    EXPECT_EQ(p->m_efxt->m_LeftNum, 493);
    EXPECT_EQ(p->m_efxt->m_DrawNum, 15);
    // The date as its digits.
    msg.Set("DATE", platform::CValue::Text("20000701"));
    p->callfunc(msg);
    EXPECT_EQ(p->m_efxt->ncurbsdate, 20000701);
    // The forwarded interval.
    p->m_efxt->SetMatchZone2(true, 3, 3);
    EXPECT_FALSE(p->m_efxt->m_bmachflag);
    EXPECT_EQ(p->SetMatchZone2(true, 1, 2).Get("CLOSEVOL").Count(), 2U);
}
