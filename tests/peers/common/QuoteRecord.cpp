#include "tests/peers/common/QuoteRecord.h"

#include <cstring>

#include "tests/peers/common/InetFrame.h"

namespace peer {
namespace {

// Offsets of the quote record.
enum QuoteOffset : size_t {
    kQMarket = 0,
    kQCode = 2,
    kQLevelCount = 24,
    kQTime = 35,
    kQItemNum = 39,
    kQClose = 43,
    kQOpen = 47,
    kQHigh = 51,
    kQLow = 55,
    kQNow = 59,
    kQSnap32 = 63,
    kQVol = 67,
    kQRestVol = 71,
    kQVolume = 75,
    kQSnap74 = 79,
    kQSnap66 = 83,
    kQSnapBytes = 87,
    kQPHVolume = 90,
};

// Offsets of the queue record.
enum QueueOffset : size_t {
    kUMarket = 0,
    kUCode = 2,
    kUBid = 28,
    kUAsk = 32,
    kUBidCount = 36,
    kUAskCount = 38,
};

}  // namespace

void RecordWriter::Put(size_t nAt, const void* p, size_t n) {
    if (nAt > m_data.size() || n > m_data.size() - nAt) {
        m_bOk = false;
        return;
    }
    if (n > 0) std::memcpy(m_data.data() + nAt, p, n);
}

void RecordWriter::U16(size_t nAt, uint16_t n) {
    uint8_t ab[2];
    Put16(ab, n);
    Put(nAt, ab, sizeof(ab));
}

void RecordWriter::U32(size_t nAt, uint32_t n) {
    uint8_t ab[4];
    Put32(ab, n);
    Put(nAt, ab, sizeof(ab));
}

void RecordWriter::Float(size_t nAt, float f) {
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    U32(nAt, n);
}

void RecordWriter::Text(size_t nAt, size_t nWidth, const std::string& text) {
    if (nWidth == 0) return;
    std::string field = text.substr(0, nWidth - 1);
    field.resize(nWidth, '\0');
    Bytes(nAt, field);
}

std::string QuoteRecord(const QuoteFields& f) {
    const size_t nLevels = f.levels.size() > 0xFF ? 0xFF : f.levels.size();
    RecordWriter w(kQuoteRecordHead + kQuoteLevelSize * nLevels);
    w.Int16(kQMarket, f.key.nMarket);
    w.Text(kQCode, kQuoteCodeSize, f.key.code);
    w.Byte(kQLevelCount, static_cast<uint8_t>(nLevels));
    w.U32(kQTime, f.nTime);
    w.U32(kQItemNum, f.nItemNum);
    w.Float(kQClose, f.fClose);
    w.Float(kQOpen, f.fOpen);
    w.Float(kQHigh, f.fHigh);
    w.Float(kQLow, f.fLow);
    w.Float(kQNow, f.fNow);
    w.U32(kQSnap32, f.nSnap32);
    w.U32(kQVol, f.nVol);
    w.U32(kQRestVol, f.nRestVol);
    w.Float(kQVolume, f.fVolume);
    w.U32(kQSnap74, f.nSnap74);
    w.U32(kQSnap66, f.nSnap66);
    for (size_t i = 0; i < 3; ++i)
        w.Byte(kQSnapBytes + i, f.abSnapBytes[i]);
    w.Float(kQPHVolume, f.fPHVolume);
    for (size_t i = 0; i < nLevels; ++i) {
        std::string level = f.levels[i].substr(0, kQuoteLevelSize);
        level.resize(kQuoteLevelSize, '\0');
        w.Bytes(kQuoteRecordHead + kQuoteLevelSize * i, level);
    }
    return w.Data();
}

std::string QueueRecord(const QueueFields& f) {
    const size_t nBids = f.bidOrders.size() > 0xFFFF ? 0xFFFF : f.bidOrders.size();
    const size_t nAsks = f.askOrders.size() > 0xFFFF ? 0xFFFF : f.askOrders.size();
    RecordWriter w(kQueueRecordHead + 2 * (nBids + nAsks));
    w.Int16(kUMarket, f.key.nMarket);
    w.Text(kUCode, kQuoteCodeSize, f.key.code);
    w.Float(kUBid, f.fBid);
    w.Float(kUAsk, f.fAsk);
    w.U16(kUBidCount, static_cast<uint16_t>(nBids));
    w.U16(kUAskCount, static_cast<uint16_t>(nAsks));
    size_t nAt = kQueueRecordHead;
    for (size_t i = 0; i < nBids; ++i, nAt += 2)
        w.U16(nAt, f.bidOrders[i]);
    for (size_t i = 0; i < nAsks; ++i, nAt += 2)
        w.U16(nAt, f.askOrders[i]);
    return w.Data();
}

std::string PatternLevel(int nIndex) {
    std::string level(kQuoteLevelSize, '\0');
    for (size_t i = 0; i < kQuoteLevelSize; ++i)
        level[i] = static_cast<char>((nIndex + 1) * 16 + static_cast<int>(i));
    return level;
}

std::string QuotePushBody(const std::string& record) {
    std::string body;
    AppendBlock16(&body, record);
    return body;
}

}  // namespace peer
