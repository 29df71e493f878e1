#include "crypto/symmetric/SandBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/VerifyCapture.h"

namespace {

std::string Read(CSandBox& box, int nSlot, int nSize = 4200) {
    std::string buf(static_cast<size_t>(nSize), '\x7F');
    if (!box.GetText(nSlot, buf.data(), nSize)) return "<false>";
    return std::string(buf.c_str());
}

std::string TextOf(size_t n, char first) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(first + i % 23);
    return s;
}

TEST(CSandBox, RoundTripsAroundTheUnitBoundary) {
    auto box = std::make_unique<CSandBox>();
    for (size_t n : {0u, 1u, 23u, 24u, 25u, 47u, 48u, 49u, 500u}) {
        for (int nSlot = 0; nSlot < SANDBOX_SLOT_CNT; ++nSlot) {
            std::string text = TextOf(n, static_cast<char>('A' + nSlot));
            box->SetText(nSlot, text.c_str());
            EXPECT_EQ(Read(*box, nSlot), text) << "slot " << nSlot << " length " << n;
            EXPECT_TRUE(box->VerifyText(nSlot, text.c_str(), 0));
        }
    }
}

TEST(CSandBox, SlotsAreIndependent) {
    auto box = std::make_unique<CSandBox>();
    for (int nSlot = 0; nSlot < SANDBOX_SLOT_CNT; ++nSlot) {
        box->SetText(nSlot, ("slot text " + std::to_string(nSlot)).c_str());
    }
    box->SetText(1, "changed");
    EXPECT_EQ(Read(*box, 0), "slot text 0");
    EXPECT_EQ(Read(*box, 1), "changed");
    EXPECT_EQ(Read(*box, 2), "slot text 2");
    EXPECT_EQ(Read(*box, 3), "slot text 3");
}

TEST(CSandBox, GetTextCutsToTheBuffer) {
    CSandBox box;
    box.SetText(2, "password");
    EXPECT_EQ(Read(box, 2, 4), "pas");
    EXPECT_EQ(Read(box, 2, 2), "p");
    EXPECT_EQ(Read(box, 2, 1), "<false>");
    EXPECT_FALSE(box.GetText(2, nullptr, 10));
    EXPECT_FALSE(box.GetText(4, std::string(10, ' ').data(), 10));
    EXPECT_FALSE(box.GetText(-1, std::string(10, ' ').data(), 10));
}

TEST(CSandBox, VerifyComparesWithoutDeciphering) {
    CSandBox box;
    box.SetText(1, "secret");
    EXPECT_TRUE(box.VerifyText(1, "secret", 0));
    EXPECT_FALSE(box.VerifyText(1, "Secret", 0));
    EXPECT_FALSE(box.VerifyText(1, "secret ", 0));
    EXPECT_FALSE(box.VerifyText(0, "secret", 0));
    EXPECT_FALSE(box.VerifyText(7, "secret", 0));

    box.SetText(0, "");
    EXPECT_EQ(Read(box, 0), "");
    EXPECT_TRUE(box.VerifyText(0, "", 0));
    EXPECT_TRUE(box.VerifyText(0, nullptr, 0));
}

TEST(CSandBox, ResetChangesTheSalts) {
    CSandBox box;
    box.SetText(1, "secret");
    box.Reset();
    EXPECT_FALSE(box.VerifyText(1, "secret", 0));
}

TEST(CSandBox, HolderStoresTheTextsAgainAfterReset) {
    CSandBox box;
    const char* texts[SANDBOX_SLOT_CNT] = {"second", "login password", "auth", "channel"};
    for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
        box.SetText(i, texts[i]);
    for (int round = 0; round < 20; ++round) {
        std::string saved[SANDBOX_SLOT_CNT];
        for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
            saved[i] = Read(box, i);
        box.Reset();
        for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
            box.SetText(i, saved[i].c_str());
    }
    for (int i = 0; i < SANDBOX_SLOT_CNT; ++i) {
        EXPECT_EQ(Read(box, i), texts[i]);
        EXPECT_TRUE(box.VerifyText(i, texts[i], 0));
    }
}

// Every slot holds the longest text at once, over many random layouts: the
// slots neither overlap nor reach past the block (the object is on the heap,
// so AddressSanitizer sees any access beyond it).
TEST(CSandBox, LongestTextsInEverySlotStayInsideTheBlock) {
    auto box = std::make_unique<CSandBox>();
    std::string texts[SANDBOX_SLOT_CNT];
    for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
        texts[i] = TextOf(4080, static_cast<char>('a' + i));
    for (int round = 0; round < 64; ++round) {
        box->Reset();
        for (int i = 0; i < SANDBOX_SLOT_CNT; ++i)
            box->SetText(i, texts[i].c_str());
        for (int i = 0; i < SANDBOX_SLOT_CNT; ++i) {
            ASSERT_EQ(Read(*box, i), texts[i]) << "round " << round << " slot " << i;
            ASSERT_TRUE(box->VerifyText(i, texts[i].c_str(), 0));
        }
    }
}

TEST(CSandBox, TextsOverTheLimitAreReportedAndRefused) {
    CSandBox box;
    box.SetText(3, "kept");
    {
        VerifyCapture capture;
        box.SetText(3, TextOf(4081, 'x').c_str());
        EXPECT_TRUE(capture.Saw("(cbData + 23) / 24 * 24 < SANDBOX_CNT_MAX"));
        EXPECT_FALSE(capture.Saw("cbData < SANDBOX_CNT_MAX\n"));
    }
    EXPECT_EQ(Read(box, 3), "kept");
    {
        VerifyCapture capture;
        box.SetText(3, TextOf(4096, 'x').c_str());
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_FALSE(box.VerifyText(3, TextOf(5000, 'x').c_str(), 0));
        EXPECT_EQ(capture.Count(), 4u);
    }
    EXPECT_EQ(Read(box, 3), "kept");
    {
        VerifyCapture capture;
        box.SetText(4, "no such slot");
        box.SetText(-1, "no such slot");
        EXPECT_EQ(capture.Count(), 2u);
    }
}

// The one test that waits: a throttled fifth failure in a row sleeps five
// seconds and clears the counter.
TEST(CSandBox, ThrottledFailuresSleepAndClearTheCounter) {
    using Clock = std::chrono::steady_clock;
    CSandBox box;
    box.SetText(1, "right");

    auto start = Clock::now();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(box.VerifyText(1, "wrong", 0));
    // A success clears the counter, so four more failures do not sleep.
    EXPECT_TRUE(box.VerifyText(1, "right", 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(box.VerifyText(1, "wrong", 1));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << "nothing may sleep so far";

    start = Clock::now();
    EXPECT_FALSE(box.VerifyText(1, "wrong", 1));  // the fifth in a row
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));

    start = Clock::now();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(box.VerifyText(1, "wrong", 1));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << "the counter was cleared";
}

}  // namespace
