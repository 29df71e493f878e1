#include "net/transport/skep/SkepTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstring>

#include "base/clib/IpAddr.h"
#include "base/clib/SafeFormat.h"

namespace {

constexpr int kErrorTextSize = 256;
constexpr int kAlertReasonOffset = 1000;  // reasons of received alerts

// One connection's TLS state over two memory buffers.
class CTlsSession final : public ISSLSession {
public:
    explicit CTlsSession(SSL* pSsl) : m_pSsl(pSsl), m_nCode(0), m_szText{} {
        m_pIn = BIO_new(BIO_s_mem());
        m_pOut = BIO_new(BIO_s_mem());
        if (m_pIn != nullptr && m_pOut != nullptr) {
            // A drained input buffer means "wait for more", not the end.
            BIO_set_mem_eof_return(m_pIn, -1);
            SSL_set_bio(m_pSsl, m_pIn, m_pOut);  // the session owns both now
        }
    }
    ~CTlsSession() {
        if (m_pIn != nullptr && m_pOut != nullptr) {
            SSL_free(m_pSsl);
            return;
        }
        BIO_free(m_pIn);
        BIO_free(m_pOut);
        SSL_free(m_pSsl);
    }
    bool IsValid() const { return m_pIn != nullptr && m_pOut != nullptr; }

    BOOL Step(BOOL, BOOL) override {
        if (m_nCode != 0) return FALSE;
        if (SSL_is_init_finished(m_pSsl)) return TRUE;
        ERR_clear_error();
        int n = SSL_do_handshake(m_pSsl);
        return n == 1 || IsWaiting(n) ? TRUE : FALSE;
    }
    BOOL GetErrorState(int* pnCode, char* pszText, int nSize) override {
        if (m_nCode == 0) return TRUE;
        Report(pnCode, pszText, nSize);
        return FALSE;
    }
    int Control(int nOption, void*, void* pOut) override {
        if (nOption == kSslControlPendingOutput && pOut != nullptr) {
            *static_cast<DWORD*>(pOut) = static_cast<DWORD>(BIO_ctrl_pending(m_pOut));
            return 1;
        }
        return 0;
    }
    BOOL Write(const BYTE* pData, DWORD nLength, DWORD* pnConsumed, int* pnCode, char* pszText,
               int nSize) override {
        *pnConsumed = 0;
        if (m_nCode != 0) return Report(pnCode, pszText, nSize);
        if (nLength == 0) return TRUE;
        ERR_clear_error();
        size_t nWritten = 0;
        int n = SSL_write_ex(m_pSsl, pData, nLength, &nWritten);
        if (n == 1) {
            *pnConsumed = static_cast<DWORD>(nWritten);
            return TRUE;
        }
        return IsWaiting(n) ? TRUE : Report(pnCode, pszText, nSize);
    }
    BOOL ReadPlain(BYTE* pBuffer, DWORD* pnLength, int* pnCode, char* pszText, int nSize) override {
        DWORD nRoom = *pnLength;
        *pnLength = 0;
        if (m_nCode != 0) return Report(pnCode, pszText, nSize);
        while (*pnLength < nRoom) {
            ERR_clear_error();
            size_t nRead = 0;
            int n = SSL_read_ex(m_pSsl, pBuffer + *pnLength, nRoom - *pnLength, &nRead);
            if (n == 1) {
                *pnLength += static_cast<DWORD>(nRead);
                continue;
            }
            int nError = SSL_get_error(m_pSsl, n);
            // The server's orderly end: the socket's end follows.
            if (nError == SSL_ERROR_ZERO_RETURN) return TRUE;
            return IsWaiting(n) ? TRUE : Report(pnCode, pszText, nSize);
        }
        return TRUE;
    }
    BOOL Feed(const BYTE* pData, DWORD nLength, DWORD* pnConsumed, int* pnCode, char* pszText,
              int nSize) override {
        *pnConsumed = 0;
        if (m_nCode != 0) return Report(pnCode, pszText, nSize);
        if (nLength == 0) return TRUE;
        int n = BIO_write(m_pIn, pData, static_cast<int>(nLength));
        if (n <= 0) {
            Fail(0, "out of memory");
            return Report(pnCode, pszText, nSize);
        }
        *pnConsumed = static_cast<DWORD>(n);
        return TRUE;
    }
    BOOL TakeOutput(BYTE* pBuffer, DWORD* pnLength, int*, char*, int) override {
        DWORD nRoom = *pnLength;
        *pnLength = 0;
        if (nRoom == 0 || BIO_ctrl_pending(m_pOut) == 0) return TRUE;
        int n = BIO_read(m_pOut, pBuffer, static_cast<int>(nRoom));
        if (n > 0) *pnLength = static_cast<DWORD>(n);
        return TRUE;
    }
    void Release(void*) override { delete this; }

private:
    // TRUE when the call only waits for more bytes; otherwise records the
    // failure and returns FALSE.
    bool IsWaiting(int nResult) {
        int nError = SSL_get_error(m_pSsl, nResult);
        if (nError == SSL_ERROR_WANT_READ || nError == SSL_ERROR_WANT_WRITE) return true;
        unsigned long nErr = ERR_peek_last_error();
        int nReason = nErr != 0 ? ERR_GET_REASON(nErr) : 0;
        if (nReason >= kAlertReasonOffset) nReason -= kAlertReasonOffset;
        char szWhat[kErrorTextSize];
        if (nErr == 0) {
            clibSafeSprintf(
                szWhat, sizeof(szWhat), "%s",
                nError == SSL_ERROR_SYSCALL ? "unexpected end of the connection" : "failure");
        } else {
            ERR_error_string_n(nErr, szWhat, sizeof(szWhat));
        }
        long nVerify = SSL_get_verify_result(m_pSsl);
        if (nVerify != X509_V_OK) {
            clibSafeCatPrintf(szWhat, sizeof(szWhat), " (%s)",
                              X509_verify_cert_error_string(nVerify));
        }
        Fail(nReason, szWhat);
        ERR_clear_error();
        return false;
    }
    void Fail(int nReason, const char* pszWhat) {
        m_nCode = kTlsErrorBase + nReason % kAlertReasonOffset;
        clibSafeSprintf(m_szText, sizeof(m_szText), "SSLError=%d %s", nReason, pszWhat);
    }
    BOOL Report(int* pnCode, char* pszText, int nSize) {
        if (pnCode != nullptr) *pnCode = m_nCode;
        if (pszText != nullptr && nSize > 0) clibSafeSprintf(pszText, nSize, "%s", m_szText);
        return FALSE;
    }

    SSL* m_pSsl;
    BIO* m_pIn;   // received bytes, owned through m_pSsl
    BIO* m_pOut;  // bytes to send, owned through m_pSsl
    int m_nCode;  // 0 while no failure happened
    char m_szText[kErrorTextSize];
};

}  // namespace

CTlsProvider::CTlsProvider() : m_pCtx(SSL_CTX_new(TLS_client_method())), m_bVerify(TRUE) {
    if (m_pCtx == nullptr) return;
    SSL_CTX_set_min_proto_version(m_pCtx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(m_pCtx);
    SSL_CTX_set_verify(m_pCtx, SSL_VERIFY_PEER, nullptr);
}

CTlsProvider::~CTlsProvider() {
    SSL_CTX_free(m_pCtx);
}

BOOL CTlsProvider::SetTrustStore(const char* pszCaFile) {
    if (m_pCtx == nullptr) return FALSE;
    X509_STORE* pStore = X509_STORE_new();
    if (pStore == nullptr) return FALSE;
    BOOL bOk = pszCaFile == nullptr || pszCaFile[0] == '\0'
                   ? X509_STORE_set_default_paths(pStore)
                   : X509_STORE_load_file(pStore, pszCaFile);
    if (!bOk) {
        X509_STORE_free(pStore);
        ERR_clear_error();
        return FALSE;
    }
    SSL_CTX_set_cert_store(m_pCtx, pStore);  // the context owns it now
    return TRUE;
}

void CTlsProvider::SetVerify(BOOL bVerify) {
    m_bVerify = bVerify;
    if (m_pCtx != nullptr)
        SSL_CTX_set_verify(m_pCtx, bVerify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
}

BOOL CTlsProvider::SetCiphers(const char* pszList, const char* pszSuites) {
    if (m_pCtx == nullptr) return FALSE;
    BOOL bOk = TRUE;
    if (pszList != nullptr) bOk = SSL_CTX_set_cipher_list(m_pCtx, pszList) == 1;
    if (bOk && pszSuites != nullptr) bOk = SSL_CTX_set_ciphersuites(m_pCtx, pszSuites) == 1;
    ERR_clear_error();
    return bOk;
}

ISSLSession* CTlsProvider::NewSession(const char* pszSite, const char* pszHost, WORD,
                                      BOOL* pbSystemFailure, char* pszText, int nTextSize) {
    if (pbSystemFailure != nullptr) *pbSystemFailure = FALSE;
    const char* pszName = pszSite != nullptr && pszSite[0] != '\0' ? pszSite : pszHost;
    if (pszName == nullptr) pszName = "";
    SSL* pSsl = m_pCtx != nullptr ? SSL_new(m_pCtx) : nullptr;
    if (pSsl == nullptr) {
        if (pbSystemFailure != nullptr) *pbSystemFailure = TRUE;
        if (pszText != nullptr) clibSafeSprintf(pszText, nTextSize, "SSLError=0 no TLS context");
        ERR_clear_error();
        return nullptr;
    }
    SSL_set_connect_state(pSsl);
    bool bAddress = clibIsIPv6Str(pszName) || clibStrToIPv4(pszName) != 0;
    bool bOk = true;
    if (bAddress) {
        if (m_bVerify) bOk = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(pSsl), pszName) == 1;
    } else {
        bOk = SSL_set_tlsext_host_name(pSsl, pszName) == 1;
        if (bOk && m_bVerify) bOk = SSL_set1_host(pSsl, pszName) == 1;
    }
    CTlsSession* pSession = bOk ? new CTlsSession(pSsl) : nullptr;
    if (pSession == nullptr || !pSession->IsValid()) {
        if (pSession != nullptr) {
            delete pSession;
        } else {
            SSL_free(pSsl);
        }
        if (pszText != nullptr) {
            clibSafeSprintf(pszText, nTextSize, "SSLError=0 the name %s cannot be checked",
                            pszName);
        }
        ERR_clear_error();
        return nullptr;
    }
    return pSession;
}
