// The XML information blocks of quote_peer's market mode: function 4632 on
// the redirect road, for every generated security the blocks "公司概况" and
// "主营业务" (the second not for the indexes), texts of our own made from the
// security's name, code and line of business, GB18030 as the answers carry
// them. A request of another block or security gets the empty form (the
// length 0). Requests are the 49-byte record: function, market (16 bits),
// code (22 bytes), type and style (one byte each), block name (21 bytes);
// answers 23 bytes of zeros, the text length (32 bits) and the text.
//
// Any thread: the market is set once, before the peer takes connections.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/MarketGenerator.h"

namespace quotepeer {

class XmlBlocks {
public:
    static constexpr uint16_t kFunction = 4632;
    static constexpr size_t kRequestSize = 49;

    void SetMarket(const std::vector<peer::MarketSecurity>& securities);
    // The answer of a request while a market is set; false without one (the
    // request then takes the peer's other rules).
    bool Answer(const std::string& request, std::string* pAnswer) const;

    // The block's text of the security (UTF-8); "" for a block it has not.
    static std::string Text(const peer::MarketSecurity& s, const std::string& block);
    // The answer bytes of a GB18030 text.
    static std::string AnswerBytes(const std::string& textGb);

private:
    mutable std::mutex m_lock;
    bool m_bMarket = false;
    std::vector<peer::MarketSecurity> m_securities;
};

// The peer's one set of blocks.
XmlBlocks& TheXmlBlocks();

}  // namespace quotepeer
