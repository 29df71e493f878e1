/*
 * Drives a CSysRSManager through its public calls: walking and searching the indicator list,
 * adding and removing an entry, running update cycles, and reading disk and memory figures. Each
 * test builds its own manager and so starts from fresh counters. UpdateIndicators has to run
 * before per-cycle changes are read, since it compares the counters with those of the cycle
 * before.
 */
#include "base/rsm/SysRSManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SysRSManager, BuiltInIndicatorsInRegistrationOrder) {
    CSysRSManager rsm("");
    const char* names[] = {"CORE:Sockets",      "CORE:Handles",      "CORE:Threads",
                           "CORE:SThreads",     "CORE:RThreads",     "CORE:NThreads",
                           "CORE:CThreads",     "CORE:PThreads",     "CORE:AppCall",
                           "CORE:AppCallRCV",   "CORE:AppCallXMT",   "CORE:AppCallPI",
                           "CORE:AppCallPO",    "NIO:E0:RecvdBytes", "NIO:E0:SentBytes",
                           "NIO:E1:RecvdBytes", "NIO:E1:SentBytes"};
    std::vector<std::string> got;
    std::vector<DWORD> kinds;
    // GetNextIndicator returns the entry at pos and advances pos through the reference, so the
    // loop header has no step; pos turns null after the last entry.
    for (TClibPosition pos = rsm.GetFirstIndicatorPosition(); pos != nullptr;) {
        INDICATOR* p = rsm.GetNextIndicator(pos);
        got.push_back(p->szName);
        kinds.push_back(p->nType);
    }
    // A wrong count ends the test here, before names[i] could be read past its 17 entries.
    ASSERT_EQ(got.size(), 17u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], names[i]);
        // Indexes 0 to 8, up to CORE:AppCall, are levels; from 9, CORE:AppCallRCV, they are flows.
        EXPECT_EQ(kinds[i], i < 9 ? static_cast<DWORD>(INDIC_LV) : static_cast<DWORD>(INDIC_FLOW));
    }
    EXPECT_EQ(rsm.GetInterfaceLevel(), 6);
    EXPECT_FALSE(rsm.IsServerMode());
    EXPECT_EQ(rsm.Reserved(), 0);
}

TEST(SysRSManager, FindAddAndRemoveIndicators) {
    CSysRSManager rsm("");
    INDICATOR* pThreads = rsm.FindIndicator("core:threads");
    ASSERT_NE(pThreads, nullptr);
    EXPECT_STREQ(pThreads->szName, "CORE:Threads");
    EXPECT_EQ(pThreads, rsm.GetLevelIndicator(CSysRSManager::IND_THREADS));
    EXPECT_EQ(rsm.FindIndicator("CORE:Nothing"), nullptr);
    EXPECT_EQ(rsm.FindIndicator(nullptr), nullptr);
    EXPECT_EQ(rsm.FindIndicatorPosition("CORE:Nothing"), nullptr);

    INDICATOR_FLOW own;
    clibIndicatorInit(&own, "APP:Orders", INDIC_FLOW);
    TClibPosition pos = rsm.AddIndicator(&own);
    EXPECT_EQ(rsm.AddIndicator(&own), pos);  // listed once
    EXPECT_EQ(rsm.FindIndicatorPosition("app:orders"), pos);
    int nCount = 0;
    for (TClibPosition p = rsm.GetFirstIndicatorPosition(); p != nullptr; rsm.GetNextIndicator(p))
        ++nCount;
    // The 17 built-in indicators plus own; the repeated AddIndicator added nothing.
    EXPECT_EQ(nCount, 18);
    // own is declared after rsm and so is destroyed first; by then it has left the list.
    rsm.RemoveIndicator(&own);
    EXPECT_EQ(rsm.FindIndicator("APP:Orders"), nullptr);
}

TEST(SysRSManager, CycleTurnsCountersIntoChanges) {
    CSysRSManager rsm("");
    INDICATOR_FLOW* pRecvd = rsm.GetFlowIndicator(CSysRSManager::IND_NIO_E0_RECVD);
    clibIndicatorAdd(pRecvd, 1000);
    rsm.UpdateIndicators();
    clibIndicatorAdd(pRecvd, 600);
    rsm.UpdateIndicators();
    // The counter went from 1000 to 1600, so this cycle's change is 600.
    EXPECT_EQ(pRecvd->nChange, 600u);
    pRecvd->nCounter = 0;
    rsm.UpdateIndicators();
    // A counter below its last value (0 after 1600) gives a change of 0, not a huge unsigned
    // difference. The peak of 1000 stays from the first cycle.
    EXPECT_EQ(pRecvd->nChange, 0u);
    EXPECT_EQ(pRecvd->nPeakChange, 1000u);
}

TEST(SysRSManager, DiskStatisticsOnlyWithAWorkPath) {
    CSysRSManager none("");
    none.UpdateIndicators();
    // Start values that no zero result could leave behind, so the checks prove that all three
    // outputs are written.
    int64_t nSize = -1, nUsed = -1;
    WORD nPercent = 77;
    none.GetDiskStat(&nSize, &nUsed, &nPercent);
    EXPECT_EQ(nSize, 0);
    EXPECT_EQ(nUsed, 0);
    EXPECT_EQ(nPercent, 0);

    CSysRSManager work("/tmp");
    work.UpdateIndicators();
    work.GetDiskStat(&nSize, &nUsed, &nPercent);
    EXPECT_GT(nSize, 0);
    EXPECT_LE(nUsed, nSize);
    EXPECT_EQ(nPercent, static_cast<WORD>(nUsed * 100 / nSize));

    WORD nSample = 1;
    int nChange = 1;
    work.GetProcessorStat(&nSample, &nChange);
    int64_t nTotal = -1, nAvail = -1;
    work.GetMemoryStat(&nTotal, &nAvail, &nSample, &nChange);
    EXPECT_GE(nTotal, 0);
    EXPECT_GE(nAvail, 0);
    EXPECT_EQ(nChange, 0);  // no earlier sample to compare with
}

}  // namespace
