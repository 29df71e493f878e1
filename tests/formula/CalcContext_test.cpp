/*
 * Checks how a calculation context hands out series buffers and clears its run state, and how
 * whole contexts are pooled. Reset comes first in the buffer tests, as its bar count n sizes the
 * buffers: n values, five planes of n for drawings and a two-float trailer at 6n. Node buffers
 * leave their planes unfilled and only count them as marker, so a drawing calls PreparePlanes
 * before writing them and MarkPlanesWritten after, and the copy functions follow that state. The
 * context pool is shared, so its test empties it at both ends.
 */
#include "formula/CalcContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(CalcContextPool, BuffersAreMarkedAndReusedAcrossRuns) {
    auto pContext = std::make_unique<CCalcContext>();
    pContext->Reset("600000", 1, 4, nullptr, 10, 0);
    float* pfFirst = pContext->TakeSeries();
    float* pfSecond = pContext->TakeSeries();
    ASSERT_NE(pfFirst, nullptr);
    ASSERT_NE(pfSecond, nullptr);
    EXPECT_NE(pfFirst, pfSecond);
    // 10 bars need 6 * 10 + 2 = 62 floats.
    EXPECT_EQ(pContext->GetPoolBlockCapacity(0), 62);
    EXPECT_EQ(pContext->GetPoolSize(), 124);
    for (int i = 0; i < 62; ++i)
        EXPECT_FALSE(FmlIsValid(pfFirst[i]));
    pfFirst[0] = 1.0f;

    // A later run over 12 bars regrows the first free block with 600 to spare.
    pContext->Reset("600000", 1, 4, nullptr, 12, 0);
    float* pfRegrown = pContext->TakeSeries();
    ASSERT_NE(pfRegrown, nullptr);
    // 12 bars need 74 floats, more than the 62 of either block, so the first becomes 74 + 600 =
    // 674. The second keeps its 62 until it is wanted.
    EXPECT_EQ(pContext->GetPoolBlockCapacity(0), 674);
    EXPECT_EQ(pContext->GetPoolSize(), 62 + 674);
    for (int i = 0; i < 674; ++i)
        ASSERT_FALSE(FmlIsValid(pfRegrown[i]));

    // Released blocks that are large enough are reused as they are.
    pContext->Reset("600000", 1, 4, nullptr, 12, 0);
    EXPECT_EQ(pContext->TakeSeries(), pfRegrown);
    EXPECT_EQ(pContext->GetPoolBlockCount(), 2);
}

TEST(CalcContextPool, NodeBuffersFillOnlyWhatIsRead) {
    auto pContext = std::make_unique<CCalcContext>();
    pContext->Reset("600000", 1, 4, nullptr, 4, 0);
    float* pf = pContext->TakeNodeSeries();
    ASSERT_NE(pf, nullptr);
    // With 4 bars the values are 0 to 3 and the trailer 24 and 25. Slots 4 to 23 are the planes,
    // whose raw content must not be relied on yet.
    for (int i : {0, 1, 2, 3, 24, 25})
        ASSERT_FALSE(FmlIsValid(pf[i])) << i;
    // The planes read as the marker without being written.
    EXPECT_TRUE(CCalcContext::PlanesAreMarker(pf, 4));
    pf[0] = 1;
    pf[24] = 0;  // the trailer
    pContext->RefillSeries(pf);
    EXPECT_FALSE(FmlIsValid(pf[0]));
    EXPECT_FALSE(FmlIsValid(pf[24]));
    pf[0] = 2;
    // With false the values keep what they held, so a caller that does not write each one leaves
    // old results behind.
    pContext->RefillSeries(pf, false);  // the caller writes the values itself
    EXPECT_EQ(pf[0], 2.0f);

    // A drawing gets the marker in its planes before it writes them.
    CCalcContext::PreparePlanes(pf, 4);
    for (int i = 4; i < 24; ++i)
        ASSERT_FALSE(FmlIsValid(pf[i])) << i;
    // Written only after PreparePlanes, which would overwrite it with the marker. Slot 5 is the
    // second bar of the first plane.
    pf[5] = 3;
    // Without this mark the planes would still count as marker and the copy below would not
    // deliver the 3.
    CCalcContext::MarkPlanesWritten(pf);
    EXPECT_FALSE(CCalcContext::PlanesAreMarker(pf, 4));
    std::vector<float> host(26, 1.0f);
    CCalcContext::CopySeriesOut(host.data(), pf, 4);
    EXPECT_EQ(host[5], 3.0f);

    // The next taker's planes read as the marker again, and are so in fact
    // once prepared for a drawing.
    pContext->GiveBackSeries(pf);
    EXPECT_EQ(pContext->TakeNodeSeries(), pf);
    EXPECT_TRUE(CCalcContext::PlanesAreMarker(pf, 4));
    // The host's slot 5 still holds 3 from the earlier copy, so the copy must write the markers
    // out and not just skip the planes.
    CCalcContext::CopySeriesOut(host.data(), pf, 4);
    for (int i = 4; i < 24; ++i)
        ASSERT_FALSE(FmlIsValid(host[i])) << i;
    CCalcContext::PreparePlanes(pf, 4);
    EXPECT_FALSE(FmlIsValid(pf[5]));
    EXPECT_TRUE(CCalcContext::PlanesAreMarker(pf, 4));
    EXPECT_FALSE(CCalcContext::PlanesAreMarker(pf, 3));  // filled for another bar count
}

TEST(CalcContextPool, SeriesCopiesCarryThePlanes) {
    auto pContext = std::make_unique<CCalcContext>();
    pContext->Reset("600000", 1, 4, nullptr, 2, 0);
    float* pfDrawing = pContext->TakeNodeSeries();
    float* pfPlain = pContext->TakeNodeSeries();
    float* pfCopy = pContext->TakeNodeSeries();
    CCalcContext::PreparePlanes(pfDrawing, 2);
    // Each of the 6 * 2 + 2 = 14 slots gets its own index, so a value copied to the wrong place
    // shows.
    for (int i = 0; i < 14; ++i)
        pfDrawing[i] = static_cast<float>(i);
    CCalcContext::MarkPlanesWritten(pfDrawing);
    pfPlain[0] = 7;
    pfPlain[12] = 0;

    CCalcContext::CopySeries(pfCopy, pfDrawing, 2);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(pfCopy[i], static_cast<float>(i));
    // pfCopy has written planes from the copy before, so this shows that the state of the planes
    // is replaced along with the values.
    CCalcContext::CopySeries(pfCopy, pfPlain, 2);  // the drawing's planes go
    EXPECT_EQ(pfCopy[0], 7.0f);
    EXPECT_EQ(pfCopy[12], 0.0f);
    EXPECT_TRUE(CCalcContext::PlanesAreMarker(pfCopy, 2));

    std::vector<float> host(14, 0.0f);
    CCalcContext::CopySeriesOut(host.data(), pfCopy, 2);
    EXPECT_EQ(host[0], 7.0f);
    for (int i = 2; i < 12; ++i)
        EXPECT_FALSE(FmlIsValid(host[i])) << i;
    EXPECT_EQ(host[12], 0.0f);
    CCalcContext::CopySeriesOut(host.data(), pfDrawing, 2);
    EXPECT_EQ(host[5], 5.0f);
}

TEST(CalcContextPool, NegativeBarCountGivesNoBuffer) {
    auto pContext = std::make_unique<CCalcContext>();
    pContext->Reset("", 0, 4, nullptr, -1, 0);
    // A count of -1 would come to 6 * -1 + 2 = -4 floats. The request gives null and adds no block
    // to the pool.
    EXPECT_EQ(pContext->TakeSeries(), nullptr);
    EXPECT_EQ(pContext->GetPoolBlockCount(), 0);
}

TEST(CalcContext, ResetStoresTheSecurityAndClearsTheRunState) {
    auto pContext = std::make_unique<CCalcContext>();
    tag_BarRecord aBars[2] = {};
    // The run state is made dirty first, so the zeros checked below can only come from Reset.
    pContext->m_nError = 1;
    pContext->m_bForeign = 1;
    pContext->m_nVarCount = 5;
    pContext->m_nLevel2Count = 9;
    pContext->m_bSessionLoaded = true;  // the session table is asked again
    pContext->Reset("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 27, 5, aBars, 2, 1);
    EXPECT_STREQ(pContext->m_acCode, "ABCDEFGHIJKLMNOPQRSTUV");  // cut to 22
    EXPECT_EQ(pContext->m_nMarket, 27);
    EXPECT_EQ(pContext->m_nPeriod, 5);
    // The context keeps the caller's pointer and no copy, so the bars must outlive the run.
    EXPECT_EQ(pContext->m_pBars, aBars);
    EXPECT_EQ(pContext->m_nBarCount, 2);
    EXPECT_EQ(pContext->m_nHostFlag, 1u);
    EXPECT_EQ(pContext->m_nError, 0u);
    EXPECT_EQ(pContext->m_bForeign, 0u);
    EXPECT_EQ(pContext->m_nVarCount, 0);
    EXPECT_EQ(pContext->m_nLevel2Count, 0);
    EXPECT_FALSE(pContext->m_bSessionLoaded);
}

TEST(ContextPool, FreeContextsAreReusedAndTrimmedBehindTheHead) {
    // Contexts left by earlier tests would upset the sizes counted below.
    FmlFreeContextPool();
    CCalcContext* pA = FmlTakePooledContext();
    CCalcContext* pB = FmlTakePooledContext();
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    EXPECT_NE(pA, pB);
    EXPECT_EQ(FmlContextPoolSize(), 2);
    FmlReturnPooledContext(pA);
    EXPECT_EQ(FmlTakePooledContext(), pA);  // the first free block
    FmlReturnPooledContext(pA);
    FmlReturnPooledContext(pB);
    CCalcContext* pC = FmlTakePooledContext();
    CCalcContext* pD = FmlTakePooledContext();
    CCalcContext* pE = FmlTakePooledContext();  // every block in use: a new head
    EXPECT_EQ(FmlContextPoolSize(), 3);
    FmlReturnPooledContext(pC);
    FmlReturnPooledContext(pD);
    FmlReturnPooledContext(pE);
    // The head stays even when free, so pE survives while the blocks of pC and pD are released and
    // those pointers must not be used again.
    FmlTrimContextPool();  // free blocks behind the head go
    EXPECT_EQ(FmlContextPoolSize(), 1);
    EXPECT_EQ(FmlTakePooledContext(), pE);
    // Empties the pool although pE is still taken, so no context may be in use by a caller at this
    // point.
    FmlFreeContextPool();
    EXPECT_EQ(FmlContextPoolSize(), 0);
}

}  // namespace
