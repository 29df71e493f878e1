// The chart view's own controls: the period bar with the intraday and
// five-day modes and the candlestick periods it asks the container for, the
// list of further periods, the labels beside the bar, the close and
// candlestick buttons, the vertical layout's arrows, the level-2 expand
// label, the overlay labels, the after-hours icon and the jump to the
// single-stock page; and the two clearings of the view.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

// The period bar reports with this tag.
constexpr int32_t kPeriodBarTag = 1;
// Period codes the container takes.
enum EPeriod : int32_t {
    kPeriodDay = 4,
    kPeriodMinute1 = 7,
    kPeriodMinutes = 8,
    kPeriodDays = 9,
    kPeriodQuarter = 10,
    kPeriodYear = 11,
};
constexpr int32_t kMinutes120 = 120;
// What an index of the bar asks for beyond the two chart modes.
constexpr int32_t kNoCall = -1;
constexpr int32_t kUnderlying = -2;
// Indexes 2 … 11 of the bar.
constexpr int32_t kWith5zst[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, kNoCall};
constexpr int32_t kWith5zstAndUnderlying[] = {0, 1, 2, 3, 4, kUnderlying, 5, 6, 10, 11};
// Indexes 1 … 9 of the bar without "五日".
constexpr int32_t kWithout5zst[] = {0, 1, 2, 3, 4, 5, 6, 10, 11};

constexpr double kLeftArrowDelay = 0.5;
constexpr double kRightArrowDelay = 0.021;
constexpr double kFxtButtonWidth = 30;

// The bar of a title reset. With the underlying, "标的" stands at index 7,
// where the period table of the underlying expects it.
std::vector<std::string> BarTitles(bool bFen, bool b5zst, bool bUnderlying) {
    std::vector<std::string> titles = {"分时"};
    if (b5zst) titles.push_back("五日");
    for (const char* psz : {bFen ? "5分" : "5M", bFen ? "15分" : "15M", bFen ? "30分" : "30M",
                            bFen ? "60分" : "60M", "日K"})
        titles.push_back(psz);
    if (b5zst && bUnderlying) titles.push_back("标的");
    for (const char* psz : {"周K", "月K", "季K", "年K"})
        titles.push_back(psz);
    return titles;
}

// The period bar's click guard, shared with every chart of the process.
class PeriodGuard {
public:
    explicit PeriodGuard(CustomSetting& custom) : m_custom(custom), m_bHeld(custom.EnterBusy()) {}
    ~PeriodGuard() {
        if (m_bHeld) m_custom.LeaveBusy();
    }
    PeriodGuard(const PeriodGuard&) = delete;
    PeriodGuard& operator=(const PeriodGuard&) = delete;
    bool Held() const { return m_bHeld; }

private:
    CustomSetting& m_custom;
    bool m_bHeld;
};

// Takes the cross-hair down on a mode switch; bWas5zst: the mode before it.
void TakeCrossDown(EQimZstView& v, bool bWas5zst) {
    EQimCrossView* pCross = v.zstCross.get();
    pCross->showFlag = false;
    if (v.m_zstfsviewDelegate != nullptr) v.m_zstfsviewDelegate->ShowZstFsView(false);
    pCross->m_bduorzst = bWas5zst;
    pCross->m_blayandjhjjflag = v.IsNoJhjjAndLayflag();
    pCross->refreshShow();
    v.dismissDetailComponent();
    if (v.m_zstfdDdeDelegate != nullptr)
        v.m_zstfdDdeDelegate->UpdateCrossInfo(pCross->showFlag, pCross->xPos);
}

// Index 0 (bDuo false) or 1 of a bar; bClean: the bar holds "五日".
void EnterMode(EQimZstView& v, bool bDuo, bool bClean) {
    if (v.m_bduorzst != bDuo) {
        if (v.IsZstCrossflag()) TakeCrossDown(v, v.m_bduorzst);
        v.m_bduorzst = bDuo;
        if (bClean) v.CleanScreen();
    }
    v.OnReSize();
    if (v.m_delegate != nullptr) v.m_delegate->Refresh();
}

void AskPeriod(EQimZstView& v, int32_t nCall) {
    if (v.m_delegate == nullptr || nCall == kNoCall) return;
    if (nCall == kUnderlying)
        v.m_delegate->switchToBdFxt();
    else
        v.m_delegate->switchToFxt2(nCall);
}

template <size_t N>
int32_t CallAt(const int32_t (&table)[N], int32_t nIndex) {
    return nIndex >= 0 && static_cast<size_t>(nIndex) < N ? table[nIndex] : kNoCall;
}

}  // namespace

void EQimZstView::OnClick(int32_t nTag, int32_t nIndex) {
    if (nTag != kPeriodBarTag || !m_custom) return;
    const PeriodGuard guard(*m_custom);
    if (!guard.Held()) return;
    if (m_bhave5zstflag) {
        if (nIndex == 0 || nIndex == 1) {
            EnterMode(*this, nIndex == 1, true);
            return;
        }
        CacheViewImg(true);
        AskPeriod(*this, m_bqqbdflag ? CallAt(kWith5zstAndUnderlying, nIndex - 2)
                                     : CallAt(kWith5zst, nIndex - 2));
        return;
    }
    if (nIndex == 0) {
        EnterMode(*this, false, false);
        return;
    }
    CacheViewImg(true);
    AskPeriod(*this, CallAt(kWithout5zst, nIndex - 1));
}

void EQimZstView::InitFzList() {
    m_fzarr.clear();
    m_fzhtmlarr.clear();
    m_fzvaluearr.clear();
    auto add = [this](const std::string& title, const std::string& key, const std::string& value) {
        m_fzarr.push_back(title);
        m_fzhtmlarr.push_back(key);
        m_fzvaluearr.push_back(value);
    };
    add("1分", "LAB_FXT_1", "0");
    add("120分", "LAB_FXT_120", "0");
    if (m_bqqbdflag) add("月K", "LAB_FXT_Y", "0");
    add("季K", "LAB_FXT_3Y", "0");
    add("年K", "LAB_FXT_12Y", "0");
    if (m_SDKDelegate == nullptr) return;
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("MSGTYPE", platform::CValue::Text("GETZDZQDATA"));
    const std::optional<platform::CValue> answer = m_SDKDelegate->GetParms(msg);
    if (!answer || !answer->IsDictionary()) return;
    const platform::CValue& rows = answer->Get("ZDZQDATA");
    for (size_t i = 0; i < rows.Count(); ++i) {
        const platform::CValue& row = rows.At(i);
        if (!row.IsDictionary()) continue;
        add(row.Get("Name").AsText(), row.Get("Action").AsText(),
            std::to_string(row.Get("Value").AsInteger()));
    }
}

void EQimZstView::OnSelFz(int32_t nRow) {
    if (isOpened) {
        OnClickFz();
        OnClickAlpha();
    }
    if (m_delegate == nullptr) return;
    switch (nRow) {
        case 0:
            m_delegate->switchToFxt2(kPeriodMinute1);
            return;
        case 1:
            m_delegate->switchToFxt3(kPeriodMinutes, kMinutes120);
            return;
        case 2:
            m_delegate->switchToFxt2(kPeriodQuarter);
            return;
        case 3:
            m_delegate->switchToFxt2(kPeriodYear);
            return;
        default:
            break;
    }
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_fzhtmlarr.size() ||
        static_cast<size_t>(nRow) >= m_fzvaluearr.size())
        return;
    const std::string& key = m_fzhtmlarr[static_cast<size_t>(nRow)];
    const int32_t nCount = static_cast<int32_t>(
        std::strtol(m_fzvaluearr[static_cast<size_t>(nRow)].c_str(), nullptr, 10));
    if (key == "LAB_FXT_CUSTOM_MINUTE")
        m_delegate->switchToFxt3(kPeriodMinutes, nCount);
    else if (key == "LAB_FXT_CUSTOM_DAY")
        m_delegate->switchToFxt3(kPeriodDays, nCount);
}

void EQimZstView::OnZqClick() {
    if (!m_bheriflag) return;
    const bool bWasOpen = isOpened;
    OnClickFz();
    if (bWasOpen) OnClickAlpha();
}

void EQimZstView::OnClickAlpha() {
    if (m_alphaView) {
        m_alphaView->SetFrame(tk::CRect());
        m_alphaView->SetAlpha(0);
        QimNSViewEx::sendSubviewToBack(*this, m_alphaView.get());
    }
    if (!m_bheriflag) return;
    for (tk::CView* pView :
         {static_cast<tk::CView*>(m_zqlabel.get()), static_cast<tk::CView*>(m_prelabel.get()),
          static_cast<tk::CView*>(m_nextlabel.get()), static_cast<tk::CView*>(m_zqsegment.get())})
        if (pView != nullptr) QimNSViewEx::bringSubviewToFront(*this, pView);
    if (m_zqlabel)
        QimNSViewEx::bringSubviewToFront(*m_zqlabel, m_zqlabel->ViewWithTag(kTagZqTriangle));
}

void EQimZstView::OnClickAlpha2() {
    if (isOpened) OnClickFz();
    OnClickAlpha();
}

void EQimZstView::OnPreClick() {
    if (m_delegate != nullptr) m_delegate->SwitchPreZst();
}

void EQimZstView::OnNextClick() {
    if (m_delegate != nullptr) m_delegate->SwitchNextZst();
}

void EQimZstView::OnExitFullScreen() {
    CloseZstCrosss();
    if (m_bhisflag) {
        if (m_delegate == nullptr) return;
        if (m_bqimvertmode_hisflag)
            m_delegate->OnExitHisZst();
        else
            m_delegate->switchToFxt2(kPeriodDay);
        return;
    }
    CacheViewImg(true);
    if (m_delegate != nullptr) m_delegate->OnZstDoubleClick();
}

void EQimZstView::layoutButton() {
    if (m_bhasfxtbut && !fxtbut) {
        fxtbut = tk::MakeRef<tk::CButton>(
            tk::CRect(static_cast<float>(viewWidth) - m_nrightblank - kFxtButtonWidth, 0,
                      kFxtButtonWidth, titleHeight),
            zst::F("K线"));
        if (m_fxtdelegate != nullptr)
            fxtbut->SetAlternateImage(QimNSExtendedImage::QimimageNamed("blackcell.png").get());
        fxtbut->SetAlpha(0);
        const tk::TWeakRef<EQimZstView> weak(this);
        fxtbut->SetAction([weak](tk::CControl*) {
            if (tk::TRef<EQimZstView> p = weak.Get()) p->fxtClickAction();
        });
        AddSubview(fxtbut);
    }
    ShowHideJhjjIcon();
}

void EQimZstView::fxtClickAction() {
    m_bhisflag = false;
    slideFlag = false;
    if (m_delegate != nullptr) m_delegate->switchToFxt();
}

namespace {

// A vertical arrow: the container steps the page, and the arrows come back
// to the front after their delay (the step may have covered them).
void StepVertical(EQimZstView& v, bool bLeft, double fDelay) {
    if (!v.m_bqimvertmode) return;
    if (v.m_delegate != nullptr) v.m_delegate->dealTheDirection2(bLeft);
    if (v.m_klrtimer) v.m_klrtimer->Invalidate();
    const tk::TWeakRef<EQimZstView> weak(&v);
    v.m_klrtimer = tk::CRunLoop::Main().ScheduleTimer(fDelay, false, [weak](tk::CTimer&) {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->BringKLeftRight();
    });
}

}  // namespace

void EQimZstView::OnKLeft() {
    StepVertical(*this, true, kLeftArrowDelay);
}

void EQimZstView::OnKRight() {
    StepVertical(*this, false, kRightArrowDelay);
}

void EQimZstView::BringKLeftRight() {
    if (tk::CView* pSuper = Superview()) QimNSViewEx::bringSubviewToFront(*pSuper, this);
    if (pkleftview) QimNSViewEx::bringSubviewToFront(*this, pkleftview.get());
    if (pkrightview) QimNSViewEx::bringSubviewToFront(*this, pkrightview.get());
}

void EQimZstView::OnclickHp() {
    if (!m_babl2flag) return;
    CloseZstCrosss();
    m_bexpandflag = !m_bexpandflag;
    if (!m_bexpandflag) m_bftmaxflag = false;
    if (m_hplabel) m_hplabel->setText(m_bexpandflag ? "收缩" : "展开");
    m_bszflag = true;
    if (m_delegate != nullptr) m_delegate->OnZstL2Expand(m_bexpandflag);
}

void EQimZstView::OnL2Expand(bool bExpand) {
    if (!m_babl2flag) return;
    m_bexpandflag = bExpand;
    if (m_hplabel) m_hplabel->setText(bExpand ? "收缩" : "展开");
}

void EQimZstView::RedrawIt() {
    if (m_bszflag) calIt();
    m_bszflag = false;
}

void EQimZstView::OnLayClick() {
    if (m_delegate != nullptr) m_delegate->OnSelLayGp2();
}

void EQimZstView::OnLayNameClick() {
    m_custom->setM_nautolayType_zst(0);
    if (m_zsnameLabel) {
        m_zsnameLabel->SetAlpha(0);
        m_zsnameLabel->SetFrame(tk::CRect());
    }
    m_custom->flush();
    if (m_delegate != nullptr) m_delegate->ClearLayZs2();
    calIt();
    Display();
}

void EQimZstView::OnKcbPhView() {
    if (!m_bkcbflag || m_bhisflag || m_bqimvertmode_hisflag || m_bsmallqimvertflag) return;
    if (!m_bqimvertmode && !m_bheriflag) return;
    if (m_delegate != nullptr) m_delegate->OnKcbPhZst();
}

void EQimZstView::SwitchToGg() {
    if (m_zqdm.empty()) return;
    tk::CNotificationCenter::Default().Post(
        "MSG_OPER_SYSTEM", nullptr,
        tk::CUserInfo{{"MSGTYPE", std::string("MSG_HISTORY")},
                      {"ZQCODE", m_zqdm},
                      {"ZQSETCODE", std::to_string(m_nsetcode)}});
    if (m_appDelegate != nullptr) m_appDelegate->SWitchGg2(m_zqdm, m_nsetcode, platform::CValue());
}

void EQimZstView::SetZstDckFlag(bool bFlag) {
    m_bzstdbkflag = bFlag;
}

void EQimZstView::ResetZqTitle(bool b5zst) {
    if (b5zst == m_bhave5zstflag) return;
    m_bhave5zstflag = b5zst;
    if (m_zqsegment)
        m_zqsegment->ResetTitle(BarTitles(m_custom->bminute_fen() != 0, b5zst, m_bqqbdflag), 0);
}

void EQimZstView::CleanScreen() {
    currInfo.reset();
    m_dMaxPrice = 0;
    m_dMinPrice = 0;
    setDefZb();
    for (NSLabelEx* pLabel : {aBaseP.get(), aMaxP.get(), aMinP.get(), aMaxZf.get(), aMinZf.get()})
        if (pLabel != nullptr) pLabel->setText("");
    dataFlag = false;
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        m_MinuteData.clear();
    }
    if (m_bduorzst) {
        const mp_5zst_ans empty;
        show5Minute_LayZs({}, empty, nullptr);
        show5Minute({}, empty, nullptr);
    } else {
        m_bjhjjoverflag = false;
        {
            std::lock_guard<std::mutex> lock(dataCondition);
            m_JhjjData.clear();
        }
        showPzxh({});
        showMinute_LayZs({}, nullptr);
        showMinute({}, nullptr);
    }
    // Nothing above redraws without a quote.
    calIt();
    Display();
}

void EQimZstView::CleanScreen2(int32_t nDate) {
    currInfo.reset();
    m_dMaxPrice = 0;
    m_dMinPrice = 0;
    setDefZb();
    for (NSLabelEx* pLabel : {aBaseP.get(), aMaxP.get(), aMinP.get(), aMaxZf.get(), aMinZf.get()})
        if (pLabel != nullptr) pLabel->setText("");
    showPzxh({});
    if (m_bhisflag)
        showHisMinute2({}, nullptr, nDate);
    else
        showMinute2({}, nullptr);
}
