// The references of the round-trip benchmarks against quote_peer's channel
// listeners: a blocking connection to one listener and the reading of one
// channel answer by its header, as a client written straight on the socket
// would do it.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PlainSocket.h"

namespace benchsupport {

// The channel answer's header: 16 bytes, the body length at offset 12.
constexpr size_t kChannelAnswerHeader = 16;

// A blocking connection to one of the peer's listeners with Nagle's delay
// off, as the references send their requests; the run ends when there is
// none.
inline PlainSocket ConnectToPeer(unsigned short nPort) {
    PlainSocket s = PlainSocket::Connect(nPort);
    if (!s.IsOpen()) std::abort();
    int nOne = 1;
    setsockopt(s.Fd(), IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    return s;
}

// A channel request as the channel frames it: the 10-byte header (object
// index 1, the request index, the body's length twice) and the body.
inline std::string FramedRequest(uint16_t nReq, const std::string& body) {
    std::string r(10, '\0');
    auto put16 = [&r](size_t nAt, uint16_t n) {
        r[nAt] = static_cast<char>(n & 0xFF);
        r[nAt + 1] = static_cast<char>(n >> 8);
    };
    put16(1, 1);
    put16(3, nReq);
    r[5] = 1;
    put16(6, static_cast<uint16_t>(body.size()));
    put16(8, static_cast<uint16_t>(body.size()));
    return r + body;
}

// Reads one channel answer on a blocking socket into answer (at least
// 16 + 65535 bytes); the whole length, 0 on an error.
inline size_t ReadAnswer(int fd, std::vector<char>& answer) {
    size_t nGot = 0, nWant = kChannelAnswerHeader;
    while (nGot < nWant) {
        const ssize_t n = recv(fd, answer.data() + nGot, nWant - nGot, 0);
        if (n <= 0) return 0;
        nGot += static_cast<size_t>(n);
        if (nGot == kChannelAnswerHeader)
            nWant = kChannelAnswerHeader +
                    (static_cast<uint8_t>(answer[12]) | (static_cast<uint8_t>(answer[13]) << 8));
    }
    return nWant;
}

}  // namespace benchsupport
