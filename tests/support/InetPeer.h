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
        if (FilesRoot().empty()) return false;
        std::vector<std::string> args = options;
        args.push_back("--files=" + FilesRoot());
        return KeyedPeer::Start(QIM_INET_PEER, args, nListeners);
    }
    // The root of the peer's file service: its remote paths "a|b" are
    // FilesRoot() + "a/b". Removed with the object.
    const std::string& FilesRoot() const { return m_files.Path(); }

private:
    ScratchDir m_files;
};
