// Runs tests/peers/push_peer for a test (see JournaledPeer.h). Define
// QIM_PUSH_PEER as the program's path; link qim_peer_frame.
#pragma once

#include "tests/support/JournaledPeer.h"

#ifndef QIM_PUSH_PEER
#error "QIM_PUSH_PEER names the push_peer program"
#endif

class PushPeer : public JournaledPeer {
public:
    PushPeer() : JournaledPeer(QIM_PUSH_PEER, "push") {}
};
