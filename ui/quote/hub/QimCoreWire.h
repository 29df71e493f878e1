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

// Widths of the code and name fields of the quote answers.
constexpr size_t kHubCodeBytes = 22;
constexpr size_t kHubNameBytes = 44;

// Little-endian 16 bits at nAt of a record long enough to hold them.
void HubPutU16(std::string* pRecord, size_t nAt, uint16_t nValue);
// A code into its 22-byte field: at most 21 bytes, so that a zero ends it.
void HubPutCode(std::string* pRecord, size_t nAt, std::string_view code);
// The text of a field of nWidth bytes at nAt, up to its first zero byte or
// its width, decoded from GB18030 (a character cut at the field's end is
// dropped); empty when the field does not lie wholly within the body.
std::string HubFieldText(std::span<const uint8_t> body, size_t nAt, size_t nWidth);
// The value with nDecimals decimals, as "%.Nf" writes it; a negative count
// writes none.
std::string HubPriceText(double fValue, int32_t nDecimals);
// The same appended to *pOut (nothing when it does not fit 512 bytes).
void HubAppendFixed(std::string* pOut, double fValue, int32_t nDecimals);
// Appends the text as a JSON string: quotes around it, the quotation mark,
// the backslash and control characters escaped, every other byte as it is.
void HubAppendJsonString(std::string* pOut, std::string_view text);
