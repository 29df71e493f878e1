// Builders and readers for the tests of the data set's forms: keyed
// requests and answers built through the writers, and what a data set
// holds (fields, rows, summary) read back whole.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/data/ix/IXCommonFixtures.h"

using Rows = std::vector<std::vector<std::string>>;

// A closed headed request without dictionary; an empty key names the
// field by its number instead.
inline bool BuildRequest(CIXCommon& ix, const char* pszName, const std::vector<std::string>& keys,
                         const Rows& rows) {
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE, 0xB12)) {
        return false;
    }
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size() && i < keys.size(); ++i) {
            if (!ix.SetItemValue(keys[i].c_str(), row[i].c_str())) return false;
        }
        if (!ix.AddEOL()) return false;
    }
    return ix.SetEOR();
}

// A closed headed answer; nullptr next page: none.
inline bool BuildAnswer(CIXCommon& ix, const char* pszName, const std::vector<std::string>& keys,
                        const Rows& rows, int nReturnNo, const char* pszMessage,
                        const char* pszCookies = "", const char* pszNextPage = nullptr,
                        DWORD dwExtraOpt = 0) {
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE,
                           0xB22 | dwExtraOpt)) {
        return false;
    }
    for (const auto& key : keys) {
        if (!ix.AddField(key.c_str())) return false;
    }
    for (const auto& row : rows) {
        for (const auto& value : row) {
            if (!ix.AddItemValue(value.c_str())) return false;
        }
        if (!ix.AddEOL()) return false;
    }
    return ix.SetReturn3(nReturnNo, pszMessage, static_cast<int>(rows.size()), pszCookies,
                         static_cast<DWORD>(std::strlen(pszCookies)), pszNextPage);
}

inline std::vector<std::string> KeysOf(const CIXCommon& ix) {
    std::vector<std::string> keys;
    for (WORD i = 0; i < ix.GetFieldNum(); ++i) {
        const char* p = ix.GetFieldKeyAt(i);
        keys.emplace_back(p != nullptr ? p : "<none>");
    }
    return keys;
}

inline std::vector<int> IDsOf(const CIXCommon& ix) {
    std::vector<int> ids;
    for (WORD i = 0; i < ix.GetFieldNum(); ++i)
        ids.push_back(ix.GetFieldIDAt(i));
    return ids;
}

// One value read whole through the public getter (the largest buffer).
inline std::string WholeValue(CIXCommon& ix, WORD wPos, bool bProtect = false) {
    std::vector<char> buffer(0xFFFF);
    const char* p = ix.GetItemValueByExtIndex(wPos, buffer.data(), 0xFFFF, bProtect);
    return p != nullptr ? p : "<null>";
}

// Every row of a data set in the read mode, values read whole.
inline Rows RowsOf(CIXCommon& ix) {
    Rows rows;
    if (ix.IsContentEmpty() || !ix.MoveToLine(1)) return rows;
    do {
        std::vector<std::string> row;
        for (WORD i = 0; i < ix.GetFieldNum(); ++i)
            row.push_back(WholeValue(ix, i));
        rows.push_back(row);
    } while (ix.HasMoreData() && ix.MoveNext());
    return rows;
}

struct Summary {
    int nReturnNo;
    std::string message;
    int nTotal;
    std::string cookies;
    std::string nextPage;  // as stored, with its "P"
    bool operator==(const Summary&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Summary& s) {
    return os << s.nReturnNo << "|" << s.message << "|" << s.nTotal << "|" << s.cookies << "|"
              << s.nextPage;
}

inline Summary SummaryOf(CIXCommon& ix) {
    std::vector<char> buffer(0xFFFF);
    Summary s{};
    s.nReturnNo = ix.GetReturnNo();
    s.message = ix.GetErrmsg(buffer.data(), 0xFFFF) ? buffer.data() : "<null>";
    s.nTotal = ix.GetTotalReturn();
    s.cookies = ix.GetCookies(buffer.data(), 0xFFFF) ? buffer.data() : "<null>";
    s.nextPage = ix.GetNextPageID(buffer.data(), 0xFFFF) ? buffer.data() : "<null>";
    return s;
}

// A writer's buffer output as a string; the size in and out.
template <class Fn>
std::string Written(Fn fn, DWORD dwCapacity = 1 << 20) {
    std::vector<char> buffer(dwCapacity);
    DWORD dwSize = dwCapacity;
    if (!fn(buffer.data(), &dwSize)) return "<failed>";
    return std::string(buffer.data(), dwSize);
}
