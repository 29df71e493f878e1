// The answers of the quote functions as a quote server writes them for one
// security, from the record tables alone (never from the core's readers),
// so that a layout fault of the core is not mirrored here. Same conventions
// as QuoteRecord.h: little-endian, no padding, codes NUL-padded in 22 bytes.
//
// Combined quote (4650), 96 + 120 x c0 + 80 x c1 + 240 x (c2 + c3 + c4)
// + 20 x c5 bytes: 0..5 the counts c0..c5; 8 the fixed information (88
// bytes: 0 market, 2 code, 24 name (44), 68 decimals, 69 bar volume unit
// (float), 77 unit flag, 78 float-volume flag, 81 byte 89, 86 byte 94 of
// the answer); 96 the snapshot, the 80-byte section, the 240-byte sections
// of c2, c3, c4 and the levels, in that order.
//
// Snapshot (120 bytes): 0 HQDate, 4 HQTime, 8 ItemNum, 12 Close, 16 Open,
// 20 High, 24 Low, 28 Now, 32 value, 36 Vol, 40 Volume, 52 direction byte,
// 53 byte, 54 RestVol, 66 value, 74 value, 82 CJBS, 94 Average,
// 114 PHVolume, 118 byte; then the bytes a scenario patches.
//
// Field-mask quote (4651), per security 68 + 4 x n bytes from offset 26:
// 0 mask low word, 4 high word, 8 zero (12), 20 the value 1, 24 count;
// per security: market (2), code (22), name (44), one 4-byte value per set
// mask bit (low word bits 0..31, then high word bits 0..31).
//
// Minute line (4653): 0 market, 2 code, 24 date (the request's), 28 attach
// flag, 29 previous close (float), 33 count (2), 35 minutes of 18 bytes
// (Minute 2, Now 4, Average 4, NowVol 4, fifth value 4), then the attach
// block when the flag is 1.
//
// Bars (4654): 0 market, 2 code, 24 period (the request's, 2), 26 attach
// flag (1), 27 count (2), 29 zero (4), 33 bars of 36 bytes (0 number, 8 open,
// 12 high, 16 low, 20 close, 28 volume), then the attach block.
//
// Ticks (4655): 0 market, 2 code, 24 date (the request's), 28 attach flag,
// 29 count (2), 31 the request's start (4), 35 count (4), 39 ticks of 18
// bytes (time in seconds of the day 4, price 4, volume 4, zero 4, flag 2),
// then the attach block when the flag is 1.
//
// Attach block (120 bytes): 0 name (44), 44 decimals, 45 float-volume flag,
// 55 snapshot byte 118, 56 snapshot 0..7, 64 snapshot 12..35 (Close to
// value 32), 88 snapshot 36..43 (Vol, Volume), 96 snapshot 70..81,
// 108 snapshot 90..97, 116 snapshot 38..41.
//
// The generated contents (minutes, ticks, bars, sections, field-mask values)
// follow the formulas of the functions below, so that a test can compute
// what a kept answer must hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/common/QuoteRecord.h"

namespace peer {

constexpr size_t kCombinedQuoteHead = 96;
constexpr size_t kFixedInfoSize = 88;
constexpr size_t kSnapshotSize = 120;
constexpr size_t kSection80Size = 80;
constexpr size_t kSection240Size = 240;
constexpr size_t kAttachBlockSize = 120;
constexpr size_t kFieldMaskHead = 26;
constexpr size_t kFieldMaskItemHead = 68;
constexpr size_t kMinuteHead = 35;
constexpr size_t kMinuteSize = 18;
constexpr size_t kBarHead = 33;
constexpr size_t kBarSize = 36;
constexpr size_t kTickHead = 39;
constexpr size_t kTickSize = 18;
// Field-mask values a scenario does not give: this mark with the bit's
// number (0..63, the high word's bits from 32) in the low byte.
constexpr uint32_t kMaskValueMark = 0xEE000000;

// What a quote server knows of one security.
struct SecurityData {
    // The key, the snapshot values the quote record carries and the levels.
    QuoteFields quote;
    std::string name;
    uint32_t nDate = 0;  // HQDate, YYYYMMDD
    uint32_t nCJBS = 0;
    float fAverage = 0;
    // Bytes written over the snapshot last: {offset, bytes}.
    std::vector<std::pair<size_t, std::string>> snapshotPatches;
    // The fixed information.
    uint8_t nDecimals = 2;
    float fUnit = 0;
    uint8_t nUnitFlag = 0;
    uint8_t nFloatVolume = 0;
    uint8_t nByte89 = 0, nByte94 = 0;
    // The combined quote carries the snapshot (c0 = 1); false: c0 = 0 and
    // no snapshot.
    bool bSnapshot = true;
    // Section counts beyond the snapshot (c1, c2..c4).
    uint8_t nSections80 = 0;
    uint8_t anSections240[3] = {0, 0, 0};
    int nLevelPattern = 0;  // the levels are PatternLevel(nLevelPattern + i)
    // Generated minutes, ticks and daily bars.
    uint16_t nMinutes = 0;
    uint16_t nFirstMinute = 570;
    uint16_t nTicks = 0;
    uint16_t nBars = 0;
    // The fields the server has for the field-mask quote (low, high word).
    uint32_t anMask[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    bool bQueue = false;
    QueueFields queue;
};

struct MinuteEntry {
    uint16_t nMinute;
    float fNow, fAverage;
    uint32_t nVolume, nFifth;
};
struct TickEntry {
    uint32_t nTime;
    float fPrice;
    uint32_t nVolume;
    uint16_t nFlag;
};
struct BarEntry {
    uint32_t nNumber;
    float fOpen, fHigh, fLow, fClose;
    uint32_t nVolume;
};

// Minute i (from 0): Minute nFirstMinute + i, Now Close + 0.01 (i + 1),
// Average Close + 0.005 (i + 1) (float arithmetic), NowVol 100 + i,
// fifth value 1000 + i.
MinuteEntry GeneratedMinute(const SecurityData& d, size_t i);
// Tick i (oldest first): time 34200 + 3 i, price Close + 0.01 (i mod 10),
// volume 10 + i, flag i mod 2.
TickEntry GeneratedTick(const SecurityData& d, size_t i);
// Bar i (oldest first): number i + 1, open Close + 0.1 i, high open + 0.2,
// low open - 0.2, close open + 0.1, volume 1000 (i + 1).
BarEntry GeneratedBar(const SecurityData& d, size_t i);
// Item j of section count k (1: 80 bytes, 2..4: 240 bytes): byte i is
// (0x40 + 16 k + j + i) mod 256.
std::string SectionBlock(int k, size_t j);

std::string Snapshot(const SecurityData& d);
std::string FixedInfo(const SecurityData& d);
std::string AttachBlock(const SecurityData& d);

std::string CombinedQuoteAnswer(const SecurityData& d);
// One security of a field-mask answer: the data, or null for a security
// the server does not know (key only, values 0).
struct FieldMaskItem {
    SecurityKey key;
    const SecurityData* pData = nullptr;
};
std::string FieldMaskAnswer(uint32_t nLow, uint32_t nHigh, const std::vector<FieldMaskItem>& items);
std::string MinuteAnswer(const SecurityData& d, uint32_t nDate, bool bAttach);
std::string BarAnswer(const SecurityData& d, uint16_t nPeriod);
// The nWanted ticks before the nStart newest ones, as far as there are.
std::string TickAnswer(const SecurityData& d, uint32_t nDate, uint32_t nStart, uint16_t nWanted,
                       bool bAttach);
// The page-all answer (4679) of a security for the page-all request: a
// 252-byte header (the fixed information in its first 88 bytes, the twelve
// section counts at 88) and the sections 0 snapshot, 1 the 80-byte
// sections, 2..4 the 240-byte ones, 5 the levels (20 bytes each), 6 eight
// bytes of 4668, 7 the minutes, 8 two 16-byte items, 9 the ticks the
// request wants (u16 at 91, the newest), 10 the bars of the request's
// period (u16 at 93), 11 two 14-byte items; items as the single answers
// carry them, so that a split equals their answer.
std::string PageAllAnswer(const SecurityData& d, const std::string& request);
// The answer of 4680: the quote record with the security's levels.
// The after-hours fixed-price trades (4643) of a STAR ("688") or ChiNext
// ("300") code: market 0, code 2 (22), count 36, 18-byte trades from 38
// (second of the day, price, volume, open-interest change 0, flag 5), one
// to three a minute from 15:05:00 to 15:30:00 at the close, volumes drawn
// from the code; empty (count 0) for every other code.
std::string AfterHoursAnswer(const SecurityData& d);
std::string QuoteRefreshAnswer(const SecurityData& d);

// A pushed quote record taken into the server's data: the snapshot values
// (Now only when above 0.00009) and min(kept, pushed) levels.
void MergeQuote(const QuoteFields& pushed, SecurityData* pData);

// A record made malformed: cut or zero-padded to nLength bytes (-1 keeps
// the length), then the patches {offset, bytes} written, as far as they
// fit.
std::string Malform(const std::string& record, long nLength,
                    const std::vector<std::pair<size_t, std::string>>& patches);

}  // namespace peer
