// The test framing of the session layer's tests, spoken by skep_peer and by
// the test engine's peer: a 16-byte header, then the body.
//
//   0  2 bytes  magic 'S' 'K'
//   2  1 byte   step (100 and above: a final answer; requests carry 100)
//   3  1 byte   flags
//   4  4 bytes  transaction id, least significant byte first
//   8  2 bytes  packet word
//  10  4 bytes  total packet length (header and body)
//  14  2 bytes  zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skepframe {

constexpr size_t kHeaderSize = 16;
constexpr uint8_t kFinalStep = 100;

struct Header {
    uint8_t nStep = kFinalStep;
    uint8_t nFlags = 0;
    uint32_t nTransId = 0;
    uint16_t nWord = 0;
    uint32_t nTotal = 0;
};

inline void Put32(uint8_t* p, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(n >> (8 * i));
}

inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void Write(uint8_t* p, const Header& h) {
    p[0] = 'S';
    p[1] = 'K';
    p[2] = h.nStep;
    p[3] = h.nFlags;
    Put32(p + 4, h.nTransId);
    p[8] = static_cast<uint8_t>(h.nWord);
    p[9] = static_cast<uint8_t>(h.nWord >> 8);
    Put32(p + 10, h.nTotal);
    p[14] = p[15] = 0;
}

// False when the magic is wrong.
inline bool Read(const uint8_t* p, Header* h) {
    if (p[0] != 'S' || p[1] != 'K') return false;
    h->nStep = p[2];
    h->nFlags = p[3];
    h->nTransId = Get32(p + 4);
    h->nWord = static_cast<uint16_t>(p[8] | p[9] << 8);
    h->nTotal = Get32(p + 10);
    return true;
}

// A whole packet with the body.
inline std::string Packet(Header h, const std::string& body) {
    h.nTotal = static_cast<uint32_t>(kHeaderSize + body.size());
    std::string packet(kHeaderSize, '\0');
    Write(reinterpret_cast<uint8_t*>(packet.data()), h);
    return packet + body;
}

}  // namespace skepframe
