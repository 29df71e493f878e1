// A plain blocking family-11 client for tests of the peers and as the
// reference of the benchmarks: one socket, requests framed with InetFrame.h
// and bodies coded with BodyCoder. Every wait is bounded (five seconds by
// default), so a silent peer fails a test instead of hanging it.
// TradingClient uses its socket and waits with the family-14 frames.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"

namespace peer {

struct InetAnswer {
    InetHeader header;
    std::string option;
    std::string body;    // decoded
    std::string packed;  // as received
};

class InetClient {
public:
    InetClient() = default;
    ~InetClient() { Close(); }
    InetClient(const InetClient&) = delete;
    InetClient& operator=(const InetClient&) = delete;

    bool Connect(unsigned short nPort) {
        Close();
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(nPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    int Fd() const { return m_fd; }
    BodyCoder& Coder() { return m_coder; }
    void SetWaitMs(int nMs) { m_nWaitMs = nMs; }

    // The request's transaction id, or 0 when it could not be sent.
    uint32_t Send(uint16_t nCommand, const std::string& option, const std::string& body,
                  int nCompress = 0, int nCipher = 0) {
        InetHeader h;
        h.nTransId = m_nNextId++;
        h.nCommand = nCommand;
        h.nCompress = static_cast<uint8_t>(nCompress);
        h.nCipher = static_cast<uint8_t>(nCipher);
        h.nOptionLength = static_cast<uint8_t>(option.size());
        std::string packed;
        if (!m_coder.Encode(body, nCompress, nCipher, &packed)) return 0;
        if (packed.size() > 0xFFFF || body.size() > 0xFFFF || option.size() > 0xFF) return 0;
        h.nRaw = static_cast<uint16_t>(body.size());
        h.nPacked = static_cast<uint16_t>(packed.size());
        return SendBytes(InetPacket(h, option, packed)) ? h.nTransId : 0;
    }
    bool SendBytes(const std::string& data) {
        size_t nDone = 0;
        while (nDone < data.size()) {
            ssize_t n = send(m_fd, data.data() + nDone, data.size() - nDone, MSG_NOSIGNAL);
            if (n <= 0) return false;
            nDone += static_cast<size_t>(n);
        }
        return true;
    }
    // Exactly n bytes within the wait; false on time-out or end of stream.
    bool RecvBytes(size_t n, std::string* pOut) {
        pOut->assign(n, '\0');
        size_t nDone = 0;
        while (nDone < n) {
            struct pollfd pfd = {m_fd, POLLIN, 0};
            if (poll(&pfd, 1, m_nWaitMs) <= 0) return false;
            ssize_t r = recv(m_fd, pOut->data() + nDone, n - nDone, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            nDone += static_cast<size_t>(r);
        }
        return true;
    }
    // One answer packet, its body decoded; false on time-out, end of stream
    // or a body that does not decode.
    bool Receive(InetAnswer* pAnswer) {
        std::string header;
        if (!RecvBytes(kInetHeaderSize, &header)) return false;
        pAnswer->header = ReadInetHeader(reinterpret_cast<const uint8_t*>(header.data()));
        if (!RecvBytes(pAnswer->header.nOptionLength, &pAnswer->option) ||
            !RecvBytes(pAnswer->header.nPacked, &pAnswer->packed)) {
            return false;
        }
        return m_coder.Decode(pAnswer->packed, pAnswer->header.nCompress, pAnswer->header.nCipher,
                              pAnswer->header.nRaw, &pAnswer->body);
    }
    // True when the peer closed the connection (rather than staying silent).
    bool SeesEnd() {
        struct pollfd pfd = {m_fd, POLLIN, 0};
        if (poll(&pfd, 1, m_nWaitMs) <= 0) return false;
        char c;
        return recv(m_fd, &c, 1, 0) <= 0;
    }

private:
    int m_fd = -1;
    int m_nWaitMs = 5000;
    uint32_t m_nNextId = 1;
    BodyCoder m_coder;
};

}  // namespace peer
