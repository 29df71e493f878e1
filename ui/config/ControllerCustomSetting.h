// ControllerCustomSetting: the edition settings, one process-wide object.
// Switches and values of the edition file "controllercustomsetting.plist"
// (home folder), the values that belong to the user from
// "controllercustomsetting_userdata.plist" (the program's documents folder,
// QimUtil::GetAppDocumentsPath), and three lists with defaults: the custom
// chart periods, the market-movement signal types and the count triple.
// `flush` writes both files and the chart periods into "syscfg/zdyzq.ini".
//
// Loading: defaults, then the edition file, then the user file (whose keys
// win). A file that is missing or no dictionary property list leaves the
// values before it. A text, list or dictionary key whose entry is of
// another kind leaves the field as it was; numbers and numeric texts follow
// the entry rules of ConfigValues.h.
//
// The per-account password dictionary `pulAccountPwdDic` is kept in memory
// and stored as one keychain item (QimKeychain, key kPwdKeychainKey), never
// in a property list and never in the log. A user file that still holds it
// hands it over once: the dictionary goes into the keychain and the next
// `flush` writes the user file without it.
//
// Texts are none or a text; none counts as empty when saving, except for
// `zxgSyncNoticeUrl`, which is written whenever it is set (also empty).
// Lists and dictionaries are value-tree references (null: none); the
// setters of `zdzqDataArray`, `xskLineNumDict` and `dpjkConfigDataArray`
// keep a copy, the others the value given.
//
// Threads: `sharedInstance` may be called from any thread (once-only
// guard); everything else is for the main thread and locks nothing.
//
// clang-format off
// Selector                   Method
// sharedInstance             sharedInstance
// initialize                 initialize
// flush, flushToINI          flush, flushToINI
// getObjectForKey:           getObjectForKey
// <property>, set<Property>: <property>, set<Property>
// clang-format on
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"

// The properties in declared order: X(type, getter, setter, default).
// Lists and dictionaries start as null here; SetDefaults builds them.
#define QIM_CONTROLLER_SETTING_FIELDS(X)                                                 \
    X(int32_t, sessionType, setSessionType, 6)                                           \
    X(Text, clusterID, setClusterID, Text("200"))                                        \
    X(uint64_t, schemeType, setSchemeType, 0)                                            \
    X(int64_t, haveSyncZXG, setHaveSyncZXG, 0)                                           \
    X(int8_t, showBigSize, setShowBigSize, 0)                                            \
    X(int64_t, reverseRedGreen, setReverseRedGreen, 0)                                   \
    X(int8_t, bHidePUL, setBHidePUL, 0)                                                  \
    X(int8_t, bHidePULInAccountManager, setBHidePULInAccountManager, 0)                  \
    X(Text, feedbackPhone, setFeedbackPhone, Text(kDefaultFeedbackPhone))                \
    X(Text, zxgSyncTime, setZxgSyncTime, Text(""))                                       \
    X(Text, zxgCCSyncTime, setZxgCCSyncTime, Text(""))                                   \
    X(Text, bindphone, setBindphone, Text(""))                                           \
    X(Text, QIMID, setQIMID, Text(""))                                                   \
    X(uint64_t, waityzmSec, setWaityzmSec, 180)                                          \
    X(int8_t, bLimitPUL, setBLimitPUL, 0)                                                \
    X(int8_t, bQueryNotice, setBQueryNotice, 0)                                          \
    X(int8_t, bZxgHideXGBtn, setBZxgHideXGBtn, 1)                                        \
    X(int64_t, guideViewCount, setGuideViewCount, 0)                                     \
    X(int64_t, ggguideViewCount, setGgguideViewCount, 0)                                 \
    X(int8_t, bHideAnonymousLogin, setBHideAnonymousLogin, 0)                            \
    X(int8_t, bSyncInZXGEdit, setBSyncInZXGEdit, 0)                                      \
    X(uint64_t, nZXGRows, setNZXGRows, 3)                                                \
    X(int8_t, bShowZS, setBShowZS, 0)                                                    \
    X(int8_t, bHideZXGSZView, setBHideZXGSZView, 0)                                      \
    X(platform::CValue, pulAccountPwdDic, setPulAccountPwdDic, platform::CValue())       \
    X(platform::CValue, stockTypeArray, setStockTypeArray, platform::CValue())           \
    X(int8_t, bHidewStockTypeSec, setBHidewStockTypeSec, 1)                              \
    X(float, fGuideViewBtnHeightPercent, setFGuideViewBtnHeightPercent, 0.08f)           \
    X(float, fGuideViewBtnWidthPercent, setFGuideViewBtnWidthPercent, 0.0f)              \
    X(int64_t, zxgNewStockView, setZxgNewStockView, 0)                                   \
    X(Text, kWXSecretKey, setKWXSecretKey, Text(""))                                     \
    X(Text, kIFlyAppID, setKIFlyAppID, Text("e7f2a946"))                                 \
    X(int8_t, bShowL2InAccountManager, setBShowL2InAccountManager, 0)                    \
    X(uint64_t, marketShowType, setMarketShowType, 0)                                    \
    X(int64_t, posterViewCount, setPosterViewCount, 0)                                   \
    X(int64_t, posterShowDuration, setPosterShowDuration, 0)                             \
    X(int64_t, refreshImageCount, setRefreshImageCount, 0)                               \
    X(Text, selectedZXGGroup, setSelectedZXGGroup, Text("zxg"))                          \
    X(Text, selectedQsAppId, setSelectedQsAppId, Text(""))                               \
    X(int64_t, posterViewMode, setPosterViewMode, 0)                                     \
    X(platform::CValue, zdzqDataArray, setZdzqDataArray, platform::CValue())             \
    X(int64_t, nCloudSyncType, setNCloudSyncType, 0)                                     \
    X(int8_t, iPhoneIdleTimerDisabled, setIPhoneIdleTimerDisabled, 0)                    \
    X(platform::CValue, xskLineNumDict, setXskLineNumDict, platform::CValue())           \
    X(int8_t, bProtectTradeAcc, setBProtectTradeAcc, 0)                                  \
    X(int8_t, bRemaindTradeAcc, setBRemaindTradeAcc, 1)                                  \
    X(Text, webLanguage, setWebLanguage, Text(""))                                       \
    X(int64_t, lastTabIndex, setLastTabIndex, 0)                                         \
    X(platform::CValue, zqtlConfigDataArray, setZqtlConfigDataArray, platform::CValue()) \
    X(Text, zxgSyncNoticeUrl, setZxgSyncNoticeUrl, Text(""))                             \
    X(int8_t, bFTFlag, setBFTFlag, 0)                                                    \
    X(int8_t, bQDXFlag, setBQDXFlag, 0)                                                  \
    X(platform::CValue, dpjkConfigDataArray, setDpjkConfigDataArray, platform::CValue()) \
    X(int8_t, bShowGuideJump, setBShowGuideJump, 0)                                      \
    X(int64_t, guideShowDuration, setGuideShowDuration, 0)                               \
    X(int64_t, searchMarketCfg, setSearchMarketCfg, -100)                                \
    X(int8_t, bEnableShake, setBEnableShake, 1)                                          \
    X(int8_t, bL2OffFlag, setBL2OffFlag, 0)                                              \
    X(int8_t, bZXGBig, setBZXGBig, 0)                                                    \
    X(int64_t, ggjyFlag, setGgjyFlag, 0)                                                 \
    X(int64_t, jyloginyzfs, setJyloginyzfs, 0)                                           \
    X(uint64_t, nHQReflushTime, setNHQReflushTime, 5)                                    \
    X(uint64_t, nJYLockTime, setNJYLockTime, 5)                                          \
    X(uint64_t, nGGReflushTime, setNGGReflushTime, 5)

class ControllerCustomSetting {
public:
    using Text = std::optional<std::string>;

    // A neutral placeholder of the usual form (area code, "-", eight digits);
    // an edition sets its own number in its edition file.
    static constexpr const char* kDefaultFeedbackPhone = "000-00000000";
    // The keychain item that holds the password dictionary.
    static constexpr const char* kPwdKeychainKey = "qim.controllercustomsetting.pulAccountPwdDic";

    // The one instance, made and initialised on the first call.
    static ControllerCustomSetting& sharedInstance();
    // Test support: drops the instance so that the next call loads afresh.
    static void ResetSharedInstanceForTesting();

    // Where the initial scheme index comes from; without a source (null),
    // the interface configuration's `ninitskin` (made and loaded on the
    // first ask).
    static void SetInitialSchemeSource(std::function<uint64_t()> fnSource);

    // Holds the defaults only; `initialize` loads the files.
    ControllerCustomSetting();

    // Defaults, then the edition file, the quote configuration's
    // "SHOWZXGBIG" fallback and the user file.
    ControllerCustomSetting& initialize();
    // Writes the edition file, the user file (the password dictionary goes
    // to the keychain) and then the chart periods. A failed write leaves
    // its file and the values in memory as they were.
    void flush();
    // Writes the chart periods into "syscfg/zdyzq.ini" of the home folder.
    void flushToINI();
    // The entry under the key of the edition file read afresh; none when
    // the file cannot be read or has no such key.
    static std::optional<platform::CValue> getObjectForKey(const std::string& key);

    // Applies the edition file's dictionary; without "bZXGBig" in it, the
    // quote configuration's "SHOWZXGBIG" of section "Frame" is asked.
    void LoadEditionDictionary(const platform::CValue& edition);
    // Applies the user file's dictionary; the password dictionary found in
    // it moves into the keychain.
    void LoadUserDictionary(const platform::CValue& user);
    // The two dictionaries `flush` writes.
    platform::CValue EditionDictionary() const;
    platform::CValue UserDictionary() const;

    // The files.
    static std::string EditionFilePath();
    static std::string UserFilePath();
    static std::string PeriodsIniPath();

#define QIM_CCS_ACCESSORS(type, name, setter, init) \
    const type& name() const {                      \
        TK_CHECK_MAIN_THREAD(m_##name);             \
        return m_##name;                            \
    }                                               \
    void setter(const type& value);
    QIM_CONTROLLER_SETTING_FIELDS(QIM_CCS_ACCESSORS)
#undef QIM_CCS_ACCESSORS

private:
    void SetDefaults();

#define QIM_CCS_MEMBER(type, name, setter, init) type m_##name = init;
    QIM_CONTROLLER_SETTING_FIELDS(QIM_CCS_MEMBER)
#undef QIM_CCS_MEMBER
};
