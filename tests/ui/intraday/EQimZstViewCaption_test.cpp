// The quote caption read back through the recorder: the view and its
// caption labels painted into a tk::CDrawRecorder, each text with the point
// and size of its label, its drawn font size and colour, as tables for the
// standard and the large live captions and both history captions. Then the
// price block, the figures, the columns that give way, the badges and the
// bad input (no snapshot, no previous close, decimals outside 0 to 5).
//
// Widths come from the fake measurer: a narrow character advances half the
// font size, an ideograph the whole size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// The two settings the caption reads, put back afterwards (the hub's
// settings are shared by every case of the binary).
class CaptionSettings {
public:
    CaptionSettings()
        : m_p(ZstTestCore()->GetCustomSetting()),
          m_nBrkf(m_p->bbrkfflag()),
          m_nText(m_p->m_bfxtls_textflag()) {}
    ~CaptionSettings() {
        m_p->setBbrkfflag(m_nBrkf);
        m_p->setM_bfxtls_textflag(m_nText);
    }
    CaptionSettings(const CaptionSettings&) = delete;
    CaptionSettings& operator=(const CaptionSettings&) = delete;
    CustomSetting* operator->() const { return m_p.get(); }

private:
    std::shared_ptr<CustomSetting> m_p;
    int8_t m_nBrkf, m_nText;
};

// One drawn text: where its label stands in the view, the label's size,
// the font size it was drawn in and its colour.
struct DrawnText {
    std::string text;
    double x = 0, y = 0, w = 0, h = 0;
    double fSize = 0;
    bool bBold = false;
    tk::CColor colour;
};

// A recorder that also notes, for every text, the transform (the label's
// origin in the view's coordinates) and the last clip (the label's bounds).
class TextRecorder : public tk::CDrawRecorder {
public:
    explicit TextRecorder(const tk::CAffine& base) : tk::CDrawRecorder(base) {}

    void ClipToRect(const tk::CRect& r) override {
        tk::CDrawRecorder::ClipToRect(r);
        m_clip = r;
    }
    void DrawText(const std::string& s, const tk::CRect& r, const tk::CTextStyle& st) override {
        tk::CDrawRecorder::DrawText(s, r, st);
        const tk::CPoint origin = GetCTM().Apply(tk::CPoint{0, 0});
        texts.push_back({s, origin.x, origin.y, m_clip.size.width, m_clip.size.height, st.font.size,
                         st.font.bold, st.color});
    }

    std::vector<DrawnText> texts;

private:
    tk::CRect m_clip;
};

// Paints the view with every sub-view, in the view's own coordinates.
std::vector<DrawnText> PaintTexts(EQimZstView& view) {
    TextRecorder recorder(view.TransformToSuperview().Inverted());
    view.DrawHierarchy(recorder, view.TransformToWindow().ApplyToRect(view.Bounds()));
    EXPECT_GT(recorder.Calls().size(), 0u);
    return recorder.texts;
}

// Colours by their role in the caption.
enum EColour { kName, kCode, kLabelName, kLabelNum, kUp, kDown, kFlat, kGraph, kPriceUp, kNone };

struct CaptionRow {
    const char* text;
    double x, y, w, h;
    double fSize;
    EColour colour;
};

class CaptionTest : public ZstViewTest {
protected:
    // A Shanghai share (the day's snapshot) in the chart's live layout.
    tk::TRef<EQimZstView> View(bool bBrkf, bool bHeri, double fWidth = 800) {
        settings->setBbrkfflag(bBrkf ? 1 : 0);
        ZstViewParams params;
        params.fWidth = fWidth;
        params.zqdm = "600000";
        params.nSetcode = 1;
        params.bHeriflag = bHeri;
        tk::TRef<EQimZstView> pView = MakeView(params);
        pView->m_bbrkfmode = true;
        pView->m_bdynaMode = true;
        day = LoadZstFixture("sh_day.txt");
        pView->showMinute2(day.Minutes(), &day.quote);
        return pView;
    }

    static NSLabelEx& L(EQimZstView& v, size_t k) { return *v.titleArray[k]; }

    std::optional<tk::CColor> ColourOf(EQimZstView& v, EColour c) {
        const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
        switch (c) {
            case kName:
                return EQimGetData::GetNSColor(cfg.FULLFXT_NAMECOLOR);
            case kCode:
                return EQimGetData::GetNSColor(cfg.FULLFXT_CODECOLOR);
            case kLabelName:
                return EQimGetData::GetNSColor(cfg.FULLFXT_LABELNAMECOLOR);
            case kLabelNum:
                return EQimGetData::GetNSColor(cfg.FULLFXT_LABELNUMCOLOR);
            case kUp:
                return EQimGetData::GetNSColor(cfg.HQ_KPCOLOR);
            case kDown:
                return EQimGetData::GetNSColor(cfg.HQ_KNCOLOR);
            case kFlat:
                return EQimGetData::GetNSColor(cfg.HQ_LEVELCOLOR);
            case kGraph:
                return EQimGetData::GetNSColor(cfg.HQ_GRAPHCOLOR);
            case kPriceUp:
                return v.m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", 0);
            case kNone:
                break;
        }
        return std::nullopt;
    }

    // Every row's text drawn once where the row says; no other caption
    // text drawn.
    void ExpectTable(EQimZstView& v, const std::vector<CaptionRow>& rows) {
        std::vector<NSLabelEx*> labels = {v.lOpen.get(), v.lHigh.get(), v.lLow.get(),
                                          v.lClose.get()};
        for (const tk::TRef<NSLabelEx>& p : v.titleArray)
            labels.push_back(p.get());
        // Only the caption's own labels: the scales show some of the same
        // figures (the high, the previous close) elsewhere.
        std::vector<DrawnText> drawn;
        for (const DrawnText& d : PaintTexts(v)) {
            for (NSLabelEx* p : labels) {
                const tk::CRect f = p->Frame();
                if (std::abs(f.X() - d.x) < 1e-6 && std::abs(f.Y() - d.y) < 1e-6) {
                    drawn.push_back(d);
                    break;
                }
            }
        }
        for (const CaptionRow& row : rows) {
            SCOPED_TRACE(row.text);
            int nFound = 0;
            for (const DrawnText& d : drawn) {
                if (d.text != row.text) continue;
                ++nFound;
                EXPECT_DOUBLE_EQ(d.x, row.x);
                EXPECT_DOUBLE_EQ(d.y, row.y);
                EXPECT_DOUBLE_EQ(d.w, row.w);
                EXPECT_DOUBLE_EQ(d.h, row.h);
                EXPECT_DOUBLE_EQ(d.fSize, row.fSize);
                const std::optional<tk::CColor> c = ColourOf(v, row.colour);
                ASSERT_TRUE(c.has_value());
                EXPECT_EQ(d.colour, *c);
            }
            EXPECT_EQ(nFound, 1);
        }
        // Every caption label that shows a text is in the table.
        for (NSLabelEx* p : labels) {
            if (p->text().empty() || p->alpha() <= 0 || p->Frame().IsEmpty()) continue;
            bool bKnown = false;
            for (const CaptionRow& row : rows)
                bKnown = bKnown || p->text() == row.text;
            EXPECT_TRUE(bKnown) << "not in the table: " << p->text();
        }
    }

    CaptionSettings settings;
    ZstFixture day;
};

// The standard caption (settings without the broker style): name and code
// at the left, the price block after them, the grid from R0 + 61 = 710 to
// the left. Every grid label is as wide as its text, so the label's own
// fitting (text narrower than width − 3) draws the 10-point figures at 8.
TEST_F(CaptionTest, StandardLiveCaptionAtChosenPoints) {
    tk::TRef<EQimZstView> pView = View(false, false);
    EQimZstView& v = *pView;
    // The paint pass fills the caption; its labels draw after it.
    ExpectTable(v, {
                       {"浦发银行", 5, 3, 73, 21, 16, kName},
                       {"600000", 5, 20, 73, 16, 16, kCode},
                       {"10.11", 94, 3, 97.5, 32, 37, kPriceUp},
                       {"+0.11", 196.5, 2, 37.5, 16, 13, kPriceUp},
                       {"+1.10%", 196.5, 21, 45, 16, 14, kPriceUp},
                       {"成交额", 650, 2, 30, 16, 8, kLabelName},
                       {"0.00万", 680, 2, 30, 16, 8, kLabelNum},
                       {"换手率", 650, 18, 30, 16, 8, kLabelName},
                       {"0.00%", 685, 18, 25, 16, 8, kLabelNum},
                       {"最高", 595, 2, 20, 16, 8, kLabelName},
                       {"10.19", 615, 2, 25, 16, 8, kLabelNum},
                       {"最低", 595, 18, 20, 16, 8, kLabelName},
                       {"9.91", 620, 18, 20, 16, 8, kLabelNum},
                       {"昨收", 540, 2, 20, 16, 8, kLabelName},
                       {"10.00", 560, 2, 25, 16, 8, kLabelNum},
                       {"今开", 540, 18, 20, 16, 8, kLabelName},
                       {"9.99", 565, 18, 20, 16, 8, kLabelNum},
                   });
    // The arrow of the compact refresh is empty and has no width.
    EXPECT_EQ(L(v, 16).text(), "");
}

// The large caption (broker style, horizontal layout): rows 22 high, the
// bold price with the change under it, the volume in 万, the grid's value
// edge 5 left of the values and the column gap 15; the right edge follows
// the price pane. The grid labels are as wide as their texts, so their own
// fitting draws the 12-point figures at 10 (at 11 the one 42 wide).
TEST_F(CaptionTest, LargeLiveCaptionAtChosenPoints) {
    tk::TRef<EQimZstView> pView = View(true, true);
    EQimZstView& v = *pView;
    // The paint pass fills the caption; its labels draw after it.
    const tk::CRect p0 = v.GetZbRect(0);
    const double R = std::min(800.0 - 151, p0.origin.x + p0.size.width - 73) + 61;
    // Column 1: values 36 and 42 wide, names 36.
    const double c1 = R - 42 - 5;
    const double R2 = c1 - 36 - 15;
    // Column 2: "10.19" and "9.91" at 12 points: 30 and 24.
    const double c2 = R2 - 30 - 5;
    const double R3 = c2 - 24 - 15;
    const double c3 = R3 - 30 - 5;
    ExpectTable(v, {
                       {"浦发银行", 10, 3, 77, 27, 18, kName},
                       {"600000", 10, 26, 77, 22, 18, kCode},
                       {"10.11", 122, 3, 102.5, 33, 28, kPriceUp},
                       {"+0.11", 112, 33, 40, 11, 14, kPriceUp},
                       {"+1.10%", 154, 33, 47, 11, 14, kPriceUp},
                       {"成交额", c1 - 36, 2, 36, 22, 10, kLabelName},
                       {"0.00万", R - 36, 2, 36, 22, 10, kLabelNum},
                       {"成交量", c1 - 36, 24, 36, 22, 10, kLabelName},
                       {"318.3万", R - 42, 24, 42, 22, 11, kLabelNum},
                       {"最高", c2 - 24, 2, 24, 22, 10, kLabelName},
                       {"10.19", R2 - 30, 2, 30, 22, 10, kUp},
                       {"最低", c2 - 24, 24, 24, 22, 10, kLabelName},
                       {"9.91", R2 - 24, 24, 24, 22, 10, kDown},
                       {"昨收", c3 - 24, 2, 24, 22, 10, kLabelName},
                       {"10.00", R3 - 30, 2, 30, 22, 10, kLabelNum},
                       {"今开", c3 - 24, 24, 24, 22, 10, kLabelName},
                       {"9.99", R3 - 24, 24, 24, 22, 10, kDown},
                   });
}

// The history captions: the plain one centred over the whole width, the
// vertical one with the day and the day's last price; the live figures
// emptied and the badges hidden.
TEST_F(CaptionTest, HistoryCaptionsAtChosenPoints) {
    {
        SCOPED_TRACE("plain history");
        tk::TRef<EQimZstView> pView = View(false, false);
        EQimZstView& v = *pView;
        v.drawZsCaption();
        v.m_bhisflag = true;
        v.ndate = 20240105;
        v.drawZsCaption();
        const char* text = "浦发银行  600000(2024年01月05日)";
        // In the arrow's 13-point font that the live caption left.
        ExpectTable(v, {{text, 0, 0, 800, v.titleHeight, 13, kGraph}});
        EXPECT_EQ(L(v, 16).alignment(), tk::kAlignCenter);
        for (NSLabelEx* p : {v.lOpen.get(), v.lHigh.get(), v.lLow.get(), v.lClose.get()})
            EXPECT_EQ(p->text(), "");
    }
    {
        SCOPED_TRACE("vertical history");
        tk::TRef<EQimZstView> pView = View(false, false);
        EQimZstView& v = *pView;
        v.m_bhisflag = true;
        v.m_bqimvertmode_hisflag = true;
        settings->setM_bfxtls_textflag(1);
        v.ndate = 20240105;
        v.drawHisCaption();
        // "2024-01-05" at 12 points is 60 wide; the latest label starts 15
        // after it. Its text (10.11 against 10.00): two ideographs and 25
        // narrow characters, 174 wide.
        const double x = v.m_nleftblank;
        const char* latest = "最新: 10.11     0.11    1.10%";
        const double h = v.titleHeight + 5;
        ExpectTable(v, {{"2024-01-05", x, 0, 65, h, 12, kGraph},
                        {latest, x + 60 + 15, 0, 174 + 15, h, 12, kUp}});
    }
}

// The price block over the cases of the last price against the previous
// close, with the compact refresh's arrow; bad snapshots give the empty or
// zero texts, never a format made from the decimals byte.
TEST_F(CaptionTest, PriceBlockCases) {
    struct Case {
        const char* what;
        bool bQuote;
        float nowP, closeP;
        int32_t xsflag;
        const char *price, *change, *percent, *arrow;
        EColour colour;
    };
    const Case cases[] = {
        {"before the first trade", true, 0, 10, 2, "10.00", "0.00", "0.00%", "", kFlat},
        {"up", true, 10.5F, 10, 2, "10.50", "+0.50", "+5.00%", "▲", kUp},
        {"down", true, 9.5F, 10, 2, "9.50", "-0.50", "-5.00%", "▼", kDown},
        {"three decimals", true, 1.234F, 1.2F, 3, "1.234", "+0.034", "+2.83%", "▲", kUp},
        {"no decimals", true, 1234, 1200, 0, "1234", "+34", "+2.83%", "▲", kUp},
        {"five decimals", true, 0.12345F, 0.1F, 5, "0.12345", "+0.02345", "+23.45%", "▲", kUp},
        {"no previous close", true, 10.5F, 0, 2, "10.50", "+10.50", "+", "▲", kUp},
        {"decimals -1", true, 10.5F, 10, -1, "10.50", "+0.50", "+5.00%", "▲", kUp},
        {"decimals 12", true, 10.5F, 10, 12, "10.50", "+0.50", "+5.00%", "▲", kUp},
        {"decimals huge", true, 10.5F, 10, 1 << 30, "10.50", "+0.50", "+5.00%", "▲", kUp},
        {"no snapshot", false, 0, 0, 0, "0", "0", "", "", kFlat},
    };
    for (bool bLarge : {false, true}) {
        tk::TRef<EQimZstView> pView = View(bLarge, bLarge);
        EQimZstView& v = *pView;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bLarge ? " (large)" : " (standard)"));
            if (c.bQuote) {
                EQimSinHqInfo info = day.quote;
                info.nowP = c.nowP;
                info.closeP = c.closeP;
                info.xsflag = c.xsflag;
                v.currInfo = info;
            } else {
                v.currInfo.reset();
            }
            v.drawZsCaption();
            EXPECT_EQ(L(v, 10).text(), c.price);
            EXPECT_EQ(L(v, 14).text(), c.change);
            EXPECT_EQ(L(v, 15).text(), c.percent);
            EXPECT_EQ(L(v, 16).text(), "");
            const std::optional<tk::CColor> live =
                v.m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", c.colour == kUp     ? 0
                                                                   : c.colour == kDown ? 3
                                                                                       : 2);
            EXPECT_EQ(L(v, 10).getTextColor(), live);
            EXPECT_EQ(L(v, 15).getTextColor(), live);

            // The compact refresh after the cross-hair window closes.
            v.drawZsCaption1();
            EXPECT_EQ(L(v, 10).text(), c.price);
            EXPECT_EQ(L(v, 14).text(), c.change);
            EXPECT_EQ(L(v, 15).text(), c.percent);
            EXPECT_EQ(L(v, 16).text(), c.arrow);
            EXPECT_EQ(L(v, 14).getTextColor(), ColourOf(v, c.colour));
            EXPECT_EQ(L(v, 16).getTextColor(), ColourOf(v, c.colour));
        }
    }
}

// The grid's figures: display decimals pick one of four formats, the high
// and low read 0 until something traded, the volume and amount in 万 and
// 亿, the turnover rate in the standard style.
TEST_F(CaptionTest, GridFigures) {
    struct Case {
        const char* what;
        bool bBrkf;
        int32_t dataPreMac;
        float volume, amount, hsl;
        const char *open, *high, *low, *close, *vol, *amt;
    };
    const Case cases[] = {
        {"two decimals", true, 2, 3182902, 56789, 0, "9.99", "10.19", "9.91", "10.00", "318.3万",
         "5.68万"},
        {"four decimals show three", true, 4, 99999, 300000000, 0, "9.990", "10.190", "9.910",
         "10.000", "99999", "3.00亿"},
        {"no decimals", true, 0, 100000, 0, 0, "10", "10", "10", "10", "10.0万", "0.00万"},
        {"decimals -1 show three", true, -1, 300000000, 0, 0, "9.990", "10.190", "9.910", "10.000",
         "3.0亿", "0.00万"},
        {"nothing traded", true, 2, 0, 0, 0, "9.99", "0.00", "0.00", "10.00", "0", "0.00万"},
        {"turnover rate", false, 1, 5, 0, 1.23F, "10.0", "10.2", "9.9", "10.0", "1.23%", "0.00万"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::TRef<EQimZstView> pView = View(c.bBrkf, false);
        EQimZstView& v = *pView;
        EQimSinHqInfo info = day.quote;
        info.dataPreMac = c.dataPreMac;
        info.volume = c.volume;
        info.amount = c.amount;
        info.hsl = c.hsl;
        v.currInfo = info;
        v.drawZsCaption();
        EXPECT_EQ(v.lOpen->text(), c.open);
        EXPECT_EQ(v.lHigh->text(), c.high);
        EXPECT_EQ(v.lLow->text(), c.low);
        EXPECT_EQ(v.lClose->text(), c.close);
        EXPECT_EQ(L(v, 5).text(), c.vol);
        EXPECT_EQ(L(v, 7).text(), c.amt);
        EXPECT_EQ(L(v, 4).text(), c.bBrkf ? "成交量" : "换手率");
        // Without the broker style every value is in the figure colour.
        if (!c.bBrkf) {
            for (NSLabelEx* p : {v.lOpen.get(), v.lHigh.get(), v.lLow.get(), v.lClose.get()})
                EXPECT_EQ(p->getTextColor(), ColourOf(v, kLabelNum));
        }
    }
}

// A snapshot missing: the grid shows zeros, the name, code and percent are
// empty; without the colour object the labels get no colour.
TEST_F(CaptionTest, NoSnapshotNoColours) {
    tk::TRef<EQimZstView> pView = View(true, true);
    EQimZstView& v = *pView;
    v.currInfo.reset();
    v.drawZsCaption();
    EXPECT_EQ(v.lOpen->text(), "0");
    EXPECT_EQ(v.lHigh->text(), "0");
    EXPECT_EQ(v.lLow->text(), "0");
    EXPECT_EQ(v.lClose->text(), "0");
    EXPECT_EQ(L(v, 5).text(), "0");
    EXPECT_EQ(L(v, 7).text(), "0.00万");
    for (size_t k : {8u, 9u, 15u, 16u})
        EXPECT_EQ(L(v, k).text(), "") << k;
    EXPECT_EQ(L(v, 10).text(), "0");

    v.eGetData.reset();
    v.currInfo = day.quote;
    v.drawZsCaption();
    EXPECT_EQ(L(v, 8).text(), "浦发银行");
    EXPECT_FALSE(L(v, 8).getTextColor().has_value());
    EXPECT_FALSE(v.lClose->getTextColor().has_value());
    EXPECT_FALSE(L(v, 0).getTextColor().has_value());
}

// Narrowing the view hides the previous-close/open column first, then the
// high/low column, then the amount/volume column; the others never move.
TEST_F(CaptionTest, NarrowCaptionHidesWholeColumns) {
    struct Case {
        double fWidth;
        float a1, a2, a3;  // alpha of columns 1 (right) to 3
    };
    // Standard style: the grid's right edge R is the width less 90; the
    // price block ends at 241.5 (L = 246.5); the tested labels stand at
    // R − 60, R − 115 and R − 170.
    const Case cases[] = {
        {800, 1, 1, 1}, {500, 1, 1, 0},  // R 410: column 3's label at 240
        {450, 1, 0, 0},                  // R 360: column 2's label at 245
        {400, 1, 0, 0},                  // R 310: column 1's label at 250
        {390, 0, 0, 0},                  // R 300: column 1's label at 240
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWidth);
        tk::TRef<EQimZstView> pView = View(false, false, c.fWidth);
        EQimZstView& v = *pView;
        v.drawZsCaption();
        const double R = c.fWidth - 151 + 61;
        for (size_t k : {4u, 5u, 6u, 7u})
            EXPECT_FLOAT_EQ(L(v, k).alpha(), c.a1) << k;
        for (NSLabelEx* p : {&L(v, 1), &L(v, 2), v.lHigh.get(), v.lLow.get()})
            EXPECT_FLOAT_EQ(p->alpha(), c.a2);
        for (NSLabelEx* p : {&L(v, 0), &L(v, 3), v.lOpen.get(), v.lClose.get()})
            EXPECT_FLOAT_EQ(p->alpha(), c.a3);
        // Hidden or not, every column keeps its place.
        EXPECT_DOUBLE_EQ(L(v, 7).Frame().origin.x, R - 30);
        EXPECT_DOUBLE_EQ(L(v, 2).Frame().origin.x, R - 115);
        EXPECT_DOUBLE_EQ(L(v, 0).Frame().origin.x, R - 170);
    }
}

// Two columns: amount and volume hidden and empty, high and low at the
// right edge. No period bar: name and code empty with zero frames, the
// price 16 in, the grid's right edge the width less 10.
TEST_F(CaptionTest, TwoColumnsAndNoSegmentBar) {
    {
        tk::TRef<EQimZstView> pView = View(false, false);
        EQimZstView& v = *pView;
        v.m_btwocolcaption = true;
        v.drawZsCaption();
        for (size_t k : {4u, 5u, 6u, 7u}) {
            EXPECT_EQ(L(v, k).text(), "") << k;
            EXPECT_FLOAT_EQ(L(v, k).alpha(), 0) << k;
        }
        EXPECT_DOUBLE_EQ(v.lHigh->Frame().origin.x, 710 - 25);
    }
    for (bool bLarge : {false, true}) {
        tk::TRef<EQimZstView> pView = View(bLarge, bLarge);
        EQimZstView& v = *pView;
        v.m_bnozqseg = true;
        v.drawZsCaption();
        EXPECT_EQ(L(v, 8).text(), "");
        EXPECT_EQ(L(v, 9).text(), "");
        EXPECT_TRUE(L(v, 8).Frame().IsEmpty());
        EXPECT_DOUBLE_EQ(L(v, 10).Frame().origin.x, bLarge ? 35 : 16);
        // The amount's right end at the width less 10.
        EXPECT_DOUBLE_EQ(L(v, 7).Frame().origin.x + L(v, 7).Frame().size.width, 790);
    }
}

// While the cross-hair window shows, a new snapshot changes the name, the
// grid's texts and colours, but not the price block nor the grid's frames.
// The vertical layout with its construction values only empties.
TEST_F(CaptionTest, CrossWindowAndVerticalGate) {
    {
        tk::TRef<EQimZstView> pView = View(false, false);
        EQimZstView& v = *pView;
        v.GenZstCross();
        v.drawZsCaption();
        const tk::CRect high = v.lHigh->Frame();
        v.zstCross->showFlag = true;
        EQimSinHqInfo info = day.quote;
        info.nowP = 12.345F;
        info.maxP = 123.45F;
        info.gpname = "新名";
        v.currInfo = info;
        v.drawZsCaption();
        EXPECT_EQ(L(v, 8).text(), "新名");
        EXPECT_EQ(v.lHigh->text(), "123.45");
        EXPECT_EQ(v.lHigh->Frame(), high);
        EXPECT_EQ(L(v, 10).text(), "10.11");
        // Closed again: the next call lays the block out with the new price.
        v.zstCross->showFlag = false;
        v.drawZsCaption();
        EXPECT_EQ(L(v, 10).text(), "12.35");
        EXPECT_NE(v.lHigh->Frame(), high);
    }
    {
        tk::TRef<EQimZstView> pView = View(false, false);
        EQimZstView& v = *pView;
        v.drawZsCaption();
        v.m_bqimvertmode = true;
        v.drawZsCaption();
        for (NSLabelEx* p :
             {&L(v, 15), &L(v, 16), v.lOpen.get(), v.lHigh.get(), v.lLow.get(), v.lClose.get()})
            EXPECT_EQ(p->text(), "");
        EXPECT_EQ(L(v, 10).text(), "10.11");
        EXPECT_EQ(L(v, 8).text(), "浦发银行");
    }
}

// The badges of the large caption stack downwards from y 9 right of the
// name; outside the large caption and in history they are all hidden.
TEST_F(CaptionTest, Badges) {
    struct Case {
        const char* gglb;
        int32_t zqflag;
        std::vector<std::pair<int, double>> shown;  // tag, y
    };
    const Case cases[] = {
        {"HKZS", 0, {{742, 9}}},
        {"MGGG", 0x2, {{743, 9}, {740, -1}}},
        {"SHAG", 0x800 | 0x100, {{745, 9}}},
        {"SHAG", 0x100, {{744, 9}}},
        {"MAINQH", 0x902, {{741, 9}, {745, -1}, {740, -1}}},
        {"SHAG", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gglb) + " " + std::to_string(c.zqflag));
        tk::TRef<EQimZstView> pView = View(true, true);
        EQimZstView& v = *pView;
        v.m_gglb = c.gglb;
        EQimSinHqInfo info = day.quote;
        info.zqflag = c.zqflag;
        v.currInfo = info;
        v.drawZsCaption();
        const double x = L(v, 8).Frame().origin.x + L(v, 8).Frame().size.width + 4.5;
        double y = 9;
        for (int nTag = 740; nTag <= 745; ++nTag) {
            tk::CView* p = v.ViewWithTag(nTag);
            ASSERT_NE(p, nullptr) << nTag;
            bool bShown = false;
            for (const auto& s : c.shown)
                bShown = bShown || s.first == nTag;
            EXPECT_FLOAT_EQ(p->Alpha(), bShown ? 1 : 0) << nTag;
        }
        // In the deciding order, each shown badge below the one before.
        for (const auto& s : c.shown) {
            tk::CView* p = v.ViewWithTag(s.first);
            EXPECT_DOUBLE_EQ(p->Frame().origin.x, x) << s.first;
            EXPECT_DOUBLE_EQ(p->Frame().origin.y, y) << s.first;
            y += p->Frame().size.height + 5;
        }
        v.m_bheriflag = false;
        v.drawZsCaption();
        for (int nTag = 740; nTag <= 745; ++nTag)
            EXPECT_FLOAT_EQ(v.ViewWithTag(nTag)->Alpha(), 0) << nTag;
    }
}

// The history caption's last price: the minutes' last when the snapshot has
// none, the previous close when there are no minutes; decimals outside 0
// to 5 write two; no previous close gives zeros for the change.
TEST_F(CaptionTest, HistoryLatestCases) {
    struct Case {
        const char* what;
        float nowP, closeP;
        int32_t xsflag;
        bool bMinutes;
        const char* text;
        EColour colour;
    };
    const Case cases[] = {
        {"snapshot", 10.5F, 10, 2, true, "最新: 10.50     0.50    5.00%", kUp},
        {"last minute", 0, 10, 3, true, "最新: 9.990     -0.01    -0.10%", kDown},
        {"previous close", 0, 10, 2, false, "最新: 10.00     0.00    0.00%", kFlat},
        {"no previous close", 10.5F, 0, 2, true, "最新: 10.50     0.00    0.00%", kUp},
        {"decimals -1", 10.5F, 10, -1, true, "最新: 10.50     0.50    5.00%", kUp},
        {"decimals 12", 10.5F, 10, 12, true, "最新: 10.50     0.50    5.00%", kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::TRef<EQimZstView> pView = View(true, false);
        EQimZstView& v = *pView;
        v.m_bhisflag = true;
        v.m_bqimvertmode_hisflag = true;
        v.ndate = 20240105;
        EQimSinHqInfo info = day.quote;
        info.nowP = c.nowP;
        info.closeP = c.closeP;
        info.xsflag = c.xsflag;
        v.currInfo = info;
        if (!c.bMinutes)
            v.m_MinuteData.clear();
        else
            v.m_MinuteData.back().now = 9.99F;
        v.drawZsCaption();
        EXPECT_EQ(L(v, 16).text(), "2024-01-05");
        EXPECT_EQ(L(v, 15).text(), c.text);
        EXPECT_EQ(L(v, 15).getTextColor(), ColourOf(v, c.colour));
        EXPECT_FLOAT_EQ(L(v, 15).alpha(), 1);
    }
    // Neither setting on: day and latest empty, hidden, zero frames.
    settings->setM_bfxtls_textflag(0);
    tk::TRef<EQimZstView> pView = View(false, false);
    EQimZstView& v = *pView;
    v.m_bhisflag = true;
    v.m_bqimvertmode_hisflag = true;
    v.drawZsCaption();
    for (size_t k : {15u, 16u}) {
        EXPECT_EQ(L(v, k).text(), "") << k;
        EXPECT_FLOAT_EQ(L(v, k).alpha(), 0) << k;
        EXPECT_TRUE(L(v, k).Frame().IsEmpty()) << k;
    }
}

}  // namespace
