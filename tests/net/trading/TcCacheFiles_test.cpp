#include "net/trading/TcCacheFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/clib/Base64.h"
#include "base/clib/PathFunc.h"
#include "tests/net/trading/TcsFiles.h"
#include "tests/support/ScratchDir.h"

namespace {

std::string Name(const CTcCacheStorage* pStorage) {
    return pStorage != nullptr ? pStorage->GetName() : "<null>";
}

// Every file below a folder with its size and change time.
std::map<std::string, std::pair<uintmax_t, long long>> Listing(const std::string& folder) {
    std::map<std::string, std::pair<uintmax_t, long long>> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        files[it->path().string()] = {
            static_cast<uintmax_t>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return files;
}

TEST(TcCacheFiles, FileNamesOfTheFourKinds) {
    ScratchDir dir;
    CTcCacheFiles files((dir / "TcApi_Cache").c_str());
    struct Case {
        CTcCacheStorage* pStorage;
        const char* pszName;
    } cases[] = {
        {files.OpenHostCache("trade.example", 7708), "HOST-trade.example(7708)-2.TCS"},
        {files.OpenEntryCache(18, 7), "18-ENTRY-0007-2.TCS"},
        {files.OpenBranchCache(18, 3201), "18-BRANCH-00003201-2.TCS"},
        // A host text never leads out of the folder.
        {files.OpenHostCache("../../etc/x", 1), "HOST-.._.._etc_x(1)-2.TCS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Name(c.pStorage), c.pszName);
        ASSERT_NE(c.pStorage, nullptr);
        c.pStorage->SetInt(0, 1);
        files.CloseCacheStorage(c.pStorage);
        EXPECT_TRUE(ScratchDir::Exists(dir / "TcApi_Cache/" + c.pszName)) << c.pszName;
    }
    struct stat st;
    ASSERT_EQ(stat((dir / "TcApi_Cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TcCacheFiles, UserCacheNamesAreStableAndFileSafe) {
    struct Case {
        const char* pszAccount;
        std::string bytes;  // the scrambled account
    } cases[] = {
        // One character: one byte combined with the constant; 0xA5 becomes
        // 0xFF, whose standard Base64 "/w==" holds a '/'.
        {"\xA5", std::string(1, '\xFF')},
        {"A", std::string(1, 'A' ^ kTcUserCacheScramble)},
        // The bytes between take the last byte, which stays.
        {"12345", std::string{static_cast<char>('1' ^ kTcUserCacheScramble), '2' ^ '5', '3' ^ '5',
                              '4' ^ '5', '5'}},
        {"\xFB\xBF\x04", std::string{static_cast<char>(0xFB ^ kTcUserCacheScramble),
                                     static_cast<char>(0xBF ^ 0x04), '\x04'}},
        {"12", std::string{static_cast<char>('1' ^ kTcUserCacheScramble), '2'}},
    };
    for (const auto& c : cases) {
        char szBase64[64];
        ASSERT_GT(clibBase64Encode(c.bytes.data(), static_cast<int>(c.bytes.size()), szBase64,
                                   sizeof(szBase64)),
                  0);
        std::string expected = szBase64;
        for (char& ch : expected) {
            if (ch == '+') ch = '-';
            if (ch == '/') ch = '_';
        }
        char szName[260];
        CTcCacheFiles::UserCacheName(18, 3201, c.pszAccount, szName, sizeof(szName));
        EXPECT_EQ(std::string(szName), "18-USER-3201-" + expected + "-2.TCS");
        EXPECT_EQ(std::string(szName).find('/'), std::string::npos);
        char szAgain[260];
        CTcCacheFiles::UserCacheName(18, 3201, c.pszAccount, szAgain, sizeof(szAgain));
        EXPECT_STREQ(szName, szAgain);
    }
    char szName[260];
    CTcCacheFiles::UserCacheName(18, 3201, "\xA5", szName, sizeof(szName));
    EXPECT_STREQ(szName, "18-USER-3201-_w==-2.TCS");
}

// Accounts that differ in one byte or in the order of their bytes never
// share a cache file.
TEST(TcCacheFiles, NearEqualAccountsGetTheirOwnNames) {
    const char* const pairs[][2] = {{"123", "132"},       {"1A", "1B"},
                                    {"abc", "acb"},       {"12", "21"},
                                    {"A001", "A002"},     {"99", "90"},
                                    {"100200", "100201"}, {"x", "y"},
                                    {"ab", "abb"},        {"1234567890", "1234567809"}};
    for (const auto& p : pairs) {
        char szFirst[260], szSecond[260];
        CTcCacheFiles::UserCacheName(18, 3201, p[0], szFirst, sizeof(szFirst));
        CTcCacheFiles::UserCacheName(18, 3201, p[1], szSecond, sizeof(szSecond));
        EXPECT_STRNE(szFirst, szSecond) << p[0] << " and " << p[1];
    }
}

TEST(TcCacheFiles, OpeningTwiceSharesOneStorage) {
    ScratchDir dir;
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pFirst = files.OpenBranchCache(1, 2);
    // The same thread may open it again: the locks are recursive.
    CTcCacheStorage* pSecond = files.OpenBranchCache(1, 2);
    EXPECT_EQ(pFirst, pSecond);
    ASSERT_TRUE(pFirst->SetInt(0, 42));
    files.CloseCacheStorage(pSecond);
    files.CloseCacheStorage(pFirst);
    CTcCacheStorage* pThird = files.OpenBranchCache(1, 2);
    EXPECT_EQ(pThird, pFirst);  // kept until CloseAll
    EXPECT_EQ(pThird->GetInt(0, 0), 42);
    files.CloseCacheStorage(pThird);
}

TEST(TcCacheFiles, UserCachesGoWithTheirLastUser) {
    ScratchDir dir;
    const std::string name = [] {
        char sz[260];
        CTcCacheFiles::UserCacheName(1, 2, "A001", sz, sizeof(sz));
        return std::string(sz);
    }();
    {
        CTcCacheFiles files(dir.Path().c_str());
        CTcCacheStorage* pUser = files.OpenUserCache(1, 2, "A001");
        CTcCacheStorage* pAgain = files.OpenUserCache(1, 2, "A001");
        ASSERT_EQ(pUser, pAgain);
        EXPECT_TRUE(pUser->IsUserCache());
        ASSERT_TRUE(pUser->SetItem(3, "mine", 4));
        files.CloseCacheStorage(pAgain);
        files.CloseCacheStorage(pUser);
        EXPECT_EQ(ScratchDir::Read(dir / name), TcsImage({{3, "mine"}}));
        // Deleted now: the next open reads the file anew.
        ASSERT_TRUE(ScratchDir::Write(dir / name, TcsImage({{3, "disk"}})));
        CTcCacheStorage* pNew = files.OpenUserCache(1, 2, "A001");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pNew->GetItemPtr(3)), 4), "disk");
        files.CloseCacheStorage(pNew);
    }
    // Across starts the same account finds the same file.
    CTcCacheFiles files(dir.Path().c_str());
    CTcCacheStorage* pUser = files.OpenUserCache(1, 2, "A001");
    EXPECT_EQ(pUser->GetItemSize(3), 4);
    files.CloseCacheStorage(pUser);
}

TEST(TcCacheFiles, WithoutAFolderCachesLiveInMemoryOnly) {
    ScratchDir dir;
    {
        CTcCacheFiles files("");
        EXPECT_FALSE(files.IsPersistent());
        CTcCacheStorage* pHost = files.OpenHostCache("h", 1);
        ASSERT_TRUE(pHost->SetInt(4, 9));
        files.CloseCacheStorage(pHost);
        pHost = files.OpenHostCache("h", 1);
        EXPECT_EQ(pHost->GetInt(4, 0), 9);  // in memory while the map lives
        files.CloseCacheStorage(pHost);
    }
    CTcCacheFiles files("");
    CTcCacheStorage* pHost = files.OpenHostCache("h", 1);
    EXPECT_FALSE(pHost->HasItem(4));  // empty at every start
    files.CloseCacheStorage(pHost);
}

TEST(TcCacheFiles, TheProgramFolderIsNeverWritten) {
    char szModule[260];
    ASSERT_NE(clibGetModuleDir(nullptr, szModule, sizeof(szModule)), nullptr);
    auto before = Listing(szModule);
    ScratchDir work;
    {
        CTcCacheFiles files((work / "TcApi_Cache/").c_str());
        for (int i = 0; i < 3; ++i) {
            CTcCacheStorage* pStorage = files.OpenBranchCache(1, i);
            pStorage->SetItem(6, "dictionary", 10);
            files.CloseCacheStorage(pStorage);
            CTcCacheStorage* pUser = files.OpenUserCache(1, i, "U1");
            pUser->SetInt(0, i);
            files.CloseCacheStorage(pUser);
        }
    }
    EXPECT_EQ(Listing(szModule), before);
    EXPECT_EQ(Listing(work / "TcApi_Cache").size(), 6u);
}

}  // namespace
