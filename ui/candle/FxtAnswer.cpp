/*
 * Packs a bar request into a fixed-size body and unpacks the answer's body into bars and an
 * optional quote. The two functions share no state and work from byte offsets alone. Reading goes
 * from the head to the records the body really holds and then to the quote block, whose place
 * follows from the announced count, not from the bars taken.
 */
#include "ui/candle/FxtAnswer.h"

#include <algorithm>
#include <cstring>

#include "ui/intraday/ZstAnswer.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

constexpr size_t kCodeAt = 2;
constexpr size_t kQuoteFlagAt = 26;
constexpr size_t kCountAt = 27;
constexpr size_t kOffsetAt = 29;
constexpr float kHundred = 100.0F;

}  // namespace

std::string FxtRequestBody(const FxtRequest& r) {
    std::string body(kFxtRequestSize, '\0');
    HubPutU16(&body, 0, kFxtFunc);
    HubPutU16(&body, 2, static_cast<uint16_t>(r.nMarket));
    HubPutCode(&body, 4, r.code);
    HubPutU16(&body, 26, r.nPeriod);
    HubPutU16(&body, 28, r.nMulnum);
    HubPutU32(&body, 30, r.nStart);
    HubPutU16(&body, 34, r.nCount);
    HubPutU16(&body, 36, r.nFqFlag);
    body[38] = 1;
    body[39] = 1;
    body[40] = static_cast<char>(r.nVolFlag);
    body[41] = 1;
    return body;
}

FxtAnswer ReadFxtAnswer(std::span<const uint8_t> body, bool bVolInStock, bool bHundreds) {
    FxtAnswer a;
    a.nMarket = QimReadI16(body, 0);
    char field[kFxtCodeBytes] = {};
    getBytes_safe(body, field, {kCodeAt, sizeof(field)});
    // A code that fills all 24 bytes has no terminator, so the search for its end stops at the
    // field.
    a.code.assign(field, strnlen(field, sizeof(field)));
    a.bQuote = QimReadU8(body, kQuoteFlagAt) != 0;
    a.nCount = QimReadI16(body, kCountAt);
    a.nOffset = QimReadU32(body, kOffsetAt);
    size_t nBars = 0;
    // The size is tested before the subtraction, which is unsigned and would wrap for a body
    // shorter than the head. With 100 bytes and 5 bars announced, (100 - 33) / 36 gives 1: one bar
    // is taken.
    if (a.nCount > 0 && body.size() >= kFxtAnswerHead)
        nBars =
            std::min(static_cast<size_t>(a.nCount), (body.size() - kFxtAnswerHead) / kFxtBarSize);
    a.bars.reserve(nBars);
    for (size_t i = 0; i < nBars; ++i) {
        const std::span<const uint8_t> r =
            body.subspan(kFxtAnswerHead + i * kFxtBarSize, kFxtBarSize);
        Analyse_Unit u;
        u.date = static_cast<int32_t>(QimReadU32(r, 0));
        u.time = static_cast<int32_t>(QimReadU32(r, 4));
        u.openp = QimReadFloat(r, 8);
        u.highp = QimReadFloat(r, 12);
        u.lowp = QimReadFloat(r, 16);
        u.closep = QimReadFloat(r, 20);
        if (u.lowp > u.closep) u.lowp = u.closep;
        (bVolInStock ? u.fVolInStock : u.amount) = QimReadFloat(r, 24);
        u.volumn = QimReadFloat(r, 28);
        if (bHundreds) u.volumn *= kHundred;
        u.fSettle = QimReadFloat(r, 32);
        a.bars.push_back(u);
    }
    if (a.bQuote) {
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge offset.
        const size_t nAt =
            kFxtAnswerHead + kFxtBarSize * static_cast<size_t>(std::max<int16_t>(a.nCount, 0));
        a.quote = ReadZstQuoteBlock(body, nAt);
    }
    return a;
}
