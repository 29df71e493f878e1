// The fastest quote-host search: one blocking probe thread per host of the
// cluster and a result thread that decides when all probes but one have
// ended (or at the first wake-up after 4 seconds; a 6-second run-loop timer
// guarantees that wake-up). The decision goes to the main thread.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/RunLoop.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/quote/QimHqProbe.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

namespace {

const std::vector<std::shared_ptr<TradeSiteHq>> kNoSites;

constexpr char kHqSearchMainCluster[] = "100";
constexpr char kHqSearchSfCluster[] = "101";
constexpr char kMainSearchTips[] = "正在查找最快行情主站......";
constexpr char kSfSearchTips[] = "正在查找最快扩展市场行情主站......";
constexpr double kFailedTime = 9999999999.0;
constexpr double kNeverWins = 10000.0;
constexpr double kTimerSeconds = 6.0;
constexpr int64_t kDecideAfter = 4;  // whole seconds

int64_t ValueInt(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return std::atoll(v.AsText().c_str());
    return v.AsInteger();
}

}  // namespace

// --- the search's records and the body ----------------------------------------

std::vector<TradeSiteHq> QimHqSearch::Snapshot() {
    CMutexLock guard(lock);
    std::vector<TradeSiteHq> out;
    out.reserve(sites.size());
    for (const auto& p : sites)
        out.push_back(*p);
    return out;
}

std::vector<uint8_t> QimTradeLoginHq::getHostBaseDataReqEx2() const {
    TK_CHECK_MAIN_THREAD({});
    const uint64_t nQsid = m_pFace != nullptr ? m_pFace->selectQsid() : 0;
    std::vector<uint8_t> body = MakeBaseDataBody(nQsid, ClientVersionText());
    if (body.empty())
        std::fprintf(stderr, "qim: broker id %llu has more than 10 digits; no request sent\n",
                     static_cast<unsigned long long>(nQsid));
    return body;
}

// --- entries ------------------------------------------------------------------

const std::vector<QuoteHostEntry>* QimTradeLoginHq::m_hqhostarr() const {
    TK_CHECK_MAIN_THREAD({});
    auto it = m_clusters.find(kHqSearchMainCluster);
    return it != m_clusters.end() ? &it->second.hosts : nullptr;
}

const std::vector<QuoteHostEntry>* QimTradeLoginHq::m_sfhqhostarr() const {
    TK_CHECK_MAIN_THREAD({});
    auto it = m_clusters.find(kHqSearchSfCluster);
    return it != m_clusters.end() ? &it->second.hosts : nullptr;
}

void QimTradeLoginHq::initHQPara() {
    TK_CHECK_MAIN_THREAD();
    EnterSearch(false);
}

void QimTradeLoginHq::OnConSfHq() {
    TK_CHECK_MAIN_THREAD();
    EnterSearch(true);
}

void QimTradeLoginHq::EnterSearch(bool bExtended) {
    if (m_initHQFlag) return;
    m_initHQFlag = true;
    if (bExtended) {
        m_bSfHq = true;
        HideTradeBox();
    }
    const std::string strCluster = bExtended ? kHqSearchSfCluster : kHqSearchMainCluster;
    if (qim::bridge::SessionMgrBridge* pBridge = Bridge())
        m_dicServerConfig = pBridge->GetVeravSetJson();

    // A new search with its own records, one per host of the cluster.
    auto pSearch = std::make_shared<QimHqSearch>();
    pSearch->bExtended = bExtended;
    // The cluster balances unless its record says "NO".
    int64_t nBalance = 1;
    if (const std::vector<QuoteHostEntry>* pHosts = bExtended ? m_sfhqhostarr() : m_hqhostarr()) {
        for (const QuoteHostEntry& host : *pHosts)
            pSearch->sites.push_back(MakeTradeSite(host));
    }
    auto it = m_clusters.find(strCluster);
    if (it != m_clusters.end() && it->second.Balance == "NO") nBalance = 0;
    (bExtended ? m_pSfSearch : m_pSearch) = pSearch;

    // The host settings' entry of the cluster decides balancing when there
    // is one (without "Balance": off).
    if (m_dicServerConfig.IsDictionary()) {
        const platform::CValue* pSets = m_dicServerConfig.Find("HostSet");
        const platform::CValue* pSet =
            pSets != nullptr && pSets->IsDictionary() ? pSets->Find(strCluster) : nullptr;
        if (pSet != nullptr) {
            const platform::CValue* pBalance =
                pSet->IsDictionary() ? pSet->Find("Balance") : nullptr;
            nBalance = pBalance != nullptr ? ValueInt(*pBalance) : 0;
        }
    }

    if (nBalance != 0 && pSearch->sites.size() > 1) {
        if (m_pFace) m_pFace->SetTipsText(bExtended ? kSfSearchTips : kMainSearchTips);
        if (m_pShell) m_pShell->setM_bfindbestflag(true);
        if (bExtended)
            FindFastedsfHqSite();
        else
            FindFastedHqSite();
        return;
    }
    if (m_pShell) m_pShell->setM_bfindbestflag(false);
    BeginStart(bExtended, -2);
}

// --- search -------------------------------------------------------------------

bool QimTradeLoginHq::FindFastedHqSite() {
    TK_CHECK_MAIN_THREAD({});
    return StartSearch(false);
}

bool QimTradeLoginHq::FindFastedsfHqSite() {
    TK_CHECK_MAIN_THREAD({});
    return StartSearch(true);
}

bool QimTradeLoginHq::StartSearch(bool bExtended) {
    if (m_bfindbesthq.load()) return true;
    std::shared_ptr<QimHqSearch> pSearch = bExtended ? m_pSfSearch : m_pSearch;
    if (!pSearch) return true;
    m_bfindbesthq.store(true);
    pSearch->nQsid = m_pFace != nullptr ? m_pFace->selectQsid() : 0;
    pSearch->strVersion = ClientVersionText();
    pSearch->request = MakeProbeRequest(getHostBaseDataReqEx2());
    pSearch->pClock = &tk::CRunLoop::Main().Clock();
    pSearch->fStart = std::floor(pSearch->pClock->Now());
    {
        CMutexLock guard(pSearch->lock);
        for (const auto& p : pSearch->sites) {
            p->bfindbest = false;
            p->ntime = -1.0;
        }
        pSearch->_threadCount = -static_cast<int32_t>(pSearch->sites.size());
    }
    std::thread(&QimTradeLoginHq::GetFastedHqResult, pSearch,
                platform::TWeakPtr<QimTradeLoginHq>(this))
        .detach();
    for (size_t i = 0; i < pSearch->sites.size(); ++i)
        std::thread(&QimTradeLoginHq::GetHqSiteConnTime, pSearch, std::to_string(i)).detach();
    std::weak_ptr<QimHqSearch> pWeak = pSearch;
    tk::CRunLoop::Main().ScheduleTimer(kTimerSeconds, false, [pWeak](tk::CTimer&) {
        if (auto p = pWeak.lock()) p->Signal();
    });
    return true;
}

void QimTradeLoginHq::signalHqlock() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bfindbesthq.load()) return;
    for (const auto& p : {m_pSearch, m_pSfSearch})
        if (p) p->Signal();
}

void QimTradeLoginHq::GetHqSiteConnTime(std::shared_ptr<QimHqSearch> pSearch,
                                        const std::string& strIndex) {
    char* pEnd = nullptr;
    const long nIndex = std::strtol(strIndex.c_str(), &pEnd, 10);
    int fd = -1;
    if (!strIndex.empty() && nIndex >= 0 && static_cast<size_t>(nIndex) < pSearch->sites.size() &&
        !pSearch->request.empty()) {
        TradeSiteHq& site = *pSearch->sites[static_cast<size_t>(nIndex)];
        {
            CMutexLock guard(pSearch->lock);
            site.bfindbest = true;
        }
        // ip and nport are never written while the search runs.
        double fConnected = 0;
        fd = QimHqProbe::Connect(site.ip, site.nport, &fConnected);
        if (fd >= 0) {
            {
                CMutexLock guard(pSearch->lock);
                site.ntime = fConnected;
            }
            const double fSent = QimHqProbe::SteadySeconds();
            const bool bSent = QimHqProbe::SendAll(fd, pSearch->request);
            const bool bAnswered = QimHqProbe::ReceiveAnswer(fd);
            const double fTime =
                bSent && bAnswered ? QimHqProbe::SteadySeconds() - fSent : kFailedTime;
            CMutexLock guard(pSearch->lock);
            site.stime = fTime;
        }
    }
    if (fd >= 0) close(fd);
    pSearch->ThreadEnded();
}

void QimTradeLoginHq::GetFastedHqResult(std::shared_ptr<QimHqSearch> pSearch,
                                        platform::TWeakPtr<QimTradeLoginHq> pPage) {
    // Decided once all probes but one have ended.
    pSearch->AwaitDecision(1, kDecideAfter);
    const int32_t nWinner = ChooseFastest(pSearch->Snapshot());
    pSearch->Decide(nWinner);
    tk::CRunLoop::PostToMain([pSearch, pPage, nWinner] {
        if (QimTradeLoginHq* p = pPage.Get()) p->OnSearchDecided(pSearch, nWinner);
    });
}

int32_t QimTradeLoginHq::ChooseFastest(const std::vector<TradeSiteHq>& sites) {
    double fBest = kNeverWins;
    int32_t nWinner = -1;
    for (size_t i = 0; i < sites.size(); ++i) {
        const TradeSiteHq& s = sites[i];
        if (s.bfindbest && s.ntime >= 0 && s.stime >= 0 && s.stime < fBest) {
            fBest = s.stime;
            nWinner = static_cast<int32_t>(i);
        }
    }
    return nWinner;
}

void QimTradeLoginHq::OnSearchDecided(const std::shared_ptr<QimHqSearch>& pSearch,
                                      int32_t nWinner) {
    m_bfindbesthq.store(false);
    if (pSearch->bExtended)
        DoAfterFindsfHqBest(std::to_string(nWinner));
    else
        DoAfterFindHqBest(std::to_string(nWinner));
}

// --- completion ---------------------------------------------------------------

void QimTradeLoginHq::DoAfterFindHqBest(const std::string& strWinner) {
    TK_CHECK_MAIN_THREAD();
    DoAfterFind(false, strWinner);
}

void QimTradeLoginHq::DoAfterFindsfHqBest(const std::string& strWinner) {
    TK_CHECK_MAIN_THREAD();
    DoAfterFind(true, strWinner);
}

void QimTradeLoginHq::DoAfterFind(bool bExtended, const std::string& strWinner) {
    const int32_t nWinner = static_cast<int32_t>(std::atol(strWinner.c_str()));
    if (m_pShell) {
        if (bExtended)
            m_pShell->setM_ncursfhqsite(nWinner);
        else
            m_pShell->setM_ncurhqsite(nWinner);
    }
    const std::vector<std::shared_ptr<TradeSiteHq>>& sites =
        bExtended ? m_sftradesites() : m_tradesites();
    auto it = m_clusters.find(bExtended ? kHqSearchSfCluster : kHqSearchMainCluster);
    if (nWinner >= 0 && static_cast<size_t>(nWinner) < sites.size() && it != m_clusters.end()) {
        const TradeSiteHq& site = *sites[static_cast<size_t>(nWinner)];
        // The cluster table is read once, so its hosts are the search's list.
        for (const QuoteHostEntry& host : it->second.hosts) {
            if (std::atol(host.Port.c_str()) != site.nport || host.Addr != site.ip) continue;
            const std::string& strId = host.ID;
            qim::bridge::SessionMgrBridge* pBridge = Bridge();
            if (strId != it->second.DefHost && pBridge != nullptr)
                pBridge->SetSessionPolicy(it->second.ID, true, strId);
            break;
        }
    }
    BeginStart(bExtended, nWinner);
}

void QimTradeLoginHq::BeginStart(bool bExtended, int32_t nWinner) {
    if (m_fnStartBegun) m_fnStartBegun(bExtended, nWinner);
    if (bExtended)
        getsfBaseInfo();
    else
        getBaseInfo();
}

// --- the page's look ----------------------------------------------------------

void QimTradeLoginHq::HideTradeBox() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGxSfHqMode() || m_pFace == nullptr) return;
    m_pFace->SetTradeBoxHidden(true);
    tk::CRect rFrame;
    m_rectlogin = m_pFace->GetWindowFrame(&rFrame) ? rFrame : tk::CRect();
    tk::CRect rSmall = m_rectlogin;
    rSmall.size.width = 300;
    rSmall.size.height = 60;
    m_pFace->SetWindowFrame(rSmall);
    m_pFace->SetTipsFrame(tk::CRect(0, 0, 300, 35), kQimTipsAlignCenter);
}

void QimTradeLoginHq::ShowTradeBox() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGxSfHqMode() || m_pFace == nullptr) return;
    m_pFace->SetTradeBoxHidden(false);
    m_pFace->SetWindowFrame(m_rectlogin);
    m_pFace->SetTipsFrame(tk::CRect(0, 0, m_rectlogin.size.width, 20), kQimTipsAlignLeft);
}

void QimTradeLoginHq::OnQuitSfHq() {
    TK_CHECK_MAIN_THREAD();
    if (m_bSfHq) {
        m_bSfHq = false;
        ShowTradeBox();
    }
    if (m_pFace) m_pFace->ClearSecretFields();
}

void QimTradeLoginHq::CancelQuoteLogin() {
    TK_CHECK_MAIN_THREAD();
    m_initHQFlag = false;
    if (m_bSfHq) {
        m_bSfHq = false;
        ShowTradeBox();
    }
}

const std::vector<std::shared_ptr<TradeSiteHq>>& QimTradeLoginHq::m_tradesites() const {
    TK_CHECK_MAIN_THREAD(kNoSites);
    return m_pSearch ? m_pSearch->sites : kNoSites;
}

const std::vector<std::shared_ptr<TradeSiteHq>>& QimTradeLoginHq::m_sftradesites() const {
    TK_CHECK_MAIN_THREAD(kNoSites);
    return m_pSfSearch ? m_pSfSearch->sites : kNoSites;
}
