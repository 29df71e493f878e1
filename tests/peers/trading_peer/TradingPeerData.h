// The IX side of trading_peer: its dictionaries (loaded from their XML form
// and handed out in the raw binary form), the request data sets it reads
// and the answer data sets it writes. Built on the data library alone: the
// wire format, not the trading client's code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"

namespace tradingpeer {

// One dictionary of the peer: the object that reads and writes with it, its
// raw binary form (no option word) and that form's MD5 digest.
struct PeerDict {
    std::unique_ptr<CIXDict> pDict;
    std::string binary;
    std::string digest;  // 16 bytes
};

// False (with a line on standard error) when the file cannot be read or
// exported.
bool LoadPeerDict(const std::string& path, PeerDict* pOut);

std::string Md5(const std::string& data);

// A received request data set of the structure, opened for reading its
// first row.
class RequestSet {
public:
    RequestSet(const CIXDict* pDict, WORD wStructID, const std::string& text);
    bool IsOpen() const { return m_bOpen; }
    // The value of a field of row 1; empty when the field is missing.
    std::string Get(WORD wFieldID, bool bProtect = false);
    DWORD PkgOpt() const { return m_IX.GetPkgOpt(); }

private:
    std::vector<char> m_buffer;
    std::vector<char> m_value = std::vector<char>(4096);  // one field's value, reused
    CIXCommon m_IX;
    bool m_bOpen = false;
};

// The summary line of an answer.
struct Summary {
    int nReturnNo = 0;
    std::string message = "ok";
    int nTotal = -1;       // -1: the row count
    std::string cookies;   // empty: none
    std::string nextPage;  // as handed over (the reader sees a "P" in front); empty: none
    int nCopies = 1;       // each row is written this many times
};

// An answer of the structure, in the reply form to a request of the options
// dwRequestOpt; each row maps field IDs to values (missing ones are empty).
// Empty when the structure cannot be written.
std::string AnswerSet(const CIXDict& dict, WORD wStructID, DWORD dwRequestOpt,
                      const std::vector<std::map<WORD, std::string>>& rows, const Summary& summary);

// A data set carried in a row of an answer (fields 1240 to 1242): its
// structure in the nested sets' dictionary, rows and summary.
struct NestedSet {
    WORD wStructID = 0;
    std::vector<std::map<WORD, std::string>> rows;
    int nReturnNo = 0;
    std::string message = "ok";
};

// An answer of the structure (whose fields end with 1240 to 1242) with one
// nested set per row; the first row also carries the values of firstRow.
// bBreakLast: the last row's field-ID list cannot be read, so its set
// cannot be opened. Empty on failure.
std::string NestedAnswerSet(const CIXDict& dict, const CIXDict& nestedDict, WORD wStructID,
                            DWORD dwRequestOpt, const std::map<WORD, std::string>& firstRow,
                            const std::vector<NestedSet>& sets, const Summary& summary,
                            bool bBreakLast);

// A fen amount as yuan with two places ("-1.05").
std::string YuanText(int64_t nFen);

}  // namespace tradingpeer
