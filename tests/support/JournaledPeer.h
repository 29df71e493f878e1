// Runs a family-11 test peer that journals its requests (usersvc_peer,
// push_peer): the keys of the engine tests' peers (KeyedPeer), a request
// journal and the peer's commands with their replies. Link qim_peer_frame.
#pragma once

#include <string>
#include <vector>

#include "tests/peers/common/RequestJournal.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

class JournaledPeer {
public:
    JournaledPeer(const char* pszProgram, const char* pszHostName)
        : m_pszProgram(pszProgram), m_pszHostName(pszHostName) {}

    bool Start(const std::vector<std::string>& options = {}) {
        if (KeyedPeer::KeyFolder().empty() || m_scratch.Path().empty()) return false;
        std::vector<std::string> args = options;
        args.push_back("--keydir=" + KeyedPeer::KeyFolder());
        args.push_back("--journal=" + JournalPath());
        return m_process.Start(m_pszProgram, args) && Port() != 0;
    }
    void Stop() { m_process.Stop(); }
    unsigned short Port() const { return m_process.Port(0); }

    // The reply line ("ok ..." or "error ..."); empty when the peer is gone.
    std::string Command(const std::string& line) {
        std::string reply;
        return m_process.Command(line, &reply) ? reply : std::string();
    }
    // The engine's "Cluster" element of the peer's one host.
    std::string ClusterElement(const std::string& strId) const {
        return "<Cluster ID=\"" + strId + "\"><Host ID=\"1\" Name=\"" + m_pszHostName +
               "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(Port()) + "\"/></Cluster>";
    }
    std::string JournalPath() const { return m_scratch / "journal.txt"; }
    std::vector<peer::JournalEntry> Journal() const { return peer::ReadJournal(JournalPath()); }

private:
    const char* m_pszProgram;
    const char* m_pszHostName;
    ScratchDir m_scratch;
    PeerProcess m_process;
};
