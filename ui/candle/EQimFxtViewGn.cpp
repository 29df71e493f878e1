// The chart view's function buttons and labels shown or hidden for the
// layout, period, security and settings; the chip label's image; the
// colour-scheme refresh and leaving full screen. The buttons and labels
// are made by the chart's construction: those not made yet are skipped.
#include <algorithm>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/NSLabel.h"

namespace {

// The chip label's image view.
constexpr int kChipImageTag = 6740;

template <class V>
void Show(const tk::TRef<V>& pView, bool bShow) {
    if (!pView) return;
    pView->SetAlphaValue(bShow ? 1.0 : 0.0);
    if (bShow)
        if (tk::CView* pSuper = pView->Superview()) pSuper->BringSubviewToFront(pView.get());
}

}  // namespace

bool EQimFxtView::IsFqLb() const {
    // The classes with ex-rights events; an exchange fund only while its
    // prices are not shown as net values.
    if (m_gglb == "JYSJJ") return !m_bjzflag;
    return zst::IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB", "HKGG", "SBGG", "FUND", "BFUND",
                                 "SMFUND", "QSFUND", "QSBFUND", "MGGG", "SIMPLEMG"});
}

void EQimFxtView::ProcessGnBtn() {
    TK_CHECK_MAIN_THREAD();
    const bool bHasBars = !m_AnalyseData.empty();
    // 1.
    {
        const auto* pHp = dynamic_cast<const QimLabelBase*>(m_hplabel.get());
        Show(m_hplabel, m_bqimvertmode && bHasBars && pHp != nullptr && !pHp->text().empty());
    }
    // 2.
    if (!m_bdynaMode) {
        hidegnbut();
    } else {
        Show(zbButton, m_bhaszbbut);
        if (IsFqPeriod()) {
            const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(m_nsetcode));
            const bool bFq = (nType == 100 || nType == 101 || nType == 103) && !currInfo.zsflag &&
                             IsFqLb() && bHasBars;
            Show(m_fqlabelBack, bFq);
            Show(m_fqlabel, bFq);
            Show(fqButton, false);
            Show(hisButton, m_bhashisbut);
        } else {
            Show(fqButton, false);
            Show(hisButton, false);
        }
        Show(periodButton, m_bhasperiodbut);
        Show(zstButton, m_bhaszstbut);
    }
    // 3.
    const bool bSnapshot = currInfo.gpcode.has_value() && !currInfo.gpcode->empty();
    Show(m_chiplabel, m_custom && m_custom->bmobilechip_gnflag() != 0 && m_bggflag && bHasBars &&
                          !m_bjyanalyseflag && bSnapshot);
    // 4.
    if (IsLayPeriod() && IsRightLay2() && bHasBars && m_custom && m_custom->blayzs_gnflag() != 0) {
        Show(m_laylabelBack, true);
        Show(m_laylabel, true);
        const bool bName =
            m_custom->m_nautolayType_fxt() != 0 && !currInfo.zsname_fxt.value_or("").empty();
        Show(m_zsnamelabelBack, bName);
        Show(m_zsnameLabel, bName);
    } else {
        for (const auto* p : {&m_laylabelBack, &m_laylabel, &m_zsnamelabelBack, &m_zsnameLabel})
            Show(*p, false);
    }
}

void EQimFxtView::OnCmfbImage() {
    if (!m_chiplabel) return;
    auto* pImage = dynamic_cast<tk::CImageView*>(m_chiplabel->ViewWithTag(kChipImageTag));
    if (pImage == nullptr) return;
    // A missing image leaves the view empty.
    tk::TRef<tk::CImage> img;
    if (m_SDKDelegate != nullptr)
        img =
            m_SDKDelegate->GetQimSkinImg2("QimCore", m_bmobilechipflag ? "chip_hide" : "chip_show");
    pImage->SetImage(img.get());
}

void EQimFxtView::DropChartImage() {
    TK_CHECK_MAIN_THREAD();
    if (drawView) drawView->SetNeedsDisplay();
}

void EQimFxtView::ReinitWithBackColor() {
    TK_CHECK_MAIN_THREAD();
    DropChartImage();
    SetBackgroundColor(tk::CColor::Clear());
    RelayoutLabel();
    // The period bar and the function labels were coloured once, when
    // made; left alone they keep the old scheme over the new background.
    RecolourFunctionLabels();
    OnCmfbImage();
    ReloadArrowImages();
    if (m_zqsegment) m_zqsegment->changeScheme();
    ResetZqSegment();
    calIt();
    BringSubViews();
    ScheduleDisplay11();
}

void EQimFxtView::OnExitFullScreen() {
    TK_CHECK_MAIN_THREAD();
    ResetQjtj();
    CloseFxtCrosss();
    dismissAllPopTipViews();
    // No cached image on this view.
    const CustomSetting* pSet = m_custom.get();
    drawIndex = pSet != nullptr && pSet->bbrkfflag() != 0 && m_btwomode ? 3 : 2;
    const int32_t nKept = pSet != nullptr ? pSet->m_nklinenum() : -1;
    if (pSet != nullptr && nKept != -1 && pSet->m_bsaveknumflag() != 0) {
        m_DrawNum = std::max(kMinKeptBars, nKept);
    } else {
        m_DrawNum = std::stoi(drawNumArray[static_cast<size_t>(drawIndex)]);
        if (m_custom) m_custom->setM_nklinenum(m_DrawNum);
    }
    isZoom = 0;
    m_LeftNum = 0;
    if (m_delegate != nullptr) m_delegate->OnFxtDoubleClick();
}
