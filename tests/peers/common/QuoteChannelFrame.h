// The peer's side of the interface's quote channel framing, written from the
// channel's two header tables (never from ui/quote), so that a framing
// fault of the channel is not mirrored here.
//
// Request (client to host), little-endian: info (1), object index (2),
// request index (2), priority (1), packed length (2), raw length (2), body.
// Answer (host to client): 4 bytes the client does not read, info (1; bit
// 4: zlib-compressed), object index (2), request index (2), 1 byte the
// client does not read, function number (2), packed length (2), raw length
// (2), body.
#pragma once

#include <cstdint>
#include <string>

namespace peer {

constexpr size_t kChannelRequestHeader = 10;
constexpr size_t kChannelAnswerHeader = 16;
constexpr uint8_t kChannelCompressed = 0x10;

struct ChannelRequest {
    uint8_t info = 0;
    uint16_t nObj = 0;
    uint16_t nReq = 0;
    uint8_t priority = 0;
    uint16_t nPacked = 0;
    uint16_t nRaw = 0;
    std::string header;  // the 10 bytes as received
    std::string body;
    // The function number: the body's first two bytes (0 for a shorter body).
    uint16_t Function() const;
};

// Reads one request from the descriptor; false when the connection ends.
bool ReadChannelRequest(int fd, ChannelRequest* pRequest);
// Reads the 10-byte header's fields; false for fewer than 10 bytes.
bool ParseChannelHeader(const std::string& header, ChannelRequest* pRequest);

struct ChannelAnswer {
    uint16_t nObj = 0;
    uint16_t nReq = 0;
    uint16_t nFunction = 0;
    std::string body;        // the raw body
    bool bCompress = false;  // zlib's compress, info bit 4
    int nRawLength = -1;     // -1: the body's length; else written as given
    bool bBadZip = false;    // info bit 4 over bytes that do not inflate
    int nShort = 0;          // the packed length stated this many bytes short
};

// The answer's bytes: header and (compressed) body.
std::string BuildChannelAnswer(const ChannelAnswer& answer);

}  // namespace peer
