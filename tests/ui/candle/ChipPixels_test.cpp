// The chip view beside the candlestick chart's price pane painted by the
// cairo backend through the headless window, read back: the rows of the distribution over
// quote_peer's day bars equal a direct cairo drawing of the rows that the
// rules written once more in the test give (ChipOracle.h), profit rows
// (at or below the close) and loss rows in their two colours and the
// average-cost row at its y.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/candle/FxtChipFixture.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "tests/ui/stock/ChipOracle.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/stock/EChipView.h"

namespace {

// One row as the test computes it: price, y in the chip view, length.
struct OracleRow {
    double price;
    double y;
    double len;
    unsigned long rgb;
    enum Kind { kProfit, kLoss, kAverage } kind;
};

unsigned long Rgb(const _EQIMCOLORREF& c) {
    return shelltest::Rgb(EQimGetData::GetNSColor(c));
}

void SetSource(cairo_t* cr, unsigned long rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// The pixel of an ARGB32 image as 0xRRGGBB.
unsigned long PixelOf(cairo_surface_t* s, int x, int y) {
    const unsigned char* p = cairo_image_surface_get_data(s) +
                             size_t(y) * cairo_image_surface_get_stride(s) + size_t(x) * 4;
    return shelltest::CairoRgb(p);
}

// How far the pixel is from the background tinted toward the colour by the
// best share (a half-point line covers part of its pixels): the largest
// channel's miss.
double OffTint(unsigned long px, unsigned long back, unsigned long colour) {
    auto C = [](unsigned long v, int shift) { return double((v >> shift) & 0xFF); };
    double num = 0, den = 0;
    for (int shift : {0, 8, 16}) {
        num += (C(px, shift) - C(back, shift)) * (C(colour, shift) - C(back, shift));
        den += (C(colour, shift) - C(back, shift)) * (C(colour, shift) - C(back, shift));
    }
    const double a = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 0.0;
    double miss = 0;
    for (int shift : {0, 8, 16})
        miss = std::max(miss, std::fabs(C(back, shift) + a * (C(colour, shift) - C(back, shift)) -
                                        C(px, shift)));
    return miss;
}

class ChipPixelsTest : public FxtChipTestBase {};

}  // namespace

TEST_F(ChipPixelsTest, RowsReadBackEqualADirectDrawingOfTheOraclesRows) {
    // A stock of the generated market and its 250 day bars, as the chart
    // reads its answer, in the chart on the single-stock page with the
    // chips on.
    const fxtchip::MarketStock market;
    const quotepeer::MarketSecurity* pStock = market.pStock;
    ASSERT_NE(pStock, nullptr);

    HeadlessWindow window(tk::CRect(0, 0, 900, 760));
    QimFxtView& fxt = MakeChart(900, 760);
    window->ContentView()->AddSubview(&fxt);
    fxt.SetFrame(tk::CRect(0, 0, 900, 760));
    ShowBars(market.DayBars(*pStock), pStock->code, pStock->nMarket);
    ChipsOn();
    const std::vector<Analyse_Unit> bars = Chart().m_AnalyseData;
    ASSERT_EQ(static_cast<size_t>(fxtchip::kChipBarCount), bars.size());
    ASSERT_EQ(IQimFxtView::kPeriodDay, Chart().periodIndex);
    ASSERT_TRUE(ShowChips());
    EChipView* pChip = ChipView();
    ASSERT_EQ(1, pChip->m_nchiptype);
    ASSERT_EQ(1.0f, pChip->Alpha());

    // The distribution by the rules: the window of the calculation ends at
    // the last bar.
    const ChipSettings set = ChipSettings::From(Settings());
    const size_t nWindow = std::min(bars.size(), static_cast<size_t>(set.nmaxchipnum));
    const std::vector<Analyse_Unit> win(bars.end() - static_cast<std::ptrdiff_t>(nWindow),
                                        bars.end());
    const chiporacle::Case c{"", set.nchip_cbmethod, set.nchip_maxfenb, set.bvolTQ, false,
                             4,  bars.back().fSettle};
    const auto recs = chiporacle::Expected(win, 2, c, set.fchip_sjxs);
    const std::map<int64_t, double> dist = chiporacle::Sum(recs, 0, recs.size() - 1);
    const chiporacle::Bands bands = chiporacle::Walk(dist);
    ASSERT_FALSE(dist.empty());

    // The price axis: the chart's price range over its pane, under the
    // chip view's title row.
    const QimChipSource& src = Source();
    const double fMin = src.m_MinPrice, fMax = src.m_MaxPrice;
    ASSERT_GT(fMax, fMin);
    // The chart keeps prices and points in 32-bit floats: the rows' y and
    // the thinning's comparisons are made in them as well.
    const float H = static_cast<float>(Host().KLineHeight()) - 2;
    const float T = static_cast<float>(Host().titleHeight());
    const double W = pChip->Bounds().Width();
    const float fMinF = static_cast<float>(fMin);
    const float fScale = H / static_cast<float>(fMax - fMin);
    auto Y = [&](double p) { return H - (static_cast<float>(p) - fMinF) * fScale + T; };
    double fMaxVol = 0, fMaxVolPrice = 0;
    for (const auto& [k, v] : dist)
        if (v > fMaxVol) {
            fMaxVol = v;
            fMaxVolPrice = k / 100.0;
        }
    const double fClose = bars.back().closep;

    // The rows left after thinning (from the lowest row, a row less than
    // the step above the last drawn is dropped; the step is the units whose
    // rows stand less than 1.5 points apart), then the largest bucket and
    // the average cost if dropped.
    const float u = 0.01f;
    const float p0 = static_cast<float>(dist.begin()->first / 100.0);
    int k = 0;
    while (std::fabs(Y(p0) - Y(p0 + static_cast<float>(k + 1) * u)) < 1.5f)
        ++k;
    const float fStep = static_cast<float>(k) * u;
    const std::string avgText = HubPriceText(static_cast<float>(bands.avg), 2);
    const tagEQIMCLRCFG& cfg = ZstTestCore()->GetFxtColorData()->Colorcfg();
    std::vector<OracleRow> rows;
    bool bAvgDrawn = false, bMaxDrawn = false;
    float fLast = NAN;
    auto Row = [&](double p, double v, bool bAvgRow) {
        OracleRow r{p, Y(p), (W - 1) * v / fMaxVol, 0, OracleRow::kProfit};
        if (bAvgRow) {
            r.kind = OracleRow::kAverage;
            r.rgb = Rgb(cfg.CMFB_MiddleColor);
        } else if (p > fClose + 1e-6) {
            r.kind = OracleRow::kLoss;
            r.rgb = Rgb(cfg.CMFB_ZBColor2);
        } else {
            r.rgb = Rgb(cfg.CMFB_ZBColor1);
        }
        return r;
    };
    for (const auto& [key, v] : dist) {
        const float p = static_cast<float>(key / 100.0);
        if (p < fMinF || p > static_cast<float>(fMax)) continue;
        if (!std::isnan(fLast) && p - fLast < fStep) continue;
        if (v < 0.00001) continue;
        if (std::fabs(p - fMaxVolPrice) < 1e-6) bMaxDrawn = true;
        const bool bAvgRow = !bAvgDrawn && HubPriceText(static_cast<float>(p), 2) == avgText;
        bAvgDrawn = bAvgDrawn || bAvgRow;
        rows.push_back(Row(p, v, bAvgRow));
        fLast = p;
    }
    if (!bMaxDrawn) rows.push_back(Row(fMaxVolPrice, fMaxVol, false));
    if (!bAvgDrawn) {
        const auto it = dist.find(std::llround(bands.avg * 100));
        rows.push_back(Row(bands.avg, it == dist.end() ? 0.0 : it->second, true));
    }
    size_t nProfit = 0, nLoss = 0;
    for (const OracleRow& r : rows) {
        nProfit += r.kind == OracleRow::kProfit;
        nLoss += r.kind == OracleRow::kLoss;
    }
    ASSERT_GT(nProfit, 3u);
    ASSERT_GT(nLoss, 3u);

    // The window painted by the headless backend, read back.
    tk::CHeadlessWindowHost& host = window.Host();
    window->ContentView()->SetNeedsDisplay();
    host.Render();
    cairo_surface_t* pShown = host.Surface();
    cairo_surface_flush(pShown);
    // The chip view's top left in the window's pixels (its frame starts
    // half a point down).
    const tk::CSize content = window->ContentSize();
    const tk::CRect b = pChip->Bounds();
    const tk::CPoint o = pChip->ConvertPointToView(b.origin, nullptr);
    const tk::CPoint e =
        pChip->ConvertPointToView({b.origin.x + b.size.width, b.origin.y + b.size.height}, nullptr);
    const double fx0 = std::min(o.x, e.x), fy0 = content.height - std::max(o.y, e.y);
    const int x0 = static_cast<int>(std::floor(fx0)), y0 = static_cast<int>(std::floor(fy0));

    // The direct drawing: the view's background and the rows, half-point
    // lines from x 0.5.
    const int nW = static_cast<int>(W);
    const int nH = static_cast<int>(pChip->Bounds().Height());
    cairo_surface_t* pDirect = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(content.width), static_cast<int>(content.height));
    cairo_t* cr = cairo_create(pDirect);
    cairo_translate(cr, fx0, fy0);
    SetSource(cr, Rgb(cfg.CMFB_BackColor));
    cairo_rectangle(cr, 0, 0, nW, nH);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.5);
    for (const OracleRow& r : rows) {
        SetSource(cr, r.rgb);
        cairo_move_to(cr, 0.5, r.y);
        cairo_line_to(cr, static_cast<float>(r.len), r.y);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(pDirect);
    if (const char* pszDump = std::getenv("QIM_CHIP_PNG")) {
        cairo_surface_write_to_png(pShown, (std::string(pszDump) + "-shown.png").c_str());
        cairo_surface_write_to_png(pDirect, (std::string(pszDump) + "-direct.png").c_str());
    }

    // Every pixel of the price area, inside the outline, left of the
    // chart's price labels.
    constexpr int kAxisLabels = 45;
    // The half-point rows' coverage differs by a few levels between two
    // drawings of the same line a hundredth of a point apart.
    constexpr int kCoverage = 16;
    int nDiff = 0;
    std::string firstDiff;
    for (int y = static_cast<int>(T) + 2; y < static_cast<int>(T + H); ++y)
        for (int x = 2; x < nW - kAxisLabels; ++x) {
            const unsigned long a = PixelOf(pShown, x0 + x, y0 + y);
            const unsigned long b = PixelOf(pDirect, x0 + x, y0 + y);
            if (shelltest::Distance(a, b) > kCoverage && nDiff++ == 0)
                firstDiff = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(0, nDiff) << "first at " << firstDiff;

    // Each row in its colour: the pixel at its y, halfway along, is nearer
    // its own colour than the other kinds'.
    const unsigned long zb1 = Rgb(cfg.CMFB_ZBColor1), zb2 = Rgb(cfg.CMFB_ZBColor2),
                        mid = Rgb(cfg.CMFB_MiddleColor);
    ASSERT_NE(zb1, zb2);
    bool bAvgSeen = false;
    for (const OracleRow& r : rows) {
        if (r.len < 6 || r.y >= T + H) continue;
        SCOPED_TRACE(r.price);
        // The pixel holding the row's centre: its half-point line covers a
        // quarter of it or more, the rows beside it (1.24 points away here)
        // next to nothing.
        const unsigned long back = Rgb(cfg.CMFB_BackColor);
        const unsigned long px = PixelOf(pShown, static_cast<int>(fx0 + r.len / 2),
                                         static_cast<int>(std::floor(fy0 + r.y)));
        ASSERT_GT(shelltest::Distance(px, back), 16) << "no row drawn";
        const double d1 = OffTint(px, back, zb1), d2 = OffTint(px, back, zb2),
                     dm = OffTint(px, back, mid);
        if (r.kind == OracleRow::kProfit) {
            EXPECT_LT(d1, d2);
        }
        if (r.kind == OracleRow::kLoss) {
            EXPECT_LT(d2, d1);
        }
        if (r.kind == OracleRow::kAverage) {
            bAvgSeen = true;
            EXPECT_LT(dm, std::min(d1, d2));
            EXPECT_NEAR(bands.avg, pChip->m_middle_price_show, 1e-6 * bands.avg);
        }
    }
    EXPECT_TRUE(bAvgSeen) << "the average-cost row";
    cairo_surface_destroy(pDirect);
}
