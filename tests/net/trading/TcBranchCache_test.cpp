#include "net/trading/TcBranchCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clib/Md5.h"
#include "net/trading/TcCacheFiles.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcSessionProfile.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/ScratchDir.h"

namespace {

TEST(TcBranchCache, OtherCodePagesEmptyTheCache) {
    ScratchDir dir;
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pCache = files.OpenBranchCache(1, 2);
    ASSERT_TRUE(pCache->SetInt(0, 5));
    // Absent code pages read as the model's: nothing to do for 936/936.
    EXPECT_FALSE(TcSyncCacheCodePages(pCache, 936, 936, 936));
    EXPECT_TRUE(pCache->HasItem(0));
    // Written under 936, read by a client of 950: emptied, 950 recorded.
    EXPECT_TRUE(TcSyncCacheCodePages(pCache, 950, 936, 936));
    EXPECT_FALSE(pCache->HasItem(0));
    EXPECT_EQ(pCache->GetInt(kTcCacheTextCodePageItem, 0), 950);
    EXPECT_EQ(pCache->GetInt(kTcCacheDictCodePageItem, 0), 936);
    EXPECT_FALSE(TcSyncCacheCodePages(pCache, 950, 936, 936));
    files.CloseCacheStorage(pCache);
}

TEST(TcBranchCache, ServerConfigAndConfigText) {
    ScratchDir dir;
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pCache = files.OpenBranchCache(1, 2);
    TcServerConfig config;
    TcReadServerConfig(pCache, &config);
    EXPECT_EQ(config.nValue1, 0);
    EXPECT_EQ(config.astrTexts[2], "");
    config.nValue1 = 3;
    config.nValue2 = -4;
    config.astrTexts[0] = "a";
    config.astrTexts[2] = "ccc";
    TcStoreServerConfig(pCache, config);
    EXPECT_EQ(pCache->GetItemSize(2), 2);  // with its NUL
    TcStoreConfigText(pCache, "[S]\r\nK=V\r\n", 10);
    files.CloseCacheStorage(pCache);

    CTcCacheFiles again(dir.Path().c_str());
    pCache = again.OpenBranchCache(1, 2);
    TcServerConfig read;
    TcReadServerConfig(pCache, &read);
    EXPECT_EQ(read.nValue1, 3);
    EXPECT_EQ(read.nValue2, -4);
    EXPECT_EQ(read.astrTexts[0], "a");
    EXPECT_EQ(read.astrTexts[1], "");
    EXPECT_EQ(read.astrTexts[2], "ccc");
    EXPECT_EQ(TcReadConfigText(pCache), "[S]\r\nK=V\r\n");
    TcStoreConfigText(pCache, nullptr, 0);
    EXPECT_EQ(pCache->GetItemSize(kTcBranchConfigTextItem), 1);
    again.CloseCacheStorage(pCache);
}

TEST(TcBranchCache, BranchStateComesBackAfterALogin) {
    const std::vector<BYTE> dict = FixtureDictBuffer();
    BYTE abyDigest[16];
    clibMD5OfBuffer(dict.data(), static_cast<int>(dict.size()), abyDigest);
    ScratchDir dir;
    {
        CTcCacheFiles files(dir.Path().c_str());
        CTcCacheStorage* pCache = files.OpenBranchCache(18, 3201);
        TcSyncCacheCodePages(pCache, 936, 936, 936);
        TcServerConfig config;
        config.nValue1 = 1;
        config.astrTexts[1] = "server text";
        TcStoreServerConfig(pCache, config);
        TcStoreConfigText(pCache, "[Trade]\r\nA=1\r\n", 14);
        pCache->SetItem(kTcBranchFirstDictItem + 0, dict.data(), static_cast<UINT>(dict.size()));
        pCache->SetItem(kTcBranchFirstDictItem + 2, dict.data(), static_cast<UINT>(dict.size()));
        files.CloseCacheStorage(pCache);
    }
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pCache = files.OpenBranchCache(18, 3201);
    TcServerConfig config;
    CTcSessionProfile profile(936);
    TcFuncDicts dicts;
    TcLoadBranchState(pCache, 936, 936, 936, &config, &profile, &dicts);
    files.CloseCacheStorage(pCache);

    EXPECT_EQ(config.nValue1, 1);
    EXPECT_EQ(config.astrTexts[1], "server text");
    BYTE abyConfigDigest[16];
    clibMD5OfBuffer("[Trade]\r\nA=1\r\n", 14, abyConfigDigest);
    EXPECT_EQ(std::memcmp(profile.GetConfigsDigest(), abyConfigDigest, 16), 0);
    for (int nType = 0; nType < kTcFuncTypes; ++nType) {
        SCOPED_TRACE(nType);
        bool bCached = nType == 0 || nType == 2;
        ASSERT_NE(dicts.apDicts[nType], nullptr);
        EXPECT_EQ(dicts.apDicts[nType]->Dict().GetStructCount() > 0, bCached);
        EXPECT_EQ(dicts.adwSizes[nType], bCached ? dict.size() : 0u);
        BYTE abyZero[16] = {};
        EXPECT_EQ(std::memcmp(dicts.amd5Dicts[nType], bCached ? abyDigest : abyZero, 16), 0);
    }
    // A request written with a restored dictionary.
    std::vector<char> buffer(4096);
    CIXCommon request(&dicts.apDicts[2]->Dict(), &dicts.apDicts[2]->Cache());
    EXPECT_TRUE(request.CreateStructToNodeWrite(1200, buffer.data(), 4096));

    // A cache written under another code page gives nothing back.
    pCache = files.OpenBranchCache(18, 3201);
    TcLoadBranchState(pCache, 950, 936, 936, &config, &profile, &dicts);
    files.CloseCacheStorage(pCache);
    EXPECT_EQ(config.nValue1, 0);
    EXPECT_EQ(dicts.apDicts[0]->Dict().GetStructCount(), 0);
    BYTE abyZero[16] = {};
    EXPECT_EQ(std::memcmp(profile.GetConfigsDigest(), abyZero, 16), 0);
}

TEST(TcBranchCache, DictionariesFromBadBuffersStayEmpty) {
    BYTE abyDigest[16];
    CTcDict* pDict = TcCreateDict("not a dictionary", 16, 936, 936, abyDigest);
    EXPECT_EQ(pDict->Dict().GetStructCount(), 0);
    pDict->Release();
    pDict = TcCreateDict(nullptr, 0, 936, 936, abyDigest);
    BYTE abyZero[16] = {};
    EXPECT_EQ(std::memcmp(abyDigest, abyZero, 16), 0);
    pDict->Release();
}

}  // namespace
