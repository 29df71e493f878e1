/*
 * Turns maps of field ID to value into IX data sets and reads requests back, both through
 * CIXCommon and a dictionary. LoadPeerDict supplies that dictionary together with its raw bytes
 * and digest; RequestSet opens one request and hands out fields of its first row. AnswerSet and
 * NestedAnswerSet follow one order: create the structure over a buffer, add the rows, set the
 * return summary, then take the finished length. They report failure as an empty string.
 */
#include "tests/peers/trading_peer/TradingPeerData.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "tests/peers/common/RequestText.h"

namespace tradingpeer {

bool LoadPeerDict(const std::string& path, PeerDict* pOut) {
    pOut->pDict = std::make_unique<CIXDict>(1, 1);
    if (!pOut->pDict->ImportFromXML(path.c_str())) {
        std::fprintf(stderr, "trading_peer: cannot read the dictionary %s\n", path.c_str());
        return false;
    }
    // A centre hands its dictionaries out raw: option word 0 writes no
    // option word.
    std::string buffer(1 << 20, '\0');
    DWORD dwUsed = 0;
    if (!pOut->pDict->ExportToBuf(buffer.data(), static_cast<DWORD>(buffer.size()), 0, &dwUsed)) {
        std::fprintf(stderr, "trading_peer: cannot export the dictionary %s\n", path.c_str());
        return false;
    }
    // dwUsed is the length written; cutting off the rest of the 1 MiB buffer first keeps its zero
    // bytes out of both the stored form and the digest.
    buffer.resize(dwUsed);
    pOut->binary = buffer;
    pOut->digest = Md5(buffer);
    return true;
}

// Gives the raw digest bytes, not hex text; they may include zero bytes, so the length is passed
// along. Empty when the digest fails.
std::string Md5(const std::string& data) {
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), ab, &n, EVP_md5(), nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(ab), n);
}

// m_buffer holds the bytes m_IX is opened over and is declared before it, so it outlives the
// reader. A set whose row 1 cannot be reached counts as not open, and Get then answers empty.
RequestSet::RequestSet(const CIXDict* pDict, WORD wStructID, const std::string& text)
    : m_IX(pDict) {
    size_t nLength = 0;
    m_buffer = peer::RequestText(text, &nLength);
    m_bOpen =
        m_IX.CreateStructToHostRead(wStructID, m_buffer.data(), static_cast<DWORD>(nLength)) &&
        m_IX.MoveToLine(1);
}

// Calls share m_value as scratch space, hence the returned copy; two threads must not use one
// object at once.
std::string RequestSet::Get(WORD wFieldID, bool bProtect) {
    if (!m_bOpen) return {};
    const char* p = m_IX.GetItemValueFromID(wFieldID, m_value.data(),
                                            static_cast<WORD>(m_value.size()), bProtect);
    return p != nullptr ? std::string(p) : std::string();
}

std::string AnswerSet(const CIXDict& dict, WORD wStructID, DWORD dwRequestOpt,
                      const std::vector<std::map<WORD, std::string>>& rows,
                      const Summary& summary) {
    // Sized from the rows, since the writer gets a fixed buffer: a row with one 10-byte value
    // written twice adds (2 * 10 + 2 + 64) * 2 = 172 bytes.
    size_t nSize = 4096 + summary.message.size() + summary.cookies.size();
    const size_t nCopies = static_cast<size_t>(std::max(summary.nCopies, 1));
    for (const auto& row : rows) {
        for (const auto& [id, value] : row)
            nSize += (2 * value.size() + 2) * nCopies;
        nSize += 64 * nCopies;
    }
    std::vector<char> buffer(nSize);
    CIXCommon ix(&dict);
    if (!ix.CreateStructToHostWrite(wStructID, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    dwRequestOpt, false)) {
        return {};
    }
    const WORD wFields = ix.GetFieldNum();
    std::vector<const char*> values(wFields);
    for (const auto& row : rows) {
        // Walks the structure's fields, not the row's, so columns keep the structure's order,
        // absent ones are written empty and IDs the structure lacks are dropped. The pointers stay
        // valid because rows is not changed.
        for (WORD w = 0; w < wFields; ++w) {
            auto it = row.find(ix.GetFieldIDAt(w));
            values[w] = it != row.end() ? it->second.c_str() : "";
        }
        for (size_t n = 0; n < nCopies; ++n) {
            for (const char* pszValue : values)
                ix.AddItemValue(pszValue);
            ix.AddEOL();
        }
    }
    // A given total, 0 included, wins; otherwise 3 rows with nCopies 2 report 6.
    const int nTotal =
        summary.nTotal >= 0 ? summary.nTotal : static_cast<int>(rows.size() * nCopies);
    if (!ix.SetReturn3(summary.nReturnNo, summary.message.c_str(), nTotal,
                       summary.cookies.empty() ? nullptr : summary.cookies.c_str(),
                       static_cast<DWORD>(summary.cookies.size()),
                       summary.nextPage.empty() ? nullptr : summary.nextPage.c_str())) {
        return {};
    }
    return std::string(buffer.data(), ix.GetDataLength());
}

std::string NestedAnswerSet(const CIXDict& dict, const CIXDict& nestedDict, WORD wStructID,
                            DWORD dwRequestOpt, const std::map<WORD, std::string>& firstRow,
                            const std::vector<NestedSet>& sets, const Summary& summary,
                            bool bBreakLast) {
    // The sizes here and for the nested sets below are fixed, not derived from the rows as in
    // AnswerSet, so the sets passed in have to fit them.
    std::vector<char> buffer(65536);
    CIXCommon ix(&dict);
    if (!ix.CreateStructToHostWrite(wStructID, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    dwRequestOpt, false)) {
        return {};
    }
    const WORD wFields = ix.GetFieldNum();
    for (size_t n = 0; n < sets.size(); ++n) {
        const NestedSet& set = sets[n];
        std::vector<char> text(8192);
        CIXCommon child(&nestedDict);
        if (!child.CreateStructToRSWrite(set.wStructID, text.data(),
                                         static_cast<DWORD>(text.size()), false, &ix)) {
            return {};
        }
        const WORD wChildFields = child.GetFieldNum();
        for (const auto& row : set.rows) {
            for (WORD w = 0; w < wChildFields; ++w) {
                auto it = row.find(child.GetFieldIDAt(w));
                child.AddItemValue(it != row.end() ? it->second.c_str() : "");
            }
            child.AddEOL();
        }
        // A failed set reports a total of 0, whatever rows it carries.
        const int nTotal = set.nReturnNo < 0 ? 0 : static_cast<int>(set.rows.size());
        if (!child.SetReturn(set.nReturnNo, set.message.c_str(), nTotal)) return {};
        // Answers are written column by column; the nested set fills the
        // three columns from 1240 on.
        for (WORD w = 0; w < wFields; ++w) {
            const WORD wID = ix.GetFieldIDAt(w);
            if (wID == kIXNestedStructField) {
                bool bDone;
                if (bBreakLast && n + 1 == sets.size()) {
                    // An odd-length list of field IDs: the reader cannot
                    // take it apart.
                    bDone = ix.AddItemValue(std::to_string(set.wStructID).c_str()) &&
                            ix.AddItemValue("BQ==") && ix.AddItemIXCommonValue(&child, true);
                } else {
                    bDone = ix.AddItemIXCommonValue(&child, false);
                }
                if (!bDone) return {};
                // With the loop's own step this passes three columns: a nested set at w = 5 fills
                // 5, 6 and 7, and the walk resumes at 8.
                w = static_cast<WORD>(w + 2);
                continue;
            }
            auto it = firstRow.find(wID);
            ix.AddItemValue(n == 0 && it != firstRow.end() ? it->second.c_str() : "");
        }
        ix.AddEOL();
    }
    if (!ix.SetReturn3(summary.nReturnNo, summary.message.c_str(), static_cast<int>(sets.size()),
                       summary.cookies.empty() ? nullptr : summary.cookies.c_str(),
                       static_cast<DWORD>(summary.cookies.size()), nullptr)) {
        return {};
    }
    return std::string(buffer.data(), ix.GetDataLength());
}

// The sign is taken off first because -5 / 100 is 0 and would lose it: -5 gives "-0.05". The
// padding turns 105 into "1.05", not "1.5".
std::string YuanText(int64_t nFen) {
    const char* pszSign = nFen < 0 ? "-" : "";
    if (nFen < 0) nFen = -nFen;
    const int64_t nCents = nFen % 100;
    return pszSign + std::to_string(nFen / 100) + "." + (nCents < 10 ? "0" : "") +
           std::to_string(nCents);
}

}  // namespace tradingpeer
