// The intraday chart container: construction, the security shown, the
// refresh, the three requests and their answers. Modes and delegate
// answers: QimZstViewModes.cpp.
#include "ui/intraday/QimZstView.h"

#include <algorithm>
#include <string_view>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/IConfigServices.h"
#include "ui/intraday/ZstAnswer.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/quote/hub/QimQuoteChannels.h"
#include "ui/util/BreedType.h"

using platform::CValue;

namespace {

// Shows one security and keeps its chart fed: setting a security or a timer tick leads to
// OnTimeExEc, which picks the request that suits the chart's mode. Each request takes a number,
// stores an entry in m_lsdatearr under it and goes out through Send. OnReceiveData finds that
// entry again from the request index, then hands the answer to the reader for its function, which
// drops answers for a security no longer shown and passes the rest to m_ezst. The security's state
// (m_cur_fxzst_secu, m_zqdm, m_setcode) is shared by all these steps, so it must be set before a
// refresh is started.
constexpr const char* kKeyCode = "ZQCODE";
constexpr const char* kKeyName = "ZQNAME";
constexpr const char* kKeySetcode = "ZQSETCODE";
constexpr const char* kKeyZoom = "ZOOMFLAG";
constexpr const char* kKeyIndex = "index";
constexpr const char* kKeyDate = "date";
constexpr const char* kKeySecu = "ZSTSECU";
constexpr const char* kKeyErr = "ERR_CODE";
constexpr const char* kKeyData = "KEY_DATA";
constexpr const char* kKeyCustomDate = "CUSTOM_DATE";
constexpr int16_t kUsMarket = 74;

std::string Text(const CValue& v) {
    return v.AsText();
}

int64_t Number(const CValue& v) {
    return qimcfg::EntryInteger(v);
}

std::string IndexKey(int64_t n) {
    return "index_" + std::to_string(n);
}

// The quote block of an answer with the identity of the security
// dictionary.
EQimSinHqInfo QuoteWithSecu(EQimSinHqInfo info, const CValue& secu) {
    // The identity comes from the dictionary the request was made for, not from the answer,
    // because the answer may carry the market as sent (31 for a page on 71).
    info.setcode = static_cast<int32_t>(Number(secu.Get(kKeySetcode)));
    info.gpcode = Text(secu.Get(kKeyCode));
    info.gpname = Text(secu.Get(kKeyName));
    return info;
}

// The panels until their modules install them: an empty view of the
// panel's frame that offers nothing.
class CEmptyPanel : public IFormulaPanel, public IKcbPhPanel {
public:
    // One class stands in for both panel kinds, so callers never need to test the panel pointers
    // for an uninstalled module. Only the view and its alpha do anything; the other calls are
    // ignored.
    CEmptyPanel()
        : m_pView(tk::MakeRef<tk::CView>(
              tk::CRect(0, 0, QimZstView::kPanelSide, QimZstView::kPanelSide))) {}
    tk::CView* view() override { return m_pView.get(); }
    void setAlphaValue(double fAlpha) override { m_pView->SetAlphaValue(fAlpha); }
    void ClearSelection() override {}
    void Reset(int32_t, int32_t) override {}
    void changescheme() override {}
    void setM_zqdm(const std::string&) override {}
    void setM_setcode(int16_t) override {}
    void viewWilAppear() override {}

private:
    tk::TRef<tk::CView> m_pView;
};

std::unique_ptr<IKcbPhPanel> MakeEmptyKcbPhPanel() {
    return std::make_unique<CEmptyPanel>();
}

}  // namespace

std::unique_ptr<IFormulaPanel> MakeEmptyFormulaPanel() {
    return std::make_unique<CEmptyPanel>();
}

QimZstView::QimZstView(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                       QIMCoreSDKDelegate* pAppDelegate, bool bGgflag)
    : tk::CView(frame) {
    TK_CHECK_MAIN_THREAD();
    // 1. The hub's shared objects.
    m_SDKDelegate = pSdk;
    // Without a hub the shared objects stay null, which is why later code tests m_custom and
    // m_SDKDelegate before using them.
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
    m_bggflag = bGgflag;

    // 2. The connections, joined once.
    m_appDelegate = pAppDelegate;
    if (pAppDelegate != nullptr) {
        g_pHqComm = pAppDelegate->pHqComm();
        // SetWinobjs enters this object as a receiver and returns the index under which Send later
        // names it, so both indexes must be set before the first request. A missing connection
        // leaves its pointer null and its index 0.
        if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
        g_psfHqComm = pAppDelegate->psfHqComm();
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }

    // 4. The click catcher, hidden.
    m_alphaView = tk::MakeRef<QimAlphaView>(tk::CRect());
    m_alphaView->SetBackgroundColor(tk::CColor::Rgb(0, 0, 0, 0.2));
    m_alphaView->m_delegate = this;
    m_alphaView->SetAlphaValue(0);
    AddSubview(m_alphaView.get());

    // 6. The chart view.
    const tk::CRect inner(0, 0, frame.size.width, frame.size.height);
    m_ezst = tk::MakeRef<EQimZstView>(inner, 15.0F, 12.0F, 12.0F, m_colordata, pSdk, "", 0, false,
                                      false, m_bggflag);
    // Only a container on the single-stock page offers itself to the service object; the
    // destructor takes the link back under the same condition.
    if (m_bggflag && m_appDelegate != nullptr) m_appDelegate->setM_ggzstDelegate(this);
    m_ezst->m_delegate = this;
    m_ezst->m_babjhjjzst = true;
    m_ezst->m_bnojhjjflag = false;
    m_ezst->m_bdynaMode = true;
    m_ezst->m_blayflag = false;
    m_ezst->m_btwocolcaption = false;
    m_ezst->m_bnozqseg = false;
    // The two flags m_bzstdbkflag and m_bzsmode are copied from the container once here; a later
    // change of either field does not reach the chart view by itself.
    m_ezst->m_bzstdbkflag = m_bzstdbkflag;
    m_ezst->SetMineflag(false);
    m_ezst->m_bnoaxisflag = true;
    m_ezst->m_bqimvertmode = false;
    m_ezst->m_bhasfxtbut = false;
    m_ezst->m_fxtdelegate = nullptr;
    m_ezst->SetFrame(inner);
    AddSubview(m_ezst.get());
    m_ezst->m_bbrkfmode = m_bzsmode;

    // 7, 8. The pop-up panels, not shown.
    IConfigServices* pHub = IConfigServices::Hub();
    // The empty panel is used both when no maker is installed and when the maker returns null, so
    // the calls below can rely on a panel being there.
    if (const FormulaPanelMaker& make = GetFormulaPanelMaker()) m_selfxtzbview = make(pHub);
    if (!m_selfxtzbview) m_selfxtzbview = MakeEmptyFormulaPanel();
    m_selfxtzbview->setM_delegate(this);
    m_selfxtzbview->setAlphaValue(0);
    // The label is still empty at this point; ResetBreed passes the real one on when a security is
    // set.
    m_selfxtzbview->setM_strbreedlb(m_strbreedlb);
    if (const KcbPhPanelMaker& make = GetKcbPhPanelMaker()) m_kcbphzstview = make(pHub);
    if (!m_kcbphzstview) m_kcbphzstview = MakeEmptyKcbPhPanel();
    m_kcbphzstview->setAlphaValue(0);

    // 9. The refresh.
    StartTimer();
}

QimZstView::~QimZstView() {
    // The timer and the service object's link go first; the registries are
    // left by CAsyncRecvObject.
    StopTimer();
    // Clearing the links stops the service object from calling a destroyed container. The chart
    // view is reference-counted and may be held elsewhere, so its back pointers are cleared too.
    if (m_bggflag && m_appDelegate != nullptr) m_appDelegate->setM_ggzstDelegate(nullptr);
    if (m_ezst) {
        m_ezst->m_delegate = nullptr;
        m_ezst->m_fxtdelegate = nullptr;
        m_ezst->vcdelegate = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The security shown.

void QimZstView::InitWithGGInfos(const CValue& arr) {
    // Takes the first element of arr as the security shown; null, a non-array or an empty array
    // clears it. The old code and market are kept so that the chart is set up anew only when one
    // of them has changed.
    TK_CHECK_MAIN_THREAD();
    m_zqinfos = arr;
    const std::string oldCode = m_zqdm;
    const int32_t nOldSetcode = m_setcode;
    if (arr.IsArray() && arr.Count() > 0) {
        m_cur_fxzst_secu = arr.At(0);
        const uint8_t nZoom = static_cast<uint8_t>(Number(m_cur_fxzst_secu.Get(kKeyZoom)));
        // A zoom flag of 0 means the dictionary asks for no change, so the present mode stays.
        if (nZoom != 0) ShowZoomFlag(nZoom);
        m_zqdm = Text(m_cur_fxzst_secu.Get(kKeyCode));
        m_zqmc = Text(m_cur_fxzst_secu.Get(kKeyName));
        m_setcode = static_cast<int32_t>(Number(m_cur_fxzst_secu.Get(kKeySetcode)));
        // Must follow the new code and market, since the breed label and type text are worked out
        // from them.
        ResetBreed();
        // A missing name or a negative market is asked of the hub, whose answer comes back through
        // OnHQMmpRecive.
        if (m_zqmc.empty() || m_setcode < 0) {
            bool bAsked = false;
            if (auto* pCore = dynamic_cast<QimCore*>(m_SDKDelegate)) {
                pCore->FetchHqInfo(m_setcode, m_zqdm, 0, QimObject(this), QimObject());
                bAsked = true;
            }
            // With the market unknown no chart request can be made yet. The answer then names a
            // market that differs from the negative one, and that difference starts the setup and
            // the first refresh. If only the name is missing, loading goes on at once.
            if (bAsked && m_setcode < 0) return;
        }
    } else {
        m_cur_fxzst_secu = CValue();
        m_strbreedlb.clear();
        m_strzqlb.clear();
        m_zqdm.clear();
        m_setcode = 0;
    }
    // The same security given again keeps the chart's setup and only fetches fresh data.
    if (m_zqdm == oldCode && m_setcode == nOldSetcode) {
        OnTimeExEc();
        return;
    }
    m_ezst->ReInitInfo(m_zqdm, m_zqmc, m_setcode);
    OnTimeExEc();
}

bool QimZstView::OnHQMmpRecive(const CValue& quote) {
    // A late answer for a security the user has already left is refused here, by its code alone;
    // the market is not compared because it may be just what was being asked for.
    if (!quote.IsDictionary() || Text(quote.Get(kKeyCode)) != m_zqdm) return false;
    m_zqmc = Text(quote.Get(kKeyName));
    const int32_t nSetcode = static_cast<int32_t>(Number(quote.Get(kKeySetcode)));
    // Only a changed market needs a new setup and fetch. With the same market the name is stored
    // and nothing is requested.
    if (nSetcode != m_setcode) {
        m_setcode = nSetcode;
        // Later requests go out with the market the host named.
        if (m_cur_fxzst_secu.IsDictionary()) {
            // The new market is written into a fresh copy, so the list kept in m_zqinfos and the
            // entries of requests already sent keep the market they were made with.
            m_cur_fxzst_secu = m_cur_fxzst_secu.DeepCopy();
            m_cur_fxzst_secu.Set(kKeySetcode, CValue::Integer(nSetcode));
        }
        ResetBreed();
        m_ezst->ReInitInfo(m_zqdm, m_zqmc, m_setcode);
        OnTimeExEc();
    }
    return true;
}

bool QimZstView::RespondsTo(std::string_view selector) const {
    // The hub's option-carrying selector is the only one answered with true; the overload below
    // receives it.
    return selector == "OnHQMmpRecive:Option:";
}

void QimZstView::OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) {
    (void)option;
    CValue quote = CValue::Dictionary();
    for (const auto& [key, value] : result) {
        // Null values are left out, so a missing field and a null one look the same to the reader.
        // The result then goes to the overload that does the matching, and its verdict is not
        // needed here.
        if (!value.value().IsNull()) quote.Set(key, value.value());
    }
    OnHQMmpRecive(quote);
}

void QimZstView::cleanscreen() {
    // A null security is what stops OnTime and OnTimeExEc, so a timer still running sends nothing
    // after this.
    m_cur_fxzst_secu = CValue();
    m_strbreedlb.clear();
    m_strzqlb.clear();
    m_zqdm.clear();
    m_setcode = 0;
    m_ezst->ReInitInfo("", "", 0);
}

void QimZstView::ResetBreed() {
    // Reads m_zqdm and m_setcode, so both must already be those of the new security. The panel
    // gets the same label, to keep its choice of indicators in step with the page.
    m_strbreedlb = GetZBSys_BreedType(m_zqdm, m_setcode);
    if (m_selfxtzbview) m_selfxtzbview->setM_strbreedlb(m_strbreedlb);
    m_strzqlb =
        m_SDKDelegate != nullptr
            ? std::string(m_SDKDelegate->GetZqTypeStr4(static_cast<int16_t>(m_setcode), m_zqdm))
            : std::string();
}

std::string QimZstView::GetZBSys_BreedType(const std::string& code, int32_t nSetcode) {
    // BreedKey gets the market type and a callback. The callback gives no value for a market that
    // IsHsjSc denies, which differs from an empty text: that one stands for a market it accepts
    // while there is no hub to ask.
    return zst::BreedKey(
        GetBigMarketType(static_cast<int16_t>(nSetcode)), [&]() -> std::optional<std::string> {
            // The service object decides when there is one; otherwise the host table's own rule is
            // used, as in Send and OnHQZstRecive.
            const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nSetcode)
                                                       : QimQuoteHosts::IsHsjSc(nSetcode);
            if (!bHsj) return std::nullopt;
            return m_SDKDelegate != nullptr ? std::string(m_SDKDelegate->GetBreedTypeStr3(
                                                  static_cast<int16_t>(nSetcode), code))
                                            : std::string();
        });
}

void QimZstView::ResetL2flag(const std::string& code, int32_t nSetcode) {
    // Without a hub, or for a breed and market that match no branch below, m_bLevel2 keeps its
    // former value.
    if (m_SDKDelegate == nullptr) return;
    const std::string breed(m_SDKDelegate->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), code));
    auto ask = [&](const char* pszType) {
        CValue msg = CValue::Dictionary();
        msg.Set("MSGTYPE", CValue::Text(pszType));
        msg.Set("SETCODE", CValue::Integer(nSetcode));
        std::optional<CValue> answer = m_SDKDelegate->GetParms(msg);
        // No answer counts as no level 2. The result is cut to one byte before the test, so 1
        // gives true and 0 gives false.
        m_bLevel2 = answer && static_cast<uint8_t>(Number(answer->Get("RESULT"))) != 0;
    };
    if (breed == "HKGG" || breed == "HKQZ") {
        m_bLevel2 = m_SDKDelegate->GetGgL2Hqflag();
    } else if (breed == "AGG" || breed == "BGG" || breed == "KCB" || breed == "CYB") {
        ask("GETL2HQFLAG");
    } else if (nSetcode == kUsMarket) {
        ask("GETMGL2HQFLAG");
    }
}

// ---------------------------------------------------------------------------
// Refresh.

void QimZstView::StartTimer() {
    // A second start is ignored, so there is never more than one refresh timer.
    if (m_Timer) return;
    // The interval is read once, when the timer is made, with 5 as the value without settings. A
    // changed setting takes effect only after StopTimer and a new start.
    const double fInterval =
        m_custom ? static_cast<double>(m_custom->nGGReflushTime()) : static_cast<double>(5);
    const tk::TWeakRef<QimZstView> weak(this);
    m_Timer = tk::CRunLoop::Main().ScheduleTimer(fInterval, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimZstView> p = weak.Get()) p->OnTime();
    });
}

void QimZstView::StopTimer() {
    if (m_Timer) m_Timer->Invalidate();
    // The pointer is dropped as well as the timer cancelled, because StartTimer and TimerRunning
    // judge by the pointer.
    m_Timer.reset();
}

void QimZstView::ProcessTimer(bool bStart) {
    if (bStart) {
        // Starting refreshes at once, so the chart does not wait a whole interval for its first
        // data.
        OnTimeExEc();
        StartTimer();
    } else {
        StopTimer();
    }
}

void QimZstView::OnTime() {
    if (m_cur_fxzst_secu.IsNull() || AlphaValue() == 0) return;
    // The automatic refresh is subject to the user's setting, and is off without settings.
    // OnTimeExEc skips this test, so a refresh asked for directly still works with the automatic
    // one switched off.
    if (!m_custom || m_custom->bautoRefHq() == 0) return;
    OnTimeExEc();
}

void QimZstView::OnTimeExEc() {
    if (m_cur_fxzst_secu.IsNull() || AlphaValue() == 0) return;
    // The multi-day mode goes first. Otherwise the call-auction points are fetched when the chart
    // needs them, and OnJhjjRecive then requests the minutes, so that branch must not request them
    // itself.
    if (m_ezst->m_bduorzst) {
        FetchZstInfo5(m_cur_fxzst_secu);
    } else if (m_ezst->IsNeedQueryJhjj(
                   static_cast<int32_t>(Number(m_cur_fxzst_secu.Get(kKeySetcode))))) {
        FetchJhjjInfo(m_cur_fxzst_secu);
    } else {
        // Going through uint32_t keeps the upper half zero: 20240105 passes unchanged, and a
        // negative date would not be widened with sign bits.
        FetchZstInfo(static_cast<uint64_t>(static_cast<uint32_t>(m_ndate)), m_cur_fxzst_secu);
    }
}

void QimZstView::OnRefZst() {
    OnTimeExEc();
}

bool QimZstView::callfunc(const CValue& msg) {
    if (Text(msg.Get("MSGTYPE")) == "REFHQ") OnRefZst();
    // True is returned for every message, whether or not it caused a refresh.
    return true;
}

void QimZstView::SetHisDate(int32_t nDate) {
    // The date counts only while the chart is in history mode, so m_bhisflag must be set before
    // this is called. Otherwise 0, the current day, is stored.
    m_ndate = m_ezst->m_bhisflag ? nDate : 0;
}

// ---------------------------------------------------------------------------
// Requests.

int32_t QimZstView::NextRequestNumber() {
    CMutexLock lock(m_lock);
    // The number is read and the counter moved under one lock, so no two calls get the same value
    // in one round. After 1000 the next number is 0, and a reused number replaces whatever entry
    // was left under it.
    const int32_t n = m_ndateindex;
    m_ndateindex = n < kMaxRequestNumber ? n + 1 : 0;
    return n;
}

int16_t QimZstView::SentMarket(const CValue& secu) const {
    const int16_t nMarket = static_cast<int16_t>(Number(secu.Get(kKeySetcode)));
    // Both requests and MatchesShown use this one rule, which lets an answer be recognised by the
    // market it was sent with.
    const bool bL2 = m_SDKDelegate != nullptr && m_SDKDelegate->GetGgL2Hqflag();
    // Without the settings the market goes out as it is.
    const bool bBrkf = !m_custom || m_custom->bbrkfflag() != 0;
    return static_cast<int16_t>(HubSentMarket(nMarket, bL2, bBrkf));
}

uint8_t QimZstView::PlusTimeFlag() const {
    // The flag is 1 only for these two type texts and only with the setting on; m_strzqlb is that
    // of the security shown, set by ResetBreed.
    const bool bKind = m_strzqlb == "ZQHG" || m_strzqlb == "ZQOTHER";
    return bKind && m_custom && m_custom->m_bzqhg_plustime() != 0 ? 1 : 0;
}

std::string QimZstView::RequestHead(size_t nSize, uint16_t nFunc, const CValue& secu) const {
    const std::string code = Text(secu.Get(kKeyCode));
    // The empty result is the signal each body builder passes on, and it makes the Fetch methods
    // return false before a request number is used up.
    if (secu.IsNull() || code.empty()) return {};
    std::string body(nSize, '\0');
    // The function takes bytes 0 and 1, the market bytes 2 and 3, and the code starts at 4. Bytes
    // a caller does not fill stay zero.
    HubPutU16(&body, 0, nFunc);
    HubPutU16(&body, 2, static_cast<uint16_t>(SentMarket(secu)));
    HubPutCode(&body, 4, code);
    return body;
}

std::string QimZstView::ZstBody(uint32_t nDate, const CValue& secu) const {
    std::string body = RequestHead(kZstBodySize, kFuncZst, secu);
    if (body.empty()) return body;
    // The date fills bytes 26 to 29, directly after the common head; 0 asks for the current day.
    HubPutU32(&body, 26, nDate);
    body[30] = 1;
    body[31] = static_cast<char>(PlusTimeFlag());
    return body;
}

std::string QimZstView::Zst5Body(const CValue& secu) const {
    std::string body = RequestHead(kZst5BodySize, kFuncZst5, secu);
    if (body.empty()) return body;
    // This body differs from that of ZstBody: bytes 26 to 29 stay zero and the fields start at 30,
    // so the plus-time flag sits at 33 instead of 31.
    HubPutU16(&body, 30, 5);
    body[32] = 1;
    body[33] = static_cast<char>(PlusTimeFlag());
    return body;
}

std::string QimZstView::JhjjBody(const CValue& secu) const {
    std::string body = RequestHead(kJhjjBodySize, kFuncJhjj, secu);
    if (body.empty()) return body;
    // The value fills bytes 30 to 33; the last ten bytes of the 44 stay zero.
    HubPutU32(&body, 30, 500);
    return body;
}

bool QimZstView::Send(const std::string& body, int16_t nMarket, int32_t nIndex,
                      const CValue& entry) {
    const int32_t n = static_cast<int32_t>(Number(entry.Get(kKeyIndex)));
    // The entry is stored under its plain number before the body is sent, so it is there whenever
    // the answer arrives.
    m_lsdatearr.Set(IndexKey(n), entry);
    const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nMarket)
                                               : QimQuoteHosts::IsHsjSc(nMarket);
    // The narrowing to int16_t loses nothing: the largest index is 1000 + 14653 = 15653, below
    // 32767. A larger counter limit or offset must keep within that range.
    return QimSendOnViewChannel(QimViewChannels{g_pHqComm, nwindindex, g_psfHqComm, nsfwindindex},
                                bHsj, body, static_cast<int16_t>(nIndex), m_appDelegate, this);
}

bool QimZstView::FetchZstInfo(uint64_t nDate, const CValue& secu) {
    const uint32_t nDay = static_cast<uint32_t>(nDate);
    const std::string body = ZstBody(nDay, secu);
    if (body.empty()) return false;
    const int32_t n = NextRequestNumber();
    CValue entry = CValue::Dictionary();
    // The entry keeps the plain n, not the request index. OnReceiveData adds the offset again when
    // it checks a history answer.
    entry.Set(kKeyIndex, CValue::Text(std::to_string(n)));
    entry.Set(kKeyDate, CValue::Text(std::to_string(static_cast<int32_t>(nDay))));
    entry.Set(kKeySecu, secu);
    // Number 7 goes out as 7 for the current day and as 14660 for a history day. The highest
    // current index, 1000, stays below the limit of 10001 and the lowest history index, 14653,
    // above it, so the index alone tells the two apart.
    const int32_t nIndex = nDay != 0 ? n + kHisIndexBase : n;
    return Send(body, SentMarket(secu), nIndex, entry);
}

bool QimZstView::FetchZstInfo5(const CValue& secu) {
    // The multi-day chart ends history mode, so a later SetHisDate stores 0 until the flag is set
    // again. This happens even if no request can be built.
    m_ezst->m_bhisflag = false;
    const std::string body = Zst5Body(secu);
    if (body.empty()) return false;
    const int32_t n = NextRequestNumber();
    CValue entry = CValue::Dictionary();
    entry.Set(kKeyIndex, CValue::Text(std::to_string(n)));
    // No date is stored, because the answer to this request is read without one.
    entry.Set(kKeySecu, secu);
    return Send(body, SentMarket(secu), n, entry);
}

bool QimZstView::FetchJhjjInfo(const CValue& secu) {
    const std::string body = JhjjBody(secu);
    if (body.empty()) return false;
    const int32_t n = NextRequestNumber();
    CValue entry = CValue::Dictionary();
    entry.Set(kKeyIndex, CValue::Text(std::to_string(n)));
    entry.Set(kKeySecu, secu);
    return Send(body, SentMarket(secu), n, entry);
}

// ---------------------------------------------------------------------------
// Answers.

void QimZstView::OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // A failed result is dropped before its entry is looked up; the entry stays until its number
    // is used again.
    if (result.resultStat <= 0) return;
    // The security shown is the fallback when no entry fits the index, with date 0. The match in
    // each answer method still decides whether the data is used.
    CValue secu = m_cur_fxzst_secu;
    int64_t nDate = 0;
    std::string key;
    if (nReqId < kCurrentIndexLimit) {
        key = IndexKey(nReqId);
        const CValue& entry = m_lsdatearr.Get(key);
        // The index inside the entry is compared with the one received, so an entry that does not
        // belong to this answer is not used.
        if (entry.IsDictionary() && qimcfg::TextInteger(Text(entry.Get(kKeyIndex))) == nReqId)
            secu = entry.Get(kKeySecu);
    } else {
        // Index 14660 leads back to "index_7". An index from 10001 to 14652 gives a negative
        // number, which is never handed out, so it finds no entry.
        key = IndexKey(static_cast<int64_t>(nReqId) - kHisIndexBase);
        const CValue& entry = m_lsdatearr.Get(key);
        if (entry.IsDictionary() &&
            qimcfg::TextInteger(Text(entry.Get(kKeyIndex))) + kHisIndexBase == nReqId) {
            nDate = qimcfg::TextInteger(Text(entry.Get(kKeyDate)));
            secu = entry.Get(kKeySecu);
        }
    }
    // Nothing is shown and no entry was found, as can happen after cleanscreen.
    if (secu.IsNull()) return;
    // The entry goes before the answer is read: the chained request may
    // take the same number again.
    m_lsdatearr.Remove(key);
    CValue answer = CValue::Dictionary();
    answer.Set(kKeyErr, CValue::Integer(0));
    answer.Set(kKeyData, CValue::Bytes(result.resultData));
    switch (nFuncId) {
        case kFuncZst: {
            // The date is added to a copy, so the security dictionary, which may be the shown one,
            // does not carry CUSTOM_DATE into later requests.
            CValue option = secu.DeepCopy();
            option.Set(kKeyCustomDate, CValue::Integer(nDate));
            OnHQZstRecive(answer, option);
            break;
        }
        case kFuncJhjj:
            OnJhjjRecive(answer, secu);
            break;
        case kFuncZst5:
            OnHQ5ZstRecive(answer, secu);
            break;
        default:
            break;
    }
}

bool QimZstView::MatchesShown(int16_t nMarket, const std::string& code) const {
    // The code must always agree; the market may agree in either of two forms. With 71 shown and
    // sent as 31, an answer naming 31 matches through the second test, and one naming 71 through
    // the first.
    if (code != m_zqdm) return false;
    if (nMarket == m_setcode) return true;
    return !m_cur_fxzst_secu.IsNull() && nMarket == SentMarket(m_cur_fxzst_secu);
}

void QimZstView::OnHQZstRecive(const CValue& answer, const CValue& secu) {
    if (!answer.IsDictionary() || answer.Count() == 0 || Number(answer.Get(kKeyErr)) != 0) return;
    const std::string& data = answer.Get(kKeyData).AsText();
    if (data.empty()) return;
    // The span only refers to the bytes of data, so data must outlive every read from it.
    const std::span<const uint8_t> body = QimByteSpan(data);
    const ZstAnswerHead head = ReadZstAnswerHead(body);
    // The head is checked before the full read, so an answer for a security the user has left
    // costs little and never reaches the chart.
    if (!MatchesShown(head.nMarket, head.code)) return;

    const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(head.nMarket)
                                               : QimQuoteHosts::IsHsjSc(head.nMarket);
    ZstAnswer a = ReadZstAnswer(body, bHsj);
    // A negative count is raised to 0 first; turned into size_t as it is, -1 would become a huge
    // number and log a shortage. A real shortage is only logged, and the minutes that were read
    // are still shown.
    if (a.minutes.size() < static_cast<size_t>(std::max<int16_t>(a.nCount, 0)))
        XLOG(qim::mobile::XLOG_WARN, 0, "intraday minutes: %d announced, %zu in the body", a.nCount,
             a.minutes.size());
    // Without a quote in the answer the chart receives this default-made block, not null.
    EQimSinHqInfo info;
    if (a.bQuote) info = QuoteWithSecu(std::move(a.quote), secu);
    const int32_t nDate = static_cast<int32_t>(Number(secu.Get(kKeyCustomDate)));
    // CUSTOM_DATE was set by OnReceiveData from the request's entry, so the answer is drawn for
    // the day it was asked for, even if m_ndate has changed since.
    if (nDate != 0) {
        m_ezst->showHisMinute(a.minutes, &info, nDate);
    } else {
        m_ezst->showMinute(a.minutes, &info);
    }
}

void QimZstView::OnHQ5ZstRecive(const CValue& answer, const CValue& secu) {
    // The user may have left the multi-day mode while the request was under way; its answer is
    // then dropped.
    if (!answer.IsDictionary() || answer.Count() == 0 || m_ezst->AlphaValue() == 0 ||
        !m_ezst->m_bduorzst)
        return;
    const std::string& data = answer.Get(kKeyData).AsText();
    if (data.empty()) return;
    const std::span<const uint8_t> body = QimByteSpan(data);
    const ZstAnswerHead head = ReadZstAnswerHead(body);
    if (!MatchesShown(head.nMarket, head.code)) return;
    Zst5Answer a = ReadZst5Answer(body);
    if (a.nCount > 0 && a.minutes.size() < static_cast<size_t>(a.nCount))
        XLOG(qim::mobile::XLOG_WARN, 0, "multi-day minutes: %d announced, %zu in the body",
             a.nCount, a.minutes.size());
    // An answer without minutes leaves the chart as it is instead of emptying it.
    if (a.minutes.empty()) return;
    EQimSinHqInfo info;
    if (a.bQuote) info = QuoteWithSecu(std::move(a.quote), secu);
    m_ezst->show5Minute(a.minutes, a.ans, &info);
}

void QimZstView::OnJhjjRecive(const CValue& answer, const CValue& secu) {
    if (!answer.IsDictionary() || answer.Count() == 0 || Number(answer.Get(kKeyErr)) != 0 ||
        m_ezst->AlphaValue() == 0 || m_ezst->m_bduorzst) {
        // The auction points are only the first half of a load. When they are unusable or no
        // longer wanted, the minutes of the current day are still requested, so the chart does not
        // stay without them.
        FetchZstInfo(0, secu);
        return;
    }
    const std::string& data = answer.Get(kKeyData).AsText();
    if (data.empty()) {
        FetchZstInfo(0, secu);
        return;
    }
    const std::span<const uint8_t> body = QimByteSpan(data);
    const ZstAnswerHead head = ReadZstAnswerHead(body);
    // The one case without a following request: the shown security has changed, and minutes for
    // the old one would be of no use.
    if (!MatchesShown(head.nMarket, head.code)) return;
    // The points are handed over before the minutes are requested, so the auction part is in the
    // chart when the minutes come in.
    m_ezst->showJhjj(ReadJhjjAnswer(body).points);
    FetchZstInfo(0, secu);
}
