// The chart view's function labels beside the caption rows (the chip,
// overlay, index-name and rights-adjustment labels) placed for the layout;
// the adjustment and chip clicks; the zoom buttons of the middle period
// bar; the small click handlers; hiding the indicator sub-panes.
#include <algorithm>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/ui/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// The right-hand slot and the labels' width.
constexpr float kSlot = 55;
constexpr float kChipImageInset = 3;
// A label's click companion is this high, centred on it.
constexpr float kCompanionHeight = 40;
constexpr float kClassicFont = 11;
constexpr size_t kFontAxis = 4;
constexpr int32_t kDayBarsCode = 1004;
// The buttons' distances from the plus button and from the right edge.
constexpr float kSubGap = 29;
constexpr float kAddInset = 13;
constexpr int32_t kDefaultSubPanes = 2;
// Upper bound for the stored pane count in HideFtFlag; HisZstTop goes through the same number of
// sub-pane rectangles.
constexpr int32_t kMaxSubPanes = 5;

float Right(const tk::CRect& r) {
    return static_cast<float>(r.origin.x + r.size.width);
}

// Clears the frame as well as the opacity, so a hidden label keeps no area to click.
// ProcessFqLabel later reads the chip label's opacity to learn whether it is shown.
void Hide(tk::CView* p) {
    if (p == nullptr) return;
    p->SetAlpha(0);
    p->SetFrame(tk::CRect());
}

// The 40-high click companion centred on a label of the classic layout.
tk::CRect CompanionFrame(const tk::CRect& label) {
    // A label at y 100 with height 20 gets a companion from y 90 to 130, which keeps the centre at
    // 110.
    return tk::CRect(label.origin.x, label.origin.y - (kCompanionHeight - label.size.height) / 2,
                     label.size.width, kCompanionHeight);
}

}  // namespace

// Both the group in m_gglb and the set code must match. Without an application delegate the set
// code is put to QimQuoteHosts instead.
bool EQimFxtView::IsHszs() const {
    if (!zst::IsOneOf(m_gglb, {"JYSZS", "BKZS", "HYBKZS"})) return false;
    return m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(m_nsetcode)
                                    : QimQuoteHosts::IsHsjSc(m_nsetcode);
}

// Day bars are reported under a code of their own in the vertical layout, so the result is not
// always a valid periodIndex. Compare with periodIndex itself when the EFxtPeriod value is meant.
int32_t EQimFxtView::GetPeriod() {
    if (m_bqimvertmode && periodIndex == static_cast<int32_t>(EFxtPeriod::kDay))
        return kDayBarsCode;
    return periodIndex;
}

// Reads the frames of the caption rows and of the price pane, so it has to run after those are
// laid out. The chip label comes first because the adjustment label later gives way to it.
void EQimFxtView::ProcessFqLabel() {
    TK_CHECK_MAIN_THREAD();
    const CustomSetting* pSet = m_custom.get();
    const bool bInfo = currInfo.gpcode.has_value() && !currInfo.gpcode->empty();
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(currInfo.setcode));
    const bool bFq = IsFqPeriod() && (nType == 100 || nType == 101 || nType == 103) && bInfo &&
                     !currInfo.zsflag && IsFqLb() && !m_bhideftflag;
    const bool bChip =
        pSet != nullptr && pSet->bmobilechip_gnflag() != 0 && m_bggflag && !m_bjyanalyseflag;
    // A true bLay implies that pSet is not null; the classic branch below relies on this.
    const bool bLay =
        IsLayPeriod() && pSet != nullptr && pSet->blayzs_gnflag() != 0 && IsRightLay2();
    const bool bVert = m_bdynaMode && m_bqimvertmode;
    // With m_bdynaMode on and m_bqimvertmode off, neither layout applies, and the branches that
    // place the overlay and adjustment labels are both passed over.
    const bool bClassic = !m_bdynaMode;

    const tk::CRect row = mainzb ? mainzb->Frame() : tk::CRect();
    // Includes a gap of 5 after the caption. Without a main caption row it is 0, so no label is
    // pushed out by it.
    const float fCaptionEnd = mainzb ? Right(row) + 5 : 0;
    const float x0 = Right(kLineRect);
    const float R = viewWidth - m_nrightblank;
    const tk::CRect zbRow = prezb ? prezb->Frame() : tk::CRect();
    NSLabelEx* pAxisFont = axisArray.size() > kFontAxis ? axisArray[kFontAxis].get() : nullptr;
    auto front = [this](tk::CView* p) {
        if (p != nullptr) QimNSViewEx::bringSubviewToFront(*this, p);
    };

    // 1. The chip label in the right-hand slot of the main caption row.
    if (m_chiplabel) {
        // The label takes the last 55 points before the right blank. With viewWidth 600 and a
        // blank of 5 it starts at 540, so the caption row itself must end at 535 or earlier.
        if (bChip && bInfo && fCaptionEnd <= R - kSlot) {
            m_chiplabel->SetFrame(tk::CRect(R - kSlot, row.origin.y, kSlot, row.size.height));
            m_chiplabel->setAlpha(1);
            // Called before the picture is looked up, so the size read below is that of the
            // picture present after this call.
            OnCmfbImage();
            auto* pImage = dynamic_cast<tk::CImageView*>(m_chiplabel->ViewWithTag(kTagChipImage));
            if (pImage != nullptr) {
                const tk::CSize is = pImage->Image() ? pImage->Image()->Size() : tk::CSize();
                // The frame is relative to the label: a picture 16 wide sits at 55 - 16 - 3 = 36,
                // and is centred in height.
                pImage->SetFrame(tk::CRect(kSlot - is.width - kChipImageInset,
                                           (row.size.height - is.height) / 2, is.width, is.height));
            }
            front(m_chiplabel.get());
            if (pImage != nullptr) QimNSViewEx::bringSubviewToFront(*m_chiplabel, pImage);
        } else {
            Hide(m_chiplabel.get());
        }
    }

    // 2. The overlay and index-name labels.
    if (!bLay) {
        for (NSLabelEx* p :
             {m_laylabel.get(), m_zsnameLabel.get(), m_laylabelBack.get(), m_zsnamelabelBack.get()})
            Hide(p);
    } else if (bVert) {
        auto place = [&](NSLabelEx* p, float x) {
            if (p == nullptr) return;
            // A label that the caption would run under is hidden rather than moved.
            if (fCaptionEnd > x) {
                Hide(p);
                return;
            }
            p->SetFrame(tk::CRect(x, 1, kSlot, row.size.height));
            p->setAlpha(1);
            front(p);
        };
        if (m_laylabel && pAxisFont != nullptr) m_laylabel->setFont(pAxisFont->font());
        // Places are 60 apart for labels 55 wide. With x0 at 600 the overlay label stands at 545
        // and the name label at 485; when the adjustment label is wanted, both shift left by 60,
        // to 485 and 425.
        place(m_laylabel.get(), bFq ? x0 - 115 : x0 - 55);
        place(m_zsnameLabel.get(), bFq ? x0 - 175 : x0 - 115);
        for (NSLabelEx* p : {m_laylabelBack.get(), m_zsnamelabelBack.get()})
            if (p != nullptr) p->SetFrame(tk::CRect());
    } else if (bClassic) {
        if (m_laylabel) {
            // The classic layout uses the prezb row and the same spacing of 60: adjustment at x0 -
            // 56, overlay at x0 - 116 and the name 60 further left.
            const tk::CRect r(x0 - 116, zbRow.origin.y, kSlot, zbRow.size.height);
            m_laylabel->SetFrame(r);
            m_laylabel->setAlpha(1);
            m_laylabel->setFont(tk::SystemFont(kClassicFont));
            if (m_laylabelBack) {
                m_laylabelBack->SetFrame(CompanionFrame(r));
                // The companion is brought forward first and the label after it, so the label ends
                // up on top.
                front(m_laylabelBack.get());
            }
            front(m_laylabel.get());
        }
        // pSet needs no test here, since bLay already required it.
        const bool bName = pSet->m_nautolayType_fxt() != 0 &&
                           !currInfo.zsname_fxt.value_or("").empty() && m_zsnameLabel;
        if (bName) {
            const float x =
                static_cast<float>(m_laylabel ? m_laylabel->Frame().origin.x : x0 - 116) - 60;
            const tk::CRect r(x, zbRow.origin.y, kSlot, zbRow.size.height);
            m_zsnameLabel->SetFrame(r);
            m_zsnameLabel->setAlpha(1);
            if (m_zsnamelabelBack) {
                m_zsnamelabelBack->SetFrame(CompanionFrame(r));
                m_zsnamelabelBack->setAlpha(1);
                front(m_zsnamelabelBack.get());
            }
            front(m_zsnameLabel.get());
        } else {
            for (NSLabelEx* p : {m_zsnameLabel.get(), m_zsnamelabelBack.get()})
                if (p != nullptr) p->setAlpha(0);
        }
    }

    // 3. The adjustment label.
    if (!m_fqlabel) return;
    if (!bFq) {
        m_fqlabel->setAlpha(0);
        if (m_fqlabelBack) m_fqlabelBack->setAlpha(0);
        // Brings back the axis label that the classic branch below hides for day bars.
        if (bClassic && pAxisFont != nullptr) pAxisFont->setAlpha(1);
        return;
    }
    if (bVert) {
        // Uses the opacity set in the first section. With x0 at 600 the label goes to 485 beside a
        // visible chip label and to 545 otherwise.
        const bool bChipShown = m_chiplabel && m_chiplabel->alpha() == 1;
        const float x = bChipShown ? x0 - 115 : x0 - 55;
        if (pAxisFont != nullptr) m_fqlabel->setFont(pAxisFont->font());
        // When the caption reaches this far the label gets an empty frame. Its opacity is still
        // set to 1 below, so here it is the frame alone that keeps it out of sight, and the
        // companion copies it.
        m_fqlabel->SetFrame(fCaptionEnd > x ? tk::CRect()
                                            : tk::CRect(x, 1, kSlot, row.size.height));
        if (m_fqlabelBack) m_fqlabelBack->SetFrame(m_fqlabel->Frame());
    } else if (bClassic) {
        const tk::CRect r(x0 - 56, zbRow.origin.y, kSlot, zbRow.size.height);
        m_fqlabel->SetFrame(r);
        m_fqlabel->setFont(tk::SystemFont(kClassicFont));
        if (m_fqlabelBack) m_fqlabelBack->SetFrame(CompanionFrame(r));
        if (pAxisFont != nullptr)
            pAxisFont->setAlpha(periodIndex == static_cast<int32_t>(EFxtPeriod::kDay) ? 0 : 1);
    }
    if (m_fqlabelBack) {
        m_fqlabelBack->setAlpha(1);
        front(m_fqlabelBack.get());
    }
    m_fqlabel->setAlpha(1);
    front(m_fqlabel.get());
}

void EQimFxtView::OnFqClick() {
    TK_CHECK_MAIN_THREAD();
    // A stored value outside the cycle starts it again at none.
    fqFlag = fqFlag >= 0 && fqFlag < 2 ? fqFlag + 1 : 0;
    // The cursor, the cross-hair and the history views belong to the bars shown so far, so they
    // are reset before new ones are requested.
    cursor = 0;
    m_btouching = false;
    moveFlag = false;
    if (EQimCrossView* pCross = CrossView()) pCross->showFlag = false;
    HideHisViews();
    m_ReadNum = 0;
    // fqFlag is now 0, 1 or 2, so fqArray must hold at least three texts.
    if (m_fqlabel) m_fqlabel->setText(fqArray[static_cast<size_t>(fqFlag)]);
    // The delegate runs before the setting is stored, so during this call fqFlag is the field that
    // carries the new choice.
    if (myDelegate != nullptr) myDelegate->changeFXTPara();
    if (m_custom) {
        m_custom->setM_nfqflag(fqFlag);
        m_custom->flush();
    }
}

void EQimFxtView::OnChipClick() {
    TK_CHECK_MAIN_THREAD();
    m_btouching = false;
    const bool bWas = m_bmobilechipflag;
    m_bmobilechipflag = !bWas;
    // The two flags are kept opposite: turning the chip display on clears m_bhideflag and turning
    // it off sets it.
    m_bhideflag = bWas;
    OnCmfbImage();
    setShowStyle(m_nShowStyle);
    if (EQimCrossView* pCross = CrossView()) {
        pCross->SetFrame(tk::CRect(kLineRect.origin.x, kLineRect.origin.y, kLineRect.size.width,
                                   GetCrossHeight()));
        // The cross-hair is switched off before its refresh, so it does not reappear at a position
        // from the earlier layout.
        pCross->showFlag = false;
        pCross->refreshShow();
    }
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get())) pDraw->UpdateRightView();
    // The data is prepared and the figures are computed before display11 draws; the subviews are
    // raised last, once drawing is done.
    prepareData();
    calIt();
    dataFlag = true;
    display11();
    BringSubViews();
}

// ---------------------------------------------------------------------------
// The zoom buttons and the small click handlers.

namespace {

// The buttons' pictures: the light ones for colour style 0, else the dark
// ones, or the vertical layout's own.
tk::TRef<tk::CImage> ZoomImage(QIMCoreSDKDelegateios* pSdk, bool bPlus, bool bStyle0, bool bVert) {
    if (pSdk == nullptr) return nullptr;
    // Style 0 is decided first, so it overrides the vertical layout's own pictures.
    if (bStyle0)
        return bPlus ? pSdk->GetQimSkinImg2("QimCore", "jia")
                     : pSdk->GetQimSkinImg2("QimCore", "jian");
    // The names run against the button signs: plus takes kzoomout and minus takes kzoomin.
    if (bVert)
        return bPlus ? pSdk->GetQimSkinImg2("QimCore", "kzoomout")
                     : pSdk->GetQimSkinImg2("QimCore", "kzoomin");
    return bPlus ? pSdk->GetQimSkinImg2("QimCore", "jia_b")
                 : pSdk->GetQimSkinImg2("QimCore", "jian_b");
}

}  // namespace

// Creates each button once and only for the middle period bar. A button that exists already is
// neither rebuilt nor moved here.
void EQimFxtView::layoutButton() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bvert_midzq) return;
    // Without eGetData the colour style is taken as 0.
    const bool bStyle0 = !eGetData || eGetData->m_nstyle() == 0;
    const float fTop = m_zqsegment ? static_cast<float>(m_zqsegment->Frame().origin.y) : 0;
    const float s = m_jiajianheight;
    // The click handlers hold the view weakly, so they do not keep it alive and do nothing once it
    // is gone.
    const tk::TWeakRef<EQimFxtView> weak(this);
    auto make = [&](bool bPlus, float x) {
        void (EQimFxtView::*pAction)() = bPlus ? &EQimFxtView::OnAddView : &EQimFxtView::OnSubView;
        auto action = [weak, pAction](tk::CView*) {
            if (tk::TRef<EQimFxtView> v = weak.Get()) (v.get()->*pAction)();
        };
        auto pImage = tk::MakeRef<QimNSImageView>(tk::CRect());
        pImage->SetImage(ZoomImage(m_SDKDelegate, bPlus, bStyle0, m_bqimvertmode).get());
        pImage->SetTag(bPlus ? kTagAddImage : kTagSubImage);
        // The picture starts with opacity 0, so creating the button does not yet show it.
        pImage->setAlpha(0);
        pImage->setUserInteractionEnabled(true);
        pImage->SetFrame(tk::CRect(x, fTop, s, s));
        // Picture and label share one handler, so a click on either leads to the same zoom step.
        pImage->initWithTarget(this, action);
        auto pLabel = tk::MakeRef<NSLabelEx>(pImage->Frame());
        pLabel->setBackgroundColor(tk::CColor::Clear());
        pLabel->setUserInteractionEnabled(true);
        pLabel->initWithTarget(this, action);
        pLabel->SetTag(bPlus ? kTagAddLabel : kTagSubLabel);
        // The picture above its click label.
        AddSubview(pLabel);
        AddSubview(pImage);
        return pImage;
    };
    if (!psubview) {
        const float fPlusLeft = paddview ? static_cast<float>(paddview->Frame().origin.x) : 0;
        psubview = make(false, fPlusLeft - kSubGap - s);
    }
    // With viewWidth 600 and a button size of 24 the left edge is 600 - 13 - 24 = 563.
    if (!paddview) paddview = make(true, viewWidth - kAddInset - s);
}

void EQimFxtView::OnZqClick() {
    // The extra periods' menu of the middle bar opens nowhere on this
    // desktop: the label's click changes nothing.
}

void EQimFxtView::OnZbClick() {
    // Only the opacity changes; the segment keeps its frame, from which layoutButton takes the
    // buttons' height on the screen.
    if (m_zqsegment) m_zqsegment->SetAlphaValue(0);
}

void EQimFxtView::OnHisZst() {
    // The vertical layout goes through OnKHis, which needs a visible cross-hair with a date; other
    // layouts use hisClickAction.
    if (m_bqimvertmode) {
        OnKHis();
        return;
    }
    hisClickAction();
}

// ---------------------------------------------------------------------------
// Sub-pane hiding and the level-2 panel.

void EQimFxtView::HideFtFlag(bool bHide) {
    TK_CHECK_MAIN_THREAD();
    m_bhideftflag = bHide;
    if (bHide) {
        m_nftnum = 0;
        m_nlastftnum = 0;
        // Index 0 together with m_bftmaxflag means the price pane alone is enlarged. HisZstTop
        // then answers with the middle of that pane.
        m_nftmaxindex = 0;
        m_bftmaxflag = true;
    } else {
        int32_t n = kDefaultSubPanes;
        // The pane count is stored separately for the two values of m_bggflag; kDefaultSubPanes
        // serves when there are no settings.
        if (m_custom) n = m_bggflag ? m_custom->nftnum_ggfxt() : m_custom->nftnum_fxt();
        // As construction takes the count: a stored value out of range is
        // held to the panes there are.
        n = std::clamp(n, 1, kMaxSubPanes);
        m_nftnum = n;
        m_nlastftnum = n;
        m_bftmaxflag = false;
    }
    // The counts and flags must be final before this point, since the frame, the figures and the
    // drawing are all renewed from here on.
    SetFrame(Frame());
    calIt();
    display11();
}

void EQimFxtView::OnHpClick() {
    // No page has a level-2 panel beside the chart; with or without the
    // flag the expansion stays as it is.
}

// The argument is accepted and dropped; the call changes no state.
void EQimFxtView::OnL2Expand(bool bExpand) {
    (void)bExpand;
}
