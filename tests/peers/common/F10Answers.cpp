/*
 * Builds the title index and chapter text answers and parses the requests for them, all by fixed
 * byte offsets. The builders fill zeroed strings, so short texts come out NUL-padded, and they
 * write the count and length they are given without comparing them with the data.
 */
#include "tests/peers/common/F10Answers.h"

#include <algorithm>
#include <cstring>

namespace peer {

namespace {

void Put16(std::string* p, size_t nAt, uint16_t n) {
    (*p)[nAt] = static_cast<char>(n & 0xFF);
    (*p)[nAt + 1] = static_cast<char>(n >> 8);
}

void Put32(std::string* p, size_t nAt, int32_t n) {
    // Shifting the unsigned value keeps the bits of a negative number.
    const auto u = static_cast<uint32_t>(n);
    for (size_t i = 0; i < 4; ++i)
        (*p)[nAt + i] = static_cast<char>(u >> (8 * i) & 0xFF);
}

uint32_t Get32(const std::string& b, size_t nAt) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i)
        u |= uint32_t{static_cast<uint8_t>(b[nAt + i])} << (8 * i);
    return u;
}

// The text up to its first zero within the field.
std::string Field(const std::string& b, size_t nAt, size_t nWidth) {
    const std::string f = b.substr(nAt, nWidth);
    return f.substr(0, f.find('\0'));
}

}  // namespace

std::string F10TitleAnswer(int16_t nCount, const std::vector<F10Title>& titles) {
    std::string b(2 + kF10TitleRecord * titles.size(), '\0');
    // nCount may differ from titles.size(), which alone decides how many records follow.
    Put16(&b, 0, static_cast<uint16_t>(nCount));
    for (size_t k = 0; k < titles.size(); ++k) {
        // Title 1 starts at 102, so its offset field is at 194 and its length at 198.
        const size_t at = 2 + kF10TitleRecord * k;
        const F10Title& t = titles[k];
        // At most 11 bytes of title and 79 of path are copied, which leaves a NUL at the end of
        // each field.
        std::memcpy(&b[at], t.titleGb.data(), std::min(t.titleGb.size(), kF10TitleWidth - 1));
        std::memcpy(&b[at + 12], t.path.data(), std::min(t.path.size(), kF10PathWidth - 1));
        Put32(&b, at + 92, t.nOffset);
        Put32(&b, at + 96, t.nLength);
    }
    return b;
}

std::string F10TextAnswer(int16_t nMarket, const std::string& code, int16_t nLength,
                          const std::string& textGb) {
    std::string b(kF10TextAt, '\0');
    Put16(&b, 0, static_cast<uint16_t>(nMarket));
    std::memcpy(&b[2], code.data(), std::min(code.size(), kF10CodeWidth - 1));
    Put16(&b, 10, static_cast<uint16_t>(nLength));
    return b + textGb;
}

bool ReadF10Request(const std::string& body, F10Request* pRequest) {
    // Checking the size first keeps the fixed offsets below in bounds; the last read ends at byte
    // 100 of 104.
    if (body.size() != 14 && body.size() != 104) return false;
    F10Request r;
    r.nFunction =
        static_cast<uint16_t>(static_cast<uint8_t>(body[0]) | static_cast<uint8_t>(body[1]) << 8);
    // Function and size have to match as a pair: 4611 in a 104-byte body is refused.
    if (!(r.nFunction == kF10TitleFunction && body.size() == 14) &&
        !(r.nFunction == kF10TextFunction && body.size() == 104))
        return false;
    r.nMarket =
        static_cast<int16_t>(static_cast<uint8_t>(body[2]) | static_cast<uint8_t>(body[3]) << 8);
    r.code = Field(body, 4, 8);
    // For a title request the path stays empty, and offset and length stay 0.
    if (r.nFunction == kF10TextFunction) {
        r.path = Field(body, 12, kF10PathWidth);
        r.nOffset = static_cast<int32_t>(Get32(body, 92));
        r.nLength = static_cast<int32_t>(Get32(body, 96));
    }
    *pRequest = r;
    // The caller's request is written only on success; a refused body leaves it unchanged.
    return true;
}

}  // namespace peer
