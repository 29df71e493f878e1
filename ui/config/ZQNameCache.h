// ZQNameCache: security names remembered by code and market number, in
// "zqnamecache.plist" of the program's documents folder: an array of
// [code, market number as decimal text, name] entries, most recently stored
// last. Entries of another shape may come from the file; they are kept,
// never returned and never removed. There is no size limit.
//
// The file is read once when the instance is made; stores change memory
// only, flush writes the file whole and atomically (a failed write is
// ignored and keeps memory).
//
// Threads: sharedInstance may be called from any thread; everything else
// runs on the main thread.
//
// clang-format off
// Selector                          Method
// sharedInstance, initialize        sharedInstance, initialize
// load, flush                       load, flush
// GetZQName:setcode:                GetZQName
// UpdateZQInfo:setcode:zqname:      UpdateZQInfo
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Value.h"

class ZQNameCache {
public:
    ZQNameCache() = default;
    ZQNameCache(const ZQNameCache&) = delete;
    ZQNameCache& operator=(const ZQNameCache&) = delete;

    // The one instance, made and loaded by the first call.
    static ZQNameCache& sharedInstance();
    // Test support: the next sharedInstance makes and loads a new one.
    static void ResetSharedInstance();

    // load.
    void initialize();
    // Reads the file; an empty list when it cannot be read as an array.
    void load();
    // Writes the list; true when written.
    bool flush() const;

    // The name of the first well-formed entry with the code (exact text) and
    // the market number; none without one.
    std::optional<std::string> GetZQName(const std::string& code, uint64_t nSetcode) const;
    // Removes the first entry of the code and market, then appends
    // [code, market "%i", name]; nothing for an empty code or name.
    void UpdateZQInfo(const std::string& code, uint64_t nSetcode, const std::string& name);

    // The entries in order, as the file holds them.
    platform::CValue m_arr() const;

    static std::string FilePath();

private:
    // One entry: three texts with the market read as an integer once, or,
    // for an entry of another shape, the value as the file held it.
    struct Entry {
        bool bWellFormed;
        std::string code;
        std::string market;
        std::string name;
        int64_t nMarket;
        platform::CValue other;
    };

    // The position of the first well-formed entry of the pair; -1 for none.
    long FindEntry(const std::string& code, uint64_t nSetcode) const;
    static std::string IndexKey(const std::string& code, uint64_t nSetcode);

    std::vector<Entry> m_entries;
    // The first well-formed entry of each pair (IndexKey); made when first
    // needed after a load and kept up to date by UpdateZQInfo, so that a
    // list of quotes asks in constant time per security.
    mutable std::unordered_map<std::string, size_t> m_index;
    mutable bool m_bIndexed = false;
};
