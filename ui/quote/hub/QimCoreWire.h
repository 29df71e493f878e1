// The small wire and text helpers the hub's two quote fetches share: fields
// put into request records, text fields read from answers within their
// widths, prices written with a security's decimals and texts written as
// JSON strings.
//
// Stateless: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/quote/MmpInfo.h"

// Widths of the code and name fields of the quote answers.
constexpr size_t kHubCodeBytes = 22;
constexpr size_t kHubNameBytes = 44;

// Little-endian 16 bits at nAt of a record long enough to hold them.
void HubPutU16(std::string* pRecord, size_t nAt, uint16_t nValue);
// Little-endian 32 bits at nAt of a record long enough to hold them.
void HubPutU32(std::string* pRecord, size_t nAt, uint32_t nValue);
// A code into its 22-byte field: at most 21 bytes, so that a zero ends it.
void HubPutCode(std::string* pRecord, size_t nAt, std::string_view code);
// The text of a field of nWidth bytes at nAt, up to its first zero byte or
// its width, decoded from GB18030 (a character cut at the field's end is
// dropped); empty when the field does not lie wholly within the body. The
// text is at most HubFieldTextBound(nWidth) bytes long.
std::string HubFieldText(std::span<const uint8_t> body, size_t nAt, size_t nWidth);
// The longest UTF-8 text a field of nWidth GB18030 bytes decodes to: every
// two-byte character becomes three bytes at most, a four-byte one four, a
// single byte (ASCII) one. A 22-byte code can read as 33 bytes.
constexpr size_t HubFieldTextBound(size_t nWidth) {
    return nWidth / 2 * 3 + nWidth % 2;
}
// Whether the 22-byte code field at nAt lies wholly within the body and
// holds a zero byte (the answers' headers are trusted only then).
bool HubCodeFieldEnds(std::span<const uint8_t> body, size_t nAt);
// The decimals a price is written with when a count comes from an answer
// ("XSFLAG"): the count when it lies within 0 to 5, else 2. The count never
// becomes part of a format text; it is only ever a precision.
constexpr int32_t kHubDefaultDecimals = 2;
constexpr int32_t kHubMaxDecimals = 5;
constexpr int32_t HubDecimals(int64_t nDecimals) {
    return nDecimals >= 0 && nDecimals <= kHubMaxDecimals ? static_cast<int32_t>(nDecimals)
                                                          : kHubDefaultDecimals;
}
// The value with nDecimals decimals, as "%.*f" writes it with nDecimals as
// the precision; a negative count writes none.
std::string HubPriceText(double fValue, int32_t nDecimals);
// The same appended to *pOut (nothing when it does not fit 512 bytes).
void HubAppendFixed(std::string* pOut, double fValue, int32_t nDecimals);
// Appends the text as a JSON string: quotes around it, the quotation mark,
// the backslash and control characters escaped, every other byte as it is.
void HubAppendJsonString(std::string* pOut, std::string_view text);

// --- The field-mask quote request (function 4651) ---------------------------
// Record: function 0, mask 2 (64 bits, little-endian), count 22, keys
// of 24 bytes from 24 (market 2, code 22). Answer: mask 0 (low) and 4
// (high), count 24, rows from 26 of a 68-byte head (market 0, code 2, name
// 24 (44)) and the mask's values.
constexpr uint16_t kHubMaskFunction = 4651;
constexpr size_t kHubMaskRequestHead = 24;
constexpr size_t kHubMaskKeySize = 24;
constexpr size_t kHubMaskAnswerCountAt = 24;
constexpr size_t kHubMaskAnswerRowsAt = 26;
constexpr size_t kHubMaskRowHead = 68;
constexpr size_t kHubMaskRowCodeAt = 2;
constexpr size_t kHubMaskRowNameAt = 24;

// One security of a field-mask request; a negative market goes out as -1.
struct HubMaskKey {
    int32_t nMarket = 0;
    std::string code;
};

// The request record of keys[nFirst, nFirst + nCount) under the mask:
// 24 + 24 x nCount bytes. A mask of the low word alone writes zeros above it.
std::string HubMaskRequest(uint64_t nMask, const std::vector<HubMaskKey>& keys, size_t nFirst,
                           size_t nCount);

// --- The bid/ask snapshot (function 4650) ------------------------------------
// Request, 42 bytes: function 0, market 2, code 4 (22), the value 1 at 26,
// levels wanted at 31. Answer: presence bytes 0 (quote block) 1 (80-byte
// block) 2..4 (240-byte blocks), level count 5 (signed 8), market 8, code
// 10 (22), name 32 (44), decimals 76 (signed 8); the quote block at 96
// (previous close 108, latest 124) when byte 0 says so, the other blocks
// after it, then the 20-byte levels.
constexpr uint16_t kHubMmpFunction = 4650;
constexpr size_t kHubMmpRequestSize = 42;
// The fixed part of an answer: through the decimals byte, and through the
// latest price when the quote block is announced.
constexpr size_t kHubMmpFixedSize = 77;
constexpr size_t kHubMmpQuoteFixedSize = 128;

// The market field a quote request goes out with: market 71 as 31 when
// the Hong Kong level-2 quotes are on and the setting bbrkfflag is off;
// every other market as given.
int32_t HubSentMarket(int32_t nMarket, bool bGgL2, bool bBrkf);

// The request with the market field as given (the caller maps the market)
// and the code cut to 21 bytes.
std::string HubMmpRequest(int32_t nMarketField, std::string_view code, int32_t nLevels);

// An answer read field by field; fields past the end read as 0.
struct HubMmpAnswer {
    // The fixed part lies wholly in the body and the code field holds a
    // zero byte; a reader that needs the header trusts nothing else.
    bool bWhole = false;
    bool bPrices = false;  // byte 0
    int32_t nMarket = 0;
    std::string code;
    std::string name;
    int32_t nDecimals = 0;  // the signed byte as sent
    float fClose = 0;       // 0 without the quote block
    float fNow = 0;
    size_t nLevelsAt = 0;
    // The announced levels that lie wholly in the body, best first; a
    // negative count takes none.
    std::vector<MmpInfo> levels;
};
HubMmpAnswer HubReadMmpAnswer(std::span<const uint8_t> body);
// Whether a bid/ask list is cut to its best level: Hong Kong securities
// ("HKGG", "HKQZ") without Hong Kong level-2 quotes outside market 43, and
// "MGGG" on market 74 with level-2 quotes; never for the broker "BRKF".
bool HubMmpOneLevelOnly(std::string_view breed, int32_t nMarket, bool bGgL2, bool bL2,
                        std::string_view broker);
