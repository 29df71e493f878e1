// CAppCore: the timers of the core (the main pass and the timer thread's
// pass) and the host policies of the clusters, kept in "datacache.json".
#include <cstdlib>
#include <cstring>

#include "SessionManager/AppCore.h"
#include "SessionManager/CoreFiles.h"
#include "SessionManager/JsonMembers.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/xml/Xml.h"
#include "platform/Clock.h"
#include "platform/MonotonicClock.h"

namespace qim::mobile {

namespace {

constexpr DWORD kTimerThreadWaitMs = 1000;
constexpr int kTimerEndPollMs = 1;  // KillTimer's wait for a call on another thread

// The clock gives whole wall-clock seconds, and RunTimerPass compares their difference directly
// with nInterval, so the interval passed to SetTimer counts seconds.
int64_t TimerNow() {
    return platform::CurrentClock().WallSeconds();
}

}  // namespace

// ---- Timers ---------------------------------------------------------------

uint32_t CAppCore::SetTimer(int nInterval, IMBTimer* pTimer, bool bMainThread) {
    // One counter numbers the timers of both passes, so an id alone names a timer and KillTimer
    // need not know which pass holds it. The atomic step gives two threads different ids without a
    // lock.
    uint32_t nId = m_nNextTimerId.fetch_add(1);
    // The time of the last call starts as now, so the first call comes after a full interval and
    // not in the next pass.
    TimerEntry entry{TimerNow(), static_cast<uint32_t>(nInterval), pTimer, bMainThread};
    TimerPass& pass = bMainThread ? m_mainTimers : m_threadTimers;
    CAutoLock lock(&pass.lock);
    pass.timers[nId] = entry;
    return nId;
}

// The id does not tell the pass, so both are tried; erasing an id that a map lacks does nothing.
// When this returns, no call of the timer is running on another thread, and the owner may then
// release its IMBTimer. Called from inside the timer's own OnTimer, it returns while that call is
// still running.
void CAppCore::KillTimer(uint32_t nTimerId) {
    EndTimer(&m_mainTimers, nTimerId);
    EndTimer(&m_threadTimers, nTimerId);
}

// Erases first and waits second: once the entry is gone the walk cannot start another call of it,
// so at most the one already running has to end. The caller must not hold a lock that the callback
// needs, or both wait for each other.
void CAppCore::EndTimer(TimerPass* pPass, uint32_t nTimerId) {
    CAutoLock lock(&pPass->lock);
    pPass->timers.erase(nTimerId);
    // Id 0 is a timer never set (nCalling 0 means no call). A call of it on
    // this thread is the caller itself.
    while (nTimerId != 0 && pPass->nCalling == nTimerId &&
           !pthread_equal(pPass->callingThread, pthread_self())) {
        // RunTimerPass takes this same lock to clear nCalling after the callback, so sleeping with
        // the lock held would make the wait endless.
        lock.Unlock();
        platform::SleepMs(kTimerEndPollMs);
        lock.Lock(&pPass->lock);
    }
}

int CAppCore::GetTimerCount(bool bMainThread) {
    TimerPass& pass = bMainThread ? m_mainTimers : m_threadTimers;
    CAutoLock lock(&pass.lock);
    return static_cast<int>(pass.timers.size());
}

// Calls the due timers of one pass in the order of their ids, with the lock released around
// OnTimer so that callbacks may call SetTimer, KillTimer and GetTimerCount. nCalling and
// callingThread are set under the lock before the call, which is how EndTimer learns that a call
// is under way.
void CAppCore::RunTimerPass(TimerPass* pPass) {
    CAutoLock lock(&pPass->lock);
    // A callback that ends up running the same pass again, or a second thread, leaves here at
    // once. Two walks must not overlap, because nCalling has room for a single id.
    if (pPass->bWalking) return;
    pPass->bWalking = true;
    // The walk goes by id, never by an iterator: callbacks set and kill
    // timers meanwhile.
    for (auto it = pPass->timers.begin(); it != pPass->timers.end();) {
        const uint32_t nId = it->first;
        const int64_t tNow = TimerNow();
        // The interval must be exceeded, not just reached: with interval 5 and a last call at 100,
        // the timer rests at 105 and is called at 106. The cast matters when the clock is set
        // back: a difference of -10 becomes 4294967286, so the timer is called soon and takes the
        // new time instead of resting until the clock catches up.
        if (static_cast<uint32_t>(tNow - it->second.tLast) <= it->second.nInterval) {
            ++it;
            continue;
        }
        if (IMBTimer* pTimer = it->second.pTimer) {
            pPass->nCalling = nId;
            pPass->callingThread = pthread_self();
            lock.Unlock();
            pTimer->OnTimer(nId);
            lock.Lock(&pPass->lock);
            pPass->nCalling = 0;
        }
        // The callback may have erased this entry, so the iterator is looked up afresh. If the
        // timer is gone, the walk goes on with the next higher id: with ids 3, 5 and 8, a call of
        // 5 that kills 5 continues at 8.
        it = pPass->timers.find(nId);
        if (it != pPass->timers.end()) {
            // Stamped after the callback, so the time the callback took does not count towards the
            // next interval.
            it->second.tLast = TimerNow();
            ++it;
        } else {
            it = pPass->timers.upper_bound(nId);
        }
    }
    pPass->bWalking = false;
}

void CAppCore::RunMainTimers() {
    RunTimerPass(&m_mainTimers);
}

void CAppCore::RunThreadTimers() {
    RunTimerPass(&m_threadTimers);
}

void* CAppCore::TimerThreadProc(void* pParam) {
    auto* pCore = static_cast<CAppCore*>(pParam);
    XLOG(XLOG_NOTICE, 0,
         "\xc6\xf4\xb6\xaf\xb6\xa8\xca\xb1\xc6\xf7\xcf\xdf\xb3\xcc!");  // 启动定时器线程!
    try {
        // The wait on the stop event is also the beat of the thread: it runs one pass about each
        // second, yet a signalled event ends the loop without waiting out the second.
        CSingleEvent* pStop = pCore->m_thdTimer.GetStopEvent();
        while (!pCore->m_bExiting.load()) {
            if (pStop->WaitEvent(kTimerThreadWaitMs)) break;
            pCore->RunThreadTimers();
        }
    } catch (...) {
        XLOG(
            XLOG_ERROR, 0,
            "\xb6\xa8\xca\xb1\xc6\xf7\xcf\xdf\xb3\xcc\xd6\xb4\xd0\xd0\xd2\xec\xb3\xa3!");  // 定时器线程执行异常!
    }
    // Placed behind the catch block so that the exit event is set after an exception too;
    // otherwise a thread waiting for it would not learn that the loop has ended.
    pCore->m_thdTimer.GetExitEvent()->SetEvent();
    return nullptr;
}

// ---- Host policies --------------------------------------------------------

bool CAppCore::GetHostSet(const char* pszClusterID, char* pszHostID, int nSize, bool* pbBalance) {
    if (pszClusterID == nullptr) return false;
    std::string value;
    {
        CAutoLock lock(&m_hostLock);
        auto it = m_mapHostSets.find(pszClusterID);
        if (it == m_mapHostSets.end()) return false;
        // Copied under the lock, so that the text can be taken apart below without holding it.
        value = it->second;
    }
    // The value has the form that SetHostSet writes, "host,flag": "H1,1" gives host "H1" with
    // balancing on. Without a comma the whole text is the host and the empty flag text reads as 0,
    // that is, off.
    std::string::size_type nComma = value.find(',');
    std::string host = value.substr(0, nComma);
    std::string balance = nComma == std::string::npos ? std::string() : value.substr(nComma + 1);
    if (pszHostID != nullptr && nSize > 0) clibSafeSprintf(pszHostID, nSize, "%s", host.c_str());
    if (pbBalance != nullptr) *pbBalance = std::atol(balance.c_str()) != 0;
    return true;
}

// The choice must pass CheckHostSet, which may also save it, before it enters the map and goes to
// the live sessions of that cluster. A refused choice changes nothing.
void CAppCore::SetHostSet(const char* pszClusterID, const char* pszHostID, bool bBalance) {
    if (pszHostID == nullptr) pszHostID = "";
    if (!CheckHostSet(pszClusterID, pszHostID, bBalance)) return;
    char szValue[64];
    clibSafeSprintf(szValue, sizeof(szValue), "%s,%d", pszHostID, bBalance ? 1 : 0);
    {
        CAutoLock lock(&m_hostLock);
        m_mapHostSets[pszClusterID] = szValue;
    }
    for (IMBClient* pClient : ClientsSnapshot()) {
        ISession* pSession = pClient->GetSession();
        if (pSession == nullptr) continue;
        // If GetOpt writes nothing, the buffer stays empty and matches no cluster, since
        // CheckHostSet has already refused an empty cluster id.
        char szCluster[32] = "";
        pSession->GetOpt("ClusterID", szCluster, static_cast<int>(sizeof(szCluster)));
        if (std::strcmp(szCluster, pszClusterID) != 0) continue;
        if (bBalance) {
            pSession->SetOpt("UseBalance", 1);
        } else {
            pSession->SetOpt("HostID", pszHostID);
        }
    }
}

// Refuses an empty cluster id, and a listed cluster whose hosts do not include pszHostID while
// balancing is off. Where there is no cluster list, or the cluster is not in it, the choice is
// accepted without being saved. For a listed cluster an accepted choice is also written to the
// data cache.
bool CAppCore::CheckHostSet(const char* pszClusterID, const char* pszHostID, bool bBalance) {
    if (pszClusterID == nullptr || *pszClusterID == '\0') return false;
    ILocalCfg* pVERAV = GetVERAVCfg();
    TClibStr strText = pVERAV != nullptr ? pVERAV->GetCfgText() : TClibStr();
    CXML xml("TAEngine", CP_GBK);
    HXMLITEM hGroup = nullptr;
    if (strText.GetLength() > 0 && xml.LoadFromBuffer(strText.Str(), strText.GetLength(), CP_GBK))
        hGroup = xml.FindPath(nullptr, "TAEngine/ClusterGroup");
    if (hGroup == nullptr) return true;
    for (HXMLITEM hCluster = hGroup->m_pChild; hCluster != nullptr; hCluster = hCluster->m_pNext) {
        const char* pszName = xml.ItemName(hCluster);
        if (pszName == nullptr || std::strcmp(pszName, "Cluster") != 0) continue;
        const char* pszID = xml.GetAttribute(hCluster, "ID");
        if (pszID == nullptr || std::strcmp(pszID, pszClusterID) != 0) continue;
        bool bHostFound = false;
        if (pszHostID != nullptr && *pszHostID != '\0') {
            for (HXMLITEM hHost = hCluster->m_pChild; hHost != nullptr; hHost = hHost->m_pNext) {
                const char* pszHostName = xml.ItemName(hHost);
                const char* pszHost = xml.GetAttribute(hHost, "ID");
                if (pszHostName != nullptr && std::strcmp(pszHostName, "Host") == 0 &&
                    pszHost != nullptr && std::strcmp(pszHost, pszHostID) == 0) {
                    bHostFound = true;
                    break;
                }
            }
        }
        // With balancing on, the host need not be known, so an empty or unlisted host id passes.
        if (!bHostFound && !bBalance) return false;
        if (IsInitialised()) {
            ILocalCfg* thepDataCacheCfg =
                OpenCfg(kDataCacheName, CfgType_Json, GetTmpPath().Str(), FALSE);
            CORE_VERIFY(thepDataCacheCfg != NULL);
            if (thepDataCacheCfg != nullptr) {
                char szSection[64];
                // ReadHostSets walks the same nesting, VeravSet, then HostSet, then the cluster
                // id, so a change of this path has to be made in both places.
                clibSafeSprintf(szSection, sizeof(szSection), "VeravSet/HostSet/%s", pszClusterID);
                thepDataCacheCfg->SetString(szSection, "DefHost", pszHostID, -1, TRUE);
                thepDataCacheCfg->SetInt(szSection, "Balance", bBalance ? 1 : 0, -1, TRUE);
            }
        }
        return true;
    }
    return true;
}

// Turns text such as {"VeravSet":{"HostSet":{"C1":{"DefHost":"H1","Balance":0}}}} into one entry,
// C1 with H1 and no balancing. The result tells whether the text is a JSON object, not whether it
// holds entries; the list is emptied first, so a failure leaves no old ones behind.
bool ReadHostSets(const char* pszText, int nLength, std::vector<SHostSetEntry>* pEntries) {
    pEntries->clear();
    if (pszText == nullptr || nLength <= 0) return false;
    CJson json;
    if (!json.LoadFromBuffer(pszText, nLength, CP_GBK, CP_GBK)) return false;
    JsonNode* hRoot = json.GetRoot();
    if (JsonGetType(hRoot) != JT_OBJECT) return false;
    CJsonRef hVerav(JsonGetChild(hRoot, "VeravSet", FALSE));
    CJsonRef hSets(JsonGetType(hVerav) == JT_OBJECT ? JsonGetChild(hVerav, "HostSet", FALSE)
                                                    : nullptr);
    if (JsonGetType(hSets) == JT_OBJECT) {
        TClibPosition pos = JsonGetFirstPos(hSets);
        while (pos != nullptr) {
            CJsonRef hMember(JsonGetNext(hSets, pos));
            const char* pszCluster = JsonGetKey(hMember);
            if (pszCluster != nullptr && JsonGetType(hMember) == JT_OBJECT) {
                CJsonRef hBalance(JsonGetChild(hMember, "Balance", FALSE));
                // A Balance that is an object or an array counts as off and is not converted to a
                // number.
                pEntries->push_back({pszCluster, MemberText(hMember, "DefHost"),
                                     JsonGetType(hBalance) != JT_OBJECT &&
                                         JsonGetType(hBalance) != JT_ARRAY &&
                                         JsonAsInteger(hBalance) != 0});
            }
        }
    }
    return true;
}

// Entries go through SetHostSet and so are checked against the present cluster list: a saved host
// that its cluster no longer lists is dropped, unless balancing is on. The result of ReadHostSets
// can be ignored, because its list is empty after a failure.
void CAppCore::LoadHostSets() {
    ILocalCfg* pCfg = OpenCfg(kDataCacheName, CfgType_Json, GetTmpPath().Str(), FALSE);
    if (pCfg == nullptr) return;
    TClibStr strText = pCfg->GetCfgText();
    std::vector<SHostSetEntry> entries;
    ReadHostSets(strText.Str(), strText.GetLength(), &entries);
    for (const SHostSetEntry& entry : entries)
        SetHostSet(entry.strClusterID.c_str(), entry.strHostID.c_str(), entry.bBalance);
}

}  // namespace qim::mobile
