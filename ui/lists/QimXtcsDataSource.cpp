#include "ui/lists/QimXtcsDataSource.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/RunLoop.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

namespace {

constexpr char kMainCluster[] = "100";
constexpr char kSfCluster[] = "101";
constexpr char kZxCluster[] = "500";
constexpr char kCloudCluster[] = "501";
constexpr int kQuoteSession = 0;  // session type of "HQTP"
constexpr int kZxSession = 9;     // session type of "ZXTP"
constexpr double kMillis = 1000.0;

using platform::CValue;

std::string ValueText(const CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    return "";
}

CValue HostDictionary(const QuoteHostEntry& host) {
    CValue d = CValue::Dictionary();
    d.Set("ID", CValue::Text(host.ID));
    d.Set("Name", CValue::Text(host.Name));
    d.Set("Addr", CValue::Text(host.Addr));
    d.Set("Port", CValue::Text(host.Port));
    return d;
}

}  // namespace

std::vector<TradeSite> QimXtcsTest::Snapshot() {
    CMutexLock guard(lock);
    return sites;
}

QimXtcsDataSource::QimXtcsDataSource(QIMCoreSDKDelegate* pAppDelegate, std::string groupName)
    : m_appDelegate(pAppDelegate),
      m_groupName(std::move(groupName)),
      m_pTest(std::make_shared<QimXtcsTest>()) {
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) jyQSInfos = pCore->GetCurrentQSInfo();
    if (m_appDelegate != nullptr) {
        if (SessionMgrBridge* pBridge = m_appDelegate->sessionmgrPro())
            m_dicServerConfig = pBridge->GetVeravSetJson();
    }
    LoadVeRAVXml();
    initXtcsColumnsData();
    initXtcsRowData();
}

QimXtcsDataSource::~QimXtcsDataSource() = default;

// --- clusters, columns, rows --------------------------------------------------

void QimXtcsDataSource::LoadVeRAVXml() {
    TK_CHECK_MAIN_THREAD();
    m_clusters.clear();
    SessionMgrBridge* pBridge = m_appDelegate ? m_appDelegate->sessionmgrPro() : nullptr;
    if (pBridge == nullptr) return;
    // The host table's reader, over the core's text and the host settings
    // read at construction.
    QimQuoteHosts reader([pBridge] { return pBridge->GetVeravXML(); }, {});
    reader.setDicServerConfig(m_dicServerConfig);
    reader.LoadVeRAVXml();
    m_clusters = reader.m_dicClusterGroup();
}

void QimXtcsDataSource::initXtcsColumnsData() {
    TK_CHECK_MAIN_THREAD();
    m_columnArray.clear();
    MultiHqXmlUtil::LayoutRules rules;
    rules.bRootLayoutsOnly = true;
    rules.bEveryChildAColumn = true;
    const multiHqInfoPtr layout = MultiHqXmlUtil::ReadLayout2(kColumnLayout, rules);
    if (!layout || !layout->hqmxArray()) return;
    m_nSortColID = layout->sortColID();
    for (const multiHqmxPtr& node : *layout->hqmxArray()) {
        ZXGColumn column;
        if (node) {
            column.name = node->name().value_or("");
            if (column.name == "主站负载") column.name += "(%)";
            if (column.name == "网络延时") column.name += "(ms)";
            column.width = node->width();
            column.colid = node->colID();
        }
        m_columnArray.push_back(std::move(column));
    }
}

std::string QimXtcsDataSource::ClusterOf() const {
    if (m_groupName == kGroupHq || m_groupName == kGroupHqTp) return kMainCluster;
    if (m_groupName == kGroupSfHq) return kSfCluster;
    if (m_groupName == kGroupPtJy) return jyQSInfos.ptjysite;
    if (m_groupName == kGroupXyJy) return jyQSInfos.xyjysite;
    if (m_groupName == kGroupZxTp) return kZxCluster;
    if (m_groupName == kGroupCloudTp) return kCloudCluster;
    return "";
}

bool QimXtcsDataSource::IsProbeGroup(const std::string& group) {
    return group == kGroupHq || group == kGroupSfHq;
}

void QimXtcsDataSource::initXtcsRowData() {
    TK_CHECK_MAIN_THREAD();
    m_array.clear();
    // New records: a running test keeps writing its own.
    m_pTest = std::make_shared<QimXtcsTest>();
    const std::string strCluster = ClusterOf();
    auto it = strCluster.empty() ? m_clusters.end() : m_clusters.find(strCluster);
    if (it == m_clusters.end()) return;
    for (const QuoteHostEntry& host : it->second.hosts) {
        m_array.push_back(HostDictionary(host));
        TradeSite site;
        site.setIp(host.Addr);
        site.setNport(static_cast<int32_t>(std::atol(host.Port.c_str())));
        site.setSname(host.Name);
        m_pTest->sites.push_back(std::move(site));
    }
}

// --- cells --------------------------------------------------------------------

const char* QimXtcsDataSource::CellColorAttr(int64_t colid) {
    return colid == kColName ? "NameColor" : "OtherColor";
}

std::string QimXtcsDataSource::DelayText(const std::string& group,
                                         const std::vector<TradeSite>& sites,
                                         const std::string& addr, int32_t nPort) {
    std::string text = "-";
    const bool bProbe = IsProbeGroup(group);
    for (const TradeSite& s : sites) {
        if (s.ip().value_or("") != addr || s.nport() != nPort || !s.bfindbest()) continue;
        double fSeconds = -1;
        if (bProbe && s.ntime() >= 0 && s.stime() >= 0) fSeconds = s.stime();
        if (!bProbe && s.ntime() >= 0) fSeconds = s.ntime();
        if (fSeconds < 0) continue;
        char sz[32];
        std::snprintf(sz, sizeof(sz), "%.0f", fSeconds * kMillis);
        text = sz;
    }
    return text;
}

std::string QimXtcsDataSource::CellText(size_t n, int64_t colid) const {
    TK_CHECK_MAIN_THREAD({});
    if (n >= m_array.size()) return "";
    const CValue& host = m_array[n];
    if (colid == kColName) return ValueText(host.Get("Name"));
    if (colid == kColDelay)
        return DelayText(m_groupName, m_pTest->Snapshot(), ValueText(host.Get("Addr")),
                         static_cast<int32_t>(std::atol(ValueText(host.Get("Port")).c_str())));
    return "";
}

// --- the test -----------------------------------------------------------------

std::vector<uint8_t> QimXtcsDataSource::getHostBaseDataReqEx2() const {
    return QimHqProbe::MakeBaseDataBody(static_cast<uint64_t>(std::max(jyQSInfos.qsid, 0)),
                                        QimHqProbe::ClientVersionText());
}

void QimXtcsDataSource::OnKscs() {
    TK_CHECK_MAIN_THREAD();
    if (m_bfindbesthq) return;
    m_bfindbesthq = true;
    // A test of its own: fresh records (bfindbest NO, ntime -1; stime as it
    // was), so that late threads of an earlier test write only theirs.
    auto pTest = std::make_shared<QimXtcsTest>();
    pTest->sites = m_pTest->Snapshot();
    for (TradeSite& s : pTest->sites) {
        s.setBfindbest(false);
        s.setNtime(-1.0);
    }
    pTest->bProbe = IsProbeGroup(m_groupName);
    if (pTest->bProbe) pTest->request = QimHqProbe::MakeProbeRequest(getHostBaseDataReqEx2());
    pTest->fWait = m_fWait;
    pTest->pClock = &tk::CRunLoop::Main().Clock();
    pTest->fStart = std::floor(pTest->pClock->Now());
    pTest->SetThreads(static_cast<int32_t>(pTest->sites.size()));
    pTest->bRunning.store(true);
    m_pTest = pTest;
    m_pRunning = pTest;

    std::thread(&QimXtcsDataSource::GetFastedHqResult, pTest, tk::TWeakRef<QimXtcsDataSource>(this))
        .detach();
    for (size_t i = 0; i < pTest->sites.size(); ++i)
        std::thread(&QimXtcsDataSource::GetHqSiteConnTime, pTest, std::to_string(i)).detach();
    tk::TWeakRef<QimXtcsDataSource> pWeak(this);
    tk::CRunLoop::Main().ScheduleTimer(kTimerSeconds, false, [pWeak](tk::CTimer&) {
        if (tk::TRef<QimXtcsDataSource> p = pWeak.Get()) p->signalHqlock();
    });
}

void QimXtcsDataSource::signalHqlock() {
    TK_CHECK_MAIN_THREAD();
    if (m_bfindbesthq && m_pRunning) m_pRunning->Signal();
}

void QimXtcsDataSource::GetHqSiteConnTime(std::shared_ptr<QimXtcsTest> pTest,
                                          const std::string& strIndex) {
    char* pEnd = nullptr;
    const long nIndex = std::strtol(strIndex.c_str(), &pEnd, 10);
    if (!strIndex.empty() && *pEnd == '\0' && nIndex >= 0 &&
        static_cast<size_t>(nIndex) < pTest->sites.size()) {
        const size_t i = static_cast<size_t>(nIndex);
        std::string strAddr;
        int32_t nPort = 0;
        {
            CMutexLock guard(pTest->lock);
            pTest->sites[i].setBfindbest(true);
            strAddr = pTest->sites[i].ip().value_or("");
            nPort = pTest->sites[i].nport();
        }
        double fConnected = 0;
        const int fd = QimHqProbe::Connect(strAddr, nPort, &fConnected, pTest->fWait);
        if (fd >= 0) {
            {
                CMutexLock guard(pTest->lock);
                pTest->sites[i].setNtime(fConnected);
            }
            if (pTest->bProbe) {
                const double fSent = QimHqProbe::SteadySeconds();
                const bool bAnswered = !pTest->request.empty() &&
                                       QimHqProbe::SendAll(fd, pTest->request, pTest->fWait) &&
                                       QimHqProbe::ReceiveAnswer(fd, pTest->fWait);
                const double fTime = bAnswered ? QimHqProbe::SteadySeconds() - fSent : -1.0;
                CMutexLock guard(pTest->lock);
                pTest->sites[i].setStime(fTime);
            }
            // Nothing reads from a host that is not probed.
            close(fd);
        }
    }
    pTest->ThreadEnded();
}

void QimXtcsDataSource::GetFastedHqResult(std::shared_ptr<QimXtcsTest> pTest,
                                          tk::TWeakRef<QimXtcsDataSource> pSource) {
    // Decided once every host thread has ended.
    pTest->AwaitDecision(0, kDecideAfter);
    const int32_t nBest = ChooseFastest(pTest->bProbe, pTest->Snapshot());
    pTest->Decide(nBest);
    tk::CRunLoop::PostToMain([pTest, pSource, nBest] {
        if (tk::TRef<QimXtcsDataSource> p = pSource.Get()) p->OnTestDecided(pTest, nBest);
    });
}

int32_t QimXtcsDataSource::ChooseFastest(bool bProbe, const std::vector<TradeSite>& sites) {
    int32_t nBest = -1;
    double fLeast = kNeverWins;
    for (size_t i = 0; i < sites.size(); ++i) {
        const TradeSite& s = sites[i];
        if (!s.bfindbest() || s.ntime() < 0) continue;
        const double f = bProbe ? s.stime() : s.ntime();
        if (f >= 0 && f < fLeast) {
            fLeast = f;
            nBest = static_cast<int32_t>(i);
        }
    }
    return nBest;
}

void QimXtcsDataSource::OnTestDecided(const std::shared_ptr<QimXtcsTest>& pTest, int32_t nBest) {
    if (pTest != m_pRunning) return;
    m_pRunning.reset();
    m_bfindbesthq = false;
    m_nLastBest = nBest;
    DoAfterFindHqBest(std::to_string(nBest));
}

void QimXtcsDataSource::DoAfterFindHqBest(const std::string& strBest) {
    TK_CHECK_MAIN_THREAD();
    (void)strBest;  // the listener reads the records
    tk::TRef<QimXtcsDataSource> keep(this);
    if (m_pDelegate != nullptr) m_pDelegate->OnXtcsResult();
}

// --- selection ----------------------------------------------------------------

void QimXtcsDataSource::OnSelZz(int64_t n) {
    TK_CHECK_MAIN_THREAD();
    const std::vector<TradeSite> sites = m_pTest->Snapshot();
    if (n < 0 || static_cast<size_t>(n) >= sites.size()) return;
    const std::string strCluster = ClusterOf();
    if (m_appDelegate != nullptr) {
        if (m_groupName == kGroupHq) m_appDelegate->setM_ncurhqsite(static_cast<int32_t>(n));
        if (m_groupName == kGroupSfHq) m_appDelegate->setM_ncursfhqsite(static_cast<int32_t>(n));
    }
    auto it = strCluster.empty() ? m_clusters.end() : m_clusters.find(strCluster);
    const QuoteCluster* pCluster = it != m_clusters.end() ? &it->second : nullptr;
    std::string strDefault = pCluster ? pCluster->DefHost : std::string();
    const TradeSite& site = sites[static_cast<size_t>(n)];
    for (const CValue& host : m_array) {
        if (std::atol(ValueText(host.Get("Port")).c_str()) != site.nport() ||
            ValueText(host.Get("Addr")) != site.ip().value_or(""))
            continue;
        strDefault = ValueText(host.Get("ID"));
        if (m_groupName == kGroupCloudTp) {
            if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared())
                pHosts->m_strcloudTp =
                    ValueText(host.Get("Addr")) + ":" + std::to_string(site.nport());
        }
        break;
    }
    SessionMgrBridge* pBridge = m_appDelegate ? m_appDelegate->sessionmgrPro() : nullptr;
    // No balancing: the engine uses the chosen host.
    if (pBridge != nullptr && pCluster != nullptr)
        pBridge->SetSessionPolicy(pCluster->ID, false, strDefault);
    Reconnect();
}

void QimXtcsDataSource::Reconnect() {
    if (m_appDelegate == nullptr) return;
    SessionMgrBridge* pBridge = m_appDelegate->sessionmgrPro();
    if (m_groupName == kGroupHq) {
        EComm* pComm = m_appDelegate->pHqComm();
        if (pComm != nullptr && pComm->connFlag()) pComm->closeServer();
    } else if (m_groupName == kGroupSfHq) {
        if (QimQuoteHosts* pHosts = QimQuoteHosts::Shared()) pHosts->m_lastPopsfTime = 0;
        EComm* pComm = m_appDelegate->psfHqComm();
        if (pComm != nullptr && pComm->connFlag()) pComm->closeServer();
    } else if (m_groupName == kGroupHqTp) {
        if (pBridge) pBridge->ReConnectSession(kQuoteSession);
    } else if (m_groupName == kGroupZxTp) {
        if (pBridge) pBridge->ReConnectSession(kZxSession);
    } else if (m_groupName == kGroupPtJy || m_groupName == kGroupXyJy) {
        IQimJyCoreV2* pCore = GetQimJyCoreV2();
        if (pCore == nullptr || pBridge == nullptr) return;
        const bool bOrdinary = m_groupName == kGroupPtJy;
        const bool bCreditToo = bOrdinary && m_appDelegate->IsPtXYOneFlag();
        for (const QimJyClientInfo& client : pCore->GetAllClientInfo()) {
            const bool bCredit = client.mainzjzh.xyjyflag == 1;
            if ((bOrdinary && !bCredit) || (bCredit && (!bOrdinary || bCreditToo)))
                pBridge->ReConnectSession(std::atoi(client.sessionid.c_str()));
        }
    }
}
