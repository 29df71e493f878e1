// Runs tests/peers/trade_http_peer for a test; define QIM_TRADE_HTTP_PEER as
// the program's path. One listener per spec (see the peer's main file), then
// the record listener.
#pragma once

#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"

#ifndef QIM_TRADE_HTTP_PEER
#error "QIM_TRADE_HTTP_PEER names the trade_http_peer program"
#endif

class TradeHttpPeer {
public:
    bool Start(const std::vector<std::string>& specs) {
        m_nListeners = specs.empty() ? 1 : specs.size();
        return m_process.Start(QIM_TRADE_HTTP_PEER, specs);
    }
    unsigned short Port(size_t nListener = 0) const { return m_process.Port(nListener); }
    unsigned short RecordPort() const { return m_process.Port(m_nListeners); }

private:
    PeerProcess m_process;
    size_t m_nListeners = 1;
};
