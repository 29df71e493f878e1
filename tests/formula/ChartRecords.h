// What the candlestick chart answers about its own security (600000 of
// market 1) besides its bars: the quote statistics, quote, security and
// extended information and quote date records, and capital by date. Shared
// by the built-in formula runs and their benchmark, each serving them
// through its own host callback.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"

namespace chart {

constexpr float kCirculating = 8e8f;  // shares
constexpr float kTotal = 1.2e9f;

struct Record {
    int nKind;
    std::vector<uint8_t> bytes;
};

template <typename T>
void PutAt(std::vector<uint8_t>& bytes, size_t nOffset, T value) {
    std::memcpy(bytes.data() + nOffset, &value, sizeof(value));
}

// The single records of the chart, given its last bar and the close before.
inline std::vector<Record> Records(const tag_BarRecord& last, float fPrevClose) {
    std::vector<Record> records;
    auto add = [&records](int nKind, size_t nBytes) -> std::vector<uint8_t>& {
        records.push_back({nKind, std::vector<uint8_t>(nBytes, 0)});
        return records.back().bytes;
    };
    std::vector<uint8_t>& stats = add(kFmlHostQuoteStats, kFmlStatsBytes);
    PutAt<float>(stats, kFmlStatsAveragePrice, last.fClose);
    std::vector<uint8_t>& quote = add(kFmlHostQuote, kFmlQuoteBytes);
    PutAt<float>(quote, kFmlQuotePrevClose, fPrevClose);
    PutAt<float>(quote, kFmlQuoteOpen, last.fOpen);
    PutAt<float>(quote, kFmlQuoteHigh, last.fHigh);
    PutAt<float>(quote, kFmlQuoteLow, last.fLow);
    PutAt<float>(quote, kFmlQuotePrice, last.fClose);
    PutAt<uint32_t>(quote, kFmlQuoteTotalVolume, static_cast<uint32_t>(last.fVolume));
    PutAt<uint32_t>(quote, kFmlQuoteVolume, 100);
    PutAt<float>(quote, kFmlQuoteAmount, last.fAmount);
    PutAt<uint32_t>(quote, kFmlQuoteInnerVolume, static_cast<uint32_t>(last.fVolume / 2));
    PutAt<uint32_t>(quote, kFmlQuoteOuterVolume, static_cast<uint32_t>(last.fVolume / 2));
    PutAt<float>(quote, kFmlQuoteBidPrice, last.fClose - 0.01f);
    PutAt<uint32_t>(quote, kFmlQuoteBidVolume, 500);
    PutAt<float>(quote, kFmlQuoteAskPrice, last.fClose + 0.01f);
    PutAt<uint32_t>(quote, kFmlQuoteAskVolume, 700);
    std::vector<uint8_t>& info = add(kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
    std::memcpy(info.data() + kFmlInfoName, "PUFA", 4);
    const int16_t anSessions[] = {570, 690, 780, 900, 900, 900, 900, 900};
    std::memcpy(info.data() + kFmlSessionTableOffset, anSessions, sizeof(anSessions));
    PutAt<float>(info, kFmlInfoCirculating, kCirculating);
    PutAt<float>(info, kFmlInfoTotalCapital, kTotal);
    std::vector<uint8_t>& ext = add(kFmlHostExtInfo, kFmlExtInfoBytes);
    std::memcpy(ext.data() + 8, "PUFA", 4);
    PutAt<int16_t>(ext, kFmlExtInfoPriceDecimals, 2);
    PutAt<float>(ext, kFmlExtPeRatio, 6.5f);
    std::memcpy(ext.data() + kFmlExtIndustryName, "Banks", 5);
    PutAt<int32_t>(ext, kFmlExtIndustryNumber, 480);
    add(kFmlHostQuoteDate, kFmlQuoteDateBytes);
    return records;
}

}  // namespace chart
