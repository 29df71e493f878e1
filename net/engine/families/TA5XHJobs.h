// The jobs of trading over HTTP ("CT_5XH" clients): the key parameters
// (touch), the key exchange (shake) and the trading call. Each runs on the
// I/O thread of its client and fails at once on a client of another family.
// Their bodies carry key texts or trading requests: never dumped into the
// log, only their lengths.
#pragma once

#include <atomic>
#include <cstdint>

#include "net/engine/base/TAJob.h"

class CTAClient5XH;
class CTAPeer;

// What the three jobs share: posting their request and taking an answer.
class CTAJob_5xhBase : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

protected:
    // Posts the request to the path; a request that cannot be made fails
    // the job.
    void PostRequest(CTAClient5XH* pClient, CTAPeer* pPeer, const char* pszPath, const BYTE* pBody,
                     DWORD nBody);
    // The base answer handling, then the family's refusals (4/10014): true
    // when the job is still running and its answer body may be read.
    bool TakeAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans, bool bLimit, bool bForm);
};

class CTAJob_5xhSSLTouch : public CTAJob_5xhBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_5xhSSLTouch();
    ~CTAJob_5xhSSLTouch() override;
    bool IsSensitive() const override { return true; }
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_5xhSSLShake : public CTAJob_5xhBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_5xhSSLShake();
    ~CTAJob_5xhSSLShake() override;
    bool IsSensitive() const override { return true; }
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

// One trading call: "FuncType", "FuncID" and the request text as "Body";
// the answer text (a MIX text) comes back as "Body", the server's session
// id as "SessionID".
class CTAJob_5xHttp : public CTAJob_5xhBase {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_5xHttp();
    ~CTAJob_5xHttp() override;
    bool IsSensitive() const override { return true; }
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

private:
    WORD m_wFuncType = 0;
    WORD m_wFuncID = 0;
    std::atomic<uint64_t> m_nSessionID{0};
};
