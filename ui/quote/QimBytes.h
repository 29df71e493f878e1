// The bounded byte reads of the byte-buffer type, as functions over a byte
// span: every reader of quote answers copies its fields through them, so a
// range that passes the end of the data yields zeros, never a read outside.
//
// A range is a location and a length in bytes. kQimNotFound is the
// platform's not-found location; a range at it copies nothing.
//
// clang-format off
// Selector                          Function
// getQimBytes:range:                getQimBytes
// getBytes_safe:range:              getBytes_safe
// qimUtil_getBytes_safe:range:      qimUtil_getBytes_safe
// getQimBytes2:buf:range:           getQimBytes2
// clang-format on
//
// Stateless: any thread may call them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

constexpr size_t kQimNotFound = static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max());

struct QimRange {
    size_t location = 0;
    size_t length = 0;
};

// Whether the range is a real position lying wholly within nSize bytes.
inline bool QimRangeFits(size_t nSize, QimRange range) {
    return range.location != kQimNotFound && range.location <= nSize &&
           range.length <= nSize - range.location;
}

// Zeroes the first range.length bytes of pBuf (which must hold them), then
// copies the range's bytes there when the range fits the data. True when
// it copied.
bool getQimBytes(std::span<const uint8_t> data, void* pBuf, QimRange range);
bool getBytes_safe(std::span<const uint8_t> data, void* pBuf, QimRange range);
bool qimUtil_getBytes_safe(std::span<const uint8_t> data, void* pBuf, QimRange range);

// The flag once chose an unchecked copy; the range is checked either way,
// so a bad range gives a zero-filled buffer whatever the flag says.
bool getQimBytes2(std::span<const uint8_t> data, bool bCheck, void* pBuf, QimRange range);

// The same reads over bytes held in a text.
inline std::span<const uint8_t> QimByteSpan(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Little-endian fields at a location; a field that does not lie wholly
// within the data reads as 0. Inline and without a copy: the answer readers
// take every field of every record through them.
inline uint8_t QimReadU8(std::span<const uint8_t> data, size_t nAt) {
    return nAt < data.size() ? data[nAt] : 0;
}
inline int16_t QimReadI16(std::span<const uint8_t> data, size_t nAt) {
    if (!QimRangeFits(data.size(), {nAt, 2})) return 0;
    const uint8_t* b = data.data() + nAt;
    return static_cast<int16_t>(b[0] | b[1] << 8);
}
inline uint32_t QimReadU32(std::span<const uint8_t> data, size_t nAt) {
    if (!QimRangeFits(data.size(), {nAt, 4})) return 0;
    const uint8_t* b = data.data() + nAt;
    return b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
inline int32_t QimReadI32(std::span<const uint8_t> data, size_t nAt) {
    return static_cast<int32_t>(QimReadU32(data, nAt));
}
inline float QimReadFloat(std::span<const uint8_t> data, size_t nAt) {
    return std::bit_cast<float>(QimReadU32(data, nAt));
}

// Little-endian fields written into a request body that already holds them.
inline void QimPutU16(std::span<uint8_t> out, size_t nAt, uint16_t n) {
    out[nAt] = static_cast<uint8_t>(n);
    out[nAt + 1] = static_cast<uint8_t>(n >> 8);
}
inline void QimPutU32(std::span<uint8_t> out, size_t nAt, uint32_t n) {
    for (size_t i = 0; i < 4; ++i)
        out[nAt + i] = static_cast<uint8_t>(n >> (8 * i));
}
