// The chart view's mouse and wheel: presses, drags, moves and releases
// start and feed the drag gesture, place, follow and remove the
// cross-hair, switch a pane's indicator and ask for full screen; the wheel
// steps through the securities of the single-stock page. Also the mapping
// between prices and heights of the price pane.
#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// Turns mouse and wheel events into chart drags, cross-hair moves, indicator switches and steps
// through securities. A press records the start of the gesture and clears moveFlag, moves and
// drags set it, and the release reads it to tell a click from a drag. While the cross-hair is
// shown the pointer moves it; otherwise a drag goes to OnDragKLine with phase 0, 1 or 2 for start,
// move and end. BarAtX maps the pointer to a bar for both following and placing the cross-hair.
// m_bdragedflag spans press to release and keeps hover moves and wheel steps out.
constexpr double kWheelGap = 0.1;
constexpr int kTagCursorMarker = 22;
// Mouse-moved, cursor-update, active in the key window.
constexpr uint32_t kTrackOptions = 0x26;
constexpr const char* kMsgDisableScroll = "DISABLE_GG_SCROLL";
constexpr const char* kMsgEnableScroll = "ENABLE_GG_SCROLL";
constexpr const char* kMsgArrowUp = "MSG_HQ_ARROWUP";
constexpr const char* kMsgArrowDown = "MSG_HQ_ARROWDOWN";

void PushPage(EQimFxtView& v, const char* pszType) {
    // The page is held weakly, so the message is dropped when it is gone.
    auto pPage = v.vcdelegate.Get();
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary(1);
    msg.Set("MSGTYPE", platform::CValue::Text(pszType));
    pPage->OnPushVC(msg);
}

bool StrictlyInside(const tk::CPoint& p, const tk::CRect& r) {
    // Points on the border count as outside.
    return p.x > r.origin.x && p.x < r.origin.x + r.size.width && p.y > r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool CrossShown(const EQimFxtView& v) {
    const EQimCrossView* pCross = v.CrossView();
    return pCross != nullptr && pCross->showFlag;
}

// The integer part of x over the slot width; none without a usable width.
std::optional<int32_t> TruncSlot(float x, float fPer) {
    // Written as a negated comparison so that a NaN width is refused too.
    if (!(fPer > 0) || !std::isfinite(fPer)) return std::nullopt;
    const float q = x / fPer;
    // Converting a float outside the int range is undefined. The limit is stored as 2147483648,
    // the nearest float, which is why equality is refused as well.
    if (!std::isfinite(q) || q >= 2147483647.0F || q <= -2147483647.0F) return std::nullopt;
    return static_cast<int32_t>(q);
}

// The cross-hair moved to the bar under p (moves and drags).
void FollowPointer(EQimFxtView& v, const tk::CPoint& p) {
    const std::optional<int32_t> i = v.BarAtX(static_cast<float>(p.x));
    // Where there is no bar, the cross-hair stays at its last one.
    if (!i) return;
    v.cursor = *i;
    FxtPlaceCursor(v, false, static_cast<float>(p.y));
    // CrossView() is used unchecked because the callers come here only when CrossShown holds.
    if (v.m_bqimvertmode && v.m_delegate2 != nullptr)
        v.m_delegate2->switchToHisZst3(v.CrossView()->nhisdate);
}

}  // namespace

// ---------------------------------------------------------------------------
// Prices and heights.

float EQimFxtView::getYPos(float fValue, int32_t nSecNum) const {
    // Prices give a y coordinate in the view, measured down from the top. The volume case below
    // gives a height above its pane's bottom instead, so the two results are not interchangeable.
    if (nSecNum > 0) {
        const double fBottom = kLineRect.origin.y + kLineRect.size.height;
        return static_cast<float>(fBottom - (static_cast<double>(fValue) - m_MinPrice) *
                                                static_cast<double>(m_PricePerUnit));
    }
    return fValue / m_MaxVol * m_zbrectHeight;
}

float EQimFxtView::getZBYPos(float fValue, int32_t nPane) const {
    const float h = m_zbrectHeight;
    const float fRange = m_MaxZb - m_MinZb;
    // A range of zero, NaN or infinity counts as empty, which keeps the divisions below defined.
    const bool bEmpty = !(std::fabs(fRange) > 0) || !std::isfinite(fRange);
    if (nPane == 2) return bEmpty ? 0.0F : h * (fValue - m_MinZb) / fRange;
    // Pane 1 is measured from its middle: with values from -2 to 2 and a height of 100, 1 gives 75
    // and -1 gives 25. An empty range puts everything on the middle line, whereas pane 2 puts it
    // at the bottom.
    if (nPane == 1) {
        if (bEmpty) return h / 2;
        const float mid = (m_MaxZb + m_MinZb) / 2;
        if (fValue > mid) return h / 2 + (fValue - mid) / fRange * h;
        return h / 2 - std::fabs((mid - fValue) / fRange * h);
    }
    return 0;
}

double EQimFxtView::distanceBetweenTwoPoints(tk::CPoint a, tk::CPoint b) {
    const float dx = static_cast<float>(b.x - a.x);
    const float dy = static_cast<float>(b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

void EQimFxtView::zbClickAction() {
    changeZb = false;
    singleTap();
}

// ---------------------------------------------------------------------------
// The bar under the pointer and the inertia stop.

std::optional<int32_t> EQimFxtView::BarAtX(float x) const {
    std::optional<int32_t> s;
    if ((m_bdynaMode && m_bzsmode) || m_nShowStyle == 1) {
        s = FxtSlotUnder(x, kLineRect, dPer);
    } else if (m_nShowStyle == 0) {
        // A pointer right of the drawing area is treated as being just inside it.
        if (x > drawWidth) x = drawWidth - 1;
        s = TruncSlot(x, dPer);
    } else {
        s = 0;
    }
    // Slots past the window give no bar, but a slot within it that has no bar yet falls back to
    // the newest one. With a left edge of 40 and 50 bars, slot 12 would be bar 52 and becomes 49.
    // Negative slots count as slot 0.
    if (!s || *s >= m_DrawNum || m_AnalyseData.empty()) return std::nullopt;
    const auto nLast = static_cast<int64_t>(m_AnalyseData.size()) - 1;
    const int64_t i =
        std::clamp<int64_t>(static_cast<int64_t>(m_LeftNum) + std::max(*s, 0), 0, nLast);
    return static_cast<int32_t>(i);
}

void EQimFxtView::StopInertia() {
    // Callers run this on every event, so it must not reset the offset and panning flag of a drag
    // when no inertia is running.
    if (!m_binertia_heri && !m_binertia_vert) return;
    m_fklineoffset = 0;
    m_bpaningflag = false;
    m_binertia_heri = false;
    m_binertia_vert = false;
}

// ---------------------------------------------------------------------------
// Press, move, drag and release.

void EQimFxtView::MouseDown(const tk::CEvent& e) {
    TK_CHECK_MAIN_THREAD();
    QimReportUserActivity();
    if (tk::CWindow* pWindow = Window()) pWindow->MakeFirstResponder(Superview());
    // Set before the checks, so that hover moves are ignored until the release even when the press
    // itself starts nothing.
    m_bdragedflag = true;
    if (!m_bdynaMode || isOpened || m_bdgtlmode || m_bhideftflag) return;
    StopInertia();
    if (m_AnalyseData.empty()) return;
    // The page's handlers may release the view.
    const tk::TRef<EQimFxtView> keep(this);
    // Page scrolling is disabled for the length of the press; MouseUp sends the matching message.
    if (!m_bheriflag) PushPage(*this, kMsgDisableScroll);
    m_btouching = true;
    // Hovering also sets moveFlag, so without this reset a plain click after a hover would end as
    // a drag.
    moveFlag = false;
    m_nlastreftime = NowSeconds();
    originalDistance = 0;
    freshFlag = false;
    const tk::CPoint p = ConvertPointFromView(e.ptWindow, nullptr);
    if (e.nClickCount == 2) handleLongPressGestures(p);
    // The second press of a double click records no start point and begins no drag.
    if (e.nClickCount != 1) return;
    const auto x = static_cast<float>(p.x);
    m_nstartxp = x;
    // Clamped first because the field holds only 16 bits.
    m_nStartPosY = static_cast<int16_t>(std::clamp(p.y, -32768.0, 32767.0));
    // Remembers that the press began in the bottom pane; MouseUp then leaves the cross-hair as it
    // is.
    changeZb = StrictlyInside(p, zbRect);
    m_nDirection = m_nStartPosX = TruncSlot(x, dPer).value_or(0);
    m_nLeftPos = m_originPos = m_LeftNum;
    if (!CrossShown(*this)) OnDragKLine(p, 0);
}

void EQimFxtView::MouseMoved(const tk::CEvent& e) {
    TK_CHECK_MAIN_THREAD();
    QimReportUserActivity();
    // Between press and release, movement is handled by MouseDragged alone.
    if (m_bdragedflag) return;
    m_nlastreftime = NowSeconds();
    if (!m_bdynaMode || isOpened) return;
    StopInertia();
    moveFlag = true;
    if (CrossShown(*this)) FollowPointer(*this, ConvertPointFromView(e.ptWindow, nullptr));
}

void EQimFxtView::MouseDragged(const tk::CEvent& e) {
    TK_CHECK_MAIN_THREAD();
    // A drag whose press did not reach this view is ignored.
    if (!m_bdragedflag) return;
    m_nlastreftime = NowSeconds();
    if (!m_bdynaMode || isOpened) return;
    StopInertia();
    moveFlag = true;
    const tk::CPoint p = ConvertPointFromView(e.ptWindow, nullptr);
    if (CrossShown(*this))
        FollowPointer(*this, p);
    else
        OnDragKLine(p, 1);
}

void EQimFxtView::MouseUp(const tk::CEvent& e) {
    TK_CHECK_MAIN_THREAD();
    // The press state is cleared before the first return, as otherwise hover moves and wheel steps
    // would stay blocked.
    m_bdragedflag = false;
    m_btouching = false;
    m_bmlqjtjflag = false;
    m_bmrqjtjflag = false;
    if (isOpened || m_bhideftflag) return;
    // The container's and the page's handlers may release the view.
    const tk::TRef<EQimFxtView> keep(this);
    StopInertia();
    m_nlastreftime = NowSeconds();
    if (!m_bheriflag) PushPage(*this, kMsgEnableScroll);
    const tk::CPoint p = ConvertPointFromView(e.ptWindow, nullptr);
    EQimCrossView* pCross = CrossView();
    // Read once, before the handlers run, so that all steps below judge the state at the release.
    const bool bShown = CrossShown(*this);

    // 3. The end of a drag.
    if (moveFlag && !bShown) {
        OnDragKLine(p, 2);
        return;
    }
    // 4. A double click: full screen in the broker's vertical layout.
    if (e.nClickCount == 2) {
        // Without the vertical layout or the setting, a double click does nothing more, and it
        // never reaches the single-click steps.
        if (m_bqimvertmode && m_custom && m_custom->bbrkfflag() != 0) {
            // A shown cross-hair and its detail views are taken down before the switch to full
            // screen.
            if (bShown) {
                pCross->showFlag = false;
                pCross->refreshShow();
                hideFxtDetail();
                HideHisViews();
            }
            OnFullScreen();
        }
        return;
    }
    // 5 and 6. A click into an indicator pane switches its indicator.
    if (e.nClickCount == 1 && m_bqimvertmode) {
        if (m_bdgtlmode) return;
        if (m_delegate != nullptr) m_delegate->OnFxtDoubleClick();
        // The position in this table is the pane number less one, so zbRect is pane 2, the number
        // also used in the horizontal case below. Reordering the entries would switch the wrong
        // pane.
        const std::pair<const tk::CRect*, int32_t> panes[] = {{&volRect, m_nmidzbindex},
                                                              {&zbRect, m_nbotzbindex},
                                                              {&zbf3Rect, m_nf3zbindex},
                                                              {&zbf4Rect, m_nf4zbindex},
                                                              {&zbf5Rect, m_nf5zbindex}};
        for (int32_t n = 0; n < 5; ++n) {
            if (IsPtInRect(p, *panes[n].first)) {
                OnSwitchNextCyzb(n + 1, panes[n].second);
                return;
            }
        }
    } else if (e.nClickCount == 1) {
        if (m_delegate != nullptr) m_delegate->OnFxtSingleClick();
        if (m_bheriflag && IsPtInRect(p, zbRect)) {
            OnSwitchNextCyzb(2, m_nbotzbindex);
            return;
        }
    }
    // 7.
    if (!m_bdynaMode) return;
    aniFlag = false;
    // 8. A click without a move over a shown cross-hair hides it.
    if (bShown && !changeZb) {
        // After a move the cross-hair stays and is only refreshed; a click without one takes it
        // down with its labels, marker and tracking area.
        if (!moveFlag) {
            pCross->showFlag = false;
            HideHisViews();
            if (lDate) lDate->setAlpha(0);
            if (lZaf) lZaf->setAlpha(0);
            if (tk::CView* pMarker = ViewWithTag(kTagCursorMarker)) pMarker->SetAlpha(0);
            // The cursor returns to the last bar in view, and the outer limit keeps it at 0 when
            // nothing has been read.
            cursor = std::max(std::min(m_LeftNum + m_DrawNum - 1, m_ReadNum - 1), 0);
            if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get()))
                pDraw->ShowChipInfo(cursor - m_LeftNum);
            if (m_trackingArea) {
                RemoveTrackingArea(m_trackingArea.get());
                m_trackingArea = nullptr;
            }
        }
        pCross->refreshShow();
        hideFxtDetail();
        BringSubViews();
        return;
    }
    // 9. A click that began in the bottom pane neither shows nor hides.
    if (changeZb) {
        // Cleared here so that the flag does not outlive the click it belongs to.
        changeZb = false;
        return;
    }
    if (bShown || moveFlag || pCross == nullptr) return;

    // 10. A click inside the price pane shows the cross-hair at its bar.
    const auto x = static_cast<float>(p.x);
    const auto y = static_cast<float>(p.y);
    const auto L = static_cast<float>(kLineRect.origin.x);
    const auto W = static_cast<float>(kLineRect.size.width);
    const auto top = static_cast<float>(kLineRect.origin.y);
    if (!(y > top && y < top + static_cast<float>(kLineRect.size.height))) return;
    const float r = Get5Rate(m_dWidth * 0.5F);
    // The click must lie 2 inside the pane's sides and not beyond the last slot, because BarAtX
    // alone would map the blank space there to a bar in some styles.
    if (x < L + 2 || x > L + W - 2 ||
        x > m_dWidth * 0.5F + L + r + static_cast<float>(m_DrawNum) * dPer + 2)
        return;
    const std::optional<int32_t> i = BarAtX(x);
    if (!i) return;
    const float fCrossX =
        r + static_cast<float>(*i - m_LeftNum) * dPer + (m_bdrawrightflag ? 3.0F : 0.0F);
    if (!(fCrossX < L + W + m_nleftblank) || m_bjyanalyseflag) return;
    // The cursor is set before FxtPlaceCursor, in the same order as when the cross-hair follows
    // the pointer.
    cursor = *i;
    pCross->showFlag = true;
    if (m_bqimvertmode && m_fxtHisviewDelegate != nullptr)
        m_fxtHisviewDelegate->ShowFxtHisView(true);
    FxtPlaceCursor(*this, false, y);
    // The old area is removed before its reference is replaced, so the view keeps no more than one
    // for the cross-hair.
    if (m_trackingArea) RemoveTrackingArea(m_trackingArea.get());
    m_trackingArea = tk::MakeRef<tk::CTrackingArea>(
        kLineRect, tk::TFlags<tk::ETrackingOption>::FromBits(kTrackOptions), this, nullptr);
    AddTrackingArea(m_trackingArea.get());
    showFxtDetail();
    if (m_delegate2 != nullptr) m_delegate2->switchToHisZst3(pCross->nhisdate);
    BringSubViews();
    // Raised last, so that the cross-hair lies above whatever BringSubViews brought forward.
    BringSubviewToFront(pCross);
}

// ---------------------------------------------------------------------------
// The wheel.

void EQimFxtView::ScrollWheel(const tk::CEvent& e) {
    TK_CHECK_MAIN_THREAD();
    // An observer of the steps may take the view off its superview.
    const tk::TRef<EQimFxtView> keep(this);
    // The superview is held as well, because it still gets the event after the observers have run.
    const tk::TRef<tk::CView> pSuper = Superview();
    // A fully transparent chart or superview swallows the event without passing it on.
    if (AlphaValue() == 0 || (pSuper != nullptr && pSuper->AlphaValue() == 0)) return;
    // While a button is held the wheel steps no security, but the superview still gets the event.
    if (m_bdragedflag) {
        if (pSuper != nullptr) pSuper->ScrollWheel(e);
        return;
    }
    if (m_bggflag) {
        // One throttle for every chart view of the process.
        double& fLast = EQimZstView::LastWheelTime();
        // Events closer than 0.1 seconds to the last accepted one are dropped and not forwarded:
        // after 10.00, one at 10.05 is lost and one at 10.11 steps again. A dropped event does not
        // extend the wait.
        if (e.fTimestamp - fLast < kWheelGap) return;
        fLast = e.fTimestamp;
        if (e.fDeltaY < 0) tk::CNotificationCenter::Default().Post(kMsgArrowDown);
        if (e.fDeltaY > 0) tk::CNotificationCenter::Default().Post(kMsgArrowUp);
    }
    if (pSuper != nullptr) pSuper->ScrollWheel(e);
}
