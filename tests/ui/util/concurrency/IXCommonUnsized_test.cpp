// Unsized value reads on two threads at once: each thread reads through a
// buffer of its own, so neither sees the other's values (the
// ThreadSanitizer run checks that nothing is shared).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/ui/util/IXFixtures.h"
#include "ui/util/IXCommon.h"

namespace {

std::string Answer(const std::string& prefix) {
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}, {50, "ext", "E"}, {2, "b", "B"}};
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i);
        plan.rows.push_back({prefix + n, "2=" + prefix + "x" + n, prefix + std::string(300, 'v')});
    }
    return WriteAnswer(plan);
}

bool ReadAll(const std::string& text, const std::string& prefix) {
    IXCommon ix;
    if (ix.ReadInitIXStr("0", text) != 1 || ix.MoveToFirst() != 1) return false;
    int nRow = 0;
    do {
        std::string n = std::to_string(nRow);
        if (ix.GetItemValue_st("a", 0, platform::TextEncoding::kUtf8) != prefix + n) return false;
        if (ix.GetItemValue2_st(2, 0, platform::TextEncoding::kUtf8) != prefix + "x" + n) {
            return false;
        }
        if (ix.GetItemValue3_st(2, 0, platform::TextEncoding::kUtf8) !=
            prefix + std::string(300, 'v')) {
            return false;
        }
        ++nRow;
    } while (ix.MoveNext());
    return nRow == 50;
}

TEST(IXCommonConcurrency, UnsizedReadsOnTwoThreads) {
    std::string left = Answer("L");
    std::string right = Answer("R");
    std::atomic<int> nReady{0};
    std::atomic<bool> bLeft{true};
    std::atomic<bool> bRight{true};
    auto run = [&](const std::string& text, const std::string& prefix, std::atomic<bool>& bOk) {
        nReady.fetch_add(1);
        while (nReady.load() < 2) {
        }
        for (int i = 0; i < 20; ++i) {
            if (!ReadAll(text, prefix)) bOk = false;
        }
    };
    std::thread a(run, std::cref(left), "L", std::ref(bLeft));
    std::thread b(run, std::cref(right), "R", std::ref(bRight));
    a.join();
    b.join();
    EXPECT_TRUE(bLeft);
    EXPECT_TRUE(bRight);
}

}  // namespace
