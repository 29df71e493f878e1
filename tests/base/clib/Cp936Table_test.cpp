// The code page 936 tables, checked through the converters: anchor points,
// and a sweep of every two-byte code (and every UTF-16 unit) against the C
// library's iconv, where each difference must be one of those listed.
#include "base/clib/Cp936Table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"
#include "tests/support/IconvOracle.h"

namespace {

WCHAR DecodePair(int code) {
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    WCHAR out[2] = {0, 0};
    EXPECT_EQ(clibGbkToUcs2(in, 2, out, 2), 1) << std::hex << code;
    return out[0];
}

std::string EncodeUnit(WCHAR u) {
    char out[4];
    int n = clibUcs2ToGbk(&u, 1, out, 4);
    return std::string(out, static_cast<size_t>(n));
}

using iconvoracle::CIconv;

// bToGbk: UTF-16LE to GBK, else GBK to UTF-16LE. Some C libraries know only
// one of the two names.
std::unique_ptr<CIconv> OpenGbkIconv(bool bToGbk, std::string& name) {
    for (const char* cp : {"CP936", "GBK"}) {
        auto p = bToGbk ? std::make_unique<CIconv>(cp, "UTF-16LE")
                        : std::make_unique<CIconv>("UTF-16LE", cp);
        if (p->Ok()) {
            name = cp;
            return p;
        }
    }
    return nullptr;
}

TEST(Cp936Table, AnchorPoints) {
    struct Case {
        int code;
        WCHAR unit;
    } cases[] = {
        {0xB0A1, 0x554A}, {0xA3A1, 0xFF01}, {0xA1AA, 0x2014}, {0xA1A4, 0x00B7},
        {0xAAA1, 0xE000}, {0xF8A1, 0xE234}, {0xFEFE, 0xE4C5}, {0xA140, 0xE4C6},
        {0xA7A0, 0xE765}, {0xA2AB, 0xE766}, {0xD7FA, 0xE810}, {0xFEA0, 0xE864},
        {0x817F, 0x003F}, {0xFE7F, 0x003F}, {0x8140, 0x4E02}, {0xFE4F, 0xFA29},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodePair(c.code), c.unit) << std::hex << c.code;
        std::string want = {static_cast<char>(c.code >> 8), static_cast<char>(c.code)};
        EXPECT_EQ(EncodeUnit(c.unit), c.unit == 0x3F ? "?" : want) << std::hex << c.code;
    }
    EXPECT_EQ(EncodeUnit(0x20AC), "?");
}

// Codes the C library's table lacks and that this system maps anyway. Each
// row is a set of codes; the private-use rows count up in code order from
// their first unit, continuing from row to row of the same group.
struct PairDifference {
    const char* why;
    int first, last;  // code range, trail 0x7F excluded unless the row is about it
    int trailFirst, trailLast;
    int unitFirst;  // -1: continues the previous row; 0x3F: all "?"
};

const PairDifference kPairDifferences[] = {
    {"trail byte 0x7F gives ?", 0x81, 0xFE, 0x7F, 0x7F, 0x3F},
    {"user-defined area AAA1-AFFE", 0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {"user-defined area F8A1-FEFE", 0xF8, 0xFE, 0xA1, 0xFE, -1},
    {"user-defined area A140-A7A0", 0xA1, 0xA7, 0x40, 0xA0, -1},
};

// The 255 further codes without a character, mapped on from U+E766.
const int kUnassignedRanges[][2] = {
    {0xA2AB, 0xA2B0}, {0xA2E3, 0xA2E4}, {0xA2EF, 0xA2F0}, {0xA2FD, 0xA2FE}, {0xA4F4, 0xA4FE},
    {0xA5F7, 0xA5FE}, {0xA6B9, 0xA6C0}, {0xA6D9, 0xA6DF}, {0xA6EC, 0xA6ED}, {0xA6F3, 0xA6F3},
    {0xA6F6, 0xA6FE}, {0xA7C2, 0xA7D0}, {0xA7F2, 0xA7FE}, {0xA896, 0xA8A0}, {0xA8BC, 0xA8BC},
    {0xA8BF, 0xA8BF}, {0xA8C1, 0xA8C4}, {0xA8EA, 0xA8FE}, {0xA958, 0xA958}, {0xA95B, 0xA95B},
    {0xA95D, 0xA95F}, {0xA989, 0xA995}, {0xA997, 0xA9A3}, {0xA9F0, 0xA9FE}, {0xD7FA, 0xD7FE},
    {0xFE50, 0xFE7E}, {0xFE80, 0xFEA0},
};

// Expected unit of every code listed above, by code.
std::vector<int> ExpectedDifferences() {
    std::vector<int> want(0x10000, -1);
    int unit = 0;
    for (const auto& d : kPairDifferences) {
        if (d.unitFirst >= 0) unit = d.unitFirst;
        for (int lead = d.first; lead <= d.last; ++lead) {
            for (int trail = d.trailFirst; trail <= d.trailLast; ++trail) {
                if (trail == 0x7F && d.unitFirst != 0x3F) continue;
                want[(lead << 8) | trail] = d.unitFirst == 0x3F ? 0x3F : unit++;
            }
        }
    }
    EXPECT_EQ(unit, 0xE766);
    for (const auto& r : kUnassignedRanges) {
        for (int code = r[0]; code <= r[1]; ++code)
            want[code] = unit++;
    }
    EXPECT_EQ(unit, 0xE865);
    return want;
}

TEST(Cp936Table, EveryPairMatchesIconvOrAListedDifference) {
    std::string name;
    auto pIconv = OpenGbkIconv(false, name);
    ASSERT_NE(pIconv, nullptr) << "iconv knows neither CP936 nor GBK";
    const std::vector<int> listed = ExpectedDifferences();
    int nSame = 0;
    int nListed = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            int code = (lead << 8) | trail;
            WCHAR ours = DecodePair(code);
            BYTE in[2] = {static_cast<BYTE>(lead), static_cast<BYTE>(trail)};
            std::string out;
            bool bIconv = pIconv->Convert(in, 2, out) && out.size() == 2;
            WCHAR theirs =
                bIconv
                    ? static_cast<WCHAR>(static_cast<BYTE>(out[0]) | static_cast<BYTE>(out[1]) << 8)
                    : 0;
            if (bIconv && theirs == ours) {
                ++nSame;
                EXPECT_EQ(listed[code], -1) << std::hex << code << ": listed but not different";
                continue;
            }
            ASSERT_NE(listed[code], -1) << std::hex << code << ": ours U+" << ours << ", " << name
                                        << " " << (bIconv ? "U+" : "none ") << theirs;
            EXPECT_EQ(ours, listed[code]) << std::hex << code;
            ++nListed;
        }
    }
    EXPECT_EQ(nListed, 126 + 1894 + 255);
    EXPECT_EQ(nSame + nListed, 126 * 191);
}

TEST(Cp936Table, EveryUnitMatchesIconvOrAListedDifference) {
    std::string name;
    auto pIconv = OpenGbkIconv(true, name);
    ASSERT_NE(pIconv, nullptr);
    // The listed differences of the reverse direction.
    struct Difference {
        const char* why;
        std::function<bool(WCHAR)> applies;
        std::function<std::string(WCHAR)> ours;
    } differences[] = {
        {"the private use area maps back to the user-defined codes",
         [](WCHAR u) { return u >= 0xE000 && u <= 0xE864; },
         [](WCHAR u) { return std::string(1, '\x01') + static_cast<char>(u); }},  // any pair
        {"U+20AC has no code", [](WCHAR u) { return u == 0x20AC; },
         [](WCHAR) { return std::string("?"); }},
    };
    int nListed = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        WCHAR unit = static_cast<WCHAR>(u);
        std::string ours = EncodeUnit(unit);
        std::string theirs;
        // A unit without a code becomes "?", where iconv refuses it.
        if (!pIconv->Convert(&unit, 2, theirs)) theirs = "?";
        if (ours == theirs) continue;
        const Difference* pHit = nullptr;
        for (const auto& d : differences) {
            if (d.applies(unit)) pHit = &d;
        }
        ASSERT_NE(pHit, nullptr) << std::hex << "U+" << u << ": not a listed difference";
        std::string want = pHit->ours(unit);
        if (want.size() == 2 && want[0] == '\x01') {
            ASSERT_EQ(ours.size(), 2u) << std::hex << u;
            EXPECT_EQ(DecodePair(static_cast<BYTE>(ours[0]) << 8 | static_cast<BYTE>(ours[1])),
                      unit);
        } else {
            EXPECT_EQ(ours, want) << std::hex << "U+" << u << ": " << pHit->why;
        }
        ++nListed;
    }
    EXPECT_EQ(nListed, 0xE864 - 0xE000 + 1 + 1);
}

TEST(Cp936Table, PairsRoundTrip) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            int code = (lead << 8) | trail;
            // A1A4 (U+00B7) and the other characters below U+0100 included.
            EXPECT_EQ(EncodeUnit(DecodePair(code)),
                      std::string({static_cast<char>(lead), static_cast<char>(trail)}))
                << std::hex << code;
        }
    }
}

}  // namespace
