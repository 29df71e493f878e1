/*
 * Builds, as byte strings, the answers a quote server gives for one security, out of a
 * SecurityData. Snapshot and FixedInfo lay out the stored values, and AttachBlock is cut from the
 * finished snapshot. Minutes, ticks, bars and sections are computed from an index, so they need no
 * storage and repeat exactly. PageAllAnswer calls the single-answer functions and strips their
 * heads, which keeps its sections byte-equal to theirs. No state is shared between calls;
 * MergeQuote alone changes a SecurityData, and answers built after it carry the merged quote.
 */
#include "tests/peers/common/QuoteAnswers.h"

#include <algorithm>

#include "tests/peers/common/IntradayAnswers.h"

namespace peer {
namespace {

constexpr size_t kNameSize = 44;
// A pushed Now must be above this to replace the kept one in MergeQuote.
constexpr float kNowFloor = 0.00009f;

// Offsets of the snapshot.
enum SnapshotOffset : size_t {
    // The fields leave gaps, such as 44..51 and 86..93, that a scenario can fill only through
    // snapshotPatches.
    kSDate = 0,
    kSTime = 4,
    kSItemNum = 8,
    kSClose = 12,
    kSOpen = 16,
    kSHigh = 20,
    kSLow = 24,
    kSNow = 28,
    kSValue32 = 32,
    kSVol = 36,
    kSVolume = 40,
    kSByte52 = 52,
    kSByte53 = 53,
    kSRestVol = 54,
    kSValue66 = 66,
    kSValue74 = 74,
    kSCJBS = 82,
    kSAverage = 94,
    kSPHVolume = 114,
    kSByte118 = 118,
};

// Offsets of the fixed information.
enum FixedOffset : size_t {
    // Relative to the block's own start. CombinedQuoteAnswer puts the block at 8, so kFByte89
    // lands at 8 + 81 = 89 and kFByte94 at 8 + 86 = 94 of that answer.
    kFMarket = 0,
    kFCode = 2,
    kFName = 24,
    kFDecimals = 68,
    kFUnit = 69,
    kFUnitFlag = 77,
    kFFloatVolume = 78,
    kFByte89 = 81,
    kFByte94 = 86,
};

// The head shared by the minute, bar and tick answers: market and code.
void WriteKey(RecordWriter* w, const SecurityKey& key) {
    w->Int16(0, key.nMarket);
    w->Text(2, kQuoteCodeSize, key.code);
}

// The five fields fill the entry's 18 bytes without a gap (2 + 4 x 4), so the floats sit at
// unaligned offsets.
void WriteMinute(RecordWriter* w, size_t nAt, const MinuteEntry& m) {
    w->U16(nAt, m.nMinute);
    w->Float(nAt + 2, m.fNow);
    w->Float(nAt + 6, m.fAverage);
    w->U32(nAt + 10, m.nVolume);
    w->U32(nAt + 14, m.nFifth);
}

// Bytes 4..7, 24..27 and 32..35 of the 36 are not written here.
void WriteBar(RecordWriter* w, size_t nAt, const BarEntry& b) {
    w->U32(nAt, b.nNumber);
    w->Float(nAt + 8, b.fOpen);
    w->Float(nAt + 12, b.fHigh);
    w->Float(nAt + 16, b.fLow);
    w->Float(nAt + 20, b.fClose);
    w->U32(nAt + 28, b.nVolume);
}

std::string Levels(const SecurityData& d) {
    std::string levels;
    for (const std::string& level : d.quote.levels) {
        // Each level is cut or NUL-padded to its fixed slot, since readers find level i by
        // multiplying; an empty string still takes a full slot.
        std::string block = level.substr(0, kQuoteLevelSize);
        block.resize(kQuoteLevelSize, '\0');
        levels += block;
    }
    return levels;
}

}  // namespace

// Tests repeat this float arithmetic and compare for equality, so a change of type or order of
// operations here can break them. With a Close of 10, minute 0 is 570 with Now 10.01 and Average
// 10.005.
MinuteEntry GeneratedMinute(const SecurityData& d, size_t i) {
    const float fStep = static_cast<float>(i + 1);
    return {static_cast<uint16_t>(d.nFirstMinute + i), d.quote.fClose + 0.01f * fStep,
            d.quote.fClose + 0.005f * fStep, static_cast<uint32_t>(100 + i),
            static_cast<uint32_t>(1000 + i)};
}

// The price starts over every ten ticks while time and volume keep rising, so the time or the
// volume, not the price, identifies a tick.
TickEntry GeneratedTick(const SecurityData& d, size_t i) {
    return {static_cast<uint32_t>(34200 + 3 * i),
            d.quote.fClose + 0.01f * static_cast<float>(i % 10), static_cast<uint32_t>(10 + i),
            static_cast<uint16_t>(i % 2)};
}

BarEntry GeneratedBar(const SecurityData& d, size_t i) {
    const float fOpen = d.quote.fClose + 0.1f * static_cast<float>(i);
    return {static_cast<uint32_t>(i + 1),         fOpen, fOpen + 0.2f, fOpen - 0.2f, fOpen + 0.1f,
            static_cast<uint32_t>(1000 * (i + 1))};
}

// The start value depends on k and j, so misplaced blocks show up: k = 2, j = 1 begins with 0x61
// and k = 4, j = 0 with 0x80. From j = 16 on a block equals one of the next k.
std::string SectionBlock(int k, size_t j) {
    const size_t nSize = k == 1 ? kSection80Size : kSection240Size;
    std::string block(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        block[i] = static_cast<char>((0x40 + 16 * static_cast<size_t>(k) + j + i) & 0xFF);
    return block;
}

std::string Snapshot(const SecurityData& d) {
    const QuoteFields& q = d.quote;
    RecordWriter w(kSnapshotSize);
    w.U32(kSDate, d.nDate);
    w.U32(kSTime, q.nTime);
    w.U32(kSItemNum, q.nItemNum);
    w.Float(kSClose, q.fClose);
    w.Float(kSOpen, q.fOpen);
    w.Float(kSHigh, q.fHigh);
    w.Float(kSLow, q.fLow);
    w.Float(kSNow, q.fNow);
    w.U32(kSValue32, q.nSnap32);
    w.U32(kSVol, q.nVol);
    w.Float(kSVolume, q.fVolume);
    w.Byte(kSByte52, q.abSnapBytes[0]);
    w.Byte(kSByte53, q.abSnapBytes[1]);
    w.U32(kSRestVol, q.nRestVol);
    w.U32(kSValue66, q.nSnap66);
    w.U32(kSValue74, q.nSnap74);
    w.U32(kSCJBS, d.nCJBS);
    w.Float(kSAverage, d.fAverage);
    w.Float(kSPHVolume, q.fPHVolume);
    w.Byte(kSByte118, q.abSnapBytes[2]);
    // Patches go last so that they win over the fields above. Each is cut at the record's end:
    // three bytes at 118 leave 120 - 118 = 2. An offset at or past the end yields an empty string,
    // which also keeps the subtraction from wrapping.
    for (const auto& [nAt, bytes] : d.snapshotPatches)
        w.Bytes(nAt, bytes.substr(0, nAt < kSnapshotSize ? kSnapshotSize - nAt : 0));
    return w.Data();
}

std::string FixedInfo(const SecurityData& d) {
    RecordWriter w(kFixedInfoSize);
    w.Int16(kFMarket, d.quote.key.nMarket);
    w.Text(kFCode, kQuoteCodeSize, d.quote.key.code);
    w.Text(kFName, kNameSize, d.name);
    w.Byte(kFDecimals, d.nDecimals);
    w.Float(kFUnit, d.fUnit);
    w.Byte(kFUnitFlag, d.nUnitFlag);
    w.Byte(kFFloatVolume, d.nFloatVolume);
    w.Byte(kFByte89, d.nByte89);
    w.Byte(kFByte94, d.nByte94);
    return w.Data();
}

// Copies out of the finished snapshot rather than from the fields, so patched bytes show up here
// too. A field's place follows from its range: Average, at 94 in the snapshot, falls in the range
// copied from 90 to 108 and so lands at 112.
std::string AttachBlock(const SecurityData& d) {
    const std::string s = Snapshot(d);
    RecordWriter w(kAttachBlockSize);
    w.Text(0, kNameSize, d.name);
    w.Byte(44, d.nDecimals);
    w.Byte(45, d.nFloatVolume);
    w.Bytes(55, s.substr(118, 1));
    w.Bytes(56, s.substr(0, 8));
    w.Bytes(64, s.substr(12, 24));
    w.Bytes(88, s.substr(36, 8));
    w.Bytes(96, s.substr(70, 12));
    w.Bytes(108, s.substr(90, 8));
    // These four bytes straddle two fields: the upper half of Vol (36..39) and the lower half of
    // Volume (40..43).
    w.Bytes(116, s.substr(38, 4));
    return w.Data();
}

std::string CombinedQuoteAnswer(const SecurityData& d) {
    std::string answer(8, '\0');
    answer[0] = d.bSnapshot ? 1 : 0;
    answer[1] = static_cast<char>(d.nSections80);
    for (size_t k = 0; k < 3; ++k)
        answer[2 + k] = static_cast<char>(d.anSections240[k]);
    // The count has a single byte, so it stops at 255 instead of wrapping.
    answer[5] = static_cast<char>(std::min<size_t>(d.quote.levels.size(), 0xFF));
    answer += FixedInfo(d);
    if (d.bSnapshot) answer += Snapshot(d);
    for (size_t j = 0; j < d.nSections80; ++j)
        answer += SectionBlock(1, j);
    // k is the section's count number, as SectionBlock expects it; the array starts at c2, hence k
    // - 2.
    for (int k = 2; k <= 4; ++k) {
        for (size_t j = 0; j < d.anSections240[k - 2]; ++j)
            answer += SectionBlock(k, j);
    }
    return answer + Levels(d);
}

std::string PageAllAnswer(const SecurityData& d, const std::string& request) {
    // Reads a little-endian number from the request. One too short to hold it gives 0, so a
    // truncated request falls back to the default tick count and to period 0.
    auto u16 = [&](size_t n) -> uint16_t {
        return n + 2 <= request.size()
                   ? static_cast<uint16_t>(static_cast<uint8_t>(request[n]) |
                                           static_cast<uint8_t>(request[n + 1]) << 8)
                   : 0;
    };
    std::string sections[12];
    sections[0] = Snapshot(d);
    for (size_t j = 0; j < d.nSections80; ++j)
        sections[1] += SectionBlock(1, j);
    for (int k = 2; k <= 4; ++k)
        for (size_t j = 0; j < d.anSections240[k - 2]; ++j)
            sections[k] += SectionBlock(k, j);
    sections[5] = Levels(d);
    sections[6] = "\x01\x02\x03\x04\x05\x06\x07\x08";
    const std::string minutes = MinuteAnswer(d, 0, false);
    // Asked for without the attach block, so what follows the head is minutes alone.
    sections[7] = minutes.substr(kMinuteHead);
    sections[8] = std::string(32, '\x68');
    const uint16_t nTicksWanted = u16(91) > 0 ? u16(91) : 30;
    const std::string ticks = TickAnswer(d, 0, 0, nTicksWanted, false);
    sections[9] = ticks.substr(kTickHead);
    const std::string bars = BarAnswer(d, u16(93));
    // BarAnswer always appends an attach block, so the count at 27 is needed to cut the bars out;
    // three bars take 108 bytes after the head.
    const size_t nBars = static_cast<uint8_t>(bars[27]) | static_cast<uint8_t>(bars[28]) << 8;
    sections[10] = bars.substr(kBarHead, nBars * kBarSize);
    sections[11] = std::string(28, '\x70');
    // The divisors that turn section lengths into counts. A 1 makes the count a byte length: the
    // snapshot counts as 120, while ten levels of 20 bytes count as 10.
    const size_t kItemSizes[12] = {1, 1, 1, 1, 1, 20, 1, 18, 16, 18, 36, 14};
    std::string answer = FixedInfo(d);
    // Extends the 88 bytes of fixed information with zeros; the twelve counts then fill 88..135
    // and the rest stays zero.
    answer.resize(252, '\0');
    for (int k = 0; k < 12; ++k) {
        const uint32_t nCount = static_cast<uint32_t>(sections[k].size() / kItemSizes[k]);
        for (int i = 0; i < 4; ++i)
            answer[88 + 4 * k + i] = static_cast<char>(nCount >> (8 * i));
    }
    for (const std::string& section : sections)
        answer += section;
    return answer;
}

std::string FieldMaskAnswer(uint32_t nLow, uint32_t nHigh,
                            const std::vector<FieldMaskItem>& items) {
    const uint32_t anWords[2] = {nLow, nHigh};
    // The number of set bits fixes the item size, which is the same for every item, so it must be
    // known before the record is sized.
    size_t nValues = 0;
    for (uint32_t nWord : anWords) {
        for (int nBit = 0; nBit < 32; ++nBit)
            nValues += (nWord >> nBit) & 1;
    }
    const size_t nItemSize = kFieldMaskItemHead + 4 * nValues;
    RecordWriter w(kFieldMaskHead + nItemSize * items.size());
    w.U32(0, nLow);
    w.U32(4, nHigh);
    w.U32(20, 1);
    w.U16(24, static_cast<uint16_t>(items.size()));
    size_t nAt = kFieldMaskHead;
    for (const FieldMaskItem& item : items) {
        w.Int16(nAt, item.key.nMarket);
        w.Text(nAt + 2, kQuoteCodeSize, item.key.code);
        if (item.pData != nullptr) w.Text(nAt + 24, kNameSize, item.pData->name);
        size_t nValue = nAt + kFieldMaskItemHead;
        for (int nWord = 0; nWord < 2; ++nWord) {
            for (int nBit = 0; nBit < 32; ++nBit) {
                if (((anWords[nWord] >> nBit) & 1) == 0) continue;
                // An unknown security keeps its zero values, but nValue still moves on, as the
                // slots exist for every item.
                if (item.pData != nullptr)
                    w.U32(nValue, kMaskValueMark | static_cast<uint32_t>(32 * nWord + nBit));
                nValue += 4;
            }
        }
        nAt += nItemSize;
    }
    return w.Data();
}

std::string MinuteAnswer(const SecurityData& d, uint32_t nDate, bool bAttach) {
    RecordWriter w(kMinuteHead + kMinuteSize * d.nMinutes + (bAttach ? kAttachBlockSize : 0));
    WriteKey(&w, d.quote.key);
    w.U32(24, nDate);
    w.Byte(28, bAttach ? 1 : 0);
    w.Float(29, d.quote.fClose);
    w.U16(33, d.nMinutes);
    for (size_t i = 0; i < d.nMinutes; ++i)
        WriteMinute(&w, kMinuteHead + kMinuteSize * i, GeneratedMinute(d, i));
    if (bAttach) w.Bytes(kMinuteHead + kMinuteSize * d.nMinutes, AttachBlock(d));
    return w.Data();
}

std::string BarAnswer(const SecurityData& d, uint16_t nPeriod) {
    RecordWriter w(kBarHead + kBarSize * d.nBars + kAttachBlockSize);
    WriteKey(&w, d.quote.key);
    w.U16(24, nPeriod);
    // The flag is fixed at 1 to match the attach block appended below without condition.
    w.Byte(26, 1);
    w.U16(27, d.nBars);
    for (size_t i = 0; i < d.nBars; ++i)
        WriteBar(&w, kBarHead + kBarSize * i, GeneratedBar(d, i));
    w.Bytes(kBarHead + kBarSize * d.nBars, AttachBlock(d));
    return w.Data();
}

std::string TickAnswer(const SecurityData& d, uint32_t nDate, uint32_t nStart, uint16_t nWanted,
                       bool bAttach) {
    size_t nBegin = 0, nEnd = 0;
    // Turns the request, which counts back from the newest tick, into a range counted from the
    // oldest: of 300 ticks, start 10 and 20 wanted give 270 up to but not including 290.
    TickWindow(d.nTicks, nStart, nWanted, &nBegin, &nEnd);
    TickList t;
    t.key = d.quote.key;
    t.nDate = nDate;
    t.nAttach = bAttach ? 1 : 0;
    t.nStart = nStart;
    // The total is the size of the window, not all the ticks the security has.
    t.nTotal = static_cast<uint32_t>(nEnd - nBegin);
    for (size_t i = nBegin; i < nEnd; ++i) {
        const TickEntry e = GeneratedTick(d, i);
        t.ticks.push_back({static_cast<int32_t>(e.nTime), e.fPrice, e.nVolume, 0, e.nFlag});
    }
    const std::string answer = TickListAnswer(t);
    return bAttach ? answer + AttachBlock(d) : answer;
}

std::string AfterHoursAnswer(const SecurityData& d) {
    constexpr size_t kHead = 38, kTrade = 18;
    constexpr int32_t kFirst = 15 * 3600 + 5 * 60, kLast = 15 * 3600 + 30 * 60;
    const std::string& code = d.quote.key.code;
    struct Trade {
        int32_t nSecond;
        uint32_t nVolume;
    };
    std::vector<Trade> trades;
    if (code.rfind("688", 0) == 0 || code.rfind("300", 0) == 0) {
        // An FNV-1a hash of the code seeds the draws, so the same code gives the same trades on
        // each call. The arithmetic is unsigned and may wrap.
        uint32_t nDraw = 2166136261u;
        for (char c : code)
            nDraw = (nDraw ^ static_cast<uint8_t>(c)) * 16777619u;
        for (int32_t nMinute = kFirst; nMinute <= kLast; nMinute += 60) {
            nDraw = nDraw * 1103515245u + 12345u;
            // The last minute gets one trade, so none falls after 15:30:00. The others get up to
            // three, 15 seconds apart, which keeps the times ascending within and across minutes.
            const int nCount = nMinute == kLast ? 1 : 1 + static_cast<int>((nDraw >> 16) % 3);
            for (int i = 0; i < nCount; ++i) {
                nDraw = nDraw * 1103515245u + 12345u;
                // Volumes run from 200 to 2100 in steps of 100, so none is zero.
                trades.push_back({nMinute + 15 * i, 200 + 100 * ((nDraw >> 16) % 20)});
            }
        }
    }
    RecordWriter w(kHead + kTrade * trades.size());
    WriteKey(&w, d.quote.key);
    w.U16(36, static_cast<uint16_t>(trades.size()));
    for (size_t i = 0; i < trades.size(); ++i) {
        const size_t nAt = kHead + kTrade * i;
        w.U32(nAt, static_cast<uint32_t>(trades[i].nSecond));
        w.Float(nAt + 4, d.quote.fClose);
        w.U32(nAt + 8, trades[i].nVolume);
        w.U16(nAt + 16, 5);
    }
    return w.Data();
}

std::string QuoteRefreshAnswer(const SecurityData& d) {
    return QuoteRecord(d.quote);
}

void MergeQuote(const QuoteFields& pushed, SecurityData* pData) {
    QuoteFields& q = pData->quote;
    const float fKeptNow = q.fNow;
    // The kept levels, key and Now are copied before the assignment below overwrites them. The
    // number of kept levels stays: surplus pushed levels are dropped, and kept ones without a
    // pushed partner remain.
    std::vector<std::string> levels = q.levels;
    for (size_t i = 0; i < levels.size() && i < pushed.levels.size(); ++i)
        levels[i] = pushed.levels[i];
    const SecurityKey key = q.key;
    q = pushed;
    q.key = key;
    q.levels = levels;
    // Written as a negated comparison so that a NaN also keeps the old Now.
    if (!(pushed.fNow > kNowFloor)) q.fNow = fKeptNow;
}

std::string Malform(const std::string& record, long nLength,
                    const std::vector<std::pair<size_t, std::string>>& patches) {
    std::string out = record;
    // Resizing comes before the patches, so these can also write into the zero padding.
    if (nLength >= 0) out.resize(static_cast<size_t>(nLength), '\0');
    for (const auto& [nAt, bytes] : patches) {
        // Skipping here keeps out.size() - nAt below from wrapping. The replaced and inserted
        // lengths are equal, so a patch never changes the record's length.
        if (nAt >= out.size()) continue;
        out.replace(nAt, std::min(bytes.size(), out.size() - nAt), bytes, 0,
                    std::min(bytes.size(), out.size() - nAt));
    }
    return out;
}

}  // namespace peer
