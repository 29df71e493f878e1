// The answers of a trading server taken apart. A message is the 16-byte
// answer head and the body as the peer decoded it; every length a server
// writes into an answer is checked against the bytes received before
// anything behind it is read, so that a short or lying answer gives an
// error code (TcErrors.h) and never a read outside the message.
//
// The views keep pointers into the caller's message; nothing is copied
// except where said. Pure functions, no lock.
#pragma once

#include "base/sys/Types.h"

class CIXCommon;

// Commands of the trading protocol.
constexpr WORD kTcCmdHeartBeat = 3001;
constexpr WORD kTcCmdServerInfo = 3002;
constexpr WORD kTcCmdKeyExchange = 3005;
constexpr WORD kTcCmdLogin = 3006;
constexpr WORD kTcCmdDictInfo = 3007;
constexpr WORD kTcCmdSimpCall = 3013;
constexpr WORD kTcCmdDictData = 3014;
constexpr WORD kTcCmdFuncCall = 4000;
constexpr WORD kTcCmdError = 4200;
constexpr WORD kTcCmdTagged = 4300;
constexpr WORD kTcCmdPushed = 4302;
constexpr WORD kTcCmdNotice = 4305;

constexpr DWORD kTcAnswerHeadSize = 16;
constexpr DWORD kTcMaxAnswerData = 65535;    // data set bytes of one answer
constexpr DWORD kTcMaxKeyMaterial = 516;     // session key bytes of 3005
constexpr DWORD kTcMaxDictLength = 1 << 24;  // a downloaded dictionary

// --- Answer head ----------------------------------------------------------

struct TcAnswerHead {
    BYTE cCoding;     // bit 4 compressed, bits 5-7 cipher kind
    DWORD dwTransID;  // of the request answered
    WORD wCommand;
    WORD wBodyLength;   // as sent; the decoded length once decoded
    WORD wPlainLength;  // before encoding
};
// False for fewer than 16 bytes.
bool TcReadAnswerHead(const BYTE* pMsg, DWORD dwLength, TcAnswerHead* pHead);

// --- Function, simple, login and raw call answers -------------------------

struct TcDataAnswer {
    DWORD dwStatus;   // login only: protocol flags in bits 1-8
    DWORD dwStartup;  // login only: the client's new start-up time
    int nReturnCode;  // negative: the server's interface failed
    BYTE* pData;      // the IX data set, dwLength bytes
    DWORD dwLength;
};
// Answers of 4000, 3013 and 3006 (by wCommand; any other is read as 4000).
// 0, or kTcCodeBadLength when the length field is missing, is 0 or above
// 65535, or reaches beyond the message.
int TcParseDataAnswer(BYTE* pMsg, DWORD dwLength, WORD wCommand, TcDataAnswer* pAnswer);

struct TcRawAnswer {
    DWORD dwReturnNo;
    BYTE* pData;
    DWORD dwLength;  // may be 0
};
// 0, or kTcCodeBadLength when the length field is missing or the data
// reaches beyond the message.
int TcParseRawAnswer(BYTE* pMsg, DWORD dwLength, TcRawAnswer* pAnswer);

// The error answer 4200: fields the message is too short for read as 0, the
// text is taken up to its NUL or the end of the message, cut to the buffer
// between two characters.
struct TcErrorAnswer {
    BYTE cFlags;
    DWORD dwCode;
};
void TcParseErrorAnswer(const BYTE* pMsg, DWORD dwLength, TcErrorAnswer* pAnswer, char* pszText,
                        int nTextSize);

// --- Key exchange, dictionary information and dictionary data -------------

struct TcSection {
    BYTE* pData;  // NULL when absent
    DWORD dwLength;
    bool Present() const { return pData != nullptr; }
};

struct TcKeyExchangeAnswer {
    BYTE* pKey;  // session key material, wKeyLength bytes
    WORD wKeyLength;
    TcSection dict0;  // section 15: login dictionary of function type 0
    TcSection dict1;  // section 18, or 36 with capability bit 11
};
// 0, or kTcCodeBadSections when K is above 516 or beyond the message, the
// length S is missing, the container reaches beyond the message or is not a
// valid container of exactly S bytes.
int TcParseKeyExchangeAnswer(BYTE* pMsg, DWORD dwLength, bool bCapBit11,
                             TcKeyExchangeAnswer* pAnswer);

struct TcDictInfoAnswer {
    DWORD dwValue16;  // the two server configuration values
    DWORD dwValue20;
    TcSection texts[3];  // sections 11, 12, 13
    TcSection configs;   // 16
    TcSection branch;    // 21
    bool bDictsFollow;   // 39
    TcSection dicts[4];  // 17-20, or 35-38 with capability bit 11
};
// 0, or kTcCodeBadSections as for the key exchange (S at 24, container at 28).
int TcParseDictInfoAnswer(BYTE* pMsg, DWORD dwLength, bool bCapBit11, TcDictInfoAnswer* pAnswer);

struct TcDictPiece {
    BYTE digest[16];
    DWORD dwTotal;
    DWORD dwOffset;
    DWORD dwLength;  // 0: the client's dictionary is current
    const BYTE* pData;
};
// 0, or kTcCodeDictCheck when the message is shorter than 44 bytes or the
// piece reaches beyond it.
int TcParseDictPiece(const BYTE* pMsg, DWORD dwLength, TcDictPiece* pPiece);

// A dictionary received in pieces: the first piece (offset 0) names digest
// and total, each later one must carry the same and start where the bytes
// so far end, and no piece may reach past the total (at most 16 MiB).
class CTcDictDownload {
public:
    CTcDictDownload() = default;
    ~CTcDictDownload() { Clear(); }
    CTcDictDownload(const CTcDictDownload&) = delete;
    CTcDictDownload& operator=(const CTcDictDownload&) = delete;

    // 0, or kTcCodeDictCheck (nothing taken) for a piece that does not
    // follow; kTcCodeNoTransaction when memory runs out. A piece of length
    // 0 is the caller's to handle and is refused here.
    int Add(const TcDictPiece& piece);
    bool IsComplete() const { return m_pData != nullptr && m_dwReceived == m_dwTotal; }
    DWORD GetReceived() const { return m_dwReceived; }
    const BYTE* GetData() const { return m_pData; }
    void Clear();

private:
    BYTE m_digest[16] = {};
    DWORD m_dwTotal = 0;
    DWORD m_dwReceived = 0;
    BYTE* m_pData = nullptr;  // m_dwTotal bytes once started
};

// --- Messages the server sends on its own -------------------------------

struct TcPushedAnswer {
    BYTE cFuncType;
    WORD wStructID;
    BYTE* pData;  // the IX data set
    DWORD dwLength;
};
// The job pushed by 4302: 0, or kTcCodeBadLength when the head or the block
// length is missing, the length is 0 or above 65535, or the block reaches
// beyond the message.
int TcParsePushedAnswer(BYTE* pMsg, DWORD dwLength, TcPushedAnswer* pAnswer);

// The notice 4305 for the model, fields in the order of its event.
struct TcNotice {
    BYTE cKind;
    ULONGLONG qwValue;
    DWORD dwValue1;
    WORD wValue2;
    DWORD dwValue3;
    DWORD dwValue4;
    DWORD dwValue5;
    WORD wValue6;
    WORD wValue7;
    char szText[13];
};
// False (to be dropped) for a body under 47 bytes.
bool TcParseNotice(const BYTE* pMsg, DWORD dwLength, TcNotice* pNotice);

enum TcTaggedResult {
    kTcTaggedDropped = -1,  // too short, or the tag area outside the body
    kTcTaggedIgnored = 0,   // no area, a malformed one, or not for the model
    kTcTaggedEvent = 1,     // the text (tag 0, or empty) is for the model
};
// The tagged message 4300.
TcTaggedResult TcParseTaggedMessage(BYTE* pMsg, DWORD dwLength, char* pszText, int nTextSize);

// --- Server information (3002) --------------------------------------------

struct TcServerInfo {
    DWORD dwInetIP;
    WORD wBranchID;
    char szServerName[11];  // always NUL-terminated
    BYTE cLookupMode;
    BYTE abSecurity[7];  // body bytes 18-24: mode byte 0, T0-T4, T7/T5/T6 bits
    BYTE cKeySizeIndex;
    BYTE cCipherType;
    BYTE cCipherMode;
    BYTE cSwitches;  // body byte 28
    BYTE cDigestType;
    WORD wCapFlags;  // body bytes 30-31
    DWORD dwValue2;
    DWORD dwSessionValue;
    BYTE* pTags;  // the tag area, dwTagsLength bytes
    DWORD dwTagsLength;
};
// The deciphered 3002 body: 0, or kTcCodeBadSections when it is under 44
// bytes or its tag area reaches beyond it. Whether the area is a valid
// container is the reader's to find (its tags then count as absent).
int TcParseServerInfo(BYTE* pBody, DWORD dwLength, TcServerInfo* pInfo);

// Splits the lookup endpoint of tag 3 ("host,port", else "host:port");
// false, with host and port empty, unless it splits into exactly two.
bool TcSplitLookupEndpoint(const char* pText, DWORD dwLength, char* pszHost, int nHostSize,
                           WORD* pwPort);

// --- Market rules ---------------------------------------------------------

constexpr DWORD kTcMarketRuleSize = 48;
constexpr DWORD kTcMarketPrefixOffset = 18;
constexpr DWORD kTcMarketPrefixSize = 8;  // NUL-padded, not always NUL-ended

// The record whose code prefix is the longest prefix of the code (the first
// among equally long ones), or NULL.
const BYTE* TcFindMarketRule(const BYTE* pRecords, DWORD dwCount, const char* pszCode);

// --- Log ------------------------------------------------------------------

// Fields whose values never reach the log: passwords and other secrets.
bool TcIsProtectedField(WORD wFieldID);
// Writes the data set's text to the engine log at the level, with every
// value of a protected field replaced by as many '*'.
void TcLogDataSet(int nLevel, CIXCommon* pDataSet);
