// The application information of the core (IAppInfo, CAppInfo): where the
// application lives on disk, who it is, and the two notifications the core
// passes up to the interface. Beside it, what the core calls of the core
// bridge above it, through hooks the bridge installs at start (tests install
// their own): the application core's MachInfo value, the internet address a
// session type learnt, the build date and the terminal-information builder.
// The core includes nothing of the bridge. Until a hook is installed its
// call answers the empty text (the MachInfo value: its start value, 3).
//
// Folders: the home folder is the interface utility layer's
// (QimUtil::GetHomePath, the data home's "qim/home/"); every folder below it
// is the home folder, a name and "/". All folder texts are UTF-8, end in
// "/", and are empty when no home folder is known (then nothing is
// created). The log, temporary and user folders are created when missing;
// the configuration folder is not.
//
// The user folder: "user/user_guest/" of the home folder until a user id is
// set, then "user/user_<id>/"; with the documents flag the same names below
// the program's documents folder (QimUtil::GetAppDocumentsPath). An id from
// a login answer becomes a folder name, so one holding "/" or "\\", or made
// of dots only, is percent-escaped (clibUrlEscape) in the name and can never
// name a folder elsewhere; every other id is used as it is.
//
// Threads: every operation may be called from any thread; each folder
// operation builds a fresh text. The user folder and the flag are guarded by
// the object's lock. NotifyApp only schedules the call on the main thread
// (platform::GetMainThread()); the target then runs there.
#pragma once

#include <functional>

#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"
#include "platform/Value.h"

namespace qim::mobile {

constexpr int kMachInfoDefault = 3;

struct SCoreBridgeHooks {
    // The application core's MachInfo value.
    std::function<int()> fnMachInfo;
    // The internet address the session of that type learnt from its server
    // (the address the interface set when it has none).
    std::function<TClibStr(int nSessionType)> fnInternetIP;
    // The application's build date text.
    std::function<TClibStr()> fnCompileDate;
    // The terminal-information text of logins, holding the placeholder
    // "***wwipreplaceflag****" where the internet address goes.
    std::function<TClibStr(const char* pszPhone, const char* pszUdid, const char* pszToken,
                           const char* pszQsbs, const char* pszVersion, const char* pszBuildVersion,
                           int nFlag, int nSession)>
        fnMachineInfo;
};

// Installs the hooks (empty members: not installed). Any thread; a call in
// progress finishes with the hook it started with.
void CoreSetBridgeHooks(const SCoreBridgeHooks& hooks);

int CoreBridgeMachInfo();
TClibStr CoreBridgeInternetIP(int nSessionType);
TClibStr CoreBridgeCompileDate();
TClibStr CoreBridgeMachineInfo(const char* pszPhone, const char* pszUdid, const char* pszToken,
                               const char* pszQsbs, const char* pszVersion,
                               const char* pszBuildVersion, int nFlag, int nSession);

// The placeholder of the terminal-information text where the internet
// address goes.
constexpr char kInternetIPPlaceholder[] = "***wwipreplaceflag****";
// The notification types NotifyApp passes on: the user's data changed by a
// synchronisation with the cloud, and the quote-rights service's tip.
constexpr int kNotifyCloudSync = 100;
constexpr int kNotifyRightsTip = 101;
// The longest user id that SetUserFolder takes, in bytes.
constexpr int kMaxUserIdLength = 512;

// The folder name of a user id (the part after "user_"): the id itself, or
// for an id holding "/" or "\\" or made of dots only its percent-escaped
// form, which names no folder elsewhere. Empty for a null id or one whose
// escaped form does not fit.
TClibStr UserFolderName(const char* pszId);

class IAppInfo {
public:
    virtual TClibStr GetHomePath() = 0;
    // The default home folder: the same folder as GetHomePath.
    virtual TClibStr GetDefHomePath() = 0;
    virtual TClibStr GetSysCfgPath() = 0;  // home + "syscfg/"
    virtual TClibStr GetLogPath() = 0;     // home + "log/", created when missing
    virtual TClibStr GetWorkPath() = 0;    // the home folder
    virtual TClibStr GetTmpPath() = 0;     // home + "tmp/", created when missing
    // The current user's folder (see above), created when missing.
    virtual TClibStr GetUserPath() = 0;
    virtual TClibStr GetCachePath() = 0;  // the temporary folder
    // The engine configuration text the application supplies: always "", so
    // the core reads its configuration file.
    virtual TClibStr GetVERAVText() = 0;
    // The running executable's whole path; "" when it cannot be read.
    virtual TClibStr GetExePath() = 0;
    virtual int Reserved1() = 0;    // 0
    virtual void* Reserved2() = 0;  // null
    // The terminal-information text of logins, with the internet address of
    // session type 0 in place of every placeholder; "" until the bridge
    // installs its builder.
    virtual TClibStr GetMachineInfo() = 0;
    // Types 100 and 101 post the notification target's call with the array
    // [type, text as UTF-8] to the main thread without waiting (a GB18030
    // text that does not convert becomes ""); other types do nothing.
    // Always 0.
    virtual int NotifyApp(int nType, const char* pszText) = 0;
    virtual ~IAppInfo() = default;
};

// What NotifyApp calls on the main thread: the bridge's handler.
using AppNotifyTarget = std::function<void(const platform::CValue& args)>;

class CAppInfo : public IAppInfo {
public:
    CAppInfo();
    ~CAppInfo() override;
    CAppInfo(const CAppInfo&) = delete;
    CAppInfo& operator=(const CAppInfo&) = delete;

    TClibStr GetHomePath() override;
    TClibStr GetDefHomePath() override;
    TClibStr GetSysCfgPath() override;
    TClibStr GetLogPath() override;
    TClibStr GetWorkPath() override;
    TClibStr GetTmpPath() override;
    TClibStr GetUserPath() override;
    TClibStr GetCachePath() override;
    TClibStr GetVERAVText() override;
    TClibStr GetExePath() override;
    int Reserved1() override;
    void* Reserved2() override;
    TClibStr GetMachineInfo() override;
    int NotifyApp(int nType, const char* pszText) override;

    // Sets the user folder from the id (not created here). A null id or one
    // longer than kMaxUserIdLength bytes is ignored, and so is any id while
    // no home folder is known: the folder stays as it was.
    void SetUserFolder(const char* pszUserId);
    // Whether user folders lie in the program's documents folder; affects
    // the guest folder at once and user folders set from then on.
    void SetUseDocuments(bool bUse);
    // The notification target (held until replaced or the object goes;
    // an empty target: none).
    void SetNotifyTarget(AppNotifyTarget fnTarget);

private:
    // home + name + "/", created when bCreate; "" without a home folder.
    static TClibStr HomeFolder(const char* pszName, bool bCreate);
    // The folder that holds "user_<name>/": home + "user/", or the program's
    // documents folder.
    static TClibStr UserRoot(bool bDocuments);

    CRITICAL_SECTION m_lock;                    // recursive
    TClibStr m_strUserPath GUARDED_BY(m_lock);  // empty until a user id is set
    bool m_bUseDocuments GUARDED_BY(m_lock) = false;
    AppNotifyTarget m_fnNotifyTarget GUARDED_BY(m_lock);
};

}  // namespace qim::mobile
