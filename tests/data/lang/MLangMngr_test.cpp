#include "data/lang/MLangMngr.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include <string>

#include "base/sys/SysApi.h"
#include "tests/support/ScratchDir.h"

namespace {

// Rewrites a file with a later modification time, so that the INI cache
// (which goes by whole seconds) sees the change at once.
bool Rewrite(const std::string& path, const std::string& text) {
    static time_t s_nNext = time(nullptr) + 10;
    if (!ScratchDir::Write(path, text)) return false;
    struct timeval times[2] = {{s_nNext, 0}, {s_nNext, 0}};
    ++s_nNext;
    return utimes(path.c_str(), times) == 0;
}

class MLangMngrTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pack = m_dir / "pack.ini";
        ASSERT_TRUE(ScratchDir::Write(m_pack,
                                      "[verav]\r\n20090=Connect failed\r\n20091=Timed out\r\n"
                                      "[tcapi]\r\n20090=Other module\r\n"));
    }
    // The managers outlive the reset of the current one.
    void TearDown() override { MLangSetCurrent(nullptr, nullptr, nullptr, 0); }

    CMLangMngr m_mngr, m_second;
    ScratchDir m_dir;
    std::string m_pack;
};

TEST_F(MLangMngrTest, TextsAreReadOnceAndServedFromTheCache) {
    CMLangMngr& mngr = m_mngr;
    MLangSetCurrent(&mngr, nullptr, "verav", 10240);
    EXPECT_EQ(MLangGetCurrent(), &mngr);
    MLangSetResFile(nullptr, m_pack.c_str());
    const char* psz = MLangGetString(nullptr, 20090);
    EXPECT_STREQ(psz, "Connect failed");
    EXPECT_EQ(MLangGetString(nullptr, 20090), psz);  // the same pointer
    EXPECT_STREQ(MLangGetString(&mngr, 20091), "Timed out");
    EXPECT_STREQ(MLangGetString(nullptr, 1), "");  // a missing key, cached as ""

    // The file changes: cached texts stay until the cache is cleared.
    ASSERT_TRUE(Rewrite(m_pack, "[verav]\r\n20090=Changed\r\n1=Now there\r\n"));
    EXPECT_STREQ(MLangGetString(nullptr, 20090), "Connect failed");
    EXPECT_STREQ(MLangGetString(nullptr, 1), "");
    std::string other = m_dir / "other.ini";
    ASSERT_TRUE(ScratchDir::Write(other, "[verav]\r\n20090=From the other file\r\n"));
    MLangSetResFile(nullptr, other.c_str());
    EXPECT_STREQ(MLangGetString(nullptr, 20090), "From the other file");
    MLangSetResFile(nullptr, m_pack.c_str());
    EXPECT_STREQ(MLangGetString(nullptr, 1), "Now there");

    // LoadString reads straight from the file, without the cache.
    char buf[8] = "junk";
    EXPECT_STREQ(MLangLoadString(nullptr, 20090, buf, sizeof(buf)), "Changed");
    EXPECT_STREQ(MLangLoadString(nullptr, 5, buf, sizeof(buf)), "");
}

TEST_F(MLangMngrTest, AFullBufferCutsAndThenAnswersEmpty) {
    std::string sixty(60, 'x');
    ASSERT_TRUE(ScratchDir::Write(
        m_pack, "[m]\r\n1=" + sixty + "\r\n2=" + sixty + "\r\n3=" + sixty + "\r\n"));
    CMLangMngr mngr;
    mngr.Init(nullptr, "m", 100);
    mngr.SetResFile(m_pack.c_str());
    EXPECT_EQ(std::string(mngr.GetString(1)), sixty);                // takes 62 bytes
    EXPECT_EQ(std::string(mngr.GetString(2)), sixty.substr(0, 37));  // cut into the 38 left
    EXPECT_STREQ(mngr.GetString(3), "");
    EXPECT_EQ(std::string(mngr.GetString(1)), sixty);  // cached texts still come back
    mngr.SetModule(nullptr);                           // clears the cache
    EXPECT_EQ(std::string(mngr.GetString(3)), sixty);
}

TEST_F(MLangMngrTest, CurrentManagerSectionsAndModules) {
    CMLangMngr& first = m_mngr;
    CMLangMngr& second = m_second;
    MLangSetCurrent(&first, nullptr, nullptr, 1024);
    MLangSetResFile(nullptr, m_pack.c_str());
    EXPECT_STREQ(MLangGetString(nullptr, 20090), "");  // section "noname"

    HMODULE hModule = reinterpret_cast<HMODULE>(0x1234);
    MLangSetCurrent(&second, hModule, "tcapi", 1024);
    EXPECT_EQ(MLangGetModule(nullptr), hModule);
    MLangSetResFile(nullptr, m_pack.c_str());
    EXPECT_STREQ(MLangGetString(nullptr, 20090), "Other module");

    // Switching keeps the current manager; the old one forgets its file.
    MLangSetResFile(&first, m_pack.c_str());
    MLangSwitch(&first, &first, nullptr, "verav", 1024);
    EXPECT_EQ(MLangGetCurrent(), &second);
    MLangSetResFile(&first, m_pack.c_str());
    EXPECT_STREQ(MLangGetString(&first, 20090), "Connect failed");
    MLangSetModule(&first, hModule);
    EXPECT_EQ(MLangGetModule(&first), hModule);
    MLangSetModule(&first, nullptr);
    EXPECT_EQ(MLangGetModule(&first), nullptr);

    // Without a current manager the texts are empty.
    MLangSetCurrent(nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(MLangGetString(nullptr, 20090), "");
    EXPECT_EQ(MLangGetModule(nullptr), nullptr);
    char buf[4] = "abc";
    EXPECT_STREQ(MLangLoadString(nullptr, 20090, buf, sizeof(buf)), "");

    // A manager never initialised answers "" and reads nothing.
    CMLangMngr fresh;
    EXPECT_STREQ(fresh.GetString(20090), "");
}

TEST_F(MLangMngrTest, DefaultFileIsTheExecutablesPathWithRes) {
    char szExe[MAX_PATH];
    GetModuleFileName(nullptr, szExe, sizeof(szExe));
    std::string res = std::string(szExe) + ".res";
    ASSERT_FALSE(ScratchDir::Exists(res));
    CMLangMngr mngr;
    mngr.Init(nullptr, "verav", 1024);
    EXPECT_STREQ(mngr.GetString(7), "");  // no file: "" and cached
    ASSERT_TRUE(ScratchDir::Write(res, "[verav]\r\n7=seven\r\n"));
    EXPECT_STREQ(mngr.GetString(7), "");  // asked again: the file is not read
    mngr.SetResFile("");
    EXPECT_STREQ(mngr.GetString(7), "seven");
    unlink(res.c_str());
}

TEST(MLangNames, NamesCodePagesAndIds) {
    char buf[8];
    EXPECT_STREQ(MLangGetLangName(2052, buf, sizeof(buf)), "chs");
    EXPECT_STREQ(MLangGetLangName(1028, buf, sizeof(buf)), "cht");
    EXPECT_STREQ(MLangGetLangName(1033, buf, sizeof(buf)), "enu");
    EXPECT_STREQ(MLangGetLangName(1041, buf, sizeof(buf)), "1041");
    EXPECT_STREQ(MLangGetLangName(2052, buf, 2), "c");
    buf[0] = 'q';
    MLangGetLangName(2052, buf, 0);
    EXPECT_EQ(buf[0], 'q');
    EXPECT_EQ(MLangGetLangName(2052, nullptr, 8), nullptr);

    const struct {
        UINT nId, nCodePage, nLangId;
    } kCases[] = {{1033, 1252, 1033}, {2057, 1252, 1033}, {2052, 936, 2052}, {1028, 950, 1028},
                  {3076, 950, 1028},  {1041, 936, 2052},  {0, 936, 2052}};
    for (const auto& c : kCases) {
        EXPECT_EQ(MLangGetCodePage(c.nId), c.nCodePage) << c.nId;
        EXPECT_EQ(MLangGetLangId(c.nId), c.nLangId) << c.nId;
    }
}

}  // namespace
