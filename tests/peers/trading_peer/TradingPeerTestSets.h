// The request and answer data sets of trading_peer's tests, written and
// read as a client does with the data library.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer_test {

using Row = std::map<WORD, std::string>;

// The dictionary of the market mode's centre, loaded once.
inline const tradingpeer::PeerDict& MarketDict() {
    static tradingpeer::PeerDict s_dict;
    if (!s_dict.pDict) {
        EXPECT_TRUE(
            tradingpeer::LoadPeerDict(QIM_PEER_FIXTURES "/trading_market_dict.xml", &s_dict));
    }
    return s_dict;
}

inline uint32_t CallsAt32(const std::string& s, size_t nOffset) {
    return peer::Get32(reinterpret_cast<const uint8_t*>(s.data()) + nOffset);
}

// A request data set as a client writes it, with its NUL; the bool marks a
// protected value.
inline std::string RequestText(const CIXDict& dict, WORD wFunction,
                               const std::vector<std::tuple<WORD, std::string, bool>>& fields) {
    std::vector<char> buffer(4096);
    CIXCommon ix(&dict);
    EXPECT_TRUE(
        ix.CreateStructToNodeWrite(wFunction, buffer.data(), static_cast<DWORD>(buffer.size())));
    EXPECT_TRUE(ix.InitBuffer());
    for (const auto& [id, value, bProtect] : fields)
        ix.SetItemValue(id, value.c_str(), bProtect);
    EXPECT_TRUE(ix.AddEOL());
    EXPECT_TRUE(ix.SetEOR());
    return std::string(buffer.data(), ix.GetDataLength()) + '\0';
}

inline std::string WithLength(const std::string& text) {
    std::string body;
    peer::Append32(&body, static_cast<uint32_t>(text.size()));
    return body + text;
}

// An answer data set read back: the summary and the rows by field ID.
struct ReadAnswer {
    bool bOpen = false;
    int nReturnNo = 0;
    int nTotal = 0;
    std::string message, cookies, nextPage;
    std::vector<Row> rows;
};

inline ReadAnswer ReadSet(const CIXDict& dict, WORD wStruct, const std::string& block) {
    ReadAnswer a;
    if (block.size() < 4 || CallsAt32(block, 0) != block.size() - 4) return a;
    std::string text = block.substr(4);
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    CIXCommon ix(&dict);
    a.bOpen = ix.CreateStructToNodeRead(wStruct, buffer.data(), static_cast<DWORD>(text.size()));
    if (!a.bOpen) return a;
    char sz[1024];
    a.nReturnNo = ix.GetReturnNo();
    a.nTotal = ix.GetTotalReturn();
    a.message = ix.GetErrmsg(sz, sizeof(sz)) ? sz : "";
    a.cookies = ix.GetCookies(sz, sizeof(sz)) ? sz : "";
    a.nextPage = ix.GetNextPageID(sz, sizeof(sz)) ? sz : "";
    for (DWORD r = 1; r <= ix.GetRowCount(); ++r) {
        EXPECT_TRUE(ix.MoveToLine(r));
        Row row;
        for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
            const WORD id = ix.GetFieldIDAt(w);
            row[id] = ix.GetItemValueFromID(id, sz, sizeof(sz)) ? sz : "";
        }
        a.rows.push_back(row);
    }
    return a;
}

}  // namespace tradingpeer_test
