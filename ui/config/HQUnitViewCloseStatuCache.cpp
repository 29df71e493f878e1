/*
 * Keeps a dictionary of closed flags in memory in front of a plist file. The first sharedInstance
 * call loads it, isClose answers from memory alone, and setClose changes memory and then writes
 * the whole dictionary through flush. The global lock guards only the instance pointer; the
 * dictionary itself relies on main-thread use.
 */
#include "ui/config/HQUnitViewCloseStatuCache.h"

#include <memory>
#include <optional>

#include "base/clib/FolderTree.h"
#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

CMutex g_closeStatuLock;
std::unique_ptr<HQUnitViewCloseStatuCache> g_pCloseStatu GUARDED_BY(g_closeStatuLock);

}  // namespace

HQUnitViewCloseStatuCache& HQUnitViewCloseStatuCache::sharedInstance() {
    CMutexLock lock(g_closeStatuLock);
    if (!g_pCloseStatu) {
        auto pCache = std::make_unique<HQUnitViewCloseStatuCache>();
        pCache->initialize();
        // Published only after initialize returns, so the pointer is never set to a cache that has
        // not been through it.
        g_pCloseStatu = std::move(pCache);
    }
    return *g_pCloseStatu;
}

void HQUnitViewCloseStatuCache::ResetSharedInstance() {
    CMutexLock lock(g_closeStatuLock);
    // Destroys the instance, so references obtained earlier from sharedInstance dangle afterwards.
    g_pCloseStatu.reset();
}

void HQUnitViewCloseStatuCache::initialize() {
    TK_CHECK_MAIN_THREAD();
    load();
}

std::string HQUnitViewCloseStatuCache::FilePath() {
    const std::string home = QimUtil::GetHomePath();
    // No separator is added, so the home path has to end in a slash.
    return home.empty() ? std::string() : home + "user/hqunitviewclosestat.plist";
}

void HQUnitViewCloseStatuCache::load() {
    TK_CHECK_MAIN_THREAD();
    const std::string path = FilePath();
    std::optional<CValue> dict =
        path.empty() ? std::nullopt : qimcfg::ReadPlistFile(path, ValueKind::kDictionary);
    // The fallback replaces old entries too, so a failed reload leaves none behind.
    m_states = dict ? std::move(*dict) : CValue::Dictionary();
}

bool HQUnitViewCloseStatuCache::flush() const {
    TK_CHECK_MAIN_THREAD({});
    const std::string path = FilePath();
    if (path.empty()) return false;
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    return qimcfg::WritePlistFile(path, m_states);
}

// The byte is not reduced to 0 or 1: a stored "2" returns 2, so test for nonzero.
uint8_t HQUnitViewCloseStatuCache::isClose(const std::string& key, uint8_t bDefault) const {
    TK_CHECK_MAIN_THREAD({});
    const CValue* pValue = m_states.Find(key);
    if (pValue == nullptr || pValue->Kind() != ValueKind::kText || pValue->AsText().empty())
        return bDefault;
    // The low byte only: "256" reads as open.
    return static_cast<uint8_t>(static_cast<uint64_t>(qimcfg::TextInteger(pValue->AsText())));
}

void HQUnitViewCloseStatuCache::setClose(const std::string& key, uint8_t bClose) {
    TK_CHECK_MAIN_THREAD();
    if (key.empty()) return;
    m_states.Set(key, CValue::Text(bClose != 0 ? "1" : "0"));
    flush();
}
