// Runs tests/peers/quote_peer for a test: the scenario text written into a
// scratch folder of its own, the keys of the engine tests' peers (KeyedPeer),
// a request journal, the journal of the rows of the push subscriptions, and
// the peer's commands with their replies. Define
// QIM_QUOTE_PEER as the program's path; link qim_peer_frame.
//
// The quote lists (tests/peers/quote_peer/QuotePeerLists.h), for example:
//   Start("cluster 100 channel\ncluster 101 channel\n"
//         "list 1 600000 name=浦发银行 CLOSE=10 NOW=10.5 VOL=1000\n"
//         "listblock 1 880301 name=科技 type=2 close=100 now=101 domain=4\n"
//         "listnew 1 688801 name=新股 i24=787801 f40=0.25\n");
//   Command("listfault 4658 count=-1");   // a fault for the answers to come
//   Command("chan 4652 silent");          // a time-out: no answer
//   ChannelRequests(4652)[0].body         // the 45 bytes the client sent
// Start("", {"--market"}) serves the generated market instead (clusters 100
// and 101 among others); with "--market-clock=10:31:00" its day stands at
// that time, and Command("marketstep 60") moves it a minute on.
//
// The intraday answers (tests/peers/quote_peer/QuotePeerIntraday.h):
//   Start("cluster 100 channel\n"
//         "zstday 1 600000 gen=62\n"                 // 4653, today
//         "zstquote 1 600000 close=10 decimals=2\n"   // its quote block
//         "stock 1 600000 level=9.99,100,10.01,200\n" // 4650's levels
//         "zstfault 4653 count=32767 times=1\n",      // a count beyond the body
//         {"--answers=" + AnswersPath()});
//   ChannelAnswers(4653)[0].body                      // the body the peer sent
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/common/RowJournal.h"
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
        args.push_back("--rows=" + RowsPath());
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
    // The quote channel's requests of a function (the body's first two
    // bytes) received so far, in order.
    std::vector<peer::JournalEntry> ChannelRequests(uint16_t nFunction) const {
        std::vector<peer::JournalEntry> out;
        for (peer::JournalEntry& e : Journal()) {
            if (e.body.size() >= 2 && (static_cast<uint8_t>(e.body[0]) |
                                       static_cast<uint8_t>(e.body[1]) << 8) == nFunction) {
                out.push_back(std::move(e));
            }
        }
        return out;
    }
    // The channel hosts' answers of a function (the answer header's bytes
    // 10 and 11) sent so far, in order: their 16-byte header and their body
    // before compression. Kept when the peer was started with the option
    // "--answers=" + AnswersPath() (an answer journal costs time).
    std::string AnswersPath() const { return m_scratch / "answers.txt"; }
    std::vector<peer::JournalEntry> ChannelAnswers(uint16_t nFunction) const {
        std::vector<peer::JournalEntry> out;
        for (peer::JournalEntry& e : peer::ReadJournal(AnswersPath())) {
            if (e.header.size() >= 12 && e.Command() == nFunction) out.push_back(std::move(e));
        }
        return out;
    }
    // The rows of the "FastHQ.Subscribe" requests received so far.
    std::string RowsPath() const { return m_scratch / "rows.txt"; }
    std::vector<peer::JournalRow> Rows() const { return peer::ReadRowJournal(RowsPath()); }

private:
    ScratchDir m_scratch;
    PeerProcess m_process;
    std::vector<std::string> m_hosts;  // "C.H" in the order of the ports
};
