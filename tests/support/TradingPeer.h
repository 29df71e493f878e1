// Runs tests/peers/trading_peer for a test (see KeyedPeer.h); define
// QIM_TRADING_PEER as the program's path.
#pragma once

#include <sys/stat.h>

#include <string>

#include "tests/support/KeyedPeer.h"

#ifndef QIM_TRADING_PEER
#error "QIM_TRADING_PEER names the trading_peer program"
#endif

class TradingPeer : public KeyedPeer {
public:
    bool Start(const std::vector<std::string>& options, int nListeners = 1) {
        return KeyedPeer::Start(QIM_TRADING_PEER, options, nListeners);
    }
    // The option "--account-file=PATH" of a file written at path with the
    // account the login accepts, the owner's alone as the peer asks; empty
    // when the file cannot be written.
    static std::string AccountFileOption(const std::string& path, const std::string& account,
                                         const std::string& password) {
        if (!ScratchDir::Write(path, account + " " + password + "\n") ||
            chmod(path.c_str(), 0600) != 0)
            return "";
        return "--account-file=" + path;
    }
};
