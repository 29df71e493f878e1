/*
 * Keeps passwords as serialized data sets, one for each client identifier, and encodes texts with
 * Blowfish under a key text shared by the process. Callers come in through the option names:
 * "TradeCrypto" stores a data set in SetOptV and reads its password back in GetOpt, while
 * "BlowfishCrypto" encodes a text. The key text has its own lock, g_keyLock, apart from the
 * service's m_lock, so encoding does not wait for work on the password map. Both locks are held
 * just long enough to copy or exchange data, with parsing and enciphering done outside them.
 */
#include "SessionManager/CryptoService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SessionManager/JobFields.h"
#include "SessionManager/ServiceTexts.h"
#include "SessionManager/XLog.h"
#include "base/clib/Base64.h"
#include "base/sys/Lock.h"
#include "base/sys/ThreadSafety.h"
#include "crypto/symmetric/Blowfish.h"
#include "data/ix/IXCommon.h"

namespace qim::mobile {

namespace {

// The shipped key text; texts encoded earlier rely on it.
constexpr char kDefaultBlowfishKeyText[] = "qv!{^7%k2re]tm!ws--{";
// Room for 259 characters and the closing zero; a longer key text is cut. BlowfishEncodeKeyed uses
// a buffer of the same size, so the key is not cut a second time there.
constexpr int kKeyTextSize = 260;

CMutex g_keyLock;
char g_szKeyText[kKeyTextSize] GUARDED_BY(g_keyLock) = "";  // empty: the default
// This flag, and not the content of g_szKeyText, decides which key text applies.
bool g_bKeySet GUARDED_BY(g_keyLock) = false;

const ServiceClassRecord g_cryptoServiceRecord = {"CCryptoService", "CryptoSvr",
                                                  &CreateServiceOf<CCryptoService>};

}  // namespace

// The writes go through a volatile pointer because a plain fill of memory that is about to be
// released may be dropped as having no effect. The length stays as it was; the caller clears or
// exchanges the text afterwards.
void WipeText(std::string& str) {
    volatile char* p = str.data();
    for (size_t i = 0; i < str.size(); ++i)
        p[i] = 0;
}

void CryptoSetBlowfishKeyText(const char* pszText) {
    CMutexLock lock(g_keyLock);
    // Zeroing the whole buffer removes the tail of a longer earlier key, and with the copy limited
    // to one byte less than the buffer it also guarantees the closing zero.
    std::memset(g_szKeyText, 0, sizeof(g_szKeyText));
    g_bKeySet = pszText != nullptr;
    if (pszText != nullptr) std::strncpy(g_szKeyText, pszText, sizeof(g_szKeyText) - 1);
}

int CryptoGetBlowfishKeyText(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return 0;
    CMutexLock lock(g_keyLock);
    const char* pszKey = g_bKeySet ? g_szKeyText : kDefaultBlowfishKeyText;
    // One byte is kept for the closing zero: a buffer of 5 receives at most 4 characters, and the
    // returned length is that of the cut text.
    int nLength = static_cast<int>(strnlen(pszKey, static_cast<size_t>(nSize) - 1));
    std::memcpy(pszBuffer, pszKey, static_cast<size_t>(nLength));
    pszBuffer[nLength] = 0;
    return nLength;
}

// "abc" becomes "abc_end", 7 characters, so n is 8, giving 16 hex digits or 12 Base64 characters.
// "abcd" becomes 8 characters and n is 16, giving 32 hex digits or 24 Base64 characters.
std::string BlowfishEncodeKeyed(const char* pszText, bool bHex) {
    constexpr int kTextBuffer = 1024;
    char szKey[kKeyTextSize];
    int nKey = CryptoGetBlowfishKeyText(szKey, sizeof(szKey));
    CBlowfish cipher(szKey, nKey);
    std::memset(szKey, 0, sizeof(szKey));

    // Zeroed in advance, because the bytes between the end of the text and n are enciphered too
    // and must be the same on each call for equal texts to give equal codes.
    unsigned char buffer[kTextBuffer] = {};
    std::snprintf(reinterpret_cast<char*>(buffer), sizeof(buffer), "%s_end",
                  pszText != nullptr ? pszText : "");
    const int nText = static_cast<int>(std::strlen(reinterpret_cast<char*>(buffer)));
    const int n = nText / 8 * 8 + 8;  // at most 1024
    cipher.Encrypt(buffer, n);

    // Sized from n, so that every length encodes.
    std::string strOut;
    if (bHex) {
        static const char kDigits[] = "0123456789ABCDEF";
        strOut.resize(static_cast<size_t>(2 * n));
        for (int i = 0; i < n; ++i) {
            strOut[2 * i] = kDigits[buffer[i] >> 4];
            strOut[2 * i + 1] = kDigits[buffer[i] & 15];
        }
    } else {
        std::vector<char> encoded(static_cast<size_t>(4 * ((n + 2) / 3) + 1), '\0');
        int nLength = clibBase64Encode(buffer, n, encoded.data(), static_cast<int>(encoded.size()));
        if (nLength > 0) strOut.assign(encoded.data(), static_cast<size_t>(nLength));
    }
    std::memset(buffer, 0, sizeof(buffer));
    return strOut;
}

CCryptoService::CCryptoService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "CryptoSvr", kServiceHookFirst), m_nKeyNo(0) {
    clibInitCriticalSection(TRUE, &m_lock);
}

// The texts are overwritten before the map releases their memory. The inner block ends the lock
// before the critical section is deleted, as it must not be held or used from then on.
CCryptoService::~CCryptoService() {
    {
        CAutoLock lock(&m_lock);
        for (auto& [strID, strSet] : m_mapPasswords)
            WipeText(strSet);
        m_mapPasswords.clear();
    }
    DeleteCriticalSection(&m_lock);
}

const ServiceClassRecord* CCryptoService::GetClassRecord() {
    return &g_cryptoServiceRecord;
}

// Builds the complete data set outside the lock and exchanges it in one step, so a reader finds
// either the old password or the new one. Each of the three writes must succeed, or the entry
// stays as it was. A null password is stored as an empty one.
void CCryptoService::StorePassword(const char* pszClientID, const char* pszPassword) {
    if (pszClientID == nullptr) return;
    if (pszPassword == nullptr) pszPassword = "";
    // Sized from the texts: a long password must not leave its name with an
    // empty entry in place of the one it had.
    std::vector<char> request(512 + 4 * (std::strlen(pszClientID) + std::strlen(pszPassword)));
    CIXCommon writer;
    writer.CreateStructToNodeWrite("TradeCrypto", request.data(),
                                   static_cast<DWORD>(request.size()));
    writer.ModifyPkgOpt(kPkgOptNode, 0);
    writer.InitBuffer();
    bool bID = writer.SetItemValue("ClientID", pszClientID);
    CORE_VERIFY_TEXT(bID, "IXReq.SetItemValue(\"ClientID\")");
    bool bPwd = writer.SetItemValue("PWD", pszPassword, true);
    CORE_VERIFY_TEXT(bPwd, "IXReq.SetItemValue(\"PWD\")");
    writer.AddEOL();
    bool bEOR = writer.SetEOR();
    CORE_VERIFY_TEXT(bEOR, "IXReq.SetEOR()");
    std::string strSet;
    if (bID && bPwd && bEOR) strSet.assign(writer.GetBufferPtr(), writer.GetDataLength());
    std::fill(request.begin(), request.end(), '\0');
    if (strSet.empty()) return;  // the stored password stays

    CAutoLock lock(&m_lock);
    auto it = m_mapPasswords.find(pszClientID);
    if (it != m_mapPasswords.end()) {
        // The old bytes are zeroed before the swap, so the local text that takes them over
        // releases nothing but zeros.
        WipeText(it->second);
        it->second.swap(strSet);
    } else {
        m_mapPasswords.emplace(pszClientID, std::move(strSet));
    }
}

// Returns 1 for a null or unknown client and 0 once an entry exists, even if its PWD item cannot
// be read; the buffer then holds an empty text. The data set is copied under the lock and parsed
// outside it.
int CCryptoService::ReadPassword(const char* pszClientID, int nType, char* pszBuffer, int nSize) {
    if (pszClientID == nullptr) return 1;
    std::vector<char> text;
    {
        CAutoLock lock(&m_lock);
        auto it = m_mapPasswords.find(pszClientID);
        if (it == m_mapPasswords.end()) return 1;
        text.assign(it->second.begin(), it->second.end());
    }
    // The extra zero closes the text for the parser and is left out of the length passed to it,
    // hence size() - 1 below.
    text.push_back('\0');
    if (pszBuffer != nullptr && nSize > 0) {
        CIXCommon answer;
        answer.CreateStructToHostRead("TradeCrypto", text.data(),
                                      static_cast<DWORD>(text.size() - 1));
        answer.ModifyPkgOpt(kPkgOptNode, 0);
        answer.InitBuffer();
        char* pszValue =
            answer.GetItemValueFromKey("PWD", pszBuffer, static_cast<WORD>(nSize), nType == 1);
        CORE_VERIFY_TEXT(pszValue != nullptr, "IXAns.GetItemValueFromKey(\"PWD\")");
        if (pszValue == nullptr) pszBuffer[0] = 0;
    }
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    return 0;
}

int CCryptoService::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "TradeCrypto") == 0) {
        const char* pszClientID = va_arg(args, const char*);
        const char* pszPassword = va_arg(args, const char*);
        StorePassword(pszClientID, pszPassword);
        return 0;
    }
    if (std::strcmp(pszKey, "BlowfishKey") == 0) {
        int nKeyNo = va_arg(args, int);
        CAutoLock lock(&m_lock);
        m_nKeyNo = nKeyNo;
        return 0;
    }
    if (std::strcmp(pszKey, "OtherCrypto") == 0) return 0;
    return CDataServiceBase::SetOptV(pszKey, args);
}

// The arguments are read by type and order, so callers must pass client, type, buffer, size for
// "TradeCrypto" and text, hex flag, buffer, size for "BlowfishCrypto". The result is nonzero just
// when ReadPassword finds no entry.
int CCryptoService::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 0;
    va_list args;
    va_start(args, pszKey);
    int nResult = 0;
    if (std::strcmp(pszKey, "TradeCrypto") == 0) {
        const char* pszClientID = va_arg(args, const char*);
        int nType = va_arg(args, int);
        char* pszBuffer = va_arg(args, char*);
        int nSize = va_arg(args, int);
        nResult = ReadPassword(pszClientID, nType, pszBuffer, nSize);
    } else if (std::strcmp(pszKey, "BlowfishCrypto") == 0) {
        const char* pszText = va_arg(args, const char*);
        int nHex = va_arg(args, int);
        char* pszOut = va_arg(args, char*);
        int nOutSize = va_arg(args, int);
        if (pszOut != nullptr && nOutSize > 0) {
            std::string strCode = BlowfishEncodeKeyed(pszText, nHex != 0);
            // The code is cut to the caller's buffer: "abc" in hex has 16 digits, and a buffer of
            // 10 receives 9 of them and the closing zero.
            size_t n = std::min(strCode.size(), static_cast<size_t>(nOutSize) - 1);
            std::memcpy(pszOut, strCode.data(), n);
            pszOut[n] = 0;
        }
    } else if (std::strcmp(pszKey, "OtherCrypto") != 0) {
        XLOG(XLOG_NOTICE, 0, kMsgNoKey, pszKey);
    }
    va_end(args);
    return nResult;
}

}  // namespace qim::mobile
