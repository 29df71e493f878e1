// The accounts used before: "tradehisacc.plist" in the documents folder, a
// dictionary of host type to its entries, most recent first. Every change
// is written whole and atomically, readable by the user alone.
#include <cstdlib>

#include "platform/ThreadCheck.h"
#include "platform/desktop/PropertyList.h"
#include "trade/core/JyFiles.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

constexpr size_t kMaxHistFile = 16u << 20;
constexpr const char* kHistFile = "tradehisacc.plist";

platform::CValue T(const std::string& text) {
    return platform::CValue::Text(text);
}

// Numbers in the entries are texts of unsigned values (as they are
// written); they compare by value.
uint64_t Number(const platform::CValue& entry, const char* pszKey) {
    const platform::CValue& v = entry.Get(pszKey);
    if (v.Kind() == platform::ValueKind::kText)
        return std::strtoull(v.AsText().c_str(), nullptr, 10);
    return static_cast<uint64_t>(v.AsInteger());
}

void AddEntry(platform::CValue* pDict, const std::string& hostKey, platform::CValue entry) {
    if (pDict->IsNull()) *pDict = platform::CValue::Dictionary();
    platform::CValue* pList = pDict->Find(hostKey);
    if (pList == nullptr || !pList->IsArray()) {
        platform::CValue list = platform::CValue::Array();
        list.Append(std::move(entry));
        pDict->Set(hostKey, std::move(list));
        return;
    }
    platform::CValue list = platform::CValue::Array();
    list.Append(entry);
    bool bRemoved = false;
    for (size_t i = 0; i < pList->Count(); ++i) {
        const platform::CValue& old = pList->At(i);
        if (!bRemoved && Number(old, "qsid") == Number(entry, "qsid") &&
            old.Get("account").AsText() == entry.Get("account").AsText() &&
            Number(old, "accouttype") == Number(entry, "accouttype") &&
            Number(old, "hosttype") == Number(entry, "hosttype")) {
            bRemoved = true;
            continue;
        }
        list.Append(old);
    }
    pDict->Set(hostKey, std::move(list));
}

}  // namespace

void QimJyCoreV2::LoadHistAccountInfo() {
    TK_CHECK_MAIN_THREAD();
    std::string text;
    platform::CValue dict;
    if (!ReadJyFile(DocumentsPath() + kHistFile, kMaxHistFile, &text) ||
        !platform::ReadPropertyList(text, &dict) || !dict.IsDictionary()) {
        m_histAccountInfo = platform::CValue();
        return;
    }
    m_histAccountInfo = std::move(dict);
}

bool QimJyCoreV2::WriteHistAccountInfo() const {
    std::string text;
    if (!platform::WritePropertyList(m_histAccountInfo, &text)) return false;
    return WriteJyFile(DocumentsPath() + kHistFile, text, 0600);
}

void QimJyCoreV2::AddHistAccountInfo(const QimTC50ClientInfo& client) {
    TK_CHECK_MAIN_THREAD();
    const std::string account = client.inputsave.account.value_or("");
    if (account.empty() || client.khh()->branchId.value_or("").empty()) return;
    const std::string hostKey = std::to_string(client.inputsave.hostType);
    platform::CValue entry = platform::CValue::Dictionary();
    entry.Set("qsid", T(std::to_string(client.qsid)));
    entry.Set("account", T(account));
    entry.Set("accouttype", T(std::to_string(client.inputsave.accoutType)));
    entry.Set("hosttype", T(hostKey));
    entry.Set("virtualbranchid", T(client.inputsave.virtualbranchId.value_or("")));
    entry.Set("khh", T(client.khh()->account.value_or("")));
    entry.Set("securetype", T(std::to_string(client.inputsave.secureType)));
    AddEntry(&m_histAccountInfo, hostKey, std::move(entry));
    // A failed write keeps the change in memory, which is the truth while
    // the program runs.
    WriteHistAccountInfo();
}

void QimJyCoreV2::AddHistAccountInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                                     uint64_t nAccountType, const std::string& branchId,
                                     const std::string& khh) {
    TK_CHECK_MAIN_THREAD();
    if (account.empty() || branchId.empty() || khh.empty()) return;
    const std::string hostKey = std::to_string(nHostType);
    platform::CValue entry = platform::CValue::Dictionary();
    entry.Set("qsid", T(std::to_string(nQsid)));
    entry.Set("account", T(account));
    entry.Set("accouttype", T(std::to_string(nAccountType)));
    entry.Set("hosttype", T(hostKey));
    entry.Set("virtualbranchid", T(branchId));
    entry.Set("khh", T(khh));
    AddEntry(&m_histAccountInfo, hostKey, std::move(entry));
    WriteHistAccountInfo();
}

bool QimJyCoreV2::DelHistAccountInfo(uint64_t nQsid, const std::string& account, uint64_t nHostType,
                                     uint64_t nAccountType, const std::string& branchId) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_histAccountInfo.IsDictionary()) return false;
    const std::string hostKey = std::to_string(nHostType);
    const platform::CValue* pList = m_histAccountInfo.Find(hostKey);
    if (pList == nullptr || !pList->IsArray() || pList->Count() == 0) return false;
    platform::CValue list = platform::CValue::Array();
    bool bRemoved = false;
    for (size_t i = 0; i < pList->Count(); ++i) {
        const platform::CValue& old = pList->At(i);
        if (!bRemoved && Number(old, "qsid") == nQsid && old.Get("account").AsText() == account &&
            Number(old, "accouttype") == nAccountType &&
            old.Get("virtualbranchid").AsText() == branchId) {
            bRemoved = true;
            continue;
        }
        list.Append(old);
    }
    if (!bRemoved) return false;
    m_histAccountInfo.Set(hostKey, std::move(list));
    return WriteHistAccountInfo();
}

void QimJyCoreV2::DelAllHistAccountInfo() {
    TK_CHECK_MAIN_THREAD();
    if (m_histAccountInfo.IsNull()) return;
    m_histAccountInfo = platform::CValue::Dictionary();
    WriteHistAccountInfo();
}
