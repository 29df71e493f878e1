// The chart's caption pass: the line helpers the rows share, the set-up
// (which bar is described), the title row of open, high, low and close,
// the classic layout's date and change boxes with the moving-average row,
// and the quote-header layout. The pane rows follow in
// EQimFxtViewCaptionRows.cpp.
#include <algorithm>
#include <cstdio>
#include <string>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "ui/candle/DataFxtDetailComponent.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/Zbxxmx.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// Puts text, colour and position on the labels above the chart, for the bar at cursor compared
// with the bar before it. drawCaption is the entry: it first settles the cases that need no bar,
// or hands over to drawCaption2, then fills the four prices and goes on to either the header grid
// or the classic rows. Layout works from measured text, so a label's text must be set before the
// helpers place it, and a row is built by starting one label where the previous text ends. Labels
// may be missing, so most helpers accept null and the loops skip the gap; PlaceCaptionLabel needs
// a real label.
constexpr float kDateHalf = 47.5F;
// Closes at or below this count as absent, which keeps the percentage in PlaceDateTip from
// dividing by zero.
constexpr double kPresentClose = 0.00001;
constexpr float kHeaderMinX = 41;

void SetViewAlpha(tk::CView* p, double f) {
    if (p != nullptr) p->SetAlphaValue(f);
}

// Indexes 0 to 3 read straight from the table, so its order must match the period numbering. An
// index outside 0 to 6 gives an empty word, which leaves the row's first label with no width.
std::string PeriodWord(const EQimFxtView& v) {
    static const char* const kWords[] = {"5分钟", "15分钟", "30分钟", "60分钟"};
    switch (v.periodIndex) {
        case 0:
        case 1:
        case 2:
        case 3:
            return zst::FOrKey(kWords[v.periodIndex]);
        case 4:
            return zst::FOrKey(v.m_bjzflag ? "净值" : "日线");
        case 5:
            return zst::FOrKey("周线");
        case 6:
            return zst::FOrKey("月线");
        default:
            return std::string();
    }
}

std::string DateText(const EQimFxtView& v, const Analyse_Unit& bar) {
    char buf[48];
    // Periods above 3 print the stored date number as it is, so 20240315 becomes "20240315 ". The
    // others drop the year: 20240315 % 10000 is 315, which splits into month 3 and day 15 and
    // prints as "03/15". The trailing space is part of the text and so of its measured width.
    if (v.periodIndex > 3) {
        std::snprintf(buf, sizeof buf, "%i ", bar.date);
    } else {
        std::snprintf(buf, sizeof buf, "%02i/%02i %02i:%02i ", (bar.date % 10000) / 100,
                      bar.date % 100, bar.time / 3600, (bar.time % 3600) / 60);
    }
    return buf;
}

}  // namespace

// ---------------------------------------------------------------------------
// Line helpers.

bool EQimFxtView::IsNoLineType(int32_t nKind, const std::string& name) const {
    // The leading :: is needed: without it the name would resolve to this member and the call
    // would recurse without end. The same holds for GetFirstLineIndex below.
    return ::IsNoLineType(nKind, name);
}

int32_t EQimFxtView::GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom,
                                       const zb_Unit* pUnit) const {
    return ::GetFirstLineIndex(pFormula, nFrom, pUnit);
}

// Lines are counted from 0 here, but a unit holds the value of line n at position n + 1. A missing
// unit counts as having no value, so callers can pass null for an empty list.
bool EQimFxtView::IsNanZb(const zb_Unit* pUnit, int32_t nLine) {
    return pUnit == nullptr || !FxtIsValid(pUnit->GetValue(nLine + 1));
}

bool EQimFxtView::IsQhSetcode(int16_t nSetcode) {
    return nSetcode == 28 || nSetcode == 29 || nSetcode == 30 || nSetcode == 47;
}

// Builds the formula's code followed by its parameters in brackets, or the bare code when it takes
// none. With bMaRule set, "MA" loses its trailing unused periods: 5, 10, 20, 60, 0, 0 gives
// "MA(5,10,20,60)". The first parameter is printed even when no positive one follows.
std::string EQimFxtView::ZbNameText(const tag_INDEXINFO* pFormula, bool bMaRule) const {
    if (pFormula == nullptr) return std::string();
    std::string text = zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode));
    // The cap keeps the index into aPara within the array, whatever count the formula reports.
    const int32_t nParams = std::min<int32_t>(pFormula->nParaNum, kFmlMaxParams);
    if (nParams <= 0) return text;
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    const ZbxxInfo::ZbxxmxPtr pDesc =
        pZbxx ? pZbxx->getZbmxfromZbType(pFormula->nIndexNo) : nullptr;
    // The stored description's value wins; the formula's own default stands in when there is no
    // delegate, no ZbxxInfo or no description for this formula.
    auto param = [&](int32_t i) -> double {
        return pDesc ? static_cast<double>(pDesc->GetParam(i))
                     : static_cast<double>(pFormula->aPara[i].nDefault);
    };
    const bool bMa = bMaRule && text == "MA";
    text += "(";
    for (int32_t i = 0; i < nParams; ++i) {
        bool bLast = i == nParams - 1;
        // The current parameter is assumed to be the last until a later positive one is found. A
        // zero in the middle is therefore kept: 5, 0, 20 gives "MA(5,0,20)", because 20 still
        // follows the 0.
        if (bMa && !bLast) {
            bLast = true;
            for (int32_t j = i + 1; j < nParams; ++j)
                if (param(j) > 0) bLast = false;
        }
        text += HubPriceText(param(i), 0);
        if (bLast) break;
        text += ",";
    }
    text += ")";
    return text;
}

// ---------------------------------------------------------------------------
// Pieces both layouts use.

void EQimFxtView::SetLabelText(NSLabelEx* p, const std::string& text) {
    if (p != nullptr) p->setText(text);
}

void EQimFxtView::SetLabelColour(NSLabelEx* p, std::optional<tk::CColor> c) {
    if (p != nullptr) p->setTextColor(std::move(c));
}

// The colour is chosen by pointer to member, so UpDownField can name a field without touching the
// configuration. Without eGetData a value-initialised colour is used instead of reading through
// null.
std::optional<tk::CColor> EQimFxtView::CaptionColour(CaptionField f) const {
    if (!eGetData) return EQimGetData::GetNSColor(_EQIMCOLORREF{});
    return EQimGetData::GetNSColor(eGetData->Colorcfg().*f);
}

tk::CSize EQimFxtView::CaptionSize(const std::string& text, const tk::CFontDesc& font) const {
    // Empty text takes no room and is not measured, so an emptied label adds nothing to a row's
    // width.
    if (text.empty()) return {};
    return QimNSString::sizeWithMyFont(text, &font, eGetData ? eGetData->fiosversion() : 0);
}

// Returns which colour field applies, not the colour itself. Equal values take the level colour,
// and so does a NaN on either side, since both comparisons are then false.
EQimFxtView::CaptionField EQimFxtView::UpDownField(float fValue, float fRef) {
    if (fValue > fRef) return &tagEQIMCLRCFG::HQ_KPCOLOR;
    if (fValue < fRef) return &tagEQIMCLRCFG::HQ_KNCOLOR;
    return &tagEQIMCLRCFG::HQ_LEVELCOLOR;
}

// The pointer is borrowed from titleArray, which keeps ownership. An index past the end gives
// null, so callers must test it or use the null-tolerant setters.
NSLabelEx* EQimFxtView::TitleLabel(size_t i) const {
    return i < titleArray.size() ? titleArray[i].get() : nullptr;
}

// Measures the text in 10 points instead of trusting the frame's width. The result is right only
// for a label that shows its text in that size and already has its final x, so labels have to be
// placed from left to right.
float EQimFxtView::CaptionLabelEnd(const NSLabelEx& label) const {
    return static_cast<float>(label.Frame().origin.x) +
           static_cast<float>(CaptionSize(label.text(), tk::SystemFont(10)).width);
}

// Takes the vertical position and height from line and the width from the label's current text.
// Changing the text afterwards leaves the frame at the old width.
void EQimFxtView::PlaceCaptionLabel(NSLabelEx* p, float x, const tk::CRect& line) {
    const tk::CFontDesc f10 = tk::SystemFont(10);
    p->setFont(f10);
    p->setAlignment(zst::kAlignLeft);
    p->SetFrame(tk::CRect(x, line.origin.y, CaptionSize(p->text(), f10).width, line.size.height));
}

// Lays out caption and value pairs, the value touching its caption and 10 points between pairs.
// With x0 at 10, a caption 15 wide and a value 30 wide, the value starts at 25, ends at 55, and
// the next caption starts at 65. An incomplete pair is skipped and leaves no gap, because pPrev
// stays on the last pair placed.
void EQimFxtView::PlacePricePairs(float x0) {
    NSLabelEx* const values[] = {lOpen.get(), lHigh.get(), lLow.get(), lClose.get()};
    const NSLabelEx* pPrev = nullptr;
    for (size_t i = 0; i < 4; ++i) {
        NSLabelEx* pCaption = TitleLabel(i);
        NSLabelEx* pValue = values[i];
        if (pCaption == nullptr || pValue == nullptr) continue;
        const float xc = pPrev == nullptr ? x0 : CaptionLabelEnd(*pPrev) + 10;
        PlaceCaptionLabel(pCaption, xc, pCaption->Frame());
        PlaceCaptionLabel(pValue, CaptionLabelEnd(*pCaption), pCaption->Frame());
        pPrev = pValue;
    }
}

// Swaps the axis dates for the date and change labels with their box, or back again. The texts and
// frames are computed in both cases; bShow affects visibility alone.
void EQimFxtView::PlaceDateTip(const Analyse_Unit& bar, const Analyse_Unit& pre, bool bShow) {
    if (lDate) lDate->setAlpha(bShow ? 1 : 0);
    if (lZaf) lZaf->setAlpha(bShow ? 1 : 0);
    SetViewAlpha(maxDate.get(), bShow ? 0 : 1);
    SetViewAlpha(minDate.get(), bShow ? 0 : 1);
    tk::CView* pBox = ViewWithTag(kTagDateBox);
    SetViewAlpha(pBox, bShow ? 1 : 0);
    const EQimCrossView* pCross = CrossView();
    float x = pCross != nullptr ? pCross->xPos : 0;
    // Keeps the tip's centre at least 47.5 from both edges. With drawWidth 300 and the cross-hair
    // at 290, x becomes 252.5 and the date starts 205 right of the line area's edge. The left
    // limit is applied last, so it wins when the chart is narrower than 95.
    if (x > drawWidth - kDateHalf) x = drawWidth - kDateHalf;
    if (x < kDateHalf) x = kDateHalf;
    // Tested after the alpha changes, so the axis dates and the box still switch when one of the
    // two labels is missing.
    if (!lDate || !lZaf) return;
    const tk::CFontDesc f12 = tk::SystemFont(12);
    const double y = zbRect.origin.y + zbRect.size.height + 1;
    const std::string date = DateText(*this, bar);
    lDate->SetFrame(
        tk::CRect(x + kLineRect.origin.x - kDateHalf, y, CaptionSize(date, f12).width, dateHeight));
    lDate->setText(date);
    lZaf->setTextColor(CaptionColour(UpDownField(bar.closep, pre.closep)));
    std::string change;
    // A close of 11 after 10 gives (11 - 10) * 100 / 10 = 10 percent. Without a usable previous
    // close the text stays empty and the label gets zero width, so the box shrinks to the date.
    if (pre.closep > kPresentClose) {
        change =
            HubPriceText((static_cast<double>(bar.closep) - pre.closep) * 100 / pre.closep, 2) +
            "%";
    }
    // Read after the date label has its new frame, since the change label and the box are both
    // positioned from it. The change label overlaps the date's right edge by one point.
    const tk::CRect df = lDate->Frame();
    lZaf->SetFrame(tk::CRect(df.origin.x + lDate->Bounds().size.width - 1, y,
                             CaptionSize(change, f12).width, dateHeight));
    lZaf->setText(change);
    if (pBox != nullptr)
        pBox->SetFrame(tk::CRect(df.origin.x + 2, df.origin.y - 1,
                                 lDate->Bounds().size.width + lZaf->Bounds().size.width + 4,
                                 dateHeight));
}

// ---------------------------------------------------------------------------
// The pass.

void EQimFxtView::drawCaption() {
    NSLabelEx* const maLabels[] = {preMa5.get(),   preMa10.get(),  preMa20.get(), preMa60.get(),
                                   preMa120.get(), preMa240.get(), pMA5.get(),    pMA10.get(),
                                   pMA20.get(),    pMA60.get(),    pMA120.get(),  pMA240.get()};
    // 1. Captions off: only the moving-average row is emptied.
    if (m_bnotitleflag) {
        for (NSLabelEx* p : maLabels)
            SetLabelText(p, "");
        return;
    }
    const EQimCrossView* pCross = CrossView();
    const bool bCross = pCross != nullptr && pCross->showFlag;
    // The second layout takes over in the dynamic mode outside the
    // vertical layout while neither cross-hair nor drag is under way.
    if ((m_ReadNum > 0 || m_bheriflag) && !bCross && !m_bqimvertmode && m_bdynaMode &&
        !m_bdragflag) {
        // This test comes before the check for missing bars, so with m_bheriflag set drawCaption2
        // can be entered while m_ReadNum is 0.
        drawCaption2();
        return;
    }
    // 2. No bars read: the indicator pane's name alone.
    if (m_ReadNum < 1) {
        if (!prezb) return;
        // PaneFormula can do more than look up: when the pane's formula was deleted it switches
        // the pane to the breed's default. Null means that no formula could be found even then,
        // and the name and text below are empty.
        const tag_INDEXINFO* pFormula = PaneFormula(static_cast<int32_t>(EFxtPane::kBot));
        const std::string name = pFormula != nullptr
                                     ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode))
                                     : std::string();
        const std::string text = ZbNameText(pFormula, false);
        const tk::CSize sz = CaptionSize(text, tk::SystemFont(12));
        const tk::CRect f = prezb->Frame();
        // The width has a floor of kNamePad, so a short or empty name still leaves a label of
        // usable size; the height likewise does not drop below titleHeight - 2.
        prezb->SetFrame(tk::CRect(zbRect.origin.x + 5, f.origin.y,
                                  static_cast<float>(std::max<double>(kNamePad, sz.width) + 2),
                                  std::max<double>(titleHeight - 2, sz.height)));
        prezb->setText(text);
        prezb->textgs = name;
        // The bare code is stored, not the text with parameters, because PaneFormula looks the
        // formula up by this caption when its number has changed.
        m_zbcaptions[static_cast<size_t>(EFxtPane::kBot)] = name;
        // m_ReadNum can be 0 while bars are still held. A fully hidden label is then shown again;
        // one that is partly transparent keeps its alpha.
        if (prezb->AlphaValue() == 0 && !m_AnalyseData.empty()) prezb->SetAlphaValue(1);
        return;
    }
    // 3. The described bar and its predecessor.
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    // A cursor outside the bars ends the pass before any price label or pane row is touched, so
    // those keep their previous content. It also makes the casts to size_t below valid.
    if (nBars == 0 || cursor < 0 || cursor >= nBars) return;
    const Analyse_Unit bar = m_AnalyseData[static_cast<size_t>(cursor)];
    // The first bar serves as its own predecessor. Its close then takes the level colour and its
    // change comes out as zero.
    const Analyse_Unit pre = cursor > 0 ? m_AnalyseData[static_cast<size_t>(cursor - 1)] : bar;

    // 4. The detail box, away from the cursor.
    if (bCross) {
        // Centre of the described bar, counted from the leftmost bar in view. With cursor 120,
        // m_LeftNum 100, dPer 6 and m_dWidth 5 this is 20 * 6 + 2.5 = 122.5; at a drawWidth of 300
        // that is in the left half, so the box goes to rightDetailRect.
        const float x = static_cast<float>(cursor - m_LeftNum) * dPer + m_dWidth * 0.5F;
        if (auto* pDetail = dynamic_cast<DataFxtDetailComponent*>(detailView.get())) {
            pDetail->SetFrame(x > 0.5F * drawWidth ? leftDetailRect : rightDetailRect);
            pDetail->showDetail(bar, pre);
        }
    }

    // 5 to 7. Open, high, low and close; the decimals go in as precision.
    const int32_t d = HubDecimals(currInfo.dataPreMac);
    const bool bVert = m_bqimvertmode;
    // One price with its label and caption. A null pszCaption leaves the caption alone: for the
    // close it is written by whichever layout branch follows.
    struct Price {
        NSLabelEx* pValue;
        float fPrice;
        const char* pszCaption;
    };
    // The order must match captions 0 to 3 in titleArray, because the loop uses the same index for
    // both.
    const Price prices[] = {{lOpen.get(), bar.openp, "开 "},
                            {lHigh.get(), bar.highp, " 高 "},
                            {lLow.get(), bar.lowp, " 低 "},
                            {lClose.get(), bar.closep, nullptr}};
    for (size_t i = 0; i < 4; ++i) {
        const Price& p = prices[i];
        // The four prices are all coloured against the previous close, not against the bar's own
        // open.
        SetLabelColour(p.pValue, CaptionColour(UpDownField(p.fPrice, pre.closep)));
        SetLabelText(p.pValue, bVert ? std::string() : HubPriceText(p.fPrice, d));
        if (p.pszCaption != nullptr)
            SetLabelText(TitleLabel(i), bVert ? std::string() : zst::FOrKey(p.pszCaption));
    }

    // 8. The quote header, or the classic layout.
    if (m_bdynaMode && m_bzsmode) {
        // The header shows no text: the page's own quote header stands
        // alone above the chart.
        for (NSLabelEx* p : {maxDate.get(), minDate.get()})
            SetViewAlpha(p, 0);
        if (lDate) lDate->setAlpha(0);
        if (lZaf) lZaf->setAlpha(0);
        SetViewAlpha(ViewWithTag(kTagDateBox), 0);
        const auto name = CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNAMECOLOR);
        const auto num = CaptionColour(&tagEQIMCLRCFG::FULLFXT_LABELNUMCOLOR);
        NSLabelEx* t3 = TitleLabel(3);
        SetLabelText(t3, "");
        SetLabelColour(t3, name);
        SetLabelColour(lClose.get(), num);
        SetLabelText(lClose.get(), "");
        if (NSLabelEx* t18 = TitleLabel(18)) {
            t18->setTextColor(num);
            t18->setText("");
        }
        if (NSLabelEx* t6 = TitleLabel(6)) {
            t6->setText("");
            t6->setTextColor(name);
            t6->setAlignment(zst::kAlignRight);
        }
        if (NSLabelEx* t4 = TitleLabel(4)) {
            t4->setText("");
            t4->setTextColor(name);
        }
        if (NSLabelEx* t5 = TitleLabel(5)) {
            t5->setText("");
            t5->setAlignment(zst::kAlignRight);
            t5->setTextColor(num);
        }
        if (NSLabelEx* t8 = TitleLabel(8)) {
            t8->setTextColor(CaptionColour(&tagEQIMCLRCFG::FULLFXT_NAMECOLOR));
            t8->setFont(tk::SystemFont(16));
            t8->setText("");
            t8->SetFrame(tk::CRect(5, 3, 5, 21));
        }
        if (NSLabelEx* t9 = TitleLabel(9)) {
            t9->setText("");
            t9->setTextColor(CaptionColour(&tagEQIMCLRCFG::FULLFXT_CODECOLOR));
            t9->setFont(tk::SystemFont(16));
            t9->SetFrame(tk::CRect(5, 20, 5, 16));
        }
        for (int32_t k : {3, 2, 1, 5, 4, 0})
            SetViewAlpha(ViewWithTag(kTagBadge + k), 0);
        // The flag passed to the colour lookup: 0 when the close rose, 3 when it fell, 2 when it
        // is unchanged.
        const int32_t nFlag = bar.closep > pre.closep ? 0 : bar.closep < pre.closep ? 3 : 2;
        const std::optional<tk::CColor> price =
            m_ColourInfo ? m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", nFlag) : std::nullopt;
        if (NSLabelEx* t10 = TitleLabel(10)) {
            t10->setTextColor(price);
            t10->setText("");
            t10->SetFrame(tk::CRect(26, 3, 0, 2 * titleHeight));
        }
        // Lifts label 16 by one point when the price fell: with titleHeight 14 its y is 20 instead
        // of 21.
        const double fFell = bar.closep < pre.closep ? 1 : 0;
        const std::pair<size_t, tk::CRect> moves[] = {
            {14, tk::CRect(31, 2, 5, titleHeight)},
            {15, tk::CRect(31, titleHeight + 5, 5, titleHeight)},
            {16, tk::CRect(10, titleHeight + 7 - fFell, 0, titleHeight)}};
        // Labels 14, 15 and 16 take their colour from label 10 as it reads back, passed on from
        // one to the next. This has to come after label 10 was coloured; a missing label in
        // between is skipped without breaking the chain.
        std::optional<tk::CColor> carried =
            TitleLabel(10) ? TitleLabel(10)->getTextColor() : std::optional<tk::CColor>();
        for (const auto& [i, r] : moves) {
            NSLabelEx* p = TitleLabel(i);
            if (p == nullptr) continue;
            p->setTextColor(carried);
            carried = p->getTextColor();
            p->setText("");
            p->setFont(tk::SystemFont(i == 16 ? 13 : 14));
            p->SetFrame(r);
        }
        if (NSLabelEx* t11 = TitleLabel(11)) {
            t11->setTextColor(CaptionColour(&tagEQIMCLRCFG::HQ_TIMECOLOR2));
            t11->setText("");
            t11->SetAlphaValue(1);
            t11->setFont(tk::SystemFont(9));
            t11->setAlignment(zst::kAlignCentre);
            t11->SetFrame(tk::CRect(viewWidth - 89, 2 * titleHeight + 9, 0, m_jiajianheight - 3));
        }
        // The value grid, right to left: A (amount over volume), B (high
        // over low), C (close over open); a column whose lower caption
        // starts left of 41 is hidden.
        const float R = std::min(
            viewWidth - 89, static_cast<float>(kLineRect.origin.x + kLineRect.size.width) - 12);
        // Two values over each other with their captions to the left. bOwnAlpha selects which of
        // the two alpha setters shows or hides the column.
        struct Column {
            NSLabelEx* pUpperValue;
            NSLabelEx* pLowerValue;
            NSLabelEx* pUpperCaption;
            NSLabelEx* pLowerCaption;
            bool bOwnAlpha;
        };
        const Column columns[] = {
            {TitleLabel(18), TitleLabel(5), TitleLabel(6), TitleLabel(4), true},
            {lHigh.get(), lLow.get(), TitleLabel(1), TitleLabel(2), false},
            {lClose.get(), lOpen.get(), TitleLabel(3), TitleLabel(0), false}};
        const tk::CFontDesc f10 = tk::SystemFont(10);
        float right = R;
        // right is the edge the current column ends at. With right at 300, values up to 40 wide
        // and captions up to 12 wide, values start at 260, captions at 248, and the next column
        // ends at 238. A column with no text has no width but still uses up the gap of 10.
        for (const Column& c : columns) {
            float fColumnLeft = right;
            float fLowerCaptionX = right;
            float fValueWidth = 0;
            for (NSLabelEx* p : {c.pUpperValue, c.pLowerValue})
                if (p != nullptr)
                    fValueWidth = std::max(fValueWidth,
                                           static_cast<float>(CaptionSize(p->text(), f10).width));
            float fCaptionWidth = 0;
            for (NSLabelEx* p : {c.pUpperCaption, c.pLowerCaption})
                if (p != nullptr)
                    fCaptionWidth = std::max(fCaptionWidth,
                                             static_cast<float>(CaptionSize(p->text(), f10).width));
            const float xValue = right - fValueWidth;
            const float xCaption = xValue - fCaptionWidth;
            fColumnLeft = xCaption;
            fLowerCaptionX = xCaption;
            int32_t nRow = 0;
            for (NSLabelEx* p : {c.pUpperValue, c.pLowerValue}) {
                // nRow advances before the null test, so a missing upper label does not move the
                // lower one up from 18 to 2.
                const double y = nRow++ == 0 ? 2 : 18;
                if (p == nullptr) continue;
                p->setFont(f10);
                p->setAlignment(zst::kAlignRight);
                p->SetFrame(tk::CRect(xValue, y, CaptionSize(p->text(), f10).width, 16));
            }
            nRow = 0;
            for (NSLabelEx* p : {c.pUpperCaption, c.pLowerCaption}) {
                const double y = nRow++ == 0 ? 2 : 18;
                if (p == nullptr) continue;
                p->setFont(f10);
                p->setAlignment(zst::kAlignRight);
                p->SetFrame(tk::CRect(xCaption, y, CaptionSize(p->text(), f10).width, 16));
            }
            // Once one column fails this test, those further left fail too, because right keeps
            // moving left even past a hidden column.
            const bool bShown = fLowerCaptionX >= kHeaderMinX;
            for (NSLabelEx* p : {c.pUpperValue, c.pLowerValue, c.pUpperCaption, c.pLowerCaption}) {
                if (p == nullptr) continue;
                if (c.bOwnAlpha)
                    p->setAlpha(bShown ? 1 : 0);
                else
                    p->SetAlphaValue(bShown ? 1 : 0);
            }
            right = fColumnLeft - 10;
        }
    } else {
        // The price table left this caption out, and it must be set before PlacePricePairs
        // measures it.
        SetLabelText(TitleLabel(3), " 收 ");
        // 8.2 The date and change boxes stand in for the axis dates while
        // the cross-hair shows.
        PlaceDateTip(bar, pre, bCross);

        // The moving-average row: the period word and the first four line
        // values of the main chart's indicator under the periods of "MA".
        SetLabelText(preMa5.get(), PeriodWord(*this));
        const tag_INDEXINFO* pMa =
            m_tcalc != nullptr ? m_tcalc->FindFormula(kFmlGroupIndicator, "MA") : nullptr;
        // Stays 0 when there is no calculator or no "MA" formula, which skips both the filling and
        // the placing of the four value labels.
        const int32_t nMaParams =
            pMa != nullptr ? std::min<int32_t>(pMa->nParaNum, kFmlMaxParams) : 0;
        NSLabelEx* const maValues[] = {pMA5.get(), pMA10.get(), pMA20.get(), pMA60.get()};
        if (nMaParams > 0) {
            std::shared_ptr<ZbxxInfo> pZbxx =
                m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
            const ZbxxInfo::ZbxxmxPtr pDesc =
                pZbxx ? pZbxx->getZbmxfromZbType(pMa->nIndexNo) : nullptr;
            // The unit list may be shorter than the bars, so the index is held at its last unit.
            // cursor was checked to be non-negative above, which the cast relies on.
            const zb_Unit* pUnit =
                m_ZbDataTop.empty()
                    ? nullptr
                    : &m_ZbDataTop[std::min(static_cast<size_t>(cursor), m_ZbDataTop.size() - 1)];
            for (int32_t i = 0; i < std::min(nMaParams, 4); ++i) {
                const int32_t nPeriod =
                    pDesc ? pDesc->GetParam(i) : static_cast<int32_t>(pMa->aPara[i].nDefault);
                // An absent value is shown as 0 instead of leaving the label blank. With period 5,
                // a value of 12.34 and two decimals the label reads "MA5 12.34".
                const float v = IsNanZb(pUnit, i) ? 0.0F : pUnit->GetValue(i + 1);
                SetLabelText(maValues[i],
                             "MA" + std::to_string(nPeriod) + " " + HubPriceText(v, d));
            }
        }
        // Every label of the row as wide as its text in 10 points, left to
        // right from the main pane's left edge.
        const float x0 = static_cast<float>(kLineRect.origin.x);
        PlacePricePairs(x0);
        if (preMa5) {
            // The period word fixes the line: the values after it take its y and height and follow
            // with gaps of 10. If the word is empty, the first value starts at x0 + 10.
            PlaceCaptionLabel(preMa5.get(), x0, preMa5->Frame());
            const NSLabelEx* pPrev = preMa5.get();
            for (int32_t i = 0; i < std::min(nMaParams, 4); ++i) {
                NSLabelEx* p = maValues[i];
                if (p == nullptr) continue;
                PlaceCaptionLabel(p, CaptionLabelEnd(*pPrev) + 10, preMa5->Frame());
                pPrev = p;
            }
        }
    }

    // The pane rows, then the main chart's indicator row.
    DrawZbCaptionRows();
    // The row calls here follow both the header and the classic branch; a pass that returned early
    // above does not reach them.
    DrawVolCaptionRow();
    DrawMainZbCaptionRow();
}
