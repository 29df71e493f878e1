#include "ui/config/ControllerCustomSetting.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string_view>

#include "base/clib/LogFile.h"
#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/util/QimKeychain.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

const char* const kSignalNames[] = {
    "拖拉机买(L2)",   "拖拉机卖(L2)", "挂大买量(L2)",   "撤大买量(L2)",   "挂大卖量(L2)",
    "撤大卖量(L2)",   "主力买入",     "主力卖出",       "加速拉升",       "加速下跌",
    "低位反弹",       "高位回落",     "撑杆跳高",       "平台跳水",       "单笔冲涨",
    "单笔冲跌",       "区间放量(涨)", "区间放量(跌)",   "区间放量(平)",   "大单托盘",
    "大单压盘",       "大单锁盘",     "竞价试买",       "竞价试卖",       "接近涨停",
    "封涨停板",       "封涨大减",     "打开涨停",       "接近跌停",       "封跌停板",
    "封跌大减",       "打开跌停",     "特大多开(期货)", "特大多平(期货)", "特大空开(期货)",
    "特大空平(期货)",
};
static_assert(sizeof(kSignalNames) / sizeof(kSignalNames[0]) == 36);

CMutex g_instanceLock;
std::unique_ptr<ControllerCustomSetting> g_pInstance GUARDED_BY(g_instanceLock);

CMutex g_sourceLock;
std::function<uint64_t()> g_fnInitialScheme GUARDED_BY(g_sourceLock);

uint64_t InitialScheme() {
    std::function<uint64_t()> fn;
    {
        CMutexLock lock(g_sourceLock);
        fn = g_fnInitialScheme;
    }
    return fn ? fn() : FrameConfigInfo::sharedInstance().ninitskin();
}

bool HasEntries(const CValue& value) {
    return (value.IsArray() || value.IsDictionary()) && value.Count() > 0;
}
bool NotEmpty(const ControllerCustomSetting::Text& text) {
    return text.has_value() && !text->empty();
}

// Readers of one entry into a field; an entry of the wrong kind for a text,
// list or dictionary leaves the field.
void ReadText(const CValue& dict, const char* key, ControllerCustomSetting::Text* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr && p->Kind() == ValueKind::kText) *pField = p->AsText();
}
void ReadContainer(const CValue& dict, const char* key, ValueKind kind, CValue* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr && p->Kind() == kind) *pField = *p;
}
template <class T>
void ReadInt32(const CValue& dict, const char* key, T* pField) {
    const CValue* p = dict.Find(key);
    // Sign-extended into the wider field, as the 32-bit value is.
    if (p != nullptr) *pField = static_cast<T>(static_cast<int64_t>(qimcfg::EntryInt32(*p)));
}
void ReadPositive(const CValue& dict, const char* key, int8_t* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr) *pField = qimcfg::EntryInt32(*p) > 0 ? 1 : 0;
}
void ReadBool(const CValue& dict, const char* key, int8_t* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr) *pField = qimcfg::EntryBool(*p) ? 1 : 0;
}
void ReadLowByte(const CValue& dict, const char* key, int8_t* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr)
        *pField = static_cast<int8_t>(static_cast<uint8_t>(qimcfg::EntryInt32(*p) & 0xFF));
}
void ReadFloat(const CValue& dict, const char* key, float* pField) {
    const CValue* p = dict.Find(key);
    if (p != nullptr) *pField = static_cast<float>(qimcfg::EntryFloat(*p));
}

CValue Low32(int64_t n) {
    return CValue::Integer(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))));
}
CValue OneOrZero(int8_t b) {
    return CValue::Integer(b != 0 ? 1 : 0);
}
CValue Boolean(int8_t b) {
    return CValue::Bool(b != 0);
}
CValue Unsigned(uint64_t n) {
    return CValue::Integer(static_cast<int64_t>(n));
}
void SetText(CValue* pDict, const char* key, const ControllerCustomSetting::Text& text) {
    if (NotEmpty(text)) pDict->Set(key, CValue::Text(*text));
}
void SetContainer(CValue* pDict, const char* key, const CValue& value) {
    if (HasEntries(value)) pDict->Set(key, value);
}

// An entry's "Value" as the text the periods file holds: a text as it is,
// a number in decimal; none for anything else.
std::optional<std::string> PeriodValueText(const CValue& value) {
    char sz[64];
    switch (value.Kind()) {
        case ValueKind::kText:
            return value.AsText();
        case ValueKind::kInteger:
            std::snprintf(sz, sizeof sz, "%" PRId64, value.AsInteger());
            return std::string(sz);
        case ValueKind::kBool:
            return std::string(value.AsBool() ? "1" : "0");
        case ValueKind::kReal:
            std::snprintf(sz, sizeof sz, "%.15g", value.AsReal());
            return std::string(sz);
        default:
            return std::nullopt;
    }
}

// The lists whose setters keep a copy; the others keep the value given.
bool CopiesOnSet(std::string_view name) {
    return name == "zdzqDataArray" || name == "xskLineNumDict" || name == "dpjkConfigDataArray";
}
template <class T>
void Store(T* pField, const T& value, bool) {
    *pField = value;
}
void Store(CValue* pField, const CValue& value, bool bCopy) {
    *pField = bCopy ? value.DeepCopy() : value;
}

// A file below a folder; empty when the folder is unknown.
std::string Below(const std::string& folder, const char* name) {
    return folder.empty() ? std::string() : folder + name;
}

}  // namespace

ControllerCustomSetting& ControllerCustomSetting::sharedInstance() {
    CMutexLock lock(g_instanceLock);
    if (!g_pInstance) {
        auto pInstance = std::make_unique<ControllerCustomSetting>();
        pInstance->initialize();
        g_pInstance = std::move(pInstance);
    }
    return *g_pInstance;
}

void ControllerCustomSetting::ResetSharedInstanceForTesting() {
    CMutexLock lock(g_instanceLock);
    g_pInstance.reset();
}

void ControllerCustomSetting::SetInitialSchemeSource(std::function<uint64_t()> fnSource) {
    CMutexLock lock(g_sourceLock);
    g_fnInitialScheme = std::move(fnSource);
}

ControllerCustomSetting::ControllerCustomSetting() {
    SetDefaults();
}

#define QIM_CCS_SETTER(type, name, setter, init)              \
    void ControllerCustomSetting::setter(const type& value) { \
        TK_CHECK_MAIN_THREAD();                               \
        Store(&m_##name, value, CopiesOnSet(#name));          \
    }
QIM_CONTROLLER_SETTING_FIELDS(QIM_CCS_SETTER)
#undef QIM_CCS_SETTER

void ControllerCustomSetting::SetDefaults() {
#define QIM_CCS_DEFAULT(type, name, setter, init) m_##name = init;
    QIM_CONTROLLER_SETTING_FIELDS(QIM_CCS_DEFAULT)
#undef QIM_CCS_DEFAULT
    m_pulAccountPwdDic = CValue::Dictionary();
    m_stockTypeArray = CValue::Array();
    m_zqtlConfigDataArray = CValue::Array();

    m_zdzqDataArray = CValue::Array();
    const char* const periods[] = {"周期1", "周期2", "周期3", "周期4"};
    for (const char* name : periods) {
        CValue entry = CValue::Dictionary();
        entry.Set("Name", CValue::Text(name));
        entry.Set("Value", CValue::Text("0"));
        entry.Set("Type", CValue::Integer(0));
        m_zdzqDataArray.Append(entry);
    }

    m_xskLineNumDict = CValue::Dictionary();
    m_xskLineNumDict.Set("Total", CValue::Integer(60));
    m_xskLineNumDict.Set("SelectNum", CValue::Integer(30));
    m_xskLineNumDict.Set("ReservedNum", CValue::Integer(20));

    m_dpjkConfigDataArray = CValue::Array();
    int64_t nValue = 0;
    for (const char* name : kSignalNames) {
        CValue entry = CValue::Dictionary();
        entry.Set("Name", CValue::Text(name));
        entry.Set("Value", CValue::Integer(nValue++));
        entry.Set("Hidden", CValue::Integer(0));
        m_dpjkConfigDataArray.Append(entry);
    }
}

std::string ControllerCustomSetting::EditionFilePath() {
    return Below(QimUtil::GetHomePath(), "controllercustomsetting.plist");
}
std::string ControllerCustomSetting::UserFilePath() {
    return Below(QimUtil::GetAppDocumentsPath(), "controllercustomsetting_userdata.plist");
}
std::string ControllerCustomSetting::PeriodsIniPath() {
    return Below(QimUtil::GetHomePath(), "syscfg/zdyzq.ini");
}

ControllerCustomSetting& ControllerCustomSetting::initialize() {
    SetDefaults();
    m_schemeType = InitialScheme();
    // The dictionary kept from an earlier run.
    const std::optional<CValue> kept = QimKeychain::valueForKey(kPwdKeychainKey);
    if (kept && kept->IsDictionary()) m_pulAccountPwdDic = *kept;

    const std::optional<CValue> edition =
        qimcfg::ReadPlistFile(EditionFilePath(), ValueKind::kDictionary);
    if (edition) LoadEditionDictionary(*edition);
    const std::optional<CValue> user =
        qimcfg::ReadPlistFile(UserFilePath(), ValueKind::kDictionary);
    if (user) LoadUserDictionary(*user);
    return *this;
}

void ControllerCustomSetting::LoadEditionDictionary(const CValue& d) {
    TK_CHECK_MAIN_THREAD();
    ReadText(d, "clusterID", &m_clusterID);
    ReadText(d, "feedbackPhone", &m_feedbackPhone);
    ReadText(d, "zxgSyncTime", &m_zxgSyncTime);
    ReadText(d, "zxgCCSyncTime", &m_zxgCCSyncTime);
    ReadText(d, "QIMID", &m_QIMID);
    ReadContainer(d, "stockTypeArray", ValueKind::kArray, &m_stockTypeArray);
    ReadText(d, "kIFlyAppID", &m_kIFlyAppID);
    ReadText(d, "selectedZXGGroup", &m_selectedZXGGroup);
    ReadText(d, "selectedQsAppId", &m_selectedQsAppId);
    ReadContainer(d, "zdzqDataArray", ValueKind::kArray, &m_zdzqDataArray);
    ReadContainer(d, "xskLineNumDict", ValueKind::kDictionary, &m_xskLineNumDict);
    ReadText(d, "webLanguage", &m_webLanguage);
    ReadContainer(d, "zqtlConfigDataArray", ValueKind::kArray, &m_zqtlConfigDataArray);
    ReadContainer(d, "dpjkConfigDataArray", ValueKind::kArray, &m_dpjkConfigDataArray);
    ReadText(d, "zxgSyncNoticeUrl", &m_zxgSyncNoticeUrl);

    ReadInt32(d, "schemeType", &m_schemeType);
    ReadInt32(d, "haveSyncZXG", &m_haveSyncZXG);
    ReadInt32(d, "reverseRedGreen", &m_reverseRedGreen);
    ReadInt32(d, "waityzmSec", &m_waityzmSec);
    ReadInt32(d, "guideViewCount", &m_guideViewCount);
    ReadInt32(d, "ggguideViewCount", &m_ggguideViewCount);
    ReadInt32(d, "nZXGRows", &m_nZXGRows);
    ReadInt32(d, "zxgNewStockView", &m_zxgNewStockView);
    ReadInt32(d, "posterViewCount", &m_posterViewCount);
    ReadInt32(d, "ggjyFlag", &m_ggjyFlag);
    ReadInt32(d, "posterViewMode", &m_posterViewMode);
    ReadInt32(d, "posterShowDuration", &m_posterShowDuration);
    ReadInt32(d, "guideShowDuration", &m_guideShowDuration);
    ReadInt32(d, "refreshImageCount", &m_refreshImageCount);
    ReadInt32(d, "marketShowType", &m_marketShowType);
    ReadInt32(d, "nCloudSyncType", &m_nCloudSyncType);
    ReadInt32(d, "lastTabIndex", &m_lastTabIndex);
    ReadInt32(d, "searchMarketCfg", &m_searchMarketCfg);
    ReadInt32(d, "jyloginyzfs", &m_jyloginyzfs);
    ReadInt32(d, "nHQReflushTime", &m_nHQReflushTime);
    ReadInt32(d, "nJYLockTime", &m_nJYLockTime);
    ReadInt32(d, "nGGReflushTime", &m_nGGReflushTime);

    ReadPositive(d, "bHidePUL", &m_bHidePUL);
    ReadPositive(d, "bLimitPUL", &m_bLimitPUL);
    ReadPositive(d, "bHidePULInAccountManager", &m_bHidePULInAccountManager);
    ReadPositive(d, "bHideAnonymousLogin", &m_bHideAnonymousLogin);
    ReadPositive(d, "bSyncInZXGEdit", &m_bSyncInZXGEdit);
    ReadPositive(d, "bShowZS", &m_bShowZS);
    ReadPositive(d, "bHideZXGSZView", &m_bHideZXGSZView);
    ReadPositive(d, "bHidewStockTypeSec", &m_bHidewStockTypeSec);
    ReadPositive(d, "bShowL2InAccountManager", &m_bShowL2InAccountManager);

    ReadBool(d, "showBigSize", &m_showBigSize);
    ReadBool(d, "bQueryNotice", &m_bQueryNotice);
    ReadBool(d, "bZxgHideXGBtn", &m_bZxgHideXGBtn);
    ReadBool(d, "iPhoneIdleTimerDisabled", &m_iPhoneIdleTimerDisabled);
    ReadBool(d, "bProtectTradeAcc", &m_bProtectTradeAcc);
    ReadBool(d, "bRemaindTradeAcc", &m_bRemaindTradeAcc);
    ReadBool(d, "bFTFlag", &m_bFTFlag);
    ReadBool(d, "bQDXFlag", &m_bQDXFlag);
    ReadBool(d, "bEnableShake", &m_bEnableShake);
    ReadBool(d, "bL2OffFlag", &m_bL2OffFlag);
    ReadBool(d, "bZXGBig", &m_bZXGBig);

    ReadLowByte(d, "bShowGuideJump", &m_bShowGuideJump);
    ReadFloat(d, "fGuideViewBtnHeightPercent", &m_fGuideViewBtnHeightPercent);
    ReadFloat(d, "fGuideViewBtnWidthPercent", &m_fGuideViewBtnWidthPercent);

    // The quote configuration file decides only for an edition file that
    // exists without the key.
    if (d.Find("bZXGBig") == nullptr) {
        const std::optional<std::string> big = QimQsCfg::sharedInstance().GetValue(
            "Frame", "SHOWZXGBIG", platform::TextEncoding::kUtf8);
        if (big && !big->empty()) m_bZXGBig = qimcfg::TextBool(*big) ? 1 : 0;
    }
}

void ControllerCustomSetting::LoadUserDictionary(const CValue& d) {
    TK_CHECK_MAIN_THREAD();
    ReadText(d, "bindphone", &m_bindphone);
    const CValue* pPwd = d.Find("pulAccountPwdDic");
    if (pPwd != nullptr && pPwd->IsDictionary()) {
        // Left over from a file that held passwords in the clear: kept in
        // the keychain from now on; the next flush drops it from the file.
        m_pulAccountPwdDic = *pPwd;
        if (!QimKeychain::setValue(m_pulAccountPwdDic, kPwdKeychainKey))
            clibLogFile(
                "edition settings: the account dictionary could not be kept in the keychain");
    }
    ReadText(d, "zxgSyncTime", &m_zxgSyncTime);
    ReadText(d, "zxgCCSyncTime", &m_zxgCCSyncTime);
    ReadText(d, "webLanguage", &m_webLanguage);
    ReadText(d, "zxgSyncNoticeUrl", &m_zxgSyncNoticeUrl);

    ReadInt32(d, "schemeType", &m_schemeType);
    ReadInt32(d, "reverseRedGreen", &m_reverseRedGreen);
    ReadInt32(d, "marketShowType", &m_marketShowType);
    ReadInt32(d, "nCloudSyncType", &m_nCloudSyncType);
    ReadInt32(d, "lastTabIndex", &m_lastTabIndex);
    ReadInt32(d, "nHQReflushTime", &m_nHQReflushTime);
    ReadInt32(d, "nJYLockTime", &m_nJYLockTime);
    ReadInt32(d, "nGGReflushTime", &m_nGGReflushTime);

    ReadPositive(d, "bShowZS", &m_bShowZS);

    ReadBool(d, "showBigSize", &m_showBigSize);
    ReadBool(d, "iPhoneIdleTimerDisabled", &m_iPhoneIdleTimerDisabled);
    ReadBool(d, "bProtectTradeAcc", &m_bProtectTradeAcc);
    ReadBool(d, "bRemaindTradeAcc", &m_bRemaindTradeAcc);
}

CValue ControllerCustomSetting::EditionDictionary() const {
    TK_CHECK_MAIN_THREAD({});
    CValue d = CValue::Dictionary();
    d.Set("haveSyncZXG", Low32(m_haveSyncZXG));
    SetText(&d, "clusterID", m_clusterID);
    d.Set("bHidePUL", OneOrZero(m_bHidePUL));
    d.Set("bLimitPUL", OneOrZero(m_bLimitPUL));
    d.Set("bHideAnonymousLogin", OneOrZero(m_bHideAnonymousLogin));
    d.Set("bShowZS", OneOrZero(m_bShowZS));
    d.Set("bSyncInZXGEdit", OneOrZero(m_bSyncInZXGEdit));
    d.Set("bHideZXGSZView", OneOrZero(m_bHideZXGSZView));
    d.Set("bHidewStockTypeSec", OneOrZero(m_bHidewStockTypeSec));
    SetText(&d, "feedbackPhone", m_feedbackPhone);
    SetText(&d, "QIMID", m_QIMID);
    d.Set("waityzmSec", Unsigned(m_waityzmSec));
    d.Set("bHidePULInAccountManager", OneOrZero(m_bHidePULInAccountManager));
    d.Set("bQueryNotice", Boolean(m_bQueryNotice));
    d.Set("bZxgHideXGBtn", Boolean(m_bZxgHideXGBtn));
    d.Set("guideViewCount", CValue::Integer(m_guideViewCount));
    d.Set("ggguideViewCount", CValue::Integer(m_ggguideViewCount));
    d.Set("bShowGuideJump", OneOrZero(m_bShowGuideJump));
    d.Set("guideShowDuration", CValue::Integer(m_guideShowDuration));
    d.Set("fGuideViewBtnHeightPercent", CValue::Single(m_fGuideViewBtnHeightPercent));
    d.Set("fGuideViewBtnWidthPercent", CValue::Single(m_fGuideViewBtnWidthPercent));
    d.Set("nZXGRows", Unsigned(m_nZXGRows));
    SetContainer(&d, "stockTypeArray", m_stockTypeArray);
    d.Set("zxgNewStockView", CValue::Integer(m_zxgNewStockView));
    SetText(&d, "kIFlyAppID", m_kIFlyAppID);
    d.Set("posterViewCount", CValue::Integer(m_posterViewCount));
    d.Set("ggjyFlag", CValue::Integer(m_ggjyFlag));
    d.Set("posterViewMode", CValue::Integer(m_posterViewMode));
    d.Set("posterShowDuration", CValue::Integer(m_posterShowDuration));
    d.Set("refreshImageCount", CValue::Integer(m_refreshImageCount));
    d.Set("bShowL2InAccountManager", OneOrZero(m_bShowL2InAccountManager));
    SetText(&d, "selectedZXGGroup", m_selectedZXGGroup);
    SetText(&d, "selectedQsAppId", m_selectedQsAppId);
    SetContainer(&d, "zdzqDataArray", m_zdzqDataArray);
    SetContainer(&d, "xskLineNumDict", m_xskLineNumDict);
    SetContainer(&d, "zqtlConfigDataArray", m_zqtlConfigDataArray);
    SetContainer(&d, "dpjkConfigDataArray", m_dpjkConfigDataArray);
    d.Set("searchMarketCfg", CValue::Integer(m_searchMarketCfg));
    d.Set("bFTFlag", OneOrZero(m_bFTFlag));
    d.Set("bQDXFlag", OneOrZero(m_bQDXFlag));
    d.Set("bEnableShake", Boolean(m_bEnableShake));
    d.Set("bL2OffFlag", Boolean(m_bL2OffFlag));
    d.Set("bZXGBig", Boolean(m_bZXGBig));
    d.Set("jyloginyzfs", Low32(m_jyloginyzfs));
    return d;
}

CValue ControllerCustomSetting::UserDictionary() const {
    TK_CHECK_MAIN_THREAD({});
    // The password dictionary is never part of it: it lives in the keychain.
    CValue d = CValue::Dictionary();
    SetText(&d, "bindphone", m_bindphone);
    d.Set("schemeType", Low32(static_cast<int64_t>(m_schemeType)));
    d.Set("showBigSize", Boolean(m_showBigSize));
    d.Set("reverseRedGreen", Low32(m_reverseRedGreen));
    SetText(&d, "zxgSyncTime", m_zxgSyncTime);
    SetText(&d, "zxgCCSyncTime", m_zxgCCSyncTime);
    d.Set("marketShowType", Unsigned(m_marketShowType));
    d.Set("nCloudSyncType", CValue::Integer(m_nCloudSyncType));
    d.Set("iPhoneIdleTimerDisabled", Boolean(m_iPhoneIdleTimerDisabled));
    d.Set("bProtectTradeAcc", Boolean(m_bProtectTradeAcc));
    d.Set("bRemaindTradeAcc", Boolean(m_bRemaindTradeAcc));
    SetText(&d, "webLanguage", m_webLanguage);
    d.Set("lastTabIndex", Low32(m_lastTabIndex));
    d.Set("nHQReflushTime", Unsigned(m_nHQReflushTime));
    d.Set("nJYLockTime", Unsigned(m_nJYLockTime));
    d.Set("nGGReflushTime", Unsigned(m_nGGReflushTime));
    if (m_zxgSyncNoticeUrl) d.Set("zxgSyncNoticeUrl", CValue::Text(*m_zxgSyncNoticeUrl));
    return d;
}

void ControllerCustomSetting::flush() {
    TK_CHECK_MAIN_THREAD();
    // Failed writes change nothing; the values in memory stay.
    qimcfg::WritePlistFile(EditionFilePath(), EditionDictionary());

    if (HasEntries(m_pulAccountPwdDic)) {
        if (!QimKeychain::setValue(m_pulAccountPwdDic, kPwdKeychainKey))
            clibLogFile(
                "edition settings: the account dictionary could not be kept in the keychain");
    } else {
        QimKeychain::deleteValueForKey(kPwdKeychainKey);
    }
    const std::string userFile = UserFilePath();
    if (!userFile.empty()) {
        // The program's documents folder is made on its first use.
        QimUtil::CreatePath(QimUtil::GetAppDocumentsPath());
        qimcfg::WritePlistFile(userFile, UserDictionary());
    }

    flushToINI();
}

void ControllerCustomSetting::flushToINI() {
    TK_CHECK_MAIN_THREAD();
    if (!m_zdzqDataArray.IsArray()) return;
    const std::string path = PeriodsIniPath();
    QimQsCfg& ini = QimQsCfg::sharedInstance();
    for (size_t i = 0; i < m_zdzqDataArray.Count(); ++i) {
        const CValue& entry = m_zdzqDataArray.At(i);
        if (!entry.IsDictionary()) continue;
        // An entry without a value has no period to write.
        const std::optional<std::string> value = PeriodValueText(entry.Get("Value"));
        if (!value) continue;
        const bool bDays = qimcfg::EntryInteger(entry.Get("Type")) == 1;
        const std::string section = "ZDYZQ" + std::to_string(i);
        ini.SetValue(path, section, "V", value, platform::TextEncoding::kUtf8);
        ini.SetValue(path, section, "A", std::string(bDays ? "LAB_FXT_DAYN" : "LAB_FXT_MINN"),
                     platform::TextEncoding::kUtf8);
        ini.SetValue(path, section, "N", *value + (bDays ? "日" : "分"),
                     platform::TextEncoding::kGb18030);
    }
}

std::optional<CValue> ControllerCustomSetting::getObjectForKey(const std::string& key) {
    const std::optional<CValue> edition =
        qimcfg::ReadPlistFile(EditionFilePath(), ValueKind::kDictionary);
    if (!edition) return std::nullopt;
    const CValue* p = edition->Find(key);
    if (p == nullptr) return std::nullopt;
    return *p;
}
