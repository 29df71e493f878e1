// Readers of the peers' tests for records written by the peers: values read
// back at table offsets by code of the tests' own, so that a fault of the
// peers' writers is not mirrored by their tests. Also the writers of the
// quote requests the tests send.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testbytes {

inline uint32_t U32At(const std::string& s, size_t n) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s.at(n))) |
           static_cast<uint32_t>(static_cast<uint8_t>(s.at(n + 1))) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s.at(n + 2))) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s.at(n + 3))) << 24;
}

inline uint16_t U16At(const std::string& s, size_t n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s.at(n)) | static_cast<uint8_t>(s.at(n + 1))
                                                                     << 8);
}

inline float FloatAt(const std::string& s, size_t n) {
    const uint32_t u = U32At(s, n);
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

inline uint8_t ByteAt(const std::string& s, size_t n) {
    return static_cast<uint8_t>(s.at(n));
}

// A NUL-terminated text of nWidth bytes (the text up to its NUL).
inline std::string TextAt(const std::string& s, size_t n, size_t nWidth) {
    const std::string field = s.substr(n, nWidth);
    return field.substr(0, field.find('\0'));
}

inline void PutU16(std::string* p, size_t n, uint16_t v) {
    p->at(n) = static_cast<char>(v & 0xFF);
    p->at(n + 1) = static_cast<char>(v >> 8);
}

inline void PutU32(std::string* p, size_t n, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        p->at(n + i) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A quote request of nLength zero bytes with the common head: function
// number at 0, market at 2, the code (NUL-padded, 22 bytes) at 4.
inline std::string QuoteRequest(uint16_t nFunction, int16_t nMarket, const std::string& code,
                                size_t nLength) {
    std::string r(nLength, '\0');
    PutU16(&r, 0, nFunction);
    PutU16(&r, 2, static_cast<uint16_t>(nMarket));
    r.replace(4, code.size(), code);
    return r;
}

// A field-mask request (4651): the masks at 2 and 6, the count at 22 and
// the keys (market, code NUL-padded in 22 bytes) of 24 bytes from 24.
inline std::string FieldMaskRequest(uint32_t nMask1, uint32_t nMask2,
                                    const std::vector<std::pair<int16_t, std::string>>& keys) {
    std::string r(24 + 24 * keys.size(), '\0');
    PutU16(&r, 0, 4651);
    PutU32(&r, 2, nMask1);
    PutU32(&r, 6, nMask2);
    PutU16(&r, 22, static_cast<uint16_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        PutU16(&r, 24 + 24 * i, static_cast<uint16_t>(keys[i].first));
        r.replace(26 + 24 * i, keys[i].second.size(), keys[i].second);
    }
    return r;
}

// A ranking request (4652) of 45 bytes: domain at 2, the sub-code (at most
// 11 bytes) at 4, sort column 15, first row 17, rows wanted 21, sort type
// 23, the masks at 25 and 29; the rest 0.
inline std::string RankingRequest(uint16_t nDomain, const std::string& sub, uint16_t nColumn,
                                  uint16_t nSortType, uint32_t nStart, uint16_t nWanted,
                                  uint32_t nMask1, uint32_t nMask2) {
    std::string r(45, '\0');
    PutU16(&r, 0, 4652);
    PutU16(&r, 2, nDomain);
    r.replace(4, std::min<size_t>(sub.size(), 11), sub, 0, 11);
    PutU16(&r, 15, nColumn);
    PutU32(&r, 17, nStart);
    PutU16(&r, 21, nWanted);
    PutU16(&r, 23, nSortType);
    PutU32(&r, 25, nMask1);
    PutU32(&r, 29, nMask2);
    return r;
}

// A request of the quote channel: its 10-byte header (info 0, object index,
// request index, priority 1, the body's length twice) and the body.
inline std::string ChannelRequest(const std::string& body, uint16_t nObj, uint16_t nReq) {
    std::string h(10, '\0');
    PutU16(&h, 1, nObj);
    PutU16(&h, 3, nReq);
    h[5] = 1;
    PutU16(&h, 6, static_cast<uint16_t>(body.size()));
    PutU16(&h, 8, static_cast<uint16_t>(body.size()));
    return h + body;
}

}  // namespace testbytes
