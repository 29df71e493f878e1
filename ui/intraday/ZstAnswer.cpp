/*
 * Turns three kinds of raw answer bodies into typed structures: day minutes, minutes of the last
 * days and call-auction points. The three list readers share one path: read the announced count,
 * let RecordsInBody cut it to what the body holds, then read the fixed-size slices Record returns.
 * ReadZstAnswer and ReadZst5Answer then find the optional quote block through QuoteBlockAt and
 * hand its offset to ReadZstQuoteBlock. No state is kept between calls, and a short body shows up
 * as fewer records and zero fields, not as an error.
 */
#include "ui/intraday/ZstAnswer.h"

#include <algorithm>
#include <cstring>

#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

constexpr size_t kCodeAt = 2;
constexpr size_t kZstQuoteFlagAt = 28;
constexpr size_t kZstCountAt = 33;
constexpr size_t kZst5DatesAt = 24;
constexpr size_t kZst5ClosesAt = 44;
constexpr size_t kZst5QuoteFlagAt = 66;
constexpr size_t kZst5DayLengthAt = 67;
constexpr size_t kZst5CountAt = 69;
constexpr size_t kJhjjCountAt = 24;
constexpr int kZst5Days = 5;
constexpr float kNoClose = 0.00001F;

// Records that lie wholly within the body after its head: none for a
// negative count, at most as many as fit.
size_t RecordsInBody(size_t nBody, size_t nHead, size_t nRecord, int64_t nCount) {
    // The sign is tested before the cast, since a negative count would become a huge size_t, and
    // the head before the subtraction, which would wrap. A 100-byte body with a 35-byte head and
    // 18-byte records holds 65 / 18 = 3 whole records, even when 240 are announced.
    if (nCount <= 0 || nBody < nHead) return 0;
    return std::min(static_cast<size_t>(nCount), (nBody - nHead) / nRecord);
}

// Record i of those RecordsInBody counted, as a span of the record's
// fixed size: the bounded reads within it then need no check at run time.
std::span<const uint8_t> Record(std::span<const uint8_t> body, size_t nHead, size_t nRecord,
                                size_t i) {
    // i must be below the number RecordsInBody returned for the same head and record sizes, or the
    // span reaches past the body.
    return body.subspan(nHead + i * nRecord, nRecord);
}

// Where the quote block lies: after the announced records, not the taken.
size_t QuoteBlockAt(size_t nHead, size_t nRecord, int16_t nCount) {
    // With 240 announced day minutes the block starts at 35 + 18 * 240 = 4355. If the body ends
    // before that, the quote fields read as zeros instead of taking minute bytes for prices.
    return nHead + nRecord * static_cast<size_t>(std::max<int16_t>(nCount, 0));
}

}  // namespace

ZstAnswerHead ReadZstAnswerHead(std::span<const uint8_t> body) {
    ZstAnswerHead head;
    head.nMarket = QimReadI16(body, 0);
    char field[kHubCodeBytes] = {};
    getBytes_safe(body, field, {kCodeAt, sizeof(field)});
    // A code that fills the 22 bytes has no terminator, so the length is bounded by the field.
    head.code.assign(field, strnlen(field, sizeof(field)));
    return head;
}

EQimSinHqInfo ReadZstQuoteBlock(std::span<const uint8_t> body, size_t nAt) {
    EQimSinHqInfo info;
    // The byte is taken as signed, so 0xFF reaches HubDecimals as -1 and not as 255.
    const int32_t nDecimals = HubDecimals(static_cast<int8_t>(QimReadU8(body, nAt + 44)));
    info.dataPreMac = nDecimals;
    info.xsflag = nDecimals;
    info.zsflag = static_cast<int8_t>(QimReadU8(body, nAt + 45)) != 0;
    info.hqdate = static_cast<int32_t>(QimReadU32(body, nAt + 56));
    info.hqtime = static_cast<int32_t>(QimReadU32(body, nAt + 60));
    info.closeP = QimReadFloat(body, nAt + 64);
    info.openP = QimReadFloat(body, nAt + 68);
    info.maxP = QimReadFloat(body, nAt + 72);
    info.minP = QimReadFloat(body, nAt + 76);
    info.nowP = QimReadFloat(body, nAt + 80);
    info.lead = QimReadFloat(body, nAt + 84);
    info.volume = static_cast<float>(QimReadU32(body, nAt + 88));
    info.amount = QimReadFloat(body, nAt + 92);
    info.preVolInstock = static_cast<int32_t>(QimReadU32(body, nAt + 96));
    info.volInstock = QimReadU32(body, nAt + 100);
    info.clearPrice = QimReadFloat(body, nAt + 104);
    info.hsl = QimReadFloat(body, nAt + 108);
    info.faverage = QimReadFloat(body, nAt + 112);
    info.belonghy = static_cast<int32_t>(QimReadU32(body, nAt + 116));
    return info;
}

ZstAnswer ReadZstAnswer(std::span<const uint8_t> body, bool bLead) {
    ZstAnswer a;
    a.bQuote = QimReadU8(body, kZstQuoteFlagAt) != 0;
    a.nCount = QimReadI16(body, kZstCountAt);
    const size_t nTaken = RecordsInBody(body.size(), kZstAnswerHead, kZstAnswerRecord, a.nCount);
    a.minutes.resize(nTaken);
    for (size_t i = 0; i < nTaken; ++i) {
        const std::span<const uint8_t> r = Record(body, kZstAnswerHead, kZstAnswerRecord, i);
        Minute_Unit& m = a.minutes[i];
        m.minute = QimReadI16(r, 0);
        m.now = QimReadFloat(r, 2);
        m.average = QimReadFloat(r, 6);
        const uint32_t nVol = QimReadU32(r, 10);
        m.nowvol = nVol >= kMinuteVolumeLimit ? 0 : nVol;
        // The same four bytes at 14 hold either a float or an integer and the record does not say
        // which; a wrong bLead yields a meaningless number, not an error.
        if (bLead) {
            m.lead = QimReadFloat(r, 14);
        } else {
            m.volinstock = static_cast<int32_t>(QimReadU32(r, 14));
        }
    }
    if (a.bQuote)
        a.quote = ReadZstQuoteBlock(body, QuoteBlockAt(kZstAnswerHead, kZstAnswerRecord, a.nCount));
    return a;
}

Zst5Answer ReadZst5Answer(std::span<const uint8_t> body) {
    Zst5Answer a;
    a.nCount = QimReadI16(body, kZst5CountAt);
    const size_t nTaken = RecordsInBody(body.size(), kZst5AnswerHead, kZst5AnswerRecord, a.nCount);
    if (nTaken == 0) return a;

    a.minutes.resize(nTaken);
    for (size_t i = 0; i < nTaken; ++i) {
        const std::span<const uint8_t> r = Record(body, kZst5AnswerHead, kZst5AnswerRecord, i);
        Minute_Unit& m = a.minutes[i];
        m.minute = QimReadI16(r, 0);
        m.now = QimReadFloat(r, 2);
        m.average = QimReadFloat(r, 6);
        m.nowvol = QimReadU32(r, 10);
    }
    mp_5zst_ans& ans = a.ans;
    const ZstAnswerHead head = ReadZstAnswerHead(body);
    ans.setcode = head.nMarket;
    // At most one byte less than the field is copied, leaving its last byte untouched.
    std::memcpy(ans.code, head.code.data(), std::min(head.code.size(), sizeof(ans.code) - 1));
    ans.jyminlen = QimReadI16(body, kZst5DayLengthAt);
    ans.num = static_cast<int16_t>(nTaken);
    // The days the records cover, at most the five described.
    const int32_t nDayLen = ans.jyminlen > 0 ? ans.jyminlen : kZstDefaultDayMinutes;
    // Rounded up, so a partly filled day counts: 500 records at 240 a day give 739 / 240 = 3 days.
    const int32_t nDays = (static_cast<int32_t>(nTaken) + nDayLen - 1) / nDayLen;
    int32_t nKept = 0;
    for (int i = 0; i < kZst5Days; ++i) {
        const int32_t nDate = static_cast<int32_t>(QimReadU32(body, kZst5DatesAt + 4 * i));
        const float fClose = QimReadFloat(body, kZst5ClosesAt + 4 * i);
        // Written as a negated >= so that a NaN close is skipped too. A skipped entry uses up none
        // of the nDays places, and its date goes with it, so dates and closes stay paired.
        if (!(fClose >= kNoClose)) continue;
        if (nKept >= nDays) break;
        ans.ldate[nKept] = nDate;
        ans.fClose[nKept] = fClose;
        ++nKept;
    }
    ans.recentnum = static_cast<int16_t>(nKept);

    a.bQuote = QimReadU8(body, kZst5QuoteFlagAt) != 0;
    if (a.bQuote)
        a.quote =
            ReadZstQuoteBlock(body, QuoteBlockAt(kZst5AnswerHead, kZst5AnswerRecord, a.nCount));
    return a;
}

JhjjAnswer ReadJhjjAnswer(std::span<const uint8_t> body) {
    JhjjAnswer a;
    a.nCount = QimReadI16(body, kJhjjCountAt);
    const size_t nTaken = RecordsInBody(body.size(), kJhjjAnswerHead, kJhjjAnswerRecord, a.nCount);
    a.points.resize(nTaken);
    for (size_t i = 0; i < nTaken; ++i) {
        const std::span<const uint8_t> r = Record(body, kJhjjAnswerHead, kJhjjAnswerRecord, i);
        Jhjj_Unit& p = a.points[i];
        p.Second = static_cast<int32_t>(QimReadU32(r, 0));
        p.fPrice = QimReadFloat(r, 4);
        p.dwVolume = static_cast<int32_t>(QimReadU32(r, 8));
        p.dwLeaveQty = static_cast<int32_t>(QimReadU32(r, 12));
    }
    return a;
}
