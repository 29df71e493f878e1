// The fastest quote-host search: one blocking probe thread per host of the
// cluster and a result thread that decides when all probes but one have
// ended (or at the first wake-up after 4 seconds; a 6-second run-loop timer
// guarantees that wake-up). The decision goes to the main thread.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/AsyncSocket.h"
#include "platform/Clock.h"
#include "platform/NoSigPipe.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/RunLoop.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "ui/quote/QuoteAddress.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

#ifndef QIM_SHORT_VERSION
#define QIM_SHORT_VERSION "1.0.0"
#endif

namespace {

const std::vector<std::shared_ptr<TradeSiteHq>> kNoSites;

constexpr char kMainCluster[] = "100";
constexpr char kSfCluster[] = "101";
constexpr char kMainSearchTips[] = "正在查找最快行情主站......";
constexpr char kSfSearchTips[] = "正在查找最快扩展市场行情主站......";
constexpr double kFailedTime = 9999999999.0;
constexpr double kNeverWins = 10000.0;
constexpr double kTimerSeconds = 6.0;
constexpr int64_t kDecideAfter = 4;  // whole seconds
constexpr int kWaitMs = 10000;       // connect, writable, answer
constexpr uint16_t kBaseDataFunc = 4623;
constexpr size_t kBodyLength = 70;
constexpr size_t kHeaderLength = 10;
constexpr size_t kQsidField = 11;
constexpr uint64_t kMaxQsid = 9999999999ULL;  // 10 digits and the zero fill the field

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the events until the deadline (steady seconds); false on
// time-out or error.
bool PollUntil(int fd, short nEvents, double fDeadline) {
    for (;;) {
        const double fLeft = fDeadline - SteadySeconds();
        if (fLeft <= 0) return false;
        pollfd p = {fd, nEvents, 0};
        const int n = poll(&p, 1, static_cast<int>(std::ceil(fLeft * 1000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

void PutU16(std::vector<uint8_t>* p, size_t nAt, uint16_t n) {
    (*p)[nAt] = static_cast<uint8_t>(n & 0xFF);
    (*p)[nAt + 1] = static_cast<uint8_t>(n >> 8);
}

// A blocking TCP socket connected to the text of the family within 10
// seconds, after the connect filter has had its say; -1 when the text is no
// address of the family, the filter refuses, or the connect fails.
int ConnectWithin(int nFamily, const std::string& strText, int nPort, double* pfStarted) {
    sockaddr_storage addr = {};
    socklen_t nLength = 0;
    if (!MakeSockAddr(nFamily, strText, nPort, &addr, &nLength)) return -1;
    const sockaddr* pAddr = reinterpret_cast<const sockaddr*>(&addr);
    if (platform::CAsyncSocket::ConnectFilterRefuses(pAddr, nLength)) return -1;
    const int fd = socket(nFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int nFlags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, nFlags | O_NONBLOCK);
    *pfStarted = SteadySeconds();
    bool bOk = connect(fd, pAddr, nLength) == 0;
    if (!bOk && errno == EINPROGRESS && PollUntil(fd, POLLOUT, *pfStarted + kWaitMs / 1000.0)) {
        int nError = 0;
        socklen_t n = sizeof(nError);
        bOk = getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &n) == 0 && nError == 0;
    }
    if (!bOk) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, nFlags);
    return fd;
}

// Sends the whole request; false on an error or a socket not writable in
// time.
bool SendAll(int fd, const std::vector<uint8_t>& request) {
    const double fDeadline = SteadySeconds() + kWaitMs / 1000.0;
    size_t nDone = 0;
    while (nDone < request.size()) {
        if (!PollUntil(fd, POLLOUT, fDeadline)) return false;
        const ssize_t n =
            send(fd, request.data() + nDone, request.size() - nDone, platform::kSendNoSignal);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer within 10 seconds; true when it is complete and nothing
// follows it.
bool ReceiveAnswer(int fd) {
    const double fDeadline = SteadySeconds() + kWaitMs / 1000.0;
    QimHqProbeAnswer answer;
    uint8_t buffer[QimHqProbeAnswer::kBufferSize];
    while (answer.State() == QimHqProbeAnswer::EState::kNeedMore) {
        if (!PollUntil(fd, POLLIN, fDeadline)) return false;
        const ssize_t n = recv(fd, buffer, answer.Room(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        answer.Add(buffer, static_cast<size_t>(n));
    }
    if (answer.State() != QimHqProbeAnswer::EState::kComplete) return false;
    // More than announced, already here: not a proper answer.
    uint8_t extra = 0;
    return recv(fd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

int64_t ValueInt(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return std::atoll(v.AsText().c_str());
    return v.AsInteger();
}

}  // namespace

// --- the search's records and the answer --------------------------------------

std::vector<TradeSiteHq> QimHqSearch::Snapshot() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<TradeSiteHq> out;
    out.reserve(sites.size());
    for (const auto& p : sites)
        out.push_back(*p);
    return out;
}

QimHqProbeAnswer::EState QimHqProbeAnswer::Add(const uint8_t* pData, size_t nLength) {
    if (m_state != EState::kNeedMore) return m_state;
    if (nLength == 0 || nLength > Room()) return m_state = EState::kFailed;
    m_bytes.insert(m_bytes.end(), pData, pData + nLength);
    if (m_bytes.size() >= kBufferSize) return m_state = EState::kFailed;
    if (m_bytes.size() < 14) {
        if (++m_nShortReads > kMaxShortReads) m_state = EState::kFailed;
        return m_state;
    }
    const size_t nTotal = static_cast<size_t>(m_bytes[12] | (m_bytes[13] << 8)) + 16;
    if (m_bytes.size() == nTotal) m_state = EState::kComplete;
    if (m_bytes.size() > nTotal) m_state = EState::kFailed;
    return m_state;
}

// --- requests -----------------------------------------------------------------

std::string QimTradeLoginHq::ClientVersionText() {
    return QIM_SHORT_VERSION;
}

int32_t QimTradeLoginHq::ClientVersionNumber(const std::string& strVersion) {
    const float f = static_cast<float>(std::atof(strVersion.c_str())) * 1000.0f;
    return static_cast<int32_t>(f);
}

std::vector<uint8_t> QimTradeLoginHq::MakeBaseDataBody(uint64_t nQsid,
                                                       const std::string& strVersion) {
    if (nQsid > kMaxQsid) return {};
    std::vector<uint8_t> body(kBodyLength, 0);
    PutU16(&body, 0, kBaseDataFunc);
    PutU16(&body, 2, 4);
    char sz[kQsidField + 1] = {};
    std::snprintf(sz, sizeof(sz), "%llu", static_cast<unsigned long long>(nQsid));
    std::memcpy(&body[4], sz, std::strlen(sz) + 1);
    body[15] = 39;
    const uint32_t nVersion = static_cast<uint32_t>(ClientVersionNumber(strVersion));
    for (int i = 0; i < 4; ++i)
        body[16 + i] = static_cast<uint8_t>(nVersion >> (8 * i));
    return body;
}

std::vector<uint8_t> QimTradeLoginHq::MakeProbeRequest(const std::vector<uint8_t>& body) {
    if (body.size() != kBodyLength) return {};
    std::vector<uint8_t> request(kHeaderLength, 0);
    PutU16(&request, 1, 1);  // object index
    PutU16(&request, 3, 1);  // request index
    request[5] = 1;          // priority
    PutU16(&request, 6, kBodyLength);
    PutU16(&request, 8, kBodyLength);
    request.insert(request.end(), body.begin(), body.end());
    return request;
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
    const std::string strCluster = bExtended ? kSfCluster : kMainCluster;
    if (qim::bridge::SessionMgrBridge* pBridge = Bridge())
        m_dicServerConfig = pBridge->GetVeravSetJson();

    // A new search with its own records, one per host of the cluster.
    auto pSearch = std::make_shared<QimHqSearch>();
    pSearch->bExtended = bExtended;
    // The cluster balances unless its record says "NO".
    int64_t nBalance = 1;
    auto it = m_clusters.find(strCluster);
    if (it != m_clusters.end()) {
        for (const QuoteHostEntry& host : it->second.hosts)
            pSearch->sites.push_back(MakeTradeSite(host));
        if (it->second.Balance == "NO") nBalance = 0;
    }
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
        std::lock_guard<std::mutex> guard(pSearch->lock);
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
        if (auto p = pWeak.lock()) SignalSearch(p);
    });
    return true;
}

void QimTradeLoginHq::SignalSearch(const std::shared_ptr<QimHqSearch>& pSearch) {
    if (!pSearch->bRunning.load()) return;
    std::lock_guard<std::mutex> guard(pSearch->lock);
    pSearch->bTimerFired = true;
    pSearch->cond.notify_all();
}

void QimTradeLoginHq::signalHqlock() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bfindbesthq.load()) return;
    for (const auto& p : {m_pSearch, m_pSfSearch})
        if (p) SignalSearch(p);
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
            std::lock_guard<std::mutex> guard(pSearch->lock);
            site.bfindbest = true;
        }
        // ip and nport are never written while the search runs.
        const std::string strLookup = getProperIPWithAddress(site.ip, site.nport);
        double fStarted = 0;
        if (IsDottedIPv4Literal(site.ip) && strLookup.empty()) {
            // A resolver that gave nothing: try the NAT64 form, then IPv4.
            std::string strNat64;
            if (MakeNat64Text(site.ip, &strNat64))
                fd = ConnectWithin(AF_INET6, strNat64, site.nport, &fStarted);
            if (fd < 0) fd = ConnectWithin(AF_INET, site.ip, site.nport, &fStarted);
        } else if (strLookup == site.ip) {
            fd = ConnectWithin(AF_INET, site.ip, site.nport, &fStarted);
        } else {
            fd = ConnectWithin(AF_INET6, strLookup, site.nport, &fStarted);
        }
        if (fd >= 0) {
            const double fConnected = SteadySeconds() - fStarted;
            {
                std::lock_guard<std::mutex> guard(pSearch->lock);
                site.ntime = fConnected;
            }
            const double fSent = SteadySeconds();
            const bool bSent = SendAll(fd, pSearch->request);
            const bool bAnswered = ReceiveAnswer(fd);
            const double fTime = bSent && bAnswered ? SteadySeconds() - fSent : kFailedTime;
            std::lock_guard<std::mutex> guard(pSearch->lock);
            site.stime = fTime;
        }
    }
    if (fd >= 0) close(fd);
    std::lock_guard<std::mutex> guard(pSearch->lock);
    ++pSearch->_threadCount;
    pSearch->cond.notify_all();
}

void QimTradeLoginHq::GetFastedHqResult(std::shared_ptr<QimHqSearch> pSearch,
                                        platform::TWeakPtr<QimTradeLoginHq> pPage) {
    const platform::IClock& clock = *pSearch->pClock;
    const int64_t nStart = static_cast<int64_t>(pSearch->fStart);
    {
        std::unique_lock<std::mutex> lk(pSearch->lock);
        while (pSearch->_threadCount <= -2) {
            if (static_cast<int64_t>(std::floor(clock.Now())) - nStart > kDecideAfter) break;
            if (!pSearch->bTimerFired) pSearch->cond.wait(lk);
            pSearch->bTimerFired = false;
            if (pSearch->_threadCount >= -1) break;
        }
    }
    const int32_t nWinner = ChooseFastest(pSearch->Snapshot());
    pSearch->nWinner.store(nWinner);
    pSearch->bRunning.store(false);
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
    auto it = m_clusters.find(bExtended ? kSfCluster : kMainCluster);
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
