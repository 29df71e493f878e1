// The jobs of the INET family's connections: the touch that introduces the
// client and learns the server's time and keys, the session-key exchange,
// the named service calls (CTAJob_InetTQL and its same-wire variants), the
// account check, the redirected request and four small requests.
//
// Each job runs on the I/O thread of its client.
#pragma once

#include <string>
#include <vector>

#include "data/json/JsonRef.h"
#include "net/engine/base/TAJob.h"

class CTAIdentity;
class CTAPeer;

// The key "OptionRIJS" of named and remote calls. Set: with an empty member
// name the value replaces the whole option object (false, and nothing
// changed, when it is not a JSON object); otherwise the member becomes the
// value as a text. Get: the member's text, or the whole object's compact
// text for an empty name, cut to the buffer; empty when missing.
bool TASetOptionRIJS(CJsonRef* pOption, const char* pszMember, const char* pszValue);
void TAGetOptionRIJS(JsonNode* hOption, const char* pszMember, char* pszBuffer, int nSize);

class CTAJob_InetTouch : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_InetTouch();
    ~CTAJob_InetTouch() override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    static constexpr DWORD kBodySize = 82;
    static constexpr DWORD kMinAnswer = 40;
    static constexpr int kSessionParams = 7;

    // The key block of a touch answer (from offset 40 on).
    struct KeyBlock {
        BYTE abParams[kSessionParams];
        const BYTE* pServerKey;
        int nServerKey;
        const BYTE* pSign;
        int nSign;
        BYTE bKind;           // 0 when no address-query item follows
        std::string strHost;  // of the address-query item
        WORD wQueryPort;      // named with the host
        WORD wPort;           // the trailing port, 0 when none
    };
    // The first 60 bytes of a touch, the same in the INET and RPC families:
    // device, local address, MAC, build name, client type and version.
    static void FillTouchHead(BYTE* pBody, const CTAIdentity* pId, CTAPeer* pPeer);
    // Reads the block16 at the answer's offset 40 and its parts; false when
    // any read leaves the answer.
    static bool ReadKeyBlock(const BYTE* pAnswer, DWORD nLength, KeyBlock* pBlock);

private:
    // With the client's VerifySignOfServ on, the server key of the block must
    // be signed by the root the identity's OEMName names, at every encryption
    // level: a missing (empty) or forged signature, or a root the client does
    // not hold, is refused. Below level 2 (bKeyed false) an identity without
    // an OEMName names no root, and its touch is not checked.
    bool ServerSignatureAccepted(CTAClient* pClient, CTAIdentity* pId, const KeyBlock& block,
                                 bool bKeyed) const;

    DWORD m_nServerNow = 0;
};

class CTAJob_InetSSLShake : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_InetSSLShake();
    ~CTAJob_InetSSLShake() override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The enciphered session key in a key-exchange answer; false when the
    // answer is empty or its blocks do not fit.
    static bool ReadSessionKey(const BYTE* pAnswer, DWORD nLength, const BYTE** ppKey, int* pnKey);
};

class CTAJob_InetTQL : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_InetTQL();
    ~CTAJob_InetTQL() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void GetJobDesc(TClibStr& strDesc) override;
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;
    bool OnFragment(CTAPeer* pPeer, SKEP_MSG* pMsg) override;

    static constexpr int kOptionArea = 256;
    // The option area: the name and its NUL, then the document's compact
    // text and its NUL (or one NUL); -1 when it does not fit in 254 bytes.
    static int BuildOption(const char* pszName, const char* pszDocument, BYTE* pArea);

protected:
    std::string m_strName;
    CJsonRef m_hOption;  // the option document
};

class CTAJob_InetTJS : public CTAJob_InetTQL {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_InetTJS();
    ~CTAJob_InetTJS() override;
};

class CTAJob_IX : public CTAJob_InetTQL {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_IX();
    ~CTAJob_IX() override;
};

// The account texts of a check.
struct TAAccountText {
    const char* pszBType;
    const char* pszAType;
    const char* pszAID;
    const char* pszSID;
    const char* pszPassword;
    const char* pszRYYB;
    const char* pszLYYB;
};

class CTAJob_CheckACC : public CTAJob_InetTQL {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_CheckACC();
    ~CTAJob_CheckACC() override;
    bool IsSensitive() const override { return true; }
    void OnExecute() override;
    void OnAnswer(CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override;

    // The request text: quoted values with backslash and quote escaped;
    // BTYPE and ATYPE must be decimal numbers (empty reads as such a field
    // missing). False with the failing field's name in pszField.
    static bool BuildText(const TAAccountText& values, std::string* pText, const char** ppszField);
    // Sets the body from the texts; a refused text fails the job at
    // execution (10018, naming the field).
    void SetAccount(const TAAccountText& values);
    // The check of an answer body: 0 when good, else the failure text.
    static const char* CheckAnswer(const BYTE* pBody, int nLength);

private:
    std::string m_strRefused;  // the field that made the text refused
};

class CTAJob_Redirect : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Redirect();
    ~CTAJob_Redirect() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void GetJobDesc(TClibStr& strDesc) override;
    void OnExecute() override;

private:
    WORD m_wReqNo = 0;
    BYTE m_bTarget = 0;
    bool m_bUseBridge = false;
    bool m_bNoTouch = false;
};

// The small requests: a fixed body, no option, sent in clear.
class CTAJob_InetSimple : public CTABinaryJob {
    TA_DECLARE_RTCLASS()

public:
    void OnExecute() override;

protected:
    virtual WORD Command() const = 0;
    virtual void FillBody(BYTE* pBody, DWORD* pnLength) = 0;
};

class CTAJob_Version : public CTAJob_InetSimple {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Version();
    ~CTAJob_Version() override;

protected:
    WORD Command() const override { return 9909; }
    void FillBody(BYTE* pBody, DWORD* pnLength) override;
};

class CTAJob_Patch : public CTAJob_InetSimple {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Patch();
    ~CTAJob_Patch() override;

protected:
    WORD Command() const override { return 9910; }
    void FillBody(BYTE* pBody, DWORD* pnLength) override;
};

class CTAJob_Download : public CTAJob_InetSimple {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Download();
    ~CTAJob_Download() override;

protected:
    WORD Command() const override { return 9911; }
    void FillBody(BYTE*, DWORD* pnLength) override { *pnLength = 0; }
};

class CTAJob_Publish : public CTAJob_InetSimple {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Publish();
    ~CTAJob_Publish() override;

protected:
    WORD Command() const override { return 9912; }
    void FillBody(BYTE*, DWORD* pnLength) override { *pnLength = 0; }
};
