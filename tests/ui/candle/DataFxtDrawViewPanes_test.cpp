// The drawing view's volume columns and indicator panes read back through
// the recorder: column heights, colours and the partly visible bar; the
// volume pane's palette from its second entry, MACD's sticks about the zero
// line, the price bars under BOLL in a sub-pane only; and bad values of
// every draw style that never put a number that is not finite into the
// context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "tests/ui/candle/FxtDrawFixture.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// n day bars from 1 March 2024 zig-zagging upwards.
std::vector<Analyse_Unit> Walk(int n) {
    std::vector<Analyse_Unit> bars;
    float f = 10;
    for (int i = 0; i < n; ++i) {
        const float next = f + ((i % 3 == 2) ? -0.3F : 0.25F);
        bars.push_back(FxtDrawTest::Bar(20240301 + i, f, std::max(f, next) + 0.1F,
                                        std::min(f, next) - 0.1F, next, 1000.0F + 50.0F * i));
        f = next;
    }
    return bars;
}

}  // namespace

class FxtPaneTest : public FxtDrawTest {
protected:
    int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, pszCode);
        EXPECT_NE(p, nullptr) << pszCode;
        return p ? p->nIndexNo : -1;
    }
    // The filled columns of a volume pass, by left edge.
    ZstDrawList Columns(const std::vector<zb_Unit>& data) {
        tk::CDrawRecorder rec;
        draw->drawVol(rec, view->volRect, data, view->m_nmidzbindex, 1);
        return ReadDrawList(rec);
    }
};

TEST_F(FxtPaneTest, VolumeColumns) {
    Show({Bar(20240301, 10, 10.2F, 9.8F, 10, 1000),         // first bar, unchanged: none
          Bar(20240302, 10, 11.1F, 9.9F, 11, 0),            // no volume
          Bar(20240303, 11, 11.2F, 10.4F, 10.5F, 0.5F),     // below 1
          Bar(20240304, 10.5F, 11.1F, 10.4F, 11, 400),      // height 0.4
          Bar(20240305, 11.5F, 11.6F, 11.4F, 11.5F, 1000),  // unchanged over a lower close
          Bar(20240306, 11, 11.1F, 10.9F, 11, 1000)});      // unchanged under a higher close
    view->m_nmidzbindex = view->m_nvolzbindex;
    view->m_fvolunit = 1;
    view->m_MaxZb_mid = 120200;
    view->m_MaxVol = 1e6F;
    const std::vector<zb_Unit> data(6);
    const float bottom = Bottom(view->volRect);
    const float w = DataFxtDrawViewEx::Get5Rate(view->m_dWidth * 0.5F);
    const tk::CColor up = C(Cfg().HQ_KPCOLOR), down = C(Cfg().HQ_KNCOLOR2);
    const tk::CColor back = C(Cfg().HQ_BACKCOLOR);

    for (int32_t nStyle : {0, 1}) {
        custom->setNklinetype(nStyle);
        const ZstDrawList list = Columns(data);
        ASSERT_EQ(list.rects.size(), 3U) << nStyle;
        struct Want {
            int slot;
            bool bRising;
        };
        const Want wants[] = {{3, true}, {4, true}, {5, false}};
        for (size_t i = 0; i < 3; ++i) {
            const ZstFilledRect& r = list.rects[i];
            EXPECT_NEAR(r.r.origin.x, wants[i].slot * view->dPer + 2, 1e-3) << i;
            EXPECT_NEAR(r.r.size.width, 2 * w, 1e-3);
            EXPECT_EQ(r.state.fill, wants[i].bRising ? (nStyle == 0 ? up : back) : down) << i;
            EXPECT_EQ(r.state.stroke, wants[i].bRising ? up : down) << i;
        }
        // A height of 0.4 becomes a column from 1.4 to 1 above the bottom.
        EXPECT_NEAR(list.rects[0].r.origin.y, bottom - 1.4, 1e-3);
        EXPECT_NEAR(list.rects[0].r.size.height, 0.4, 1e-3);
    }

    // The bar left of the first slot while offset to the right.
    view->m_LeftNum = 4;
    view->m_DrawNum = 2;
    view->m_fklineoffset = 3;
    const ZstDrawList offset = Columns(data);
    ASSERT_FALSE(offset.rects.empty());
    EXPECT_NEAR(offset.rects[0].r.origin.x, -view->dPer + 2 + 3, 1e-3);
    // The columns end with the pane's data.
    EXPECT_TRUE(Columns(std::vector<zb_Unit>(3)).rects.empty());
}

TEST_F(FxtPaneTest, OneUnchangedBarShowsARisingColumn) {
    Show({Bar(20240301, 10, 10.2F, 9.8F, 10, 1000)});
    view->m_nmidzbindex = view->m_nvolzbindex;
    view->m_fvolunit = 1;
    view->m_MaxZb_mid = 2000;
    view->m_MaxVol = 1e6F;
    const ZstDrawList list = Columns(std::vector<zb_Unit>(1));
    ASSERT_EQ(list.rects.size(), 1U);
    EXPECT_EQ(list.rects[0].state.stroke, C(Cfg().HQ_KPCOLOR));
    // The value readers of the captions.
    zb_Unit u;
    EXPECT_TRUE(DataFxtDrawViewEx::IsNanZb(u, 0));
    u.SetFloatValue(1, 2.5F);
    EXPECT_FALSE(DataFxtDrawViewEx::IsNanZb(u, 0));
    EXPECT_EQ(DataFxtDrawViewEx::GetZbValue(u, 0), 2.5F);
    EXPECT_FALSE(FxtIsValid(DataFxtDrawViewEx::GetZbValue(u, 1)));
}

TEST_F(FxtPaneTest, EngineRecordsOfVolMacdAndBoll) {
    const int32_t nVol = IndexOf("VOL"), nMacd = IndexOf("MACD"), nBoll = IndexOf("BOLL");
    view->m_nvolzbindex = nVol;
    view->m_ntopzbindex = IndexOf("MA");
    view->m_nmidzbindex = nVol;
    view->m_nbotzbindex = nMacd;
    Show(Walk(60));
    ASSERT_EQ(view->m_ZbDataMid.size(), 60U);
    ASSERT_EQ(view->m_ZbData.size(), 60U);

    // The volume pane: columns, then its lines from line 1 with the
    // palette counted from entry 1.
    {
        tk::CDrawRecorder rec;
        draw->drawZb(rec, view->volRect, view->m_ZbDataMid, nVol, 1);
        const ZstDrawList list = ReadDrawList(rec);
        EXPECT_FALSE(list.rects.empty());
        const tag_INDEXINFO* p = view->m_tcalc->GetFormulaAt(0, nVol);
        ASSERT_GE(p->nLineNum, 2);
        const tk::CColor first = *view->GetLineColor(p, 1, 1);
        if (!EQimGetData::IsRgbColor(static_cast<uint32_t>(p->aLine[1].nLineColor))) {
            EXPECT_EQ(first, C(Cfg().HQ_ZBCOLOR[1]));
        }
        EXPECT_FALSE(StrokesOf(list, first).empty());
    }
    // MACD about the pane's middle: the zero line and sticks up in the
    // rising colour, down in the falling colour.
    {
        tk::CDrawRecorder rec;
        draw->drawZb(rec, view->zbRect, view->m_ZbData, nMacd, 2);
        const ZstDrawList list = ReadDrawList(rec);
        const std::vector<const ZstPath*> axis = StrokesOf(list, C(Cfg().HQ_AXISCOLOR));
        ASSERT_FALSE(axis.empty());
        const double y0 = axis[0]->points[0].y;
        int nUp = 0, nDown = 0;
        for (const ZstPath* s : StrokesOf(list, C(Cfg().HQ_KPCOLOR)))
            for (const ZstPath::Segment& g : s->Segments())
                if (g.x1 == g.x2 && g.y1 == y0 && g.y2 < y0) ++nUp;
        for (const ZstPath* s : StrokesOf(list, C(Cfg().HQ_KNCOLOR2)))
            for (const ZstPath::Segment& g : s->Segments())
                if (g.x1 == g.x2 && g.y1 == y0 && g.y2 > y0) ++nDown;
        EXPECT_GT(nUp, 0);
        EXPECT_GT(nDown, 0);
    }
    // BOLL: price bars with ticks one point long in a sub-pane only.
    auto ticks = [&](int32_t nPane, const tk::CRect& r) {
        view->m_nbotzbindex = nBoll;
        view->m_ntopzbindex = nBoll;
        view->calZB2();
        view->CalcMaxMin();
        tk::CDrawRecorder rec;
        draw->drawZb(rec, r, nPane == 0 ? view->m_ZbDataTop : view->m_ZbData, nBoll, nPane);
        int n = 0;
        for (const ZstPath& p : ReadDrawList(rec).paths)
            for (const ZstPath::Segment& g : p.Segments())
                if (g.y1 == g.y2 && std::fabs(std::fabs(g.x2 - g.x1) - 1) < 1e-6) ++n;
        return n;
    };
    EXPECT_EQ(ticks(2, view->zbRect), 2 * 60);
    EXPECT_EQ(ticks(0, view->kLineRect), 0);
}

TEST_F(FxtPaneTest, BadValuesInEveryStyleStayOutOfTheContext) {
    Show(Walk(12));
    const int32_t nKdj = IndexOf("KDJ");
    tag_INDEXINFO* p = view->m_tcalc->GetFormulaAt(0, nKdj);
    ASSERT_GE(p->nLineNum, 3);
    const tag_LineInfo saved = p->aLine[0];
    const float values[] = {1, kNaN, kInf, -kInf, FxtInvalidValue(), 1e30F, -1e30F, 2,
                            0, 3,    kNaN, 1};
    std::vector<zb_Unit> data(12);
    for (size_t i = 0; i < data.size(); ++i)
        for (int L = 1; L <= 3; ++L)
            data[i].SetFloatValue(L, values[i]);
    view->m_nbotzbindex = nKdj;
    view->m_MaxZb = 3;
    view->m_MinZb = -1;
    view->m_fklineoffset = 2;
    view->m_LeftNum = 1;
    view->m_DrawNum = 11;
    for (int32_t nVolPane : {0, 1}) {
        view->m_nvolzbindex = nVolPane == 1 ? nKdj : -1;
        for (int32_t nStyle = 0; nStyle <= 10; ++nStyle) {
            p->aLine[0].nLineStyle = nStyle;
            p->aLine[0].nLineThick = nStyle == 10 ? 0 : 2;
            tk::CDrawRecorder rec;
            draw->drawZb(rec, view->zbRect, data, nKdj, 2);
            const ZstDrawList list = ReadDrawList(rec);
            for (double f : list.numbers)
                ASSERT_TRUE(std::isfinite(f)) << "style " << nStyle;
        }
    }
    p->aLine[0] = saved;
}

// Every record kind the pane draws, with NaN, infinities, the marker and
// huge values in every field: nothing that is not finite reaches the
// context.
TEST_F(FxtPaneTest, BadValuesInEveryRecordKindStayOutOfTheContext) {
    Show(Walk(12));
    const int32_t nKdj = IndexOf("KDJ");
    tag_INDEXINFO* p = view->m_tcalc->GetFormulaAt(0, nKdj);
    const tag_LineInfo saved = p->aLine[0];
    p->aLine[0].nLineStyle = 0;
    const float bad[] = {1, kNaN, kInf, -kInf, FxtInvalidValue(), 1e30F, -1e30F, 2, 0, 3, kNaN, 1};
    view->m_nbotzbindex = nKdj;
    view->m_nvolzbindex = -1;
    view->m_MaxZb = 3;
    view->m_MinZb = -1;
    view->m_LeftNum = 0;
    view->m_DrawNum = 12;
    view->m_fklineoffset = 0;
    for (int nKind : {1, 2, 4, 5, 6, 7, 8, 10, 11, 20}) {
        for (int nShift = 0; nShift < 4; ++nShift) {
            std::vector<zb_Unit> data(12);
            for (size_t i = 0; i < data.size(); ++i) {
                const float a = bad[(i + nShift) % 12], b = bad[(i + nShift + 1) % 12];
                const float c = bad[(i + nShift + 2) % 12];
                zb_Unit& u = data[i];
                switch (nKind) {
                    case 1:
                        u.SetKValue(1, a, b, c, a);
                        break;
                    case 2:
                        u.SetStickValue(1, a, b, 1, static_cast<int32_t>(i % 3), c);
                        break;
                    case 4:
                        u.SetTextValue(1, a, 1, "t");
                        break;
                    case 5:
                        u.SetBandValue(1, a, 0xFF, b, 0xFF00, c, a);
                        break;
                    case 6:
                        u.SetNumberValue(1, a, 1, b);
                        break;
                    case 7:
                        u.SetTextValue_Fix(1, a, 1, "f", b, c);
                        break;
                    case 8:
                        u.SetNumberValue_Fix(1, a, 1, b, c, a);
                        break;
                    case 10:
                        u.SetGbkValue(1, 1, "", 0xFF, 0xFF00, 0, 0);
                        break;
                    case 11:
                        u.SetRectRelValue(1, 0xFFFFFFFFU, 0, 1000, 0xFFFFFFFFU, 0xFF);
                        break;
                    default:
                        u.SetSLValue(1, a, b, c, static_cast<float>(i % 3));
                        break;
                }
            }
            tk::CDrawRecorder rec;
            draw->drawZb(rec, view->zbRect, data, nKdj, 2);
            for (double f : ReadDrawList(rec).numbers)
                ASSERT_TRUE(std::isfinite(f)) << "kind " << nKind << " shift " << nShift;
        }
    }
    p->aLine[0] = saved;
}
