// The company-information answers as a quote server writes them, from the
// record tables alone (never from the interface's readers). Little-endian,
// texts GB18030, NUL-padded within their fields.
//
// Title index (4611): 0 the number of titles (i16), then per title a
// 100-byte record: 0 title (12), 12 file path (80), 92 offset of the
// chapter in the file (i32), 96 its length (i32).
//
// Chapter text (4612): 0 market (i16), 2 code (8, NUL-terminated), 10 text
// length (i16), 12 the text's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

constexpr uint16_t kF10TitleFunction = 4611;
constexpr uint16_t kF10TextFunction = 4612;
constexpr size_t kF10TitleRecord = 100;
constexpr size_t kF10TitleWidth = 12;
constexpr size_t kF10PathWidth = 80;
constexpr size_t kF10CodeWidth = 8;
constexpr size_t kF10TextAt = 12;

struct F10Title {
    std::string titleGb;  // GB18030 bytes, cut to the field
    std::string path;
    int32_t nOffset = 0;
    int32_t nLength = 0;
};

// The records of titles under the count written as nCount.
std::string F10TitleAnswer(int16_t nCount, const std::vector<F10Title>& titles);
// The text bytes under the length written as nLength.
std::string F10TextAnswer(int16_t nMarket, const std::string& code, int16_t nLength,
                          const std::string& textGb);

// The requests as the tables give them: 4611 is 14 bytes (function,
// market, code 4 (8)), 4612 104 (the same, path 12 (80), offset 92,
// length 96, which 100).
struct F10Request {
    uint16_t nFunction = 0;
    int16_t nMarket = 0;
    std::string code;
    std::string path;
    int32_t nOffset = 0;
    int32_t nLength = 0;
};
// False for a body of neither size or another function.
bool ReadF10Request(const std::string& body, F10Request* pRequest);

}  // namespace peer
