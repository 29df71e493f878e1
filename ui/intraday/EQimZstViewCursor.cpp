// The chart view's mouse side: x to a minute and a price, the cross-hair
// window that follows the pointer, pane maximising on a double click, the
// day step of a dragged past day and the wheel's security steps.
#include <algorithm>
#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataDetailComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

// Turns pointer and wheel events on the chart into cross-hair positions, pane changes, day steps
// and notifications. A press records the start x and clears moveFlag, a drag sets it, and the
// release reads it to tell a click from a drag, so the three handlers rely on running in that
// order. Following the pointer and placing the cross-hair by a click both turn x into a minute
// index, write position, price and time into zstCross and hand the index on to the figures. The
// closing methods hide zstCross through showFlag and keep the object for the next click.
constexpr float kCursorPriceRows = 4;
constexpr double kCursorBoxWidth = 80;
constexpr double kCursorBoxHeight = 280;
constexpr double kCursorBoxMargin = 5;
// Practically any horizontal travel counts as a drag, so a release is taken as a click only when
// the pointer stayed where it was pressed.
constexpr float kCursorMinMove = 0.001F;
constexpr float kCursorDayStep = 50;
constexpr double kCursorWheelGap = 0.1;
constexpr float kCursorKcbSpan = 5;
constexpr int32_t kCursorDayMinutes = 240;
// A quotient beyond this is no minute; keeps the integer conversion defined.
constexpr float kCursorIndexLimit = 1.0e9F;
constexpr int32_t kCursorPaneCount = 6;
// Mouse-moved, cursor-update, active in the key window.
constexpr uint32_t kCursorTrackOptions = 0x26;

constexpr const char* kCursorMsgDisable = "DISABLE_GG_SCROLL";
constexpr const char* kCursorMsgEnable = "ENABLE_GG_SCROLL";
constexpr const char* kCursorArrowUp = "MSG_HQ_ARROWUP";
constexpr const char* kCursorArrowDown = "MSG_HQ_ARROWDOWN";

// The integer part of a quotient; 0 for one that is no number or infinite
// (the slot width not known yet), held within the int range.
int32_t CursorTrunc(float v) {
    // Catches the result of dividing by a zero slot width or plot width; converting such a value
    // to an integer would be undefined.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -kCursorIndexLimit, kCursorIndexLimit));
}

// Sends a one-entry message to the hosting page. Nothing is sent when the delegate yields no page,
// so callers need not test for one.
void CursorPushPage(EQimZstView& v, const char* pszType) {
    auto pPage = v.vcdelegate.Get();
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary(3);
    msg.Set("MSGTYPE", platform::CValue::Text(pszType));
    pPage->OnPushVC(msg);
}

}  // namespace

// ---------------------------------------------------------------------------
// The one process-wide wheel time and the cross-hair window.

double& EQimZstView::LastWheelTime() {
    // A function-local static gives every chart view the same time, so a wheel step taken over one
    // view also holds back the others.
    static double s_fLast = 0;
    return s_fLast;
}

tk::CRect EQimZstView::CrossFrame(bool bLessBar) {
    // Only the broker layout in dynamic mode leaves out the side blanks; otherwise the window
    // covers the whole view. With viewWidth 800, a left blank of 50 and a right blank of 60, the
    // frame starts at 50 and is 690 wide.
    if (!m_bbrkfmode || !m_bdynaMode) return tk::CRect(0, 0, m_rect.size.width, m_rect.size.height);
    const float fBar = bLessBar && m_bheriflag ? m_nzqheight : 0.0F;
    return tk::CRect(m_nleftblank, 0, static_cast<float>(viewWidth - m_nleftblank) - m_nrightblank,
                     m_rect.size.height - fBar);
}

// Creates the cross-hair window once and returns at once on later calls. The values copied from
// currInfo and the layout are therefore those of the first call, and whatever may change
// afterwards has to be written again by the code that shows the cross-hair.
void EQimZstView::GenZstCross() {
    if (zstCross) return;
    zstCross = tk::MakeRef<EQimCrossView>(CrossFrame(false), perSecHeight, eGetData, m_SDKDelegate,
                                          m_bheriflag);
    zstCross->m_bzstflag = true;
    zstCross->typeFlag = EQimCrossView::kTypeZst;
    zstCross->m_crossdelegate.Set(this);
    zstCross->nxsflag = currInfo ? currInfo->xsflag : 0;
    zstCross->m_fclosep = currInfo ? currInfo->closeP : 0;
    // Replaces the type set above for the broker layout. MouseUp reads it back to choose the
    // vertical limits of the line.
    if (m_bbrkfmode) zstCross->typeFlag = EQimCrossView::kTypeZstBrkf;
    if (eGetData) {
        const tagEQIMCLRCFG cfg = eGetData->colorcfg();
        zstCross->setvolColor(EQimGetData::GetNSColor(cfg.bhqtextcolorflag ? cfg.Default_HqTextColor
                                                                           : cfg.HQ_VOLCOLOR));
    } else {
        // Without a configuration source there is no colour to look up, so the window is told
        // explicitly that it has none.
        zstCross->setvolColor(std::nullopt);
    }
    zstCross->titleHeight = GetZtZbTop();
    zstCross->perRowHeight = perSecHeight;
    zstCross->fjhjj_offset = IsJhjjFlag() ? perSecWidth * m_fbaserate : 0;
    AddSubview(zstCross);
    // Runs after the window has become a subview, so that the layout pass finds it in place.
    OnReSize();
}

// ---------------------------------------------------------------------------
// x to a minute, a time and a price.

namespace {

// The auction strip's width in front of the plot.
float CursorAuctionOffset(EQimZstView& v) {
    return v.IsJhjjFlag() ? v.m_fbaserate * v.mySecWidth : 0.0F;
}

// The index of x before any limit.
int32_t CursorRawIndex(EQimZstView& v, float x) {
    // One day: distance from the plot's start divided by the slot width m_pos, rounded to the
    // nearest minute. A quotient of 3.4 gives 3 and 3.5 gives 4. The result can be negative to the
    // left of the plot and can exceed the minutes received to the right of them.
    if (!v.m_bduorzst) {
        const float a = CursorAuctionOffset(v);
        const float q = (x - static_cast<float>(v.m_nleftblank) - a) / v.m_pos;
        int32_t n = CursorTrunc(q);
        // The nearer minute; half-way picks the later one.
        if (std::isfinite(q) && q - static_cast<float>(n) >= 0.5F) ++n;
        return n;
    }
    // Several days share the plot evenly, and the quotient is truncated, not rounded. With 5 days
    // of 240 minutes over a width of 600, an x 150 past the left blank gives 150 * 1200 / 600 =
    // 300, which is minute 60 of the second day.
    const float fSlots =
        static_cast<float>(v.m_5zstans.recentnum) * static_cast<float>(v.m_5zstans.jyminlen);
    const float fWidth = static_cast<float>(v.viewWidth - v.m_nleftblank) - v.m_nrightblank;
    return CursorTrunc((x - static_cast<float>(v.m_nleftblank)) * fSlots / fWidth);
}

// Callers divide by this value, so a day length that is zero or negative is replaced by 240.
int32_t CursorDayLength(const EQimZstView& v) {
    return v.m_5zstans.jyminlen > 0 ? v.m_5zstans.jyminlen : kCursorDayMinutes;
}

}  // namespace

// Limits the raw index to the minutes received. With an empty list there is no upper limit, so the
// result is not a valid index by itself and callers must still compare it with the size.
int32_t EQimZstView::GetCursorFromXPos(float fX) {
    int32_t n = std::max(CursorRawIndex(*this, fX), 0);
    const auto nCount = static_cast<int32_t>(m_MinuteData.size());
    if (nCount > 0) n = std::min(n, nCount - 1);
    return n;
}

std::string EQimZstView::GetMinuteFromXpos(float fX) {
    const int32_t i = GetCursorFromXPos(fX);
    if (i < 0 || i >= static_cast<int32_t>(m_MinuteData.size())) return std::string();
    return zst::MinuteText(m_MinuteData[static_cast<size_t>(i)].minute);
}

float EQimZstView::GetYPriceFromXPos(float fX, float fY) {
    // The price scale depends on the day when several are shown. The day comes from the raw index
    // rather than the limited one, so a pointer beyond the last received minute is still read on
    // the scale of the day under it.
    if (!m_bduorzst) return getYPriceFromValue(fY);
    return getYPriceFromValue1(fY, CursorRawIndex(*this, fX) / CursorDayLength(*this));
}

float EQimZstView::GetYFromXPos(float fX) {
    const int32_t i = GetCursorFromXPos(fX);
    // False only for an empty list, as the index is otherwise limited to the last minute. The
    // height of the previous close then stands in for a price.
    if (i < static_cast<int32_t>(m_MinuteData.size())) {
        const float fNow = m_MinuteData[static_cast<size_t>(i)].now;
        if (!m_bduorzst) return getYFromValue(fNow, 1);
        return getYFromValue1(fNow, 1, i / CursorDayLength(*this));
    }
    const float fClose = currInfo ? currInfo->closeP : 0.0F;
    if (!m_bduorzst) return getYFromValue(fClose, 1);
    return getYFromValue1(fClose, 1, CursorRawIndex(*this, fX) / CursorDayLength(*this));
}

void EQimZstView::showCrossInfo(float fX) {
    const int32_t i = GetCursorFromXPos(fX);
    // Kept beside the limited index because the figures need to know when the pointer is past the
    // data. With 100 minutes received and the pointer at slot 150, i is 99 and r is 150; the
    // broker layout then shows minute 99 but blanks its volume.
    const int32_t r = std::max(CursorRawIndex(*this, fX), 0);
    showzstDetail(i, r);
    ShowTopZbInfo(i);
    ShowMidZbInfo(i);
    ShowZbInfo(i);
    Showf3ZbInfo(i);
    Showf4ZbInfo(i);
    Showf5ZbInfo(i);
}

// ---------------------------------------------------------------------------
// Following the pointer.

namespace {

// The pointer now, in the view's coordinates.
tk::CPoint CursorPoint(const EQimZstView& v) {
    tk::CWindow* pWindow = v.Window();
    // A view outside any window has nothing to convert from and reports a default point.
    if (pWindow == nullptr) return {};
    return v.ConvertPointFromView(pWindow->ConvertPointFromScreen(tk::CEvent::MouseLocation()),
                                  nullptr);
}

// Needs an existing zstCross. Callers run it before refreshShow so that the window redraws with
// the view's current day mode and strip setting.
void CursorCopyFlags(EQimZstView& v) {
    v.zstCross->m_bduorzst = v.m_bduorzst;
    v.zstCross->m_blayandjhjjflag = v.IsNoJhjjAndLayflag();
}

// The detail box at the side of the price pane away from x.
void CursorPlaceBox(EQimZstView& v, float x) {
    const tk::CRect r0 = v.GetZbRect(0);
    const double fY = r0.origin.y + kCursorBoxMargin;
    // Compares x with the middle of the price pane. For a pane from 50 with width 600 the middle
    // is 350: x 200 puts the box at 50 + 600 - 80 - 5 = 565, and x 400 puts it at 50.
    const double fX = r0.origin.x + r0.size.width * 0.5 > x
                          ? r0.origin.x + r0.size.width - kCursorBoxWidth - kCursorBoxMargin
                          : r0.origin.x;
    if (v.detailComponent)
        v.detailComponent->SetFrame(tk::CRect(fX, fY, kCursorBoxWidth, kCursorBoxHeight));
}

// Moves the cross-hair to the pointer, its line held in the price pane.
void CursorFollow(EQimZstView& v, tk::CPoint p, bool bBox) {
    const float a = CursorAuctionOffset(v);
    const float fOrigin = static_cast<float>(v.m_nleftblank) + a;
    // Holds x between the end of the auction strip and the right blank, so a pointer outside the
    // plot leaves the line at the nearest edge. If the two limits cross, the right one wins.
    const float x = std::min(static_cast<float>(v.viewWidth) - v.m_nrightblank,
                             std::max(fOrigin, static_cast<float>(p.x)));
    EQimCrossView& cross = *v.zstCross;
    // The window's x counts from the start of the plot, whereas the conversions below take x in
    // the view's coordinates; the two must not be mixed.
    cross.xPos = x - static_cast<float>(v.m_nleftblank) - a;
    cross.yPos = static_cast<float>(p.y);
    const float top = v.GetZtZbTop();
    cross.yPos = std::max(cross.yPos, top);
    cross.yPos = std::min(cross.yPos, top + kCursorPriceRows * v.perSecHeight);
    // Uses the already limited yPos, measured from the pane's top, so that the price label agrees
    // with the line as drawn.
    cross.m_fyprice = v.GetYPriceFromXPos(x, cross.yPos - top);
    cross.m_strtime = v.GetMinuteFromXpos(x);
    CursorCopyFlags(v);
    cross.refreshShow();
    if (bBox) CursorPlaceBox(v, x);
    v.showCrossInfo(x);
}

// The interaction gates of moves and drags.
bool CursorTracks(const EQimZstView& v) {
    return v.m_bdynaMode && !v.m_bnozqseg && !v.m_bqimvertmode_hisflag && !v.isOpened;
}

}  // namespace

void EQimZstView::MouseDown(const tk::CEvent& e) {
    QimReportUserActivity();
    if (m_bsmallqimvertflag || !currInfo) return;
    // Sent before the remaining gates, so the page gets it even for a press the chart itself then
    // ignores.
    if (!m_bheriflag) CursorPushPage(*this, kCursorMsgDisable);
    if (!m_bdynaMode || m_bnozqseg || m_bqimvertmode_hisflag || isOpened || m_bnoclickflag ||
        m_bhideftflag)
        return;
    const tk::CPoint p = CursorPoint(*this);
    // The reference for the drag distance. It also rearms the day step, since MouseDragged sets it
    // to -1 once a step has been taken.
    m_nStartPosX = static_cast<float>(p.x);
    if (tk::CWindow* pWindow = Window()) pWindow->MakeFirstResponder(Superview());
    // The second press of a double click acts here on the panes; MouseUp returns for a click count
    // of 2 before it reaches the cross-hair.
    if (e.nClickCount == 2) handleLongPressGestures(p);
    moveFlag = false;
}

void EQimZstView::MouseMoved(const tk::CEvent& e) {
    (void)e;
    QimReportUserActivity();
    if (CursorTracks(*this) && IsZstCrossflag()) CursorFollow(*this, CursorPoint(*this), true);
}

void EQimZstView::MouseDragged(const tk::CEvent& e) {
    (void)e;
    if (!CursorTracks(*this)) return;
    const tk::CPoint p = CursorPoint(*this);
    const float fX = static_cast<float>(p.x);
    // Only ever sets the flag: a pointer dragged away and back to its start still counts as moved.
    if (std::fabs(fX - m_nStartPosX) >= kCursorMinMove) moveFlag = true;
    if (IsZstCrossflag()) CursorFollow(*this, p, false);
    if (m_nStartPosX < 0) return;
    const float d = fX - m_nStartPosX;
    // The distance must exceed both 50 and one slot width. With perSecWidth 30 a drag of 51 steps;
    // with perSecWidth 120 it takes more than 120.
    const float t = std::max(kCursorDayStep, perSecWidth);
    if (d <= t && d >= -t) return;
    // One step per press, none over a shown cross-hair or today's chart.
    if (m_delegate == nullptr || !m_delegate->RespondsToDealTheDirection() || slideFlag ||
        !m_bhisflag || IsZstCrossflag())
        return;
    slideFlag = true;
    // A negative start makes the check above return for the rest of this drag.
    m_nStartPosX = -1;
    // True for a drag to the right, false for one to the left.
    m_delegate->dealTheDirection(d > t);
}

void EQimZstView::MouseUp(const tk::CEvent& e) {
    if (m_bhideftflag) return;
    // The container's click handling may let the view go.
    const tk::TRef<EQimZstView> keep(this);
    const tk::CPoint p = CursorPoint(*this);
    // A release within 5 of the m_kcbphview panel's frame ends here, so that it neither switches a
    // pane nor toggles the cross-hair.
    if (m_bkcbflag && !m_bhisflag && m_bshowkcbphflag) {
        const tk::CRect r = m_kcbphview ? m_kcbphview->Frame() : tk::CRect();
        if (IsPtInRect2(p, r, kCursorKcbSpan)) return;
    }
    if (!m_bheriflag || m_bclickmsgflag) CursorPushPage(*this, kCursorMsgEnable);
    if (!m_bdpydflag && (m_bnozqseg || m_bqimvertmode_hisflag || isOpened || m_bnoclickflag))
        return;

    if (e.nClickCount == 1) {
        if (m_bqimvertmode || m_bheriflag || m_bdpydflag) {
            // Pane 2 is tested before pane 1, so a point that lies in both goes to pane 2. The
            // first hit ends the release.
            for (int32_t nPane : {2, 1, 3, 4, 5}) {
                if (IsPtInRect(p, GetZbRect(nPane))) {
                    OnSwitchNextCyzb(nPane);
                    return;
                }
            }
            if (m_bdpydflag) return;
        } else if (m_delegate != nullptr) {
            m_delegate->OnZstSingleClick();
        }
    }

    const tk::CRect r0 = GetZbRect(0);
    const float fY = static_cast<float>(p.y);
    if (!m_bdynaMode || e.nClickCount == 2 || fY < r0.origin.y || fY > r0.origin.y + r0.size.height)
        return;

    if (IsZstCrossflag()) {
        // A click without movement hides the shown cross-hair and its detail box. After a drag
        // both stay, and the window is only refreshed.
        if (!moveFlag) {
            zstCross->showFlag = false;
            drawZsCaption1();
            dismissDetailComponent();
        }
        CursorCopyFlags(*this);
        zstCross->refreshShow();
        return;
    }
    if (m_custom->m_bclick_zsfxswitchflag() && !m_bhisflag && m_bqimvertmode && !m_bheriflag) {
        if (m_delegate != nullptr && m_delegate->RespondsToSwitchFxtView())
            m_delegate->SwitchFxtView();
        return;
    }
    // The release of a drag must not open a cross-hair, and a click does not open one while
    // m_blp_showcross() is set.
    if (moveFlag || m_custom->m_blp_showcross()) return;

    GenZstCross();
    if (!zstCross) return;
    const float a = CursorAuctionOffset(*this);
    const float x = static_cast<float>(p.x);
    // A click on the blanks, on the auction strip or on the very edge shows nothing; the window
    // made above stays hidden for a later click.
    if (x >= static_cast<float>(viewWidth) - m_nrightblank ||
        x <= static_cast<float>(m_nleftblank) + a + 1)
        return;
    EQimCrossView& cross = *zstCross;
    cross.xPos = x - static_cast<float>(m_nleftblank) - a;
    cross.yPos = fY;
    float top = titleHeight;
    const float fRows = kCursorPriceRows * perSecHeight;
    if (cross.typeFlag == EQimCrossView::kTypeZst) {
        cross.yPos = std::min(std::max(cross.yPos, titleHeight + 1), titleHeight + fRows - 1);
    } else {
        top = titleHeight + 5;
        cross.yPos = std::min(std::max(cross.yPos, titleHeight + 6), titleHeight + fRows + 4);
    }
    cross.m_fyprice = GetYPriceFromXPos(x, cross.yPos - top);
    cross.m_strtime = GetMinuteFromXpos(x);
    cross.perRowHeight = perSecHeight;
    // Must precede showCrossInfo: the volume is passed to the window only while IsZstCrossflag()
    // holds, and that reads this flag.
    cross.showFlag = true;
    CursorPlaceBox(*this, x);
    showCrossInfo(x);
    CursorCopyFlags(*this);
    // The previous area is taken off first, so that repeated clicks do not pile up areas that each
    // report the same movement.
    if (m_trackingArea) RemoveTrackingArea(m_trackingArea);
    m_trackingArea = tk::MakeRef<tk::CTrackingArea>(
        r0, tk::TFlags<tk::ETrackingOption>::FromBits(kCursorTrackOptions), this, nullptr);
    AddTrackingArea(m_trackingArea);
    cross.refreshShow();
}

// ---------------------------------------------------------------------------
// Pane maximise and restore.

void EQimZstView::handleLongPressGestures(tk::CPoint pt) {
    const bool bAllowed =
        (m_bqimvertmode && m_custom->b3zstfxtflag() && !m_bheriflag) || m_custom->m_blp_showcross();
    if (!bAllowed) return;
    if (m_babl2flag && !m_bduorzst && !m_bexpandflag) return;
    // Entry n is the remembered index of pane n. Pane 0 has none, so loops over this table have to
    // start at 1.
    int32_t* const saved[kCursorPaneCount] = {nullptr,         &m_nlastmidindex, &m_nlastbotindex,
                                              &m_nlastf3index, &m_nlastf4index,  &m_nlastf5index};
    if (IsPtInRect(pt, GetZbRect(0))) {
        // Restores only if the price pane is the one maximised. If another pane is, the double
        // click moves the maximised state to the price pane instead.
        if (m_bftmaxflag && m_nftmaxindex == 0) {
            m_bftmaxflag = false;
            for (int32_t n = 1; n < kCursorPaneCount; ++n)
                *saved[n] = -1;
        } else {
            m_nftmaxindex = 0;
            m_bftmaxflag = true;
        }
        OnReSize();
        return;
    }
    if (!m_custom->m_blp_ftmax()) return;
    for (int32_t nPane = 1; nPane < kCursorPaneCount; ++nPane) {
        if (!IsPtInRect(pt, GetZbRect(nPane))) continue;
        // Restores from whichever pane is maximised and resets the remembered index of every pane
        // but the clicked one to -1; a restore on the price pane resets all five.
        if (m_bftmaxflag) {
            m_bftmaxflag = false;
            for (int32_t n = 1; n < kCursorPaneCount; ++n)
                if (n != nPane) *saved[n] = -1;
        } else {
            m_nftmaxindex = nPane;
            m_bftmaxflag = true;
        }
        OnReSize();
        return;
    }
}

// ---------------------------------------------------------------------------
// Closing.

void EQimZstView::dismissDetailComponent() {
    // Clearing the flag makes the next showzstDetail bring the box to the front again.
    detailShowFlag = false;
    if (detailComponent) detailComponent->RemoveFromSuperview();
    if (m_trackingArea) RemoveTrackingArea(m_trackingArea);
}

void EQimZstView::CloseZstCrosss() {
    if (!IsZstCrossflag()) return;
    // After a drag the cross-hair itself stays shown, while the detail box and the tracking area
    // go in either case.
    if (!moveFlag) zstCross->showFlag = false;
    CursorCopyFlags(*this);
    zstCross->refreshShow();
    dismissDetailComponent();
}

// Hides the cross-hair regardless of moveFlag, unlike CloseZstCrosss.
void EQimZstView::ClearCross() {
    if (!IsZstCrossflag()) return;
    zstCross->showFlag = false;
    CursorCopyFlags(*this);
    zstCross->refreshShow();
    dismissDetailComponent();
}

void EQimZstView::CloseCross() {
    if (!IsZstCrossflag()) return;
    zstCross->showFlag = false;
    zstCross->refreshShow();
    dismissDetailComponent();
}

bool EQimZstView::CloseGgZstCross() {
    if (!IsZstCrossflag()) return false;
    // Cleared first, since CloseZstCrosss would otherwise leave the cross-hair of a dragged press
    // shown. The result tells the caller whether there was one to close.
    moveFlag = false;
    CloseZstCrosss();
    return true;
}

bool EQimZstView::IsZstCrossflag() {
    return zstCross && zstCross->showFlag;
}

bool EQimZstView::IsCrossShowFlag() {
    return m_bggflag && IsZstCrossflag();
}

// ---------------------------------------------------------------------------
// The wheel.

void EQimZstView::ScrollWheel(const tk::CEvent& e) {
    // An observer of the steps may take the view off its superview.
    const tk::TRef<EQimZstView> keep(this);
    // Held as a reference before the notifications go out, so the superview stays alive and still
    // gets the event if an observer detaches this view.
    const tk::TRef<tk::CView> pSuper = Superview();
    // A fully transparent chart or superview drops the event without passing it on.
    if (Alpha() == 0 || (pSuper != nullptr && pSuper->Alpha() == 0)) return;
    if (m_bggflag) {
        double& fLast = LastWheelTime();
        // An event too close to the last accepted one is dropped entirely and does not reach the
        // superview. The time is not updated then, so steady turning still steps: after 10.00, an
        // event at 10.05 is dropped and one at 10.12 passes.
        if (e.fTimestamp - fLast < kCursorWheelGap) return;
        fLast = e.fTimestamp;
        const auto dy = static_cast<float>(e.fDeltaY);
        if (dy < 0) tk::CNotificationCenter::Default().Post(kCursorArrowDown);
        if (dy > 0) tk::CNotificationCenter::Default().Post(kCursorArrowUp);
    }
    if (pSuper != nullptr) pSuper->ScrollWheel(e);
}
