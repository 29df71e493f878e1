// The trade core object: creation, the feature flags of its property list,
// the links to the shell and the bridge, the build date.
#include "trade/core/QimJyCoreV2.h"

#include <fstream>
#include <iterator>

#include "SessionManager/bridge/TerminalInfo.h"
#include "base/clib/AtomicFile.h"
#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "platform/UserDirs.h"
#include "platform/desktop/PropertyList.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/JyFiles.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/util/QimUtil.h"

namespace {

// Holds only what SetSharedInstance stores. The fallback made by sharedInstance is never put here,
// so Installed() still answers null while that fallback is in use.
std::atomic<QimJyCoreV2*> g_pInstalled{nullptr};
CMutex g_buildDateMutex;
std::string g_buildDate GUARDED_BY(g_buildDateMutex);

// The flag file is small; anything larger is not a flag file.
constexpr std::streamsize kMaxFlagFile = 1 << 20;

// Reads the whole file or refuses it: a file of exactly nLimit bytes passes, one byte more fails.
// When it cannot be opened or its size is refused, pText keeps its old content.
bool ReadSmallFile(const std::string& path, std::streamsize nLimit, std::string* pText) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff nSize = in.tellg();
    // tellg answers -1 on failure, so the negative test must come before the size is cast for the
    // resize.
    if (nSize < 0 || nSize > nLimit) return false;
    in.seekg(0);
    // One read of the size found (a file cut meanwhile gives what is left).
    pText->resize(static_cast<size_t>(nSize));
    in.read(pText->data(), nSize);
    pText->resize(static_cast<size_t>(in.gcount()));
    // A read that ends early sets the eof and fail bits but not bad, so a shortened file still
    // counts as success, with the text cut to gcount.
    return !in.bad();
}

// A boolean from a property-list value: a boolean, a number, or a numeric
// text by its leading number ("1" is YES).
bool AsFlag(const platform::CValue& v) {
    switch (v.Kind()) {
        case platform::ValueKind::kText:
            // atoll stops at the first character that is no digit, so "YES" gives 0 and reads as
            // false, and so does "0.5", although the real number 0.5 is true below.
            return std::atoll(v.AsText().c_str()) != 0;
        case platform::ValueKind::kReal:
            return v.AsReal() != 0;
        default:
            return v.AsInteger() != 0;
    }
}

// Text without leading digits gives 0, and "12ab" gives 12. A negative number wraps, so -1 becomes
// the largest 64-bit value.
uint64_t AsUnsigned(const platform::CValue& v) {
    if (v.Kind() == platform::ValueKind::kText)
        return static_cast<uint64_t>(std::atoll(v.AsText().c_str()));
    return static_cast<uint64_t>(v.AsInteger());
}

}  // namespace

bool ReadJyFile(const std::string& path, size_t nLimit, std::string* pText) {
    return ReadSmallFile(path, static_cast<std::streamsize>(nLimit), pText);
}

// The new content counts only once Commit succeeds. A failed write is abandoned, and each failing
// step answers false.
bool WriteJyFile(const std::string& path, const std::string& bytes, mode_t nMode) {
    CAtomicFile file;
    if (!file.Create(path.c_str(), nMode)) return false;
    if (!file.Write(bytes.data(), bytes.size())) {
        file.Abandon();
        return false;
    }
    return file.Commit() != FALSE;
}

QimJyCoreV2::QimJyCoreV2(Folders folders) : m_folders(std::move(folders)) {
    TK_CHECK_MAIN_THREAD();
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    // Both times start at creation, so the idle time counts from here even if the user never acts.
    // The wall time is for readers, while the monotonic one measures idleness and is not moved by
    // clock changes.
    m_nLastOperWall = loop.Clock().WallSeconds();
    m_fLastOper = loop.Now();
    segTitleArr.reserve(4);
    segHosTypeArr.reserve(4);
    ReadFlags();
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    for (const char* pszName : {"MSG_UNLOCK_OK", "MSG_UNLOCK_QUIT"}) {
        // The handler captures this, so the token is kept for the destructor to remove. Both
        // messages lead to the same OnUnlock.
        m_observers.push_back(center.AddObserver(this, pszName, nullptr,
                                                 [this](const tk::CNotification&) { OnUnlock(); }));
    }
    ScheduleFirstRun();
}

QimJyCoreV2::~QimJyCoreV2() {
    // Weak pointers expire first, so that none of them can reach the object while the rest is torn
    // down.
    ExpireWeakPtrs();
    if (m_pTimer) m_pTimer->Invalidate();
    for (uint64_t nToken : m_observers)
        tk::CNotificationCenter::Default().Remove(nToken);
    QimJyCoreV2* pSelf = this;
    // Clears the installed pointer only if it still names this object; destroying a test's own
    // core or a replaced one leaves the current one in place.
    g_pInstalled.compare_exchange_strong(pSelf, nullptr);
}

QimJyCoreV2* QimJyCoreV2::sharedInstance() {
    if (QimJyCoreV2* p = g_pInstalled.load()) return p;
    static std::once_flag s_once;
    static QimJyCoreV2* s_pOwn = nullptr;
    std::call_once(s_once, [] {
        // Made once when the program's start installed none. It lives to the
        // end of the process and is never destroyed: its timer belongs to a
        // run loop that may be gone by then.
        s_pOwn = new QimJyCoreV2();
    });
    // Loaded again because an object may have been installed while the fallback was being made;
    // the installed one wins, here and on each later call.
    QimJyCoreV2* p = g_pInstalled.load();
    return p != nullptr ? p : s_pOwn;
}

void QimJyCoreV2::SetSharedInstance(QimJyCoreV2* pCore) {
    g_pInstalled.store(pCore);
}

QimJyCoreV2* QimJyCoreV2::Installed() {
    return g_pInstalled.load();
}

std::string QimJyCoreV2::BrokerCode() const {
    return m_pCustom ? m_pCustom->m_qsjc() : std::string();
}

std::string QimJyCoreV2::HomePath() const {
    return m_folders.home.empty() ? QimUtil::GetHomePath() : m_folders.home;
}

std::string QimJyCoreV2::DocumentsPath() const {
    return m_folders.documents.empty() ? platform::GetUserDocumentsDir() : m_folders.documents;
}

// Overwrites only the members whose key is present. With a missing, oversized or unreadable file,
// or one that is no dictionary, all members keep their header defaults, for example
// loginLayoutStyle 1 and isFxcpJump true. The path is joined without a separator, so the home
// folder must end in "/".
void QimJyCoreV2::ReadFlags() {
    std::string text;
    platform::CValue flags;
    if (!ReadSmallFile(HomePath() + "jycfg/QimJyCoreV2.plist", kMaxFlagFile, &text) ||
        !platform::ReadPropertyList(text, &flags) || !flags.IsDictionary()) {
        return;
    }
    auto number = [&](const char* pszKey, uint64_t* pValue) {
        if (const platform::CValue* p = flags.Find(pszKey)) *pValue = AsUnsigned(*p);
    };
    auto flag = [&](const char* pszKey, bool* pValue) {
        if (const platform::CValue* p = flags.Find(pszKey)) *pValue = AsFlag(*p);
    };
    // Copies the value whatever its kind, so code using these members has to check the kind
    // itself.
    auto object = [&](const char* pszKey, platform::CValue* pValue) {
        if (const platform::CValue* p = flags.Find(pszKey)) *pValue = *p;
    };
    auto text2 = [&](const char* pszKey, std::optional<std::string>* pValue) {
        if (const platform::CValue* p = flags.Find(pszKey)) {
            // A value of another kind is ignored, which leaves the optional empty, whereas an
            // empty text still sets it.
            if (p->Kind() == platform::ValueKind::kText) *pValue = p->AsText();
        }
    };
    number("jyFxcpFlag", &jyFxcpFlag);
    number("jyHostType", &jyHostType);
    flag("isHideLoginZHLB", &isHideLoginZHLB);
    flag("isDBPSearchShowALL", &isDBPSearchShowALL);
    flag("isDYHzzcx", &isDYHzzcx);
    number("loginLayoutStyle", &loginLayoutStyle);
    number("loginInputZHType", &loginInputZHType);
    number("accountformat_firstshow", &accountformat_firstshow);
    number("accountformat_starlengh", &accountformat_starlengh);
    object("rzmrSearchIndex", &rzmrSearchIndex);
    object("dbpmrSearchIndex", &dbpmrSearchIndex);
    number("segmentshowtable", &segmentshowtable);
    flag("isOtherGDCX", &isOtherGDCX);
    flag("isSJWTKT", &isSJWTKT);
    flag("isDZHYQS", &isDZHYQS);
    flag("isPopJYMMYZ", &isPopJYMMYZ);
    flag("isFxcpJump", &isFxcpJump);
    text2("jyFxcpAlertNoEvaluateString", &jyFxcpAlertNoEvaluateString);
    text2("jyFxcpAlertExpiredString", &jyFxcpAlertExpiredString);
    flag("canSameAcount", &canSameAcount);
    flag("isShowTXMM", &isShowTXMM);
    flag("isHideRelationPhone", &isHideRelationPhone);
    flag("isRQMCPTCX", &isRQMCPTCX);
    flag("isHSSearchOther", &isHSSearchOther);
}

void QimJyCoreV2::SetSysSdkDelegate(QIMCoreSDKDelegate* pSdk) {
    TK_CHECK_MAIN_THREAD();
    m_sdkdelegate = pSdk;
    // The bridge is fetched once, at this call, and replaces one set through SetSysSessionMgr. A
    // null delegate clears both links.
    m_sessionmgrPro = pSdk != nullptr ? pSdk->GetSessionMgr() : nullptr;
}

void QimJyCoreV2::SetBuildDate(const std::string& date) {
    CMutexLock lock(g_buildDateMutex);
    g_buildDate = date;
}

std::string QimJyCoreV2::GetCompileDate2() {
    std::string date;
    {
        // The lock covers only the copy; the conversion then works on the local text without
        // holding it.
        CMutexLock lock(g_buildDateMutex);
        date = g_buildDate;
    }
    return CompileDateOf(date);
}

std::string QimJyCoreV2::CompileDateOf(const std::string& buildDate) {
    return qim::bridge::TerminalInfo::CompileDateFrom(buildDate.c_str());
}
