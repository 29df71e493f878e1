// The call-auction strip's state (whether the function applies, whether the
// strip shows, when its points are wanted, their intake and the label's
// toggle), the signal list, and the view's small mode queries, hit tests,
// side views and empty operations.
//
// IsJhjjFlag and IsJhjjFlag2 bring the recorded call-auction state in line
// with the settings; when it changed they lay the view out before
// answering, so a layout pass may start one nested pass through them.
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

// Breed types whose securities can show the call-auction strip; the
// overlay admits these and the exchange index type.
constexpr std::array<std::string_view, 7> kJhjjBreeds = {"ABGG", "AGG",  "BGG",   "KCB",
                                                         "CYB",  "BKZS", "HYBKZS"};
constexpr std::string_view kExchangeIndexBreed = "JYSZS";
constexpr std::array<std::string_view, 5> kOpenInterestBreeds = {"QHZS", "MAINQH", "SIMPLEQH",
                                                                 "OTHERQH", "QQGG"};

// Security flag word bits that rule out a call-auction query.
constexpr int32_t kNoJhjjQueryBits = 0x1000 | 0x2000;

// Beyond this, one axis of a gesture must outweigh the other this often.
constexpr double kGestureThreshold = 20;
constexpr double kGestureDominance = 5;
enum EDirection : int64_t {
    kDirNone = 0,
    kDirUp = 1,
    kDirDown = 2,
    kDirRight = 3,
    kDirLeft = 4,
};

bool IsJhjjBreed(const std::string& gglb) {
    return zst::IsOneOf(gglb, kJhjjBreeds);
}

}  // namespace

// ---------------------------------------------------------------------------
// Call-auction strip.

bool EQimZstView::GetJhjj_GnFlag() {
    if (m_bhisflag || m_bqimvertmode_hisflag || m_bduorzst || m_bnojhjjflag) return false;
    return (m_bheriflag ? m_custom->bJhjj_gnflag_heri() : m_custom->bJhjj_gnflag_vert()) != 0;
}

namespace {

// The shared steps of the two relaying queries: record the function flag
// and the show setting, and lay the view out when the wanted state differs
// from the one recorded before. bNeedShow: the answer also requires the
// user's show choice.
bool RefreshJhjj(EQimZstView& view, bool bNeedShow) {
    const bool bBefore = view.m_babjhjjzst && view.m_bshowabjhjj;
    const bool bWanted = view.GetJhjj_GnFlag() && view.m_custom->bJhjj_showflag() != 0;
    view.m_babjhjjzst = view.GetJhjj_GnFlag();
    view.m_bshowabjhjj = view.m_custom->bJhjj_showflag() != 0;
    const bool bAnswer = IsJhjjBreed(view.m_gglb) && view.m_appDelegate &&
                         view.m_appDelegate->IsHsjSc(view.m_nsetcode) && view.m_babjhjjzst &&
                         (view.m_bshowabjhjj || !bNeedShow) && !view.m_bduorzst &&
                         !view.m_bhisflag && !view.m_bdpydflag;
    if (bBefore != bWanted) {
        view.OnReSize();
        view.calIt();
    }
    return bAnswer;
}

}  // namespace

bool EQimZstView::IsJhjjFlag() {
    return RefreshJhjj(*this, true);
}

bool EQimZstView::IsJhjjFlag2() {
    return RefreshJhjj(*this, false);
}

bool EQimZstView::IsZstJhjjFlag() {
    m_babjhjjzst = GetJhjj_GnFlag();
    m_bshowabjhjj = m_custom->bJhjj_showflag() != 0;
    return IsJhjjBreed(m_gglb) && m_appDelegate && m_appDelegate->IsHsjSc(m_nsetcode) &&
           m_babjhjjzst && m_bshowabjhjj && !m_bduorzst && !m_bhisflag;
}

bool EQimZstView::IsNeedQueryJhjj(int32_t nSetcode) {
    // The view's own market decides, not the one passed in.
    (void)nSetcode;
    if (m_bhisflag || m_bqimvertmode_hisflag || m_bduorzst) return false;
    const int32_t nFlags = currInfo ? currInfo->zqflag : 0;
    if ((nFlags & kNoJhjjQueryBits) != 0) return false;
    if (!IsJhjjFlag()) return false;
    const bool bQualifies =
        IsJhjjBreed(m_gglb) && m_appDelegate && m_appDelegate->IsHsjSc(m_nsetcode);
    if (m_custom->bJhjj_gnflag_ph() && bQualifies && m_nsetcode == 0) return true;
    return !m_bjhjjoverflag;
}

void EQimZstView::showJhjj(const std::vector<Jhjj_Unit>& points) {
    if (m_bhisflag || m_bduorzst) return;
    std::lock_guard<std::mutex> lock(dataCondition);
    m_JhjjData.assign(points.begin(), points.end());
}

void EQimZstView::HideJhjjFlag() {
    m_babjhjjzst = false;
    m_bshowabjhjj = false;
    if (m_jhjjlabel) {
        m_jhjjlabel->SetAlpha(0);
        m_jhjjlabel->SetFrame(tk::CRect());
    }
    m_bnojhjjflag = true;
    m_bshowkcbphflag = false;
}

void EQimZstView::OnclickJhjj() {
    if (isggl2flag()) {
        // Level-2 securities open the order details page instead.
        if (TWeakDelegate<QimVCProtocol>::CHeld pPage = vcdelegate.Get()) {
            platform::CValue msg = platform::CValue::Dictionary();
            msg.Set("MSGTYPE", platform::CValue::Text("GGZXXQ"));
            if (currInfo) {
                msg.Set("ZQSETCODE", platform::CValue::Integer(currInfo->setcode));
                msg.Set("ZQCODE", platform::CValue::Text(currInfo->gpcode.value_or("")));
            }
            pPage->OnPushVC(msg);
        }
        return;
    }
    m_bshowabjhjj = !m_bshowabjhjj;
    m_custom->setBJhjj_showflag(m_bshowabjhjj ? 1 : 0);
    OnReSize();
    m_bjhjjoverflag = false;
    if (m_bshowabjhjj && IsNeedQueryJhjj(m_nsetcode) && m_delegate) m_delegate->Refresh();
    calIt();
    Display();
    if (m_zstfdDdeDelegate) m_zstfdDdeDelegate->OnZstJhjjClick();
}

void EQimZstView::showPzxh(const std::vector<Signal_Unit>& signals) {
    if (m_bduorzst) return;
    std::lock_guard<std::mutex> lock(dataCondition);
    m_PzxhData.clear();
    m_pzxhdict = platform::CValue::Dictionary(kSignalCapacity);
    if (signals.empty()) return;
    m_PzxhData.insert(m_PzxhData.end(), signals.begin(), signals.end());
    for (const Signal_Unit& signal : m_PzxhData)
        m_pzxhdict.Set(std::to_string(signal.SignalTime), platform::CValue::Text("1"));
}

void EQimZstView::ShowHideJhjjIcon() {}

void EQimZstView::OnShowHideJhjj() {}

// ---------------------------------------------------------------------------
// Mode queries.

bool EQimZstView::IsRightLay() {
    if (m_bduorzst || m_bhisflag) return false;
    if (!m_blayflag || !rawcurrInfo) return false;
    const EQimSinHqInfo& info = *rawcurrInfo;
    if (info.setcode != 0 && info.setcode != 1) return false;
    // The security is its own related index: nothing to lay over it.
    const bool bSameCode = info.gpcode && info.zscode_zst && *info.gpcode == *info.zscode_zst;
    if (bSameCode && info.setcode == info.zssetcode_zst) return false;
    return info.zssetcode_zst == 0 || info.zssetcode_zst == 1;
}

bool EQimZstView::IsRightLay2() {
    if (m_bduorzst || m_bhisflag || !m_blayflag) return false;
    if (static_cast<uint32_t>(m_nsetcode) >= 2) return false;
    return IsJhjjBreed(m_gglb) || m_gglb == kExchangeIndexBreed;
}

bool EQimZstView::IsVolInStock(const std::string& gglb) {
    return zst::IsOneOf(gglb, kOpenInterestBreeds);
}

bool EQimZstView::IsNowZstGn() {
    if (!m_bggflag || AlphaValue() != 1.0) return false;
    const tk::CView* pSuper = Superview();
    return pSuper && pSuper->AlphaValue() == 1.0;
}

bool EQimZstView::IsPtInRect(tk::CPoint pt, const tk::CRect& rect) {
    return pt.x >= rect.origin.x && pt.x <= rect.origin.x + rect.size.width &&
           pt.y >= rect.origin.y && pt.y <= rect.origin.y + rect.size.height;
}

bool EQimZstView::IsPtInRect2(tk::CPoint pt, const tk::CRect& rect, float fSpan) {
    const float fSide = 2 * fSpan;
    return IsRectCross(tk::CRect(pt.x - fSpan, pt.y - fSpan, fSide, fSide), rect);
}

float EQimZstView::Get5Rate(float fValue) {
    // Whole hundredths first, truncated; a hundredfold that is no number or
    // lies outside the integer range has no such value and answers 0.
    const float fHundred = fValue * 100.0F;
    constexpr float kLimit = 2147483648.0F;  // 2^31, exact in float
    if (!std::isfinite(fHundred) || fHundred >= kLimit || fHundred < -kLimit) return 0;
    int32_t nTenths = static_cast<int32_t>(fHundred) / 10;
    if (nTenths % 5 != 0) nTenths = (nTenths + 5) / 5 * 5;
    return static_cast<float>(nTenths) / 10.0F;
}

int64_t EQimZstView::determineCameraDirectionIfNeeded(tk::CPoint translation) {
    if (direction != kDirNone) return direction;
    const double x = translation.x;
    const double y = translation.y;
    if (std::fabs(x) > kGestureThreshold) {
        if (y == 0 || std::fabs(x / y) > kGestureDominance) return x > 0 ? kDirRight : kDirLeft;
        return kDirNone;
    }
    if (std::fabs(y) > kGestureThreshold) {
        if (x == 0 || std::fabs(y / x) > kGestureDominance) return y > 0 ? kDirDown : kDirUp;
        return kDirNone;
    }
    return kDirNone;
}

float EQimZstView::GetZstHeight() {
    return GetZtZbBottom();
}

int32_t EQimZstView::GetLrIconFlag() {
    return m_nlrflag;
}

// ---------------------------------------------------------------------------
// Side views, panes, marker and appearance.

void EQimZstView::AddMmpView(tk::CView* pMmp, tk::CView* pSeg, tk::CView* pTick) {
    m_mmpview = pMmp;
    if (pMmp) AddSubview(pMmp);
    m_bhavemmpflag = true;
    m_segview = pSeg;
    if (pSeg) AddSubview(pSeg);
    m_tickview = pTick;
    if (pTick) AddSubview(pTick);
}

void EQimZstView::RemoveMMP() {
    for (tk::CView* pView : {m_mmpview, m_segview, m_tickview})
        if (pView) pView->RemoveFromSuperview();
    m_mmpview = nullptr;
    m_segview = nullptr;
    m_tickview = nullptr;
    m_bhavemmpflag = false;
}

void EQimZstView::OnPkSegChange(int32_t nIndex) {
    m_npkindex = nIndex;
    tk::CView* pFront = nIndex == 0 ? m_mmpview : m_tickview;
    tk::CView* pBack = nIndex == 0 ? m_tickview : m_mmpview;
    if (pFront) {
        pFront->SetAlpha(1);
        QimNSViewEx::bringSubviewToFront(*this, pFront);
    }
    if (pBack) {
        pBack->SetAlpha(0);
        QimNSViewEx::sendSubviewToBack(*this, pBack);
    }
}

void EQimZstView::SetMmpIndex(int32_t nIndex) {
    m_npkindex = nIndex;
}

void EQimZstView::HideFtFlag(bool bHide) {
    m_bhideftflag = bHide;
    if (bHide) {
        // The price pane counts as the maximised one.
        m_nftmaxindex = 0;
        m_bftmaxflag = true;
    } else {
        m_bftmaxflag = false;
    }
    OnReSize();
}

void EQimZstView::SetVertFullMode(bool bFlag) {
    m_bqimvertmode = bFlag;
}

void EQimZstView::SetMineflag(bool bFlag) {
    if (haveMineFlag == bFlag) return;
    haveMineFlag = bFlag;
    calZB2();
    Display();
}

void EQimZstView::InitZst() {
    haveMineFlag = false;
    std::lock_guard<std::mutex> lock(dataCondition);
    m_MinuteData.clear();
}

void EQimZstView::ReinitWithBackColor() {
    SetBackgroundColor(tk::CColor::Clear());
    m_closeimagesize.reset();  // the new skin's image
    RelayoutLabel();
    calZB2();
    Display();
}

void EQimZstView::ClearFullTip() {
    m_bnofulltipflag = true;
    if (afullTip) {
        afullTip->setText("");
        afullTip->SetFrame(tk::CRect());
    }
}

// ---------------------------------------------------------------------------
// Empty and constant operations of the view's interface.

int32_t EQimZstView::GetSegNum() {
    return 0;
}

int32_t EQimZstView::GetPeriod() {
    return 0;
}

void EQimZstView::OnHisZst() {}

void EQimZstView::OnHideHisZst() {}

tk::CView* EQimZstView::GetAboveView() {
    return nullptr;
}

bool EQimZstView::IsNoDpydAxis() {
    return false;
}

void EQimZstView::CacheViewImg(bool bFlag) {
    (void)bFlag;
}

void EQimZstView::GenDropDownList() {}

void EQimZstView::OnClickFz() {}

void EQimZstView::OnDragZst(tk::CPoint pt) {
    (void)pt;
}

void EQimZstView::OnDragKLine(tk::CPoint pt) {
    (void)pt;
}
