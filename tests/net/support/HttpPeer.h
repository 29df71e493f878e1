// Runs tests/peers/http_peer with one listener per script (none: one plain
// listener) and reads back the requests it recorded.
#pragma once

#include "tests/net/support/RecordingPeer.h"

#ifndef QIM_HTTP_PEER
#error "QIM_HTTP_PEER names the http_peer program"
#endif

class HttpPeer : public RecordingPeer {
public:
    bool Start(const std::vector<std::string>& scripts = {}) {
        return RecordingPeer::Start(QIM_HTTP_PEER, scripts, scripts.empty() ? 1 : scripts.size());
    }
};
