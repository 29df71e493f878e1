// Data sets on different threads share nothing but the module's read-only
// tables, the protection context and the dictionary they were opened with.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 300;

TEST(IXCommonShared, DataSetsOnThreadsShareADictionary) {
    CIXDict dict(1, 1);
    std::vector<IXFieldInfo> fields(2);
    for (WORD i = 0; i < 2; ++i) {
        fields[i].m_wFieldID = static_cast<WORD>(10 + i);
        fields[i].m_cDataType = QIM_DT_STRING;
    }
    ASSERT_TRUE(dict.RegisterFieldInfos(fields.data(), 2, false));
    const WORD awIDs[] = {10, 11};
    ASSERT_TRUE(dict.RegisterStruct(100, awIDs, 2, false));

    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &dict, &failures] {
            char szText[256];
            for (int i = 0; i < kRounds; ++i) {
                std::string value = std::to_string(t) + "|" + std::to_string(i);
                CIXCommon writer(&dict);
                bool bOk = writer.CreateStructToNodeWrite(100, szText, sizeof(szText)) &&
                           writer.SetItemValue(10, value.c_str()) &&
                           writer.SetItemValue(11, value.c_str(), true) && writer.AddEOL() &&
                           writer.SetEOR();
                CIXCommon reader(&dict);
                char szPlain[64];
                char szProtected[64];
                bOk = bOk && reader.CreateStructToHostRead(100, szText, writer.GetDataLength()) &&
                      reader.GetItemValueFromID(10, szPlain, sizeof(szPlain)) != nullptr &&
                      reader.GetItemValueFromID(11, szProtected, sizeof(szProtected), true) !=
                          nullptr &&
                      value == szPlain && value == szProtected;
                failures[static_cast<size_t>(t)] += bOk ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
