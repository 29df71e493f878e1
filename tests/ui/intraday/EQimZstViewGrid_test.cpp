// The time grid: the separator positions of every market type and of
// multi-day mode as one table over session tables that the container hands
// in, the unit width each leaves for the later layers (also when the
// trading day has no minutes), and multi-day mode without a day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstDrawList.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// The settings the extended-session case turns on, set back afterwards.
class PlusTimeScope {
public:
    PlusTimeScope() : m_pCustom(ZstTestCore()->GetCustomSetting()) {
        m_nOld = m_pCustom->m_bzqhg_plustime();
        m_pCustom->setM_bzqhg_plustime(1);
    }
    ~PlusTimeScope() { m_pCustom->setM_bzqhg_plustime(m_nOld); }
    PlusTimeScope(const PlusTimeScope&) = delete;
    PlusTimeScope& operator=(const PlusTimeScope&) = delete;

private:
    std::shared_ptr<CustomSetting> m_pCustom;
    int8_t m_nOld = 0;
};

struct GridCase {
    const char* name;
    int32_t nSetcode;
    bool bWp;        // the market's alternative table (m_bwpflag)
    bool bExtended;  // bond repurchase with the extended session
    bool bMultiDay;
    std::vector<int> boundaries;
    int16_t nSessions;
    int16_t nDay;
    float fUnitsAcross;        // the unit width is W / this (0: the pass's W / 6)
    std::vector<float> units;  // separators, in units from the left edge
};

class ZstGridTest : public ZstViewTest {
protected:
    // A view of no breed (no call-auction strip) showing a quote of the
    // case's market; painted, its separators' x positions.
    tk::TRef<EQimZstView> Paint(const GridCase& k, bool bBrkf, ZstDrawList* pList) {
        tk::TRef<EQimZstView> pView = MakeView();
        EQimZstView& v = *pView;
        sessions.boundaries = k.boundaries;
        sessions.nSessions = k.nSessions;
        sessions.nDay = k.nDay;
        v.m_delegate = &sessions;
        v.m_bbrkfmode = bBrkf;
        v.m_bdynaMode = bBrkf;
        v.m_bwpflag = k.bWp;
        v.m_bduorzst = k.bMultiDay;
        v.m_5zstans.num = 5;
        if (k.bExtended) v.m_zqlb = "ZQHG";
        EQimSinHqInfo quote;
        quote.setcode = k.nSetcode;
        quote.gpcode = "X";
        v.currInfo = quote;
        tk::CDrawRecorder recorder;
        v.DrawRect(recorder, v.Bounds());
        *pList = ReadDrawList(recorder);
        return pView;
    }
    // The x positions of the vertical segments from fTop to fBottom in the
    // paths of vertical segments only (frames have horizontal ones).
    static std::vector<double> VerticalXs(const ZstDrawList& list, double fTop, double fBottom) {
        std::vector<double> xs;
        for (const ZstPath& path : list.paths) {
            const std::vector<ZstPath::Segment> segs = path.Segments();
            if (std::any_of(segs.begin(), segs.end(),
                            [](const ZstPath::Segment& seg) { return seg.x1 != seg.x2; }))
                continue;
            for (const ZstPath::Segment& seg : segs) {
                if (static_cast<float>(seg.y1) == static_cast<float>(fTop) &&
                    static_cast<float>(seg.y2) == static_cast<float>(fBottom))
                    xs.push_back(seg.x1);
            }
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return xs;
    }
    static std::vector<double> SeparatorXs(EQimZstView& v, const ZstDrawList& list) {
        const tk::CRect p0 = v.GetZbRect(0);
        return VerticalXs(list, p0.origin.y, p0.origin.y + p0.size.height);
    }

    ZstFixedSessions sessions;
};

const std::vector<GridCase>& GridCases() {
    static const std::vector<GridCase> s_cases = {
        // 10:30, 11:30 and 14:00 of a six-unit day.
        {"100", 1, false, false, false, {}, 0, 0, 6, {1.5F, 3, 4.5F}},
        {"100 extended to 15:30", 1, false, true, false, {}, 0, 0, 6.75F, {1.5F, 3, 4.5F, 6}},
        {"101", 31, false, false, false, {570, 720, 780, 960}, 2, 330, 11, {2, 4, 5, 7, 9}},
        {"101, three entries", 31, false, false, false, {570, 720, 780}, 2, 330, 11, {}},
        // A day of 0 minutes counted as 1: every separator far beyond the
        // right edge.
        {"101, no minutes",
         31,
         false,
         false,
         false,
         {570, 720, 780, 960},
         2,
         0,
         1.0F / 30,
         {2, 4, 5, 7, 9}},
        {"104", 10, true, false, false, {570, 900}, 1, 330, 5.5F, {2, 4}},
        {"104, no minutes", 10, true, false, false, {570, 900}, 1, 0, 0, {}},
        {"105, D 360",
         12,
         true,
         false,
         false,
         {540, 720, 780, 960},
         2,
         360,
         24,
         {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
        {"105, D 361",
         12,
         true,
         false,
         false,
         {540, 721, 780, 960},
         2,
         361,
         361.0F / 30,
         {2, 4, 6, 181.0F / 30, 241.0F / 30, 301.0F / 30, 361.0F / 30}},
        {"105, no minutes", 12, true, false, false, {540, 720}, 1, 0, 0, {}},
        {"F1, three sessions",
         28,
         false,
         false,
         false,
         {540, 615, 630, 690, 810, 900},
         3,
         225,
         15,
         {2, 4, 5, 7, 9, 11, 13, 15}},
        {"F1, four sessions",
         28,
         false,
         false,
         false,
         {540, 615, 630, 690, 810, 900, 1260, 1380},
         4,
         345,
         23,
         {4, 5, 9, 13, 15, 19}},
        {"F2", 47, false, false, false, {555, 690, 780, 900}, 2, 255, 17, {1, 5, 9, 13}},
        {"F2, first session of 15 minutes",
         47,
         false,
         false,
         false,
         {555, 570, 780, 900},
         2,
         135,
         9,
         {1, 5}},
        {"F3 (type 103)", 37, false, false, false, {570, 690, 780, 900}, 2, 240, 8, {2, 4, 6, 8}},
        {"F3, no minutes", 37, false, false, false, {570, 690}, 1, 0, 0, {}},
        {"F4", 13, true, false, false, {570, 810, 900, 960}, 2, 300, 5, {2, 4}},
        {"other futures market", 21, false, false, false, {570, 810}, 1, 300, 20, {}},
        {"multi-day", 1, false, false, true, {}, 0, 0, 5, {1, 2, 3, 4}},
    };
    return s_cases;
}

TEST_F(ZstGridTest, SeparatorsOfEveryMarketTypeAndOfMultiDayMode) {
    for (bool bBrkf : {false, true}) {
        for (const GridCase& k : GridCases()) {
            SCOPED_TRACE(std::string(k.name) + (bBrkf ? ", BrKf" : ", standard"));
            std::optional<PlusTimeScope> plus;
            if (k.bExtended) plus.emplace();
            ZstDrawList list;
            tk::TRef<EQimZstView> pView = Paint(k, bBrkf, &list);
            EQimZstView& v = *pView;
            const float L = static_cast<float>(v.m_nleftblank);
            const float W = static_cast<float>(v.viewWidth) - L - v.m_nrightblank;
            // The unit width left for the later layers: the row's, or, where
            // the day has no minutes to divide by, the one the pass set.
            const float s = k.fUnitsAcross > 0 ? W / k.fUnitsAcross : W / 6;
            EXPECT_FLOAT_EQ(v.mySecWidth, s);
            ASSERT_TRUE(std::isfinite(v.mySecWidth));
            const std::vector<double> xs = SeparatorXs(v, list);
            ASSERT_EQ(xs.size(), k.units.size());
            for (size_t i = 0; i < xs.size(); ++i)
                EXPECT_NEAR(xs[i], L + k.units[i] * s, 1e-3) << i;
        }
    }
}

// The volume pane's part of a separator: the band under the price pane in
// the standard layout (never at 15:00 of the extended session), the volume
// pane itself in the BrKf layout.
TEST_F(ZstGridTest, SeparatorsReachTheVolumePaneAsTheLayoutDrawsIt) {
    PlusTimeScope plus;
    const GridCase& k = GridCases()[1];
    for (bool bBrkf : {false, true}) {
        SCOPED_TRACE(bBrkf ? "BrKf" : "standard");
        ZstDrawList list;
        tk::TRef<EQimZstView> pView = Paint(k, bBrkf, &list);
        EQimZstView& v = *pView;
        const tk::CRect p1 = v.GetZbRect(1);
        const double yTop = bBrkf ? p1.origin.y : 2 * v.titleHeight + v.GetZtZbHeight();
        const double yBottom =
            bBrkf ? p1.origin.y + p1.size.height : 2 * v.titleHeight + 6 * v.perSecHeight;
        const std::vector<double> xs = VerticalXs(list, yTop, yBottom);
        const float L = static_cast<float>(v.m_nleftblank);
        const float s = v.mySecWidth;
        std::vector<float> units = {1.5F, 3, 4.5F};
        if (bBrkf) units.push_back(6);
        ASSERT_EQ(xs.size(), units.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], L + units[i] * s, 1e-3);
    }
}

// Multi-day mode without a day: the grid with its day separators, and then
// nothing of the data even with minutes at hand.
TEST_F(ZstGridTest, MultiDayWithoutADayEndsThePassAfterTheGrid) {
    tk::TRef<EQimZstView> pView = MakeView(ZstViewParams{800, 500, "600000", 1});
    EQimZstView& v = *pView;
    std::vector<Minute_Unit> minutes(10);
    for (size_t i = 0; i < minutes.size(); ++i) {
        minutes[i].now = 10;
        minutes[i].average = 10;
        minutes[i].nowvol = 100;
    }
    EQimSinHqInfo quote;
    quote.setcode = 1;
    quote.gpcode = "600000";
    quote.closeP = 10;
    v.showMinute2(minutes, &quote);
    v.m_bduorzst = true;
    v.m_5zstans.num = 0;
    v.BeginUpdate();
    tk::CDrawRecorder recorder;
    v.DrawRect(recorder, v.Bounds());
    const ZstDrawList list = ReadDrawList(recorder);
    EXPECT_EQ(SeparatorXs(v, list).size(), 4u);
    // No data layer ran: they all draw with anti-aliasing.
    for (const ZstPath& path : list.paths)
        EXPECT_FALSE(path.state.bAntialias);
    EXPECT_FALSE(v.m_bupdateflag);  // the pass still ends with preUpdate
    // The dashed middle line of the BrKf layout closes the grid.
    const std::vector<std::string> dashes = recorder.StringsOf("SetLineDash");
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0], "SetLineDash(0,3)");
}

}  // namespace
