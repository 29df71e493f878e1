/*
 * Turns option calls into reads and writes of configuration values. The variadic entry points take
 * their arguments by position, in the order that belongs to the option key. The user options share
 * one helper that opens a fixed per-user settings file, while the JSON option resolves a path from
 * its request, checks that it lies below the permitted folder and only then opens it. No
 * configuration pointer is kept between calls. Values that are read go into the caller's buffer,
 * and the int is only a status.
 */
#include "SessionManager/CfgService.h"

#include <cstring>

#include "SessionManager/AppInfo.h"
#include "SessionManager/HomePath.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/ServiceTexts.h"
#include "SessionManager/XLog.h"
#include "data/ix/IXForms.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"

namespace qim::mobile {

namespace {

constexpr char kMsgCfgNotFound[] =
    "\xc5\xe4\xd6\xc3\xb2\xe9\xd5\xd2\xca\xa7\xb0\xdc"
    "(RelativeName=%s)";  // 配置查找失败(RelativeName=%s)

using ixforms::CJsonRef;

// A missing member and a JSON null count the same, so a request may send null to get the default.
bool IsPresent(JsonNode* h) {
    return h != nullptr && JsonGetType(h) != JT_NULL;
}

// Gives an empty text for a member that is missing or null, so callers cannot tell "not sent" from
// "sent empty".
TClibStr CfgMemberText(JsonNode* hRoot, const char* pszName) {
    CJsonRef h(JsonGetChild(hRoot, pszName, FALSE));
    TClibStr str;
    if (IsPresent(h.Get())) JsonGetTextInto(h.Get(), str);
    return str;
}

// Has static storage, because GetClassRecord hands out its address.
const ServiceClassRecord g_cfgServiceRecord = {"CCfgService", "CfgService",
                                               &CreateServiceOf<CCfgService>};

}  // namespace

CCfgService::CCfgService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "CfgService", kServiceHookFirst) {}

const ServiceClassRecord* CCfgService::GetClassRecord() {
    return &g_cfgServiceRecord;
}

// Returns null when there is no core, no application info or no opened file. Both callers test for
// it.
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

// For "SetUserCfg" the arguments are section, key, value, root: the root comes last although it
// leads the path. The result is 0 even when the settings file could not be opened. Other keys go
// to the base class.
int CCfgService::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "SetUserCfg") == 0) {
        const char* pszSection = va_arg(args, const char*);
        const char* pszKey2 = va_arg(args, const char*);
        const char* pszValue = va_arg(args, const char*);
        const char* pszRoot = va_arg(args, const char*);
        ILocalCfg* pCfg = OpenUserSetCfg();
        if (pCfg != nullptr) {
            TClibStr strSection;
            // Root "A" and section "B" give "A/B". A null root still leaves the slash, giving
            // "/B".
            strSection.Format("%s/%s", pszRoot != nullptr ? pszRoot : "",
                              pszSection != nullptr ? pszSection : "");
            pCfg->SetString(strSection.Str(), pszKey2, pszValue, -1, TRUE);
        }
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CCfgService::GetOpt(const char* pszKey, ...) {
    // Tested before va_start, so this early return owes no va_end. Every later path must reach the
    // va_end at the bottom.
    if (pszKey == nullptr) return 1;
    va_list args;
    va_start(args, pszKey);
    int nResult = 1;
    if (std::strcmp(pszKey, "GetUserCfg") == 0) {
        const char* pszSection = va_arg(args, const char*);
        const char* pszKey2 = va_arg(args, const char*);
        const char* pszDefault = va_arg(args, const char*);
        char* pszBuffer = va_arg(args, char*);
        // A WORD passed through "..." arrives promoted to int, so it must be read as int and then
        // narrowed.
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

// Returns 1 only when no configuration was opened. An empty or unreadable request and a missing
// core return 0 with the buffer untouched, so 0 alone does not prove that a value was read.
int CCfgService::CfgData(const char* pszRequest, int nLength, char* pszBuffer, WORD nSize) {
    if (pszRequest == nullptr || nLength <= 0) return 0;
    CJsonRef root(JsonParseBuffer(pszRequest, nLength, CP_GBK, CP_GBK));
    if (!IsPresent(root.Get())) return 0;
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return 0;

    CJsonRef hType(JsonGetChild(root.Get(), "CfgType", FALSE));
    const int nType = JsonAsInteger(hType.Get());
    TClibStr strQIMID = CfgMemberText(root.Get(), "QIMID");
    TClibStr strOper = CfgMemberText(root.Get(), "OperActive");
    TClibStr strName = CfgMemberText(root.Get(), "RelativeName");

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
        // Despite the member's name this is text: the folder put in front of the relative name,
        // empty when not sent.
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
    // Without "Index" the value is -1, the same index the two user options pass.
    const int nIndex = IsPresent(hIndex.Get()) ? JsonAsInteger(hIndex.Get()) : -1;
    TClibStr strSection = CfgMemberText(root.Get(), "Path");
    TClibStr strKey = CfgMemberText(root.Get(), "Key");
    // Only the exact text "Set" writes. Anything else, including a missing "OperActive", is a
    // read.
    if (std::strcmp(strOper.Str(), "Set") == 0) {
        TClibStr strValue = CfgMemberText(root.Get(), "Value");
        CJsonRef hFlush(JsonGetChild(root.Get(), "Flush", FALSE));
        // A write flushes unless the request says otherwise; a read, below, reloads only when
        // asked.
        BOOL bFlush = IsPresent(hFlush.Get()) ? JsonAsBool(hFlush.Get()) : TRUE;
        pCfg->SetString(strSection.Str(), strKey.Str(), strValue.Str(), nIndex, bFlush);
    } else {
        CJsonRef hReload(JsonGetChild(root.Get(), "Reload", FALSE));
        BOOL bReload = IsPresent(hReload.Get()) ? JsonAsBool(hReload.Get()) : FALSE;
        pCfg->GetString(strSection.Str(), strKey.Str(), pszBuffer, nSize, nIndex, bReload);
    }
    return 0;
}

}  // namespace qim::mobile
