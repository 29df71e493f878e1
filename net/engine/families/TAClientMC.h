// The client of named service calls and file transfer ("CT_INET"): family
// 11, kind 11. Told to connect, it runs its steps one after the other (open,
// touch, key exchange, account check) and is ready after the last; a failed
// step closes the connection, and asking for readiness when closed starts
// again.
#pragma once

#include <string>

#include "base/sys/ThreadSafety.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/families/TAInetJobs.h"

class CTAIdentityMC : public CTAIdentity {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentityMC();
    ~CTAIdentityMC() override;
};

class CTAClientMC : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClientMC();
    ~CTAClientMC() override;
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentityMC); }

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Connect() override;
    void Disconnect() override;
    bool IsReady() override;
    bool FilterStepJob(CTAOriginJob* pJob) override;

    SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) override;
    void LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) override;
    SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer* pPeer) override;
    SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer* pPeer) override;

    // The family-11 connection requests and the load answer, shared with the
    // remote-call family: a request of one 0 byte, the 30-byte load query
    // of the identity, and its answer read into the attempt (below 9 bytes
    // the attempt fails with 10014).
    static SKEP_TRANSACTION* OneByteRequest(CTAPeer* pPeer, DWORD nValue, WORD wCommand);
    static SKEP_TRANSACTION* BuildLoadRequest(CTAPeer* pPeer, DWORD nValue, const CTAIdentity* pId);
    static void ParseLoadAnswer(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt);
    static void FillLoadQuery(BYTE* pBody, const CTAIdentity* pId, const BYTE* pLocal,
                              uint64_t nMac);
    static constexpr DWORD kLoadQuerySize = 30;
    // Capacity and load from a load answer; false below 9 bytes.
    static bool ReadLoadAnswer(const BYTE* pBody, DWORD nBody, DWORD* pnCapacity, DWORD* pnCurrent);
    // The finder's probe of the family and its reading (below 25 bytes the
    // answer is refused).
    static bool BuildFinderRequest(const CTAIdentity* pId, const BYTE* pLocal, uint64_t nMac,
                                   BYTE* pBuffer, DWORD nCapacity, WORD* pwCommand,
                                   DWORD* pnLength);
    static bool ParseFinderAnswer(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult);
    // The 30-byte load query into a buffer; false below 30 bytes.
    bool FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer, DWORD nCapacity,
                              WORD* pwCommand, DWORD* pnLength) override;
    // A load answer of at least 25 bytes: capacity and load, metric 100.
    bool FinderAnswerParser(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult) override;

    // The account texts of the check step (the login and password are the
    // identity's).
    void SetAccountTexts(const char* pszBType, const char* pszAType, const char* pszSID,
                         const char* pszRYYB, const char* pszLYYB);
    int GetStepState();
    // The texts of an account check with the identity's login and the
    // given password.
    TAAccountText AccountText(const char* pszPassword);

    // The completion filter of the families that connect in steps: a closed
    // connection (to idle unless stopped), the close of a failed step (to
    // idle), and the four step jobs in order (an error to closing, else the
    // next step); *pnStep is guarded by the caller. kStepMoved: the caller
    // runs the job of the new step.
    static constexpr int kConnectSteps = 4;
    enum { kNotStepJob = 0, kStepConsumed = 1, kStepMoved = 2 };
    static int FilterSteps(CTAEngineBase* pEngine, CTAOriginJob* pJob,
                           const TARuntimeClass* const apSteps[kConnectSteps], bool bStopped,
                           int* pnStep);

    enum {
        kStepOpening = 0,
        kStepTouching = 1,
        kStepExchanging = 2,
        kStepChecking = 3,
        kStepReady = 4,
        kStepClosing = 5,
        kStepClosed = 6
    };

private:
    // Runs the job of the current step.
    bool StepConnect() REQUIRES(m_stepLock);

    CRecursiveMutex m_stepLock;
    bool m_bClosing GUARDED_BY(m_stepLock) = true;
    int m_nStep GUARDED_BY(m_stepLock) = kStepClosed;
    std::string m_strBType, m_strAType, m_strSID, m_strRYYB, m_strLYYB;
};
