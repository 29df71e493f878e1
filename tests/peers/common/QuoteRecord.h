// Quote records as a quote server writes them, from the record tables alone
// (never from the core's readers), so that a layout fault of the core is not
// mirrored here. Little-endian, no padding; a code is a GBK text of 22 bytes,
// NUL-terminated and NUL-padded; the market number is a signed 16-bit value;
// prices are 32-bit floats.
//
// Quote record (push 111, answer of 4680), 99 + 20 x levels bytes:
//    0   2  market                   59  4  Now (float)
//    2  22  code                     63  4  value of snapshot offset 32
//   24   1  levels (has_bspnum)      67  4  Vol (integer)
//   25  10  zero                     71  4  RestVol (integer, shares)
//   35   4  time (hhmmss)            75  4  Volume (float)
//   39   4  ItemNum                  79  4  value of snapshot offset 74
//   43   4  Close (float)            83  4  value of snapshot offset 66
//   47   4  Open (float)             87  3  bytes of snapshot offsets 52, 53, 118
//   51   4  High (float)             90  4  PHVolume (float)
//   55   4  Low (float)              94  5  zero
//   99      bid/ask levels, 20 bytes each (carried whole, not read here)
//
// Queue record (push 112, answer of 4671), 40 + 2 x (bid + ask orders):
//    0   2  market                   32  4  ask price (float)
//    2  22  code                     36  2  number of bid orders
//   24   4  zero                     38  2  number of ask orders
//   28   4  bid price (float)        40     order sizes, 16-bit each, bids first
//
// Pushes of types 111 and 112 carry their record inside one block with a
// 16-bit length (QuotePushBody).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

constexpr size_t kQuoteCodeSize = 22;
constexpr size_t kQuoteLevelSize = 20;
constexpr size_t kQuoteRecordHead = 99;
constexpr size_t kQueueRecordHead = 40;
constexpr uint32_t kQuotePushType = 111;
constexpr uint32_t kQueuePushType = 112;

// A record of fixed size, zero-filled, written field by field at the
// offsets of its table. A write that does not fit is dropped and remembered.
class RecordWriter {
public:
    explicit RecordWriter(size_t nSize) : m_data(nSize, '\0') {}

    void Byte(size_t nAt, uint8_t n) { Put(nAt, &n, 1); }
    void Int16(size_t nAt, int16_t n) { U16(nAt, static_cast<uint16_t>(n)); }
    void U16(size_t nAt, uint16_t n);
    void U32(size_t nAt, uint32_t n);
    void Float(size_t nAt, float f);
    // A NUL-terminated text in nWidth bytes: cut to nWidth - 1, NUL-padded.
    void Text(size_t nAt, size_t nWidth, const std::string& text);
    void Bytes(size_t nAt, const std::string& bytes) { Put(nAt, bytes.data(), bytes.size()); }

    bool Ok() const { return m_bOk; }
    const std::string& Data() const { return m_data; }

private:
    void Put(size_t nAt, const void* p, size_t n);

    std::string m_data;
    bool m_bOk = true;
};

// The key of a security: market number and code.
struct SecurityKey {
    int16_t nMarket = 1;
    std::string code = "600000";
};

struct QuoteFields {
    SecurityKey key;
    uint32_t nTime = 0;  // hhmmss
    uint32_t nItemNum = 0;
    float fClose = 0, fOpen = 0, fHigh = 0, fLow = 0, fNow = 0;
    uint32_t nVol = 0;
    uint32_t nRestVol = 0;
    float fVolume = 0;
    float fPHVolume = 0;
    // The values the tables leave unnamed, by the snapshot offset they go to.
    uint32_t nSnap32 = 0, nSnap74 = 0, nSnap66 = 0;
    uint8_t abSnapBytes[3] = {0, 0, 0};  // snapshot offsets 52, 53, 118
    // The level blocks; each is cut or NUL-padded to 20 bytes. Their number
    // is the record's level count.
    std::vector<std::string> levels;
};

struct QueueFields {
    SecurityKey key;
    float fBid = 0, fAsk = 0;
    std::vector<uint16_t> bidOrders, askOrders;
};

std::string QuoteRecord(const QuoteFields& f);
std::string QueueRecord(const QueueFields& f);
// A level block whose bytes tell its index apart (for records whose level
// contents only need to travel whole).
std::string PatternLevel(int nIndex);
// The body of a push of type 111 or 112: the record in one 16-bit block.
std::string QuotePushBody(const std::string& record);

}  // namespace peer
