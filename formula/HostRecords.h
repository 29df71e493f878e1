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

// Kind 120: extended security information.
constexpr size_t kFmlExtInfoBytes = 200;
constexpr size_t kFmlExtInfoPriceDecimals = 31;  // int16; 3: prices in thousandths

// Kind 122: quote date and time.
constexpr size_t kFmlQuoteDateBytes = 256;
constexpr size_t kFmlQuoteDateNotToday = 0;      // byte, non-zero: the quote date is not today
constexpr size_t kFmlQuoteDateTime = 84;         // int64, HHMMSS
constexpr size_t kFmlQuoteDateAsNotToday = 111;  // byte, non-zero: FROMOPEN reads the day as past

// Kinds 102, 103, 104, 105, 130, 163: quote, capital and security records.

// Kinds 31, 171, 172: level-2 and financial records.
