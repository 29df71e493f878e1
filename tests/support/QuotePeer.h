// Runs tests/peers/quote_peer for a test: the scenario text written into a
// scratch folder of its own, the keys of the engine tests' peers (KeyedPeer),
// a request journal, and the peer's commands with their replies. Define
// QIM_QUOTE_PEER as the program's path; link qim_peer_frame.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/common/RequestJournal.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

#ifndef QIM_QUOTE_PEER
#error "QIM_QUOTE_PEER names the quote_peer program"
#endif

class QuotePeer {
public:
    // The scenario's lines and the options of the peer's main file; the
    // keys, the journal and the scenario file are added here.
    bool Start(const std::string& scenario, const std::vector<std::string>& options = {}) {
        m_hosts.clear();
        if (KeyedPeer::KeyFolder().empty() || m_scratch.Path().empty() ||
            !ScratchDir::Write(m_scratch / "scenario.txt", scenario)) {
            return false;
        }
        std::vector<std::string> args = options;
        args.push_back("--scenario=" + m_scratch / "scenario.txt");
        args.push_back("--keydir=" + KeyedPeer::KeyFolder());
        args.push_back("--journal=" + JournalPath());
        if (!m_process.Start(QIM_QUOTE_PEER, args)) return false;
        std::istringstream in(Command("hosts"));
        std::string word;
        if (!(in >> word) || word != "ok") return false;
        while (in >> word)
            m_hosts.push_back(word);
        return !m_hosts.empty();
    }
    void Stop() { m_process.Stop(); }

    // The reply line ("ok ..." or "error ..."); empty when the peer is gone.
    std::string Command(const std::string& line) {
        std::string reply;
        return m_process.Command(line, &reply) ? reply : std::string();
    }

    // The port of host "C.H" (host H of cluster C); 0 when there is none.
    unsigned short Port(const std::string& host) const {
        for (size_t i = 0; i < m_hosts.size(); ++i) {
            if (m_hosts[i] == host) return m_process.Port(i);
        }
        return 0;
    }
    // The "Cluster" elements of the engine's ClusterGroup: every host of the
    // scenario on its port, named "quote-C.H".
    std::string ClusterElements() const {
        std::string xml, cluster;
        for (const std::string& host : m_hosts) {
            std::string c = host.substr(0, host.find('.'));
            if (c != cluster) {
                if (!cluster.empty()) xml += "</Cluster>";
                xml += "<Cluster ID=\"" + c + "\">";
                cluster = c;
            }
            xml += "<Host ID=\"" + host.substr(host.find('.') + 1) + "\" Name=\"quote-" + host +
                   "\" Addr=\"127.0.0.1\" Port=\"" + std::to_string(Port(host)) + "\"/>";
        }
        return cluster.empty() ? xml : xml + "</Cluster>";
    }

    std::string JournalPath() const { return m_scratch / "journal.txt"; }
    std::vector<peer::JournalEntry> Journal() const { return peer::ReadJournal(JournalPath()); }

private:
    ScratchDir m_scratch;
    PeerProcess m_process;
    std::vector<std::string> m_hosts;  // "C.H" in the order of the ports
};
