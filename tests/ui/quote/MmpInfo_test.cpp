#include "ui/quote/MmpInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A level record written field by field, little-endian.
std::string Level(float fBuy, uint32_t nBuyV, int16_t nBuySeats, float fSell, uint32_t nSellV,
                  int16_t nSellSeats) {
    std::string r(MmpInfo::kWireSize, '\0');
    std::memcpy(&r[0], &fBuy, 4);
    std::memcpy(&r[4], &nBuyV, 4);
    std::memcpy(&r[8], &nBuySeats, 2);
    std::memcpy(&r[10], &fSell, 4);
    std::memcpy(&r[14], &nSellV, 4);
    std::memcpy(&r[18], &nSellSeats, 2);
    return r;
}

std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(MmpInfo, DecodesTheLevelRecord) {
    struct Case {
        const char* what;
        std::string bytes;
        MmpInfo want;
    };
    const Case cases[] = {
        {"ordinary level",
         Level(10.01f, 1200, 3, 10.02f, 800, -2),
         {10.01f, 1200, 3, 10.02f, 800, -2}},
        // Volumes are unsigned on the wire and widen without sign.
        {"volumes above 2^31",
         Level(1.f, 4000000000u, 0, 2.f, 0xFFFFFFFFu, 0),
         {1.f, 4000000000ull, 0, 2.f, 4294967295ull, 0}},
        {"empty level kept as zeros", Level(0.f, 0, 0, 0.f, 0, 0), {}},
        // A cut record: the fields that lie wholly within it, the rest 0.
        {"cut after the ask price",
         Level(3.5f, 7, 1, 4.5f, 9, 2).substr(0, 14),
         {3.5f, 7, 1, 4.5f, 0, 0}},
        {"nothing", std::string(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MmpInfo::FromWire(Span(c.bytes)), c.want);
    }
    EXPECT_EQ(MmpInfo(), (MmpInfo{0.f, 0, 0, 0.f, 0, 0}));
}

}  // namespace
