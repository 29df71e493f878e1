// What the IX module shares between threads once it is set up: the
// protection context of the value codec and a filled dictionary. Both are
// only read, so any number of threads may use them at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/ix/IXCodec.h"
#include "data/ix/IXDict.h"

namespace {

constexpr int kSharedThreads = 4;

TEST(IXShared, ThreadsEncodeAndDecodeProtectedValuesAtOnce) {
    std::vector<std::thread> threads;
    std::vector<int> failures(kSharedThreads, 0);
    for (int t = 0; t < kSharedThreads; ++t) {
        threads.emplace_back([t, &failures] {
            IXCodecOptions opt;
            char szText[256];
            char szValue[128];
            for (int i = 0; i < 2000; ++i) {
                std::string value = "value " + std::to_string(t) + "/" + std::to_string(i);
                int nWritten = 0;
                int nNeeded = 0;
                DWORD dwFatal = 0;
                WORD wLength = 0;
                bool bOk = IXTryEncodeValue(opt, value.data(), static_cast<WORD>(value.size()),
                                            true, true, false, szText, sizeof(szText), &nWritten,
                                            &nNeeded, &dwFatal) &&
                           IXDecodeValue(opt, szText, nWritten, true, true, false, szValue,
                                         sizeof(szValue), &wLength) &&
                           std::string(szValue, wLength) == value;
                failures[static_cast<size_t>(t)] += bOk ? 0 : 1;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int n : failures)
        EXPECT_EQ(n, 0);
}

TEST(IXShared, ThreadsReadOneDictionary) {
    CIXDict dict(0, 0);
    std::vector<IXFieldInfo> fields;
    for (int i = 1; i <= 500; ++i) {
        IXFieldInfo info{};
        info.m_wFieldID = static_cast<WORD>(i);
        fields.push_back(info);
    }
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 500, false));
    for (WORD s = 10; s < 60; ++s) {
        WORD awIDs[] = {static_cast<WORD>(s), static_cast<WORD>(s + 100)};
        ASSERT_TRUE(dict.RegisterStruct(s, awIDs, 2, false));
    }
    std::vector<std::thread> threads;
    std::vector<int> found(kSharedThreads, 0);
    for (int t = 0; t < kSharedThreads; ++t) {
        threads.emplace_back([t, &dict, &found] {
            IXFieldRef aRefs[kIXMaxStructFields];
            WORD awPositions[kIXMaxStructFields];
            for (int i = 0; i < 20000; ++i) {
                WORD wCount = 0;
                found[static_cast<size_t>(t)] +=
                    dict.GetFieldInfo(0, static_cast<WORD>(1 + i % 600)) != nullptr;
                dict.GetStructInfoWithMap(static_cast<WORD>(10 + i % 50), kIXMaxStructFields, aRefs,
                                          awPositions, &wCount, false);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    int nExpected = 0;
    for (int i = 0; i < 20000; ++i)
        nExpected += 1 + i % 600 <= 500;
    for (int n : found)
        EXPECT_EQ(n, nExpected);
}

}  // namespace
