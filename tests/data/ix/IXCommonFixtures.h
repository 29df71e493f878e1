// Small builders for data-set tests: a dictionary, received texts held in
// blocks of exactly their size (so that AddressSanitizer catches a read
// past them) and the text of a data set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/IXFormat.h"
#include "tests/data/ix/IXDictFixtures.h"
#include "tests/data/ix/IXTraceCapture.h"

inline std::string TextOf(const CIXCommon& ix) {
    if (ix.GetBufferPtr() == nullptr) return std::string();
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

// GBK bytes of a UTF-8 text.
// The header line of a text in the headed form, as the writer makes it.
inline std::string HeaderLine(DWORD dwPkgOpt, const char* pszStructName) {
    char szHeader[kIXHeaderSize];
    const int nLength = IXFormatHeader(szHeader, sizeof(szHeader), dwPkgOpt, pszStructName);
    return nLength < 0 ? std::string() : std::string(szHeader, static_cast<size_t>(nLength));
}

inline std::string G(const std::string& utf8) {
    return IXTraceCapture::Gbk(utf8);
}

// A received text in a heap block of exactly its length (no NUL after it).
class Received {
public:
    explicit Received(const std::string& text)
        : m_p(static_cast<char*>(std::malloc(std::clamp<size_t>(text.size(), 1, PTRDIFF_MAX)))),
          m_nSize(static_cast<DWORD>(text.size())) {
        if (!text.empty()) std::memcpy(m_p, text.data(), text.size());
    }
    ~Received() { std::free(m_p); }
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;
    char* Data() { return m_p; }
    DWORD Size() const { return m_nSize; }

private:
    char* m_p;
    DWORD m_nSize;
};

// Common fields 10 to 29 ("F<id>", field 12 kept in the cache), field 10
// redefined by structure 102; structures 100 (10, 11, 12), 101 (20, 21, 22)
// and 102 (its own 10, then 11).
inline void FillTestDict(CIXDict& dict) {
    std::vector<IXFieldInfo> fields = CommonFields(10, 20);
    for (auto& info : fields) {
        if (info.m_wFieldID == 12) info.m_cCache = 1;
    }
    fields.push_back(MakeField(102, 10, "Own10", QIM_DT_LONG, 4));
    dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false);
    const WORD awRequest[] = {10, 11, 12};
    dict.RegisterStruct(100, awRequest, 3, false);
    const WORD awAnswer[] = {20, 21, 22};
    dict.RegisterStruct(101, awAnswer, 3, false);
    const IXFieldRef aOwn[] = {{102, 10, 0}, {0, 11, 0}};
    dict.RegisterStructAndFields(102, aOwn, 2, false, false);
}

// The values of every field of every row, read through the getters.
inline std::vector<std::vector<std::string>> ReadRows(CIXCommon& ix) {
    std::vector<std::vector<std::string>> rows;
    if (ix.IsContentEmpty()) return rows;
    ix.MoveToLine(1);
    do {
        std::vector<std::string> row;
        for (WORD i = 0; i < ix.GetFieldNum(); ++i) {
            char sz[1024];
            const char* p = ix.GetItemValueByExtIndex(i, sz, sizeof(sz));
            row.emplace_back(p != nullptr ? p : "<null>");
        }
        rows.push_back(row);
    } while (ix.HasMoreData() && ix.MoveNext());
    return rows;
}
