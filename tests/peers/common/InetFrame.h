// The engine's packet headers as a peer sees them, written from the wire
// tables and nothing else, so that a framing fault of the client is never
// mirrored here. All multi-byte fields are little-endian.
//
// Family 11 (requests and answers alike), 14 bytes, then option and body:
//   0  1  bits 0-3 kind (11), bits 4-5 compression (0, 3), bits 6-7 cipher (0-3)
//   1  4  transaction id
//   5  1  option length
//   6  2  packed length (body as sent)
//   8  2  raw length (body before compression)
//  10  2  command
//  12  1  sub-type (0 in requests; selects the push class of server packets)
//  13  1  fragment number (100 in requests; 100 and above: last answer packet)
//
// Family 14 request, 12 bytes, then option and body:
//   0  1  bits 0-3 kind, bit 4 zlib, bits 5-7 cipher
//   1  4  transaction id
//   5  1  option length
//   6  2  packed length
//   8  2  raw length
//  10  2  command
//
// Family 14 answer, 16 bytes, then the body (no option):
//   0  4  not read by the client (zero here)
//   4  1  bit 4 zlib, bits 5-7 cipher
//   5  4  transaction id
//   9  1  not read (zero here)
//  10  2  command
//  12  2  packed length
//  14  2  raw length
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace peer {

constexpr size_t kInetHeaderSize = 14;
constexpr size_t kF14RequestHeaderSize = 12;
constexpr size_t kF14AnswerHeaderSize = 16;
constexpr uint8_t kInetKind = 11;
constexpr uint8_t kLastFragment = 100;
constexpr uint8_t kZlib = 3;
constexpr uint16_t kErrorCommand = 100;      // family 11 server error
constexpr uint16_t kF14ErrorCommand = 4200;  // family 14 server error

inline void Put16(uint8_t* p, uint16_t n) {
    p[0] = static_cast<uint8_t>(n);
    p[1] = static_cast<uint8_t>(n >> 8);
}
inline void Put32(uint8_t* p, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(n >> (8 * i));
}
inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void Append16(std::string* p, uint16_t n) {
    p->push_back(static_cast<char>(n & 0xFF));
    p->push_back(static_cast<char>(n >> 8));
}
inline void Append32(std::string* p, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        p->push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

struct InetHeader {
    uint8_t nKind = kInetKind;
    uint8_t nCompress = 0;
    uint8_t nCipher = 0;
    uint32_t nTransId = 0;
    uint8_t nOptionLength = 0;
    uint16_t nPacked = 0;
    uint16_t nRaw = 0;
    uint16_t nCommand = 0;
    uint8_t nSubType = 0;
    uint8_t nFragment = kLastFragment;
};

void WriteInetHeader(uint8_t* p, const InetHeader& h);
InetHeader ReadInetHeader(const uint8_t* p);

struct F14Request {
    uint8_t nKind = 14;
    bool bZlib = false;
    uint8_t nCipher = 0;
    uint32_t nTransId = 0;
    uint8_t nOptionLength = 0;
    uint16_t nPacked = 0;
    uint16_t nRaw = 0;
    uint16_t nCommand = 0;
};

void WriteF14Request(uint8_t* p, const F14Request& h);
F14Request ReadF14Request(const uint8_t* p);

struct F14Answer {
    bool bZlib = false;
    uint8_t nCipher = 0;
    uint32_t nTransId = 0;
    uint16_t nCommand = 0;
    uint16_t nPacked = 0;
    uint16_t nRaw = 0;
};

void WriteF14Answer(uint8_t* p, const F14Answer& h);
F14Answer ReadF14Answer(const uint8_t* p);

// Whole packets: header (lengths as given) + option + body.
std::string InetPacket(const InetHeader& h, const std::string& option, const std::string& body);
std::string F14AnswerPacket(const F14Answer& h, const std::string& body);

// A family-11 error answer body: the code at offset 6, the NUL-terminated
// text at offset 12.
std::string InetErrorBody(int32_t nCode, const std::string& text);

constexpr size_t kLoadAnswerSize = 25;
// The answer body of a load probe (command 9900): a status byte, the
// maximum and the current load, in kLoadAnswerSize bytes.
std::string InetLoadBody(uint32_t nMax, uint32_t nCur);

// Length-prefixed blocks (16-bit length, then the bytes).
void AppendBlock16(std::string* p, const std::string& data);
// Reads one block at *pnOffset and advances it; false when it does not fit.
bool ReadBlock16(const std::string& data, size_t* pnOffset, std::string* pBlock);

std::string ToHex(const std::string& data);
std::string ToHex(const uint8_t* p, size_t n);
// Empty for text that is not an even run of hex digits.
std::string FromHex(const std::string& hex);

}  // namespace peer
