#include "net/trading/TcDict.h"

#include <gtest/gtest.h>

#include "data/ix/IXCommon.h"

namespace {

TEST(TcDict, TheLastReleaseDeletesOnce) {
    CTcDict* pDict = new CTcDict;
    EXPECT_EQ(pDict->AddRef(), pDict);
    EXPECT_EQ(pDict->AddRef(), pDict);
    EXPECT_EQ(pDict->Release(), 2);
    EXPECT_EQ(pDict->Release(), 1);
    EXPECT_EQ(pDict->Release(), 0);  // AddressSanitizer reports a second delete or a leak
}

TEST(TcDict, AnEmptyDictionaryHasNoStructures) {
    CTcDict* pDict = new CTcDict;
    EXPECT_EQ(pDict->Dict().GetStructCount(), 0);
    EXPECT_EQ(pDict->Dict().GetFieldCount(), 0);
    CIXCommon request(&pDict->Dict(), &pDict->Cache());
    char sz[256];
    EXPECT_FALSE(request.CreateStructToNodeWrite(100, sz, sizeof(sz)));
    pDict->Release();
}

}  // namespace
