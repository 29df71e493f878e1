// A TLS provider for the session peer on OpenSSL's libssl. Its sessions
// work over memory buffers: the peer feeds them the bytes it received and
// takes the bytes to send, so everything still moves through the completion
// port and the peer's pump. Connections use TLS 1.2 or later and check the
// server's certificate chain against the trust store (the system's unless
// one is set) and its name (the peer's site name, else its host; an address
// literal is checked as an address). The checks are on unless switched off
// explicitly.
//
// A failed handshake or record gives the code 1000 plus the library's
// reason (an alert's reason as its alert number) and a text "SSLError=N"
// followed by the library's words, e.g. the reason a certificate was
// refused.
//
// Threads: the setters belong to the time before sessions are made;
// NewSession may then be called from any thread. A session is used by one
// thread at a time (the peer's lock).
#pragma once

#include "net/transport/skep/SSLProvider.h"

typedef struct ssl_ctx_st SSL_CTX;

constexpr int kTlsErrorBase = 1000;

class CTlsProvider : public ISSLSessionProvider {
public:
    CTlsProvider();
    ~CTlsProvider() override;
    CTlsProvider(const CTlsProvider&) = delete;
    CTlsProvider& operator=(const CTlsProvider&) = delete;

    // A PEM file of trusted certificates in place of the system's store
    // (NULL or "": the system's); FALSE when it cannot be read.
    BOOL SetTrustStore(const char* pszCaFile);
    // Switches the chain and name checks off (FALSE) or on (the default).
    void SetVerify(BOOL bVerify);
    BOOL GetVerify() const { return m_bVerify; }
    // Restricts the cipher suites (TLS 1.2 list and TLS 1.3 suites, in the
    // library's syntax); FALSE for a list the library refuses.
    BOOL SetCiphers(const char* pszList, const char* pszSuites);

    ISSLSession* NewSession(const char* pszSite, const char* pszHost, WORD nPort,
                            BOOL* pbSystemFailure, char* pszText, int nTextSize) override;

private:
    SSL_CTX* m_pCtx;  // owned; NULL when the library could not make one
    BOOL m_bVerify;
};
