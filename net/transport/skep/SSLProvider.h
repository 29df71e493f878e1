// The SSL provider interfaces of the session model. A peer whose connection
// type is 3 runs its bytes through an SSL session that the model obtains
// from its provider; the default provider, CSSLProviderAPI, supports nothing
// ("not supported" is the answer 3) and no session can be made, so such
// connections fail with "ssl not support". A working provider is put behind
// the same interfaces.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

constexpr int kSslNotSupported = 3;
extern const char kSslNotSupportText[];  // "ssl not support"

// The provider's service interface, the first base of the session model,
// which answers the first operation with 0 and forwards the others, with
// their arguments, to the service target when one is set.
class ISSLProviderSPI {
public:
    virtual int SPIGetLevel() = 0;
    virtual void SPIOnContextCreated(void* pContext) = 0;
    virtual void SPIOnContextFreed(void* pContext) = 0;
    virtual void SPIOnSessionCreated(void* pSession, void* pArg) = 0;
    virtual void SPIOnSessionFreed(void* pSession, void* pArg) = 0;
    virtual void SPIOnHandshake(void* pSession, int nResult) = 0;
    virtual void SPIOnError(void* pSession, int nCode) = 0;

protected:
    ~ISSLProviderSPI() = default;
};

class ISSLProviderAPI;
class CSkepClient;
struct clibTextParam;
struct clibPairParam;

// What the provider asks of its host model around its HTTP requests to the
// sites of a site group, the second base of the session model. The model
// answers the first operation (0); the trading stack implements the others,
// whose defaults here say "nothing there". Connect objects are the host's,
// opaque to the provider.
class ISSLProviderCore {
public:
    // The context of the request hook while a request is under way.
    class ISSLRequestHookCtx {
    public:
        virtual int GetContextVersion() = 0;  // 1
        // The request bytes about to be sent; NULL and 0 outside the hook.
        virtual const BYTE* GetRequestData() = 0;
        virtual int GetRequestLength() = 0;
        // The terminal identity as one text; FALSE without a connect object.
        virtual BOOL GetTerminalInfo(char* pszBuffer, int nSize) = 0;
        // Replaces the bytes sent; FALSE outside the hook.
        virtual BOOL SetRequestData(const BYTE* pData, int nLength) = 0;
        // The text reported when the hook refuses the request.
        virtual void SetErrorText(const char* pszText) = 0;

    protected:
        ~ISSLRequestHookCtx() = default;
    };
    // Runs after connecting and before sending; FALSE stops the request
    // with the context's error text.
    typedef BOOL (*PFN_SSLREQUESTHOOK)(ISSLProviderAPI* pProvider, void* pConnect,
                                       ISSLRequestHookCtx* pCtx, const char* pszAccessError);

#pragma pack(push, 4)
    // One request; a NULL text keeps the access's own. The hook is used
    // only when nSize is at least 52.
    struct SSL_REQUEST {
        DWORD nSize;
        const char* pszMethod;
        const char* pszPath;
        const char* pszHeaders;  // extra header lines, each ending in CR LF
        const char* pszBody;     // NUL-terminated; NULL: no body
        PFN_SSLREQUESTHOOK pfnHook;
        void* pReserved;
    };
    // The caller's answer record: the body goes to its buffer, which must
    // be longer than the body.
    struct SSL_RESPONSE {
        DWORD nSize;
        char* pBody;
        DWORD nCapacity;
        DWORD nStatus;
        char szStatus[64];
        DWORD nBodyLength;
    };
#pragma pack(pop)

    virtual int CoreGetLevel() = 0;
    virtual int GetSiteCount(int /*nGroupID*/) {
        return 0;
    }
    virtual BOOL GetSite(int /*nGroupID*/, int /*nIndex*/, char* /*pszAddress*/, int /*nSize*/,
                         WORD* /*pnPort*/) {
        return FALSE;
    }
    virtual void* NewSSLConnect() {
        return nullptr;
    }
    virtual void SetSSLConnectKeepAlive(void* /*pConnect*/, BOOL /*bKeep*/) {}
    virtual void ResetSSLConnect(void* /*pConnect*/) {}
    virtual BOOL SetSSLConnectTarget(void* /*pConnect*/, int /*nGroupID*/,
                                     const clibTextParam* /*pText*/, const clibPairParam* /*pPair*/,
                                     int /*nFlag*/) {
        return FALSE;
    }
    virtual BOOL SetSSLConnectClient(void* /*pConnect*/, int /*nGroupID*/, CSkepClient* /*pClient*/,
                                     const clibPairParam* /*pPair*/, int /*nFlag*/) {
        return FALSE;
    }
    virtual BOOL PreSSLRequest(void* /*pConnect*/, const SSL_REQUEST* /*pRequest*/,
                               int /*nTimeoutSec*/, SSL_RESPONSE* /*pResponse*/, char* /*pszError*/,
                               int /*nSize*/) {
        return FALSE;
    }
    virtual void PostSSLRequest(void* /*pConnect*/) {}
    virtual void DeleteSSLConnect(void* /*pConnect*/) {}
    // The shared data folder; its length, 0 when none.
    virtual int GetSharedFolder(char* /*pszBuffer*/, int /*nSize*/) {
        return 0;
    }
    virtual BOOL GetInstallId(char* /*pszBuffer*/, int /*nSize*/) {
        return FALSE;
    }

protected:
    ~ISSLProviderCore() = default;
};

static_assert(sizeof(ISSLProviderCore::SSL_REQUEST) == 52, "the request record is 52 bytes");
static_assert(offsetof(ISSLProviderCore::SSL_RESPONSE, nBodyLength) == 84,
              "the body length lies at 84");

// Control option of a session: *(DWORD*)pOut receives the number of bytes
// waiting to be taken with TakeOutput.
constexpr int kSslControlPendingOutput = 0x7101;

// The session the provider makes for one connection, as the peer uses it.
class ISSLSession {
public:
    // One step of the session after a send or a receive; FALSE makes the
    // peer ask GetErrorState.
    virtual BOOL Step(BOOL bAfterSend, BOOL bAfterRecv) = 0;
    // TRUE: no error. FALSE: the peer breaks with error type 2, the code and
    // the text.
    virtual BOOL GetErrorState(int* pnCode, char* pszText, int nSize) = 0;
    // SSLControl of the peer passes its arguments through.
    virtual int Control(int nOption, void* pIn, void* pOut) = 0;
    // Plain request bytes in.
    virtual BOOL Write(const BYTE* pData, DWORD nLength, DWORD* pnConsumed, int* pnCode,
                       char* pszText, int nSize) = 0;
    // Plaintext out; *pnLength in: room, out: bytes written.
    virtual BOOL ReadPlain(BYTE* pBuffer, DWORD* pnLength, int* pnCode, char* pszText,
                           int nSize) = 0;
    // Received bytes in.
    virtual BOOL Feed(const BYTE* pData, DWORD nLength, DWORD* pnConsumed, int* pnCode,
                      char* pszText, int nSize) = 0;
    // Bytes to put on the wire (also handshake data); *pnLength as ReadPlain.
    virtual BOOL TakeOutput(BYTE* pBuffer, DWORD* pnLength, int* pnCode, char* pszText,
                            int nSize) = 0;
    // Frees the session.
    virtual void Release(void* pArg) = 0;

protected:
    ~ISSLSession() = default;
};

// The provider itself. Each answer below is the default provider's.
class ISSLProviderAPI {
public:
    virtual ~ISSLProviderAPI() = default;
    virtual int GetVersion() = 0;                                          // 0
    virtual int Initialize(const char* pszConfig) = 0;                     // 3
    virtual int LoadTrustStore(const char* pszPath) = 0;                   // 3
    virtual int GetFlags() = 0;                                            // 0
    virtual int SetOption(int nOption, int nValue) = 0;                    // 3
    virtual int GetOption(int nOption, int* pnValue) = 0;                  // 3
    virtual int IsAvailable() = 0;                                         // 0
    virtual int CreateContext(void** ppContext) = 0;                       // 3
    virtual int FreeContext(void* pContext) = 0;                           // 3
    virtual int LoadCertificate(void* pContext, const char* pszPath) = 0;  // 3
    virtual int LoadPrivateKey(void* pContext, const char* pszPath, const char* pszPass) = 0;
    // Clears *pbVerified; 3.
    virtual int GetPeerVerified(void* pContext, void* pSession, int nDepth, BYTE* pbVerified) = 0;
    // Empties the text; 3.
    virtual int GetPeerSubject(char* pszText, int nSize, void* pSession) = 0;
    // Zero *pnBits; 3.
    virtual int GetCipherInfo(void* pSession, char* pszName, int nSize, void* pReserved1,
                              void* pReserved2, void* pReserved3, int* pnBits) = 0;
    virtual int GetProtocolInfo(void* pSession, char* pszName, int nSize, void* pReserved1,
                                void* pReserved2, void* pReserved3, int* pnVersion) = 0;
    // Zero *pnState; 3.
    virtual int GetSessionState(void* pSession, void* pReserved1, void* pReserved2,
                                void* pReserved3, void* pReserved4, int* pnState) = 0;
    virtual int Renegotiate(void* pSession) = 0;                         // 3
    virtual int Shutdown(void* pSession) = 0;                            // 3
    virtual int SetSessionCache(void* pContext, int nSize) = 0;          // 3
    virtual int FlushSessionCache(void* pContext) = 0;                   // 3
    virtual int SetCipherList(void* pContext, const char* pszList) = 0;  // 3
    virtual int SetVerifyDepth(void* pContext, int nDepth) = 0;          // 3
    virtual int SetAlpn(void* pContext, const char* pszProtocols) = 0;   // 3
    virtual int SetServerName(void* pSession, const char* pszName) = 0;  // 3
    // "ssl not support" into the buffer; 0.
    virtual int GetLastErrorText(char* pszText, int nSize) = 0;
    // *pnCode 3 and the text; 0.
    virtual int GetLastError(int* pnCode, char* pszText, int nSize) = 0;
};

// The default provider: supports nothing.
class CSSLProviderAPI : public ISSLProviderAPI {
public:
    int GetVersion() override { return 0; }
    int Initialize(const char*) override { return kSslNotSupported; }
    int LoadTrustStore(const char*) override { return kSslNotSupported; }
    int GetFlags() override { return 0; }
    int SetOption(int, int) override { return kSslNotSupported; }
    int GetOption(int, int*) override { return kSslNotSupported; }
    int IsAvailable() override { return 0; }
    int CreateContext(void**) override { return kSslNotSupported; }
    int FreeContext(void*) override { return kSslNotSupported; }
    int LoadCertificate(void*, const char*) override { return kSslNotSupported; }
    int LoadPrivateKey(void*, const char*, const char*) override { return kSslNotSupported; }
    int GetPeerVerified(void*, void*, int, BYTE* pbVerified) override;
    int GetPeerSubject(char* pszText, int nSize, void*) override;
    int GetCipherInfo(void*, char*, int, void*, void*, void*, int* pnBits) override;
    int GetProtocolInfo(void*, char*, int, void*, void*, void*, int* pnVersion) override;
    int GetSessionState(void*, void*, void*, void*, void*, int* pnState) override;
    int Renegotiate(void*) override { return kSslNotSupported; }
    int Shutdown(void*) override { return kSslNotSupported; }
    int SetSessionCache(void*, int) override { return kSslNotSupported; }
    int FlushSessionCache(void*) override { return kSslNotSupported; }
    int SetCipherList(void*, const char*) override { return kSslNotSupported; }
    int SetVerifyDepth(void*, int) override { return kSslNotSupported; }
    int SetAlpn(void*, const char*) override { return kSslNotSupported; }
    int SetServerName(void*, const char*) override { return kSslNotSupported; }
    int GetLastErrorText(char* pszText, int nSize) override;
    int GetLastError(int* pnCode, char* pszText, int nSize) override;

    // Called when the model is made (both) and destroyed (the second).
    int OnModelCreated() { return 0; }
    int OnModelDestroyed() { return 0; }
};

// A working provider: the default answers of the provider interface, and
// the sessions it makes for connections of type 3.
class ISSLSessionProvider : public CSSLProviderAPI {
public:
    // A session for the site name (the host when empty); NULL with the text
    // (and *pbSystemFailure set for a failure of the system rather than of
    // the provider) when none can be made.
    virtual ISSLSession* NewSession(const char* pszSite, const char* pszHost, WORD nPort,
                                    BOOL* pbSystemFailure, char* pszText, int nTextSize) = 0;
};
