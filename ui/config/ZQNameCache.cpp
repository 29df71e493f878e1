#include "ui/config/ZQNameCache.h"

#include <memory>
#include <mutex>

#include "base/clib/FolderTree.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr size_t kEntryFields = 3;

std::mutex g_sharedLock;
std::unique_ptr<ZQNameCache> g_pShared;  // guarded by g_sharedLock

// Entries that are not three texts are never matched.
bool IsWellFormed(const CValue& entry) {
    if (!entry.IsArray() || entry.Count() != kEntryFields) return false;
    for (size_t i = 0; i < kEntryFields; ++i) {
        if (entry.At(i).Kind() != ValueKind::kText) return false;
    }
    return true;
}

}  // namespace

ZQNameCache& ZQNameCache::sharedInstance() {
    std::lock_guard<std::mutex> lock(g_sharedLock);
    if (!g_pShared) {
        auto pCache = std::make_unique<ZQNameCache>();
        pCache->initialize();
        g_pShared = std::move(pCache);
    }
    return *g_pShared;
}

void ZQNameCache::ResetSharedInstance() {
    std::lock_guard<std::mutex> lock(g_sharedLock);
    g_pShared.reset();
}

void ZQNameCache::initialize() {
    load();
}

std::string ZQNameCache::FilePath() {
    const std::string documents = QimUtil::GetAppDocumentsPath();
    return documents.empty() ? std::string() : documents + "zqnamecache.plist";
}

void ZQNameCache::load() {
    const std::string path = FilePath();
    std::optional<CValue> list =
        path.empty() ? std::nullopt : qimcfg::ReadPlistFile(path, ValueKind::kArray);
    m_list = list ? std::move(*list) : CValue::Array();
}

bool ZQNameCache::flush() const {
    const std::string path = FilePath();
    if (path.empty()) return false;
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    return qimcfg::WritePlistFile(path, m_list);
}

long ZQNameCache::FindEntry(const std::string& code, uint64_t nSetcode) const {
    const size_t nCount = m_list.Count();
    for (size_t i = 0; i < nCount; ++i) {
        const CValue& entry = m_list.At(i);
        if (!IsWellFormed(entry) || entry.At(0).AsText() != code) continue;
        if (static_cast<uint64_t>(qimcfg::TextInteger(entry.At(1).AsText())) == nSetcode)
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> ZQNameCache::GetZQName(const std::string& code,
                                                  uint64_t nSetcode) const {
    const long nAt = FindEntry(code, nSetcode);
    if (nAt < 0) return std::nullopt;
    return m_list.At(static_cast<size_t>(nAt)).At(2).AsText();
}

void ZQNameCache::UpdateZQInfo(const std::string& code, uint64_t nSetcode,
                               const std::string& name) {
    if (code.empty() || name.empty()) return;
    const long nAt = FindEntry(code, nSetcode);
    if (nAt >= 0) m_list.RemoveAt(static_cast<size_t>(nAt));
    CValue entry = CValue::Array();
    entry.Append(CValue::Text(code));
    // The market as "%i" formats it: its low 32 bits, signed.
    entry.Append(
        CValue::Text(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(nSetcode)))));
    entry.Append(CValue::Text(name));
    m_list.Append(std::move(entry));
}
