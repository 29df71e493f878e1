/*
 * Checks the documents folder lookup against user-dirs.dirs files written into a scratch home, and
 * the system identity against what a Linux host must report. The lookup cases run in one process
 * and rewrite the same file, so they pass only if each call reads the settings afresh.
 */
#include "platform/UserDirs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/SystemInfo.h"
#include "tests/support/ScratchHome.h"

namespace {

TEST(GetUserDocumentsDir, FollowsUserDirsSettingsElseHomeDocuments) {
    ScratchHome home;
    // mkdir makes one level only and its result is ignored; a missing directory shows up when the
    // first settings file is written.
    mkdir(home.ConfigHome().c_str(), 0700);
    std::string dirs = home.ConfigHome() + "user-dirs.dirs";
    struct Case {
        const char* pszFile;  // nullptr: no file
        // Ends in a slash even where the setting has none: "/srv/docs" gives "/srv/docs/".
        std::string expected;
    } cases[] = {
        {nullptr, home.Home() + "Documents/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home.Home() + "Dokumente/"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_DOCUMENTS_DIR=\"/srv/docs\"\n",
         "/srv/docs/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", home.Home() + "My \"Docs\"/"},
        // Invalid values are ignored: relative, unquoted, unterminated.
        {"XDG_DOCUMENTS_DIR=\"docs\"\n", home.Home() + "Documents/"},
        {"XDG_DOCUMENTS_DIR=$HOME/x\n", home.Home() + "Documents/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/x\n", home.Home() + "Documents/"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/x\"\n", home.Home() + "Documents/"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file, so a null case really runs without one.
        std::remove(dirs.c_str());
        if (c.pszFile != nullptr) {
            ASSERT_TRUE(ScratchDir::Write(dirs, c.pszFile));
        }
        EXPECT_EQ(platform::GetUserDocumentsDir(), c.expected) << (c.pszFile ? c.pszFile : "none");
    }

    // XDG_CONFIG_HOME unset: "$HOME/.config".
    home.Unset("XDG_CONFIG_HOME");
    mkdir((home.Home()).c_str(), 0700);
    // Needs the home directory from the line before.
    mkdir((home.Home() + ".config").c_str(), 0700);
    ASSERT_TRUE(ScratchDir::Write(home.Home() + ".config/user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    EXPECT_EQ(platform::GetUserDocumentsDir(), home.Home() + "Papers/");
}

TEST(GetSystemIdentity, AnswersUname) {
    platform::SystemIdentity identity;
    ASSERT_TRUE(platform::GetSystemIdentity(&identity));
    EXPECT_EQ(identity.strSystem, "Linux");
    // Release and machine differ between hosts, so they only have to be non-empty.
    EXPECT_FALSE(identity.strRelease.empty());
    EXPECT_FALSE(identity.strMachine.empty());
}

}  // namespace
