#include "base/clib/PathCanon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PathCanon, Canonicalize) {
    struct Case {
        const char* pszPath;
        BOOL bBackslash;
        BOOL bOk;
        const char* pszWant;
    } cases[] = {
        {"/a/./b/../c/", FALSE, TRUE, "/a/c/"},
        {"/a/b/..", FALSE, TRUE, "/a/b/.."},  // dots at the very end are a name
        {"/a/../b", FALSE, FALSE, ""},        // above the first component
        {"a/b", FALSE, FALSE, ""},
        {"", FALSE, FALSE, ""},
        {"/a/b/c/.../d", FALSE, TRUE, "/a/d"},  // three dots: two levels
        {"/a/b/.../d", FALSE, FALSE, ""},
        {"/ a /b  //c", FALSE, TRUE, "/a/b/c"},
        {"/", FALSE, TRUE, "/"},
        {"//srv/x/./y", FALSE, TRUE, "\\\\srv/x/y"},
        {"C:\\x\\\\y", TRUE, TRUE, "C:\\x\\y"},
        {"\\\\srv\\share\\.\\d", TRUE, TRUE, "\\\\srv\\share\\d"},
        {"C:\\a\\b\\..\\", TRUE, TRUE, "C:\\a\\"},
        {"C:", TRUE, TRUE, "C:\\"},
        {"\\x", TRUE, FALSE, ""},  // no drive
        {"x", TRUE, FALSE, ""},
    };
    for (const auto& c : cases) {
        char szOut[MAX_PATH] = "";
        EXPECT_EQ(clibCanonicalizePath(c.pszPath, szOut, sizeof(szOut), c.bBackslash), c.bOk)
            << c.pszPath;
        if (c.bOk) {
            EXPECT_STREQ(szOut, c.pszWant) << c.pszPath;
        }
    }
}

TEST(PathCanon, CanonicalizeCutsAndToleratesNoBuffer) {
    char szSmall[5] = "zzzz";
    EXPECT_TRUE(clibCanonicalizePath("/abc/def", szSmall, sizeof(szSmall), FALSE));
    EXPECT_STREQ(szSmall, "/abc");
    EXPECT_TRUE(clibCanonicalizePath("/abc", nullptr, 10, FALSE));
    char szUntouched[4] = "xyz";
    EXPECT_TRUE(clibCanonicalizePath("/abc", szUntouched, 0, FALSE));
    EXPECT_STREQ(szUntouched, "xyz");
    EXPECT_FALSE(clibCanonicalizePath(nullptr, szSmall, 5, FALSE));
}

TEST(PathCanon, MakeAbsolute) {
    struct Case {
        const char* pszPath;
        const char* pszBase;
        BOOL bBackslash;
        BOOL bOk;
        const char* pszWant;
    } cases[] = {
        {"x/y", "/base/", FALSE, TRUE, "/base/x/y"},
        {"x/y", "/base", FALSE, FALSE, ""},  // the base must end with "/"
        {"/abs/p", "/anything/", FALSE, TRUE, "/abs/p"},
        {"/abs/p", "", FALSE, TRUE, "/abs/p"},
        {"x\\..\\y", "\\base\\", FALSE, TRUE, "/base/y"},  // separators turned first
        {"x", "", FALSE, FALSE, ""},
        {"../../x", "/a/b/", FALSE, FALSE, ""},
        {"\\dir\\f", "D:\\work\\", TRUE, TRUE, "D:\\dir\\f"},
        {"\\dir\\f", "work\\", TRUE, FALSE, ""},  // no drive to take
        {"f", "D:\\work\\", TRUE, TRUE, "D:\\work\\f"},
        {"f", "work\\", TRUE, FALSE, ""},
        {"E:/x/./y", "D:\\", TRUE, TRUE, "E:\\x\\y"},
        {"//srv/s", "D:\\", TRUE, TRUE, "\\\\srv\\s"},
    };
    for (const auto& c : cases) {
        char szPath[MAX_PATH];
        std::strcpy(szPath, c.pszPath);
        EXPECT_EQ(clibMakeAbsolutePath(szPath, sizeof(szPath), c.pszBase, c.bBackslash), c.bOk)
            << c.pszPath << " in " << c.pszBase;
        if (c.bOk) {
            EXPECT_STREQ(szPath, c.pszWant) << c.pszPath;
        }
    }
}

}  // namespace
