#include "ui/util/QimQsCfg.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/sys/Profile.h"
#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace {

using platform::TextEncoding;

const std::string kValueUtf8 = "\xE4\xB8\xAD\xE6\x96\x87 x";  // 中文 x
const std::string kValueGbk = "\xD6\xD0\xCE\xC4 x";

std::string IconvToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* pIn = const_cast<char*>(utf8.data());
    size_t nIn = utf8.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    out.resize(out.size() - nOut);
    return out;
}

class QsCfg : public ::testing::Test {
protected:
    void SetUp() override { QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg"); }
    void TearDown() override {
        // Drop the cached copies of this test's files.
        WritePrivateProfileString(nullptr, nullptr, nullptr, QimQsCfg::DefaultPath().c_str());
    }
    ScratchHome m_home;
};

TEST_F(QsCfg, Gb18030ValueRoundTripWithGbkBytesInTheFile) {
    QimQsCfg& cfg = QimQsCfg::sharedInstance();
    EXPECT_EQ(&cfg, &QimQsCfg::sharedInstance());
    ASSERT_EQ(cfg.SetValue("Frame", "Name", kValueUtf8, TextEncoding::kGb18030), 1);
    EXPECT_EQ(cfg.GetValue("Frame", "Name", TextEncoding::kGb18030), kValueUtf8);
    EXPECT_EQ(cfg.GetValue("frame", "NAME", TextEncoding::kGbk), kValueUtf8);  // any case
    EXPECT_FALSE(cfg.GetValue("Frame", "Name", TextEncoding::kUtf8));
    std::string file = ScratchDir::Read(QimQsCfg::DefaultPath());
    EXPECT_NE(file.find("Name=" + IconvToGbk(kValueUtf8)), std::string::npos) << file;

    // Written in UTF-8, it reads back only in UTF-8.
    ASSERT_EQ(cfg.SetValue("Frame", "U", kValueUtf8, TextEncoding::kUtf8), 1);
    EXPECT_EQ(cfg.GetValue("Frame", "U", TextEncoding::kUtf8), kValueUtf8);
    EXPECT_NE(cfg.GetValue("Frame", "U", TextEncoding::kGb18030), kValueUtf8);
}

TEST_F(QsCfg, DefaultsBuffersAndEmptyArguments) {
    QimQsCfg& cfg = QimQsCfg::sharedInstance();
    std::string path = QimQsCfg::DefaultPath();
    ASSERT_EQ(cfg.SetValue(path, "S", "K", kValueUtf8, TextEncoding::kGb18030), 1);
    EXPECT_EQ(cfg.GetValueKey("S", "missing", std::nullopt, TextEncoding::kUtf8), "");
    EXPECT_EQ(cfg.GetValueKey("S", "missing", std::string("dflt"), TextEncoding::kUtf8), "dflt");
    EXPECT_EQ(cfg.GetValue(path, "S", "K", std::string("dflt"), TextEncoding::kGbk), kValueUtf8);
    EXPECT_EQ(cfg.GetValueDomain(path, "S", "K", TextEncoding::kGbk), kValueUtf8);
    EXPECT_FALSE(cfg.GetValue("", "K", TextEncoding::kGbk));
    EXPECT_FALSE(cfg.GetValue("S", "", TextEncoding::kGbk));
    EXPECT_EQ(cfg.SetValue(path, "S", "", "x", TextEncoding::kUtf8), 0);
    EXPECT_EQ(cfg.SetValue(path, "S", "K2", std::nullopt, TextEncoding::kUtf8), 0);

    // The buffer form: GBK bytes as they stand, the default made GBK.
    char sz[32];
    std::memset(sz, '#', sizeof(sz));
    cfg.GetValue(path, "S", "K", std::nullopt, sz, sizeof(sz));
    EXPECT_EQ(std::string(sz), kValueGbk);
    EXPECT_EQ(sz[sizeof(sz) - 1], '\0');  // zeroed over its whole size
    cfg.GetValue(path, "S", "missing", kValueUtf8, sz, sizeof(sz));
    EXPECT_EQ(std::string(sz), kValueGbk);
    cfg.GetValue(path, "S", "K", std::nullopt, sz, 4);
    EXPECT_EQ(std::string(sz), kValueGbk.substr(0, 3));

    // An empty path touches no file.
    ScratchDir cwd;
    char szOld[4096];
    ASSERT_NE(getcwd(szOld, sizeof(szOld)), nullptr);
    ASSERT_EQ(chdir(cwd.Path().c_str()), 0);
    EXPECT_FALSE(cfg.GetValueDomain("", "S", "K", TextEncoding::kUtf8));
    EXPECT_EQ(cfg.SetValue("", "S", "K", "v", TextEncoding::kUtf8), 0);
    cfg.GetValue("", "S", "K", std::string("d"), sz, sizeof(sz));
    EXPECT_STREQ(sz, "");
    ASSERT_EQ(chdir(szOld), 0);
    EXPECT_FALSE(ScratchDir::Exists(cwd.Path() + ".ini"));
}

TEST_F(QsCfg, FailedWriteAnswersFalseAndLeavesTheFile) {
    QimQsCfg& cfg = QimQsCfg::sharedInstance();
    std::string folder = m_home.Path() + "readonly/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string path = folder + "qscfg.ini";
    ASSERT_EQ(cfg.SetValue(path, "S", "K", "old", TextEncoding::kUtf8), 1);
    std::string before = ScratchDir::Read(path);
    auto drop = [&] { WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str()); };

    // A read-only folder stops the save of anyone but root.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        EXPECT_EQ(cfg.SetValue(path, "S", "K", "new", TextEncoding::kUtf8), 0);
        drop();
        chmod(folder.c_str(), 0700);
        EXPECT_EQ(ScratchDir::Read(path), before);
    }
    // A read-only file stops everyone's.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(cfg.SetValue(path, "S", "K", "new", TextEncoding::kUtf8), 0);
    drop();
    EXPECT_EQ(ScratchDir::Read(path), before);
    chmod(path.c_str(), 0600);
    // A text the file cannot hold as one value is refused and reported.
    EXPECT_EQ(cfg.SetValue(path, "S", "K", "two\nlines", TextEncoding::kUtf8), 0);
    EXPECT_EQ(ScratchDir::Read(path), before);
}

}  // namespace
