// Bytes as hexadecimal text and back, as the interface writes and reads
// cipher texts and binary keys. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QimHexText {
public:
    // Two upper-case digits per byte, in order ("0AFF" for 0x0A, 0xFF); the
    // empty text for no bytes.
    static std::string hexStringFromData(const uint8_t* pData, size_t nLength);
    static std::string hexStringFromData(const std::vector<uint8_t>& data) {
        return hexStringFromData(data.data(), data.size());
    }

    // Never fails: read byte by byte from the start, spaces before a pair are
    // skipped; "0"-"9", "a"-"f" and "A"-"F" are digits and every other byte
    // counts as 0 ("zz" gives one byte 0); a last digit alone is the high
    // half ("abc" gives 0xAB, 0xC0).
    static std::vector<uint8_t> dataForHexString(std::string_view text);

    QimHexText() = delete;
};
