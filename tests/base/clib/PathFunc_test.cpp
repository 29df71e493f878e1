#include "base/clib/PathFunc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <string>

#include "base/sys/SysApi.h"
#include "tests/support/ScratchDir.h"

namespace {

using PathText = char* (*)(const char*, char*, int);

TEST(PathText, Parts) {
    struct Case {
        PathText pfn;
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {clibGetFileExt, "/a.b/c", ""},
        {clibGetFileExt, "x.tar.gz", "gz"},
        {clibGetFileTitle, "x.tar.gz", "x.tar"},
        {clibGetFileTitle, "/a.b/c", "c"},
        {clibGetFileTitle, "d\\e.txt", "e"},
        {clibGetFileDir, "name", ""},
        {clibGetFileDir, "/a/b\\c", "/a/b\\"},
        {clibGetFileDir, "a\\b/c", "a\\b/"},
        {clibGetFileName, "name", "name"},
        {clibGetFileName, "/a/b\\c.d", "c.d"},
        {clibGetFileName, "/a/", ""},
    };
    for (const auto& c : cases) {
        char buf[32] = "junk";
        EXPECT_STREQ(c.pfn(c.pszIn, buf, sizeof(buf)), c.pszOut) << c.pszIn;
    }
    char small[4];
    EXPECT_STREQ(clibGetFileName("/a/longname", small, sizeof(small)), "lon");
    char keep[4] = "xy";
    EXPECT_STREQ(clibGetFileName("/a/b", keep, 0), "xy");  // size 0: untouched
}

TEST(PathText, ModuleDirKeepsItsSeparator) {
    char buf[MAX_PATH];
    clibGetModuleDir(nullptr, buf, sizeof(buf));
    size_t n = std::strlen(buf);
    ASSERT_GT(n, 1u);
    EXPECT_EQ(buf[n - 1], '/');
    char exe[MAX_PATH];
    GetModuleFileName(nullptr, exe, sizeof(exe));
    EXPECT_EQ(std::string(exe).rfind(buf, 0), 0u);
    EXPECT_STREQ(clibGetModuleDir(nullptr, nullptr, 0), buf);  // the shared static buffer
}

TEST(PathText, CleanAppendStrip) {
    struct Case {
        const char* pszIn;
        const char* pszClean;
        const char* pszAppend;
        const char* pszStrip;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"/a//b \\ c", "/a/b/c", "/a/b/c/", "/a/b/"},
        {" //server/share ", "//server/share", "//server/share/", "//server/"},
        {"c : \\x", "c:/x", "c:/x/", "c:/"},
        {"a::b", "a:b", "a:b/", "a:b/"},
        {"name", "name", "name/", "name/"},
        {"my dir/x", "my dir/x", "my dir/x/", "my dir/"},
    };
    for (const auto& c : cases) {
        char buf[64];
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibCleanPath(buf, sizeof(buf)), c.pszClean) << '"' << c.pszIn << '"';
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibAppendSlash(buf, sizeof(buf)), c.pszAppend) << '"' << c.pszIn << '"';
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibStripFileName(buf, sizeof(buf)), c.pszStrip) << '"' << c.pszIn << '"';
    }
    char full[4] = "abc";
    EXPECT_STREQ(clibAppendSlash(full, sizeof(full)), "abc");  // no room for the "/"
}

TEST(PathText, MakeFullPath) {
    struct Case {
        const char* pszBase;
        const char* pszPath;
        const char* pszOut;
    };
    const Case cases[] = {
        {"/Users/a/app/", " conf\\..\\data\\x.ini ", "/Users/a/app/data/x.ini"},
        {"/Users/a/app/", "\"/tmp/./y.ini\"", "/tmp/y.ini"},
        {"", "a/../../b", "../b"},
        {"/base/", "C:\\x\\..\\y", "C:/y"},            // a colon: never joined
        {"/base/", "//srv/share/../x", "//srv/x"},     // the server part stays
        {"\\\\srv\\share\\", "/x/y", "\\\\srv\\x/y"},  // a network base lends its server
        {"/base/", "/abs//x/", "/abs/x/"},             // a rooted path without network base
        {"/base/", "a / b . txt", "/base/a/b . txt"},  // blanks beside "/" go
        {"/b/", "x/y/z/..../w", "/b/w"},               // four dots remove three segments
        {"/b/", "x/..../w", "/../w"},                  // base segments count; what is left stays
        {"/b/", "x/y/..", "/b/x/y/.."},                // dots at the very end stay
        {"/b/", "x/.hidden/a.b", "/b/x/.hidden/a.b"},
        {"/b/", "", ""},
        {"/b/", nullptr, ""},
        {"/b/", "../../../etc", "/../../etc"},
    };
    for (const auto& c : cases) {
        char buf[MAX_PATH];
        EXPECT_STREQ(clibMakeFullPath(c.pszBase, c.pszPath, buf, sizeof(buf)), c.pszOut)
            << (c.pszPath ? c.pszPath : "NULL");
    }
    char small[8];
    EXPECT_STREQ(clibMakeFullPath("/base/", "file.ini", small, sizeof(small)), "/base/f");

    char dir[MAX_PATH], full[MAX_PATH];
    clibGetModuleDir(nullptr, dir, sizeof(dir));
    clibMakeModulePath("win.ini", full, sizeof(full));
    EXPECT_EQ(std::string(full), std::string(dir) + "win.ini");
}

TEST(Files, ExistenceTimesAndLength) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::string file = dir / "f.txt";
    ASSERT_TRUE(ScratchDir::Write(file, "hello"));
    EXPECT_TRUE(PathFileExists(file.c_str()));
    EXPECT_TRUE(PathFileExists(dir.Path().c_str()));
    EXPECT_FALSE(PathFileExists((dir / "none").c_str()));
    EXPECT_TRUE(clibCanReadFile(file.c_str()));
    EXPECT_FALSE(clibCanReadFile((dir / "none").c_str()));

    struct utimbuf times = {1000000, 1234567};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_EQ(clibGetFileTime(file.c_str()), 1234567);
    EXPECT_EQ(clibGetFileTime((dir / "none").c_str()), 0);
    // The link's own time, not its target's.
    std::string link = dir / "link";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_NE(clibGetFileTime(link.c_str()), 1234567);

    int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, 2, SEEK_SET), 2);
    EXPECT_EQ(clibGetFileLength(fd), 5);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 2);
    close(fd);
}

}  // namespace
