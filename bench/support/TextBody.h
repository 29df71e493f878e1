// A packet body of n bytes like the text data sets the peers carry (rows of
// quote fields), compressible as real ones are; shared by the benchmarks of
// body coding and framing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchsupport {

inline std::vector<uint8_t> TextBody(size_t n) {
    static const char kRow[] = "600000|SH|12.34|12.40|12.01|1034500|buy|order 4711|filled|";
    std::vector<uint8_t> body(n);
    for (size_t i = 0; i < n; ++i)
        body[i] = static_cast<uint8_t>(kRow[i % (sizeof(kRow) - 1)] + (i / 997) % 3);
    return body;
}

}  // namespace benchsupport
