// The shared state of the tick and bid/ask pages: building the panel, the
// refresh, the channels and the answer entry, the level-2 flags and the
// bid/ask answer into the panel.
#include "ui/intraday/QimPanelPage.h"

#include <algorithm>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/WindowHost.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

constexpr double kPanelWidthMargin = 100;
constexpr double kMinRefreshSeconds = 1;

// The panel counts one breed more as an index than the chart and tick views.
bool IsPanelIndexBreed(std::string_view breed) {
    return zst::IsIndexBreed(breed) || breed == "SBZS";
}

}  // namespace

QimPanelPage::QimPanelPage(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                           const platform::CValue& param)
    : QimMacBaseViewController(sdk, item, param) {}

QimPanelPage::~QimPanelPage() {
    // The timer's callback holds only a weak reference, so a running timer does not keep the page
    // alive and may still be scheduled when the page goes.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

// --- Building ---------------------------------------------------------------------

void QimPanelPage::LoadView() {
    // PanelTickFlag and ConfigurePanel are pure virtual in this class, so the panel is built here
    // and not in the constructor. Without a hub, m_colordata and m_custom stay empty, which is why
    // later code tests them before use.
    qimcore = QimCore::sharedInstanceios(m_sdkdelegate);
    m_appDelegate = m_sdkdelegate;
    if (qimcore != nullptr) {
        m_colordata = qimcore->GetFxtColorData();
        m_custom = qimcore->GetCustomSetting();
    }
    m_bLevel2 = m_babLevel2 = m_bggL2flag = false;
    Register();
    const tk::CRect screen = tk::MainScreenFrame();
    // The bounds at zero keep a small screen from giving a negative size: 1440 by 900 gives a
    // panel of 1340 by 450, a screen 80 wide gives width 0.
    const tk::CRect frame(0, 0, std::max(0.0, screen.Width() - kPanelWidthMargin),
                          std::max(0.0, screen.Height() / 2));
    m_etick = tk::MakeRef<DataFulltickComponent>(frame, qimcore, PanelTickFlag());
    ConfigurePanel(*m_etick);
    // A security chosen before the view was asked for stays.
    SetView(m_etick.get());
}

void QimPanelPage::ViewDidLoad() {
    if (m_etick) m_etick->SetBackgroundColor(tk::CColor::Clear());
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

// An index stays 0 while its channel is missing, and Send takes two zeros as not registered and
// calls this again.
void QimPanelPage::Register() {
    if (m_sdkdelegate == nullptr) return;
    g_pHqComm = m_sdkdelegate->GetHqHostComm();
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    g_psfHqComm = m_sdkdelegate->GetsfHqHostComm2();
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

void QimPanelPage::changeScheme() {
    if (m_etick) m_etick->SetNeedsDisplay();
}

// --- Refresh -----------------------------------------------------------------------

void QimPanelPage::ViewDidAppear() {
    // This first fetch does not look at bautoRefHq, so a page with automatic refresh off still
    // gets data when it appears. A second appearance without a disappearance fetches again but
    // keeps the running timer.
    OnTimeExec();
    if (m_Timer) return;
    // Without settings the interval is 5 seconds.
    double fSeconds = m_custom ? static_cast<double>(m_custom->nGGReflushTime()) : 5;
    // A zero interval would spin the run loop.
    fSeconds = std::max(fSeconds, kMinRefreshSeconds);
    tk::TWeakRef<QimPanelPage> weak(this);
    m_Timer = tk::CRunLoop::Main().ScheduleTimer(fSeconds, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimPanelPage> pPage = weak.Get()) pPage->OnTime();
    });
}

void QimPanelPage::ViewDidDisappear() {
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

void QimPanelPage::OnTime() {
    if (m_zqdm.empty()) return;
    // Only the repeated fetch is held back here; without settings the ticks do fetch.
    if (m_custom && m_custom->bautoRefHq() == 0) return;
    FetchMmpInfo();
}

void QimPanelPage::OnTimeExec() {
    if (!m_zqdm.empty()) FetchMmpInfo();
}

// --- Security and requests ------------------------------------------------------------

bool QimPanelPage::TakeSecurity(const platform::CValue& infos, bool* pbSame) {
    if (!infos.IsArray() || infos.Count() == 0) return false;
    const platform::CValue& first = infos.At(0);
    const std::string code = first.Get(qimmsg::kZqCode).AsText();
    const auto nSetcode = static_cast<int32_t>(qimcfg::EntryInteger(first.Get(qimmsg::kZqSetCode)));
    *pbSame = code == m_zqdm && nSetcode == m_setcode;
    m_zqdm = code;
    m_setcode = nSetcode;
    // Without a delegate, markets 0, 1 and 2 count as main: market 1 gives target 0, market 71
    // gives target 1. Send picks the channel by this value.
    const bool bMain =
        m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(nSetcode) : nSetcode >= 0 && nSetcode < 3;
    m_ntarget = bMain ? 0 : 1;
    // A new security must not be matched by the market last sent for the former one. For the same
    // security the value stays, for example 31 for a stock of market 71.
    if (!*pbSame) m_nsentsetcode = nSetcode;
    return true;
}

std::string QimPanelPage::Breed() const {
    if (qimcore == nullptr) return {};
    return std::string(qimcore->GetBreedTypeStr3(static_cast<int16_t>(m_setcode), m_zqdm));
}

// Each branch writes only the flags it names. m_bggL2flag follows the hub's Hong Kong flag, while
// m_babLevel2 is only ever raised here and is cleared in LoadView, so one positive answer keeps it
// set for later securities too. The breed is returned so that the caller need not ask for it
// again.
std::string QimPanelPage::ResetL2flag() {
    const std::string breed = Breed();
    if (qimcore == nullptr) return breed;
    if (zst::IsOneOf(breed, {"HKGG", "HKQZ"})) {
        m_bLevel2 = m_bggL2flag = qimcore->GetGgL2Hqflag();
    } else if (zst::IsOneOf(breed, {"AGG", "BGG", "KCB", "CYB", "ZQHG", "JYSJJ"})) {
        platform::CValue ask = platform::CValue::Dictionary();
        ask.Set("MSGTYPE", platform::CValue::Text("GETL2HQFLAG"));
        ask.Set("SETCODE", platform::CValue::Integer(m_setcode));
        const std::optional<platform::CValue> answer = qimcore->GetParms(ask);
        // A missing answer, or one that is not a dictionary, counts as no level-2 quotes.
        const int64_t nResult =
            answer && answer->IsDictionary() ? qimcfg::EntryInteger(answer->Get("RESULT")) : 0;
        m_bLevel2 = nResult != 0;
        if (m_bLevel2) m_babLevel2 = true;
    } else if (m_setcode == kUsMarket) {
        platform::CValue ask = platform::CValue::Dictionary();
        ask.Set("MSGTYPE", platform::CValue::Text("GETMGL2HQFLAG"));
        const std::optional<platform::CValue> answer = qimcore->GetParms(ask);
        m_bLevel2 =
            answer && answer->IsDictionary() && qimcfg::EntryInteger(answer->Get("RESULT")) != 0;
    }
    return breed;
}

int32_t QimPanelPage::MarketField(bool bNoL2Flag) const {
    if (m_setcode != kHongKongMarket || qimcore == nullptr) return m_setcode;
    const bool bL2 = qimcore->GetGgL2Hqflag();
    // When the caller passes bNoL2Flag, market 71 goes out as 31 although the hub reports no
    // level-2 quotes. The remaining cases of 71 are left to HubSentMarket, and other markets go
    // out unchanged.
    if (bNoL2Flag && !bL2) return kHongKongL2Market;
    return HubSentMarket(m_setcode, bL2, m_custom && m_custom->bbrkfflag() != 0);
}

void QimPanelPage::Send(const std::string& body) {
    // A security can be chosen before LoadView has run, so the first request may find the page
    // unregistered; the index sent with the body would then name no receiver.
    if (nwindindex == 0 && nsfwindindex == 0) Register();
    const auto nReq = static_cast<int16_t>(Function());
    // The main channel is used without a login test here. If it is missing, the request is dropped
    // and a later fetch tries again.
    if (m_ntarget == 0) {
        if (g_pHqComm != nullptr)
            g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                     nReq);
        return;
    }
    if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
        g_psfHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nsfwindindex),
                                   nReq);
        return;
    }
    // Not logged in: asking for the channel brings up its login; the next
    // tick tries again.
    if (m_appDelegate != nullptr) (void)m_appDelegate->GetsfHqHostComm();
}

// --- Answers -------------------------------------------------------------------------

void QimPanelPage::OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // The request index is ignored, so a delivery is told apart by its function number alone;
    // whose security it belongs to is checked later from the body.
    if (result.resultStat <= 0 || nFuncId != Function()) return;
    platform::CValue answer = platform::CValue::Dictionary();
    // Failed deliveries have already returned, so the code is 0 for every answer built here. The
    // handlers' own ERR_CODE test matters when they are called directly.
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    OnAnswer(answer);
}

bool QimPanelPage::IsShown(int32_t nMarket, const std::string& code) const {
    if (code != m_zqdm) return false;
    // A stock of market 71 requested as 31 is accepted whether the answer names 71 or 31.
    return nMarket == m_setcode || nMarket == m_nsentsetcode;
}

bool QimPanelPage::ShowMmpAnswer(const platform::CValue& answer, bool bTickPage) {
    if (qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0) return false;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    // An empty body is no error: it returns true and leaves the panel as it is.
    if (data.empty()) return true;
    HubMmpAnswer a = HubReadMmpAnswer(QimByteSpan(data));
    if (!a.bWhole) {
        XLOG(qim::mobile::XLOG_WARN, 0, "bid/ask answer of %zu bytes dropped: no whole header",
             data.size());
        return false;
    }
    if (!bTickPage && !IsShown(a.nMarket, a.code)) return false;

    const std::string breed = Breed();
    const std::string broker = m_custom ? m_custom->m_qsjc() : std::string();
    const bool bHkL2 = bTickPage ? m_bggL2flag : m_bLevel2;
    // The size test also keeps an empty list empty, since resize(1) would add a default level that
    // the answer never held.
    if (HubMmpOneLevelOnly(breed, m_setcode, bHkL2, m_bLevel2, broker) && a.levels.size() > 1)
        a.levels.resize(1);
    // Before the view is built the answer is still checked, and a good one returns true with
    // nothing to show.
    if (!m_etick) return true;
    if (bTickPage && a.levels.empty()) return true;

    m_etick->closep = a.fClose;
    if (!bTickPage) m_etick->nowp = a.fNow;
    // An index gets only the decimals; levels decoded from the answer are not passed on.
    if (IsPanelIndexBreed(breed))
        m_etick->showMmp2(a.nDecimals);
    else
        m_etick->showMmp(a.levels, a.nDecimals);
    return true;
}
