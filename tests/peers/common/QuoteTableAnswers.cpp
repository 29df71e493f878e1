#include "tests/peers/common/QuoteTableAnswers.h"

#include <cstring>

#include "tests/peers/common/QuoteRecord.h"

namespace peer {

namespace {
// A text field: the bytes cut to the width, zero-padded (no terminator
// when the text fills it).
void Field(RecordWriter& w, size_t nAt, size_t nWidth, const std::string& text) {
    w.Bytes(nAt, text.substr(0, nWidth));
}
}  // namespace

uint32_t FloatBits(float f) {
    uint32_t n = 0;
    std::memcpy(&n, &f, 4);
    return n;
}

std::string Tick2Answer(int16_t nMarket, const std::string& code, uint32_t nMaxSeq, int16_t nCount,
                        const std::vector<TickItem>& items) {
    RecordWriter w(35 + 14 * items.size());
    w.Int16(0, nMarket);
    Field(w, 2, 22, code);
    w.U32(24, nMaxSeq);
    w.Int16(33, nCount);
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t nAt = 35 + 14 * i;
        w.U32(nAt, items[i].nSecond);
        w.U32(nAt + 4, static_cast<uint32_t>(items[i].nPrice));
        w.U32(nAt + 8, static_cast<uint32_t>(items[i].nVolume));
        w.Byte(nAt + 13, static_cast<uint8_t>(items[i].nInOut));
    }
    return w.Data();
}

std::string CombAnswer(uint32_t nMask1, uint32_t nMask2, int16_t nCount,
                       const std::vector<CombRow>& rows) {
    size_t nSize = 26;
    for (const CombRow& r : rows)
        nSize += 68 + 4 * r.values.size();
    RecordWriter w(nSize);
    w.U32(0, nMask1);
    w.U32(4, nMask2);
    w.Int16(24, nCount);
    size_t nAt = 26;
    for (const CombRow& r : rows) {
        w.Int16(nAt, r.nMarket);
        Field(w, nAt + 2, 22, r.code);
        Field(w, nAt + 24, 44, r.name);
        nAt += 68;
        for (uint32_t v : r.values) {
            w.U32(nAt, v);
            nAt += 4;
        }
    }
    return w.Data();
}

}  // namespace peer
