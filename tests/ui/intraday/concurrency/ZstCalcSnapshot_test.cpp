// The calculation snapshot replaced from one thread while the engine's
// callback answers from another: every answer comes from one whole
// snapshot (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/quote/EQimSinHqInfo.h"

namespace {

// A snapshot whose prices and level texts all carry k.
std::shared_ptr<const EQimSinHqInfo> Snapshot(int k) {
    auto p = std::make_shared<EQimSinHqInfo>();
    const auto f = static_cast<float>(k);
    p->setcode = 1;
    p->gpcode = "600000";
    p->closeP = p->openP = p->maxP = p->minP = p->nowP = p->fjj = f;
    p->buyP = {std::to_string(k), std::to_string(k)};
    p->buyV = {std::to_string(k)};
    return p;
}

float At(const uint8_t* p, size_t nOffset) {
    float f;
    std::memcpy(&f, p + nOffset, 4);
    return f;
}

}  // namespace

TEST(ZstCalcSnapshot, ReplacedWhileAnswersGoOn) {
    constexpr int kRounds = 20000;
    ZstSetCalcSnapshot(Snapshot(0));
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        for (int k = 1; k <= kRounds; ++k)
            ZstSetCalcSnapshot(k % 97 == 0 ? nullptr : Snapshot(k));
        bDone = true;
    });
    int nAnswers = 0;
    int nRefused = 0;
    while (!bDone || nAnswers < 1000) {
        uint8_t abRecord[161];
        std::memset(abRecord, 0xA5, sizeof(abRecord));
        if (ZstCalcDataCallback("600000", 1, 102, abRecord, 1, 0, 0, 7, 0) == 0) {
            ++nRefused;
            // A refusal leaves the buffer as it was.
            for (uint8_t b : abRecord)
                ASSERT_EQ(b, 0xA5);
            if (bDone) ZstSetCalcSnapshot(Snapshot(1));
            continue;
        }
        ++nAnswers;
        const float f = At(abRecord, 4);
        for (size_t nOffset : {8u, 12u, 16u, 20u, 61u, 65u, 149u})
            ASSERT_EQ(At(abRecord, nOffset), f) << nOffset;
        uint32_t nVol = 0;
        std::memcpy(&nVol, abRecord + 81, 4);
        ASSERT_EQ(static_cast<float>(nVol), f);
    }
    writer.join();
    EXPECT_GE(nAnswers, 1000);
    ZstSetCalcSnapshot(nullptr);
}
