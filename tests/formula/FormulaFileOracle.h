// Builds user formula files without the engine's writer or cipher: the
// layout written out from the format's description, the records as the
// packed structure lies in memory on this (little-endian) machine with the
// pointer fields zero, and every Blowfish pass done by the pi-derived oracle.
// Variants for the damaged-file tests are made by patching the bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaTypes.h"
#include "tests/support/BlowfishOracle.h"

namespace fileoracle {

constexpr size_t kHeader = 69;
constexpr size_t kEntry = 14;
constexpr size_t kRecord = 5088;
constexpr size_t kPointersAt = 5052;  // the four pointer fields, 32 bytes
constexpr size_t kPointerBytes = 32;

struct Formula {
    tag_INDEXINFO record{};  // texts and program are ignored
    std::string text, caption, help;
    std::string password;  // plain; sealed into the record when protected
    std::string further;   // bytes of the area that belong to the record
};

inline void PutU16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}
inline uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The 20-byte password field: the password with its first 16 bytes
// enciphered in the keyless state.
inline std::string SealPassword(const std::string& password) {
    std::string field(20, '\0');
    std::memcpy(field.data(), password.data(), std::min<size_t>(password.size(), 20));
    bforacle::Cipher::Keyless().Encrypt(reinterpret_cast<uint8_t*>(field.data()), 16);
    return field;
}

// A protected text as stored before the area's own pass: its first
// (length - 1) rounded down to 8 bytes enciphered under "qzvk" + password.
inline std::string ProtectText(const std::string& text, const std::string& password,
                               const std::string& prefix = "qzvk") {
    std::string out = text;
    size_t nSpan = text.size() > 1 ? (text.size() - 1) / 8 * 8 : 0;
    std::string key = prefix + password;
    bforacle::Cipher::Keyed(key.data(), key.size())
        .Encrypt(reinterpret_cast<uint8_t*>(out.data()), nSpan);
    return out;
}

inline std::string RecordBytes(const tag_INDEXINFO& record) {
    std::string bytes(reinterpret_cast<const char*>(&record), kRecord);
    std::memset(bytes.data() + kPointersAt, 0, kPointerBytes);
    return bytes;
}

// The file of the formulas in order. groups: the header's group counts
// (all in group 0 when empty).
inline std::string Image(std::vector<Formula> formulas, std::vector<uint16_t> groups = {}) {
    const size_t n = formulas.size();
    if (groups.empty()) groups = {static_cast<uint16_t>(n), 0, 0, 0, 0};
    std::string entries, records, area;
    for (Formula& f : formulas) {
        bool bProtected = (f.record.nDelStatus & kFmlFlagProtected) != 0;
        if (bProtected) {
            std::memcpy(f.record.lpszPassword, SealPassword(f.password).data(), 20);
        }
        std::string entry(kEntry, '\0');
        PutU16(entry, 0, static_cast<uint16_t>(f.text.size()));
        PutU16(entry, 2, static_cast<uint16_t>(f.caption.size()));
        PutU16(entry, 4, static_cast<uint16_t>(f.help.size()));
        PutU32(entry, 6, static_cast<uint32_t>(f.further.size()));
        entries += entry;
        records += RecordBytes(f.record);
        area += bProtected ? ProtectText(f.text, f.password) : f.text;
        area += f.caption + f.help + f.further;
    }
    area.resize((area.size() + 7) / 8 * 8, '\0');
    bforacle::Cipher::Keyless().Encrypt(reinterpret_cast<uint8_t*>(area.data()), area.size());

    std::string header(kHeader, '\0');
    header[0] = 5;
    PutU32(header, 1, static_cast<uint32_t>(n));
    PutU32(header, 5, static_cast<uint32_t>(kHeader + kEntry * n));
    PutU32(header, 9, static_cast<uint32_t>(kHeader + (kEntry + kRecord) * n));
    PutU32(header, 13, static_cast<uint32_t>(area.size()));
    for (size_t g = 0; g < groups.size() && g < 5; ++g)
        PutU16(header, 17 + 2 * g, groups[g]);
    return header + entries + records + area;
}

// The text area of an image, deciphered.
inline std::string PlainArea(const std::string& image) {
    std::string area = image.substr(GetU32(image, 9), GetU32(image, 13));
    bforacle::Cipher::Keyless().Decrypt(reinterpret_cast<uint8_t*>(area.data()), area.size());
    return area;
}

// Damaged and newer variants of a good image of at least three formulas,
// each of which a reader must refuse whole: (what is wrong, the bytes).
inline std::vector<std::pair<std::string, std::string>> DamagedVariants(const std::string& good) {
    const uint32_t nTextAt = GetU32(good, 9);
    const uint32_t nTextLen = GetU32(good, 13);
    std::vector<std::pair<std::string, std::string>> variants;
    auto add = [&](const char* pszName, auto mutate) {
        std::string bytes = good;
        mutate(bytes);
        variants.emplace_back(pszName, bytes);
    };
    add("version 6", [](std::string& s) { s[0] = 6; });
    add("shorter than a header", [](std::string& s) { s.resize(40); });
    add("no records but more bytes", [](std::string& s) { PutU32(s, 1, 0); });
    add("more than 100000 records", [](std::string& s) { PutU32(s, 1, 100001); });
    add("group-0 count 0", [](std::string& s) {
        PutU16(s, 17, 0);
        PutU16(s, 19, 3);
    });
    add("groups announce more records than N", [](std::string& s) { PutU16(s, 25, 1); });
    add("truncated in the records", [](std::string& s) { s.resize(kHeader + 3 * kEntry + 6000); });
    add("truncated in the text area", [](std::string& s) { s.resize(s.size() - 1); });
    add("entries beyond the file", [](std::string& s) { PutU32(s, 1, 9000); });
    add("record area beyond the file",
        [](std::string& s) { PutU32(s, 5, static_cast<uint32_t>(s.size())); });
    add("text area beyond the file", [&](std::string& s) { PutU32(s, 13, nTextLen + 8); });
    add("text offset beyond the file", [&](std::string& s) { PutU32(s, 9, nTextAt + 8); });
    add("text length not a multiple of 8", [&](std::string& s) { PutU32(s, 13, nTextLen - 4); });
    add("a span past the area",
        [&](std::string& s) { PutU16(s, kHeader, static_cast<uint16_t>(nTextLen + 1)); });
    add("further bytes past the area",
        [&](std::string& s) { PutU32(s, kHeader + 2 * kEntry + 6, nTextLen); });
    return variants;
}

}  // namespace fileoracle
