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
