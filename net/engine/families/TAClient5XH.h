// The client of trading over HTTP ("CT_5XH"): family 14000, kind 14. Every
// request is one HTTP/1.1 POST whose body starts with a 20-byte binary
// header (transaction id, the server's session id, the separator); bodies
// behind it are triple-DES enciphered with the connection's key, first the
// family's key text (PacketKey.h), after the key exchange the session key.
//
// The connection jobs (open, heartbeat) use the client's hooks; the touch,
// key exchange and trading calls are the jobs of TA5XHJobs.h. Settings are
// read and written under the client's state lock; the session id is one
// atomic value, written by trading-call answers and read by every request.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "net/engine/base/TAClient.h"

class CSkepCliModel;

class CTAIdentity5XH : public CTAIdentity {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentity5XH();
    ~CTAIdentity5XH() override;
};

// A "K|code|rest" answer text as the family's readers see it.
struct TA5xhText {
    int nRead = 0;  // values read, as a scan pattern counts them
    char chKind = 0;
    int nCode = 0;
    std::string strRest;  // behind the second separator, cut to its limit
};

// The parameters of a key-parameter (touch) answer.
struct TA5xhTouch {
    char chKind = 0;
    int nCode = 0;
    UINT nType = 0;      // key size, bits or index
    UINT nSpki = 0;      // key type
    std::string strKey;  // "pkey", URL- and Base64-encoded, at most 4095 characters
};

class CTAClient5XH : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClient5XH();
    ~CTAClient5XH() override;
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentity5XH); }

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;

    SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) override;
    void LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) override;
    SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer* pPeer) override;
    void HeartBeatAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer) override;
    // No close request: the connection just ends.
    SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer*) override { return nullptr; }
    void CloseAnswerParser(CTAPeer*, SKEP_MSG*) override {}
    // The session id returns to 0 with the connection.
    void ResetConnection() override;

    uint64_t GetSessionID() const { return m_nSessionID.load(); }
    void SetSessionID(uint64_t n) { m_nSessionID.store(n); }
    char GetSeparator();

    // A request transaction on the peer: the HTTP head for the path, the
    // binary header, then the body bytes. nReserve bytes must stay free
    // behind it. Null (nothing left behind) when the head is empty or it does
    // not fit.
    SKEP_TRANSACTION* BuildRequest(CTAPeer* pPeer, DWORD nValue, WORD wCommand, int nBufferClass,
                                   const char* pszPath, const BYTE* pBody, DWORD nBody,
                                   DWORD nReserve);
    // The HTTP head of a request into the buffer (snprintf's result): an
    // IPv6 host text in brackets, "Keep-Alive" or "Close".
    static int FormatHead(char* pszBuffer, DWORD nCapacity, const char* pszPath,
                          const char* pszHost, WORD wPort, bool bKeepAlive, DWORD nContent);
    // The trading call's query text: "FUNCTYPE=..&FUNCID=..&BRANCHID=..",
    // the address texts and a closing "&"; empty when it cannot be made.
    std::string BuildQuery(WORD wFuncType, WORD wFuncID);

    // Installs the server's key of a touch answer on the peer: session
    // parameters of the key type and size, the decoded key checked against
    // the pin when there is one. False (nothing installed) when the key
    // does not decode or another key than the pinned one came.
    enum KeyResult { kKeyOk, kKeyUndecodable, kKeyPinMismatch };
    KeyResult SetServerKey(CTAPeer* pPeer, UINT nSpki, UINT nType, const std::string& key);
    // The key-exchange text "skey=...": the client's pair installed on the
    // peer, its public blob Base64-encoded, enciphered with the server's
    // key, Base64- and URL-encoded. False when a step fails.
    bool BuildSessionKeyRequest(CTAPeer* pPeer, CSkepCliModel* pModel, std::string* pText);
    // Deciphers the session key of a key-exchange answer and keys the
    // peer's cipher with it; false (peer unchanged) when it does not decode.
    bool SetSessionKey(CTAPeer* pPeer, const std::string& key);

    // The readers of the family's answers, on the bytes given (no terminator
    // needed, nothing read past them). The text of an answer starts behind
    // its 20-byte header.
    //
    // "%c<sep>%d<sep>now=%d&max=%d" as a scan counts it; *pnNow and *pnMax
    // are read when it gives 4.
    static int ScanLoad(const char* p, size_t n, char chSep, char* pchKind, int* pnCode, int* pnNow,
                        int* pnMax);
    // Kind, code and the rest of the text behind the second separator (cut
    // to nMaxRest bytes, blanks kept; it ends at a NUL).
    static TA5xhText ScanText(const char* p, size_t n, char chSep, size_t nMaxRest);
    // Kind and code through '|' fields and the '&' parameters of a touch
    // answer's text; false when the text holds no second '|'.
    static bool ReadTouchText(const char* p, size_t n, TA5xhTouch* pTouch);
    // The load answer's body into the attempt, as the parser does after it
    // keyed the peer (bBalance: the engine asks for the load).
    static void ReadLoadAnswer(const BYTE* pBody, DWORD nBody, char chSep, bool bBalance,
                               TAConnectAttempt* pAttempt);
    // The heartbeat answer's body: true when good; else the code and text
    // its failure report carries.
    static bool ReadHeartBeatAnswer(const BYTE* pBody, DWORD nBody, int* pnCode,
                                    std::string* pText);

    static constexpr DWORD kHeader = 20;
    static constexpr size_t kMaxAnswer = 4096;
    static constexpr size_t kErrorText = 1023;

private:
    // The pin in force: the client's own, else its cluster's; false for none.
    bool GetPin(BYTE abPin[16]);
    bool SSLBalanceOn();

    std::atomic<uint64_t> m_nSessionID{0};
    // Guarded by the state lock.
    int m_nBranchID = 1;
    std::string m_strReqIP;
    std::string m_strReqMAC;
    char m_chSeparator = '|';
    std::string m_strPin;  // 32 hex digits or empty
};
