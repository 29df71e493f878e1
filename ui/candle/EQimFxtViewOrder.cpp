// The stacking of the chart view's sub-views (with the opacity of the
// adjustment, overlay, name and expansion labels on the way) and the bar
// count after a period, security or layout change.
#include <string>

#include "platform/ui/Font.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

constexpr int32_t kMaxDefaultBars = 200;

}  // namespace

void EQimFxtView::BringSubViews() {
    // Called in every drawing pass: an order that comes back as it was
    // asks for no new frame.
    tk::CSubviewOrderScope run(*this);
    auto front = [this](tk::CView* p) { QimNSViewEx::bringSubviewToFront(*this, p); };
    auto opacity = [](tk::CView* p, float f) {
        if (p != nullptr) p->SetAlphaValue(f);
    };
    const bool bBars = !m_AnalyseData.empty();
    const bool bInfo = currInfo.gpcode.has_value() && !currInfo.gpcode->empty();
    const CustomSetting* pSet = m_custom.get();
    const bool bLayGn = pSet != nullptr && pSet->blayzs_gnflag() != 0;
    const bool bAutoLay = pSet != nullptr && pSet->m_nautolayType_fxt() != 0;

    // 0. The title row's amount and volume values, under all that follows.
    // The caption pass that fills them leaves the order alone: had it
    // brought them to the front, every pass would put the cross-hair back
    // above them and repaint the whole chart for a move of the cursor.
    for (size_t n : {size_t{18}, size_t{5}})
        if (NSLabelEx* p = TitleLabel(n)) front(p);
    // 1. The middle period bar and what rides on it.
    if (m_bvert_midzq) {
        front(m_zqsegment.get());
        if (m_zqlabel && m_zqlabel->alpha() == 1) {
            front(m_zqlabel.get());
            if (tk::CView* pTria = m_zqlabel->ViewWithTag(kTagZqTriangle))
                QimNSViewEx::bringSubviewToFront(*m_zqlabel, pTria);
        }
        if (paddview && paddview->alpha() == 1) {
            front(ViewWithTag(kTagAddLabel));
            front(paddview.get());
        }
        if (psubview && psubview->alpha() == 1) {
            front(ViewWithTag(kTagSubLabel));
            front(psubview.get());
        }
    }
    // 2. The adjustment label.
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(currInfo.setcode));
    const bool bFq = IsFqPeriod() && (nType == 100 || nType == 101 || nType == 103) && bInfo &&
                     !currInfo.zsflag && IsFqLb();
    if (bFq && bBars) {
        opacity(m_fqlabelBack.get(), 1);
        front(m_fqlabelBack.get());
        opacity(m_fqlabel.get(), 1);
        front(m_fqlabel.get());
    } else {
        opacity(m_fqlabelBack.get(), 0);
        opacity(m_fqlabel.get(), 0);
    }
    // 3. The overlay labels.
    if (IsLayPeriod() && bBars && bLayGn && IsRightLay2()) {
        for (NSLabelEx* p : {m_laylabelBack.get(), m_laylabel.get()}) {
            opacity(p, 1);
            front(p);
        }
        const bool bName = bAutoLay && !currInfo.zsname_fxt.value_or("").empty();
        for (NSLabelEx* p : {m_zsnamelabelBack.get(), m_zsnameLabel.get()}) {
            opacity(p, bName ? 1 : 0);
            if (bName) front(p);
        }
    } else {
        for (NSLabelEx* p :
             {m_laylabelBack.get(), m_laylabel.get(), m_zsnamelabelBack.get(), m_zsnameLabel.get()})
            opacity(p, 0);
    }
    // 4. The expansion label has no text in the vertical layout.
    if (m_bqimvertmode && m_hplabel) {
        m_hplabel->setFont(tk::SystemFont(kHpFont));
        m_hplabel->SetFrame(tk::CRect());
        m_hplabel->SetAlphaValue(0);
    }
    // 5. The information row's values.
    front(lOpen.get());
    front(lClose.get());
    if (lLow && !lLow->text().empty()) front(lLow.get());
    if (lHigh && !lHigh->text().empty()) front(lHigh.get());
    // 6. The chip label.
    if (pSet != nullptr && pSet->bmobilechip_gnflag() != 0 && m_bggflag && bInfo &&
        !m_bjyanalyseflag)
        front(m_chiplabel.get());
    // 7, 8. Axis labels and the price marks.
    for (const tk::TRef<NSLabelEx>& p : axisArray)
        front(p.get());
    front(ViewWithTag(kTagHigh));
    front(ViewWithTag(kTagLow));
    // 9, 10. The adjustment and overlay labels above those.
    if (IsFqPeriod() && m_fqlabel && m_fqlabel->AlphaValue() == 1) {
        front(m_fqlabelBack.get());
        front(m_fqlabel.get());
    }
    if (IsLayPeriod() && m_laylabel && m_laylabel->alpha() == 1 && bLayGn) {
        front(m_laylabelBack.get());
        front(m_laylabel.get());
        if (bAutoLay) {
            front(m_zsnamelabelBack.get());
            front(m_zsnameLabel.get());
        }
    }
    // 11. The cross-hair window above all while shown, else below all.
    if (EQimCrossView* pCross = CrossView()) {
        if (pCross->showFlag)
            front(pCross);
        else
            QimNSViewEx::sendSubviewToBack(*this, pCross);
    }
}

void EQimFxtView::ResetDrawNum() {
    drawIndex = 3;
    int32_t nDefault = std::stoi(drawNumArray[static_cast<size_t>(drawIndex)]);
    CustomSetting* pSet = m_custom.get();
    if (pSet != nullptr && pSet->m_bsaveknumflag() != 0) {
        if (pSet->m_nklinenum() != -1) {
            m_DrawNum = std::max(pSet->m_nklinenum(), kMinKeptBars);
        } else {
            const int32_t nConf = pSet->nklinedefdrawnum();
            if (nConf >= kMinKeptBars && nConf <= kMaxDefaultBars) nDefault = nConf;
            m_DrawNum = nDefault;
            pSet->setM_nklinenum(nDefault);
        }
    } else {
        m_DrawNum = nDefault;
        if (pSet != nullptr) pSet->setM_nklinenum(nDefault);
    }
    ResetFlags();
}
