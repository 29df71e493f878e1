/*
 * Reads the security out of an ex-rights request and builds the answer for a security and its
 * records. Both work by byte offsets, and the answer starts zero-filled, so fields that are not
 * written go out as zeros.
 */
#include "tests/peers/common/ExRightsAnswers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace peer {
namespace {

constexpr size_t kRequestCodeAt = 4;
constexpr size_t kRequestCodeField = 22;

void Put32(std::string* p, size_t nAt, uint32_t n) {
    for (size_t i = 0; i < 4; ++i)
        (*p)[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

}  // namespace

bool ReadExRightsRequest(const std::string& request, SecurityKey* pKey) {
    // Only the 26 bytes up to the end of the code field are required, not the full 40.
    if (request.size() < kRequestCodeAt + kRequestCodeField) return false;
    const auto U8 = [&request](size_t n) { return static_cast<uint8_t>(request[n]); };
    if ((U8(0) | U8(1) << 8) != kExRightsFunction) return false;
    pKey->nMarket = static_cast<int16_t>(U8(2) | U8(3) << 8);
    const std::string field = request.substr(kRequestCodeAt, kRequestCodeField);
    // Without a NUL, find gives npos and the code is all 22 bytes.
    pKey->code = field.substr(0, field.find('\0'));
    return true;
}

std::string ExRightsAnswer(const SecurityKey& key, const std::vector<ExRightsRecord>& records) {
    std::string body(kExRightsRecordsAt + kExRightsRecordSize * records.size(), '\0');
    // The unsigned cast keeps the two's-complement bits, so market -1 is written as FF FF.
    body[0] = static_cast<char>(static_cast<uint16_t>(key.nMarket) & 0xFF);
    body[1] = static_cast<char>(static_cast<uint16_t>(key.nMarket) >> 8);
    // Copies at most 35 bytes, so the field keeps a closing NUL.
    std::memcpy(body.data() + kExRightsCodeAt, key.code.data(),
                std::min(key.code.size(), kExRightsCodeField - 1));
    Put32(&body, kExRightsCountAt, static_cast<uint32_t>(records.size()));
    for (size_t k = 0; k < records.size(); ++k) {
        const ExRightsRecord& r = records[k];
        // Record 2 starts at 50 + 29 * 2 = 108.
        const size_t at = kExRightsRecordsAt + kExRightsRecordSize * k;
        Put32(&body, at, static_cast<uint32_t>(r.nDate));
        body[at + kExRightsKindAt] = static_cast<char>(r.nKind);
        // The kind takes one byte, so the floats sit unaligned and are written bytewise from their
        // bits: 1.0 goes out as 00 00 80 3F.
        Put32(&body, at + 5, std::bit_cast<uint32_t>(r.fDividend));
        Put32(&body, at + 9, std::bit_cast<uint32_t>(r.fPrice));
        Put32(&body, at + 13, std::bit_cast<uint32_t>(r.fBonus));
        Put32(&body, at + 17, std::bit_cast<uint32_t>(r.fRights));
    }
    return body;
}

}  // namespace peer
