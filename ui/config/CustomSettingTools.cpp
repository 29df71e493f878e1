// The user settings record's toolbar table, block domain numbers, system
// information, debug log, trade marks, trade account and indicator index.
#include <cmath>
#include <cstring>

#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr char kToolbarFile[] = "config/zstoolbar.xml";
constexpr char kDebugLogFile[] = "log/maclog.dat";
constexpr char kTradeMarksKey[] = "qimHqggJyBsData";
// The code field of the list rows holds at most this many bytes.
constexpr size_t kMaxCodeBytes = 49;
constexpr size_t kLogReserve = 100;

struct DeviceName {
    const char* pszIdentifier;
    const char* pszName;
};

constexpr DeviceName kDeviceNames[] = {
    {"iPhone1,1", "iPhone 1G"},      {"iPhone1,2", "iPhone 3G"},   {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},       {"iPhone3,2", "iPhone 4"},    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},       {"iPhone5,2", "iPhone 5"},    {"iPhone5,3", "iPhone 5C"},
    {"iPhone5,4", "iPhone 5C"},      {"iPhone6,1", "iPhone 5S"},   {"iPhone6,2", "iPhone 5S"},
    {"iPhone7,1", "iPhone 6 Plus"},  {"iPhone7,2", "iPhone 6"},    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone8,4", "iPhone SE"},   {"iPhone9,1", "iPhone 7"},
    {"iPhone9,2", "iPhone 7 Plus"},  {"iPhone10,1", "iPhone 8"},   {"iPhone10,2", "iPhone 8 Plus"},
    {"iPhone11,1", "iPhone X"},      {"iPod1,1", "iPod Touch 1G"}, {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},    {"iPod4,1", "iPod Touch 4G"}, {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad 1G"},          {"iPad2,1", "iPad 2"},        {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2"},           {"iPad2,4", "iPad 2"},        {"iPad2,5", "iPad Mini 1G"},
    {"iPad2,6", "iPad Mini 1G"},     {"iPad2,7", "iPad Mini 1G"},  {"iPad3,1", "iPad 3"},
    {"iPad3,2", "iPad 3"},           {"iPad3,3", "iPad 3"},        {"iPad3,4", "iPad 4"},
    {"iPad3,5", "iPad 4"},           {"iPad3,6", "iPad 4"},        {"iPad4,1", "iPad Air"},
    {"iPad4,2", "iPad Air"},         {"iPad4,3", "iPad Air"},      {"iPad4,4", "iPad Mini 2G"},
    {"iPad4,5", "iPad Mini 2G"},     {"iPad4,6", "iPad Mini 2G"},  {"i386", "iPhone Simulator"},
    {"x86_64", "iPhone Simulator"},
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The leading decimal integer of the code after its first n bytes, kept to
// 32 bits so that adding the rule's base cannot wrap; 0 when the code ends
// before.
int64_t TailAfter(std::string_view code, size_t n) {
    return code.size() > n ? qimcfg::TextInt32(code.substr(n)) : 0;
}

// Whether JSON can hold the value below a list or dictionary.
bool JsonCanHold(const CValue& value) {
    switch (value.Kind()) {
        case ValueKind::kBytes:
            return false;
        case ValueKind::kReal:
            return std::isfinite(value.AsReal());
        case ValueKind::kArray:
            for (size_t i = 0; i < value.Count(); ++i) {
                if (!JsonCanHold(value.At(i))) return false;
            }
            return true;
        case ValueKind::kDictionary:
            for (size_t i = 0; i < value.Count(); ++i) {
                if (!JsonCanHold(value.ValueAt(i))) return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

void CustomSetting::LoadToolBarInfo() {
    TK_CHECK_MAIN_THREAD();
    CValue table = CValue::Dictionary();
    m_fields.m_toolbar_dict = table;
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return;
    const std::optional<std::string> text = qimcfg::ReadFileText(home + kToolbarFile);
    if (!text || text->empty()) return;
    const std::unique_ptr<platform::CXmlDocument> doc = platform::CXmlDocument::Parse(*text);
    if (!doc) return;
    for (const platform::CXmlNode& node : doc->RootElement().NodesForXPath("/Nodes/NodesLx")) {
        CValue list = CValue::Array();
        for (const platform::CXmlNode& item : node.NodesForXPath("./Item")) {
            CValue entry = CValue::Dictionary();
            entry.Set("code", CValue::Text(GetAttributeStringValue(item, "Code")));
            entry.Set("setCode", CValue::Text(GetAttributeStringValue(item, "SetCode")));
            entry.Set("name", CValue::Text(GetAttributeStringValue(item, "Jc")));
            entry.Set("zqName", CValue::Text(GetAttributeStringValue(item, "Name")));
            list.Append(std::move(entry));
        }
        table.Set(GetAttributeStringValue(node, "ID"), std::move(list));
    }
}

CValue CustomSetting::GetToolBarInfoDict(const std::string& id) const {
    TK_CHECK_MAIN_THREAD({});
    const CValue* pList = m_fields.m_toolbar_dict.Find(id);
    return pList != nullptr ? *pList : CValue();
}

int32_t CustomSetting::GetCfgDomain(const std::string& fullCode, int32_t nSetcode) {
    const std::string_view code = std::string_view(fullCode).substr(0, kMaxCodeBytes);
    bool bMark = false;
    switch (nSetcode) {
        case 0:
            bMark = StartsWith(code, "39");
            break;
        case 1:
            if (StartsWith(code, "8")) {
                bMark = code != "888880";
            } else {
                const int64_t nValue = qimcfg::TextInteger(code);
                bMark = nValue < 1000 || nValue >= 989999;
            }
            break;
        case 2:
            bMark = true;
            break;
        default:
            break;
    }
    const std::string_view p3 = code.size() >= 3 ? code.substr(0, 3) : std::string_view();
    const std::string_view p2 = code.size() >= 2 ? code.substr(0, 2) : std::string_view();
    const int64_t nTail3 = TailAfter(code, 3);
    const int64_t nTail2 = TailAfter(code, 2);
    int64_t nDomain = -1;
    if (bMark && p3 == "880") {
        nDomain = 20000 + nTail3;
    } else if (bMark && p3 == "881") {
        nDomain = 21000 + nTail3;
    } else if (bMark && p3 == "899") {
        nDomain = 32000 + nTail3;
    } else if (p2 == "US") {
        nDomain = 30000 + nTail2;
    } else if (p2 == "HK") {
        nDomain = 20000 + nTail2;
    } else if (bMark && code.size() >= 3) {
        // The market's own blocks need the number after the third character.
        if (nSetcode == 0) nDomain = 30000 + nTail3;
        if (nSetcode == 1) nDomain = 31000 + nTail3;
        if (nSetcode == 2) nDomain = 32000 + nTail3;
    }
    return qimcfg::Saturated32(nDomain);
}

std::string CustomSetting::getSysInfo2(int32_t nItem) {
    if (nItem != 1 && nItem != 2) return std::string();
    return QimUtil::getSysInfo2(static_cast<uint32_t>(nItem));
}

std::string CustomSetting::GetPhoneInfo(const std::string& identifier) {
    for (const DeviceName& row : kDeviceNames) {
        if (identifier == row.pszIdentifier) return row.pszName;
    }
    return identifier;
}

std::string CustomSetting::DebugLogPath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? home : home + kDebugLogFile;
}

void CustomSetting::WriteDebugLog(const std::string& text) {
    TK_CHECK_MAIN_THREAD();
    if (m_fields.m_bdebuglog == 0) return;
    std::string bytes;
    if (!platform::EncodeText(text, platform::TextEncoding::kGb18030, &bytes)) return;
    if (!m_logstr) {
        m_logstr.emplace();
        m_logstr->reserve(kLogReserve);
    }
    m_logstr->append(bytes);
    const std::string path = DebugLogPath();
    if (path.empty()) return;
    QimUtil::CreatePath(QimUtil::GetHomePath() + "log");
    qimcfg::WriteFileAtomic(path, *m_logstr);
}

void CustomSetting::OnAnalyLsjy(IConfigServices* pRegistry) {
    TK_CHECK_MAIN_THREAD();
    m_fields.m_lsjydict = CValue();
    if (pRegistry == nullptr) return;
    const std::optional<CValue> object = pRegistry->CenterobjectForKey(kTradeMarksKey);
    if (!object || !(object->IsArray() || object->IsDictionary())) return;
    if (!JsonCanHold(*object)) return;
    m_fields.m_lsjydict = object->DeepCopy();
}

std::optional<std::string> CustomSetting::GetMainJyZh(IConfigServices* pTarget) {
    if (pTarget == nullptr) return std::nullopt;
    CValue message = CValue::Dictionary();
    message.Set("MSGTYPE", CValue::Text("GetMainJyZh"));
    const std::optional<CValue> answer = pTarget->GetParms(message);
    if (!answer) return std::nullopt;
    const CValue* pAccount = answer->Find("PARAM0");
    if (pAccount == nullptr || pAccount->Kind() != ValueKind::kText) return std::nullopt;
    return pAccount->AsText();
}

int32_t CustomSetting::GetZbIndex(IConfigServices* pHub, const std::string& zbname) {
    CMainCalcInterface* pEngine = pHub != nullptr ? pHub->GetTCalc() : nullptr;
    if (pEngine == nullptr || zbname.empty()) return -1;
    // A name the engine's code text cannot carry names no formula.
    if (zbname.find('\0') != std::string::npos) return -1;
    std::string code;
    if (!platform::EncodeText(zbname, platform::TextEncoding::kGb18030, &code)) return -1;
    const tag_INDEXINFO* pFormula = pEngine->FindFormula(0, code.c_str());
    return pFormula != nullptr ? pFormula->nIndexNo : -1;
}
