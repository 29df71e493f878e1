// The ex-rights request and answer (function 4638) as a quote server takes
// and writes them, from the request and answer tables alone (never from
// the interface's ex-rights list), so that a layout fault there is not
// mirrored here. Little-endian, no padding.
//
// Request, 40 bytes: 0 function, 2 market (16), 4 code (UTF-8, NUL-padded,
// at most 21 bytes), 26..39 zero.
// Answer: 0 market (signed 16), 2 code (NUL-terminated within bytes 2-37),
// 38 record count (signed 32), 42..49 zero, 50 the records of 29 bytes:
// 0 date YYYYMMDD (signed 32), 4 kind (byte; 1 an ex-rights event), 5 cash
// dividend, 9 rights-issue price, 13 bonus and transferred shares, 17
// rights issue (floats, per 10 shares), 21..28 zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteRecord.h"

namespace peer {

constexpr uint16_t kExRightsFunction = 4638;
constexpr size_t kExRightsRequestSize = 40;
constexpr size_t kExRightsCodeAt = 2;
constexpr size_t kExRightsCodeField = 36;  // bytes 2-37
constexpr size_t kExRightsCountAt = 38;
constexpr size_t kExRightsRecordsAt = 50;
constexpr size_t kExRightsRecordSize = 29;
constexpr size_t kExRightsKindAt = 4;

struct ExRightsRecord {
    int32_t nDate = 0;
    uint8_t nKind = 1;
    float fDividend = 0;
    float fPrice = 0;
    float fBonus = 0;
    float fRights = 0;
};

// The security a 4638 request names; false for another request.
bool ReadExRightsRequest(const std::string& request, SecurityKey* pKey);
// The answer with the records in the order given.
std::string ExRightsAnswer(const SecurityKey& key, const std::vector<ExRightsRecord>& records);

}  // namespace peer
