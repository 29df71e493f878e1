// The catalogue fixture (fixtures/query_catalogue.txt) read into cases: the
// view state of each line as the catalogue's input and the request it
// expects. Shared by the catalogue's unit test and the peer test that reads
// the requests from trading_peer's journal.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "trade/query/TradeQueryCatalogue.h"

namespace querytest {

struct CatalogueCase {
    int nLine = 0;
    std::string text;  // the line as written, for failure messages
    tradequery::QueryInput input;
    uint16_t nFunction = 0;
    std::map<int32_t, std::string> fields;  // with 1207 "P" unless named
};

inline constexpr int32_t kBarStart = 20240301;
inline constexpr int32_t kBarEnd = 20240315;
inline constexpr int32_t kBarCurrency = 1;
inline constexpr int32_t kToday = 20240315;

// The field ids the catalogue itself writes (beside the session's standard
// fields): a request must hold none of them that its case does not name.
inline const std::vector<int32_t>& CatalogueFieldIds() {
    static const std::vector<int32_t> s_ids = {113, 126,  127,  130,  132,  166,  234,  298,  361,
                                               362, 1101, 1207, 1217, 1228, 1286, 1287, 1288, 1289};
    return s_ids;
}

// Reads the fixture; false (with the bad line in *pError) when a line does
// not parse.
inline bool ReadCatalogueCases(const std::string& path, std::vector<CatalogueCase>* pCases,
                               std::string* pError) {
    std::ifstream file(path);
    if (!file) {
        *pError = "cannot read " + path;
        return false;
    }
    std::string line;
    int nLine = 0;
    while (std::getline(file, line)) {
        ++nLine;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string index, broker, host, state, function;
        if (!(in >> index >> broker >> host >> state >> function)) {
            *pError = "line " + std::to_string(nLine) + ": " + line;
            return false;
        }
        CatalogueCase c;
        c.nLine = nLine;
        c.text = line;
        tradequery::QueryInput& q = c.input;
        q.nIndex = std::atoi(index.c_str());
        q.qsjc = broker == "-" ? "" : broker;
        q.eHostType = host == "1" ? JyHostType::kCredit : JyHostType::kNormal;
        q.nStartDate = kBarStart;
        q.nEndDate = kBarEnd;
        q.nCurrency = kBarCurrency;
        q.nToday = kToday;
        std::istringstream flags(state == "-" ? "" : state);
        std::string flag;
        while (std::getline(flags, flag, ',')) {
            const size_t nEq = flag.find('=');
            const std::string key = flag.substr(0, nEq);
            const std::string value = nEq == std::string::npos ? "" : flag.substr(nEq + 1);
            if (key == "lscx")
                q.bLscx = true;
            else if (key == "sell")
                q.bSell = true;
            else if (key == "step2")
                q.bZhxxSecond = true;
            else if (key == "hzfx")
                q.nHzfx = 1;
            else if (key == "dbp")
                q.dbpdfkhh = value;
            else if (key == "bank")
                q.bankCode = value;
            else if (key == "selyh")
                q.bSelYh = true;
            else if (key == "zdhy")
                q.nZdhyTradeType = std::atoi(value.c_str());
            else if (key == "feature")
                q.featureId = value;
            else if (key == "holder")
                q.xsgcxHolder = value;
            else {
                *pError = "line " + std::to_string(nLine) + ": state " + flag;
                return false;
            }
        }
        c.nFunction = static_cast<uint16_t>(std::atoi(function.c_str()));
        std::string field;
        while (in >> field) {
            const size_t nEq = field.find('=');
            if (nEq == std::string::npos) {
                *pError = "line " + std::to_string(nLine) + ": field " + field;
                return false;
            }
            c.fields[std::atoi(field.substr(0, nEq).c_str())] = field.substr(nEq + 1);
        }
        if (c.nFunction != 0 && c.fields.count(1207) == 0) c.fields[1207] = "P";
        pCases->push_back(std::move(c));
    }
    return true;
}

}  // namespace querytest
