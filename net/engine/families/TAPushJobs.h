// Server pushes of family 11 (message type 2): commands 200 (by route),
// 201 (by roam) and 202 (by chain, naming a remote call in flight). The
// peer makes a pushing job for each; the job keeps a copy of the push's
// body and, when it is prepared for delivery, its parser reads the push
// into typed fields, acts on the virtual users a push concerns (kick-out,
// user and session management) and answers the core's Get calls.
//
// Parsers never read past the push: a missing part ends the parse and the
// fields read before it stay.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/str/ClibStr.h"
#include "net/engine/families/TAConnJobs.h"

class CSequence;
class CTAJob_PushingX7;

class CPushParse {
public:
    explicit CPushParse(CTAJob_PushingX7* pJob) : m_pJob(pJob) {}
    virtual ~CPushParse() = default;
    CPushParse(const CPushParse&) = delete;
    CPushParse& operator=(const CPushParse&) = delete;

    // True when the key is the parser's.
    virtual bool _set(const char* pszKey, va_list args);
    virtual bool _get(const char* pszKey, va_list args);
    virtual void Set(const BYTE* pData, DWORD nLength) = 0;

    DWORD m_nPushType = 0;
    DWORD m_nPushOption = 0;
    DWORD m_nPushOrgID = 0;
    const char* m_pszPushUID = nullptr;
    DWORD m_nVUserID = 0;
    const char* m_pszPushMsg = nullptr;
    const char* m_pszKickOrigin = nullptr;
    BYTE m_abKickAddress[16] = {};
    uint64_t m_nKickValue = 0;
    char m_szKickAddress[96] = "";
    BYTE m_bIXFuncType = 0;
    WORD m_wIXFuncID = 0;
    DWORD m_nIXUOrgID = 0;
    const BYTE* m_pIXData = nullptr;
    DWORD m_nIXData = 0;
    const BYTE* m_pBody = nullptr;
    DWORD m_nBody = 0;
    DWORD m_nFallServID = 0;
    WORD m_wFallServType = 0;
    const char* m_pszFallServName = nullptr;
    TClibStr m_strPushCmdDesc;
    DWORD m_nAPNode = 0;
    DWORD m_nAPSession = 0;

    // Server id and virtual-user id of an access-point text: up to 4 and
    // then up to 8 hex digits, each placed from the high digit.
    static void ParseAccessPoint(const char* pszText, DWORD* pnServerID, DWORD* pnVUserID);

protected:
    // The body after the header. nLinkId is the remote call a chain push
    // names; route and roam pushes name none (bLinked false) and so act on
    // no user by transaction id.
    void ParseBody(CSequence& cursor, bool bLinked, DWORD nLinkId);
    // Whether the job's client wants no header (a client type below 99);
    // logs why a header is read otherwise.
    bool HeaderlessClient(const char* pszParser);

    CTAJob_PushingX7* m_pJob;  // the owner; null in a bare parser
};

class CPushParse_X7Route : public CPushParse {
public:
    using CPushParse::CPushParse;
    bool _get(const char* pszKey, va_list args) override;
    void Set(const BYTE* pData, DWORD nLength) override;
    const char* m_pszPushAP = nullptr;
};

class CPushParse_X7Roam : public CPushParse {
public:
    using CPushParse::CPushParse;
    bool _get(const char* pszKey, va_list args) override;
    void Set(const BYTE* pData, DWORD nLength) override;
};

class CPushParse_X7Chain : public CPushParse {
public:
    using CPushParse::CPushParse;
    bool _get(const char* pszKey, va_list args) override;
    void Set(const BYTE* pData, DWORD nLength) override;
    DWORD m_nLinkAsyncID = 0;
};

class CTAJob_PushingX7 : public CTAJob_Pushing {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_PushingX7();
    ~CTAJob_PushingX7() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void PrepareResult() override;
    void OnServerTransaction(SKEP_TRANSACTION* pTrans, SKEP_MSG* pAnswer) override;
    CPushParse* GetParser() const { return m_pParser; }

protected:
    CPushParse* m_pParser = nullptr;  // embedded in the subclass
};

class CTAJob_PushingX7ByRoute : public CTAJob_PushingX7 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_PushingX7ByRoute();
    ~CTAJob_PushingX7ByRoute() override;

private:
    CPushParse_X7Route m_parser{this};
};

class CTAJob_PushingX7ByRoam : public CTAJob_PushingX7 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_PushingX7ByRoam();
    ~CTAJob_PushingX7ByRoam() override;

private:
    CPushParse_X7Roam m_parser{this};
};

class CTAJob_PushingX7ByChain : public CTAJob_PushingX7 {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_PushingX7ByChain();
    ~CTAJob_PushingX7ByChain() override;

private:
    CPushParse_X7Chain m_parser{this};
};
