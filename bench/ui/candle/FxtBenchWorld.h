// What the candlestick benchmarks share: the intraday benchmarks' scene
// (run loop, shipped home, hub, headless backend), 1,000 day bars of
// 600000 as the wire carries them, the answer that carries them, a chart
// holding them with chosen formulas on its panes, and the references'
// direct engine run; the chart view with its drawing view in the vertical
// layout and the one paint into a cairo image surface.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "tests/peers/common/IntradayAnswers.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/EQimGetData.h"

namespace fxtbench {

constexpr int kBars = 1000;

// One bar in wire order (36 bytes).
struct WireBar {
    uint32_t nDate, nTime;
    float fOpen, fHigh, fLow, fClose, fAmount, fVolume, fSettle;
};
static_assert(sizeof(WireBar) == kFxtBarSize);

// Day bars wandering about 10.00 with volumes of every size.
inline std::vector<WireBar> WavyBars(int n = kBars) {
    std::vector<WireBar> bars(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        WireBar& b = bars[static_cast<size_t>(i)];
        const double c = 10.0 + 1.5 * std::sin(i / 37.0) + 0.2 * std::sin(i / 3.0);
        b.nDate = static_cast<uint32_t>(20200101 + i);
        b.nTime = 0;
        b.fOpen = static_cast<float>(c - 0.05 * std::sin(i * 1.3));
        b.fClose = static_cast<float>(c);
        b.fHigh = std::max(b.fOpen, b.fClose) + 0.08F;
        b.fLow = std::min(b.fOpen, b.fClose) - 0.07F;
        b.fVolume = static_cast<float>(2e6 + 1.5e6 * (1 + std::sin(i * 1.7)) + 4e4 * (i % 13));
        b.fAmount = b.fVolume * b.fClose;
        b.fSettle = 1.2e5F;
    }
    return bars;
}

// The chart's bars of wire bars (with the settlement when asked).
inline std::vector<Analyse_Unit> Units(const std::vector<WireBar>& bars, bool bSettle = false) {
    std::vector<Analyse_Unit> units(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        Analyse_Unit& u = units[i];
        u.date = static_cast<int32_t>(bars[i].nDate);
        u.openp = bars[i].fOpen;
        u.highp = bars[i].fHigh;
        u.lowp = bars[i].fLow;
        u.closep = bars[i].fClose;
        u.amount = bars[i].fAmount;
        u.volumn = bars[i].fVolume;
        if (bSettle) u.fSettle = bars[i].fSettle;
    }
    return units;
}

// The refresh answer of 600000 (market 1) with its bars and quote block.
inline std::string BarsAnswer(const std::vector<WireBar>& bars) {
    std::string s(kFxtAnswerHead, '\0');
    const int16_t nMarket = 1, nCount = static_cast<int16_t>(bars.size());
    const uint32_t nOffset = 0;
    std::memcpy(s.data(), &nMarket, 2);
    std::memcpy(s.data() + 2, "600000", 6);
    s[26] = 1;
    std::memcpy(s.data() + 27, &nCount, 2);
    std::memcpy(s.data() + 29, &nOffset, 4);
    s.append(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(WireBar));
    peer::IntradayQuote q;
    q.name = "PFYH";
    q.nDate = bars.back().nDate;
    q.fClose = bars[bars.size() - 2].fClose;
    q.fOpen = bars.back().fOpen;
    q.fHigh = bars.back().fHigh;
    q.fLow = bars.back().fLow;
    q.fNow = bars.back().fClose;
    q.nVolume = static_cast<uint32_t>(bars.back().fVolume);
    q.fAmount = bars.back().fAmount;
    s += peer::IntradayQuoteBlock(q);
    return s;
}

// A container of the chart showing 600000 with day bars, its refresh timer
// stopped and no channels (its own requests go nowhere).
inline tk::TRef<QimFxtView> ShownContainer() {
    zstbench::Scene();
    auto pFxt =
        tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 1200, 800), zstbench::Core(), nullptr, false);
    pFxt->ProcessTimer(false);
    platform::CValue secu = platform::CValue::Dictionary();
    secu.Set("ZQSETCODE", platform::CValue::Integer(1));
    secu.Set("ZQCODE", platform::CValue::Text("600000"));
    secu.Set("ZQNAME", platform::CValue::Text("PFYH"));
    platform::CValue list = platform::CValue::Array();
    list.Append(secu);
    pFxt->InitWithGGInfos(list);
    pFxt->ProcessTimer(false);
    return pFxt;
}

// The formulas by code; empty when one is missing.
inline std::vector<const tag_INDEXINFO*> Formulas(CMainCalcInterface& calc,
                                                  const std::vector<const char*>& codes) {
    std::vector<const tag_INDEXINFO*> formulas;
    for (const char* pszCode : codes) {
        const tag_INDEXINFO* p = calc.FindFormula(0, pszCode);
        if (p == nullptr) return {};
        formulas.push_back(p);
    }
    return formulas;
}

// The references' host records of wire bars: the chart's own fields
// (day bars: no seconds; the settlement as the extra).
inline void RefRecords(const std::vector<WireBar>& bars, std::vector<HostBarRecord>* pOut) {
    pOut->resize(bars.size());
    std::memset(pOut->data(), 0, pOut->size() * sizeof(HostBarRecord));
    for (size_t i = 0; i < bars.size(); ++i) {
        const WireBar& b = bars[i];
        HostBarRecord& r = (*pOut)[i];
        r.nDate = b.nDate;
        r.fOpen = b.fOpen;
        r.fHigh = b.fHigh;
        r.fLow = b.fLow;
        r.fClose = b.fClose;
        r.fAmount = b.fAmount;
        r.fVolume = b.fVolume;
        std::memcpy(r.abExtra, &b.fSettle, 4);
    }
}

// The same engine calls the chart makes for one formula, without panes.
inline void RefRun(CMainCalcInterface& calc, const tag_INDEXINFO& formula,
                   const std::vector<HostBarRecord>& records) {
    const int32_t n = static_cast<int32_t>(records.size());
    std::array<float*, kFmlMaxLines> apOut{};
    CCalcBase* pCalc = calc.CreateIndexCalc(1);
    pCalc->SetData("600000", 1, 4, records.data(), n, 0);
    for (int p = 0; p < formula.nLineNum; ++p)
        apOut[static_cast<size_t>(p)] = pCalc->AllocResult(n);
    pCalc->CalcByIndex(0, formula.nIndexNo, apOut.data(), 0);
    benchmark::DoNotOptimize(apOut[0][n - 1]);
    for (int p = 0; p < formula.nLineNum; ++p)
        pCalc->FreeResult(apOut[static_cast<size_t>(p)]);
    calc.ReleaseIndexCalc(&pCalc);
}

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// The chart with its drawing view over the bars, its panes in the vertical
// layout at 1200 × 800, the formulas on panes 0, 1, 2, 3 ….
struct CChart {
    CChart(int nBars, int nWindow, const std::vector<const char*>& codes)
        : CChart(WavyBars(nBars), nWindow, codes) {}
    CChart(std::vector<WireBar> barsIn, int nWindow, const std::vector<const char*>& codes)
        : bars(std::move(barsIn)) {
        zstbench::Scene();
        QimCore* pCore = zstbench::Core();
        const tk::CRect frame(0, 0, kWidth, kHeight);
        view = tk::MakeRef<EQimFxtView>(frame, 13.0F, 12.0F, 30.0F, 12.0F, 12.0F, true,
                                        pCore->GetFxtColorData(), false, pCore, "600000", 1, false,
                                        false, false);
        draw = tk::MakeRef<DataFxtDrawViewEx>(frame, pCore->GetFxtColorData(), pCore, false);
        draw->setM_pparent(view.get());
        view->drawView = draw;
        view->AddSubview(draw.get());
        view->m_bqimvertmode = true;
        view->kLineRect = tk::CRect(0, 26, 1191, 430);
        view->volRect = tk::CRect(0, 456, 1191, 112);
        view->zbRect = tk::CRect(0, 568, 1191, 112);
        view->zbf3Rect = tk::CRect(0, 680, 1191, 40);
        view->zbf4Rect = tk::CRect(0, 720, 1191, 40);
        view->zbf5Rect = tk::CRect(0, 760, 1191, 40);
        view->m_fPerUnitHeight = 430.0F / 8;
        view->m_bshowf3zbflag = view->m_bshowf4zbflag = view->m_bshowf5zbflag = codes.size() > 3;
        view->m_nftnum = 5;
        for (size_t k = 0; k < codes.size(); ++k)
            view->SetInitZb(codes[k], static_cast<int32_t>(k));
        formulas = Formulas(*view->m_tcalc, codes);
        EQimSinHqInfo info = zstbench::BenchQuote();
        info.nowP = bars.back().fClose;
        view->m_DrawNum = nWindow;
        view->showAnalyse(Units(bars), info);
        view->display2();
    }
    // The lines of pane k (as many as its formula has) over the window,
    // as plain arrays.
    std::vector<std::vector<float>> Lines(size_t k) const {
        const std::vector<zb_Unit>* apList[6] = {&view->m_ZbDataTop, &view->m_ZbDataMid,
                                                 &view->m_ZbData,    &view->m_ZbDataf3,
                                                 &view->m_ZbDataf4,  &view->m_ZbDataf5};
        std::vector<std::vector<float>> lines;
        for (int32_t L = 1; L <= formulas[k]->nLineNum; ++L) {
            std::vector<float> line;
            for (int32_t i = view->m_LeftNum; i < view->m_LeftNum + view->m_DrawNum &&
                                              i < static_cast<int32_t>(apList[k]->size());
                 ++i)
                line.push_back((*apList[k])[static_cast<size_t>(i)].GetValue(L));
            lines.push_back(std::move(line));
        }
        return lines;
    }
    tk::CColor Colour(const _EQIMCOLORREF& c) const { return EQimGetData::GetNSColor(c); }

    tk::TRef<EQimFxtView> view;
    tk::TRef<DataFxtDrawViewEx> draw;
    std::vector<WireBar> bars;
    std::vector<const tag_INDEXINFO*> formulas;
};

// One paint into a reused image surface.
template <class F>
void PaintInto(cairo_surface_t* pSurface, F&& paint) {
    cairo_t* cr = cairo_create(pSurface);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(pSurface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
}

inline void SetColour(cairo_t* cr, const tk::CColor& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

}  // namespace fxtbench
