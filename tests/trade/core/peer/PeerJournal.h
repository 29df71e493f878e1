// The data set of the last function call trading_peer received, read from
// its journal with the peer's own reader and the dictionary it handed out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/support/TradingPeer.h"

namespace tradecore_test {

inline const tradingpeer::PeerDict& PeerDictionary(const std::string& name) {
    static std::map<std::string, tradingpeer::PeerDict> s_dicts;
    tradingpeer::PeerDict& dict = s_dicts[name];
    if (!dict.pDict) {
        EXPECT_TRUE(tradingpeer::LoadPeerDict(std::string(QIM_PEER_FIXTURES "/") + name, &dict));
    }
    return dict;
}

// tableDict: the function table of type 0 the peer runs with.
inline std::unique_ptr<tradingpeer::RequestSet> LastRequest(
    TradingPeer& peer, int* pnFunction, const std::string& tableDict = "trading_dict.xml") {
    const std::vector<peer::JournalEntry> journal = peer.Journal();
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (it->Command() != tradingpeer::kFunctionCallCommand) continue;
        if (it->option.size() < 4 || it->body.size() < 4) break;
        const auto* pOption = reinterpret_cast<const uint8_t*>(it->option.data());
        *pnFunction = peer::Get16(pOption + 2);
        const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(it->body.data()));
        return std::make_unique<tradingpeer::RequestSet>(
            PeerDictionary(pOption[1] == 0 ? tableDict : "trading_aux_dict.xml").pDict.get(),
            static_cast<WORD>(*pnFunction),
            it->body.substr(4, std::min(nLength, it->body.size() - 4)));
    }
    return nullptr;
}

}  // namespace tradecore_test
