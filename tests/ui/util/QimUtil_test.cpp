#include "ui/util/QimUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string>

#include "base/clib/GlobalDirs.h"
#include "platform/Value.h"
#include "platform/desktop/PropertyList.h"
#include "tests/support/ScratchHome.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableFolder() {
    char sz[4096] = {};
    ssize_t n = readlink("/proc/self/exe", sz, sizeof(sz) - 1);
    std::string path(sz, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

TEST(QimUtilPaths, LieBelowTheDataHomeNeverTheCache) {
    ScratchHome home;
    ASSERT_STREQ(clibGetDataRoot(), "");
    std::string app = clibGetAppName()[0] != '\0' ? clibGetAppName() : "qim";
    std::string root = home.DataHome() + app + "/";
    EXPECT_EQ(QimUtil::GetUnZipPath(), root);
    EXPECT_EQ(QimUtil::GetHomePath(), root + "home/");
    struct Case {
        uint8_t bUseHome;
        std::string skin;
        std::string web;
    } cases[] = {
        {1, root + "home/skin", root + "home/webApp/app"},
        {0, ExecutableFolder() + "/home/skin", ExecutableFolder() + "/home/webApp/app"},
    };
    for (const Case& c : cases) {
        QimUtil::SetUseDocumentPath(c.bUseHome);
        EXPECT_EQ(QimUtil::GetSkinPath(), c.skin);
        EXPECT_EQ(QimUtil::GetWebPath(), c.web);
        for (const std::string& path : {QimUtil::GetHomePath(), QimUtil::GetSkinPath()})
            EXPECT_NE(path.rfind(home.CacheHome(), 0), 0u) << path;
    }
    QimUtil::SetUseDocumentPath(1);

    // The data home follows the environment on every call.
    home.Unset("XDG_DATA_HOME");
    EXPECT_EQ(QimUtil::GetHomePath(), home.Home() + ".local/share/" + app + "/home/");
    home.Set("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(QimUtil::GetHomePath(), home.Home() + ".local/share/" + app + "/home/");
    EXPECT_EQ(QimUtil::GetAppDocumentsPath(), home.Home() + "Documents/" + app + "/");
}

TEST(QimUtilPaths, ResourcesLieBesideTheProgramUnlessTheSettingSaysOtherwise) {
    ScratchHome home;
    home.Unset("QIM_RESOURCE_DIR");
    EXPECT_EQ(QimUtil::GetResourcePath(), ExecutableFolder() + "/resources/");
    home.Set("QIM_RESOURCE_DIR", "");
    EXPECT_EQ(QimUtil::GetResourcePath(), ExecutableFolder() + "/resources/");
    home.Set("QIM_RESOURCE_DIR", home / "copy");
    EXPECT_EQ(QimUtil::GetResourcePath(), home / "copy/");
    home.Set("QIM_RESOURCE_DIR", home / "copy/");
    EXPECT_EQ(QimUtil::GetResourcePath(), home / "copy/");
}

TEST(QimUtilPaths, CreatePathOnlyForNewFolders) {
    ScratchHome home;
    std::string nested = home.Path() + "a/b/c";
    struct Case {
        std::string path;
        uint8_t expected;
    } cases[] = {
        {"", 0},
        {nested, 1},  // new, with its parents
        {nested, 0},  // existing
        {home.Path() + "a", 0},
        {home.Path() + "new", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QimUtil::CreatePath(c.path), c.expected) << c.path;
        if (!c.path.empty()) {
            EXPECT_TRUE(IsFolder(c.path));
        }
    }
    ASSERT_TRUE(ScratchDir::Write(home.Path() + "file", "x"));
    EXPECT_EQ(QimUtil::CreatePath(home.Path() + "file"), 0);
}

TEST(QimUtil, BindPhoneComesFromTheDocumentsFolder) {
    ScratchHome home;
    EXPECT_EQ(QimUtil::GetBindPhone(), "");
    std::string folder = QimUtil::GetAppDocumentsPath();
    ASSERT_EQ(QimUtil::CreatePath(folder), 1);
    // The list plistlib wrote.
    std::string list = ScratchDir::Read(std::string(QIM_PLIST_FIXTURES) + "/userdata.plist");
    ASSERT_FALSE(list.empty());
    ASSERT_TRUE(ScratchDir::Write(folder + "controllercustomsetting_userdata.plist", list));
    EXPECT_EQ(QimUtil::GetBindPhone(), "13800000000");
    // A list in the cache root is not read.
    ASSERT_TRUE(ScratchDir::Write(folder + "controllercustomsetting_userdata.plist",
                                  "<plist><dict><key>x</key><string>1</string></dict></plist>"));
    QimUtil::CreatePath(QimUtil::GetUnZipPath());
    ASSERT_TRUE(ScratchDir::Write(
        QimUtil::GetUnZipPath() + "controllercustomsetting_userdata.plist", list));
    EXPECT_EQ(QimUtil::GetBindPhone(), "");
}

TEST(QimUtil, SystemQueriesFollowUname) {
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(QimUtil::getSysInfo2(1), name.sysname);
    EXPECT_EQ(QimUtil::getSysInfo2(2), name.release);
    EXPECT_EQ(QimUtil::getSysInfo2(10), name.nodename);
    EXPECT_EQ(QimUtil::getSysInfo2(3), "");
    std::string machine = name.machine;
    std::string expected = (machine == "x86_64" || machine == "i386") ? "iPhoneSimulator" : machine;
    EXPECT_EQ(QimUtil::iphoneType(), expected);
    EXPECT_EQ(QimUtil::getWifiName(), "unknown");
    EXPECT_EQ(QimUtil::GetUUID(), "MACUUID");
    EXPECT_EQ(QimUtil::GetMacOSSystemVersion(), 10.0f);
    EXPECT_EQ(QimUtil::GetHQSession2(), 0);
}

}  // namespace
