// Fixtures of the trading tests: the test trading centre's dictionary (its
// XML form under tests/peers/fixtures/), answer pages written with it as a
// trading centre writes them, and received texts in buffers of their exact
// size, so that AddressSanitizer sees every read past them.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"

#ifndef QIM_TRADING_DICT
#error "QIM_TRADING_DICT names the fixture dictionary"
#endif

// How often what occurs in text, overlaps counted.
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The fixture dictionary, loaded once.
inline const CIXDict& FixtureDict() {
    static CIXDict* s_pDict = [] {
        auto* pDict = new CIXDict(1, 1);
        if (!pDict->ImportFromXML(QIM_TRADING_DICT)) std::abort();
        return pDict;
    }();
    return *s_pDict;
}

// The fixture dictionary in a binary form: by default the raw one (option
// word 0, none written), as a centre hands it out.
inline std::vector<BYTE> FixtureDictBuffer(WORD wOption = 0) {
    std::vector<BYTE> buffer(1 << 16);
    DWORD dwUsed = 0;
    if (!FixtureDict().ExportToBuf(buffer.data(), static_cast<DWORD>(buffer.size()), wOption,
                                   &dwUsed)) {
        std::abort();
    }
    buffer.resize(dwUsed);
    return buffer;
}

// The 20 columns of the paged query (1123) and the 20-field call (1201).
constexpr WORD kFirstColumn = 2001;
constexpr int kColumns = 20;

// The summary line of an answer page.
struct PageSummary {
    int nReturnNo = 0;
    std::string strMessage = "ok";
    int nTotal = 0;
    // The next-page identifier as the centre hands it over (the data set
    // reads it with a "P" in front); NULL for none.
    const char* pszNextPage = nullptr;
};

// An answer of the structure in the dictionary form: rows of values in the
// structure's field order.
inline std::string AnswerText(WORD wStructID, const std::vector<std::vector<std::string>>& rows,
                              const PageSummary& summary, const CIXDict& dict = FixtureDict()) {
    size_t nSize = 4096;
    for (const auto& row : rows) {
        for (const auto& value : row)
            nSize += 2 * value.size() + 2;
    }
    std::vector<char> buffer(nSize);
    CIXCommon ix(&dict);
    if (!ix.CreateStructToHostWrite(wStructID, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    0x11, false)) {
        return std::string();
    }
    for (const auto& row : rows) {
        for (const auto& value : row)
            ix.AddItemValue(value.c_str());
        ix.AddEOL();
    }
    ix.SetReturn3(summary.nReturnNo, summary.strMessage.c_str(), summary.nTotal, nullptr, 0,
                  summary.pszNextPage);
    return std::string(buffer.data(), ix.GetDataLength());
}

// Rows of the 20 columns: "r<row>c<column>", or numbers in the numeric columns.
inline std::vector<std::vector<std::string>> ColumnRows(int nFirstRow, int nCount) {
    std::vector<std::vector<std::string>> rows;
    for (int r = nFirstRow; r < nFirstRow + nCount; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < kColumns; ++c) {
            if (c % 4 == 0) {
                row.push_back(std::to_string(r * 100 + c));
            } else if (c % 4 == 2) {
                row.push_back(std::to_string(r) + "." + std::to_string(c));
            } else {
                row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Received bytes in a block of exactly their size.
class Received {
public:
    explicit Received(const std::string& text)
        : m_p(static_cast<char*>(std::malloc(text.size() > 0 ? text.size() : 1))),
          m_dwSize(static_cast<DWORD>(text.size())) {
        std::memcpy(m_p, text.data(), text.size());
    }
    ~Received() { std::free(m_p); }
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;
    char* Data() { return m_p; }
    DWORD Size() const { return m_dwSize; }

private:
    char* m_p;
    DWORD m_dwSize;
};

// A received answer page opened on the dictionary, as a job reads it.
class AnswerPage {
public:
    AnswerPage(WORD wStructID, const std::string& text, const CIXDict& dict = FixtureDict())
        : m_Text(text), m_IX(&dict) {
        m_bOpen = m_IX.CreateStructToNodeRead(wStructID, m_Text.Data(), m_Text.Size());
    }
    bool IsOpen() const { return m_bOpen; }
    CIXCommon* IX() { return &m_IX; }

private:
    Received m_Text;
    CIXCommon m_IX;
    bool m_bOpen;
};
