// The caption's second layout: the dynamic mode outside the vertical
// layout while neither cross-hair nor drag is under way. The title row
// (compact, or the quote header with name, price, change and a right block
// of captioned values), then the main chart's indicator row and the rows
// of the volume and bottom panes. It only sets properties of labels that
// construction made.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/clib/DateTime.h"
#include "formula/FormulaTypes.h"
#include "platform/ui/Font.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

// Smallest value that counts as present for amounts, prices and capital. Divisors are tested
// against it first, so a missing previous close or capital never reaches a division.
constexpr double kPresent = 0.00001;
// Cap in points for both the name and the code label. The price is placed from the name's right
// edge, so the cap also keeps a long name from pushing the header to the right.
constexpr float kMaxNameWidth = 100;

// Without a settings object the broker layout counts as off, so callers need no null test of their
// own.
bool Brkf(const EQimFxtView& v) {
    return v.m_custom && v.m_custom->bbrkfflag() != 0;
}

// The text of the format with one value, or an empty text when it fails.
std::string Printf(const char* pszFormat, double f) {
    return zst::Format(pszFormat, f);
}

// The comparison is by content, not by pointer, because one side is a std::string. An empty s
// matches none of the sets used here.
template <size_t N>
bool OneOf(const std::string& s, const std::array<const char*, N>& set) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

// "1.23亿", "0.50万" or below the smallest unit the zero text.
std::string AmountText(double a, bool bIndex, bool bTwoDecimals) {
    // Index amounts have two decimals whatever bTwoDecimals says, and no separate zero text: 0
    // gives "0.00万".
    if (bIndex) {
        return a >= 1e8 ? Printf("%.2f", a / 1e8) + zst::FOrKey("亿")
                        : Printf("%.2f", a / 1e4) + zst::FOrKey("万");
    }
    const char* pszFixed = bTwoDecimals ? "%.2f" : "%.1f";
    // The bound is strict here but inclusive for an index: an amount of exactly 1e8 with one
    // decimal reads "10000.0万", while an index shows "1.00亿". An amount of 5000 gives "0.5万".
    if (a > 1e8) return Printf(pszFixed, a / 1e8) + zst::FOrKey("亿");
    if (a > kPresent) return Printf(pszFixed, a / 1e4) + zst::FOrKey("万");
    return bTwoDecimals ? "0.00" : "0.0";
}

// The switch to 万 comes at 1e5, not 1e4, so five-digit volumes stay exact: 99999 reads "99999" and
// 123456 reads "12.3万". Zero and negative volumes both give "0".
std::string VolumeText(double v) {
    if (v >= 1e8) return Printf("%.1f", v / 1e8) + zst::FOrKey("亿");
    if (v >= 1e5) return Printf("%.1f", v / 1e4) + zst::FOrKey("万");
    if (v > 0) return Printf("%.0f", v);
    return "0";
}

// A pane row's header: the code name alone in the broker layout (80
// points wide), else with its parameters; the code name kept in textgs.
void PlaceRowHeader(EQimFxtView& v, NSLabelEx& header, const tag_INDEXINFO* pFormula,
                    EFxtPane ePane, double x, double y) {
    const bool bBrkf = Brkf(v);
    const std::string name = pFormula != nullptr
                                 ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode))
                                 : std::string();
    // A null formula leaves name empty but still gets a header frame; the callers then clear the
    // value labels instead of filling them.
    const std::string text = bBrkf ? name : v.ZbNameText(pFormula, false);
    const tk::CSize sz = v.CaptionSize(text, tk::SystemFont(12));
    // The 2 points of slack belong to the measured width, not to the fixed 80. The height follows
    // the text if that is taller than titleHeight - 2.
    header.SetFrame(tk::CRect(x, y, bBrkf ? 80 : std::max(kNamePad, sz.width) + 2,
                              std::max<double>(v.titleHeight - 2, sz.height)));
    header.setText(text);
    header.textgs = name;
    // Indexed by pane, so a caller must pass the pane whose formula it looked up, or another
    // pane's kept name is overwritten.
    v.m_zbcaptions[static_cast<size_t>(ePane)] = name;
}

// A row's value labels after its header for the described bar; with
// captions inside the panes (m_bzblaytx) outside the horizontal layout no
// line is searched.
EQimFxtView::CaptionRowValues LaytxRow(const EQimFxtView& v, const tag_INDEXINFO& formula,
                                       std::array<tk::TRef<NSLabelEx>, 16>& values,
                                       const NSLabelEx& header, const std::vector<zb_Unit>& list) {
    // The result holds plain pointers to the formula, the label array and the header. They must
    // outlive it, so the callers build it and pass it to FillCaptionValues straight away.
    EQimFxtView::CaptionRowValues r;
    r.pFormula = &formula;
    r.pValues = &values;
    r.pName = &header;
    r.pUnit = v.CaptionUnit(list);
    const bool bLaytx = v.m_custom && v.m_custom->m_bzblaytx() != 0 && !v.m_bheriflag;
    r.nStart = bLaytx ? static_cast<int32_t>(formula.nLineNum) + 1 : 0;
    return r;
}

}  // namespace

int EQimFxtView::GetWeek(int64_t nDate) {
    // Dates are numbers of the form yyyymmdd. The range test also guarantees that the narrowing to
    // int below loses nothing; an absent date of 0 gives -1.
    if (nDate < 16000000 || nDate > 40009999) return -1;
    return clibCalcWeekday(static_cast<int>(nDate));
}

std::string EQimFxtView::GetWeekStr(int64_t nDate) {
    static const char* const kDays[] = {"日", "一", "二", "三", "四", "五", "六"};
    // Day 0 is Sunday, the first entry of the table. The -1 of a rejected date fails the test
    // below and yields an empty text instead of indexing the table.
    const int n = GetWeek(nDate);
    return n >= 0 && n <= 6 ? kDays[n] : "";
}

// Tries sizes downwards in steps of one and returns the first whose width fits. The text is
// measured again at each size, so a long way down costs several measurements.
float EQimFxtView::FitFontSize(const std::string& text, float fFrom, float fLimit) const {
    for (float f = fFrom; f >= 9; --f)
        if (CaptionSize(text, tk::SystemFont(f)).width <= fLimit) return f;
    // Size 8 is the floor and is not measured: a text too wide at 9 may still exceed the limit,
    // and a limit of zero or less ends here for a text that has width.
    return 8;
}

void EQimFxtView::drawCaption2() {
    // 1. Captions off: the moving-average labels of the first layout go.
    if (m_bnotitleflag) {
        for (NSLabelEx* p : {preMa5.get(), pMA5.get(), pMA10.get(), pMA20.get(), pMA60.get(),
                             pMA120.get(), pMA240.get()})
            SetLabelText(p, "");
        return;
    }
    // Outside the horizontal layout nothing is touched until something has been read, so labels
    // keep their former state. The horizontal layout goes on and can still show name and code
    // without bars.
    if (m_ReadNum <= 0 && !m_bheriflag) return;
    const bool bBrkf = Brkf(*this);
    // Row height of the header as well as a font measure: the positions of code, price, change and
    // right block are derived from it.
    const float fsize = bBrkf && m_bheriflag ? 22 : 16;

    // 3. The described bar: a negative cursor means the last one.
    const int32_t nBars = static_cast<int32_t>(
        std::min<size_t>(m_AnalyseData.size(), static_cast<size_t>(INT32_MAX)));
    // The member itself is changed, so the last bar stays chosen on later calls even if bars are
    // added. With no bars it becomes -1 again, and the first call that finds data picks the last
    // one.
    if (cursor < 0) cursor = nBars - 1;
    // A cursor beyond the last bar is not clamped; it takes the same way out as an empty chart.
    // The indexing below relies on this test.
    if (nBars == 0 || cursor < 0 || cursor > nBars - 1) {
        // 4. No bar: name and code alone.
        PlaceNameAndCode(fsize, false);
        return;
    }
    const Analyse_Unit bar = m_AnalyseData[static_cast<size_t>(cursor)];
    // The first bar has no predecessor and stands in for its own, so its close also serves as
    // previous close when bar prices are shown.
    const Analyse_Unit pre = cursor > 0 ? m_AnalyseData[static_cast<size_t>(cursor - 1)] : bar;

    // 5. The live quote unless the adjusted bars are what the chart shows.
    const float fFqAlpha = m_fqlabel ? m_fqlabel->Alpha() : 0;
    // The quote is used if the adjustment label is absent or transparent, or if it is fully opaque
    // with fqFlag 0. With alpha 1 and fqFlag 1 the bar's prices are used, unless the setting below
    // forces the quote.
    const bool bLive = fFqAlpha == 0 || (fqFlag == 0 && fFqAlpha == 1) ||
                       (m_custom && m_custom->m_bherititle_jshq() != 0);
    // The order of the values matters: close, previous close, open, high, low. In currInfo the
    // latest price is nowP, while closeP is the previous close.
    CaptionPrices p;
    if (bLive)
        p = {currInfo.nowP, currInfo.closeP, currInfo.openP, currInfo.maxP, currInfo.minP};
    else
        p = {bar.closep, pre.closep, bar.openp, bar.highp, bar.lowp};

    // 6 to 8. Open, high and low against the previous close; before the
    // first trade high and low read 0.
    const int32_t d = HubDecimals(currInfo.dataPreMac);
    // This comes from the live quote even when p holds a bar's prices. It decides the texts of
    // high and low, while their colours are still taken from the prices in p.
    const bool bTraded = currInfo.volume > 0;
    SetLabelColour(lOpen.get(), CaptionColour(UpDownField(p.fOpen, p.fPreClose)));
    SetLabelText(lOpen.get(), HubPriceText(p.fOpen, d));
    SetLabelColour(lHigh.get(), CaptionColour(UpDownField(p.fHigh, p.fPreClose)));
    SetLabelText(lHigh.get(), HubPriceText(bTraded ? p.fHigh : 0, d));
    SetLabelColour(lLow.get(), CaptionColour(UpDownField(p.fLow, p.fPreClose)));
    SetLabelText(lLow.get(), HubPriceText(bTraded ? p.fLow : 0, d));
    SetLabelColour(lClose.get(), CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNUMCOLOR));
    // In m_bzsmode DrawCaption2Header later replaces this text with the previous close, and the
    // current price goes to a label of its own. The close stays here only in the compact row.
    SetLabelText(lClose.get(), HubPriceText(p.fClose, d));
    if (m_bzsmode) {
        // Captions 0 to 2 belong to lOpen, lHigh and lLow in that order. They must be set before
        // DrawCaption2Header runs, since its column layout measures their texts.
        const char* const captions[] = {"今开", "最高", "最低"};
        for (size_t i = 0; i < 3; ++i) {
            SetLabelText(TitleLabel(i), zst::FOrKey(captions[i]));
            SetLabelColour(TitleLabel(i), CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNAMECOLOR));
        }
        // Rising and falling colours stay in the broker layout only.
        if (!bBrkf)
            for (NSLabelEx* pv : {lOpen.get(), lHigh.get(), lLow.get()})
                SetLabelColour(pv, CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNUMCOLOR));
        // The broker test above must come first: it replaces the rise and fall colours set earlier
        // for open, high and low, and the header does not set the colours of these three values
        // again.
        DrawCaption2Header(bar, p, fsize);
    } else {
        const char* const captions[] = {"开 ", " 高 ", " 低 "};
        for (size_t i = 0; i < 3; ++i)
            SetLabelText(TitleLabel(i), zst::FOrKey(captions[i]));
        SetLabelText(TitleLabel(3), " 收 ");
        // 11. The cross-hair is hidden here: the tip is kept current, unseen.
        PlaceDateTip(bar, pre, false);
        PlacePricePairs(m_nShowStyle != 0 ? 2 : static_cast<float>(kLineRect.origin.x));
    }
    // The main row has to run before the pane rows: it makes prezb transparent, and the pane rows
    // show it again where an indicator row is wanted.
    DrawCaption2MainRow();
    DrawCaption2PaneRows();
}

// Shared by the case without bars and the quote header. The final frame of label 8 matters to the
// header, which places price and badges from its right edge.
void EQimFxtView::PlaceNameAndCode(float fsize, bool bHeader) {
    NSLabelEx* pName = TitleLabel(8);
    NSLabelEx* pCode = TitleLabel(9);
    if (pName == nullptr || pCode == nullptr) return;
    const bool bBrkf = Brkf(*this);
    const tk::CFontDesc fontA = tk::SystemFont(bBrkf ? 18 : 16);
    const tk::CFontDesc fontB = tk::SystemFont(bBrkf ? 18 : 17);
    // With m_bjyanalyseflag the name is blank but the code still shows, and the code's width then
    // decides how wide both labels become.
    const std::string name = m_bjyanalyseflag ? std::string() : currInfo.gpname.value_or("");
    pName->setTextColor(CaptionColour(&tagEQIMCLRCFG::FULLFXT_NAMECOLOR));
    pName->setFont(fontA);
    pName->setText(name);
    // Outside the broker layout the width is measured at 17 points and drawn at 16, which leaves
    // some slack. The header adds 5 more points, all within the cap of 100.
    const float fNameWidth = std::min(
        kMaxNameWidth, static_cast<float>(CaptionSize(name, fontB).width) + (bHeader ? 5 : 0));
    pName->SetFrame(
        tk::CRect(bBrkf ? 10 : 5, 3, fNameWidth, bHeader ? fsize + 5 : titleHeight + 5));

    const std::string code = currInfo.gpcode.value_or("");
    pCode->setText(code);
    pCode->setTextColor(CaptionColour(&tagEQIMCLRCFG::FULLFXT_CODECOLOR));
    pCode->setFont(fontA);
    // The code label is never narrower than the name. If the name takes 60 and the code measures
    // 75, w is 80; a code measuring 120 is held at 100.
    const float w =
        std::min(kMaxNameWidth,
                 std::max(static_cast<float>(CaptionSize(code, fontA).width) + 5, fNameWidth));
    const tk::CRect nf = pName->Frame();
    pCode->SetFrame(tk::CRect(nf.origin.x, fsize + 4, w, fsize));
    // The name grows to the code's width so that its right edge bounds both labels. Without this a
    // code longer than the name could run into the price beside it.
    if (w > fNameWidth) pName->SetFrame(tk::CRect(nf.origin.x, nf.origin.y, w, nf.size.height));
    if (bBrkf) return;
    // A long code shrinks to fit under the name.
    const double fWidth = pName->Frame().size.width;
    // The limit is 2 points less than the label. Outside the header the width is first cut to
    // whole points: 80.6 gives 78, and in the header 78.6.
    const float fLimit =
        static_cast<float>(bHeader ? fWidth : static_cast<double>(static_cast<int64_t>(fWidth))) -
        2;
    pCode->setFont(tk::SystemFont(FitFontSize(code, 16, fLimit)));
}

// The steps depend on each other from left to right: name and code fix the price, the price fixes
// the change labels, and their right edge limits the columns. The texts of the right block are set
// first because PlaceHeaderColumns measures them.
void EQimFxtView::DrawCaption2Header(const Analyse_Unit& bar, const CaptionPrices& p, float fsize) {
    const bool bBrkf = Brkf(*this);
    const bool bWide = bBrkf && m_bheriflag;
    const int32_t d = HubDecimals(currInfo.dataPreMac);
    const auto name = CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNAMECOLOR);
    const auto num = CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNUMCOLOR);

    // 1. The chart's date labels give way to the header.
    for (NSLabelEx* pd : {maxDate.get(), minDate.get()})
        if (pd != nullptr) pd->SetAlphaValue(0);
    if (lDate) lDate->setAlpha(0);
    if (lZaf) lZaf->setAlpha(0);
    if (tk::CView* pBox = ViewWithTag(kTagDateBox)) pBox->SetAlphaValue(0);

    // 2. Previous close.
    SetLabelText(TitleLabel(3), zst::FOrKey("昨收"));
    SetLabelColour(TitleLabel(3), name);
    SetLabelColour(lClose.get(), num);
    // lClose carries the previous close in this mode; its caption is label 3, and
    // PlaceHeaderColumns keeps the two in one column.
    SetLabelText(lClose.get(), HubPriceText(p.fPreClose, d));

    // 3, 4. Amount.
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(m_nsetcode));
    // For these markets an amount gets two decimals instead of one, and its zero text becomes
    // "0.00".
    if (NSLabelEx* t18 = TitleLabel(18)) {
        t18->setTextColor(num);
        t18->setText(AmountText(currInfo.amount, currInfo.zsflag,
                                nType == 100 || nType == 101 || m_nsetcode == 71));
    }
    if (NSLabelEx* t6 = TitleLabel(6)) {
        t6->setText(zst::FOrKey("成交额"));
        t6->setAlignment(zst::kAlignRight);
        t6->setTextColor(name);
    }

    // 5. Turnover of a share, else volume.
    static constexpr std::array<const char*, 5> kTurnoverClasses = {"ABGG", "AGG", "BGG", "KCB",
                                                                    "CYB"};
    // Turnover needs the setting, a security that is not an index and one of the listed classes.
    // The test of m_custom comes first, and the turnover branch relies on it when it reads
    // m_custom again.
    const bool bTurnover = m_custom && m_custom->m_bfxhs_hslflag() != 0 && !currInfo.zsflag &&
                           OneOf(m_gglb, kTurnoverClasses);
    SetLabelText(TitleLabel(4), zst::FOrKey(bTurnover ? "换手率" : "成交量"));
    SetLabelColour(TitleLabel(4), name);
    std::string volume;
    if (bTurnover) {
        const double fCapital = currInfo.ActiveCapital;
        // Capital counts in units of ten thousand: a volume of 5,000,000 on a capital of 10,000 is
        // 5e6 / 1e8 = 0.05, shown as "5.00%". Without capital the ratio is 0.
        double r = fCapital > kPresent ? bar.volumn / (fCapital * 10000) : 0;
        const double fSettle = std::fabs(bar.fSettle);
        // With bvolTQ at 0 the bar's own fSettle, taken without its sign, replaces the current
        // capital as divisor. A bar that has none keeps the ratio from above.
        if (m_custom->bvolTQ() == 0 && fSettle > kPresent) r = bar.volumn / (fSettle * 10000);
        volume = Printf("%.2f%%", r * 100);
    } else {
        // The volume is that of the live quote, whereas the turnover above is that of the
        // described bar and so follows the cursor.
        volume = VolumeText(currInfo.volume);
    }
    if (NSLabelEx* t5 = TitleLabel(5)) {
        t5->setText(volume);
        t5->setAlignment(zst::kAlignRight);
        t5->setTextColor(num);
    }

    // 6, 7. Name, code and badges.
    PlaceNameAndCode(fsize, true);
    // Needs the name's final frame, so it comes after PlaceNameAndCode.
    DrawCaption2Badges();
    NSLabelEx* t8 = TitleLabel(8);
    NSLabelEx* t10 = TitleLabel(10);
    NSLabelEx* t14 = TitleLabel(14);
    NSLabelEx* t15 = TitleLabel(15);
    NSLabelEx* t16 = TitleLabel(16);
    if (t8 == nullptr || t10 == nullptr || t14 == nullptr || t15 == nullptr || t16 == nullptr)
        return;
    // Read after the name has been placed, because the code may have widened it.
    const tk::CRect nf = t8->Frame();

    // 8. The price; before the first trade the previous close.
    const float fPre = p.fPreClose;
    // With no close yet and a previous close of 12.50 the price reads 12.50. It then equals fPre,
    // so the flag below is 2 and the change is zero.
    const float fPrice = p.fClose < kPresent && fPre > kPresent ? fPre : p.fClose;
    // Colour index: 0 for a rise, 3 for a fall and 2 for unchanged. The change labels copy the
    // resulting colour from the price label.
    const int32_t nFlag = fPrice > fPre ? 0 : fPrice < fPre ? 3 : 2;
    t10->setTextColor(m_ColourInfo ? m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", nFlag)
                                   : std::nullopt);
    const std::string price = HubPriceText(fPrice, d);
    t10->setText(price);
    t10->setFont(tk::SystemFont(38));
    // Measured one point larger than the font set above, so the label has some slack around the
    // digits.
    const double fPriceWidth = CaptionSize(price, tk::SystemFont(39)).width;
    if (bWide) {
        t10->setFont(tk::BoldSystemFont(28));
        t10->SetFrame(tk::CRect(nf.origin.x + nf.size.width + 35, 3, fPriceWidth + 5, 1.5 * fsize));
    } else {
        // The frame is set before the font because the fitting below reads the width back from it.
        t10->SetFrame(tk::CRect(nf.origin.x + nf.size.width + 16, 3, fPriceWidth, 2 * titleHeight));
        t10->setFont(tk::SystemFont(
            FitFontSize(price, 38, static_cast<float>(t10->Frame().size.width) - 2)));
    }
    const tk::CRect pf = t10->Frame();

    // 9. Change and change in percent, in the price's colour.
    t14->setTextColor(t10->getTextColor());
    t15->setTextColor(t14->getTextColor());
    t16->setTextColor(t15->getTextColor());
    // The subtraction is done in double. A price of 10.50 against 10.00 gives 0.50 and 0.50 * 100
    // / 10.00 = 5.00 percent; without a previous close the percent text stays empty.
    const double fChange = static_cast<double>(fPrice) - fPre;
    const std::string percent =
        fPre > kPresent ? Printf("%.2f", fChange * 100 / fPre) + "%" : std::string();
    const bool bUp = fPrice > fPre;
    // The sign goes in front by insert: GCC 12 takes "+" + string for an
    // overlapping copy in Release builds.
    std::string change = HubPriceText(fChange, d);
    std::string signedPercent = percent;
    // A falling price brings its minus sign from the formatting and an unchanged one has no sign,
    // so just the rise needs a sign added.
    if (bUp) {
        change.insert(0, 1, '+');
        signedPercent.insert(0, 1, '+');
    }
    t14->setText(change);
    t15->setText(signedPercent);
    t16->setText("");
    t14->setFont(tk::SystemFont(14));
    t15->setFont(tk::SystemFont(14));
    t16->setFont(tk::SystemFont(13));
    const tk::CFontDesc f14 = tk::SystemFont(14);
    const tk::CFontDesc f15 = tk::SystemFont(15);
    // The wide header puts change and percent side by side below the price. The other layout
    // stacks them to the right of the price, so the chain of frames differs from here on.
    if (bWide) {
        t16->SetFrame(tk::CRect());
        t14->SetFrame(tk::CRect(pf.origin.x - 10, 1.5 * fsize,
                                CaptionSize(t14->text(), f14).width + 5, 0.5 * fsize));
        const tk::CRect cf = t14->Frame();
        t15->SetFrame(tk::CRect(cf.origin.x + cf.size.width + 2, cf.origin.y,
                                CaptionSize(t15->text(), f14).width + 5, cf.size.height));
    } else {
        const double x = pf.origin.x + pf.size.width + 5;
        t14->SetFrame(tk::CRect(x, 2, CaptionSize(t14->text(), f15).width + 5, titleHeight));
        t15->SetFrame(
            tk::CRect(x, titleHeight + 5, CaptionSize(t15->text(), f15).width + 5, titleHeight));
        // t16's text is empty, so it takes no width.
        t16->SetFrame(tk::CRect(pf.origin.x - 16, titleHeight + 7 - (fPrice < fPre ? 1 : 0),
                                CaptionSize(t16->text(), f14).width, titleHeight));
        // Each label shrinks on its own, so the change and the percent may end up with different
        // sizes.
        for (NSLabelEx* pc : {t14, t15})
            pc->setFont(tk::SystemFont(
                FitFontSize(pc->text(), 14, static_cast<float>(pc->Frame().size.width) - 2)));
    }

    // 10. Where the left block ends.
    auto right = [](const NSLabelEx& l) { return l.Frame().origin.x + l.Frame().size.width; };
    // In the wide header the percent ends the lower line, so it is compared with the price above
    // it. Otherwise change and percent are stacked right of the price and the wider one counts.
    // The 5 points are the gap to the columns.
    const double fLeft = std::max(bWide ? right(*t10) : right(*t14), right(*t15)) + 5;

    // 11. The date line, kept transparent in this mode.
    if (NSLabelEx* t11 = TitleLabel(11)) {
        t11->SetAlphaValue(0);
        t11->setTextColor(
            CaptionColour(bBrkf ? &tagEQIMCLRCFG::HQ_GRAPHCOLOR : &tagEQIMCLRCFG::HQ_TIMECOLOR2));
        t11->setFont(tk::SystemFont(9));
        t11->setAlignment(zst::kAlignCentre);
        char buf[96];
        // Kept in a local so that the c_str() pointers passed to snprintf below stay valid.
        const std::string week = GetWeekStr(bar.date);
        // Splits yyyymmdd by digits: 20240105 gives 2024, 1 and 5.
        const int y = bar.date / 10000, m = bar.date % 10000 / 100, dd = bar.date % 100;
        // Period indexes up to 3 show the time of day; for the others the date alone identifies
        // the bar.
        const bool bMinute = periodIndex <= 3;
        // The time counts seconds from midnight: 34200 gives hour 9 and 1800 / 60 = 30, shown as
        // 09:30.
        const int hh = bar.time / 3600, mm = bar.time % 3600 / 60;
        if (bBrkf && bMinute)
            std::snprintf(buf, sizeof buf, "%04i/%02i/%02i/%s %02i:%02i  %.2f", y, m, dd,
                          week.c_str(), hh, mm, static_cast<double>(bar.closep));
        else if (bBrkf)
            std::snprintf(buf, sizeof buf, "%04i/%02i/%02i/%s   %.2f", y, m, dd, week.c_str(),
                          static_cast<double>(bar.closep));
        else if (bMinute)
            std::snprintf(buf, sizeof buf, "%04i/%02i/%02i/%s %02i:%02i", y, m, dd, week.c_str(),
                          hh, mm);
        else
            std::snprintf(buf, sizeof buf, "%04i/%02i/%02i/%s", y, m, dd, week.c_str());
        t11->setText(buf);
        if (m_bheriflag && !bBrkf) {
            t11->SetFrame(tk::CRect());
        } else {
            // Measured at 10 points and drawn at 9. The label ends at viewWidth - 89, the same
            // bound that limits the right block.
            const double w = CaptionSize(buf, tk::SystemFont(10)).width;
            t11->SetFrame(tk::CRect(viewWidth - 89 - w,
                                    (titleHeight_chip - titleHeight) * 0.5 + 2 * titleHeight, w,
                                    titleHeight + 3));
        }
    }

    // 12. The right block.
    PlaceHeaderColumns(static_cast<float>(fLeft), fsize);
}

void EQimFxtView::DrawCaption2Badges() {
    // In this order; a shown badge stacks the next one below it.
    static constexpr int32_t kOrder[] = {743, 742, 741, 745, 744, 740};
    // Outside the wide broker header no badge is shown, but the loop still runs, so badges left
    // over from another layout become transparent.
    const bool bShow = Brkf(*this) && m_bheriflag;
    static constexpr std::array<const char*, 2> kUs = {"MGGG", "SIMPLEMG"};
    static constexpr std::array<const char*, 3> kHk = {"HKGG", "HKZS", "HKQZ"};
    static constexpr std::array<const char*, 4> kFutures = {"QHZS", "MAINQH", "SIMPLEQH",
                                                            "OTHERQH"};
    // Without the application delegate the same question goes to the static host function, so the
    // badges work either way.
    const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(m_nsetcode)
                                               : QimQuoteHosts::IsHsjSc(m_nsetcode);
    const bool bNewest = bHsj && (currInfo.zqflag & 0x800) != 0;
    // Runs parallel to kOrder: entry i decides whether the view with tag kOrder[i] shows. A change
    // to one list needs the same change in the other.
    const bool abShown[] = {OneOf(m_gglb, kUs),
                            OneOf(m_gglb, kHk),
                            OneOf(m_gglb, kFutures),
                            bNewest,
                            !bNewest && bHsj && (currInfo.zqflag & 0x100) != 0,
                            (currInfo.zqflag & 0x2) != 0};
    const NSLabelEx* pName = TitleLabel(8);
    // Starts just right of the name, whose frame must be final by now. Without a name label the
    // badges start near the left edge.
    const double x =
        pName != nullptr ? pName->Frame().origin.x + pName->Frame().size.width + 4.5 : 4.5;
    double y = 9;
    for (size_t i = 0; i < std::size(kOrder); ++i) {
        tk::CView* pBadge = ViewWithTag(kOrder[i]);
        if (pBadge == nullptr) continue;
        const bool bOn = bShow && abShown[i];
        pBadge->SetAlphaValue(bOn ? 1 : 0);
        if (!bOn) continue;
        const tk::CSize sz = pBadge->Frame().size;
        pBadge->SetFrame(tk::CRect(x, y, sz.width, sz.height));
        // Hidden or missing badges leave no gap, since the loop goes on before reaching this. Two
        // shown badges 16 points high stand at y 9 and 9 + 16 + 5 = 30.
        if (i + 1 < std::size(kOrder)) y = y + sz.height + 5;
    }
}

// Works from the right edge to the left: each column ends where the previous one began, less a
// gap. The label texts must be final, since widths are measured here and frames are set even for
// columns that end up hidden.
void EQimFxtView::PlaceHeaderColumns(float fLeft, float fsize) {
    const bool bBrkf = Brkf(*this);
    const bool bWide = bBrkf && m_bheriflag;
    const tk::CFontDesc font = tk::SystemFont(bBrkf ? 12 : 10);
    const double G = bWide ? 15 : 10;
    const double dCaption = bWide ? 5 : 0;
    // Each label as wide as its text, its right end at fEnd; the wider of
    // the two widths comes back.
    auto pair = [&](NSLabelEx* pUpper, NSLabelEx* pLower, double fEnd) {
        double fWidest = 0;
        int nRow = 0;
        for (NSLabelEx* pl : {pUpper, pLower}) {
            // The row advances before the null test, so a missing upper label does not lift the
            // lower one into the first row.
            const double y = nRow++ == 0 ? 2 : fsize + 2;
            if (pl == nullptr) continue;
            pl->setAlignment(zst::kAlignRight);
            pl->setFont(font);
            const double w = CaptionSize(pl->text(), font).width;
            pl->SetFrame(tk::CRect(fEnd - w, y, w, fsize));
            fWidest = std::max(fWidest, w);
        }
        return fWidest;
    };
    // A column whose lower caption starts left of the left block goes whole.
    auto fits = [&](const NSLabelEx* pLowerCaption) {
        return pLowerCaption == nullptr || pLowerCaption->Frame().origin.x >= fLeft;
    };
    // The nearer of two right bounds. With viewWidth 375 and a chart ending at 370 it is min(286,
    // 358) = 286.
    const double R =
        std::min<double>(viewWidth - 89, kLineRect.origin.x + kLineRect.size.width - 12);
    // Amount over volume (or turnover).
    const double C1 = R - pair(TitleLabel(18), TitleLabel(5), R) - dCaption;
    // With R at 286, values 40 wide and captions 30 wide in the narrow layout, C1 is 246 and C2 is
    // 246 - 30 - 10 = 206, where the next column ends.
    const double C2 = C1 - pair(TitleLabel(6), TitleLabel(4), C1) - G;
    const bool bAmount = fits(TitleLabel(4));
    // Opacity is set both ways, so a column hidden earlier returns once there is room. A hidden
    // column still takes its width, so columns drop out from the left: previous close and open
    // first, amount last.
    for (NSLabelEx* pl : {TitleLabel(18), TitleLabel(5), TitleLabel(6), TitleLabel(4)})
        if (pl != nullptr) pl->setAlpha(bAmount ? 1 : 0);
    // High over low, then previous close over open.
    const double C3 = C2 - pair(lHigh.get(), lLow.get(), C2) - dCaption;
    const double C4 = C3 - pair(TitleLabel(1), TitleLabel(2), C3) - G;
    const bool bHighLow = fits(TitleLabel(2));
    for (NSLabelEx* pl : {lHigh.get(), lLow.get(), TitleLabel(1), TitleLabel(2)})
        if (pl != nullptr) pl->SetAlphaValue(bHighLow ? 1 : 0);
    const double C5 = C4 - pair(lClose.get(), lOpen.get(), C4) - dCaption;
    pair(TitleLabel(3), TitleLabel(0), C5);
    // Judged by the caption of the open, the lower label of this leftmost column.
    const bool bClose = fits(TitleLabel(0));
    for (NSLabelEx* pl : {lClose.get(), lOpen.get(), TitleLabel(3), TitleLabel(0)})
        if (pl != nullptr) pl->SetAlphaValue(bClose ? 1 : 0);
}

std::string EQimFxtView::MaPeriodText(const tag_INDEXINFO* pFormula, int32_t nLine,
                                      bool bFirst) const {
    // Line n of MA belongs to parameter n; a line past them has none.
    if (pFormula == nullptr || nLine < 0 ||
        nLine >= std::min<int32_t>(pFormula->nParaNum, kFmlMaxParams))
        return std::string();
    const tag_ParaInfo& para = pFormula->aPara[nLine];
    // Each period kind may have its own parameter value. The range test guards the array, and an
    // index outside it falls back to the parameter's default.
    const float fPeriod = periodIndex >= 0 && periodIndex < kFmlPeriodKinds
                              ? para.afValue[periodIndex]
                              : para.nDefault;
    // The first line carries the "MA" prefix and the later ones just the number: a period of 5
    // gives "MA5:" when bFirst is set, else "5:".
    return (bFirst ? "MA" : "") + Printf("%.0f", fPeriod) + ":";
}

void EQimFxtView::DrawCaption2MainRow() {
    // Hidden on each pass and raised again by DrawCaption2PaneRows where its conditions hold. The
    // moving-average labels of the first layout are emptied so that they do not show under this
    // row.
    if (prezb) prezb->setAlpha(0);
    for (NSLabelEx* pl :
         {preMa5.get(), preMa10.get(), preMa20.get(), preMa60.get(), preMa120.get(), preMa240.get(),
          pMA5.get(), pMA10.get(), pMA20.get(), pMA60.get(), pMA120.get(), pMA240.get()})
        SetLabelText(pl, "");
    if (!mainzb) return;
    const bool bBrkf = Brkf(*this);
    const tag_INDEXINFO* pFormula = PaneFormula(static_cast<int32_t>(EFxtPane::kTop));
    const std::string name = pFormula != nullptr
                                 ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode))
                                 : std::string();
    const std::string text = ZbNameText(pFormula, true);
    const tk::CRect hf = mainzb->Frame();
    // The width is measured in the header's own font, or at 12 points if it has none. The broker
    // layout gives it no width.
    const double fWidth =
        bBrkf ? 0
              : std::max(kNamePad,
                         CaptionSize(text, mainzb->font().value_or(tk::SystemFont(12))).width) +
                    2;
    const double x = kLineRect.origin.x + (m_bheriflag ? 0 : 5);
    mainzb->SetFrame(tk::CRect(x, hf.origin.y, fWidth, hf.size.height));
    // The broker layout hides the header; its name is still kept.
    mainzb->setText(bBrkf ? std::string() : text);
    mainzb->setAlpha(bBrkf ? 0 : 1);
    mainzb->textgs = name;
    m_zbcaptions[static_cast<size_t>(EFxtPane::kTop)] = name;
    if (pFormula == nullptr) {
        // Without a formula the value labels would otherwise keep the texts of the indicator shown
        // before.
        ClearValues(mainzbs);
        return;
    }

    CaptionRowValues r = LaytxRow(*this, *pFormula, mainzbs, *mainzb, m_ZbDataTop);
    // The top pane may itself show the volume indicator; its row is then marked as volume like the
    // volume pane's.
    r.bVolume = m_ntopzbindex == m_nvolzbindex;
    r.bMain = true;
    r.bBrkfMa = bBrkf && name == "MA";
    if (bBrkf) {
        // The values start after the adjustment or overlay label shown.
        double fFirst = kLineRect.origin.x + (m_bheriflag ? 10 : 5);
        // Tested in this order, and the first fully opaque label wins. A null or partly
        // transparent label is passed over, and if neither counts the fixed start above remains.
        for (NSLabelEx* pl : {m_fqlabel.get(), m_laylabel.get()}) {
            if (pl == nullptr || pl->Alpha() != 1) continue;
            fFirst = pl->Frame().origin.x + pl->Frame().size.width + 5;
            break;
        }
        r.fFirstX = fFirst;
    }
    r.fRight = MainRowRight(bBrkf, true);
    FillCaptionValues(r);
}

void EQimFxtView::DrawCaption2PaneRows() {
    const bool bBrkf = Brkf(*this);
    const bool bHeri = m_bheriflag;
    const bool bBotVol = m_nbotzbindex == m_nvolzbindex;
    const bool bBars = !m_AnalyseData.empty();
    // With two panes the volume row exists only if the bottom pane shows volume, otherwise only if
    // the middle pane does. m_bhideftflag suppresses it in both cases.
    const bool bVolRow = !m_bhideftflag && (m_btwomode ? bBotVol : m_nvolzbindex == m_nmidzbindex);
    // In the horizontal layout the date line has no room beside the rows.
    auto dateLine = [&] {
        if (bHeri && !bBrkf)
            if (NSLabelEx* t11 = TitleLabel(11)) t11->SetFrame(tk::CRect());
    };

    if (bVolRow && prevol) {
        // The volume row: every line of the volume indicator, unnamed.
        const tk::CRect Q = m_btwomode ? zbRect : volRect;
        // Rectangle and pane must be chosen by the same flag, so that the formula and the kept
        // name belong to the pane in which the row is drawn.
        const EFxtPane ePane = m_btwomode ? EFxtPane::kBot : EFxtPane::kMid;
        // The choice goes by the indicator, not by the pane: if bottom and middle pane both show
        // volume, the bottom pane's data serve the row.
        const std::vector<zb_Unit>& list = bBotVol ? m_ZbData : m_ZbDataMid;
        // In the quote header with two panes the row takes over the vertical position of prezb,
        // whose place it fills; otherwise it starts at the top of the pane.
        const double y = m_bzsmode && m_btwomode && prezb ? prezb->Frame().origin.y : Q.origin.y;
        const tag_INDEXINFO* pFormula = PaneFormula(static_cast<int32_t>(ePane));
        const double x = IsHavePrview2() ? GetKLineDateLeft2() : Q.origin.x + (bHeri ? 0 : 5);
        PlaceRowHeader(*this, *prevol, pFormula, ePane, x, y);
        if (bBrkf) {
            // The triangle is a child of the header, so its frame is relative to it and can be set
            // only after PlaceRowHeader. In a header 80 wide a triangle 8 wide stands at x = 67,
            // centred vertically.
            if (tk::CView* pTriangle = prevol->ViewWithTag(kTagLayTriangle)) {
                const tk::CSize ts = pTriangle->Frame().size;
                const tk::CSize hs = prevol->Frame().size;
                pTriangle->SetFrame(tk::CRect(hs.width - ts.width - 5,
                                              (hs.height - ts.height) * 0.5, ts.width, ts.height));
                prevol->BringSubviewToFront(pTriangle);
            }
        }
        if (bHeri) {
            // Raised only from full transparency and only with bars, so a partly transparent
            // header keeps its value.
            if (prevol->Alpha() == 0 && bBars) prevol->setAlpha(1);
            BringSubviewToFront(prevol.get());
        }
        if (pFormula == nullptr) {
            ClearValues(vols);
        } else {
            CaptionRowValues r = LaytxRow(*this, *pFormula, vols, *prevol, list);
            r.nStart = 0;  // every line, whatever the setting
            r.bVolume = true;
            r.bEveryLine = true;
            // The values may run to the right edge of the pane that holds the row, not to that of
            // the main chart.
            r.fRight = Q.origin.x + Q.size.width;
            FillCaptionValues(r);
        }
        dateLine();
    } else {
        // No volume row in this state: its texts are cleared so that nothing from an earlier pane
        // setting remains.
        ClearVolCaption();
        if (bHeri && prevol) prevol->setAlpha(0);
    }

    // The volume row took the bottom pane: no indicator row.
    if (bVolRow && m_btwomode) {
        if (prezb) {
            prezb->setAlpha(0);
            prezb->setText("");
        }
        ClearValues(zbs);
        return;
    }
    // Without bottom data the function ends here. The volume caption is cleared too, even if the
    // row above has just been filled from the middle pane's data.
    if (m_ZbData.empty()) {
        SetLabelText(prezb.get(), "");
        ClearValues(zbs);
        ClearVolCaption();
        if (bHeri && !bBrkf)
            for (NSLabelEx* pl : {prezb.get(), prevol.get()})
                if (pl != nullptr) pl->SetAlphaValue(0);
        return;
    }
    if (bBotVol) {
        SetLabelText(prezb.get(), "");
        if (bHeri && prezb) prezb->SetAlphaValue(0);
        ClearValues(zbs);
    } else if (m_btwomode) {
        ClearVolCaption();
        if (bHeri && !bBrkf && prevol) prevol->SetAlphaValue(0);
    }
    if (!prezb) return;

    // The indicator row of the bottom pane.
    const tag_INDEXINFO* pFormula = PaneFormula(static_cast<int32_t>(EFxtPane::kBot));
    // Only x, width and height are set anew; y is read back from the header's own frame, so the
    // row stays where it was placed before.
    PlaceRowHeader(*this, *prezb, pFormula, EFxtPane::kBot, zbRect.origin.x + (bHeri ? 0 : 5),
                   prezb->Frame().origin.y);
    if (bHeri && !bBrkf) {
        BringSubviewToFront(prezb.get());
        // Undoes the transparency set by the main row. Without bars the header stays hidden.
        if (bBars) prezb->SetAlphaValue(1);
    } else if (prezb->AlphaValue() == 0 && bBars) {
        prezb->SetAlphaValue(1);
    }
    if (pFormula == nullptr) {
        ClearValues(zbs);
        return;
    }
    // Unlike the volume row this one keeps the start line chosen by LaytxRow, so the setting for
    // captions inside the panes applies here.
    CaptionRowValues r = LaytxRow(*this, *pFormula, zbs, *prezb, m_ZbData);
    r.bVolume = bBotVol;
    // The right bound is the main chart's edge, although the row belongs to the bottom pane.
    r.fRight = kLineRect.origin.x + kLineRect.size.width;
    FillCaptionValues(r);
    dateLine();
}
