// Runs tests/peers/tfs_peer for a test (see KeyedPeer.h) with a scratch root
// of its own; define QIM_TFS_PEER as the program's path.
#pragma once

#include "tests/support/KeyedPeer.h"

#ifndef QIM_TFS_PEER
#error "QIM_TFS_PEER names the tfs_peer program"
#endif

class TfsPeer : public KeyedPeer {
public:
    bool Start(const std::vector<std::string>& options, int nListeners = 1) {
        if (FilesRoot().empty()) return false;
        std::vector<std::string> args = options;
        args.push_back("--files=" + FilesRoot());
        return KeyedPeer::Start(QIM_TFS_PEER, args, nListeners);
    }
    // The root of the file service: its remote paths "a|b" are
    // FilesRoot() + "a/b". Removed with the object.
    const std::string& FilesRoot() const { return m_files.Path(); }
    // The listener of the plain transfers, after the family-11 ones.
    unsigned short PlainPort() const { return QueryPort(); }

private:
    ScratchDir m_files;
};
