// Runs tests/peers/trade_http_peer for a test; define QIM_TRADE_HTTP_PEER as
// the program's path. One listener per script (see the peer's main file), then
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
    bool Start(const std::vector<std::string>& scripts) { return Start(scripts, {}); }
    // With options ahead of the scripts ("--keys=", "--des-key=").
    bool Start(const std::vector<std::string>& scripts, const std::vector<std::string>& options) {
        m_nListeners = scripts.empty() ? 1 : scripts.size();
        std::vector<std::string> args = options;
        args.insert(args.end(), scripts.begin(), scripts.end());
        return m_process.Start(QIM_TRADE_HTTP_PEER, args);
    }
    void Stop() { m_process.Stop(); }
    unsigned short Port(size_t nListener = 0) const { return m_process.Port(nListener); }
    unsigned short RecordPort() const { return m_process.Port(m_nListeners); }

private:
    PeerProcess m_process;
    size_t m_nListeners = 1;
};
