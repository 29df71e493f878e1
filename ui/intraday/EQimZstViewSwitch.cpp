// The two side-panel switch icons of the vertical layout: the right icon
// (m_plrview, state m_nlrflag) governs the page's right panel, the left icon
// (m_plrview2, state m_nlrflag2) its left panel. State 0 is no icon, 1 the
// panel shown, 2 the panel hidden. The states outlive the view in the
// settings (nzstlrflag, nzstlrflag2), which every layout pass re-reads, and
// the page learns them through the page message "ZSFXT_ZOOM".
#include <cstdio>

#include "platform/Value.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

constexpr int32_t kStateShown = 1;
constexpr int32_t kStateHidden = 2;
// Icon sizes: the broker edition's fixed size, else a height with the
// image's proportions.
constexpr float kBrkfIconWidth = 8;
constexpr float kBrkfIconHeight = 30;
constexpr float kIconHeight = 31;
constexpr double kMinIconImageHeight = 0.0001;
// Where the right icon's frame starts past the plot's right edge.
constexpr float kRightIconNudge = 0.5F;

enum class ESide { kRight, kLeft };

tk::TRef<QimNSImageView>& Icon(EQimZstView& v, ESide side) {
    return side == ESide::kRight ? v.m_plrview : v.m_plrview2;
}

int32_t& State(EQimZstView& v, ESide side) {
    return side == ESide::kRight ? v.m_nlrflag : v.m_nlrflag2;
}

bool ShowLr(const EQimZstView& v) {
    return v.m_custom->m_bshowlrflag() != 0;
}

// The arrow for a state: the right icon points right while its panel is
// shown, the left icon the other way round.
tk::TRef<tk::CImage> ImageFor(const EQimZstView& v, ESide side, int32_t nState) {
    if (side == ESide::kRight) return nState == kStateShown ? v.m_rightimage : v.m_leftimage;
    return nState == kStateHidden ? v.m_rightimage : v.m_leftimage;
}

// Stores a state (a hidden panel cannot be asked for while the icons are
// disabled); true when the view is in the vertical layout, where the icons
// live.
bool StoreState(EQimZstView& v, ESide side, int32_t nState) {
    if (nState == kStateHidden && !ShowLr(v)) nState = kStateShown;
    State(v, side) = nState;
    return v.m_bqimvertmode;
}

bool Applies(const EQimZstView& v, int32_t nState) {
    if (nState == 0) return false;
    return (v.currInfo && v.m_bhavetickflag) || v.m_bshowzoomflag;
}

void HideIcon(QimNSImageView* pIcon) {
    if (!pIcon) return;
    pIcon->setAlpha(0);
    pIcon->setUserInteractionEnabled(false);
}

// Makes the icon on first use; true when it was made now.
bool CreateIcon(EQimZstView& v, ESide side) {
    tk::TRef<QimNSImageView>& pIcon = Icon(v, side);
    if (pIcon) return false;
    QIMCoreSDKDelegateios* pSdk = v.m_SDKDelegate;
    v.m_leftimage = pSdk ? pSdk->GetQimSkinImg2("QimCore", "zstleft") : nullptr;
    v.m_rightimage = pSdk ? pSdk->GetQimSkinImg2("QimCore", "zstright") : nullptr;
    pIcon = tk::MakeRef<QimNSImageView>(tk::CRect());
    pIcon->SetImage(ImageFor(v, side, State(v, side)));
    pIcon->setAlpha(0);
    pIcon->setUserInteractionEnabled(false);
    const tk::TWeakRef<EQimZstView> weak(&v);
    pIcon->initWithTarget(&v, [weak, side](tk::CView*) {
        tk::TRef<EQimZstView> pView = weak.Get();
        if (!pView) return;
        side == ESide::kRight ? pView->OnLeftRightZst() : pView->OnLeftRightZst2();
    });
    v.AddSubview(pIcon);
    return true;
}

void SetIconImage(EQimZstView& v, ESide side) {
    if (QimNSImageView* pIcon = Icon(v, side).get())
        pIcon->SetImage(ImageFor(v, side, State(v, side)));
}

// Shown and clickable exactly while the icons are enabled, and in front.
void Reveal(EQimZstView& v, ESide side) {
    QimNSImageView* pIcon = Icon(v, side).get();
    if (!pIcon) return;
    const bool bShow = ShowLr(v);
    pIcon->setAlpha(bShow ? 1.0F : 0.0F);
    pIcon->setUserInteractionEnabled(bShow);
    QimNSViewEx::bringSubviewToFront(v, pIcon);
}

// The settings take the states before the icons are placed: placing adopts
// the settings' states, which would otherwise undo the states just given.
void TakeIntoSettings(EQimZstView& v, bool bRight, bool bLeft) {
    if (bRight) v.m_custom->setNzstlrflag(v.m_nlrflag);
    if (bLeft) v.m_custom->setNzstlrflag2(v.m_nlrflag2);
}

// One icon alone: ShowLeftRightIcon and ShowLeftRightIcon2.
void ShowOneIcon(EQimZstView& v, ESide side, int32_t nState) {
    if (!StoreState(v, side, nState)) return;
    if (!Applies(v, State(v, side))) {
        HideIcon(Icon(v, side).get());
        return;
    }
    const bool bCreated = CreateIcon(v, side);
    Icon(v, side)->setAlpha(1);
    SetIconImage(v, side);
    TakeIntoSettings(v, side == ESide::kRight, side == ESide::kLeft);
    v.UpdateLrFrame();
    Reveal(v, side);
    v.m_custom->flush();
    if (bCreated && v.m_bshowzoomflag) v.PushLrMsg();
}

// A click: toggles the state, shows its arrow, tells the page and
// remembers the state.
void ToggleIcon(EQimZstView& v, ESide side) {
    if (!ShowLr(v)) return;
    v.CloseZstCrosss();
    int32_t& nState = State(v, side);
    nState = nState == kStateShown ? kStateHidden : kStateShown;
    SetIconImage(v, side);
    if (v.m_bshowzoomflag) v.PushLrMsg();
    if (side == ESide::kRight)
        v.m_custom->setNzstlrflag(nState);
    else
        v.m_custom->setNzstlrflag2(nState);
    v.m_custom->flush();
}

}  // namespace

void EQimZstView::ShowLeftRightIcon3(int32_t nRight, int32_t nLeft) {
    const bool bVert = StoreState(*this, ESide::kRight, nRight);
    StoreState(*this, ESide::kLeft, nLeft);
    if (!bVert) return;

    bool bCreated = false;
    const bool bRight = Applies(*this, m_nlrflag);
    if (bRight) {
        bCreated |= CreateIcon(*this, ESide::kRight);
        SetIconImage(*this, ESide::kRight);
    } else {
        HideIcon(m_plrview.get());
    }

    if (Applies(*this, m_nlrflag2)) {
        bCreated |= CreateIcon(*this, ESide::kLeft);
        SetIconImage(*this, ESide::kLeft);
        TakeIntoSettings(*this, true, true);
        UpdateLrFrame();
        if (bRight) Reveal(*this, ESide::kRight);
        Reveal(*this, ESide::kLeft);
    } else {
        HideIcon(m_plrview2.get());
        if (!bRight) return;
        TakeIntoSettings(*this, true, true);
        UpdateLrFrame();
        Reveal(*this, ESide::kRight);
    }
    m_custom->flush();
    if (bCreated && m_bshowzoomflag) PushLrMsg();
}

void EQimZstView::ResetLrflag(int32_t nFlag) {
    ShowLeftRightIcon3(nFlag, nFlag);
}

void EQimZstView::ShowLeftRightIcon(int32_t nRight) {
    ShowOneIcon(*this, ESide::kRight, nRight);
}

void EQimZstView::ShowLeftRightIcon2(int32_t nLeft) {
    ShowOneIcon(*this, ESide::kLeft, nLeft);
}

void EQimZstView::UpdateLrFrame() {
    float h = kBrkfIconHeight;
    float w = kBrkfIconWidth;
    const bool bBrkf = m_custom->bbrkfflag() != 0;
    if (!bBrkf) {
        h = kIconHeight;
        const tk::CSize img = m_leftimage ? m_leftimage->Size() : tk::CSize();
        w = img.height > kMinIconImageHeight ? h * static_cast<float>(img.width / img.height)
                                             : 0.0F;
    }
    const float T = GetZtZbTop();
    const float B = GetZtZbBottom();
    const float P = GetZtZbHeight();
    const float y = bBrkf ? T + P / 2 - h / 2 : B;

    // A state another chart view remembered is adopted here.
    if (m_nlrflag != m_custom->nzstlrflag()) {
        m_nlrflag = m_custom->nzstlrflag();
        SetIconImage(*this, ESide::kRight);
    }
    if (m_plrview) {
        const float W = static_cast<float>(viewWidth);
        m_plrview->SetFrame(tk::CRect(W - m_nrightblank - w + kRightIconNudge, y, w, h));
        QimNSViewEx::bringSubviewToFront(*this, m_plrview.get());
    }
    if (m_nlrflag2 != m_custom->nzstlrflag2()) {
        m_nlrflag2 = m_custom->nzstlrflag2();
        SetIconImage(*this, ESide::kLeft);
    }
    if (m_plrview2) {
        m_plrview2->SetFrame(tk::CRect(static_cast<float>(m_nleftblank), y, w, h));
        QimNSViewEx::bringSubviewToFront(*this, m_plrview2.get());
    }
}

void EQimZstView::OnLeftRightZst() {
    ToggleIcon(*this, ESide::kRight);
}

void EQimZstView::OnLeftRightZst2() {
    ToggleIcon(*this, ESide::kLeft);
}

void EQimZstView::PushLrMsg() {
    auto pPage = vcdelegate.Get();
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary(3);
    msg.Set("MSGTYPE", platform::CValue::Text("ZSFXT_ZOOM"));
    msg.Set("FLAG", platform::CValue::Text(std::to_string(m_nlrflag)));
    msg.Set("FLAG2", platform::CValue::Text(std::to_string(m_nlrflag2)));
    pPage->OnPushVC(msg);
}
