// Runs tests/peers/rpc_peer for a test with a request journal of its own;
// define QIM_RPC_PEER as the program's path. Link qim_peer_frame.
#pragma once

#include <string>
#include <vector>

#include "tests/peers/common/RequestJournal.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

#ifndef QIM_RPC_PEER
#error "QIM_RPC_PEER names the rpc_peer program"
#endif

class RpcPeer {
public:
    // The options are those of the peer's main file; the journal is added.
    bool Start(const std::vector<std::string>& options) {
        if (m_scratch.Path().empty()) return false;
        std::vector<std::string> args = options;
        args.push_back("--journal=" + JournalPath());
        return m_process.Start(QIM_RPC_PEER, args);
    }
    void Stop() { m_process.Stop(); }
    unsigned short Port(size_t nIndex = 0) const { return m_process.Port(nIndex); }
    std::string JournalPath() const { return m_scratch / "journal.txt"; }
    std::vector<peer::JournalEntry> Journal() const { return peer::ReadJournal(JournalPath()); }
    // A scratch folder of the test (ending in '/').
    const std::string& Scratch() const { return m_scratch.Path(); }

private:
    ScratchDir m_scratch;
    PeerProcess m_process;
};
