// The candlestick chart container: construction, the security shown, the
// refresh and the chart modes. Requests and answers: QimFxtViewRequests.cpp.
#include "ui/candle/QimFxtView.h"

#include <cstdlib>

#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/BreedType.h"

using platform::CValue;

namespace {

constexpr const char* kKeyCode = "ZQCODE";
constexpr const char* kKeyName = "ZQNAME";
constexpr const char* kKeySetcode = "ZQSETCODE";
constexpr const char* kKeyZoom = "ZOOMFLAG";

// The chart's construction values as the container gives them.
constexpr float kTitleHeight = 13, kDateHeight = 12, kBtnHeight = 30, kFont = 12;

int64_t Number(const CValue& v) {
    return qimcfg::EntryInteger(v);
}

// The registry's stand-in for a container: the hub finds the key alive and
// answers go to the option's "GGFXTVIEW"; the stand-in itself forwards to
// the container while it lives.
class CFxtRegistryEntry : public tk::CRefObject, public IQimCoreReceiver {
public:
    explicit CFxtRegistryEntry(QimFxtView* pView) : m_view(pView) {}
    // False once the container is gone, so a caller that asks first sends nothing more.
    bool RespondsTo(std::string_view selector) const override {
        tk::TRef<QimFxtView> p = m_view.Get();
        return p && p->RespondsTo(selector);
    }
    void OnHQFxtRecive(const QimObject& data, const QimObjectDict* pOption) override {
        // The strong reference lasts for the whole call, so the container cannot be destroyed
        // while it handles the answer.
        if (tk::TRef<QimFxtView> p = m_view.Get()) p->OnHQFxtRecive(data, pOption);
    }
    void OnHQFxtRecive1(const QimObject& data, const QimObjectDict* pOption) override {
        if (tk::TRef<QimFxtView> p = m_view.Get()) p->OnHQFxtRecive1(data, pOption);
    }

private:
    // Weak because the container itself holds this entry: a strong reference back would close a
    // cycle, and the container's destructor would never run.
    tk::TWeakRef<QimFxtView> m_view;
};

}  // namespace

QimFxtView::QimFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                       QIMCoreSDKDelegate* pAppDelegate, bool bGgflag)
    : IQimFxtView(frame) {
    TK_CHECK_MAIN_THREAD();
    // 2. The hub's shared objects.
    m_appDelegate = pAppDelegate;
    m_SDKDelegate = pSdk;
    // Taken before the chart is made: its constructor is given m_colordata, and its adjustment is
    // set from m_custom.
    if (pSdk != nullptr) {
        m_SessionMgrPro = pSdk->GetSessionMgr();
        m_ColourInfo = pSdk->GetColorInfo();
        m_PosInfo = pSdk->GetPosInfo();
        m_custom = pSdk->GetCustomSetting();
        m_timecfginfos = pSdk->GetTimeCfgInfo();
        m_zbxxs = pSdk->GetZbxxInfo();
        m_colordata = pSdk->GetFxtColorData();
    }
    m_sessiontime.SetTable(m_timecfginfos);
    // 3.
    m_bggflag = bGgflag;

    // 4. The channels, joined once.
    if (pAppDelegate != nullptr) {
        g_pHqComm = pAppDelegate->pHqComm();
        if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
        g_psfHqComm = pAppDelegate->psfHqComm();
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }

    // 5. The click catcher, hidden.
    m_alphaView = tk::MakeRef<QimAlphaView>(tk::CRect());
    m_alphaView->SetBackgroundColor(tk::CColor::Rgb(0, 0, 0, 0.2));
    m_alphaView->m_delegate = this;
    m_alphaView->SetAlphaValue(0);

    // 6. The chart view.
    const tk::CRect inner(0, 0, frame.size.width, frame.size.height);
    m_efxt =
        tk::MakeRef<EQimFxtView>(inner, kTitleHeight, kDateHeight, kBtnHeight, kFont, kFont, true,
                                 m_colordata, false, pSdk, "", 0, false, false, m_bggflag);
    // 8. Its configuration.
    EQimFxtView& c = *m_efxt;
    c.m_delegate = this;
    c.m_bnotitleflag = true;
    c.m_babl2flag = false;
    c.m_zstdelegate = this;
    c.m_blayflaggn = false;
    c.myDelegate = this;
    // The page as known now; setVcdelegate later changes the container's pointer and the chart's
    // together.
    c.vcdelegate = vcdelegate;
    c.m_delegate2 = this;
    c.m_bshowqkflag = false;
    // Without settings the chart starts with adjustment 0.
    c.setfqFlagx(m_custom ? m_custom->nfqflag() : 0);
    c.m_bdynaMode = false;
    c.m_bqimvertmode = false;
    c.m_bzsmode = m_bzsmode;
    c.m_bdrawrightflag = true;
    c.m_bhasperiodbut = c.m_bhaszstbut = c.m_bhaszbbut = c.m_bhashisbut = c.m_bhasfqbut = false;
    c.m_bjyanalyseflag = true;
    c.OnL2Expand(false);
    c.layoutButton();
    c.SetFrame(inner);
    AddSubview(m_efxt.get());
    // The key handling asks the single-stock page's chart.
    if (m_bggflag && m_appDelegate != nullptr) m_appDelegate->setM_ggfxtDelegate(m_efxt.get());

    // 9. The registry number and key.
    m_registryEntry = tk::MakeRef<CFxtRegistryEntry>(this);
    if (pSdk != nullptr) {
        // The number has to be in place before the registration, since RegistryKey() is built from
        // it.
        m_nlockindex = pSdk->GetLockIndex();
        pSdk->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
    }
    // 10. The refresh.
    StartTimer();
}

QimFxtView::~QimFxtView() {
    StopTimer();
    // The history window may be held elsewhere and outlive the container, so its way back is cut
    // here.
    if (m_ehiszst) m_ehiszst->m_delegate = nullptr;
    // The key goes only while it still names us; the channel registrations
    // are left by CAsyncRecvObject.
    if (m_SDKDelegate != nullptr) {
        QimObject o;
        if (m_SDKDelegate->CenterobjectForKey(RegistryKey(), &o) &&
            o.object() == m_registryEntry.get())
            m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
    }
    if (m_efxt) {
        if (m_bggflag && m_appDelegate != nullptr) m_appDelegate->setM_ggfxtDelegate(nullptr);
        // Cleared ahead of PreDealloc, so that nothing the chart does while closing reaches the
        // dying container through these two pointers.
        m_efxt->m_delegate = nullptr;
        m_efxt->m_zstdelegate = nullptr;
        m_efxt->PreDealloc();
    }
    m_bsdict = CValue::Dictionary();
}

// The prefix followed by the hub's number in decimal: number 7 gives the prefix and "7".
// Registration, lookup and removal all build the key here, so a change of its form stays in one
// place.
std::string QimFxtView::RegistryKey() const {
    return kRegistryPrefix + std::to_string(m_nlockindex);
}

// Undoes viewWillDisappear: answers sent to the key find the entry again. Setting it a second
// time, as after construction, puts the same entry under the same key. Neither method touches the
// refresh timer; that is for ProcessTimer.
void QimFxtView::viewWillAppear() {
    if (m_SDKDelegate != nullptr)
        m_SDKDelegate->CenterSetObject(QimObject(m_registryEntry), RegistryKey());
}

void QimFxtView::viewWillDisappear() {
    if (m_SDKDelegate != nullptr) m_SDKDelegate->CenterRemoveObjectForKey(RegistryKey());
}

// The application's own answer comes first, and the static host table serves only when there is no
// application delegate. The channel choice and the breed key both ask here, so they agree on a
// market.
bool QimFxtView::IsHsj(int32_t nMarket) const {
    return m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nMarket)
                                    : QimQuoteHosts::IsHsjSc(nMarket);
}

// ---------------------------------------------------------------------------
// The security shown.

void QimFxtView::InitWithGGInfos(const CValue& arr) {
    TK_CHECK_MAIN_THREAD();
    m_zqinfos = arr;
    // Kept before the members are overwritten, so that the end of the method can tell a new
    // security from the same one given again.
    const std::string oldCode = m_zqcode;
    const int16_t nOldSetcode = m_setcode;
    if (!arr.IsArray() || arr.Count() == 0) {
        // An empty list drops only the record. Code and market stay, so the comparison below finds
        // no change, and OnTimeExec then returns at the null record without a request.
        m_cur_fxzst_secu = CValue();
    } else {
        m_cur_fxzst_secu = arr.At(0);
        const int64_t nZoom = Number(m_cur_fxzst_secu.Get(kKeyZoom));
        // A zero or absent zoom entry leaves the arrows as they are; it doesn't hide them.
        if (nZoom != 0) ShowZoomFlag(true);
        m_setcode = static_cast<int16_t>(Number(m_cur_fxzst_secu.Get(kKeySetcode)));
        m_zqcode = m_cur_fxzst_secu.Get(kKeyCode).AsText();
        // "TARGET" is read by nobody: the market decides the channel.
        m_target = IsHsj(m_setcode) ? 0 : 1;
        m_zqname = m_cur_fxzst_secu.Get(kKeyName).AsText();
        // The hub is asked with this container as receiver, and its answer comes in through
        // OnHQMmpRecive. A missing name alone doesn't hold up the bars. A negative market does,
        // because no request could name it: the method returns, and the answer's differing market
        // then resets the chart and asks for the bars.
        if (m_zqname.empty() || m_setcode < 0) {
            bool bAsked = false;
            // The cast also gives null for a null hub. Then bAsked stays false and the method goes
            // on, instead of waiting for an answer nobody will send.
            if (auto* pCore = dynamic_cast<QimCore*>(m_SDKDelegate)) {
                pCore->FetchHqInfo(m_setcode, m_zqcode, 0, QimObject(this), QimObject());
                bAsked = true;
            }
            if (bAsked && m_setcode < 0) return;
        }
    }
    // The same security again only refreshes: the chart keeps its cursor and the state that
    // ResetChart would clear.
    if (m_zqcode == oldCode && m_setcode == nOldSetcode) {
        OnTimeExec();
        return;
    }
    ResetChart(m_zqname);
    OnTimeExec();
}

// Expects m_zqcode and m_setcode to hold the new security already, since both the chart's identity
// and the breed key are taken from them. The key is worked out once and handed to the chart and,
// when there is one, the indicator panel, so the two don't differ.
void QimFxtView::ResetChart(const std::string& name) {
    m_efxt->m_ReadNum = 0;
    m_efxt->cursor = 0;
    m_efxt->m_btouching = false;
    m_efxt->m_binitmsg = true;
    m_efxt->ReInitInfo(m_zqcode, name, m_setcode);
    m_strbreedlb = GetZBSys_BreedType(m_zqcode, m_setcode);
    m_efxt->m_strbreedlb = m_strbreedlb;
    if (m_selfxtzbview) m_selfxtzbview->setM_strbreedlb(m_strbreedlb);
}

bool QimFxtView::OnHQMmpRecive(const CValue& quote) {
    // A late answer for a security shown earlier is refused here. Only the code is compared,
    // because the market may rightly differ: correcting it is what the answer is for.
    if (!quote.IsDictionary() || quote.Get(kKeyCode).AsText() != m_zqcode) return false;
    m_zqname = quote.Get(kKeyName).AsText();
    const int16_t nSetcode = static_cast<int16_t>(Number(quote.Get(kKeySetcode)));
    // For example, a security given with market -1 and answered with 1 gets market 1, a channel
    // chosen anew, a reset chart and its first bars. When the market agrees, only the stored name
    // changes.
    if (nSetcode != m_setcode) {
        m_setcode = nSetcode;
        m_target = IsHsj(m_setcode) ? 0 : 1;
        // Later requests go out for the market the host named.
        if (m_cur_fxzst_secu.IsDictionary()) {
            // Copied before the write, so that the list kept in m_zqinfos can't change along with
            // the record taken from it.
            m_cur_fxzst_secu = m_cur_fxzst_secu.DeepCopy();
            m_cur_fxzst_secu.Set(kKeySetcode, CValue::Integer(nSetcode));
        }
        ResetChart(m_zqname);
        OnTimeExec();
    }
    return true;
}

// A selector missing from this list is reported as not handled, here and through the registry
// entry, which passes the question on. A new answer handler therefore needs its selector added.
bool QimFxtView::RespondsTo(std::string_view selector) const {
    return selector == "OnHQMmpRecive:Option:" || selector == "OnHQFxtRecive:Option:" ||
           selector == "OnHQFxtRecive1:Option:";
}

void QimFxtView::OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) {
    (void)option;
    CValue quote = CValue::Dictionary();
    for (const auto& [key, value] : result) {
        // Entries that carry no plain value are left out; the rest go to the overload above, whose
        // test of the code decides whether the quote is used.
        if (!value.value().IsNull()) quote.Set(key, value.value());
    }
    OnHQMmpRecive(quote);
}

// The null record is what keeps the screen empty: OnTime and OnTimeExec both return on it, so the
// running timer doesn't fill the chart again. The cleared code also makes the next InitWithGGInfos
// see a new security, even if it names the one just removed.
void QimFxtView::cleanscreen() {
    m_setcode = 0;
    m_zqcode.clear();
    m_strbreedlb.clear();
    m_cur_fxzst_secu = CValue();
    m_efxt->ReInitInfo("", "", 0);
}

// Dispatches on the message's type. An unknown type does nothing and still answers true, so the
// result doesn't tell whether a message was understood.
bool QimFxtView::callfunc(const CValue& msg) {
    const std::string type = msg.Get("MSGTYPE").AsText();
    if (type == "REFHQ") {
        OnRefFxt();
    } else if (type == "REFBSFLAG") {
        // The chart gets its own copy, apart from later changes to the container's flags.
        m_efxt->m_bsdict = m_bsdict.DeepCopy();
        // The flags are drawn with the bars, in their kept picture.
        m_efxt->DropChartImage();
        m_efxt->Display();
    } else if (type == "CENTERDATE") {
        // The date may come as a number or as its digits.
        const CValue& date = msg.Get("DATE");
        // Text that doesn't begin with a number gives 0 here, and that 0 is passed on to
        // CenterDate.
        const int64_t n = date.Kind() == platform::ValueKind::kText
                              ? std::strtoll(date.AsText().c_str(), nullptr, 10)
                              : date.AsInteger();
        m_efxt->CenterDate(static_cast<int32_t>(n));
    }
    return true;
}

std::string QimFxtView::GetZBSys_BreedType(const std::string& code, int32_t nSetcode) {
    // The callback keeps two cases apart: no value for a market that fails IsHsj, and an empty
    // string for one that passes when there is no hub to ask.
    return zst::BreedKey(
        GetBigMarketType(static_cast<int16_t>(nSetcode)), [&]() -> std::optional<std::string> {
            if (!IsHsj(nSetcode)) return std::nullopt;
            return m_SDKDelegate != nullptr ? std::string(m_SDKDelegate->GetBreedTypeStr3(
                                                  static_cast<int16_t>(nSetcode), code))
                                            : std::string();
        });
}

// ---------------------------------------------------------------------------
// Refresh.

void QimFxtView::StartTimer() {
    // A running timer is kept, so repeated calls don't stack timers. It also means that a changed
    // refresh interval takes effect only after StopTimer and a new start. Without settings the
    // interval is 5 seconds.
    if (m_Timer) return;
    const double fInterval = m_custom ? static_cast<double>(m_custom->nGGReflushTime()) : 5.0;
    const tk::TWeakRef<QimFxtView> weak(this);
    // The timer repeats for as long as it is valid, so it holds the container weakly; a strong
    // reference would keep the container alive until someone stopped the timer.
    m_Timer = tk::CRunLoop::Main().ScheduleTimer(fInterval, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimFxtView> p = weak.Get()) p->OnTime();
    });
}

void QimFxtView::StopTimer() {
    // Both steps count: invalidating ends the ticks, and the reset lets StartTimer make a new
    // timer.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

// Starting asks for bars at once rather than an interval later, and does so even when the timer is
// already running.
void QimFxtView::ProcessTimer(bool bStart) {
    if (bStart) {
        OnTimeExec();
        StartTimer();
    } else {
        StopTimer();
    }
}

void QimFxtView::OnTime() {
    if (m_cur_fxzst_secu.IsNull() || AlphaValue() == 0) return;
    // The automatic refresh setting binds only the timer. A change of security and ProcessTimer go
    // straight to OnTimeExec and fetch even with the setting off. Without settings the ticks fetch
    // nothing.
    if (!m_custom || m_custom->bautoRefHq() == 0) return;
    OnTimeExec();
}

void QimFxtView::OnTimeExec() {
    // A fully transparent container counts as hidden and asks for nothing, as does one without a
    // security.
    if (m_cur_fxzst_secu.IsNull() || AlphaValue() == 0) return;
    FetchFxtInfo();
}

// ---------------------------------------------------------------------------
// Chart modes.

void QimFxtView::SetFxtMode(int32_t nMode) {
    if (!m_efxt) return;
    EQimFxtView& c = *m_efxt;
    // Modes 0 to 3 share one block in which each flag is a test on the mode. Mode 2, for example,
    // turns on m_bdynaMode, m_bheriflag, m_blayflaggn, m_bshowqkflag and m_bdragklineflag, and
    // turns off m_bqimvertmode, m_btwomode, m_bjyanalyseflag and m_bnotitleflag. Mode 5 sets its
    // own values, and any other number leaves the flags alone.
    if (nMode >= 0 && nMode <= 3) {
        c.m_bdynaMode = nMode != 0;
        c.m_bqimvertmode = nMode == 1;
        c.m_btwomode = nMode == 0;
        c.m_bzsmode = true;
        c.m_bdrawrightflag = true;
        c.m_bhasperiodbut = c.m_bhaszstbut = c.m_bhaszbbut = c.m_bhashisbut = false;
        c.m_bhasfqbut = false;
        c.m_bjyanalyseflag = nMode == 3;
        c.m_bheriflag = nMode == 2;
        c.m_blayflaggn = nMode == 1 || nMode == 2;
        c.m_bnotitleflag = nMode == 0;
        c.m_bshowqkflag = nMode != 3;
        c.m_bdragklineflag = nMode != 0;
    } else if (nMode == 5) {
        c.m_bdynaMode = false;
        c.m_bqimvertmode = false;
        c.m_btwomode = true;
        c.m_bzsmode = true;
        c.m_bdrawrightflag = false;
        c.m_bhasperiodbut = c.m_bhaszstbut = c.m_bhaszbbut = c.m_bhashisbut = false;
        c.m_bhasfqbut = false;
        c.m_bhasfqlabel = false;
        c.m_bjyanalyseflag = false;
        c.m_bheriflag = false;
        c.m_blayflaggn = false;
        c.m_bnotitleflag = false;
        c.m_bshowqkflag = false;
        c.m_bdragklineflag = false;
    }
    // The frame is the one the chart already has; it is set again so that the chart lays itself
    // out under the new flags.
    c.SetFrame(c.Frame());
}

void QimFxtView::SwitchFxt(int32_t nPeriod, int32_t nMulnum) {
    if (!m_efxt) return;
    // The multiple is taken only together with a new period; a call with the current period just
    // lays the chart out again. On a change the bars and indicators are cleared, as they belong to
    // the old period. No request is sent from here.
    if (nPeriod != m_efxt->periodIndex) {
        m_efxt->periodIndex = nPeriod;
        m_efxt->m_nmulnum = nMulnum;
        m_efxt->cleanDataAndZb();
    }
    m_efxt->SetFrame(m_efxt->Frame());
}

void QimFxtView::CustomPeriod(int32_t nPeriod, int32_t nMulnum) {
    if (!m_efxt) return;
    // Sets values only: unlike SwitchFxt it neither clears the bars nor lays out the chart. The
    // multiple is stored just for the two periods that count in multiples, and for others the
    // chart keeps its earlier one.
    m_efxt->periodIndex = nPeriod;
    if (nPeriod == static_cast<int32_t>(EFxtPeriod::kNMin) ||
        nPeriod == static_cast<int32_t>(EFxtPeriod::kNDay))
        m_efxt->m_nmulnum = nMulnum;
}

void QimFxtView::HideFtflag(bool bHide) {
    if (m_efxt) m_efxt->HideFtFlag(bHide);
}

void QimFxtView::ShowZoomFlag(bool bShow) {
    if (!m_efxt) return;
    m_efxt->m_bshowzoomflag = bShow;
    if (!bShow) {
        m_efxt->ShowLeftRightIcon3(0, 0);
        return;
    }
    // The arrows' remembered states, or the panels' first look: the right
    // one hidden, the left one shown.
    const int32_t nRight = m_custom ? m_custom->nzstlrflag() : 0;
    const int32_t nLeft = m_custom ? m_custom->nzstlrflag2() : 0;
    // A stored 0 means no remembered state. With both at 0 the chart gets 2 and 1; with a right
    // state of 1 and a left one of 2 it gets those two unchanged.
    m_efxt->ShowLeftRightIcon3(nRight != 0 ? nRight : 2, nLeft != 0 ? nLeft : 1);
}

void QimFxtView::EnableJyAnaly(bool bFlag) {
    // Whatever is asked, trade analysis goes off.
    (void)bFlag;
    if (m_efxt) m_efxt->m_bjyanalyseflag = false;
}

void QimFxtView::EnableZbFlag(bool bFlag) {
    if (!m_efxt) return;
    // These two flags go on and off together, while m_bnotitleflag is cleared whichever way the
    // call goes.
    m_efxt->m_bdynaMode = bFlag;
    m_efxt->m_bheriflag = bFlag;
    m_efxt->m_bnotitleflag = false;
    m_efxt->SetFrame(m_efxt->Frame());
}

void QimFxtView::SetZsFlag(bool bFlag) {
    // The container's own copy is what the constructor hands to a new chart. SetFxtMode writes
    // only the chart's flag, so the two may differ after a change of mode.
    m_bzsmode = bFlag;
    if (m_efxt) m_efxt->m_bzsmode = bFlag;
}

void QimFxtView::CustomInitMsg(bool bFlag) {
    if (m_efxt) m_efxt->m_binitmsg = bFlag;
}

void QimFxtView::CustomDragMsg() {
    if (m_efxt) m_efxt->m_bcustomdragmsg = true;
}

void QimFxtView::SetFxtDrawNum(int32_t nCount) {
    if (m_efxt) m_efxt->m_DrawNum = nCount;
}

void QimFxtView::ExplandFxt() {
    if (m_efxt) m_efxt->m_blrexpandflag = true;
}

void QimFxtView::EnableDragFxt() {
    if (m_efxt) m_efxt->SetDragKLine(true);
}

void QimFxtView::setVcdelegate(QimVCProtocol* pPage) {
    vcdelegate = pPage;
    if (m_efxt) m_efxt->vcdelegate = pPage;
}

// Asks for bars directly, past OnTimeExec and its test for a hidden container. The observer is
// told after the request and gets the period the chart holds by then.
void QimFxtView::changeFXTPara() {
    FetchFxtInfo();
    // A copy: the page may replace its observer while it is told.
    if (PeriodObserver observer = m_periodObserver) observer(m_efxt->periodIndex);
}

void QimFxtView::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    // The hub refilled the colour tables in place; the chart and the panel
    // only have to read them again.
    if (m_efxt) m_efxt->ReinitWithBackColor();
    if (m_selfxtzbview) m_selfxtzbview->changescheme();
}

void QimFxtView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // The chart lies in the container's own coordinates, so it takes the size but not the origin:
    // a frame at (10, 20) of 300 by 200 gives the chart (0, 0) with 300 by 200.
    if (m_efxt) m_efxt->SetFrame(tk::CRect(0, 0, frame.size.width, frame.size.height));
}

// ---------------------------------------------------------------------------
// Session times.

int16_t QimFxtView::getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) {
    // This and the three methods below answer from the session table set in the constructor. The
    // market is a single byte here and in the next one, so only 0 to 255 arrive unchanged, while
    // the last two take a full integer.
    return m_sessiontime.getTimeDistanceWithMarketID(nMarket, pzdm);
}

int16_t QimFxtView::getValidTimeWithMarketID(uint8_t nMarket, CValue& timeArray,
                                             const std::string& pzdm) {
    return m_sessiontime.getValidTimeWithMarketID(nMarket, timeArray, pzdm);
}

int32_t QimFxtView::getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                                 const std::string& pzdm) {
    return m_sessiontime.getQimMinute(nHour, nMinute, nSetcode, pzdm);
}

int32_t QimFxtView::getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                                    const std::string& pzdm) {
    return m_sessiontime.getMinuteFromFZ(nBar, nLength, nSetcode, pzdm);
}
