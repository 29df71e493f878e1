// Runs tests/peers/proxy_peer with one listener per mode and reads back the
// requests it recorded (see the peer's own header for the modes).
#pragma once

#include "tests/net/support/RecordingPeer.h"

#ifndef QIM_PROXY_PEER
#error "QIM_PROXY_PEER names the proxy_peer program"
#endif

class ProxyPeer : public RecordingPeer {
public:
    bool Start(const std::vector<std::string>& modes) {
        return RecordingPeer::Start(QIM_PROXY_PEER, modes, modes.size());
    }
};
