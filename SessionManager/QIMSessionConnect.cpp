// CQIMSession: opening the connection on a chosen or balanced host, counting
// and limiting the attempts, the best host of each network and cluster with
// the background search, the keys of every open job, and the timer that
// reconnects or disconnects an idle session.
#include <cstdlib>
#include <cstring>

#include "SessionManager/LocalCfg.h"
#include "SessionManager/LocalNetwork.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

constexpr int kOpenJobType = 2;
constexpr int kShortLinkTimeoutMs = 4000;
constexpr int kCarrierFirst = 3;  // 3, 4 and 5: the mobile carriers
constexpr int kCarrierLast = 5;
// Has to stay equal to the length of the suffix that PrepareBestHost appends, because
// HandOverBestHost cuts this many characters off the background session's name to get the main one
// back.
constexpr size_t kBackgroundSuffix = 3;  // "_BG"

}  // namespace

// Copies the three members it needs under the lock and works on the copies afterwards, so the lock
// is not held during the name lookup. The keys are independent: a job may get the IPv6 ones, the
// carrier one, both or neither.
void CQIMSession::AddOpenJobKeys(IJob* pJob) {
    bool bShortLink = false;
    bool bUseBalance = false;
    int nHostID = 0;
    {
        CAutoLock lock(&m_lock);
        bShortLink = m_bShortLink;
        bUseBalance = m_bUseBalance;
        nHostID = m_nHostID;
    }
    const int nLevel = bShortLink ? XLOG_INFO : XLOG_NOTICE;
    ILocalCfg* pSystemCfg = m_pCore != nullptr ? m_pCore->GetSystemCfg() : nullptr;
    // A missing core or config counts as "not forced", as does a missing entry through the default
    // 0; the value 1 alone turns the IPv6 probing off.
    const bool bForceIPv4 =
        pSystemCfg != nullptr && pSystemCfg->GetIntDef("Public", "ForceIPV4", 0, -1, FALSE) == 1;
    if (!bForceIPv4 && IsIPv6Network()) {
        char* pszAddress = ResolveHostAddress(kIPv4ProbeName);
        // A name that has only IPv4 addresses came back as IPv6: the network
        // synthesised it, and its prefix is what the engine must put before
        // an IPv4 host's address.
        if (pszAddress != nullptr && std::strchr(pszAddress, ':') != nullptr) {
            pJob->Set("UseIPV6", 1);
            XLOG(nLevel, 0, "\xc9\xe8\xd6\xc3IPV6\xb1\xea\xbc\xc7");  // 设置IPV6标记
            std::string prefix = IPv6PrefixOf(pszAddress);
            // UseIPV6 is already set at this point, so an address from which no prefix can be
            // taken still marks the job as IPv6 and just leaves IPV4ToIPV6 out.
            if (!prefix.empty()) pJob->Set("IPV4ToIPV6", prefix.c_str());
        }
        // The resolved address belongs to this function. A null result also reaches this call,
        // which free ignores.
        std::free(pszAddress);
    }
    const int nNetType = m_pCore != nullptr ? m_pCore->GetNetType() : 0;
    // The carrier matters while the host is still open: with a host ID set, or with balancing off,
    // no YYS key is written. Net type 4 gives YYS "4"; types 2 and 6 give none.
    if (bUseBalance && nHostID == 0 && nNetType >= kCarrierFirst && nNetType <= kCarrierLast) {
        XLOG(nLevel, 0, "\xc9\xe8\xd6\xc3\xd4\xcb\xd3\xaa\xc9\xcc\xce\xaa(%d)",
             nNetType);  // 设置运营商为(%d)
        char szType[16];
        clibSafeSprintf(szType, sizeof(szType), "%d", nNetType);
        pJob->Set("YYS", szType);
    }
}

// Returns 1 when the attempt is refused and 0 when it goes on to OpenConnection. The helpers take
// the lock by reference and may come back with it released, so after a refusal no member is
// touched here.
int CQIMSession::ConnectIn(int nEvent, int nState, void* pVoidJob) {
    auto* pJob = static_cast<IJob*>(pVoidJob);
    XLOG(XLOG_NOTICE, 0, "CQIMSession ConnectIn Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    const int nNetType = m_pCore != nullptr ? m_pCore->GetNetType() : 0;
    CAutoLock lock(&m_lock);
    // A quit session opens no link, whoever asks (a lost link or a timer
    // reported to it while the quit runs).
    if (m_bExit) return 1;
    // The state of the previous link is dropped before the limits are checked. m_bLogined is left
    // alone because both limit checks depend on whether the session had logged in before.
    m_bConned = false;
    m_bLoginOK = false;
    m_bClosePending = false;
    // A fixed host leaves nothing to look up, and the background session is itself the one
    // searching, so both take the plain counter. Other sessions with background balancing go
    // through the best host lookup.
    if (!m_bUseBGBalance || m_bHostFixed || m_bBGSession) {
        if (!CountDirectReconnect(lock, pJob)) return 1;
    } else if (!PrepareBestHost(lock, nNetType)) {
        return 1;
    }
    return OpenConnection(lock, nEvent, nState);
}

// Allows m_wMaxReConTimes attempts in a row, then refuses one call and starts over. With a maximum
// of 3 on a normal link, calls one to three pass and raise the count to 3, the fourth is refused
// and resets it to 0. A successful connection also resets it, in RecordConnection.
bool CQIMSession::CountDirectReconnect(CAutoLock& lock, IJob* pJob) {
    if (m_wReConTimes >= m_wMaxReConTimes) {
        m_wReConTimes = 0;
        return false;
    }
    if (m_bShortLink) {
        // A short link gets a single attempt: the second call in a row finds the count at 1,
        // clears it and is refused.
        if (m_wReConTimes == 1) {
            m_wReConTimes = 0;
            return false;
        }
        // A short link that had logged in is not reopened here; the loss is reported instead. The
        // lock is released first, so DisconnectNotify runs without it.
        if (m_bLogined) {
            lock.Unlock();
            DisconnectNotify(pJob);
            return false;
        }
    }
    ++m_wReConTimes;
    return true;
}

// Decides whether another attempt is allowed, then lets ChooseBestHost set the host and the
// balance flag. A logged-in session is limited by count and by time; one still logging in by time
// alone. On false the lock may already be released.
bool CQIMSession::PrepareBestHost(CAutoLock& lock, int nNetType) {
    XLOG(XLOG_NOTICE, 0,
         "BestHost "
         "\xbd\xf8\xc8\xeb\xba\xf3\xcc\xa8\xc1\xb4\xbd\xd3\xb2\xe9\xd5\xd2\xd6\xf7\xd5\xbe\xc2"
         "\xb7\xbe\xb6");  // BestHost 进入后台链接查找主站路径
    char szName[64];
    clibSafeSprintf(szName, sizeof(szName), "%s_BG", m_szSessionName);
    const ISessionPtr bg =
        ISessionPtr::Share(m_pManager != nullptr ? m_pManager->FindSession(szName) : nullptr);
    ISession* pSession = bg.Get();
    CORE_VERIFY(pSession != NULL);
    // ConnectFailed raises the count to the maximum when it gives up, so for a logged-in session
    // the next call ends here. Clearing both values lets the call after that begin a fresh run.
    if (m_wReConTimes >= m_wMaxReConTimes && m_bLogined) {
        m_wReConTimes = 0;
        m_tReConnStart = 0;
        return false;
    }
    // Before login the count goes back to 0 on each retry, so it cannot reach the limit through
    // retries, and the time window below is what ends them.
    if (m_wReConTimes != 0 && !m_bLogined && !m_bLoginOK) {
        m_wReConTimes = 0;
        XLOG(XLOG_WARN, 0,
             "Session=%p "
             "\xb5\xc7\xc2\xbd\xb9\xfd\xb3\xcc,\xd2\xbb\xd6\xb1\xd6\xd8\xca\xd4,"
             "\xd6\xb1\xb5\xbd\xd6\xd8\xca\xd4\xb3\xac\xca\xb1",
             static_cast<void*>(this));  // Session=%p 登陆过程,一直重试,直到重试超时
    }
    // The window runs from the first attempt of a run, set in OpenConnection. With a window of 30
    // and a start at 100, a call at 130 still passes and one at 131 stops the run.
    if (m_tReConnStart != 0 && Now() - m_tReConnStart > m_nReConnWindow) {
        m_tReConnStart = 0;
        m_wReConTimes = 0;
        lock.Unlock();
        XLOG(XLOG_WARN, 0,
             "[BestHost] "
             "\xb3\xac\xb9\xfd\xcd\xf8\xc2\xe7\xc1\xb4\xbd\xd3\xd6\xd8\xca\xd4\xca\xb1\xbc\xe4,"
             "\xcd\xa3\xd6\xb9\xd6\xd8\xca\xd4");  // [BestHost] 超过网络链接重试时间,停止重试
        // The main session stops trying, but with a network present the background session is
        // started to look for a usable host. The lock was released above, so this session's lock
        // is not held across the call.
        if (nNetType != 0 && pSession != nullptr) pSession->Connect();
        return false;
    }
    ChooseBestHost(nNetType, pSession);
    return true;
}

// Later steps override earlier ones, so their order matters: the lookup result, then balancing
// after failures, then the option that keeps a known host. The caller holds the lock. Balancing
// goes with host ID 0, since OpenConnection turns balancing off for a nonzero ID.
void CQIMSession::ChooseBestHost(int nNetType, ISession* pBackground) {
    int nHostID = m_nHostID;
    // The current host ID goes in through nHostID and whatever the lookup leaves there becomes the
    // new one. The last argument is true when the retry count has just reached its maximum.
    int nFound = m_pManager != nullptr ? m_pManager->GetBestHost(std::atoi(m_szClusterID), &nHostID,
                                                                 m_wReConTimes == m_wMaxReConTimes)
                                       : kBestHostNone;
    m_nHostID = nHostID;
    // Kept because the steps below may clear m_nHostID, while the final step may need to restore
    // it.
    const int nHostAfterLookup = m_nHostID;
    m_bUseBalance = false;
    bool bSearch = false;
    if (nFound == kBestHostStale || nFound == kBestHostSameType || nFound == kBestHostOtherType) {
        // These results give a host that is used now, while a background search looks for a better
        // one; without a network the search is skipped.
        bSearch = nNetType != 0;
    } else if (nFound == kBestHostNone) {
        m_bUseBalance = true;
        m_nHostID = 0;
    }
    // Any nonzero count is enough. PrepareBestHost clears the count for sessions that have not
    // logged in, so this step concerns logged-in sessions that are retrying; the next one covers
    // the login phase.
    if (nNetType != 0 && m_wReConTimes != 0) {
        XLOG(XLOG_WARN, 0,
             "[BestHost] "
             "\xd3\xd0\xcd\xf8\xc2\xe7\xc7\xd2\xd6\xd8\xc1\xac\xb3\xac\xb9\xfd%d\xb4\xce,"
             "\xc6\xf4\xb6\xaf\xbe\xf9\xba\xe2",
             m_wMaxReConTimes);  // [BestHost] 有网络且重连超过%d次,启动均衡
        m_bUseBalance = true;
        m_nHostID = 0;
    }
    // m_bFirstConnect is set by a successful connection and cleared by a failed one, so a session
    // that has not logged in keeps balancing until a connection succeeds.
    if (!m_bFirstConnect && !m_bLogined) {
        XLOG(
            XLOG_WARN, 0,
            "[BestHost] "
            "\xb5\xc7\xc2\xbd\xb9\xfd\xb3\xcc,"
            "\xc8\xe7\xb9\xfb\xc9\xcf\xb4\xce\xb4\xa5\xb7\xa2\xc1\xb4\xbd\xd3\xca\xa7\xb0\xdc,"
            "\xba\xf3\xd0\xf8\xd4\xf2\xba\xe3\xbe\xf9\xba\xe2");  // [BestHost]
                                                                  // 登陆过程,如果上次触发链接失败,后续则恒均衡
        m_bUseBalance = true;
        m_nHostID = 0;
    }
    // Tested after the overrides: once this attempt balances by itself, a parallel background
    // search is not started.
    if (bSearch && !m_bUseBalance && pBackground != nullptr) pBackground->Connect();
    ++m_wReConTimes;
    // Undoes the balancing chosen above when the lookup left a host. If it left 12 and a failed
    // login attempt then set 0 with balancing, the attempt still goes to 12. With no host known,
    // balancing stands.
    if (m_bLoginStateNoChangeHost && nHostAfterLookup != 0) {
        XLOG(XLOG_NOTICE, 0,
             "[BestHost] "
             "\xc8\xe7\xb9\xfb\xd2\xd1\xbe\xad\xd3\xd0\xd6\xf7\xd5\xbeID,"
             "\xd4\xf2\xb2\xbb\xc7\xd0\xbb\xbb\xd6\xf7\xd5\xbe,\xb2\xbb\xbe\xf9\xba\xe2,"
             "\xb8\xdb\xb9\xc9\xd0\xe8\xc7\xf3");  // [BestHost]
                                                   // 如果已经有主站ID,则不切换主站,不均衡,港股需求
        m_bUseBalance = false;
        m_nHostID = nHostAfterLookup;
    }
}

// Expects the lock held and releases it while the job is created and again before it is executed.
// Returns 0 for a started attempt and also for one that was already pending.
int CQIMSession::OpenConnection(CAutoLock& lock, int nEvent, int nState) {
    if (m_bOpenPending) return 0;  // an attempt is already running
    // Set before the lock is released, so a second caller arriving during job creation returns
    // above instead of opening another link. RecordConnection or ConnectFailed clears it when the
    // attempt ends.
    m_bOpenPending = true;
    m_tLastExecTime = Now();
    char szOpenJob[sizeof(m_szOpenJobName)];
    clibSafeSprintf(szOpenJob, sizeof(szOpenJob), "%s", m_szOpenJobName);
    XLOG(XLOG_NOTICE, 0, "[Connect]ConnectIn OpenJobName=%s", szOpenJob);
    XLOG(XLOG_NOTICE, 0,
         "[Connect]\xbf\xaa\xca\xbc\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7("
         "\xbe\xf9\xba\xe2\xb2\xce\xca\xfd=%d,hostID=%d)",
         m_bUseBalance ? 1 : 0,  // [Connect]开始连接服务器(均衡参数=%d,hostID=%d)
         m_nHostID);
    lock.Unlock();

    const IJobPtr pOpen = IJobPtr::Adopt(CreateJob(szOpenJob, 0, kOpenJobType));
    lock.Lock(&m_lock);
    if (pOpen == nullptr) {
        // No completion will follow without a job, so the flag has to be cleared here or every
        // later attempt would be taken for a duplicate.
        m_bOpenPending = false;
        return 0;
    }
    pOpen->Set("UseBalance", m_bUseBalance ? 1 : 0);
    // A known host wins over balancing, whatever the flag written just before says.
    if (m_nHostID != 0) {
        pOpen->Set("HostID", m_nHostID);
        pOpen->Set("UseBalance", 0);
        clibSafeSprintf(m_szHostID, sizeof(m_szHostID), "%d", m_nHostID);
    }
    if (m_bUseBGBalance && !m_bUseBalance) {
        XLOG(XLOG_INFO, 0, "[BestHost]\xc9\xe8\xd6\xc3\xcd\xf8\xc2\xe7\xb3\xac\xca\xb1\xce\xaa%d",
             m_wReConTimes + 1);  // [BestHost]设置网络超时为%d
        // The count was already raised for this attempt, so the first try of a run passes 2, the
        // second 3, and so on.
        pOpen->Set("BalanceTimeout", m_wReConTimes + 1);
    }
    if (m_bShortLink) {
        pOpen->Set("BalanceTimeout", kShortLinkTimeoutMs);
        pOpen->Set("JobTimeOut", kShortLinkTimeoutMs);
    }
    // Set by the first attempt of a run and not moved by its retries; otherwise the reconnect
    // window would never run out.
    if (m_tReConnStart == 0) m_tReConnStart = Now();
    lock.Unlock();
    ExecuteTransitionJob(pOpen.Get(), nEvent, nState);
    return 0;
}

// Returns 0 for a finished connection, 1 for a failed one and 2 when a change of cluster was
// waiting. A null job, or one without ErrType, counts as success because nErrType starts at 0.
int CQIMSession::ConnCpl(int nEvent, int nState, void* pVoidJob) {
    auto* pJob = static_cast<IJob*>(pVoidJob);
    XLOG(XLOG_NOTICE, 0, "CQIMSession ConnCpl Session=%p,Client=%p,Event=%d,State=%d,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), nEvent, nState, pVoidJob);
    int nErrType = 0;
    const char* pszErrInfo = nullptr;
    if (pJob != nullptr) {
        pJob->Get("ErrType", &nErrType);
        pJob->Get("ErrInfo", &pszErrInfo);
    }
    qim::verav::IClient* pClient = GetNetClient();
    CAutoLock lock(&m_lock);
    if (nErrType != 0) return ConnectFailed(lock, pJob, pClient);
    RecordConnection(pJob, pClient);
    const int nCluster = std::atoi(m_szClusterID);
    // m_bUseBalance still holds the choice made for this attempt, so this has to come before it is
    // cleared below. RecordConnection has just stored the host actually reached, and that is the
    // one remembered for the cluster.
    if (m_bUseBGBalance && m_bUseBalance && m_pManager != nullptr)
        m_pManager->SetBestHost(nCluster, m_nHostID);
    m_bUseBalance = false;
    m_bFirstConnect = true;
    // The background session leaves before the cluster check, so a pending cluster change is not
    // applied on this path.
    if (m_bBGSession) return HandOverBestHost(lock, pJob, nCluster);
    if (m_szNewClusterID[0] != '\0' && std::strcmp(m_szNewClusterID, m_szClusterID) != 0) {
        XLOG(
            XLOG_NOTICE, 0,
            "[Connect]\xc1\xb4\xbd\xd3\xcd\xea\xb3\xc9\xba\xf3\xc7\xd0\xbb\xbb\xd6\xf7\xd5\xbe"
            "Client=%p;ClusterID=%s,ChangeClusterID=%s,SessionName=%s",  // [Connect]链接完成后切换主站Client=%p;ClusterID=%s,ChangeClusterID=%s,SessionName=%s
            static_cast<void*>(pClient), m_szClusterID, m_szNewClusterID, m_szSessionName);
        // Copied because the member may change once the lock is released for SetOpt.
        char szNewCluster[sizeof(m_szNewClusterID)];
        clibSafeSprintf(szNewCluster, sizeof(szNewCluster), "%s", m_szNewClusterID);
        lock.Unlock();
        SetOpt("ClusterID", szNewCluster);
        return 2;
    }
    return 0;
}

// Prepares the state for the next attempt, decides whether to give up, and carries out the calls
// to other objects after the lock is released, using copies of the cluster IDs.
int CQIMSession::ConnectFailed(CAutoLock& lock, IJob* pJob, qim::verav::IClient* pClient) {
    XLOG(
        XLOG_WARN, 0,
        "[Connect]\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7\xca\xa7\xb0\xdc "
        "(Client=%p;\xd6\xd8\xc1\xac\xb4\xce\xca\xfd=%d,HostID=%d,ClusterID=%s)",  // [Connect]连接服务器失败
                                                                                   // (Client=%p;重连次数=%d,HostID=%d,ClusterID=%s)
        static_cast<void*>(pClient), m_wReConTimes, m_nHostID, m_szClusterID);
    m_bOpenPending = false;
    m_bFirstConnect = false;
    m_tLastConnFail = Now();
    bool bResetPolicy = false;
    // A fixed host that failed falls back to balancing, unless m_bSetHostFailStopBalance is set;
    // then the host stays and the session gives up below. The host policy of the cluster is reset
    // in both cases.
    if (m_bHostFixed) {
        if (!m_bSetHostFailStopBalance) {
            m_bUseBalance = true;
            m_nHostID = 0;
        }
        bResetPolicy = true;
    } else {
        m_bUseBalance = true;
        m_nHostID = 0;
    }
    bool bSwitch = false;
    if (!m_bBGSession && m_szNewClusterID[0] != '\0' &&
        std::strcmp(m_szNewClusterID, m_szClusterID) != 0) {
        XLOG(
            XLOG_NOTICE, 0,
            "[Connect]\xc1\xb4\xbd\xd3\xcd\xea\xb3\xc9\xba\xf3\xc7\xd0\xbb\xbb\xd6\xf7\xd5\xbe"
            "Client=%p;ClusterID=%s,ChangeClusterID=%s,SessionName=%s",  // [Connect]链接完成后切换主站Client=%p;ClusterID=%s,ChangeClusterID=%s,SessionName=%s
            static_cast<void*>(pClient), m_szClusterID, m_szNewClusterID, m_szSessionName);
        // The new cluster gets a full set of attempts and a new window, so failures on the old one
        // do not count against it.
        m_wReConTimes = 0;
        m_tReConnStart = Now();
        bSwitch = true;
    }
    // Time can end the run before the count does: with a window of 30 and a start at 100, a
    // failure at 131 gives up even after one attempt.
    bool bGiveUp =
        m_bUseBGBalance && m_tReConnStart != 0 && Now() - m_tReConnStart > m_nReConnWindow;
    if (m_wReConTimes >= m_wMaxReConTimes || (m_bHostFixed && m_bSetHostFailStopBalance))
        bGiveUp = true;
    if (bGiveUp) {
        if (!m_bLogined && !m_bLoginOK) m_tReConnStart = 0;
        // Setting the maximum makes the limit checks in ConnectIn see an exhausted run, even when
        // time or a fixed host ended it early.
        m_wReConTimes = m_wMaxReConTimes;
    }
    const bool bShortLink = m_bShortLink;
    char szCluster[sizeof(m_szClusterID)];
    char szNewCluster[sizeof(m_szNewClusterID)];
    clibSafeSprintf(szCluster, sizeof(szCluster), "%s", m_szClusterID);
    clibSafeSprintf(szNewCluster, sizeof(szNewCluster), "%s", m_szNewClusterID);
    lock.Unlock();
    // The policy is reset with no lock of this session held: the core
    // sets options on every session of the cluster, this one included.
    if (bResetPolicy && m_pCore != nullptr) m_pCore->SetHostSet(szCluster, "", true);
    if (bSwitch) SetOpt("ClusterID", szNewCluster);
    // A short link reports each failure, a normal one just the failure that ends the run.
    if (bShortLink || bGiveUp) DisconnectNotify(pJob);
    return 1;
}

// Called with the lock held. Ends the pending attempt, takes the addresses and host from the
// client, and clears the retry count and window so that the next loss starts with full limits.
void CQIMSession::RecordConnection(IJob* pJob, qim::verav::IClient* pClient) {
    m_bOpenPending = false;
    m_szEthernetIp[0] = '\0';
    m_szInternetIp[0] = '\0';
    if (pClient != nullptr) {
        unsigned nLength = sizeof(m_szEthernetIp);
        pClient->Get("EthernetIp", m_szEthernetIp, &nLength);
        // The length is passed by address and may have been changed by the first call, so it is
        // set again for the second buffer.
        nLength = sizeof(m_szInternetIp);
        pClient->Get("InternetIp", m_szInternetIp, &nLength);
    }
    if (std::strcmp(m_szOpenJobName, "CTAJob_OpenEx") == 0 && pJob != nullptr) {
        int nServerNow = 0;
        pJob->Get("ServerNow", &nServerNow);
        m_nServerNow = nServerNow;
    }
    // An offset to add to the local clock: server time 1000 at local time 990 gives 10.
    m_nServerTimeDiff = m_nServerNow - Now();
    m_wReConTimes = 0;
    m_tReConnStart = 0;
    m_bConned = true;
    m_bConnedOnce = true;
    m_tLastExecTime = Now();
    int nHostID = 0;
    if (pClient != nullptr) pClient->Get("HostID", &nHostID);
    // A balanced attempt started with host ID 0, so the real host becomes known here. Without a
    // client it stays 0.
    m_nHostID = nHostID;
    clibSafeSprintf(m_szHostID, sizeof(m_szHostID), "%d", m_nHostID);
    XLOG(
        XLOG_NOTICE, 0,
        "[Connect]\xc1\xac\xbd\xd3\xb7\xfe\xce\xf1\xc6\xf7(Client=%p;Cluster=%s,SessionName=%s,"
        "HostID=%d)\xb3\xc9\xb9\xa6;",  // [Connect]连接服务器(Client=%p;Cluster=%s,SessionName=%s,HostID=%d)成功;
        static_cast<void*>(pClient), m_szClusterID, m_szSessionName, m_nHostID);
}

// Runs on the background session once it has connected: publishes the host it reached, then closes
// its own link. The main session is not switched here; its host is read for the log, and it meets
// the new host through GetBestHost in a later ConnectIn.
int CQIMSession::HandOverBestHost(CAutoLock& lock, IJob* pJob, int nCluster) {
    const int nFoundHost = m_nHostID;
    CQIMSSManager* pManager = m_pManager;
    char szMain[sizeof(m_szSessionName)];
    clibSafeSprintf(szMain, sizeof(szMain), "%s", m_szSessionName);
    size_t nLength = std::strlen(szMain);
    // "Main_BG" has 7 characters and is cut at index 4, giving "Main". A name of 3 characters or
    // fewer becomes empty instead of letting the unsigned subtraction wrap.
    szMain[nLength > kBackgroundSuffix ? nLength - kBackgroundSuffix : 0] = '\0';
    char szCluster[sizeof(m_szClusterID)];
    clibSafeSprintf(szCluster, sizeof(szCluster), "%s", m_szClusterID);
    lock.Unlock();
    if (pManager != nullptr) {
        pManager->SetBestHost(nCluster, nFoundHost);
        ISession* pMain = pManager->FindSession(szMain);
        if (pMain != nullptr) {
            char szMainHost[32] = "";
            pMain->GetOpt("HostID", szMainHost, static_cast<int>(sizeof(szMainHost)));
            XLOG(
                XLOG_NOTICE, 0,
                "[Connect] "
                "\xba\xf3\xcc\xa8\xc1\xac\xb2\xe9\xd5\xd2\xd7\xee\xd3\xc5\xb3\xc9\xb9\xa6,"
                "\xc7\xd0\xbb\xbb\xc7\xb0\xcc\xa8\xc1\xb4\xbd\xd3(Cluster=%s,SessionName=%s,"  // [Connect]
                                                                                               // 后台连查找最优成功,切换前台链接(Cluster=%s,SessionName=%s,
                "HostID=%d,SessionName=%s,MainSessionHostID=%s);",
                szCluster, GetName(), nFoundHost, szMain, szMainHost);
        }
    }
    lock.Lock(&m_lock);
    // Back to balancing with no host, so the next background search is not tied to the host just
    // found.
    m_bUseBalance = true;
    m_nHostID = 0;
    lock.Unlock();
    PostEvent(E_Close, pJob);
    return 0;
}

// Chooses at most one event under the lock and posts it after releasing it, then arms the next
// tick. Both comparisons are strict: with a lazy timeout of 60 and the last activity at 100, the
// disconnect comes at 161, not 160.
void CQIMSession::OnTime(IJob* pJob) {
    int nPlanned = 0;
    bool bLogined = false;
    int nTimerSeconds = 0;
    {
        CAutoLock lock(&m_lock);
        if ((m_dwConnOption & CO_LAZYCON) != 0) {
            XLOG(XLOG_INFO, 0, "CQIMSession OnTime CO_LAZYCON Session=%p,Client=%p,Job=%p",
                 static_cast<void*>(this), static_cast<void*>(GetNetClient()),
                 static_cast<void*>(pJob));
            // Cleared before the reconnect test below, so a lazy session that was disconnected for
            // idling is not reopened by the timer.
            m_bTimingReConn = false;
            if (Now() - m_tLastExecTime > m_nLazyTimeOut && m_bConned) nPlanned = E_TimeOutDisCon;
        }
        if (m_bTimingReConn && Now() - m_tLastConnFail > m_nTimingTime && !m_bConned)
            nPlanned = E_Connect;
        bLogined = m_bLogined;
        nTimerSeconds = m_nTimerSeconds;
    }
    // 0 stands for "nothing to do", which works as long as neither event has that value.
    if (nPlanned != 0) PostEvent(nPlanned, pJob);
    // The engine's jobs complete once: the next tick is a new timer job.
    if (bLogined) {
        if (const IJobPtr pTimer = IJobPtr::Adopt(CreateJob("CTAJob_Time", 0, GetState()))) {
            pTimer->Set("Time", nTimerSeconds);
            pTimer->Execute();
        }
    }
    XLOG(XLOG_INFO, 0, "CQIMSession OnTime CO_LAZYCON Session=%p,Client=%p,Job=%p",
         static_cast<void*>(this), static_cast<void*>(GetNetClient()), static_cast<void*>(pJob));
}

}  // namespace qim::mobile
