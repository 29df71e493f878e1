#include "SessionManager/DataService_Util.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "SessionManager/AppInfo.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "base/clib/Base64.h"
#include "base/clib/PathCanon.h"
#include "base/sys/Lock.h"
#include "crypto/symmetric/Blowfish.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"

namespace qim::mobile {

namespace {

constexpr UINT kCodePage = 936;
constexpr DWORD kRequestPkgOpt = 0x200;

constexpr char kMsgNoKey[] = "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s";  // 不支持Key-->%s
constexpr char kMsgCfgNotFound[] =
    "\xc5\xe4\xd6\xc3\xb2\xe9\xd5\xd2\xca\xa7\xb0\xdc"
    "(RelativeName=%s)";  // 配置查找失败(RelativeName=%s)

// ---- The Blowfish key setting ---------------------------------------------

// The shipped key text; texts encoded earlier rely on it.
constexpr char kDefaultBlowfishKeyText[] = "qv!{^7%k2re]tm!ws--{";
constexpr int kKeyTextSize = 260;

std::mutex g_keyLock;
char g_szKeyText[kKeyTextSize] = "";  // guarded by g_keyLock; empty: the default
bool g_bKeySet = false;               // guarded by g_keyLock

// ---- Helpers ----------------------------------------------------------------

// Holds one reference to a JSON node for a scope.
class CJsonRef {
public:
    explicit CJsonRef(JsonNode* h) : m_h(h) {}
    ~CJsonRef() { JsonRelease(m_h); }
    CJsonRef(const CJsonRef&) = delete;
    CJsonRef& operator=(const CJsonRef&) = delete;
    JsonNode* Get() const { return m_h; }

private:
    JsonNode* m_h;
};

bool IsPresent(JsonNode* h) {
    return h != nullptr && JsonGetType(h) != JT_NULL;
}

TClibStr MemberText(JsonNode* hRoot, const char* pszName) {
    CJsonRef h(JsonGetChild(hRoot, pszName, FALSE));
    TClibStr str;
    if (IsPresent(h.Get())) JsonGetTextInto(h.Get(), str);
    return str;
}

// The canonical form of an absolute path; empty when it has none.
std::string Canonical(const char* pszPath) {
    std::vector<char> buffer(std::strlen(pszPath) + 2, '\0');
    if (!clibCanonicalizePath(pszPath, buffer.data(), static_cast<int>(buffer.size()), FALSE))
        return std::string();
    return std::string(buffer.data());
}

}  // namespace

bool IsPathBelow(const char* pszPath, const char* pszFolder) {
    if (pszPath == nullptr || pszFolder == nullptr || pszPath[0] != '/' || pszFolder[0] != '/')
        return false;
    std::string strPath = Canonical(pszPath);
    std::string strFolder = Canonical(pszFolder);
    if (strPath.empty() || strFolder.empty()) return false;
    if (strFolder.back() != '/') strFolder += '/';
    return strPath.size() > strFolder.size() &&
           strPath.compare(0, strFolder.size(), strFolder) == 0;
}

void WipeText(std::string& str) {
    volatile char* p = str.data();
    for (size_t i = 0; i < str.size(); ++i)
        p[i] = 0;
}

void CryptoSetBlowfishKeyText(const char* pszText) {
    std::lock_guard<std::mutex> lock(g_keyLock);
    std::memset(g_szKeyText, 0, sizeof(g_szKeyText));
    g_bKeySet = pszText != nullptr;
    if (pszText != nullptr) std::strncpy(g_szKeyText, pszText, sizeof(g_szKeyText) - 1);
}

int CryptoGetBlowfishKeyText(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return 0;
    std::lock_guard<std::mutex> lock(g_keyLock);
    const char* pszKey = g_bKeySet ? g_szKeyText : kDefaultBlowfishKeyText;
    int nLength = static_cast<int>(strnlen(pszKey, static_cast<size_t>(nSize) - 1));
    std::memcpy(pszBuffer, pszKey, static_cast<size_t>(nLength));
    pszBuffer[nLength] = 0;
    return nLength;
}

std::string BlowfishEncodeKeyed(const char* pszText, bool bHex) {
    constexpr int kTextBuffer = 1024;
    char szKey[kKeyTextSize];
    int nKey = CryptoGetBlowfishKeyText(szKey, sizeof(szKey));
    CBlowfish cipher(szKey, nKey);
    std::memset(szKey, 0, sizeof(szKey));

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

// ---- CCfgService ------------------------------------------------------------

namespace {

IDataService* CreateCfgService(IMBClient* pClient, IAppCore* pAppCore) {
    return new CCfgService(pClient, pAppCore);
}

IDataService* CreateCryptoService(IMBClient* pClient, IAppCore* pAppCore) {
    return new CCryptoService(pClient, pAppCore);
}

const ServiceClassRecord g_cfgServiceRecord = {"CCfgService", "CfgService", CreateCfgService};
const ServiceClassRecord g_cryptoServiceRecord = {"CCryptoService", "CryptoSvr",
                                                  CreateCryptoService};

}  // namespace

CCfgService::CCfgService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "CfgService", kServiceHookFirst) {}

const ServiceClassRecord* CCfgService::GetClassRecord() {
    return &g_cfgServiceRecord;
}

ILocalCfg* CCfgService::OpenUserSetCfg() {
    IAppCore* pCore = GetAppCore();
    IAppInfo* pInfo = pCore != nullptr ? pCore->GetAppInfo() : nullptr;
    ILocalCfg* pCfg = nullptr;
    if (pInfo != nullptr) {
        TClibStr strUser = pInfo->GetUserPath();
        pCfg = pCore->OpenCfg("UserSetCfg.json", CfgType_Json, strUser.Str(), FALSE);
    }
    ILocalCfg* thepDataCfg = pCfg;
    CORE_VERIFY(thepDataCfg != NULL);
    return pCfg;
}

int CCfgService::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "SetUserCfg") == 0) {
        const char* pszSection = va_arg(args, const char*);
        const char* pszKey2 = va_arg(args, const char*);
        const char* pszValue = va_arg(args, const char*);
        const char* pszRoot = va_arg(args, const char*);
        ILocalCfg* pCfg = OpenUserSetCfg();
        if (pCfg != nullptr) {
            TClibStr strSection;
            strSection.Format("%s/%s", pszRoot != nullptr ? pszRoot : "",
                              pszSection != nullptr ? pszSection : "");
            pCfg->SetString(strSection.Str(), pszKey2, pszValue, -1, TRUE);
        }
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CCfgService::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr) return 1;
    va_list args;
    va_start(args, pszKey);
    int nResult = 1;
    if (std::strcmp(pszKey, "GetUserCfg") == 0) {
        const char* pszSection = va_arg(args, const char*);
        const char* pszKey2 = va_arg(args, const char*);
        const char* pszDefault = va_arg(args, const char*);
        char* pszBuffer = va_arg(args, char*);
        WORD nSize = static_cast<WORD>(va_arg(args, int));
        const char* pszRoot = va_arg(args, const char*);
        ILocalCfg* pCfg = OpenUserSetCfg();
        if (pCfg != nullptr) {
            TClibStr strSection;
            strSection.Format("%s/%s", pszRoot != nullptr ? pszRoot : "",
                              pszSection != nullptr ? pszSection : "");
            pCfg->GetStringDef(strSection.Str(), pszKey2, pszDefault, pszBuffer, nSize, -1, FALSE);
        }
        nResult = 0;
    } else if (std::strcmp(pszKey, "CfgData") == 0) {
        const char* pszRequest = va_arg(args, const char*);
        int nLength = va_arg(args, int);
        char* pszBuffer = va_arg(args, char*);
        WORD nSize = static_cast<WORD>(va_arg(args, int));
        nResult = CfgData(pszRequest, nLength, pszBuffer, nSize);
    } else {
        XLOG(XLOG_WARN, 0, kMsgNoKey, pszKey);
    }
    va_end(args);
    return nResult;
}

int CCfgService::CfgData(const char* pszRequest, int nLength, char* pszBuffer, WORD nSize) {
    if (pszRequest == nullptr || nLength <= 0) return 0;
    CJsonRef root(JsonParseBuffer(pszRequest, nLength, kCodePage, kCodePage));
    if (!IsPresent(root.Get())) return 0;
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return 0;

    CJsonRef hType(JsonGetChild(root.Get(), "CfgType", FALSE));
    const int nType = JsonAsInteger(hType.Get());
    TClibStr strQIMID = MemberText(root.Get(), "QIMID");
    TClibStr strOper = MemberText(root.Get(), "OperActive");
    TClibStr strName = MemberText(root.Get(), "RelativeName");

    // The path is resolved as the request says, then must lie below the
    // home folder (a user's files below that user's folder): interface
    // texts reach this option, and they must not open, create or write
    // files elsewhere.
    ILocalCfg* pCfg = nullptr;
    if (strQIMID.GetLength() > 0) {
        IMBClient* thepIMBClient = pCore->FindClientByQIMID(strQIMID.Str());
        CORE_VERIFY(thepIMBClient != NULL);
        if (thepIMBClient != nullptr) {
            TClibStr strUser = thepIMBClient->GetUserPath();
            TClibStr strPath = strUser + strName;
            if (IsPathBelow(strPath.Str(), strUser.Str()))
                pCfg = thepIMBClient->OpenUserCfg(strName.Str(), nType, FALSE);
        }
    } else {
        CJsonRef hHome(JsonGetChild(root.Get(), "CfgHomeType", FALSE));
        TClibStr strBase;
        if (IsPresent(hHome.Get())) JsonGetTextInto(hHome.Get(), strBase);
        TClibStr strPath = strBase + strName;
        TClibStr strHome = pCore->GetHomePath();
        if (IsPathBelow(strPath.Str(), strHome.Str()))
            pCfg = pCore->OpenCfg(strName.Str(), nType, strBase.Str(), FALSE);
    }
    if (pCfg == nullptr) {
        XLOG(XLOG_WARN, 0, kMsgCfgNotFound, strName.Str());
        return 1;
    }

    CJsonRef hIndex(JsonGetChild(root.Get(), "Index", FALSE));
    const int nIndex = IsPresent(hIndex.Get()) ? JsonAsInteger(hIndex.Get()) : -1;
    TClibStr strSection = MemberText(root.Get(), "Path");
    TClibStr strKey = MemberText(root.Get(), "Key");
    if (std::strcmp(strOper.Str(), "Set") == 0) {
        TClibStr strValue = MemberText(root.Get(), "Value");
        CJsonRef hFlush(JsonGetChild(root.Get(), "Flush", FALSE));
        BOOL bFlush = IsPresent(hFlush.Get()) ? JsonAsBool(hFlush.Get()) : TRUE;
        pCfg->SetString(strSection.Str(), strKey.Str(), strValue.Str(), nIndex, bFlush);
    } else {
        CJsonRef hReload(JsonGetChild(root.Get(), "Reload", FALSE));
        BOOL bReload = IsPresent(hReload.Get()) ? JsonAsBool(hReload.Get()) : FALSE;
        pCfg->GetString(strSection.Str(), strKey.Str(), pszBuffer, nSize, nIndex, bReload);
    }
    return 0;
}

// ---- CCryptoService ---------------------------------------------------------

CCryptoService::CCryptoService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "CryptoSvr", kServiceHookFirst), m_nKeyNo(0) {
    clibInitCriticalSection(TRUE, &m_lock);
}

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

void CCryptoService::StorePassword(const char* pszClientID, const char* pszPassword) {
    if (pszClientID == nullptr) return;
    char szRequest[512] = {};
    CIXCommon request;
    request.CreateStructToNodeWrite("TradeCrypto", szRequest, sizeof(szRequest));
    request.ModifyPkgOpt(kRequestPkgOpt, 0);
    request.InitBuffer();
    bool bID = request.SetItemValue("ClientID", pszClientID);
    CORE_VERIFY_TEXT(bID, "IXReq.SetItemValue(\"ClientID\")");
    bool bPwd = request.SetItemValue("PWD", pszPassword != nullptr ? pszPassword : "", true);
    CORE_VERIFY_TEXT(bPwd, "IXReq.SetItemValue(\"PWD\")");
    request.AddEOL();
    bool bEOR = request.SetEOR();
    CORE_VERIFY_TEXT(bEOR, "IXReq.SetEOR()");
    std::string strSet(request.GetBufferPtr(), request.GetDataLength());
    std::memset(szRequest, 0, sizeof(szRequest));

    CAutoLock lock(&m_lock);
    auto it = m_mapPasswords.find(pszClientID);
    if (it != m_mapPasswords.end()) {
        WipeText(it->second);
        it->second.swap(strSet);
    } else {
        m_mapPasswords.emplace(pszClientID, std::move(strSet));
    }
}

int CCryptoService::ReadPassword(const char* pszClientID, int nType, char* pszBuffer, int nSize) {
    if (pszClientID == nullptr) return 1;
    std::vector<char> text;
    {
        CAutoLock lock(&m_lock);
        auto it = m_mapPasswords.find(pszClientID);
        if (it == m_mapPasswords.end()) return 1;
        text.assign(it->second.begin(), it->second.end());
    }
    text.push_back('\0');
    if (pszBuffer != nullptr && nSize > 0) {
        CIXCommon answer;
        answer.CreateStructToHostRead("TradeCrypto", text.data(),
                                      static_cast<DWORD>(text.size() - 1));
        answer.ModifyPkgOpt(kRequestPkgOpt, 0);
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
