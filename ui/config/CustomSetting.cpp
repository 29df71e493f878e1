// The user settings record: construction and its two settings files.
#include "ui/config/CustomSetting.h"

#include <cmath>

#include "platform/OsRelease.h"
#include "platform/TextConv.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

constexpr char kUserFile[] = "user/customsetting.plist";
constexpr char kSavedFile[] = "customsetting.plist";

// Limits of the loaded values the pages rely on.
constexpr int32_t kJhjjRateFallback = 4;
constexpr float kChipDecayMin = 0.1f;
constexpr float kChipDecayMax = 10.0f;
constexpr int32_t kPinchRateMin = 1;
constexpr int32_t kPinchRateMax = 10;
constexpr int32_t kAdjustModeMax = 2;

int8_t LowByte(int64_t nValue) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint64_t>(nValue)));
}

// --- Reading one entry (an absent key leaves the field) -----------------------

void LoadFlag(const CValue& dict, const char* pszKey, int8_t& field) {
    if (const CValue* p = dict.Find(pszKey)) field = LowByte(qimcfg::EntryInt32(*p));
}
void LoadInt(const CValue& dict, const char* pszKey, int32_t& field) {
    if (const CValue* p = dict.Find(pszKey)) field = qimcfg::EntryInt32(*p);
}
// The 64-bit fields take the 32-bit value sign-extended.
void LoadU64(const CValue& dict, const char* pszKey, uint64_t& field) {
    if (const CValue* p = dict.Find(pszKey))
        field = static_cast<uint64_t>(static_cast<int64_t>(qimcfg::EntryInt32(*p)));
}
// Only a text entry replaces a text.
void LoadText(const CValue& dict, const char* pszKey, std::string& field) {
    const CValue* p = dict.Find(pszKey);
    if (p != nullptr && p->Kind() == platform::ValueKind::kText) field = p->AsText();
}
void LoadJhjjRate(const CValue& dict, const char* pszKey, int32_t& field) {
    if (const CValue* p = dict.Find(pszKey)) {
        const int32_t nValue = qimcfg::EntryInt32(*p);
        field = nValue <= 1 ? kJhjjRateFallback : nValue;
    }
}
// A decay that is no number leaves the field: the chip calculation cannot
// use it.
void LoadChipDecay(const CValue& dict, const char* pszKey, float& field) {
    if (const CValue* p = dict.Find(pszKey)) {
        const double fValue = qimcfg::EntryFloat(*p);
        if (std::isnan(fValue)) return;
        if (fValue < kChipDecayMin) {
            field = kChipDecayMin;
        } else if (fValue > kChipDecayMax) {
            field = kChipDecayMax;
        } else {
            field = static_cast<float>(fValue);
        }
    }
}
void LoadPinchRate(const CValue& dict, const char* pszKey, int32_t& field) {
    if (const CValue* p = dict.Find(pszKey)) {
        const int32_t nValue = qimcfg::EntryInt32(*p);
        field =
            nValue <= 0 ? kPinchRateMin : (nValue >= kPinchRateMax + 1 ? kPinchRateMax : nValue);
    }
}
// Modes 0 to 2; anything else (negative values too) is 0.
void LoadAdjust(const CValue& dict, const char* pszKey, int32_t& field) {
    if (const CValue* p = dict.Find(pszKey)) {
        const int32_t nValue = qimcfg::EntryInt32(*p);
        field = static_cast<uint32_t>(nValue) > static_cast<uint32_t>(kAdjustModeMax) ? 0 : nValue;
    }
}
void LoadAdjustBoth(const CValue& dict, const char* pszKey, int32_t& limited, int32_t& plain) {
    LoadAdjust(dict, pszKey, limited);
    LoadInt(dict, pszKey, plain);
}
// A pane count the file lacks follows the ordinary chart's count.
void LoadPanes(const CValue& dict, const char* pszKey, int32_t& field, int32_t ordinary) {
    if (dict.Find(pszKey) != nullptr) {
        LoadInt(dict, pszKey, field);
    } else {
        field = ordinary;
    }
}
// Read only when the gate key is present; a gate without the key clears it.
void LoadGated(const CValue& dict, const char* pszKey, int8_t& field, const char* pszGate) {
    if (dict.Find(pszGate) == nullptr) return;
    if (dict.Find(pszKey) != nullptr) {
        LoadFlag(dict, pszKey, field);
    } else {
        field = 0;
    }
}

// --- Writing one entry of the saved file --------------------------------------

void WriteInt(CValue& dict, const char* pszKey, int64_t nValue) {
    dict.Set(pszKey, CValue::Integer(nValue));
}
void WriteLow32(CValue& dict, const char* pszKey, uint64_t nValue) {
    dict.Set(pszKey, CValue::Integer(static_cast<int32_t>(static_cast<uint32_t>(nValue))));
}
void WriteReal(CValue& dict, const char* pszKey, int8_t nValue) {
    dict.Set(pszKey, CValue::Real(nValue));
}
void WriteOneZero(CValue& dict, const char* pszKey, uint64_t nValue) {
    dict.Set(pszKey, CValue::Integer(nValue != 0 ? 1 : 0));
}
void WriteText(CValue& dict, const char* pszKey, const std::string& text) {
    dict.Set(pszKey, CValue::Text(text));
}

// The further argument of a rule in the table: a field, or a key.
#define ExtraPanes(field) f.field
#define ExtraAdjustBoth(field) f.field
#define ExtraGated(key) key

}  // namespace

CustomSetting::CustomSetting() {
    m_fields.striosversion = getSysInfo2(2);
    const std::optional<std::string> plusTime =
        QimQsCfg::sharedInstance().GetValue("HQ", "HASGZHGTIME", platform::TextEncoding::kUtf8);
    m_fields.m_bzqhg_plustime = plusTime ? LowByte(qimcfg::TextInteger(*plusTime)) : 0;
    LoadToolBarInfo();
    m_fields.strdevice = getSysInfo2(1);
    LoadSystemInfo();
    LoadConfig();
}

CustomSetting::~CustomSetting() {
    m_fields.m_lsjydict = CValue();
    for (CValue* pList : {&m_fields.szStockArray, &m_fields.shStockArray}) {
        while (pList->Count() > 0)
            pList->RemoveAt(pList->Count() - 1);
    }
}

void CustomSetting::LoadSystemInfo() {
    const platform::OsRelease release = platform::ReadOsRelease();
    m_fields.striphone = release.strName;
    m_fields.strpdversion = release.strVersionId;
    m_fields.fiosversion = qimcfg::kPlatformVersion;
}

bool CustomSetting::EnterBusy() {
    CMutexLock lock(m_busyLock);
    if (m_fields.m_lockflag != 0) return false;
    m_fields.m_lockflag = 1;
    return true;
}

void CustomSetting::LeaveBusy() {
    CMutexLock lock(m_busyLock);
    m_fields.m_lockflag = 0;
}

std::string CustomSetting::UserFilePath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? home : home + kUserFile;
}

std::string CustomSetting::SavedFilePath() {
    const std::string folder = QimUtil::GetUnZipPath();
    return folder.empty() ? folder : folder + kSavedFile;
}

void CustomSetting::LoadConfig() {
    TK_CHECK_MAIN_THREAD();
    LoadConfig2(UserFilePath());
    LoadConfig3(SavedFilePath());
}

void CustomSetting::LoadConfig2(const std::string& path) {
    TK_CHECK_MAIN_THREAD();
    if (path.empty()) return;
    const std::optional<CValue> file =
        qimcfg::ReadPlistFile(path, platform::ValueKind::kDictionary);
    if (!file) return;
    const CValue& dict = *file;
    Fields& f = m_fields;
#define CS_USER(key, rule, field, ...) \
    Load##rule(dict, key, f.field __VA_OPT__(, Extra##rule(__VA_ARGS__)));
#include "ui/config/CustomSettingFields.inc"
#undef CS_USER
    // Any readable user file marks the three-pane layout as seen.
    f.m_bzs3fxt_ydyflag = 1;
}

void CustomSetting::LoadConfig3(const std::string& path) {
    TK_CHECK_MAIN_THREAD();
    if (path.empty()) return;
    const std::optional<CValue> file =
        qimcfg::ReadPlistFile(path, platform::ValueKind::kDictionary);
    if (!file) return;
    const CValue& dict = *file;
    Fields& f = m_fields;
#define CS_SAVED(key, write, field, rule, ...) \
    Load##rule(dict, key, f.field __VA_OPT__(, Extra##rule(__VA_ARGS__)));
#include "ui/config/CustomSettingFields.inc"
#undef CS_SAVED
}

bool CustomSetting::flush() {
    TK_CHECK_MAIN_THREAD({});
    const std::string path = SavedFilePath();
    if (path.empty()) return false;
    CValue dict = CValue::Dictionary();
    const Fields& f = m_fields;
#define CS_SAVED(key, write, field, ...) Write##write(dict, key, f.field);
#include "platform/ThreadCheck.h"
#include "ui/config/CustomSettingFields.inc"
#undef CS_SAVED
    if (qimcfg::WritePlistFile(path, dict)) return true;
    // A new user's unpack folder may not exist yet; made only then.
    return QimUtil::CreatePath(QimUtil::GetUnZipPath()) != 0 && qimcfg::WritePlistFile(path, dict);
}
