// Field readers for the records the host writes into the engine's answer
// buffers. Records are packed byte layouts of the host, so fields are read
// by copy at their byte offsets (never through a cast pointer), and texts
// are read within their record with a terminator forced: a record is outside
// input and may hold anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T>
inline T FmlRecordField(const void* pRecord, size_t nOffset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(pRecord) + nOffset, sizeof(T));
    return value;
}

inline float FmlRecordFloat(const void* pRecord, size_t nOffset) {
    return FmlRecordField<float>(pRecord, nOffset);
}
inline double FmlRecordDouble(const void* pRecord, size_t nOffset) {
    return FmlRecordField<double>(pRecord, nOffset);
}
inline int32_t FmlRecordInt32(const void* pRecord, size_t nOffset) {
    return FmlRecordField<int32_t>(pRecord, nOffset);
}
inline uint32_t FmlRecordUInt32(const void* pRecord, size_t nOffset) {
    return FmlRecordField<uint32_t>(pRecord, nOffset);
}
inline int16_t FmlRecordInt16(const void* pRecord, size_t nOffset) {
    return FmlRecordField<int16_t>(pRecord, nOffset);
}
inline uint8_t FmlRecordByte(const void* pRecord, size_t nOffset) {
    return static_cast<const uint8_t*>(pRecord)[nOffset];
}

// Copies the text of at most nFieldBytes bytes at nOffset of a record of
// nRecordBytes into pszOut (nOutBytes, at least 1): it stops at the field's
// first zero byte, the field's end, the record's end or the output's room
// (never within a double-byte character), and always ends pszOut with a zero
// byte. Returns the bytes copied.
size_t FmlRecordText(const void* pRecord, size_t nRecordBytes, size_t nOffset, size_t nFieldBytes,
                     char* pszOut, size_t nOutBytes);

// Byte layouts of the host records, kind by kind (offsets in bytes).

// Kinds 90 and 91: account and contract records.
// The contract record (kind 91) of the current security.
constexpr size_t kFmlContractBytes = 88;
constexpr size_t kFmlContractFeeRate = 0;     // float
constexpr size_t kFmlContractMarginRate = 4;  // float
constexpr size_t kFmlContractMarket = 8;      // int16
constexpr size_t kFmlContractCode = 10;       // trading code, text to the record's end
// The account record (kind 90) of a trading code, fields packed.
constexpr size_t kFmlAccountBytes = 220;
constexpr size_t kFmlAccountBuyPosition = 0;         // int64
constexpr size_t kFmlAccountBuyAvgPrice = 8;         // float
constexpr size_t kFmlAccountBuyProfit = 12;          // double
constexpr size_t kFmlAccountSellPosition = 20;       // int64
constexpr size_t kFmlAccountSellAvgPrice = 28;       // float
constexpr size_t kFmlAccountSellProfit = 32;         // double
constexpr size_t kFmlAccountTodayBuy = 40;           // int64
constexpr size_t kFmlAccountTodaySell = 48;          // int64
constexpr size_t kFmlAccountTotalAvgPrice = 56;      // float
constexpr size_t kFmlAccountTotalPosition = 60;      // int64
constexpr size_t kFmlAccountAvailablePosition = 68;  // int64
constexpr size_t kFmlAccountFreeMoney = 76;          // double
constexpr size_t kFmlAccountEquity = 84;             // double
constexpr size_t kFmlAccountPreviousEquity = 92;     // double
constexpr size_t kFmlAccountProfitLoss = 100;        // double
constexpr size_t kFmlAccountMargin = 108;            // double
constexpr size_t kFmlAccountClosedProfit = 116;      // double

// Kind 120: extended security information (the engine's buffer is 200
// bytes). Texts are read within their fields.
constexpr size_t kFmlExtInfoBytes = 200;
constexpr size_t kFmlExtInfoPriceDecimals = 31;  // int16; 3: prices in thousandths
constexpr size_t kFmlExtIndustryCode = 49;       // decimal text
constexpr size_t kFmlExtIndustryCodeChars = 11;
constexpr size_t kFmlExtPeRatio = 60;  // float
constexpr size_t kFmlExtIndustryName = 81;
constexpr size_t kFmlExtIndustryNameChars = 20;
constexpr size_t kFmlExtIndustryNumber = 151;  // int32: the industry code's last three digits
constexpr size_t kFmlExtRegionName = 155;
constexpr size_t kFmlExtRegionNameChars = 21;
constexpr size_t kFmlExtUnderlyingMarket = 176;  // int16
constexpr size_t kFmlExtUnderlyingCode = 178;
constexpr size_t kFmlExtUnderlyingCodeChars = 22;

// Kind 122: quote date and time.
constexpr size_t kFmlQuoteDateBytes = 256;
constexpr size_t kFmlQuoteDateNotToday = 0;      // byte, non-zero: the quote date is not today
constexpr size_t kFmlQuoteDateTime = 84;         // int64, HHMMSS
constexpr size_t kFmlQuoteDateAsNotToday = 111;  // byte, non-zero: FROMOPEN reads the day as past

// Kinds 102, 103, 104, 105, 130, 163: quote, capital and security records.

// Kind 102, quote statistics (floats).
constexpr size_t kFmlStatsBytes = 208;
constexpr size_t kFmlStatsRiseSpeed = 141;
constexpr size_t kFmlStatsPriceBefore = 145;
constexpr size_t kFmlStatsAveragePrice = 149;

// Kind 103, capital by date: per date the total and the circulating capital
// as floats; the extra argument points to the dates (int32 yyyymmdd).
constexpr size_t kFmlCapitalBytes = 2 * sizeof(float);

// Kind 104, the current quote (its buffer is kFmlQuoteBytes).
constexpr size_t kFmlQuoteTicks = 0;  // uint16
constexpr size_t kFmlQuotePrevClose = 2;
constexpr size_t kFmlQuoteOpen = 6;
constexpr size_t kFmlQuoteHigh = 10;
constexpr size_t kFmlQuoteLow = 14;
constexpr size_t kFmlQuotePrice = 18;
constexpr size_t kFmlQuoteTotalVolume = 22;  // uint32
constexpr size_t kFmlQuoteVolume = 26;       // uint32
constexpr size_t kFmlQuoteAmount = 30;
constexpr size_t kFmlQuoteInnerVolume = 34;  // uint32
constexpr size_t kFmlQuoteOuterVolume = 38;  // uint32
constexpr size_t kFmlQuoteTickChange = 42;
constexpr size_t kFmlQuoteLastSide = 46;   // byte, 0 for an active buy
constexpr size_t kFmlQuoteBidPrice = 55;   // of an index: advancing issues (int32)
constexpr size_t kFmlQuoteAdvancing = 55;  // int32, an index's
constexpr size_t kFmlQuoteDeclining = 59;  // int32, an index's
constexpr size_t kFmlQuoteBidVolume = 67;  // uint32
constexpr size_t kFmlQuoteAskPrice = 79;
constexpr size_t kFmlQuoteAskVolume = 91;  // uint32

// Kind 105, security information (kFmlSecurityInfoBytes): the short name at
// byte 0, then fields; floats unless marked.
constexpr size_t kFmlInfoName = 0;
constexpr size_t kFmlInfoNameByte7 = 6;      // 'P' marks a put option
constexpr size_t kFmlInfoMinuteVolume = 11;  // int32, average per minute over five days
constexpr size_t kFmlInfoCsi300 = 37;        // int8
constexpr size_t kFmlInfoConvertibles = 38;  // int8
constexpr size_t kFmlInfoMarginTarget = 39;  // int8
constexpr size_t kFmlInfoHkFundFlow = 41;    // uint8
constexpr size_t kFmlInfoMultiplier = 42;    // int16
constexpr size_t kFmlInfoPriceStep = 44;
constexpr size_t kFmlInfoCirculating = 49;
constexpr size_t kFmlInfoTotalCapital = 61;
constexpr size_t kFmlInfoExRights = 65;  // int8
constexpr size_t kFmlInfoProfitGrowth = 69;
constexpr size_t kFmlInfoRevenueGrowth = 73;
constexpr size_t kFmlInfoBShares = 77;
constexpr size_t kFmlInfoHShares = 81;
constexpr size_t kFmlInfoTotalAssets = 89;
constexpr size_t kFmlInfoExerciseRatio = 101;
constexpr size_t kFmlInfoShareholders = 105;
constexpr size_t kFmlInfoCurrentLiabilities = 109;
constexpr size_t kFmlInfoMinority = 113;
constexpr size_t kFmlInfoCapitalReserve = 117;
constexpr size_t kFmlInfoNetAssets = 121;
constexpr size_t kFmlInfoRevenue = 125;  // then 10 more, 4 bytes apart, to net profit
constexpr size_t kFmlInfoInventory = 153;
constexpr size_t kFmlInfoNetProfit = 165;
constexpr size_t kFmlInfoUndistributed = 169;
constexpr size_t kFmlInfoAdjustedNetAssets = 173;
constexpr size_t kFmlInfoRemainingDays = 177;
constexpr size_t kFmlInfoUndistributedPerShare = 181;
constexpr size_t kFmlInfoYearEarnings = 185;
constexpr size_t kFmlInfoReservePerShare = 189;
constexpr size_t kFmlInfoNetAssetsPerShare = 193;
constexpr size_t kFmlInfoEquityRatio = 197;

// Kind 130, security data: minutes of trading elapsed today (int16).
constexpr size_t kFmlDataBytes = 16;
constexpr size_t kFmlDataMinutes = 0;

// Kind 163, beta: one float.
constexpr size_t kFmlBetaBytes = 408;
constexpr size_t kFmlBetaValue = 91;

// Kinds 31, 171, 172: level-2 and financial records.

// Kind 31, one day of level-2 statistics: 46 fields of 4 bytes, field 0 the
// date (int32 yyyymmdd), the others floats.
constexpr int kFmlLevel2Fields = 46;
constexpr size_t kFmlLevel2Bytes = kFmlLevel2Fields * 4;

// Kind 171, a professional financial series: records of 12 bytes, oldest
// first.
constexpr size_t kFmlFinSeriesBytes = 12;
constexpr size_t kFmlFinSeriesDate = 0;  // int32 yyyymmdd
constexpr size_t kFmlFinSeriesValue = 8;

// Kind 172, one professional financial value: a float at byte 0.
constexpr size_t kFmlFinValueBytes = 255;
