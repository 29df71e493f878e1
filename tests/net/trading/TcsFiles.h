// TCS cache file images written by the tests from the file format: a count
// byte, table slots of a tag byte and a 32-bit little-endian length (4
// slots up to 4 items, else the count rounded up to a multiple of 4), then
// the data.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/sys/Types.h"

using TcsItems = std::vector<std::pair<BYTE, std::string>>;

inline std::string TcsImage(const TcsItems& items) {
    size_t nSlots = items.size() <= 4 ? 4 : (items.size() + 3) / 4 * 4;
    std::string image(1 + 5 * nSlots, '\0');
    image[0] = static_cast<char>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        image[1 + 5 * i] = static_cast<char>(items[i].first);
        auto n = static_cast<DWORD>(items[i].second.size());
        for (int b = 0; b < 4; ++b)
            image[2 + 5 * i + b] = static_cast<char>(n >> (8 * b));
    }
    for (const auto& item : items)
        image += item.second;
    return image;
}

inline std::string Le32(DWORD n) {
    std::string s(4, '\0');
    for (int b = 0; b < 4; ++b)
        s[b] = static_cast<char>(n >> (8 * b));
    return s;
}
