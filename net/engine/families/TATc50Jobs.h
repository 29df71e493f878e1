// Trading call jobs: every broker trading request of the core travels
// through the engine as one of these. Each is at once an engine job (the
// CTAJob part: created by class name, filled through _set, collected from
// the default completion queue, read through _get) and a trading job (the
// CTcJob part: the protocol steps of the trading stack). The trading part
// runs on the session client of the job's "CT_5X" client and its proxy
// peer, so that every request is a transaction of the engine connection.
//
// A finished trading call job always ends in the engine's default queue,
// whatever queue it was created with. Keys are set before Execute and read
// after the job was collected: nothing locks them against the I/O thread.
#pragma once

#include <cstdarg>

#include "net/engine/base/TAJob.h"
#include "net/trading/TcJob.h"

class CTAClient5X;
class CTcPeerEx;

class CTAJob_TC50 : public CTcJob, public CTAJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50();
    ~CTAJob_TC50() override;

    // The engine part.
    void DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType, int nFlags,
                        DWORD_PTR nUserValue) override;
    // A trading call job cannot be a synchronous call: no queue is kept.
    void SetJobQueue(qim::verav::CTASkepJobQueue*) override {}
    CSkepJob* ToCSkepJob() override { return this; }
    void _release() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void Execute() override;
    void Cancel() override;

    // The session layer's part.
    void OnMessage(BOOL bFlag, DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2) override;
    void OnTransaction(IThdCtx* pCtx, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    void Delete() override;
    void Deliver() override;
    void SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, WORD wOptions) override;

    CTAClient5X* GetTAClient() const { return m_pTAClient; }
    // A MOBIX job is sensitive while its body holds a request that may
    // carry protected fields (until it was read, it may).
    bool IsSensitive() const override { return m_bSensitive || (m_bMobix && m_bBodyProtected); }

protected:
    explicit CTAJob_TC50(WORD wFuncID);

    // The first request of the class (message 1000, under the session
    // client's lock).
    virtual void Submit() {}
    // An answer that passed the base checks (under the session client's
    // lock).
    virtual void OnCallAnswer(CTcPeer* /*pPeer*/, SKEP_TRANSACTION* /*pTrans*/) {}
    // The trading part's decoding and check of the answer; false when the
    // job was completed with its error.
    bool CheckCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans);
    // One call answer (simple or function) into the result set; false when
    // the job was completed with an error (a negative return number only
    // with bReportErrors or for a simple call).
    bool TakeOneAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, bool bSimple, bool bReportErrors);
    // The MOBIX forms: the request text of the body into the parameter
    // set, and the result as MIX text into the body; false when the job
    // was completed with the conversion's error.
    bool LoadMobixRequest();
    bool SaveMixAnswer();
    // Keys of a class; false when the key is not the class's.
    virtual bool SetClassKey(const char* /*pszKey*/, va_list /*args*/) { return false; }

    // The client's current connection becomes the proxy's engine peer;
    // false without a connection.
    bool FollowConnection();
    CTcPeerEx* Proxy() const;
    // Runs the work under the session client's lock with references held.
    template <class F>
    void Locked(F work);

    CTAEngineBase* m_pEngine = nullptr;  // not owned
    CTAClient5X* m_pTAClient = nullptr;  // one reference
    bool m_bSubmitted = false;
    bool m_bMobix = false;  // the class takes its request as MOBIX text
    bool m_bBodyProtected = true;
};

class CTAJob_TC50_Login : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_Login();
    ~CTAJob_TC50_Login() override;
    // The login text carries the account's secrets: lengths only in the log.
    bool IsSensitive() const override { return true; }
    // The model's job event of a login hook (5 after the key exchange, 6
    // before the end): ends the job when the transaction range stops there.
    void OnLoginHook(int nEvent);
    WORD GetFirstStep() const { return static_cast<WORD>(m_nFirstStep); }
    WORD GetLastStep() const { return static_cast<WORD>(m_nLastStep); }

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    bool SetClassKey(const char* pszKey, va_list args) override;

    DWORD m_nFirstStep = 0;
    DWORD m_nLastStep = 0;
};

class CTAJob_TC50_RawCall : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_RawCall();
    ~CTAJob_TC50_RawCall() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_SimpCall : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_SimpCall();
    ~CTAJob_TC50_SimpCall() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_FuncCall : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_FuncCall();
    ~CTAJob_TC50_FuncCall() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_MultiPageCall : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_MultiPageCall();
    ~CTAJob_TC50_MultiPageCall() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

// The MOBIX forms: the whole request is one MOBIX text in the body ("Body"),
// the answer comes back as MIX text in the body.
class CTAJob_TC50_Login_MOBIX : public CTAJob_TC50_Login {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_Login_MOBIX();
    ~CTAJob_TC50_Login_MOBIX() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_SimpCall_MOBIX : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_SimpCall_MOBIX();
    ~CTAJob_TC50_SimpCall_MOBIX() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_MOBIX : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_MOBIX();
    ~CTAJob_TC50_MOBIX() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};

class CTAJob_TC50_MultiPageMOBIX : public CTAJob_TC50 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_TC50_MultiPageMOBIX();
    ~CTAJob_TC50_MultiPageMOBIX() override;

protected:
    void Submit() override;
    void OnCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
};
