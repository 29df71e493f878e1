// The quote caption above the panes: name and code, the market badges, the
// latest price with its change, and the grid of figures (previous close,
// open, high, low, amount, volume or turnover). Nothing is drawn here: the
// caption labels (initTitleArray) and the badges (tags 740 to 745) get
// their texts, colours, fonts, frames and visibility and draw themselves.
//
// Price texts take the quote's decimals as a precision (HubDecimals: 2
// outside 0 to 5), never as part of a format, so a decimals byte from an
// answer cannot make a bad format or a text of hundreds of digits.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// Caption labels by index in titleArray.
enum ECaption : size_t {
    kOpenName = 0,
    kHighName = 1,
    kLowName = 2,
    kCloseName = 3,
    kVolName = 4,
    kVolValue = 5,
    kAmountName = 6,
    kAmountValue = 7,
    kName = 8,
    kCode = 9,
    kPrice = 10,
    kChange = 14,
    kPercent = 15,
    kArrow = 16,
    // Also the least size of titleArray that HasCaption accepts. Slots 11 to 13 have no name here,
    // yet they must hold labels too, or the whole caption is left undrawn.
    kCaptionCount = 17,
};

// A previous close or latest price counts above this.
constexpr float kUsable = 0.00001F;
// Looser than kUsable and used only by drawHisCaption: a latest price below it counts as missing
// and is replaced by the last minute point or the previous close.
constexpr float kHisUsable = 0.0001F;
constexpr float kWanF = 10000.0F;
constexpr float kYiF = 100000000.0F;
// Below this a volume is written out whole; from here on it is shown in 万. So 99999 stays "99999"
// and the next share switches the unit.
constexpr double kSmallVolume = 100000;

// Right limit: the view's width less the close button (2 + 60) and 89.
constexpr float kRightReserve = 151;
constexpr float kBrkfPaneReserve = 73;
// Added back to the right limit to get the grid's right edge. With a view 1000 wide the limit is
// 849 and the grid starts at 910, unless the broker style pulls the limit further left.
constexpr float kGridOverhang = 61;
constexpr float kNozqsegMargin = 10;
constexpr float kMaxNameWidth = 100;
constexpr float kBadgeTop = 9;
constexpr float kBadgeGap = 5;
constexpr float kBadgeInset = 4.5F;
constexpr int kSmallestFit = 9;
constexpr double kFitFallback = 8;
constexpr const char* kPriceColourKey = "GGHQ1_PriceColor";
constexpr const char* kArrowFont = "Effra";
constexpr const char* kUpArrow = "▲";
constexpr const char* kDownArrow = "▼";

// Flags of the snapshot's zqflag that show badges.
constexpr int32_t kFlagNewest = 0x800;
constexpr int32_t kFlagNew = 0x100;
constexpr int32_t kFlagR = 0x2;

// The snapshot's figures the caption reads; all 0 and empty without one.
struct CQuote {
    float C = 0, open = 0, high = 0, low = 0, now = 0;
    float volume = 0, amount = 0, hsl = 0;
    // Two separate sources of decimals: dataPreMac picks the format of the grid prices, xsflag the
    // precision of the latest price and its change. They may differ, so one cannot stand in for
    // the other.
    int32_t dataPreMac = 0, xsflag = 0, zqflag = 0;
    std::string name, code;
};

CQuote QuoteOf(const std::optional<EQimSinHqInfo>& info) {
    CQuote q;
    if (!info) return q;
    q.C = info->closeP;
    q.open = info->openP;
    q.high = info->maxP;
    q.low = info->minP;
    q.now = info->nowP;
    q.volume = info->volume;
    q.amount = info->amount;
    q.hsl = info->hsl;
    q.dataPreMac = info->dataPreMac;
    q.xsflag = info->xsflag;
    q.zqflag = info->zqflag;
    // Name and code are optional inside the snapshot as well, so either can be empty although the
    // figures are there.
    q.name = info->gpname.value_or("");
    q.code = info->gpcode.value_or("");
    return q;
}

// These numbers are not the colour indexes of GetUpDownColor; drawZsCaption maps up, down and flat
// to 0, 3 and 2.
enum EDir : int32_t { kUp = 0, kDown = 1, kFlat = 2 };

// The compare is exact, with no tolerance. A NaN on either side fails both tests and ends as flat.
EDir Direction(float v, float C) {
    if (v > C) return kUp;
    if (C > v) return kDown;
    return kFlat;
}

// The latest price: the previous close while nothing traded.
float LatestPrice(const CQuote& q) {
    // With now 0 and a previous close of 12.5 this answers 12.5, so the caption shows no change
    // instead of a fall of 100%. If both are unusable, now is passed through as it is.
    return q.now < kUsable && q.C > kUsable ? q.C : q.now;
}

// Grid prices: the display decimals pick one of four fixed formats.
std::string GridPrice(int32_t nDataPre, float f) {
    // Values outside 0 to 2, negative ones included, fall to three decimals. This differs from
    // HubDecimals, which falls back to 2.
    switch (nDataPre) {
        case 0:
            return zst::Format("%.0f", f);
        case 1:
            return zst::Format("%.1f", f);
        case 2:
            return zst::Format("%.2f", f);
        default:
            return zst::Format("%.3f", f);
    }
}

// The latest price and the change with the price decimals.
std::string LatestText(int32_t nXsflag, float f, bool bPlus) {
    // bPlus is the caller's decision and is set for a rise only; a fall brings its minus sign from
    // the number itself.
    const std::string text = HubPriceText(f, HubDecimals(nXsflag));
    return bPlus ? std::string("+").append(text) : text;
}

// The change in percent against C (empty without a previous close).
std::string PercentText(float P, float C) {
    // Written as a negated test so that a NaN close also gives the empty text and never reaches
    // the division. For P 10.5 and C 10 the result is "5.00%"; the callers put the plus in front.
    if (!(C > kUsable)) return std::string();
    const float f = (P - C) * 100.0F / C;
    return zst::Format("%.2f", f) + "%";
}

// Colours of the chart's colour record; none without the record.
class CColours {
public:
    explicit CColours(const EQimZstView& v)
        : m_bHave(v.eGetData != nullptr),
          m_cfg(m_bHave ? v.eGetData->colorcfg() : tagEQIMCLRCFG{}) {}

    // The check keeps the zeroed stand-by record from being turned into real colours: without a
    // colour object the caller gets no colour at all.
    std::optional<tk::CColor> Of(const _EQIMCOLORREF& c) const {
        if (!m_bHave) return std::nullopt;
        return EQimGetData::GetNSColor(c);
    }
    std::optional<tk::CColor> Dir(float v, float C) const {
        switch (Direction(v, C)) {
            case kUp:
                return Of(m_cfg.HQ_KPCOLOR);
            case kDown:
                return Of(m_cfg.HQ_KNCOLOR);
            default:
                return Of(m_cfg.HQ_LEVELCOLOR);
        }
    }
    // The reference points into this object, so it may be used only while the CColours it came
    // from is alive.
    const tagEQIMCLRCFG& Cfg() const { return m_cfg; }

private:
    // Must stay declared before m_cfg. Members are initialised in the order of declaration, and
    // m_cfg's initialiser reads this flag to decide whether eGetData may be touched.
    bool m_bHave;
    tagEQIMCLRCFG m_cfg;
};

// The sizes of the two caption styles.
struct CStyle {
    bool bBrkf = false;
    bool bLarge = false;  // broker style in the horizontal layout
    float H = 16;
    tk::CFontDesc grid;
    float fIos = 0;        // the version the colour object carries
    float fIosCustom = 0;  // the settings' version

    // m_custom must be set, since it is read without a test; eGetData may be null, which leaves
    // fIos at 0. The object is built anew for each draw, so a changed setting takes effect with
    // the next one.
    explicit CStyle(const EQimZstView& v) {
        bBrkf = v.m_custom->bbrkfflag() != 0;
        bLarge = bBrkf && v.m_bheriflag;
        H = bLarge ? 22.0F : 16.0F;
        grid = tk::SystemFont(bBrkf ? 12 : 10);
        fIos = v.eGetData ? static_cast<float>(v.eGetData->fiosversion()) : 0.0F;
        fIosCustom = v.m_custom->fiosversion();
    }
};

float Width(const std::string& text, const tk::CFontDesc& font, float fIos) {
    return static_cast<float>(QimNSString::sizeWithMyFont(text, &font, fIos).width);
}

float Width(const NSLabelEx& label, const tk::CFontDesc& font, float fIos) {
    return Width(label.text(), font, fIos);
}

// For labels whose font was set elsewhere: it measures with the font the label holds at this
// moment, so a font change has to come before the call.
float OwnWidth(const NSLabelEx& label, float fIos) {
    const tk::CFontDesc font = label.font().value_or(tk::SystemFont(QimNSString::kDefaultFontSize));
    return Width(label, font, fIos);
}

float X(const NSLabelEx& l) {
    return static_cast<float>(l.Frame().origin.x);
}
float Y(const NSLabelEx& l) {
    return static_cast<float>(l.Frame().origin.y);
}
float W(const NSLabelEx& l) {
    return static_cast<float>(l.Frame().size.width);
}
float Ht(const NSLabelEx& l) {
    return static_cast<float>(l.Frame().size.height);
}
float Right(const NSLabelEx& l) {
    return X(l) + W(l);
}

// Fits the label's system font from nFrom down: the first size whose width
// is at most fLimit, 8 when size 9 is still too wide.
void FitFont(NSLabelEx& l, int nFrom, float fLimit) {
    // Callers derive fLimit from the label's own frame, less 2. Text and frame must therefore be
    // set before the font is fitted.
    const double f = tk::FitFontSize(tk::TextMeasurer(), l.text(), tk::SystemFont(nFrom), fLimit,
                                     nFrom, kSmallestFit, kFitFallback, tk::kFitAtMost);
    l.setFont(tk::SystemFont(f));
}

void Clear(NSLabelEx& l) {
    l.setText("");
    l.setAlpha(0);
    l.SetFrame(tk::CRect());
}

// The caption labels, none missing.
bool HasCaption(const EQimZstView& v) {
    // The size is tested first because the loop below indexes up to kCaptionCount - 1. The four
    // value labels at the end are members of the view and not part of titleArray, so they need a
    // test of their own.
    if (v.titleArray.size() < kCaptionCount) return false;
    for (size_t k = 0; k < kCaptionCount; ++k)
        if (!v.titleArray[k]) return false;
    return v.lOpen && v.lHigh && v.lLow && v.lClose;
}

// Stacks the visible badges in one column to the right of the name. It reads the name label's
// frame, so it has to run after the name has got its final width.
void SetBadges(EQimZstView& v, const CQuote& q, const CStyle& s) {
    // The conditions in shown follow this same order and are paired with the tags by index; a new
    // badge needs an entry in both at the same place.
    static constexpr int kTags[] = {EQimZstView::kTagFlagUs,  EQimZstView::kTagFlagHk,
                                    EQimZstView::kTagFlagQ,   EQimZstView::kTagFlagNewest,
                                    EQimZstView::kTagFlagNew, EQimZstView::kTagFlagR};
    if (!s.bLarge) {
        for (int nTag : kTags)
            if (tk::CView* p = v.ViewWithTag(nTag)) p->SetAlpha(0);
        return;
    }
    auto is = [&](std::initializer_list<const char*> kinds) {
        for (const char* k : kinds)
            if (v.m_gglb == k) return true;
        return false;
    };
    // Without an application delegate this is false, which hides the two badges that depend on it.
    // The R badge looks at its flag alone.
    const bool bHsj = v.m_appDelegate && v.m_appDelegate->IsHsjSc(v.m_nsetcode);
    const bool bNewest = bHsj && (q.zqflag & kFlagNewest) != 0;
    const bool shown[] = {
        is({"MGGG", "SIMPLEMG"}),
        is({"HKGG", "HKZS", "HKQZ"}),
        is({"QHZS", "MAINQH", "SIMPLEQH", "OTHERQH"}),
        bNewest,
        !bNewest && bHsj && (q.zqflag & kFlagNew) != 0,
        (q.zqflag & kFlagR) != 0,
    };
    const float x = Right(*v.titleArray[kName]) + kBadgeInset;
    float y = kBadgeTop;
    for (size_t k = 0; k < std::size(kTags); ++k) {
        tk::CView* p = v.ViewWithTag(kTags[k]);
        if (p == nullptr) continue;
        if (!shown[k]) {
            p->SetAlpha(0);
            continue;
        }
        // Only the position is set here; the size is the one the badge already has. A hidden or
        // missing badge does not advance y, so no hole is left. With badges 12 high, the first
        // sits at 9 and the second at 9 + 12 + 5 = 26.
        const tk::CSize size = p->Frame().size;
        p->SetFrame(tk::CRect(x, y, size.width, size.height));
        p->SetAlpha(1);
        y += static_cast<float>(size.height) + kBadgeGap;
    }
}

// One column of the grid: two rows of (name, value), laid out from R to
// the left. Answers the next column's right edge.
float LayColumn(NSLabelEx& name1, NSLabelEx& value1, NSLabelEx& name2, NSLabelEx& value2,
                NSLabelEx& tested, float R, float L, float G, const CStyle& s) {
    const float y1 = 2, y2 = s.H + 2;
    // Sets the font before measuring, then puts the label's right edge on fEdge. The measured
    // width is returned so that the wider of two rows can fix the next edge.
    auto place = [&](NSLabelEx& l, float fEdge, float y) {
        l.setFont(s.grid);
        l.setAlignment(zst::kAlignRight);
        const float w = Width(l, s.grid, s.fIos);
        zst::Place(&l, fEdge - w, y, w, s.H);
        return w;
    };
    // Values go first because the wider one decides where both names end. With R 910, values up to
    // 50 wide, names up to 20 and G 10 in the small style, the names end at 860 and the next
    // column's right edge is 830.
    const float wv = std::max(place(value1, R, y1), place(value2, R, y2));
    const float c = R - wv - (s.bLarge ? 5.0F : 0.0F);
    const float wl = std::max(place(name1, c, y1), place(name2, c, y2));
    // Reads the frame that place has just set, so it cannot move above the placing. One alpha goes
    // to all four labels, so a name never stands without its value.
    const float fAlpha = L > X(tested) ? 0.0F : 1.0F;
    for (NSLabelEx* p : {&name1, &value1, &name2, &value2})
        p->setAlpha(fAlpha);
    return c - wl - G;
}

}  // namespace

// Works from left to right and then back from the right. Each step reads frames set by the one
// before: the name's right edge places the badges and the price, the price places change and
// percent, and their right edge becomes the limit L that decides which grid columns stay visible.
// Changing the order would lay labels out against the frames of the previous draw.
void EQimZstView::drawZsCaption() {
    // 1.
    if (m_bhisflag) {
        drawHisCaption();
        return;
    }
    if (!HasCaption(*this)) return;
    std::vector<tk::TRef<NSLabelEx>>& t = titleArray;

    // 2. The gate.
    if (m_bqimvertmode) {
        if (m_bnoaxisflag || !m_bsmallqimvertflag || !m_btitleflag) {
            // Blanks just these six texts; the other labels keep what they last showed. In the
            // horizontal layout, a title that is switched off leaves every label as it was.
            for (NSLabelEx* p : {t[kPercent].get(), t[kArrow].get(), lHigh.get(), lLow.get(),
                                 lClose.get(), lOpen.get()})
                p->setText("");
            return;
        }
    } else if (!m_btitleflag) {
        return;
    }

    const CQuote q = QuoteOf(currInfo);
    const CColours colours(*this);
    const tagEQIMCLRCFG& cfg = colours.Cfg();
    const CStyle s(*this);
    const float C = q.C;

    // 3. Right limit.
    float R0 = static_cast<float>(viewWidth) - kRightReserve;
    // The broker style also keeps clear of the first pane's right edge, and the smaller limit
    // wins. In a view 1000 wide with the pane ending at 900, 827 replaces 849.
    if (s.bBrkf) {
        const tk::CRect p0 = GetZbRect(0);
        R0 = std::min(R0, static_cast<float>(p0.origin.x + p0.size.width) - kBrkfPaneReserve);
    }

    // 4. Open.
    lOpen->setTextColor(colours.Dir(q.open, C));
    lOpen->setText(GridPrice(q.dataPreMac, q.open));
    t[kOpenName]->setFont(s.grid);
    t[kOpenName]->setText(zst::F("今开"));
    t[kOpenName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
    // Overrides the up or down colour set above, so only the broker style shows the opening price
    // in it. High and low do the same, but only while bLive holds.
    if (!s.bBrkf) lOpen->setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));

    // 5. High, low, previous close. The colours follow the pane's range.
    const bool bTraded = q.volume > 0;
    // When this is false, the names of high and low keep their earlier text and colour, and the
    // values keep their direction colour in both styles.
    const bool bLive = m_bdynaMode && m_bbrkfmode;
    lHigh->setTextColor(colours.Dir(m_dMaxPrice, C));
    lHigh->setText(GridPrice(q.dataPreMac, bTraded ? q.high : 0.0F));
    if (bLive) {
        t[kHighName]->setText(zst::F("最高"));
        t[kHighName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
        if (!s.bBrkf) lHigh->setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));
    }
    lLow->setTextColor(colours.Dir(m_dMinPrice, C));
    lLow->setText(GridPrice(q.dataPreMac, bTraded ? q.low : 0.0F));
    if (bLive) {
        t[kLowName]->setFont(s.grid);
        t[kLowName]->setText(zst::F("最低"));
        t[kLowName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
        if (!s.bBrkf) lLow->setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));
    }
    t[kCloseName]->setFont(s.grid);
    t[kCloseName]->setText(zst::F("昨收"));
    t[kCloseName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
    lClose->setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));
    lClose->setText(GridPrice(q.dataPreMac, C));

    // 6. Amount and volume (or turnover).
    {
        NSLabelEx& l = *t[kAmountValue];
        l.setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));
        l.setAlignment(zst::kAlignRight);
        const float A = q.amount;
        // There is no plain unit for small amounts: 250000000 gives "2.50亿", 5000 gives "0.50万"
        // and no trade gives "0.00万".
        l.setText(
            zst::F(A >= kYiF ? zst::Format("%.2f亿", A / kYiF) : zst::Format("%.2f万", A / kWanF)));
    }
    t[kAmountName]->setFont(s.grid);
    t[kAmountName]->setText(zst::F("成交额"));
    t[kAmountName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
    // The same pair of labels serves both styles, so name and value must switch on the same flag:
    // volume for the broker style, turnover in percent otherwise.
    t[kVolName]->setText(zst::F(s.bBrkf ? "成交量" : "换手率"));
    t[kVolName]->setTextColor(colours.Of(cfg.FULLFXT_LABELNAMECOLOR));
    {
        NSLabelEx& l = *t[kVolValue];
        l.setTextColor(colours.Of(cfg.FULLFXT_LABELNUMCOLOR));
        l.setAlignment(zst::kAlignRight);
        if (s.bBrkf) {
            const double V = q.volume;
            // Remains "0" for a zero, negative or NaN volume, since none of the tests below then
            // holds.
            std::string text = "0";
            if (V >= zst::kYi)
                text = zst::Format("%.1f亿", V / zst::kYi);
            else if (V >= kSmallVolume)
                text = zst::Format("%.1f万", V / zst::kWan);
            else if (V > 0)
                text = zst::Format("%.0f", V);
            l.setText(zst::F(text));
        } else {
            l.setText(zst::Format("%.2f", q.hsl) + "%");
        }
    }

    // 7. Name and code, one width for both.
    NSLabelEx& name = *t[kName];
    NSLabelEx& code = *t[kCode];
    const tk::CFontDesc nameFont = tk::SystemFont(s.bBrkf ? 18 : 16);
    // In the plain style the name is measured one size larger than it is drawn, which leaves some
    // slack in its frame.
    const tk::CFontDesc measureFont = tk::SystemFont(s.bBrkf ? 18 : 17);
    name.setTextColor(colours.Of(cfg.FULLFXT_NAMECOLOR));
    name.setFont(nameFont);
    // The emptied name frame also moves the price block, which is placed from the name's right
    // edge and so starts near the left border.
    if (m_bnozqseg) {
        name.setText("");
        name.SetFrame(tk::CRect());
        code.setText("");
        code.SetFrame(tk::CRect());
    } else {
        name.setText(q.name);
        const float w = Width(name, measureFont, s.fIos);
        zst::Place(&name, s.bBrkf ? 10.0F : 5.0F, 3, std::min(kMaxNameWidth, w + 5), s.H + 5);
        code.setText(q.code);
        code.setTextColor(colours.Of(cfg.FULLFXT_CODECOLOR));
        code.setFont(nameFont);
        // The code is at least as wide as the name and at most 100. If the name got 65 and the
        // code measures 80, the code gets 85 and the name is then widened to 85 as well, so badges
        // and price clear both.
        const float wc =
            std::min(kMaxNameWidth, std::max(Width(code, nameFont, s.fIosCustom) + 5, W(name)));
        zst::Place(&code, X(name), s.H + 4, wc, s.H);
        if (wc > W(name)) zst::Place(&name, X(name), Y(name), wc, Ht(name));
        // Comes after the widening, so the code shrinks only when it does not fit the final common
        // width.
        if (!s.bBrkf) FitFont(code, 16, W(name) - 2);
    }

    // 8. Badges.
    SetBadges(*this, q, s);

    // 9. While the cross-hair window shows its own price block, the block
    // and the grid keep their places.
    if (IsZstCrossflag()) return;
    NSLabelEx& price = *t[kPrice];
    NSLabelEx& change = *t[kChange];
    NSLabelEx& percent = *t[kPercent];
    NSLabelEx& arrow = *t[kArrow];
    const float P = LatestPrice(q);
    const EDir dir = Direction(P, C);
    price.setText(LatestText(q.xsflag, P, false));
    // The colour comes from m_ColourInfo here, while drawZsCaption1 takes it from the chart's
    // colour record. Without the object the label gets no colour.
    price.setTextColor(m_ColourInfo
                           ? m_ColourInfo->GetUpDownColor(kPriceColourKey, dir == kUp     ? 0
                                                                           : dir == kDown ? 3
                                                                                          : 2)
                           : std::nullopt);
    price.setFont(tk::SystemFont(38));
    const float PH = s.bLarge ? 1.5F * s.H : 2.0F * s.H;
    // Measured at 39 though drawn at 38 or smaller, so the frame has room to spare. The large
    // style keeps this width too, although its bold font is only 28.
    const float wp = Width(price, tk::SystemFont(39), s.fIos);
    if (s.bLarge) {
        price.setFont(tk::BoldSystemFont(28));
        zst::Place(&price, Right(name) + 35, 3, wp + 5, PH);
    } else {
        zst::Place(&price, Right(name) + 16, 3, wp, PH);
        FitFont(price, 38, W(price) - 2);
    }

    // 10. Change and percent.
    change.setTextColor(price.getTextColor());
    percent.setTextColor(change.getTextColor());
    arrow.setTextColor(percent.getTextColor());
    float a = 0;
    // A rise needs its plus added by hand. For C 10 and P 10.5 with two decimals this gives
    // "+0.50" and "+5.00%"; the other branch covers falls, which carry their own minus, and no
    // change.
    if (C < P) {
        change.setText(LatestText(q.xsflag, P - C, true));
        percent.setText(std::string("+").append(PercentText(P, C)));
    } else {
        change.setText(LatestText(q.xsflag, P - C, false));
        percent.setText(PercentText(P, C));
        a = P < C ? 1.0F : 0.0F;
    }
    arrow.setText("");
    float fBlockRight = 0;
    if (s.bLarge) {
        const tk::CFontDesc f14 = tk::SystemFont(14);
        change.setFont(f14);
        percent.setFont(f14);
        arrow.SetFrame(tk::CRect());
        arrow.setText("");
        // In the large style change and percent share one line under the price: with H 22 the
        // price is 33 high and this line starts at 33 with height 11. Percent is placed from the
        // right edge of change, so change goes first.
        zst::Place(&change, X(price) - 10, 1.5F * s.H, Width(change, f14, s.fIos) + 5, 0.5F * s.H);
        zst::Place(&percent, Right(change) + 2, 1.5F * s.H, Width(percent, f14, s.fIos) + 5,
                   0.5F * s.H);
        fBlockRight = std::max(Right(price), Right(percent));
    } else {
        const tk::CFontDesc f15 = tk::SystemFont(15);
        change.setFont(tk::SystemFont(14));
        percent.setFont(tk::SystemFont(14));
        arrow.setFont(tk::SystemFont(13));
        // In the small style the two stand one above the other, to the right of the price. They
        // are measured at 15 and then fitted from 14 down, which is why the fitting follows the
        // placing.
        zst::Place(&change, Right(price) + 5, 2, Width(change, f15, s.fIos), s.H);
        zst::Place(&percent, Right(price) + 5, s.H + 5, Width(percent, f15, s.fIos), s.H);
        const tk::CFontDesc effra{kArrowFont, 14, false};
        zst::Place(&arrow, X(price) - 16, 7 + s.H - a, Width(arrow, effra, s.fIos), s.H);
        FitFont(change, 14, W(change) - 2);
        FitFont(percent, 14, W(percent) - 2);
        fBlockRight = std::max(Right(change), Right(percent));
    }
    const float L = fBlockRight + 5;

    // 11. The grid, columns from the right; a column that would reach into
    // the price block is hidden whole and keeps its room.
    const float G = s.bLarge ? 15.0F : 10.0F;
    float R = m_bnozqseg ? static_cast<float>(viewWidth) - kNozqsegMargin : R0 + kGridOverhang;
    // The amount and volume column is emptied and R is left alone, so the high and low column
    // moves to the far right and takes its room.
    if (m_btwocolcaption) {
        for (size_t k : {kVolName, kVolValue, kAmountName, kAmountValue}) {
            t[k]->setAlpha(0);
            t[k]->setText("");
        }
    } else {
        // Each call hands its left end to the next as R. A hidden column still moves R, so the
        // others do not jump when one disappears.
        R = LayColumn(*t[kAmountName], *t[kAmountValue], *t[kVolName], *t[kVolValue], *t[kVolName],
                      R, L, G, s);
    }
    R = LayColumn(*t[kHighName], *lHigh, *t[kLowName], *lLow, *t[kLowName], R, L, G, s);
    LayColumn(*t[kCloseName], *lClose, *t[kOpenName], *lOpen, *t[kOpenName], R, L, G, s);
}

// Refreshes the price block alone and relies on an earlier drawZsCaption: the price keeps its
// frame, and so do change and percent in the small style. The title flags and the cross-hair are
// not looked at here, and in history mode nothing happens.
void EQimZstView::drawZsCaption1() {
    if (m_bhisflag || !HasCaption(*this)) return;
    const CQuote q = QuoteOf(currInfo);
    const CColours colours(*this);
    const CStyle s(*this);
    NSLabelEx& price = *titleArray[kPrice];
    NSLabelEx& change = *titleArray[kChange];
    NSLabelEx& percent = *titleArray[kPercent];
    NSLabelEx& arrow = *titleArray[kArrow];
    const float C = q.C;
    const float P = LatestPrice(q);

    price.setText(LatestText(q.xsflag, P, false));
    price.setTextColor(colours.Dir(P, C));
    // The small style fits the new text into the existing frame, so a longer price gets a smaller
    // font and does not run into the change beside it.
    if (s.bLarge)
        price.setFont(tk::BoldSystemFont(28));
    else
        FitFont(price, 38, W(price) - 2);

    change.setTextColor(colours.Dir(P, C));
    percent.setTextColor(change.getTextColor());
    arrow.setTextColor(percent.getTextColor());
    if (C < P) {
        change.setText(LatestText(q.xsflag, P - C, true));
        percent.setText(std::string("+").append(PercentText(P, C)));
        // The triangle is written only here; drawZsCaption leaves the arrow label empty. With no
        // change it is empty here as well.
        arrow.setText(kUpArrow);
    } else {
        change.setText(LatestText(q.xsflag, P - C, false));
        percent.setText(PercentText(P, C));
        arrow.setText(C > P ? kDownArrow : "");
    }

    if (s.bLarge) {
        const tk::CFontDesc f14 = tk::SystemFont(14);
        change.setFont(f14);
        percent.setFont(f14);
        // The new text may have another length, so the width is measured again while row and
        // height stay. Percent follows because its left edge depends on this one.
        zst::Place(&change, X(price) - 10, Y(change), OwnWidth(change, s.fIosCustom) + 5,
                   Ht(change));
        zst::Place(&percent, Right(change) + 2, Y(change), OwnWidth(percent, s.fIosCustom) + 5,
                   Ht(change));
    } else {
        FitFont(change, 14, W(change) - 2);
        FitFont(percent, 14, W(percent) - 2);
    }
    // The pane legends follow the latest point.
    ShowTopZbInfo(-1);
    ShowMidZbInfo(-1);
    ShowZbInfo(-1);
}

// Puts the caption labels to another use: the arrow label carries the day and the percent label
// the day's last price, while the quote texts are blanked. Code that changes these two labels has
// to allow for both roles.
void EQimZstView::drawHisCaption() {
    if (!HasCaption(*this)) return;
    std::vector<tk::TRef<NSLabelEx>>& t = titleArray;
    // 1.
    for (NSLabelEx* p : {lOpen.get(), lHigh.get(), lLow.get(), lClose.get()})
        p->setText("");
    // Runs through the names, values, title and price. The change label is blanked separately
    // because slots 11 to 13 lie between, and percent and arrow get new contents further down.
    for (size_t k = 0; k <= kPrice; ++k)
        t[k]->setText("");
    t[kChange]->setText("");

    const CQuote q = QuoteOf(currInfo);
    const CColours colours(*this);
    const CStyle s(*this);
    const bool bVertText =
        m_bqimvertmode_hisflag && (s.bBrkf || m_custom->m_bfxtls_textflag() != 0);

    // 2. The day.
    NSLabelEx& day = *t[kArrow];
    // ndate is read as one decimal number: 20240315 splits into 2024, then 315 / 100 = 3, then 15.
    const int year = ndate / 10000, month = (ndate % 10000) / 100, dd = ndate % 100;
    char buf[96];
    if (bVertText) {
        std::snprintf(buf, sizeof buf, "%04i-%02i-%02i", year, month, dd);
        day.setText(buf);
        day.setAlignment(zst::kAlignLeft);
        zst::Place(&day, static_cast<float>(m_nleftblank), 0, OwnWidth(day, s.fIos) + 5,
                   titleHeight + 5);
        day.setAlpha(1);
        day.setTextColor(colours.Of(colours.Cfg().HQ_GRAPHCOLOR));
    } else if (m_bqimvertmode_hisflag || !m_bhisflag) {
        Clear(day);
    } else {
        std::snprintf(buf, sizeof buf, "(%04i年%02i月%02i日)", year, month, dd);
        // Name and code are joined as strings, outside buf, so their length cannot cut off the
        // date.
        day.setText(q.name + "  " + q.code + buf);
        day.setAlignment(zst::kAlignCentre);
        zst::Place(&day, 0, 0, static_cast<float>(viewWidth), titleHeight);
        day.setAlpha(1);
        day.setTextColor(colours.Of(colours.Cfg().HQ_GRAPHCOLOR));
    }

    // 3. The day's last price, in the vertical history layout.
    NSLabelEx& latest = *t[kPercent];
    if (bVertText) {
        const float C = q.C;
        float L = q.now;
        // Falls back in steps: the last minute point if there is one, otherwise the previous
        // close.
        if (L < kHisUsable) L = m_MinuteData.empty() ? C : m_MinuteData.back().now;
        // Both stay 0 without a usable previous close, which avoids a division by zero.
        float fChange = 0, fPercent = 0;
        if (C > kUsable) {
            fChange = L - C;
            fPercent = (L - C) * 100.0F / C;
        }
        // No plus is added here, and the change has two decimals whatever the price uses. For L
        // 10.5 and C 10 with two price decimals the figures read 10.50, 0.50 and 5.00%.
        latest.setText("最新: " + LatestText(q.xsflag, L, false) + "     " +
                       zst::Format("%.2f", fChange) + "    " + zst::Format("%.2f", fPercent) + "%");
        latest.setAlignment(zst::kAlignLeft);
        // Needs the day's text in place, as it is measured again here. The day's frame ends 5 past
        // its text and this label starts 15 past it, which leaves a gap of 10.
        zst::Place(&latest, static_cast<float>(m_nleftblank) + OwnWidth(day, s.fIos) + 15, 0,
                   OwnWidth(latest, s.fIos) + 15, titleHeight + 5);
        latest.setAlpha(1);
        latest.setTextColor(colours.Dir(L, C));
    } else {
        Clear(latest);
    }

    // 4.
    for (int nTag = kTagFlagR; nTag <= kTagFlagNewest; ++nTag)
        if (tk::CView* p = ViewWithTag(nTag)) p->SetAlpha(0);
}
