/*
 * Checks the pools from which XML documents take records for nodes, attributes and short texts. A
 * CXmlRecordPool hands out whole chains of records and grows by runs of kXmlRecordsPerRun; a
 * CXmlRecordCache sits on a pool and deals in single records. Run counts are the measure for
 * reuse: they must not rise when freed records could serve instead.
 */
#include "data/xml/XmlPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/xml/Xml.h"
#include "tests/data/xml/XmlTestUtil.h"

namespace {

// Builds a document of nItems elements with an attribute and a short text each.
void Fill(CXML& xml, int nItems) {
    HXMLITEM r = xml.GetRootItem();
    for (int i = 0; i < nItems; ++i) {
        HXMLITEM h = xml.InsertItem(r, "item", XIT_ELEMENT, XIF_NEW);
        xml.SetAttribute(h, "id", std::to_string(i).c_str());
        xml.SetText(h, "short");
    }
}

TEST(XmlPool, SharedPoolsAreReadyBeforeMain) {
    EXPECT_TRUE(XmlSharedPoolsReady());
    CXmlPools pools;
    ASSERT_TRUE(XmlGetSharedPools(pools));
    // Record sizes have to match the types placed in them, or an object would run past its record.
    EXPECT_EQ(pools.pNodes->GetRecordSize(), static_cast<int>(sizeof(XmlNode)));
    EXPECT_EQ(pools.pAttribs->GetRecordSize(), static_cast<int>(sizeof(XmlAttrib)));
    EXPECT_EQ(pools.pSmallStrs->GetRecordSize(), kXmlSmallStrBytes);
}

TEST(XmlPool, RecordsOfFreedDocumentsAreReused) {
    CXmlPools pools;
    ASSERT_TRUE(XmlGetSharedPools(pools));
    {
        CXML xml("ROOT", 936);
        Fill(xml, 5000);
    }
    // The first document has ended by now, so these counts already cover what one document of this
    // size needs.
    int nRuns = pools.pNodes->GetRunCount();
    int nStrRuns = pools.pSmallStrs->GetRunCount();
    // Each document ends before the next begins, so five rounds need no more than one did; one
    // extra run is tolerated.
    for (int round = 0; round < 5; ++round) {
        CXML xml("ROOT", 936);
        Fill(xml, 5000);
    }
    // Memory grows only by what documents hold at once, and by whole runs.
    EXPECT_LE(pools.pNodes->GetRunCount(), nRuns + 1);
    EXPECT_LE(pools.pSmallStrs->GetRunCount(), nStrRuns + 1);
}

TEST(XmlPool, PoolsHandOutDistinctRecordsInRuns) {
    CXmlRecordPool* pPool = CXmlRecordPool::Create("TEST", 24);
    ASSERT_NE(pPool, nullptr);
    std::set<void*> seen;
    void *pHead, *pTail;
    int nTaken = pPool->Take(pHead, pTail);
    // A pool that is empty draws one run of 128 records.
    EXPECT_EQ(nTaken, kXmlRecordsPerRun);
    void* pLast = nullptr;
    // A free record starts with a pointer to the next one, and null ends the chain. The set
    // catches a record handed out twice.
    for (void* p = pHead; p != nullptr; p = *static_cast<void**>(p)) {
        EXPECT_TRUE(seen.insert(p).second);
        pLast = p;
    }
    EXPECT_EQ(pLast, pTail);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kXmlRecordsPerRun));
    pPool->Give(pHead, pTail, nTaken);
    void *pHead2, *pTail2;
    EXPECT_EQ(pPool->Take(pHead2, pTail2), kXmlRecordsPerRun);
    EXPECT_EQ(pHead2, pHead);
    EXPECT_EQ(pPool->GetRunCount(), 1);
    // Short chains join the last chain given back.
    void *pHead3, *pTail3;
    EXPECT_EQ(pPool->Take(pHead3, pTail3), kXmlRecordsPerRun);
    EXPECT_EQ(pPool->GetRunCount(), 2);
    pPool->Give(pHead2, pTail2, kXmlRecordsPerRun);
    // Cutting the link makes the head a chain of one, so that head, tail and count agree in the
    // call to Give.
    void* pSecond = *static_cast<void**>(pHead3);
    *static_cast<void**>(pHead3) = nullptr;
    pPool->Give(pHead3, pHead3, 1);
    void *pHead4, *pTail4;
    // The single record was put before the 128 returned earlier: 129 in one chain, from pHead3 to
    // pTail2.
    EXPECT_EQ(pPool->Take(pHead4, pTail4), kXmlRecordsPerRun + 1);
    EXPECT_EQ(pHead4, pHead3);
    EXPECT_EQ(pTail4, pTail2);
    (void)pSecond;
    CXmlRecordPool::Destroy(pPool);
    EXPECT_EQ(CXmlRecordPool::Create("SMALL", 4), nullptr);
}

TEST(XmlPool, CachedRecordsAreZeroFilled) {
    CXmlRecordPool* pPool = CXmlRecordPool::Create("TEST", 32);
    ASSERT_NE(pPool, nullptr);
    {
        CXmlRecordCache cache;
        cache.Attach(pPool);
        unsigned char* p = static_cast<unsigned char*>(cache.Alloc());
        ASSERT_NE(p, nullptr);
        // Junk in the record makes sure that the zeros found later were written by Alloc.
        std::memset(p, 0xAB, 32);
        cache.Free(p);
        unsigned char* q = static_cast<unsigned char*>(cache.Alloc());
        EXPECT_EQ(q, p);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(q[i], 0) << i;
        cache.Free(q);
        // Many frees go back to the pool in batches.
        std::vector<void*> held;
        for (int i = 0; i < 2000; ++i)
            held.push_back(cache.Alloc());
        for (void* h : held)
            cache.Free(h);
    }
    // With 128 records a run, 2000 / 128 gives 15, plus 2 is 17. Holding 2000 at once takes 16
    // runs, so one spare is allowed.
    EXPECT_LE(pPool->GetRunCount(), 2000 / kXmlRecordsPerRun + 2);
    CXmlRecordPool::Destroy(pPool);
}

}  // namespace
