// The caption rows of the panes: the indicator pane and sub-panes 3 to 5,
// the volume pane and, in the vertical layout, the main chart's indicator.
// A row is a name label with the indicator's name and parameters and up to
// sixteen value labels, one per captioned line of the described bar, each
// in the line's colour. The pane's formula comes from the one resolver the
// computation uses (PaneFormula), so a row never names another formula
// than the pane draws.
#include <algorithm>
#include <string>

#include "formula/FormulaTypes.h"
#include "platform/ui/Font.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// Lays out and fills the caption labels in three passes: DrawZbCaptionRows, DrawVolCaptionRow and
// DrawMainZbCaptionRow. Each pass packs labels, data list, left start and right limit into a Row
// for FillRow, which resolves the formula, sets the name label and hands the rest to
// FillCaptionValues. That method chains the value labels from left to right, so the name label's
// frame must be set before it runs. The described bar follows the view's cursor, and the formula's
// code name is kept in textgs and m_zbcaptions.
constexpr double kGap = 5;
// A pane whose height is not above this counts as collapsed, so a tiny rounding remainder does not
// show a row.
constexpr double kRowShown = 0.0001;
constexpr int32_t kRowDecimals = 2;

using Labels = std::array<tk::TRef<NSLabelEx>, 16>;

// Holds borrowed pointers for one FillRow call and owns nothing. pName is used unchecked there, so
// callers test it for null first.
struct Row {
    NSLabelEx* pName;
    Labels* pValues;
    EFxtPane ePane;
    const std::vector<zb_Unit>* pList;
    double fNameX;
    double fRight;  // value labels past it are emptied
};

int32_t PaneIndex(const EQimFxtView& v, EFxtPane ePane) {
    switch (ePane) {
        case EFxtPane::kTop:
            return v.m_ntopzbindex;
        case EFxtPane::kMid:
            return v.m_nmidzbindex;
        case EFxtPane::kBot:
            return v.m_nbotzbindex;
        case EFxtPane::kF3:
            return v.m_nf3zbindex;
        case EFxtPane::kF4:
            return v.m_nf4zbindex;
        case EFxtPane::kF5:
            return v.m_nf5zbindex;
    }
    return -1;
}

// The bar record at the cursor, or the last one of a shorter list.
const zb_Unit* UnitAt(const std::vector<zb_Unit>& list, int32_t nCursor) {
    if (list.empty()) return nullptr;
    // A negative cursor becomes 0 before the cast, which would otherwise turn it into a huge
    // index. With 3 units, cursor -1 gives unit 0 and cursor 7 gives unit 2.
    const size_t n = static_cast<size_t>(std::max(nCursor, 0));
    return &list[std::min(n, list.size() - 1)];
}

// The name label's text and textgs (the code name the pane resolves by).
void SetName(EQimFxtView& v, const Row& r, const tag_INDEXINFO* pFormula, const std::string& text,
             const tk::CRect& frame) {
    // Without a formula the name is empty, and storing it clears the code name left from the
    // formula shown before.
    const std::string name = pFormula != nullptr
                                 ? zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode))
                                 : std::string();
    r.pName->SetFrame(frame);
    r.pName->setText(text);
    r.pName->textgs = name;
    // The pane's enum value is the index here, so a new pane needs a slot in m_zbcaptions as well.
    v.m_zbcaptions[static_cast<size_t>(r.ePane)] = name;
}

// Fills one row of the indicator or volume pane (bMain: the main chart's
// row with its own differences).
void FillRow(EQimFxtView& v, const Row& r, bool bMain) {
    const tag_INDEXINFO* pFormula = v.PaneFormula(static_cast<int32_t>(r.ePane));
    const std::string text = v.ZbNameText(pFormula, bMain);
    const tk::CFontDesc f12 = tk::SystemFont(12);
    const tk::CRect nf = r.pName->Frame();
    const float tH = v.titleHeight;
    if (bMain) {
        // The main row is measured in the label's own font, with size 12 as the fallback; the
        // other rows are measured in size 12.
        const tk::CFontDesc own = r.pName->font().value_or(f12);
        const double w = v.CaptionSize(text, own).width;
        SetName(v, r, pFormula, text,
                tk::CRect(r.fNameX, nf.origin.y, static_cast<float>(std::max(kNamePad, w) + 2),
                          nf.size.height));
        r.pName->setAlpha(1);
    } else {
        const tk::CSize sz = v.CaptionSize(text, f12);
        SetName(
            v, r, pFormula, text,
            tk::CRect(r.fNameX, nf.origin.y, static_cast<float>(std::max(kNamePad, sz.width) + 2),
                      std::max<double>(tH - 2, sz.height)));
        // Only a fully hidden name is raised to 1. It stays hidden while there are no bars, and in
        // the volume pane also while that pane has no height.
        const bool bVolRow = r.ePane == EFxtPane::kMid;
        if (r.pName->Alpha() == 0 && !v.m_AnalyseData.empty() &&
            (!bVolRow || v.volRect.size.height > kRowShown))
            r.pName->setAlpha(1);
    }
    // FillCaptionValues reads the formula without a null test, so the row ends here with its value
    // labels cleared.
    if (pFormula == nullptr) {
        ClearValues(*r.pValues);
        return;
    }

    const bool bLaytx = v.m_custom && v.m_custom->m_bzblaytx() != 0;
    EQimFxtView::CaptionRowValues values;
    values.pFormula = pFormula;
    values.pValues = r.pValues;
    values.pName = r.pName;
    // Null for an empty list; FillCaptionValues reads a value from it only after IsNanZb has
    // reported that the line has one.
    values.pUnit = UnitAt(*r.pList, v.cursor);
    // With the setting on, the line search begins beyond the last line: a formula of 3 lines
    // starts at 4, while its indexes end at 2.
    values.nStart = bLaytx ? static_cast<int32_t>(pFormula->nLineNum) + 1 : 0;
    // Decided by the indicator shown, not by the pane, so the volume indicator gets volume
    // formatting in whichever pane holds it.
    values.bVolume = PaneIndex(v, r.ePane) == v.m_nvolzbindex;
    values.bMain = bMain;
    values.fRight = r.fRight;
    v.FillCaptionValues(values);
}

}  // namespace

// Returns at the first label that qualifies, so the order of the list decides, not which label is
// leftmost. A label at x 300 gives 295; with none shown the limit is the right edge of kLineRect.
float EQimFxtView::MainRowRight(bool bChipOnly, bool bStoredAlpha) const {
    for (NSLabelEx* p :
         {m_zsnameLabel.get(), m_laylabel.get(), m_fqlabel.get(), m_chiplabel.get()}) {
        if (p == nullptr || (bChipOnly && p != m_chiplabel.get())) continue;
        // Only an alpha of exactly 1 counts, so a half-transparent label does not shorten the row.
        if ((bStoredAlpha ? p->Alpha() : p->AlphaValue()) != 1) continue;
        if (p == m_zsnameLabel.get() && p->text().empty()) continue;
        return static_cast<float>(p->Frame().origin.x) - 5;
    }
    return static_cast<float>(kLineRect.origin.x + kLineRect.size.width);
}

// The pointer leads into the caller's list and is valid only until that list changes.
const zb_Unit* EQimFxtView::CaptionUnit(const std::vector<zb_Unit>& list) const {
    return UnitAt(list, cursor);
}

void EQimFxtView::FillCaptionValues(const CaptionRowValues& r) {
    const tag_INDEXINFO* pFormula = r.pFormula;
    // Volume rows: values in volume units, whole, without line names.
    float fDivisor = 1;
    if (r.bVolume) {
        // The unit follows m_MaxVol rather than the described bar, so it does not change as the
        // cursor moves. GetVolUnit must come first, as fVolUnit is read right after it.
        GetVolUnit(m_MaxVol);
        fDivisor = fVolUnit;
    }
    const int32_t nDecimals = r.bVolume ? 0 : kRowDecimals;
    const zb_Unit* pUnit = r.pUnit;
    // Indexes below nLines are used on aLine, so the count is capped at kFmlMaxLines.
    const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    const bool bMain = r.bMain;
    const bool bMa = bMain && zst::EngineText(pFormula->acCode, sizeof(pFormula->acCode)) == "MA";
    const bool bThree = bMain && m_custom && m_custom->m_bjjzq_maxsflag_3() != 0 &&
                        currInfo.xsflag >= 3 && IsJjzqflag();
    const tk::CFontDesc f12 = tk::SystemFont(12);
    const float tH = titleHeight;
    const tk::CRect nameFrame = r.pName->Frame();

    int32_t idx = r.nStart;
    const NSLabelEx* pPrev = r.pName;
    for (size_t k = 0; k < r.pValues->size(); ++k) {
        NSLabelEx* p = (*r.pValues)[k].get();
        // The first missing label ends the row, so labels have to be filled from the front of the
        // array.
        if (p == nullptr) break;
        if (r.bEveryLine)
            idx = static_cast<int32_t>(k);
        else
            idx = GetFirstLineIndex(pFormula, k == 0 ? idx : idx + 1, pUnit);
        const bool bLine = idx < nLines;
        // The main row does not stop here: its labels without a line go on with an empty value and
        // are still placed.
        if (!bLine && !bMain) {
            // Every later label finds no line either.
            p->setText("");
            continue;
        }
        std::string value;
        if (bLine) {
            const std::string name =
                r.bVolume || bMa ? std::string()
                                 : zst::EngineText(pFormula->aLine[idx].acName, kFmlNameBytes);
            // A line without a value shows its name and a dash, as in "DIF -", but stays blank in
            // the main row and in every-line rows.
            if (IsNanZb(pUnit, idx)) {
                value = bMain || r.bEveryLine ? std::string() : name + " -";
            } else {
                const float fValue = pUnit->GetValue(idx + 1) / fDivisor;
                const std::string period = r.bBrkfMa ? MaPeriodText(pFormula, idx, k == 0) : "";
                value = period.empty()
                            ? name + " " + HubPriceText(fValue, bThree && bMa ? 3 : nDecimals)
                            : period + HubPriceText(fValue, kRowDecimals);
            }
            p->setTextColor(GetLineColor(pFormula, idx, k == 0 ? 0 : (r.bVolume ? 1 : 0)));
        }
        const tk::CSize sz = CaptionSize(value, f12);
        const tk::CRect pf = pPrev->Frame();
        // Each label starts 5 points after the previous one: a label at 100 with width 40 puts the
        // next at 145.
        double x = pf.origin.x + pPrev->Bounds().size.width + kGap;
        if (k == 0 && r.fFirstX) x = *r.fFirstX;
        if (bMain && k == 0) x = static_cast<float>(x);
        const double h = bMain ? nameFrame.size.height : std::max<double>(tH - 2, sz.height);
        p->SetFrame(tk::CRect(x, nameFrame.origin.y, sz.width, h));
        const tk::CRect f = p->Frame();
        // A label crossing the limit loses its text but keeps its frame, which pushes the later
        // ones past the limit too. With x 280, width 30 and limit 300, the end at 310 empties it.
        p->setText(static_cast<float>(f.origin.x + f.size.width) > static_cast<float>(r.fRight)
                       ? std::string()
                       : value);
        pPrev = p;
    }
}

namespace {

// Alpha 0 is also the state from which FillRow shows the name again.
void ClearRow(NSLabelEx* pName, Labels& values) {
    if (pName != nullptr) {
        pName->setAlpha(0);
        pName->setText("");
    }
    ClearValues(values);
}

}  // namespace

void EQimFxtView::DrawZbCaptionRows() {
    const double R = kLineRect.origin.x + kLineRect.size.width;
    struct Pane {
        NSLabelEx* pName;
        Labels* pValues;
        EFxtPane ePane;
        const tk::CRect* pRect;
        const std::vector<zb_Unit>* pList;
        int32_t nNeed;  // m_nftnum at least this in the vertical layout
    };
    // The indicator pane must stay first: outside the vertical layout the loop ends at the first
    // sub-pane.
    const Pane panes[] = {{prezb.get(), &zbs, EFxtPane::kBot, &zbRect, &m_ZbData, 2},
                          {prezbf3.get(), &zbf3s, EFxtPane::kF3, &zbf3Rect, &m_ZbDataf3, 3},
                          {prezbf4.get(), &zbf4s, EFxtPane::kF4, &zbf4Rect, &m_ZbDataf4, 4},
                          {prezbf5.get(), &zbf5s, EFxtPane::kF5, &zbf5Rect, &m_ZbDataf5, 5}};
    for (const Pane& p : panes) {
        const bool bSub = p.ePane != EFxtPane::kBot;
        // Outside the vertical layout the sub-pane rows are left alone.
        if (bSub && !m_bqimvertmode) break;
        if (p.pName == nullptr) continue;
        // In the vertical layout with m_nftnum 3, the indicator pane and, if it has height,
        // sub-pane 3 are filled, while 4 and 5 are cleared.
        const bool bFill = bSub ? p.pRect->size.height > kRowShown && m_nftnum >= p.nNeed
                                : !m_bqimvertmode || m_nftnum >= p.nNeed;
        if (!bFill) {
            ClearRow(p.pName, *p.pValues);
            continue;
        }
        FillRow(*this, {p.pName, p.pValues, p.ePane, p.pList, p.pRect->origin.x + 5, R}, false);
    }
}

void EQimFxtView::ClearVolCaption() {
    if (!prevol) return;
    // The name goes too: a later pass finds the pane by its number only.
    prevol->setText("");
    prevol->textgs.clear();
    m_zbcaptions[static_cast<size_t>(EFxtPane::kMid)].clear();
    ClearValues(vols);
}

void EQimFxtView::DrawVolCaptionRow() {
    if (!prevol) return;
    // The row is cleared, not just skipped, so no text from an earlier pass remains.
    if (m_btwomode || m_bhideftflag) {
        ClearVolCaption();
        return;
    }
    const double x = IsHavePrview2() ? GetKLineDateLeft2() : volRect.origin.x + 5;
    FillRow(*this,
            {prevol.get(), &vols, EFxtPane::kMid, &m_ZbDataMid, static_cast<float>(x),
             volRect.origin.x + volRect.size.width},
            false);
}

void EQimFxtView::DrawMainZbCaptionRow() {
    if (!m_bqimvertmode || !mainzb) return;
    for (NSLabelEx* p :
         {preMa5.get(), preMa10.get(), preMa20.get(), preMa60.get(), preMa120.get(), preMa240.get(),
          pMA5.get(), pMA10.get(), pMA20.get(), pMA60.get(), pMA120.get(), pMA240.get()})
        if (p != nullptr) p->setText("");
    // The row ends 5 points before the first function label shown.
    const double R = MainRowRight(false, false);
    FillRow(*this,
            {mainzb.get(), &mainzbs, EFxtPane::kTop, &m_ZbDataTop,
             static_cast<float>(kLineRect.origin.x + 5), R},
            true);
}
