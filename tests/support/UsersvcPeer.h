// Runs tests/peers/usersvc_peer for a test (see JournaledPeer.h). Define
// QIM_USERSVC_PEER as the program's path; link qim_peer_frame.
#pragma once

#include "tests/support/JournaledPeer.h"

#ifndef QIM_USERSVC_PEER
#error "QIM_USERSVC_PEER names the usersvc_peer program"
#endif

class UsersvcPeer : public JournaledPeer {
public:
    UsersvcPeer() : JournaledPeer(QIM_USERSVC_PEER, "usersvc") {}
};
