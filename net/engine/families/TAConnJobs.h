// The jobs with which a client gets, keeps and gives up its connection:
// CTAJob_Open chooses a host of the client's cluster and connects to it (one
// host, or all of them at once, weighing each answered attempt by load,
// delay, weight factor and carrier); CTAJob_HeartBeat carries one heartbeat;
// CTAJob_Close and CTAJob_CloseEx close; CTAJob_Closed reports a closed
// connection; CTAJob_Pushing is the base of server pushes; CTAJob_RAW sends
// one request with a command of the caller's.
//
// Each job runs on the I/O thread of its client's id; the attempt list
// needs no lock of its own.
#pragma once

#include <string>
#include <vector>

#include "net/engine/base/TAClient.h"
#include "net/engine/base/TACluster.h"
#include "net/engine/base/TAJob.h"

enum { TASK_DIRECT_CONNECT = 0, TASK_PARALLEL_CONNECT = 1, TASK_FIND_NEAR_SITE = 2 };

class CTAJob_Open : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Open();
    ~CTAJob_Open() override;

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    // Only the job that moved its client to "connecting" gives that back
    // when it fails; a second open refused meanwhile leaves the first alone.
    bool IsOpenJob() const override { return m_bOwnsConnecting; }
    int64_t GetBalanceStart() const override { return m_tBalanceStart; }

    // The weight of an answered attempt (smaller is better): load, delay
    // (ms), the host's weight factor with the carrier bonus, and the floor.
    static DWORD Weigh(DWORD nFactor, int nMetric, int64_t nDelayMs, DWORD nCurrent,
                       DWORD nCapacity);
    // The address text of a host: IPv4, its IPv6 address, or the IPv4
    // address behind the synthesis prefix.
    static std::string HostAddress(const CTAHost& host, bool bUseIPv6, const std::string& prefix);
    // Chooses among the attempts (forced: no more waiting).
    void SetHostID(bool bForce);
    int GetTaskMode() const { return m_nTaskMode; }

private:
    CTACluster* ClusterInUse();
    bool UseIPv6(const CTAHost& host) const;
    // Whether the host's carrier text holds the job's carrier pattern (never
    // for an empty pattern).
    bool MatchYYS(const CTAHost& host) const;
    // An only-match cluster skips the hosts of other carriers.
    bool CarrierRejects(const CTAHost& host, const CTACluster& cluster) const;
    // A peer of the engine's pool for the client; null completes with 10011.
    CTAPeer* PreparePeer(CTAClient* pClient);
    // Appends an attempt for the host and connects it; false (nothing
    // appended) when no peer was had.
    bool StartAttempt(CTAClient* pClient, CTAHost* pHost, int nTimeoutMs);
    // Gives the attempt the host and a new peer and connects it.
    bool ConnectAttempt(CTAClient* pClient, TAConnectAttempt* pAttempt, CTAHost* pHost,
                        int nTimeoutMs);
    // Probes the cluster's hosts with the fastest-host finder, keeps an
    // attempt per probed host and connects the nearest.
    void FindNearHost(CTAClient* pClient, CTACluster* pCluster);
    void CloseAttempts(TAConnectAttempt* pKeep);
    void Fail(int nCode, const char* pszText);

    bool m_bOwnsConnecting = false;
    bool m_bUseBalance = false;
    bool m_bConnectOnly = false;
    int m_nTaskMode = TASK_DIRECT_CONNECT;
    std::vector<TAConnectAttempt> m_attempts;
    TAConnectAttempt* m_pChosen = nullptr;
    CTACluster m_Private;
    std::string m_strYYS;
    std::string m_strLoaderInfo;
    int m_nConnectTimeout = 0;
    int64_t m_tBalanceStart = 0;
    int m_nSlidWindow = 0;
    bool m_bIPv6Given = false;
    bool m_bIPv6 = false;
    std::string m_strIPv6Prefix;
};

class CTAJob_HeartBeat : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_HeartBeat();
    ~CTAJob_HeartBeat() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

private:
    bool m_bEnded = false;  // the peer's heartbeat count was lowered
};

class CTAJob_Close : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Close();
    ~CTAJob_Close() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    // A close that gets no answer closes the connection all the same.
    void OnJobTimeOut() override;
};

class CTAJob_CloseEx : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_CloseEx();
    ~CTAJob_CloseEx() override;
    void OnExecute() override;
};

class CTAJob_Closed : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Closed();
    ~CTAJob_Closed() override;
    void OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer) override;
};

class CTAJob_Pushing : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Pushing();
    ~CTAJob_Pushing() override;
};

class CTAJob_RAW : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_RAW();
    ~CTAJob_RAW() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    bool OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) override;

    static constexpr DWORD kMaxOption = 255;

private:
    WORD m_wCmdNo = 0;
    bool m_bFragList = false;
    std::vector<DWORD> m_fragSizes;
};
