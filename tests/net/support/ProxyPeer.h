// Runs tests/peers/proxy_peer with one listener per mode and reads back the
// requests it recorded (see the peer's own header for the modes).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PeerProcess.h"
#include "tests/support/PlainSocket.h"

#ifndef QIM_PROXY_PEER
#error "QIM_PROXY_PEER names the proxy_peer program"
#endif

class ProxyPeer {
public:
    bool Start(const std::vector<std::string>& modes) {
        m_nModes = modes.size();
        return m_process.Start(QIM_PROXY_PEER, modes);
    }
    unsigned short Port(size_t nIndex) const { return m_process.Port(nIndex); }
    // The recorded lines of one listener (its index stripped), in order.
    std::vector<std::string> Records(size_t nListener) const {
        PlainSocket s = PlainSocket::Connect(m_process.Port(m_nModes));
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
    size_t m_nModes = 0;
};
