// The two panel arrows of the vertical layout at the bottom edge of the price
// pane: the right arrow (m_plrview, state m_nlrflag) stands for the page's
// right-hand panel, the left arrow (m_plrview2, state m_nlrflag2) for its
// left-hand panel; state 1 the panel shown, 2 hidden. The states live on in
// the settings (nzstlrflag, nzstlrflag2), shared with the intraday chart,
// and the page hears them in the page message "ZSFXT_ZOOM".
#include <algorithm>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

constexpr int32_t kShown = 1;
constexpr int32_t kHidden = 2;
constexpr float kArrowHeight = 31;
constexpr double kMinImageHeight = 0.0001;
constexpr float kRightNudge = 0.5F;

enum class ESide { kRight, kLeft };

bool ArrowsEnabled(const EQimFxtView& v) {
    return v.m_custom && v.m_custom->m_bshowlrflag() != 0;
}

// The right arrow points right while its panel shows, the left arrow the
// other way round.
tk::TRef<tk::CImage> ImageOf(const EQimFxtView& v, ESide side, int32_t nState) {
    if (side == ESide::kRight) return nState == kShown ? v.m_rightimage : v.m_leftimage;
    return nState == kHidden ? v.m_rightimage : v.m_leftimage;
}

tk::TRef<QimNSImageView>& Arrow(EQimFxtView& v, ESide side) {
    return side == ESide::kRight ? v.m_plrview : v.m_plrview2;
}

int32_t& State(EQimFxtView& v, ESide side) {
    return side == ESide::kRight ? v.m_nlrflag : v.m_nlrflag2;
}

void ShowImage(EQimFxtView& v, ESide side) {
    if (QimNSImageView* p = Arrow(v, side).get())
        p->SetImage(ImageOf(v, side, State(v, side)).get());
}

// The skin's two pictures, fetched anew.
void FetchImages(EQimFxtView& v) {
    QIMCoreSDKDelegateios* pSdk = v.m_SDKDelegate;
    v.m_leftimage = pSdk != nullptr ? pSdk->GetQimSkinImg2("QimCore", "zstleft") : nullptr;
    v.m_rightimage = pSdk != nullptr ? pSdk->GetQimSkinImg2("QimCore", "zstright") : nullptr;
}

// Makes the arrow when it is missing; true when it was made now.
bool MakeArrow(EQimFxtView& v, ESide side) {
    tk::TRef<QimNSImageView>& pArrow = Arrow(v, side);
    if (pArrow) return false;
    FetchImages(v);
    pArrow = tk::MakeRef<QimNSImageView>(tk::CRect());
    pArrow->setAlpha(0);
    pArrow->setUserInteractionEnabled(false);
    const tk::TWeakRef<EQimFxtView> weak(&v);
    pArrow->initWithTarget(&v, [weak, side](tk::CView*) {
        tk::TRef<EQimFxtView> p = weak.Get();
        if (!p) return;
        if (side == ESide::kRight)
            p->OnLeftRightFxt();
        else
            p->OnLeftRightFxt2();
    });
    v.AddSubview(pArrow);
    return true;
}

void Flip(EQimFxtView& v, ESide side) {
    v.m_btouching = false;
    if (!ArrowsEnabled(v)) return;
    v.CloseFxtCrosss();
    int32_t& nState = State(v, side);
    nState = nState == kShown ? kHidden : kShown;
    ShowImage(v, side);
    if (side == ESide::kRight)
        v.m_custom->setNzstlrflag(nState);
    else
        v.m_custom->setNzstlrflag2(nState);
    v.m_custom->flush();
    if (v.m_bshowzoomflag) v.PushLrMsg();
}

}  // namespace

void EQimFxtView::ShowLeftRightIcon3(int32_t nRight, int32_t nLeft) {
    TK_CHECK_MAIN_THREAD();
    // 1. A hidden panel cannot be asked for while the arrows are disabled.
    const bool bEnabled = ArrowsEnabled(*this);
    m_nlrflag = nRight == kHidden && !bEnabled ? kShown : nRight;
    m_nlrflag2 = nLeft == kHidden && !bEnabled ? kShown : nLeft;
    // 2.
    if (!m_bqimvertmode) return;
    // 3.
    bool bCreated = false;
    bool bAny = false;
    for (auto [side, nArg] : {std::pair{ESide::kRight, nRight}, std::pair{ESide::kLeft, nLeft}}) {
        if (nArg != 0 && m_bshowzoomflag) {
            bCreated |= MakeArrow(*this, side);
            ShowImage(*this, side);
            bAny = true;
        } else if (QimNSImageView* p = Arrow(*this, side).get()) {
            p->setAlpha(0);
            p->setUserInteractionEnabled(false);
        }
    }
    // 4. The settings take the states before the arrows are placed, as
    // placing adopts the stored states (which would undo the new ones).
    if (!bAny) return;
    if (m_custom) {
        m_custom->setNzstlrflag(m_nlrflag);
        m_custom->setNzstlrflag2(m_nlrflag2);
        m_custom->flush();
    }
    UpdateLrFrame2();
    for (auto [side, nArg] : {std::pair{ESide::kRight, nRight}, std::pair{ESide::kLeft, nLeft}}) {
        QimNSImageView* p = Arrow(*this, side).get();
        if (nArg == 0 || p == nullptr) continue;
        p->setAlpha(bEnabled ? 1 : 0);
        p->setUserInteractionEnabled(bEnabled);
        QimNSViewEx::bringSubviewToFront(*this, p);
    }
    if (bCreated && m_bshowzoomflag) PushLrMsg();
}

void EQimFxtView::ReloadArrowImages() {
    if (!m_plrview && !m_plrview2) return;
    FetchImages(*this);
    ShowImage(*this, ESide::kRight);
    ShowImage(*this, ESide::kLeft);
}

void EQimFxtView::OnLeftRightFxt() {
    Flip(*this, ESide::kRight);
}

void EQimFxtView::OnLeftRightFxt2() {
    Flip(*this, ESide::kLeft);
}

void EQimFxtView::PushLrMsg() {
    auto pPage = vcdelegate.Get();
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary(3);
    msg.Set(qimmsg::kMsgType, platform::CValue::Text(qimmsg::kZsfxtZoom));
    msg.Set("FLAG", platform::CValue::Text(std::to_string(m_nlrflag)));
    msg.Set("FLAG2", platform::CValue::Text(std::to_string(m_nlrflag2)));
    pPage->OnPushVC(msg);
}

void EQimFxtView::UpdateLrFrame() {
    UpdateLrFrame2();
}

void EQimFxtView::UpdateLrFrame2() {
    // 1. 31 high with the left picture's proportions.
    const tk::CSize img = m_leftimage ? m_leftimage->Size() : tk::CSize();
    const float h = kArrowHeight;
    const float w =
        img.height > kMinImageHeight ? h * static_cast<float>(img.width / img.height) : 0;
    // 2. Inside the price pane along its bottom edge: below that edge lies
    // the middle period bar, which would cover the arrows.
    const float y = std::max(static_cast<float>(kLineRect.origin.y),
                             static_cast<float>(kLineRect.origin.y + kLineRect.size.height) - h);
    // 3, 4. A state the other chart view stored is taken over here.
    const int32_t nStored = m_custom ? m_custom->nzstlrflag() : m_nlrflag;
    if (m_nlrflag != nStored) {
        m_nlrflag = nStored;
        ShowImage(*this, ESide::kRight);
    }
    if (m_plrview) {
        m_plrview->SetFrame(tk::CRect(viewWidth - m_nrightblank - w + kRightNudge, y, w, h));
        QimNSViewEx::bringSubviewToFront(*this, m_plrview.get());
    }
    const int32_t nStored2 = m_custom ? m_custom->nzstlrflag2() : m_nlrflag2;
    if (m_nlrflag2 != nStored2) {
        m_nlrflag2 = nStored2;
        ShowImage(*this, ESide::kLeft);
    }
    if (m_plrview2) {
        m_plrview2->SetFrame(tk::CRect(m_nleftblank, y, w, h));
        QimNSViewEx::bringSubviewToFront(*this, m_plrview2.get());
    }
}
