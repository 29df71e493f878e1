// The client of named service calls and file transfer ("CT_INET"): family
// 11, kind 11. Told to connect, it runs its steps one after the other (open,
// touch, key exchange, account check) and is ready after the last; a failed
// step closes the connection, and asking for readiness when closed starts
// again.
#pragma once

#include <mutex>
#include <string>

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

    // Capacity and load from a load answer; false below 9 bytes.
    static bool ReadLoadAnswer(const BYTE* pBody, DWORD nBody, DWORD* pnCapacity, DWORD* pnCurrent);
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
    // Runs the job of the current step; the step lock is held.
    bool StepConnect();
    void FillLoadQuery(BYTE* pBody, const BYTE* pLocal, uint64_t nMac);

    std::recursive_mutex m_stepLock;
    bool m_bClosing = true;     // guarded by m_stepLock
    int m_nStep = kStepClosed;  // guarded by m_stepLock
    std::string m_strBType, m_strAType, m_strSID, m_strRYYB, m_strLYYB;
};
