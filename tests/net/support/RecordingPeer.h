// A test peer (tests/peers/) whose last printed port serves the lines it
// recorded: proxy_peer and http_peer. Started with its listener arguments;
// Records reads back the lines of one listener.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"
#include "tests/support/PlainSocket.h"

class RecordingPeer {
public:
    bool Start(const std::string& program, const std::vector<std::string>& args,
               size_t nListeners) {
        m_nListeners = nListeners;
        return m_process.Start(program, args);
    }
    unsigned short Port(size_t nIndex) const { return m_process.Port(nIndex); }
    // The recorded lines of one listener (its index stripped), in order.
    std::vector<std::string> Records(size_t nListener) const {
        PlainSocket s = PlainSocket::Connect(m_process.Port(m_nListeners));
        std::istringstream in(s.RecvAll());
        std::vector<std::string> lines;
        std::string prefix = std::to_string(nListener) + " ";
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        }
        return lines;
    }

private:
    PeerProcess m_process;
    size_t m_nListeners = 0;
};
