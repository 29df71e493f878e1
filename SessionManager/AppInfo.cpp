/*
 * Builds the folder texts and the terminal-information text the core asks for, and forwards two
 * kinds of notification to the main thread. Calls to the bridge go through one set of hooks for
 * the whole process, which is copied under its own lock before a hook runs. Each CAppInfo object
 * keeps its user folder, documents flag and notification target under a second lock. SetUserFolder
 * fixes the folder text with the flag as it stands at that moment, so SetUseDocuments has to come
 * first to apply to that id.
 */
#include "SessionManager/AppInfo.h"

#include <cstring>
#include <string>

#include "SessionManager/LocalCfg.h"
#include "base/clib/PercentEscape.h"
#include "base/sys/Lock.h"
#include "base/sys/ThreadSafety.h"
#include "base/sys/Types.h"
#include "platform/ExecutablePath.h"
#include "platform/MainThread.h"
#include "platform/TextConv.h"
#include "platform/desktop/PropertyList.h"
#include "ui/util/QimUtil.h"

#ifndef QIM_VERSION_TEXT
#define QIM_VERSION_TEXT ""
#endif

namespace qim::mobile {

namespace {

CMutex g_hooksLock;
SCoreBridgeHooks g_hooks GUARDED_BY(g_hooksLock);

// A copy of the hooks, so that no hook runs under the lock.
SCoreBridgeHooks Hooks() {
    CMutexLock lock(g_hooksLock);
    return g_hooks;
}

constexpr char kSysCfgFolder[] = "syscfg";
constexpr char kLogFolder[] = "log";
constexpr char kTmpFolder[] = "tmp";
constexpr char kUserFolder[] = "user";
constexpr char kGuestId[] = "guest";
constexpr char kCustomSettingFile[] = "user/customsetting.plist";
constexpr char kBrokerKey[] = "QSJC";

// A name that would lead out of its parent folder, or be read as another
// separator, if used as it stands.
bool NeedsEscape(const char* pszId) {
    if (std::strpbrk(pszId, "/\\") != nullptr) return true;
    // The empty id must leave here: strspn and strlen both give 0 for it, so the test below would
    // take it for a name of dots only.
    if (*pszId == '\0') return false;
    // ".." gives 2 and 2 and is escaped; ".a" gives 1 against 2 and is kept.
    return std::strspn(pszId, ".") == std::strlen(pszId);
}

}  // namespace

TClibStr UserFolderName(const char* pszId) {
    if (pszId == nullptr) return TClibStr();
    if (!NeedsEscape(pszId)) return TClibStr(pszId);
    // Room for an id in which every byte turns into three characters, as "/" into "%2F": 512 * 3 +
    // 1 = 1537 bytes with the ending zero.
    char szEscaped[kMaxUserIdLength * 3 + 1];
    if (clibUrlEscape(pszId, szEscaped, static_cast<int>(sizeof(szEscaped))) < 0) return TClibStr();
    return TClibStr(szEscaped);
}

namespace {

// "user_<name>/" below the root folder.
TClibStr UserFolderIn(const TClibStr& strRoot, const TClibStr& strName) {
    // Adds no separator after the root, so the root must end in "/": "/h/user/" and "guest" give
    // "/h/user/user_guest/".
    return strRoot + "user_" + strName + "/";
}

// The broker abbreviation of the user's custom settings: "" when the file
// is missing or is no property list holding a dictionary with that text.
TClibStr ReadBrokerAbbreviation(const std::string& home) {
    TClibArray<BYTE> arData;
    if (!ReadWholeFile(arData, (home + kCustomSettingFile).c_str())) return TClibStr();
    // The view carries its length, so the file's bytes need no ending zero. It points into arData,
    // which must live until the parse is done.
    std::string_view text(reinterpret_cast<const char*>(arData.GetData()),
                          static_cast<size_t>(arData.GetSize()));
    platform::CValue settings;
    if (!platform::ReadPropertyList(text, &settings) || !settings.IsDictionary()) return TClibStr();
    const platform::CValue* pValue = settings.Find(kBrokerKey);
    // The kind is checked before AsText, so a number or a list under the key counts as no
    // abbreviation.
    if (pValue == nullptr || pValue->Kind() != platform::ValueKind::kText) return TClibStr();
    return TClibStr(pValue->AsText().c_str());
}

}  // namespace

void CoreSetBridgeHooks(const SCoreBridgeHooks& hooks) {
    CMutexLock lock(g_hooksLock);
    g_hooks = hooks;
}

int CoreBridgeMachInfo() {
    auto fn = Hooks().fnMachInfo;
    return fn ? fn() : kMachInfoDefault;
}

TClibStr CoreBridgeInternetIP(int nSessionType) {
    auto fn = Hooks().fnInternetIP;
    return fn ? fn(nSessionType) : TClibStr();
}

TClibStr CoreBridgeCompileDate() {
    auto fn = Hooks().fnCompileDate;
    return fn ? fn() : TClibStr();
}

TClibStr CoreBridgeMachineInfo(const char* pszPhone, const char* pszUdid, const char* pszToken,
                               const char* pszQsbs, const char* pszVersion,
                               const char* pszBuildVersion, int nFlag, int nSession) {
    auto fn = Hooks().fnMachineInfo;
    return fn ? fn(pszPhone, pszUdid, pszToken, pszQsbs, pszVersion, pszBuildVersion, nFlag,
                   nSession)
              : TClibStr();
}

CAppInfo::CAppInfo() {
    clibInitCriticalSection(TRUE, &m_lock);
}

CAppInfo::~CAppInfo() {
    DeleteCriticalSection(&m_lock);
}

TClibStr CAppInfo::HomeFolder(const char* pszName, bool bCreate) {
    std::string home = QimUtil::GetHomePath();
    // Without this test the result would be "log/" or the like, a path relative to the current
    // directory.
    if (home.empty()) return TClibStr();
    std::string folder = home + pszName + "/";
    if (bCreate) QimUtil::CreatePath(folder);
    return TClibStr(folder.c_str());
}

TClibStr CAppInfo::UserRoot(bool bDocuments) {
    return bDocuments ? TClibStr(QimUtil::GetAppDocumentsPath().c_str())
                      : HomeFolder(kUserFolder, false);
}

TClibStr CAppInfo::GetHomePath() {
    return TClibStr(QimUtil::GetHomePath().c_str());
}

TClibStr CAppInfo::GetDefHomePath() {
    return GetHomePath();
}

TClibStr CAppInfo::GetSysCfgPath() {
    return HomeFolder(kSysCfgFolder, false);
}

TClibStr CAppInfo::GetLogPath() {
    return HomeFolder(kLogFolder, true);
}

TClibStr CAppInfo::GetWorkPath() {
    return GetHomePath();
}

TClibStr CAppInfo::GetTmpPath() {
    return HomeFolder(kTmpFolder, true);
}

TClibStr CAppInfo::GetUserPath() {
    TClibStr strPath;
    bool bDocuments;
    {
        CAutoLock lock(&m_lock);
        strPath = m_strUserPath;
        bDocuments = m_bUseDocuments;
    }
    // Empty means that no id has been set, because a folder text from UserFolderIn has at least
    // "user_" in it. The guest folder is worked out anew at each call, from the flag copied with
    // the path.
    if (strPath.GetLength() == 0) {
        TClibStr strRoot = UserRoot(bDocuments);
        if (strRoot.GetLength() == 0) return strRoot;
        strPath = UserFolderIn(strRoot, kGuestId);
    }
    // Created at each call and not only for the guest, since SetUserFolder builds just the text.
    // The lock is already free, so slow disk work holds up no other thread.
    QimUtil::CreatePath(strPath.Str());
    return strPath;
}

TClibStr CAppInfo::GetCachePath() {
    return GetTmpPath();
}

TClibStr CAppInfo::GetVERAVText() {
    return TClibStr();
}

TClibStr CAppInfo::GetExePath() {
    char szPath[MAX_PATH * 4] = {};
    if (!platform::GetExecutablePath(szPath, sizeof(szPath))) return TClibStr();
    return TClibStr(szPath);
}

int CAppInfo::Reserved1() {
    return 0;
}

void* CAppInfo::Reserved2() {
    return nullptr;
}

TClibStr CAppInfo::GetMachineInfo() {
    std::string home = QimUtil::GetHomePath();
    // With no home folder the file is not tried, as its name alone would be a relative path.
    TClibStr strBroker = home.empty() ? TClibStr() : ReadBrokerAbbreviation(home);
    int nMachInfo = CoreBridgeMachInfo();
    std::string phone = QimUtil::GetBindPhone();
    TClibStr strBuildDate = CoreBridgeCompileDate();
    TClibStr strInfo = CoreBridgeMachineInfo(phone.c_str(), "", "", strBroker.Str(),
                                             QIM_VERSION_TEXT, strBuildDate.Str(), nMachInfo, 0);
    // The address hook is asked only when the text has a place for the address; an empty text from
    // a missing builder ends here too.
    if (std::strstr(strInfo.Str(), kInternetIPPlaceholder) != nullptr)
        strInfo.Replace(kInternetIPPlaceholder, CoreBridgeInternetIP(0).Str());
    return strInfo;
}

int CAppInfo::NotifyApp(int nType, const char* pszText) {
    if (nType != kNotifyCloudSync && nType != kNotifyRightsTip) return 0;
    std::string text;
    // A null text is handled like one that does not convert, and clear() drops whatever a failed
    // conversion may have left behind.
    if (pszText == nullptr ||
        !platform::DecodeText(pszText, platform::TextEncoding::kGb18030, &text))
        text.clear();
    AppNotifyTarget fnTarget;
    {
        CAutoLock lock(&m_lock);
        fnTarget = m_fnNotifyTarget;
    }
    platform::IMainThread* pMainThread = platform::GetMainThread();
    if (!fnTarget || pMainThread == nullptr) return 0;
    platform::CValue args = platform::CValue::Array();
    args.Append(platform::CValue::Integer(nType));
    args.Append(platform::CValue::Text(text));
    // The posted call owns its copies of the target and the arguments, so a later SetNotifyTarget
    // does not change a call already waiting.
    pMainThread->Post([fnTarget = std::move(fnTarget), args = std::move(args)] { fnTarget(args); });
    return 0;
}

void CAppInfo::SetUserFolder(const char* pszUserId) {
    // 512 bytes are taken and 513 are ignored, which keeps the id within what the buffer in
    // UserFolderName is sized for.
    if (pszUserId == nullptr || std::strlen(pszUserId) > static_cast<size_t>(kMaxUserIdLength))
        return;
    CAutoLock lock(&m_lock);
    TClibStr strRoot = UserRoot(m_bUseDocuments);
    if (strRoot.GetLength() == 0) return;
    m_strUserPath = UserFolderIn(strRoot, UserFolderName(pszUserId));
}

void CAppInfo::SetUseDocuments(bool bUse) {
    CAutoLock lock(&m_lock);
    m_bUseDocuments = bUse;
}

void CAppInfo::SetNotifyTarget(AppNotifyTarget fnTarget) {
    CAutoLock lock(&m_lock);
    m_fnNotifyTarget = std::move(fnTarget);
}

}  // namespace qim::mobile
