// The answers of the intraday chart container's three requests, read into
// minute records, call-auction points and a quote. Pure functions over the
// body: the container (QimZstView) matches the answer to the security shown
// and hands what these return to the chart view.
//
// Answers, little-endian, codes NUL-padded in 22 bytes:
//   4653 day minutes: 0 market (signed 16), 2 code, 28 quote flag, 33 count
//        (signed 16), 35 minutes of 18 bytes (0 minute (signed 16), 2 price,
//        6 average (floats), 10 volume (32), 14 the lead (float) on the
//        markets whose minutes carry it, else the open interest (32)), then
//        the quote block when flagged.
//   4670 last days: 0 market, 2 code, 24 five dates (32), 44 five reference
//        closes (floats), 66 quote flag, 67 minutes of a day (16), 69 count
//        (signed 16), 71 minutes of 14 bytes (minute, price, average,
//        volume), then the quote block when flagged.
//   4669 call auction: 0 market, 2 code, 24 count (signed 16), 36 points of
//        16 bytes (second of the day (32), price (float), matched volume
//        (32), unmatched quantity (32)).
// The quote block (120 bytes) follows the announced records, wherever the
// body ends: 44 decimals (signed 8), 45 index flag, 56 date, 60 time, 64
// previous close, 68 open, 72 high, 76 low, 80 latest, 84 lead (floats), 88
// volume (32), 92 amount (float), 96 previous open interest, 100 open
// interest (32), 104 settlement price, 108 turnover rate, 112 average price
// (floats), 116 industry number (32).
//
// Every field goes through the bounded reads (a field past the body reads
// as 0), and only the records that lie wholly within the body are taken (a
// negative count takes none), so a count beyond the body never becomes
// zero-filled records. Decimals outside 0 to 5 are taken as 2.
//
// Stateless: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/intraday/EQimZstView.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

constexpr size_t kZstAnswerHead = 35;
constexpr size_t kZstAnswerRecord = 18;
constexpr size_t kZst5AnswerHead = 71;
constexpr size_t kZst5AnswerRecord = 14;
constexpr size_t kJhjjAnswerHead = 36;
constexpr size_t kJhjjAnswerRecord = 16;
constexpr size_t kZstQuoteBlock = 120;
// A 4670 answer's day length when it gives none.
constexpr int32_t kZstDefaultDayMinutes = 240;

// The market and code every answer of the three starts with; the code up to
// its first zero byte, at most 22 bytes.
struct ZstAnswerHead {
    int16_t nMarket = 0;
    std::string code;
};
ZstAnswerHead ReadZstAnswerHead(std::span<const uint8_t> body);

// The quote block at nAt. Only the wire's fields are set; the identity
// (market, code, name) is the caller's.
EQimSinHqInfo ReadZstQuoteBlock(std::span<const uint8_t> body, size_t nAt);

// 4653.
struct ZstAnswer {
    int16_t nCount = 0;  // as announced
    // The minutes wholly in the body; volumes at or above
    // kMinuteVolumeLimit are 0.
    std::vector<Minute_Unit> minutes;
    bool bQuote = false;
    EQimSinHqInfo quote;  // when bQuote
};
// bLead: the market's minutes carry the lead value (else the open interest).
ZstAnswer ReadZstAnswer(std::span<const uint8_t> body, bool bLead);

// 4670.
struct Zst5Answer {
    int16_t nCount = 0;  // as announced
    // The minutes wholly in the body, the newest day first; empty when the
    // count is not positive or no record fits (then nothing else is read).
    std::vector<Minute_Unit> minutes;
    // The day description: market and code of the answer, the day length,
    // the records taken, and the dates and closes of the days they cover
    // (a close below 0.00001 skipped), the newest first, in recentnum.
    mp_5zst_ans ans;
    bool bQuote = false;
    EQimSinHqInfo quote;  // when bQuote
};
Zst5Answer ReadZst5Answer(std::span<const uint8_t> body);

// 4669.
struct JhjjAnswer {
    int16_t nCount = 0;             // as announced
    std::vector<Jhjj_Unit> points;  // those wholly in the body
};
JhjjAnswer ReadJhjjAnswer(std::span<const uint8_t> body);
