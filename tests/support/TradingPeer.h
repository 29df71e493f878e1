// Runs tests/peers/trading_peer for a test (see KeyedPeer.h); define
// QIM_TRADING_PEER as the program's path.
#pragma once

#include "tests/support/KeyedPeer.h"

#ifndef QIM_TRADING_PEER
#error "QIM_TRADING_PEER names the trading_peer program"
#endif

class TradingPeer : public KeyedPeer {
public:
    bool Start(const std::vector<std::string>& options, int nListeners = 1) {
        return KeyedPeer::Start(QIM_TRADING_PEER, options, nListeners);
    }
};
