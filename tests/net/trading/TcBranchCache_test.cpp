#include "net/trading/TcBranchCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/clib/Md5.h"
#include "net/trading/TcCacheFiles.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcSessionProfile.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/ScratchDir.h"

namespace {

// A centre's dictionary byte by byte in the raw form: the field count with
// no option word before it, 35-byte field records, each structure as its
// field count, ID and field IDs, then version, build number, stamp, a
// mapper section of two zero counts and the 32-byte extension block.
std::string CentreDict(bool bExtension) {
    std::string bytes;
    auto w16 = [&bytes](WORD w) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    };
    auto field = [&](WORD wID, WORD wWidth, const std::string& caption) {
        w16(wID);
        bytes += static_cast<char>(QIM_DT_STRING);
        bytes += '\0';  // display flags
        w16(wWidth);
        bytes += caption;
        bytes.append(kIXCaptionSize - caption.size(), '\0');
        bytes.append(2, '\0');  // hidden, cache
        w16(0);                 // common
        bytes.append(4, '\0');  // reserved
    };
    auto words = [&w16](std::initializer_list<WORD> list) {
        for (WORD w : list)
            w16(w);
    };
    w16(2);
    field(120, 16, "Account");
    field(122, 12, "Customer");
    w16(2);
    words({1, 100, 120});
    words({2, 101, 120, 122});
    words({1, 0, 0, 0});  // version 1, build 0, stamp 0
    words({0, 0});        // no names, no relocations
    if (bExtension) bytes.append(kIXDictExtensionSize, '\0');
    return bytes;
}

std::string Text(const std::vector<BYTE>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(TcBranchCache, CentreDictionariesAreRaw) {
    const std::string bytes = CentreDict(true);
    ASSERT_EQ(bytes.size(), 2 + 2 * 35 + 2 + 6 + 8 + 8 + 4 + 32u);
    BYTE abyDigest[16];
    CTcDict* pDict =
        TcCreateDict(bytes.data(), static_cast<DWORD>(bytes.size()), 936, 936, abyDigest);
    const IXStructInfo* pAnswer = pDict->Dict().GetStructInfo(101);
    ASSERT_NE(pAnswer, nullptr);
    EXPECT_EQ(+pAnswer->m_wFieldNum, 2);
    const IXFieldInfo* pField = pDict->Dict().GetFieldInfo(0, 122);
    ASSERT_NE(pField, nullptr);
    EXPECT_STREQ(pField->m_szCaption, "Customer");
    std::vector<char> buffer(4096);
    CIXCommon request(&pDict->Dict(), &pDict->Cache());
    EXPECT_TRUE(request.CreateStructToNodeWrite(100, buffer.data(), 4096));
    BYTE abyExpected[16];
    clibMD5OfBuffer(bytes.data(), static_cast<int>(bytes.size()), abyExpected);
    EXPECT_EQ(std::memcmp(abyDigest, abyExpected, 16), 0);
    pDict->Release();
}

// What a cache file gives back is kept only when it is one whole raw
// dictionary; anything else is stale and read as none, digest and size
// zero, so that the centre is asked for the dictionary again.
TEST(TcBranchCache, StaleCachedDictionariesCountAsNone) {
    struct Case {
        const char* pszName;
        std::string bytes;
        WORD wStructID;  // 0: stale
    };
    const Case cases[] = {
        {"raw", CentreDict(true), 101},
        {"raw, no extension block", CentreDict(false), 101},
        {"fixture, raw", Text(FixtureDictBuffer()), 1123},
        {"fixture with an option word", Text(FixtureDictBuffer(4)), 0},
        {"raw and more", CentreDict(true) + "xx", 0},
        {"not a dictionary", "not a dictionary", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        BYTE abyDigest[16];
        std::memset(abyDigest, 0x55, 16);
        DWORD dwLength = static_cast<DWORD>(c.bytes.size());
        CTcDict* pDict = TcCreateCachedDict(c.bytes.empty() ? nullptr : c.bytes.data(), &dwLength,
                                            936, 936, abyDigest);
        BYTE abyExpected[16] = {};
        if (c.wStructID != 0) {
            EXPECT_NE(pDict->Dict().GetStructInfo(c.wStructID), nullptr);
            EXPECT_EQ(dwLength, c.bytes.size());
            clibMD5OfBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()), abyExpected);
        } else {
            EXPECT_EQ(pDict->Dict().GetStructCount(), 0);
            EXPECT_EQ(pDict->Dict().GetFieldCount(), 0);
            EXPECT_EQ(dwLength, 0u);
        }
        EXPECT_EQ(std::memcmp(abyDigest, abyExpected, 16), 0);
        pDict->Release();
    }
}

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
        // Not the raw form: stale, read as none.
        const std::vector<BYTE> withOption = FixtureDictBuffer(4);
        pCache->SetItem(kTcBranchFirstDictItem + 1, withOption.data(),
                        static_cast<UINT>(withOption.size()));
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
