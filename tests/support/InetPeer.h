// Runs tests/peers/inet_peer for a test (see KeyedPeer.h); define
// QIM_INET_PEER as the program's path.
#pragma once

#include "tests/support/KeyedPeer.h"

#ifndef QIM_INET_PEER
#error "QIM_INET_PEER names the inet_peer program"
#endif

class InetPeer : public KeyedPeer {
public:
    bool Start(const std::vector<std::string>& options, int nListeners = 1) {
        return KeyedPeer::Start(QIM_INET_PEER, options, nListeners);
    }
};
