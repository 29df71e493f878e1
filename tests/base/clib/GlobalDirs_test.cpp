#include "base/clib/GlobalDirs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScratchDir.h"

namespace {

// Sets the data root and the application name for records built while it
// lives, and puts the earlier values back.
class RecordSettings {
public:
    RecordSettings(const char* pszRoot, const char* pszApp)
        : m_root(clibGetDataRoot()), m_app(clibGetAppName()) {
        clibSetDataRoot(pszRoot);
        clibSetAppName(pszApp);
    }
    ~RecordSettings() {
        clibSetDataRoot(m_root.c_str());
        clibSetAppName(m_app.c_str());
    }

private:
    std::string m_root;
    std::string m_app;
};

TEST(GlobalDirs, DataFoldersKeepTheirLayoutBelowTheRoot) {
    struct Case {
        const char* pszRoot;
        const char* pszApp;
        const char* pszShared;
        const char* pszUsers;
    } cases[] = {
        {"/var/", nullptr, "/var/.shared/", "/var/.users/"},
        {"/var/", "app", "/var/app/.shared/", "/var/app/.users/"},
        {"/home/u/.local/share/", "qim", "/home/u/.local/share/qim/.shared/",
         "/home/u/.local/share/qim/.users/"},
    };
    for (const auto& c : cases) {
        RecordSettings settings(c.pszRoot, c.pszApp);
        CGlobalDirInitilizer record;
        EXPECT_STREQ(record.Get(CGlobalDirInitilizer::kSharedDir), c.pszShared);
        EXPECT_STREQ(record.Get(CGlobalDirInitilizer::kUsersDir), c.pszUsers);
        EXPECT_STREQ(record.Get(CGlobalDirInitilizer::kTempDir), "/var/tmp/");
        EXPECT_STREQ(record.Get(CGlobalDirInitilizer::kRegistryDir), "");
    }
}

TEST(GlobalDirs, RootDefaultsToTheUsersDataFolder) {
    const char* pszOld = getenv("XDG_DATA_HOME");
    std::string old = pszOld != nullptr ? pszOld : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    {
        RecordSettings settings(nullptr, "app");
        CGlobalDirInitilizer record;
        EXPECT_STREQ(record.Get(CGlobalDirInitilizer::kSharedDir), "/srv/data/app/.shared/");
    }
    setenv("XDG_DATA_HOME", "relative/not/used", 1);
    const char* pszHome = getenv("HOME");
    if (pszHome != nullptr && pszHome[0] == '/') {
        RecordSettings settings("", nullptr);
        CGlobalDirInitilizer record;
        std::string home = pszHome;
        if (home.back() != '/') home += '/';
        EXPECT_EQ(std::string(record.Get(CGlobalDirInitilizer::kUsersDir)),
                  home + ".local/share/.users/");
    }
    if (pszOld != nullptr) {
        setenv("XDG_DATA_HOME", old.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(GlobalDirs, LongNamesAreCutInsideTheSlot) {
    std::string app(300, 'a');
    RecordSettings settings("/var/", app.c_str());
    EXPECT_EQ(std::string(clibGetAppName()).size(), 259u);
    CGlobalDirInitilizer record;
    std::string shared = record.Get(CGlobalDirInitilizer::kSharedDir);
    EXPECT_EQ(shared.size(), 259u);
    EXPECT_EQ(shared.substr(0, 6), "/var/a");
}

TEST(GlobalDirs, GlobalIdIsASettingWithTheBuiltInDefault) {
    CGlobalDirInitilizer record;
    const char* pszDefault = record.Get(CGlobalDirInitilizer::kGlobalId);
    EXPECT_EQ(std::string(pszDefault).size(), 36u);
    EXPECT_STREQ(clibGetGlobalId(), pszDefault);
    std::string saved = clibGetGlobalId();
    clibSetGlobalId("configured-id");
    EXPECT_STREQ(clibGetGlobalId(), "configured-id");
    clibSetGlobalId(nullptr);
    EXPECT_STREQ(clibGetGlobalId(), "");
    clibSetGlobalId(saved.c_str());
}

TEST(GlobalDirs, SettersAndFolderCreation) {
    ScratchDir dir;
    std::string saved[3] = {clibGetSharedDir(), clibGetUsersDir(), clibGetRegistryDir()};
    clibSetSharedDir((dir / "a/b/.shared/").c_str());
    clibSetUsersDir((dir / "a/b/.users/").c_str());
    clibSetRegistryDir((dir / "reg/ini").c_str());
    EXPECT_EQ(std::string(clibGetRegistryDir()), dir / "reg/ini");
    clibCreateGlobalDirs();
    struct stat st;
    for (const char* psz : {"a/b/.shared", "a/b/.users", "reg/ini"}) {
        ASSERT_EQ(stat((dir / psz).c_str(), &st), 0) << psz;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << psz;
    }
    clibSetSharedDir(saved[0].c_str());
    clibSetUsersDir(saved[1].c_str());
    clibSetRegistryDir(saved[2].c_str());

    std::string temp = clibGetTempDir();
    clibSetTempDir("");
    EXPECT_STREQ(clibGetTempDir(), "");
    clibSetTempDir(temp.c_str());
}

}  // namespace
