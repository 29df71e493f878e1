// The jobs of the remote-call family on family-11 packets: the three steps
// of its connection after the open (touch, session key, login), the remote
// call made for a virtual user (CTAJob_RPCInvoke, answered in fragments),
// and CTAJob_OpenRPCEx, which opens a remote-call client's connection and
// runs the three steps itself so that its caller waits for one job.
//
// Each job runs on the I/O thread of its client.
#pragma once

#include <string>

#include "data/json/JsonRef.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/families/TAOpenEx.h"

class CTARpcUserInfo;
class CTAClientRPC;

class CTAJob_RPCTouch : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_RPCTouch();
    ~CTAJob_RPCTouch() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    static constexpr DWORD kBodySize = 61;
    // Touch and session-key answers start with the client's address as the
    // server sees it.
    static constexpr DWORD kMinAnswer = 16;
};

class CTAJob_RPCSessionKey : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_RPCSessionKey();
    ~CTAJob_RPCSessionKey() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    static constexpr DWORD kBodySize = 17;
};

// Carries the password: never dumped into the log.
class CTAJob_RPCLogin : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_RPCLogin();
    ~CTAJob_RPCLogin() override;
    bool IsSensitive() const override { return true; }
    void OnExecute() override;

    static constexpr DWORD kBodySize = 37;
};

class CTAJob_RPCInvoke : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_RPCInvoke();
    ~CTAJob_RPCInvoke() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Execute() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    bool OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) override;

    // Run by the client's completion filter: the call's user and its
    // transaction entry are let go (and a call still counted as pending).
    void ReleaseCall(CTAEngineBase* pEngine);

    // The call types.
    static constexpr DWORD kCallTQL = 3;
    static constexpr DWORD kCallTJS = 4;
    static constexpr DWORD kCallIX = 5;
    static constexpr UINT kRequestArea = 65536;
    static constexpr UINT kOptionArea = 256;
    // "%04X%08X" of the two ids, at most 15 characters.
    static void AccessPointText(DWORD nServerID, DWORD nVUserID, char* pszText, size_t nSize);
    // The request option: one block of domain, name, zone, entry point and
    // organisation; its size, or -1 when it needs 255 bytes or more.
    static int BuildOption(const char* pszDomain, const char* pszName, BYTE bZoneID,
                           WORD wEntryPoint, DWORD nUOrgID, BYTE* pArea);

private:
    // The three blocks of the request body; false when the call cannot go
    // out. The job completes with the failure on its I/O thread (OnExecute),
    // never on the caller's before Execute: a synchronous caller would miss
    // a completion that came before its wait began.
    bool MakeRPCInvokeSequence();
    void SetName(const char* pszName);
    static DWORD CallTypeOf(const char* pszType);

    CTARpcUserInfo* m_pUser = nullptr;  // one reference while held
    BYTE m_abRequest[kRequestArea];
    UINT m_nRequest = 0;
    DWORD m_nVUserID = 0;
    DWORD m_nCallType = 0;
    char m_szInvokeName[128] = "";
    DWORD m_nTransId = 0;
    bool m_bPending = false;  // counted in the client's pending calls
    bool m_bSequenceFailed = false;
    CJsonRef m_hOption;  // the option object
};

class CTAJob_OpenRPCEx : public CTAJob_OpenEx {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_OpenRPCEx();
    ~CTAJob_OpenRPCEx() override;

protected:
    int NextStep(qim::verav::IJob* pJob, qim::verav::IJob** ppNext) override;
};
