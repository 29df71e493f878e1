// The protected resource store: enciphered loose files by manifest rule,
// package lookup by folder name and by "CurUseName", the size protocol, one
// open per package, path normalisation, and generated paths that must never
// serve a byte from outside the home folder. Files are enciphered by an
// OpenSSL-based Blowfish oracle under the key setting.
#include "SessionManager/FileSecurityMag.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ZipMaker.h"

namespace {

using qim::mobile::CFileSecurityMag;

// Without a key it uses the configured key text, the one a store falls back to when Init gets an
// empty key. Only whole blocks of 8 are enciphered and the rest stays readable: of the 17 bytes of
// "var packaged = 1;" the last one is stored as it is.
std::string Encipher(std::string text, const std::string& key = std::string()) {
    std::string strKey = key;
    if (strKey.empty()) {
        char szKey[260];
        int n = qim::mobile::CfgGetDaxKeyText(szKey, sizeof(szKey));
        strKey.assign(szKey, static_cast<size_t>(n));
    }
    bforacle::Cipher cipher = bforacle::Cipher::Keyed(strKey.data(), strKey.size());
    cipher.Encrypt(reinterpret_cast<uint8_t*>(text.data()), text.size() / 8 * 8);
    return text;
}

class FileSecurityMagTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = m_dir / "home/";
        // mkdir creates one level at a time, so parents come before their children. "outside" lies
        // beside "home", where no request may reach.
        for (const char* psz : {"home", "home/web", "home/web/sub", "home/res", "home/res/img",
                                "home/res/doc", "outside"})
            ASSERT_EQ(mkdir((m_dir / psz).c_str(), 0755), 0);
    }
    // The result of GetFile goes to pnResult, and the buffer is cut to it only when the file
    // fitted. With a negative result, or one above nSize, the string keeps its full nSize bytes,
    // so callers look at the number first.
    std::string Get(CFileSecurityMag& store, const std::string& path, int nSize, int* pnResult) {
        std::string buf(static_cast<size_t>(nSize), '\0');
        *pnResult = store.GetFile(path.c_str(), buf.data(), nSize);
        if (*pnResult >= 0 && *pnResult <= nSize) buf.resize(static_cast<size_t>(*pnResult));
        return buf;
    }

    ScratchDir m_dir;
    std::string m_home;
};

TEST_F(FileSecurityMagTest, LooseFilesFollowTheManifestAndTheSizeProtocol) {
    const std::string js = "function f() { return 42; } // script";
    // 100003 is 12500 blocks of 8 and 3 bytes over, which gives the file a tail that is never
    // enciphered.
    const std::string big = zipmaker::Bytes(100003, 9);
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/manifest.json",
                                  "{\"Public\":{\"DecryptRule\":\"*.js, sub/*.DAT\"}}"));
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/a.js", Encipher(js)));
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/a.html", "<p>as stored</p>"));
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/sub/big.dat", Encipher(big)));
    ASSERT_TRUE(ScratchDir::Write(m_home + "plain.txt", "not listed"));
    CFileSecurityMag store;
    store.Init(m_home.c_str(), " web/ ,other/", "", "");

    int n = 0;
    struct Case {
        const char* pszPath;
        std::string want;
    } cases[] = {
        {"web/a.js", js},       {"web/a.html", "<p>as stored</p>"},
        {"web\\a.js", js},      {"web/./a.js", js},
        {"web//a.js#frag", js}, {"web\\/sub\\\\..\\a.js", js},
    };
    // The spellings all come down to two files: backslashes count as slashes, empty and "." parts
    // vanish, ".." takes back the part before it, and the text from "#" on is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        EXPECT_EQ(Get(store, m_home + c.pszPath, 4096, &n), c.want);
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
    }
    // Below no listed prefix, or missing.
    EXPECT_EQ(store.GetFile((m_home + "plain.txt").c_str(), &n, sizeof(n)), -1);
    EXPECT_EQ(Get(store, m_home + "web/missing.js", 100, &n), "");
    // A missing loose file gives 0, while a path under no listed prefix gives -1.
    EXPECT_EQ(n, 0);

    // The size protocol: a small buffer gets the size and the stored bytes.
    std::string stored = Encipher(big);
    std::string head = Get(store, m_home + "web/sub/big.dat", 1000, &n);
    EXPECT_EQ(n, 100003);
    EXPECT_EQ(head, stored.substr(0, 1000));
    std::string whole = Get(store, m_home + "web/sub/big.dat", 100004, &n);
    EXPECT_EQ(n, 100003);
    EXPECT_EQ(whole.substr(0, 100000), big.substr(0, 100000));
    EXPECT_EQ(whole.substr(100000), stored.substr(100000));  // the tail as stored
}

TEST_F(FileSecurityMagTest, PackagesByFolderNameAndByCurUseName) {
    const std::string secret = "var packaged = 1;";
    ASSERT_TRUE(zipmaker::Make(m_home + "res/img/img.zip",
                               {{"x.png", "PNG-in-img", 6},
                                {"manifest.json", "{\"Public\":{\"DecryptRule\":\"js/*.js\"}}", 0},
                                {"js/m.js", Encipher(secret), 6},
                                {"m.js", Encipher(secret), 0}}));
    ASSERT_TRUE(zipmaker::Make(m_home + "res/res.zip", {{"doc/y.txt", "from res.zip", 6}}));
    CFileSecurityMag store;
    store.Init(m_home.c_str(), "", "res/", "");
    int n = 0;
    struct Case {
        const char* pszPath;
        int nResult;
        std::string want;
    } cases[] = {
        {"res/img/x.png", 10, "PNG-in-img"},
        {"res/img/js/m.js", 17, secret},         // deciphered by the package's rule
        {"res/img/m.js", 17, Encipher(secret)},  // outside the rule: as stored
        {"res/doc/y.txt", 12, "from res.zip"},   // no doc.zip: the outer package
        {"res/img/none.png", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszPath);
        std::string got = Get(store, m_home + c.pszPath, 4096, &n);
        EXPECT_EQ(n, c.nResult);
        // After a failure the buffer still has its full 4096 bytes and would not equal the empty
        // text of the row.
        if (n >= 0) {
            EXPECT_EQ(got, c.want);
        }
    }
    EXPECT_EQ(store.GetPackageCount(), 2u);
    // Opened once: a package replaced on disk is not seen.
    ASSERT_TRUE(zipmaker::Make(m_home + "res/img/img.zip", {{"x.png", "replaced", 0}}));
    EXPECT_EQ(Get(store, m_home + "res/img/x.png", 4096, &n), "PNG-in-img");
    EXPECT_EQ(store.GetPackageCount(), 2u);

    // "CurUseName" picks the package of a folder; a name that leaves the
    // folder picks none.
    ASSERT_TRUE(zipmaker::Make(m_home + "res/img/img_v2.zip", {{"x.png", "v2", 0}}));
    ASSERT_TRUE(
        ScratchDir::Write(m_home + "res/img/loadsetting.json", "{\"CurUseName\":\"img_v2.zip\"}"));
    CFileSecurityMag second;
    second.Init(m_home.c_str(), "", "res/", "");
    // img.zip is still in the folder and now holds "replaced", so "v2" can only come from the
    // named package.
    EXPECT_EQ(Get(second, m_home + "res/img/x.png", 4096, &n), "v2");
    // Three steps up from home/res/img lead to the folder that holds "outside", so the name below
    // points at a real package with a matching entry; a missing file cannot explain the refusal.
    ASSERT_TRUE(zipmaker::Make(m_dir / "outside/evil.zip", {{"x.png", "evil", 0}}));
    ASSERT_TRUE(ScratchDir::Write(m_home + "res/img/loadsetting.json",
                                  "{\"CurUseName\":\"../../../outside/evil.zip\"}"));
    CFileSecurityMag third;
    third.Init(m_home.c_str(), "", "res/", "");
    // There is no falling back either: img.zip, which has an x.png, is not used in place of the
    // refused name.
    EXPECT_EQ(third.GetFile((m_home + "res/img/x.png").c_str(), &n, sizeof(n)), -1);
}

TEST_F(FileSecurityMagTest, KeyTextFromTheCallerOrTheSetting) {
    // Exactly two blocks, so no byte of the text is readable in the stored file.
    const std::string text = "sixteen bytes!!!";
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/manifest.json",
                                  "{\"Public\":{\"DecryptRule\":\"*.txt\"}}"));
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/k.txt", Encipher(text, "own key")));
    int n = 0;
    CFileSecurityMag own;
    own.Init(m_home.c_str(), "web/", "", "own key");
    EXPECT_EQ(Get(own, m_home + "web/k.txt", 100, &n), text);
    qim::mobile::CfgSetDaxKeyText("own key");
    CFileSecurityMag fromSetting;
    fromSetting.Init(m_home.c_str(), "web/", "", "");
    EXPECT_EQ(Get(fromSetting, m_home + "web/k.txt", 100, &n), text);
    // The setting does not belong to the fixture, and Encipher reads it whenever it gets no key,
    // so "own key" must not stay behind for later tests.
    qim::mobile::CfgSetDaxKeyText(nullptr);
}

// Generated paths built from climbing and odd separators never get a byte
// of a file outside the home folder, whatever the list prefixes.
TEST_F(FileSecurityMagTest, GeneratedPathsNeverLeaveTheHomeFolder) {
    const std::string marker = "OUTSIDE-SECRET-BYTES";
    ASSERT_TRUE(ScratchDir::Write(m_dir / "outside/secret.txt", marker));
    ASSERT_TRUE(ScratchDir::Write(m_dir / "secret.txt", marker));
    ASSERT_TRUE(zipmaker::Make(m_dir / "outside/outside.zip", {{"secret.txt", marker, 0}}));
    ASSERT_TRUE(ScratchDir::Write(m_home + "web/inside.txt", "inside"));
    CFileSecurityMag store;
    // "web/" stands in both lists, so its paths can take either road, and the comma leaves an
    // empty item at the end of the first list.
    store.Init(m_home.c_str(), "web/,", "res/,web/", "");

    const std::vector<std::string> parts = {"web",     "res",         "..", "..",   ".", "",
                                            "outside", "secret.txt",  "\\", "\\..", "#", "file:///",
                                            "tmp",     "outside.zip", "a",  "./",   "//"};
    // A fixed seed, with plain remainders instead of the library's distributions, gives the same
    // 4000 paths on every platform, so a failure can be repeated.
    std::mt19937 rng(20261214);
    for (int i = 0; i < 4000; ++i) {
        std::string path = (i % 3 == 0) ? m_home : (i % 3 == 1 ? m_home + "web/" : m_home + "res/");
        int nParts = 1 + static_cast<int>(rng() % 22);
        for (int k = 0; k < nParts; ++k) {
            path += parts[rng() % parts.size()];
            // One part in four gets no separator and fuses with the next, as in "..web"; about one
            // separator in five is a backslash.
            if (rng() % 4 != 0) path += (rng() % 5 == 0) ? "\\" : "/";
        }
        std::string buf(4096, '\0');
        int n = store.GetFile(path.c_str(), buf.data(), static_cast<int>(buf.size()));
        if (n > 0) {
            // Searches the whole buffer rather than n bytes, since n may exceed the buffer size
            // when a file does not fit.
            ASSERT_EQ(buf.find(marker), std::string::npos) << path;
        }
    }
    // Direct attempts, each refused.
    for (const std::string& rel :
         {std::string("web/../../secret.txt"), std::string("web/../../outside/secret.txt"),
          std::string("../secret.txt"),
          std::string("web/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/../../../"
                      "../../../../../../../../../../../../../../../"
                      "secret.txt"),
          std::string("web/") + std::string(14, 'x') + "/../../../outside/secret.txt"}) {
        // The long path goes down 17 folders from home and climbs 18, ending at the secret.txt
        // beside home; the one with 14 x goes down two and climbs three, to outside/secret.txt.
        SCOPED_TRACE(rel);
        std::string buf(4096, '\0');
        int n = store.GetFile((m_home + rel).c_str(), buf.data(), 4096);
        EXPECT_TRUE(n <= 0 || buf.find(marker) == std::string::npos);
    }
    // Climbing that stays inside is served.
    int n = 0;
    // The folders a and b do not exist, so this works only if ".." is resolved in the text of the
    // path before the file is opened.
    EXPECT_EQ(Get(store, m_home + "web/a/b/../../inside.txt", 100, &n), "inside");
}

}  // namespace
