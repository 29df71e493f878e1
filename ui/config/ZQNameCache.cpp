/*
 * Keeps the remembered names as an ordered list of entries, with a hash index of list positions
 * beside it for lookups. load replaces the list and marks the index stale, the next FindEntry
 * rebuilds it, and UpdateZQInfo patches it while moving a stored pair to the end. m_arr turns the
 * list back into plist values for flush. Code that adds, removes or reorders entries must either
 * correct the index or clear m_bIndexed.
 */
#include "ui/config/ZQNameCache.h"

#include <memory>

#include "base/clib/FolderTree.h"
#include "base/sys/ThreadSafety.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr size_t kEntryFields = 3;

CMutex g_nameCacheLock;
// The lock covers this pointer, not the entries of the object behind it.
std::unique_ptr<ZQNameCache> g_pNameCache GUARDED_BY(g_nameCacheLock);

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
    CMutexLock lock(g_nameCacheLock);
    if (!g_pNameCache) {
        auto pCache = std::make_unique<ZQNameCache>();
        pCache->initialize();
        // Stored only after initialize returns, so an exception on the way leaves the pointer null
        // and the next call starts again.
        g_pNameCache = std::move(pCache);
    }
    return *g_pNameCache;
}

void ZQNameCache::ResetSharedInstance() {
    CMutexLock lock(g_nameCacheLock);
    // References handed out earlier by sharedInstance dangle from here on.
    g_pNameCache.reset();
}

void ZQNameCache::initialize() {
    TK_CHECK_MAIN_THREAD();
    load();
}

std::string ZQNameCache::FilePath() {
    const std::string documents = QimUtil::GetAppDocumentsPath();
    // Joined without a separator, so the folder text has to end with its own slash.
    return documents.empty() ? std::string() : documents + "zqnamecache.plist";
}

void ZQNameCache::load() {
    TK_CHECK_MAIN_THREAD();
    m_entries.clear();
    // The positions in m_index belong to the old list; clearing the flag is enough, as FindEntry
    // empties the map before refilling it.
    m_bIndexed = false;
    const std::string path = FilePath();
    const std::optional<CValue> list =
        path.empty() ? std::nullopt : qimcfg::ReadPlistFile(path, ValueKind::kArray);
    if (!list) return;
    m_entries.reserve(list->Count());
    for (size_t i = 0; i < list->Count(); ++i) {
        const CValue& value = list->At(i);
        if (!IsWellFormed(value)) {
            // Kept whole and in its place, so that m_arr can write it back between its neighbours.
            m_entries.push_back({false, {}, {}, {}, 0, value});
            continue;
        }
        const std::string& market = value.At(1).AsText();
        // The market is held twice: the text goes back to the file as it was read, the number
        // serves matching.
        m_entries.push_back({true, value.At(0).AsText(), market, value.At(2).AsText(),
                             qimcfg::TextInteger(market), CValue()});
    }
}

CValue ZQNameCache::m_arr() const {
    TK_CHECK_MAIN_THREAD({});
    CValue list = CValue::Array();
    for (const Entry& entry : m_entries) {
        if (!entry.bWellFormed) {
            list.Append(entry.other);
            continue;
        }
        CValue texts = CValue::Array();
        texts.Append(CValue::Text(entry.code));
        texts.Append(CValue::Text(entry.market));
        texts.Append(CValue::Text(entry.name));
        list.Append(std::move(texts));
    }
    return list;
}

bool ZQNameCache::flush() const {
    TK_CHECK_MAIN_THREAD({});
    const std::string path = FilePath();
    if (path.empty()) return false;
    // Cuts the file name off at the last slash, so "a/b/zqnamecache.plist" creates "a/b".
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    return qimcfg::WritePlistFile(path, m_arr());
}

std::string ZQNameCache::IndexKey(const std::string& code, uint64_t nSetcode) {
    // Market 1 and code "600000" give "1|600000". The number comes first and holds only digits, so
    // a code that itself contains "|" cannot collide with another pair.
    return std::to_string(nSetcode) + "|" + code;
}

long ZQNameCache::FindEntry(const std::string& code, uint64_t nSetcode) const {
    if (!m_bIndexed) {
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& entry = m_entries[i];
            // emplace ignores a key that is already there, so the earliest of several entries of
            // one pair stays indexed.
            if (entry.bWellFormed)
                m_index.emplace(IndexKey(entry.code, static_cast<uint64_t>(entry.nMarket)), i);
        }
        m_bIndexed = true;
    }
    auto it = m_index.find(IndexKey(code, nSetcode));
    return it == m_index.end() ? -1 : static_cast<long>(it->second);
}

std::optional<std::string> ZQNameCache::GetZQName(const std::string& code,
                                                  uint64_t nSetcode) const {
    TK_CHECK_MAIN_THREAD({});
    const long nAt = FindEntry(code, nSetcode);
    if (nAt < 0) return std::nullopt;
    return m_entries[static_cast<size_t>(nAt)].name;
}

void ZQNameCache::UpdateZQInfo(const std::string& code, uint64_t nSetcode,
                               const std::string& name) {
    TK_CHECK_MAIN_THREAD();
    if (code.empty() || name.empty()) return;
    // FindEntry leaves the index made; it is kept up to date here rather
    // than made again, as the quote lists store a name for every row of an
    // answer.
    const long nAt = FindEntry(code, nSetcode);
    if (nAt >= 0) {
        const size_t nRemoved = static_cast<size_t>(nAt);
        m_entries.erase(m_entries.begin() + nAt);
        const std::string key = IndexKey(code, nSetcode);
        // The key has to go before the emplace calls below, which would leave an old position in
        // place.
        m_index.erase(key);
        for (auto& entry : m_index) {
            // Entries behind the erased one moved up by one: after removing position 2, position 5
            // becomes 4. This pass visits the whole index.
            if (entry.second > nRemoved) --entry.second;
        }
        // A later entry of the same pair (a file may hold two) is now the
        // first.
        for (size_t i = nRemoved; i < m_entries.size(); ++i) {
            // Starting at the gap is enough, since the erased entry was the first of its pair.
            const Entry& entry = m_entries[i];
            if (entry.bWellFormed && entry.code == code &&
                static_cast<uint64_t>(entry.nMarket) == nSetcode) {
                m_index.emplace(key, i);
                break;
            }
        }
    }
    // The market as "%i" formats it: its low 32 bits, signed.
    const int32_t nMarket = static_cast<int32_t>(static_cast<uint32_t>(nSetcode));
    // A market of 4294967295 becomes -1 here and is stored as the text "-1".
    m_entries.push_back({true, code, std::to_string(nMarket), name, nMarket, CValue()});
    // The number is widened with its sign, as FindEntry does when it builds the index, so both
    // make the same key. If a second entry of the pair was indexed above, that one stays, being
    // earlier in the list.
    m_index.emplace(IndexKey(code, static_cast<uint64_t>(static_cast<int64_t>(nMarket))),
                    m_entries.size() - 1);
}
