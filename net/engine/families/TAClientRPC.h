// The client of remote calls made for virtual users ("CT_RPC"): family 11,
// kind 11, client type 120. Told to connect, it runs its steps one after
// the other (open, touch, session key, login) as engine jobs and is ready
// after the login; a failed step closes the connection, and a closed client
// that is not stopped starts again when asked whether it is ready. The
// group of the engine's configuration picks a client per call by readiness
// and by the number of calls in flight.
#pragma once

#include <atomic>
#include <string>

#include "base/sys/ThreadSafety.h"
#include "net/engine/base/TAClient.h"

class CTAIdentityRPC : public CTAIdentity {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentityRPC();
    ~CTAIdentityRPC() override;
};

class CTAClientRPC : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClientRPC();
    ~CTAClientRPC() override;
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentityRPC); }

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Connect() override;
    void Disconnect() override;
    bool IsReady() override;
    int GetLoad() override { return static_cast<int>(m_nPending.load()); }
    // The remote-call client keeps the cluster itself: the one-host
    // clusters of its group are in no engine list.
    void SetCluster(CTACluster* pCluster) override { m_pCluster = pCluster; }
    CTACluster* GetCluster() override { return m_pCluster; }
    bool FilterStepJob(CTAOriginJob* pJob) override;

    bool FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer, DWORD nCapacity,
                              WORD* pwCommand, DWORD* pnLength) override;
    bool FinderAnswerParser(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult) override;
    SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) override;
    void LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) override;
    SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer* pPeer) override;
    SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer* pPeer) override;

    int GetStepState();
    // Settings copied to the clones of a group.
    void CopySettings(const CTAClientRPC& other);

    enum {
        kStepOpening = 0,
        kStepTouching = 1,
        kStepSessionKey = 2,
        kStepLogin = 3,
        kStepReady = 4,
        kStepClosing = 5,
        kStepIdle = 6
    };

    std::string m_strDomain = "Intranet";  // set before the client runs
    BYTE m_bPartition = 0;
    BYTE m_bMSFlag = 0;
    BYTE m_bFromExtern = 1;
    DWORD m_nServerID = 0;
    std::atomic<unsigned> m_nPending{0};  // remote calls sent and not answered

private:
    // Runs the job of the current step.
    bool StepConnect() REQUIRES(m_stepLock);

    CRecursiveMutex m_stepLock;
    bool m_bStopped GUARDED_BY(m_stepLock) = true;
    int m_nStep GUARDED_BY(m_stepLock) = kStepIdle;
    CTACluster* m_pCluster = nullptr;  // not owned
};
