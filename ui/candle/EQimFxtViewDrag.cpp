// Drag gestures over the price pane: panning by whole slots with the strip
// following the finger between slot borders, vertical zoom steps, the
// horizontal inertia of a quick release and the zoom animation that the
// arrow keys start as well.
#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

constexpr float kDecideMove = 5;       // points before an undecided gesture gets an axis
constexpr double kQuickRelease = 0.3;  // seconds
constexpr int32_t kQuickSteps = 4;     // a short vertical gesture counts as quick
// Applied once per tick. A release strength of 100 becomes 75, then 56.25, and drops below
// kLeastStrength on the 17th tick, unless an end of the data stops the run earlier.
constexpr float kHeriDecay = 0.75F;
constexpr float kLeastStrength = 1.0F;
constexpr float kLeastTickSlots = 3;
constexpr int32_t kZoomInBars = 16;
constexpr double kAnimationTick = 0.021;
constexpr float kAnimationDecay = 0.8F;
constexpr float kArrowStrength = 50;

// These are directions of the finger. Moving right lowers m_LeftNum and so shows earlier bars;
// moving up zooms in to fewer bars and moving down zooms out.
enum : int64_t { kNone = 0, kUp = 1, kDown = 2, kRight = 3, kLeft = 4 };
// Values of m_bdirectionupdown. The first accepted step sets the axis, and it holds until the next
// touch starts.
enum : int32_t { kAxisFree = -1, kAxisHeri = 1, kAxisVert = 2 };

// A slot width that counts slots: finite and above 0 (before the first
// layout, or with a degenerate pane, it is 0).
bool UsableSlotWidth(float f) {
    return f > 0 && std::isfinite(f);
}

// A float of bars truncated toward zero into the index range.
int32_t TruncIndex(double f) {
    // Converting a double outside the range is undefined, so the value saturates. Because the test
    // is negated, NaN takes this branch as well.
    if (!(f < 2147483647.0)) return 2147483647;
    if (!(f > -2147483648.0)) return -2147483647;
    return static_cast<int32_t>(f);
}

}  // namespace

// Adds up the left border, half a bar, the slots up to the last drawn one, 3 points and another
// half bar. With the border at 0, a half of 4, 60 bars and dPer 10 that is 4 + 590 + 3 + 4 = 601.
// It depends on m_DrawNum and dPer, so it is taken afresh whenever a drag or an arrow zoom begins.
float EQimFxtView::RawLimit() const {
    const float r = Get5Rate(m_dWidth * 0.5F);
    return static_cast<float>(kLineRect.origin.x) + r + static_cast<float>(m_DrawNum - 1) * dPer +
           3 + r;
}

void EQimFxtView::SendDragMessage() {
    if (!m_bcustomdragmsg) return;
    auto pPage = vcdelegate.Get();
    if (!pPage) return;
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("DRAG_KLINE"));
    pPage->OnPushVC(msg);
}

// Once the axis is fixed, any movement along it gives a direction and movement across it is
// ignored. Before that more than kDecideMove points are needed, and the horizontal is tested
// first, so a move of 8 across and 12 down pans. DragStep passes m_lasttrans, which moves only
// with accepted steps, so a slow movement adds up until it passes the threshold.
int64_t EQimFxtView::determineCameraDirectionIfNeeded(const tk::CPoint& pt,
                                                      const tk::CPoint& last) const {
    const auto heri = [&]() -> int64_t {
        return pt.x > last.x ? kRight : pt.x < last.x ? kLeft : kNone;
    };
    const auto vert = [&]() -> int64_t {
        return pt.y > last.y ? kDown : pt.y < last.y ? kUp : kNone;
    };
    if (m_bdirectionupdown == kAxisHeri) return heri();
    if (m_bdirectionupdown == kAxisVert) return vert();
    if (std::fabs(pt.x - last.x) > kDecideMove) return heri();
    // With this flag set an undecided gesture cannot become vertical, which leaves panning as the
    // only drag.
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    if (!bBrkf && std::fabs(pt.y - last.y) > kDecideMove) return vert();
    return kNone;
}

void EQimFxtView::OnDragKLine(const tk::CPoint& pt, int32_t nState) {
    TK_CHECK_MAIN_THREAD();
    // A. Entry.
    if (!m_bfirstshowflag || !m_bdragklineflag || !(m_bdynaMode || m_bjyanalyseflag) ||
        m_AnalyseData.empty())
        return;
    // Only the horizontal range is tested here; DragStep tests the height, and does so on the
    // anchor point.
    if (pt.x < kLineRect.origin.x || pt.x > kLineRect.origin.x + kLineRect.size.width) return;

    // B. The cross-hair takes the gesture.
    EQimCrossView* pCross = CrossView();
    if (pCross != nullptr && pCross->showFlag) {
        // OnMoveCursor takes its position from m_moveStart_pt, so the point is stored first. The
        // delegate hears of the date only on release, not with each move.
        m_moveStart_pt = pt;
        OnMoveCursor();
        if (nState == 2 && m_delegate2 != nullptr && cursor >= 0 &&
            cursor < static_cast<int32_t>(m_AnalyseData.size()))
            m_delegate2->switchToHisZst3(m_AnalyseData[static_cast<size_t>(cursor)].date);
        return;
    }

    // C. A new touch stops a running inertia at its next tick.
    if (m_binertia_heri || m_binertia_vert) {
        m_fklineoffset = 0;
        m_bpaningflag = false;
        m_binertia_heri = false;
        m_binertia_vert = false;
    }
    m_nlastreftime = NowSeconds();

    if (nState == 0) {
        // D. Start.
        m_firsttrans = m_moveStart = m_lasttrans = m_moveStart_pt = m_moveStart_rawpt = pt;
        m_bpaningflag = true;
        m_btouching = true;
        // GetMidCursor leaves the field alone when no bar is hit, so -1 means that this gesture
        // has not met one yet.
        m_nmidcursor = -1;
        m_midx = 0;
        m_ndragratel = 1;
        m_ndragrater = 1;
        m_ndragrateu = 10;
        m_ndragrated = 10;
        direction = lastdirection = kNone;
        m_fklineoffset = 0;
        m_bdirectionupdown = kAxisFree;
        // DragRelease measures the length of the gesture with this same run loop clock;
        // m_nstartdragtime comes from NowSeconds and must not be mixed with it.
        m_nstartdragdate = tk::CRunLoop::Main().Now();
        m_nstartdragtime = NowSeconds();
        // The zoom steps and the zoom animation test their limits against this count, not against
        // m_DrawNum.
        m_nstartdrawnum = m_DrawNum;
        m_startLeftNum = m_LeftNum;
        m_ndragcount = 0;
        m_fcurper = dPer;
        m_bzoomflag = false;
        m_bheriflag2 = false;
        m_bvertflag = false;
        m_frawlimit = RawLimit();
    } else if (nState == 1) {
        DragStep(pt);
    } else if (nState == 2) {
        DragRelease(pt);
    }
}

// direction acts as a latch. A finished step sets it back to kNone, while one that stays set makes
// the following steps return at once until a release or a new start clears it.
void EQimFxtView::DragStep(const tk::CPoint& pt) {
    // E1, E2.
    if (direction != kNone) return;
    const tk::CRect& r = kLineRect;
    // The anchor is tested, not the present point, and the borders themselves are excluded. A drag
    // that began outside the price pane therefore does nothing here.
    if (!(m_moveStart_pt.x > r.origin.x && m_moveStart_pt.x < r.origin.x + r.size.width &&
          m_moveStart_pt.y > r.origin.y && m_moveStart_pt.y < r.origin.y + r.size.height))
        return;
    // E3.
    direction = determineCameraDirectionIfNeeded(pt, m_lasttrans);
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());

    if (direction == kRight || direction == kLeft) {
        // E4. Against an end of the data, or without a slot width (nothing
        // to count slots with), the step is refused.
        if ((direction == kRight && m_LeftNum < 1) ||
            (direction == kLeft && m_LeftNum + m_DrawNum >= nBars) || !UsableSlotWidth(dPer)) {
            direction = kNone;
            return;
        }
        ++m_ndragcount;
        m_bdirectionupdown = kAxisHeri;
        lastdirection = direction;
        m_lasttrans = pt;
        // GetMidCursor reads only m_moveStart_pt, so the field is lent out twice: first for the
        // slot under the anchor, then for the slot under the finger. With slots 10 wide from 0 and
        // the anchor at 52, a finger at 58 is still in slot 5 and gives an offset of 6; at 61 it
        // is in slot 6 and the window moves by one bar.
        const tk::CPoint anchor = m_moveStart_pt;
        GetMidCursor();
        const int32_t c = m_nmidcursor;
        m_moveStart_pt = pt;
        GetMidCursor();
        const int32_t d = m_nmidcursor;
        if (c == d) {
            // The bars follow the finger by a fraction of a slot.
            m_fklineoffset = static_cast<float>(pt.x - anchor.x);
            // The figures are computed once when a stretch of fractional movement begins; the
            // steps after it only redraw with a new offset. A step over a whole slot clears the
            // flag again.
            if (!m_bheriflag2) {
                m_bheriflag2 = true;
                calIt();
                CalcMaxMin();
            }
            // The anchor is put back so that the offset keeps growing from the same point until a
            // slot border is crossed.
            m_moveStart_pt = anchor;
            direction = kNone;
            m_moveStart = pt;
            if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get()))
                pDraw->drawTheView();
            return;
        }
        m_bheriflag2 = false;
        m_fklineoffset = 0;
        // A finger moving right has d above c, so the window goes back: 120 + 5 - 6 = 119.
        // ApplyWindowRedraw then holds the result to the data.
        m_LeftNum = m_LeftNum + c - d;
        // The tail decides on loading from m_LeftNum, so the redraw that clamps it has to come
        // first.
        ApplyWindowRedraw();
        direction = kNone;
        m_moveStart = pt;
        m_midx = 0;
        ApplyWindowTail(false, true);
        return;
    }

    if (direction == kUp || direction == kDown) {
        // E5. A refused step keeps direction set: the rest of the gesture
        // is ignored.
        m_bzoomflag = true;
        // Zooming out needs bars that are not drawn yet, and zooming in needs at least kZoomInBars
        // both drawn and present.
        if (direction == kDown && nBars <= m_nstartdrawnum) return;
        if (direction == kUp && (m_nstartdrawnum < kZoomInBars || nBars < kZoomInBars)) return;
        ++m_ndragcount;
        m_bdirectionupdown = kAxisVert;
        lastdirection = direction;
        if (direction == kDown)
            OnSubView3(m_zoominpinchrate, false);
        else
            OnAddView3(m_zoomoutpinchrate, false);
        // The finger position and the bar count become the base of the next step, so one long drag
        // zooms several times.
        m_lasttrans = pt;
        direction = kNone;
        m_nstartdrawnum = m_DrawNum;
        SendDragMessage();
    }
}

void EQimFxtView::DragRelease(const tk::CPoint& pt) {
    // F1, F2.
    m_bmlqjtjflag = false;
    m_bmrqjtjflag = false;
    m_btouching = false;
    direction = kNone;
    // lastdirection, not the direction just cleared, selects the branch below. It is kNone when no
    // step was accepted, as with a plain tap, and then only the panning state is reset.
    const double t = tk::CRunLoop::Main().Now() - m_nstartdragdate;
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());

    if (lastdirection == kUp || lastdirection == kDown) {
        // F3.
        if (t <= kQuickRelease || m_ndragcount <= kQuickSteps) {
            // The strength is the whole distance from the first touch, not that of the last step.
            m_nstartrate = static_cast<float>(std::fabs(pt.y - m_firsttrans.y));
            // The flag has to be set before posting, because the zoom handlers return when it is
            // off. No user info is attached, so they take the notification as a running animation
            // and not as an arrow key.
            m_binertia_vert = true;
            tk::CNotificationCenter::Default().Post(
                lastdirection == kDown ? kMsgInitDown : kMsgInitUp, this);
            return;
        }
        m_bpaningflag = false;
        m_fklineoffset = 0;
        if (lastdirection == kDown && nBars > m_nstartdrawnum)
            OnSubView3(m_zoominpinchrate, true);
        else if (lastdirection == kUp && m_nstartdrawnum >= kZoomInBars)
            OnAddView3(m_zoomoutpinchrate, true);
        SendDragMessage();
        return;
    }

    if (lastdirection == kRight || lastdirection == kLeft) {
        // F4.
        const bool bAtNewest = m_LeftNum + m_DrawNum >= nBars;
        // Pushing further against an end of the data moves nothing, so neither inertia nor a
        // redraw follows.
        if ((bAtNewest && lastdirection == kLeft) ||
            (!bAtNewest && lastdirection == kRight && m_LeftNum <= 0)) {
            m_bpaningflag = false;
            m_fklineoffset = 0;
            return;
        }
        if (t <= kQuickRelease) {
            m_nstartrate = static_cast<float>(std::fabs(pt.x - m_firsttrans.x));
            m_binertia_heri = true;
            ScheduleInertia(lastdirection == kRight);
        } else {
            m_bpaningflag = false;
            m_fklineoffset = 0;
            // Shifts by the slots between anchor and release point, in the same way as DragStep.
            GetMidCursor();
            const int32_t c = m_nmidcursor;
            m_moveStart_pt = pt;
            GetMidCursor();
            if (UsableSlotWidth(dPer)) m_LeftNum = m_LeftNum + c - m_nmidcursor;
        }
        m_LeftNum = std::max(m_LeftNum, 0);
        ApplyWindowRedraw();
        ApplyWindowTail(true, true);
        return;
    }

    // F5.
    m_bpaningflag = false;
    m_fklineoffset = 0;
}

void EQimFxtView::ApplyWindowRedraw() {
    // The upper bound comes before the lower one, so a window larger than the data ends at 0: with
    // 40 bars and 60 drawn, m_LeftNum becomes -20 and then 0.
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    if (m_LeftNum + m_DrawNum >= nBars) m_LeftNum = nBars - m_DrawNum;
    if (m_LeftNum < 0) m_LeftNum = 0;
    m_nLeftPos = m_LeftNum;
    if (nBars == 0) return;
    // The cursor goes to the last drawn slot. That can lie past the data when there are fewer bars
    // than m_DrawNum, so OnKLeft and OnMoveCursor clamp it before a bar is looked up.
    cursor = m_LeftNum + m_DrawNum - 1;
    calIt();
    // The flag is up only while display11 runs, which lets drawing tell a drag from other redraws.
    // A return placed between these lines would leave it set.
    m_bdragflag = true;
    display11();
    m_bdragflag = false;
}

void EQimFxtView::ApplyWindowTail(bool bRelease, bool bMessage) {
    if (m_delegate != nullptr) {
        // More data is requested while fewer than kWindowsAhead windows of bars remain to the
        // left, ahead of the moment they are needed. The second test asks as well when the chip
        // figures need more bars than lie to the left; on a release it is skipped under
        // m_bjyanalyseflag.
        bool bMore = m_LeftNum < kWindowsAhead * m_DrawNum;
        if (!bMore && m_custom) {
            bMore = m_custom->nmaxchipnum() > m_LeftNum && m_custom->bmobilechip_gnflag() != 0 &&
                    m_bggflag && (!bRelease || !m_bjyanalyseflag);
        }
        if (bMore) m_delegate->getMoreFXTData();
    }
    if (bMessage) SendDragMessage();
}

// ---------------------------------------------------------------------------
// Horizontal inertia.

void EQimFxtView::ScheduleInertia(bool bRight) {
    // Dropping the earlier timer leaves at most one tick pending. Each timer fires once, and
    // InertiaTick schedules the next. The weak reference keeps a waiting timer from holding the
    // view.
    if (m_inertiaTimer) m_inertiaTimer->Invalidate();
    const tk::TWeakRef<EQimFxtView> weak(this);
    m_inertiaTimer =
        tk::CRunLoop::Main().ScheduleTimer(kInertiaTick, false, [weak, bRight](tk::CTimer&) {
            if (tk::TRef<EQimFxtView> p = weak.Get()) {
                if (bRight)
                    p->OnInertia_Right();
                else
                    p->OnInertia_Left();
            }
        });
}

// The inertia ticks redraw without sending the page message; it is sent once here when the run is
// over.
void EQimFxtView::EndHeriInertia() {
    m_fklineoffset = 0;
    m_bpaningflag = false;
    m_binertia_heri = false;
    SendDragMessage();
}

void EQimFxtView::OnInertia_Right() {
    InertiaTick(true);
}

void EQimFxtView::OnInertia_Left() {
    InertiaTick(false);
}

void EQimFxtView::InertiaTick(bool bRight) {
    TK_CHECK_MAIN_THREAD();
    // A new touch clears the flag, which turns a tick that is already scheduled into a no-op.
    if (!m_binertia_heri) return;
    m_nstartrate *= kHeriDecay;
    // A slot width that is not a number counts no bars: the run ends.
    if (m_nstartrate < kLeastStrength || !UsableSlotWidth(dPer)) {
        EndHeriInertia();
        return;
    }
    // The strength is a distance in points, turned into slots with a floor of 3 so the slow end of
    // the run still moves visibly. A travel of 120 decays to 90 on the first tick, and with dPer 8
    // that is 11.25 slots.
    const float s = std::max(kLeastTickSlots, m_nstartrate / dPer);
    // The new index is truncated, not the shift: from 200, a shift of 11.25 leads to 188 to the
    // right and to 211 to the left.
    m_LeftNum = TruncIndex(static_cast<double>(m_LeftNum) + (bRight ? -s : s));
    m_fklineoffset = 0;
    m_LeftNum = std::max(m_LeftNum, 0);
    ApplyWindowRedraw();
    ApplyWindowTail(true, false);
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    // ApplyWindowRedraw has already clamped m_LeftNum, so comparing for equality is enough to see
    // that an end was reached.
    const bool bAtEnd = bRight ? m_LeftNum == 0 : m_LeftNum == nBars - m_DrawNum;
    if (nBars >= kZoomInBars && !bAtEnd)
        ScheduleInertia(bRight);
    else
        EndHeriInertia();
}

// ---------------------------------------------------------------------------
// The zoom animation.

namespace {

// The start of an arrow-key animation: yes when the notification is one
// to start from (its arrow value matching), so the caller sets it up.
bool ArrowStart(const tk::CNotification& n, int nWant, bool bRunning, bool* pIgnore) {
    *pIgnore = false;
    // Without user info the notification comes from a release or from the animation timer, and the
    // running animation simply goes on. With it, pIgnore makes the caller drop a foreign arrow
    // value or a key pressed during a run.
    if (n.userInfo.empty()) return false;
    if (static_cast<int>(n.Number(EQimFxtView::kArrowKey, -1)) != nWant || bRunning) {
        *pIgnore = true;
        return false;
    }
    return true;
}

}  // namespace

bool EQimFxtView::IsZoomNoteFor(const tk::CNotification& n) const {
    // The application's key handling knows the chart by its key interface,
    // whose address is not the view's.
    return n.object == static_cast<const tk::CView*>(this) ||
           n.object == static_cast<const IQimGgChartKeys*>(this);
}

// Sets the same starting values that a touch would, but with a fixed strength since there is no
// finger travel to measure. Setting m_binertia_vert lets the handler that called this go straight
// on with the first tick.
void EQimFxtView::BeginArrowZoom() {
    CloseFxtCrosss();
    m_nstartdrawnum = m_DrawNum;
    m_startLeftNum = m_LeftNum;
    m_ndragcount = 0;
    m_fcurper = dPer;
    m_bzoomflag = true;
    m_bheriflag2 = false;
    m_bvertflag = false;
    m_frawlimit = RawLimit();
    m_binertia_vert = true;
    m_nstartrate = kArrowStrength;
}

void EQimFxtView::OnInertia_Up(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!IsZoomNoteFor(n)) return;
    bool bIgnore = false;
    if (ArrowStart(n, 1, m_binertia_heri || m_binertia_vert, &bIgnore)) BeginArrowZoom();
    if (bIgnore || !m_binertia_vert) return;
    // There is nothing left to zoom in to. An offset that remains is cleared with one final redraw
    // before the animation ends.
    if (m_nstartdrawnum <= kMinBars) {
        if (std::fabs(m_fklineoffset) > 0.0001F) {
            m_fklineoffset = 0;
            OnAddView4(m_ratezoom, true, 1);
        }
        m_bpaningflag = false;
        m_binertia_vert = false;
        SendDragMessage();
        return;
    }
    // The target is half the starting count, but not below kMinBars. From 100 bars it is 50 with a
    // span of 5; a difference under 10 gives a span of 0.
    const int32_t target = std::max(static_cast<int32_t>(m_nstartdrawnum * 0.5), kMinBars);
    const int32_t span = (m_nstartdrawnum - target) / 10;
    m_nstartrate *= kAnimationDecay;
    OnAddView4(m_ratezoom, false, span);
    // While the target is not reached the flag stays set and the timer posts the same message
    // again. The closing call below passes true to mark the final step.
    if (m_DrawNum > target) {
        const tk::TWeakRef<EQimFxtView> weak(this);
        tk::CRunLoop::Main().ScheduleTimer(kAnimationTick, false, [weak](tk::CTimer&) {
            if (tk::TRef<EQimFxtView> p = weak.Get()) p->OnInertia_Up1();
        });
        return;
    }
    m_fklineoffset = 0;
    OnAddView4(m_ratezoom, true, span);
    m_bpaningflag = false;
    m_binertia_vert = false;
    SendDragMessage();
}

void EQimFxtView::OnInertia_Down(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (!IsZoomNoteFor(n)) return;
    bool bIgnore = false;
    if (ArrowStart(n, 2, m_binertia_heri || m_binertia_vert, &bIgnore)) BeginArrowZoom();
    if (bIgnore || !m_binertia_vert) return;
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    if (nBars > m_nstartdrawnum) {
        // From 60 bars the target is 118 with a span of 5. If nmaxknum gives 100, the target
        // becomes 100 and the span 4; -1 means no limit.
        int32_t target = static_cast<int32_t>(m_nstartdrawnum * 1.97);
        const int32_t nMax = m_custom ? m_custom->nmaxknum() : -1;
        if (nMax != -1 && nMax < target) target = nMax;
        const int32_t span = (target - m_nstartdrawnum) / 10;
        m_nstartrate *= kAnimationDecay;
        OnSubView4(m_ratezoom, false, span);
        // The run ends at the target or as soon as all bars are drawn, since the data may hold
        // fewer than the target.
        if (m_DrawNum < target && m_DrawNum < nBars) {
            const tk::TWeakRef<EQimFxtView> weak(this);
            tk::CRunLoop::Main().ScheduleTimer(kAnimationTick, false, [weak](tk::CTimer&) {
                if (tk::TRef<EQimFxtView> p = weak.Get()) p->OnInertia_Down1();
            });
            return;
        }
        m_fklineoffset = 0;
        OnSubView4(m_ratezoom, true, span);
        m_binertia_vert = false;
        m_bpaningflag = false;
        SendDragMessage();
        return;
    }
    if (std::fabs(m_fklineoffset) > 0.0001F) {
        m_fklineoffset = 0;
        OnSubView4(m_ratezoom, true, 1);
    }
    m_bpaningflag = false;
    m_binertia_vert = false;
    SendDragMessage();
}

// Posts without user info, so OnInertia_Up continues the animation instead of treating this as a
// new key press.
void EQimFxtView::OnInertia_Up1() {
    tk::CNotificationCenter::Default().Post(kMsgInitUp, this);
}

void EQimFxtView::OnInertia_Down1() {
    tk::CNotificationCenter::Default().Post(kMsgInitDown, this);
}

// ---------------------------------------------------------------------------
// Swipes.

void EQimFxtView::OnSwipKLine_Up() {
    const EQimCrossView* pCross = CrossView();
    // A swipe moves nothing; it only renews the refresh time, and only while no pan is running and
    // no cross-hair is shown.
    if (m_bdynaMode && !m_bpaningflag && !m_AnalyseData.empty() &&
        (pCross == nullptr || !pCross->showFlag))
        m_nlastreftime = NowSeconds();
}

void EQimFxtView::OnSwipKLine_Down() {
    OnSwipKLine_Up();
}
