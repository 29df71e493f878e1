#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sys/SysApi.h"
#include "tests/support/VerifyCapture.h"

namespace {

std::string HostName() {
    char sz[MAX_PATH] = {};
    gethostname(sz, sizeof(sz) - 1);
    return sz;
}

TEST(ComputerName, CopiesWhatFitsAndReportsWholeLength) {
    const std::string host = HostName();
    ASSERT_FALSE(host.empty());
    const DWORD sizes[] = {1, 2, static_cast<DWORD>(host.size()),
                           static_cast<DWORD>(host.size() + 1), MAX_PATH};
    for (DWORD nSize : sizes) {
        char buf[MAX_PATH];
        std::memset(buf, 'x', sizeof(buf));
        DWORD n = nSize;
        EXPECT_TRUE(GetComputerName(buf, &n));
        EXPECT_EQ(n, host.size()) << "size " << nSize;
        EXPECT_EQ(std::string(buf), host.substr(0, nSize - 1)) << "size " << nSize;
    }
}

TEST(ComputerName, WithoutBufferOnlyReportsLength) {
    DWORD n = 0;
    EXPECT_TRUE(GetComputerName(nullptr, &n));
    EXPECT_EQ(n, HostName().size());
    char buf[4] = {'x', 'x', 'x', 'x'};
    n = 0;
    EXPECT_TRUE(GetComputerName(buf, &n));  // size 0: nothing is written
    EXPECT_EQ(buf[0], 'x');
    EXPECT_FALSE(GetComputerName(buf, nullptr));
}

// A ten-character host name in a private UTS namespace: size 4 copies three
// characters and reports 10. Skipped where namespaces cannot be made.
TEST(ComputerName, TenCharacterHostCutToThree) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (unshare(CLONE_NEWUTS) != 0 || sethostname("abcdefghij", 10) != 0) _exit(2);
        char buf[8];
        std::memset(buf, 'x', sizeof(buf));
        DWORD n = 4;
        bool bOk =
            GetComputerName(buf, &n) && n == 10 && std::strcmp(buf, "abc") == 0 && buf[4] == 'x';
        _exit(bOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no UTS namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UserName, CutsAndReportsWhatWasWritten) {
    char full[MAX_PATH];
    DWORD nFull = sizeof(full);
    ASSERT_TRUE(clibGetUserName(full, &nFull));
    ASSERT_GT(nFull, 0u);  // never empty: "root" stands in
    EXPECT_EQ(nFull, std::strlen(full));

    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    DWORD n = 0;
    EXPECT_TRUE(clibGetUserName(buf, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 'x');

    n = 3;
    EXPECT_TRUE(clibGetUserName(buf, &n));
    EXPECT_EQ(std::string(buf), std::string(full).substr(0, 2));
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_EQ(buf[3], 'x');

    n = 1;
    EXPECT_TRUE(clibGetUserName(buf, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_STREQ(buf, "");
}

TEST(UserName, NullArgumentsFail) {
    char buf[8];
    DWORD n = sizeof(buf);
    EXPECT_FALSE(clibGetUserName(nullptr, &n));
    EXPECT_FALSE(clibGetUserName(buf, nullptr));
}

TEST(Environment, PlaceholdersChangeNothing) {
    EXPECT_TRUE(clibSetEnvironmentVariable("QIM_PROBE", "1"));
    char buf[8] = "abc";
    EXPECT_EQ(clibGetEnvironmentVariable("PATH", buf, sizeof(buf)), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(clibGetEnvironmentVariable("PATH", nullptr, 0), 0u);
}

TEST(Library, FailedLoadIsPrintedToStandardOutput) {
    const char* pszPath = "/nonexistent/libqim-missing.so";
    testing::internal::CaptureStdout();
    HMODULE h = LoadLibrary(pszPath);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(h, nullptr);
    const std::string prefix = std::string("\r\ndlopen failed: ") + pszPath + " ";
    EXPECT_EQ(out.compare(0, prefix.size(), prefix), 0) << out;
    EXPECT_GT(out.size(), prefix.size() + 2);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

TEST(Library, LoadsLooksUpAndFrees) {
    HMODULE h = LoadLibrary(QIM_PLAIN_MODULE);
    ASSERT_NE(h, nullptr);
    auto pfn = reinterpret_cast<int (*)()>(GetProcAddress(h, "fixtureAnswer"));
    ASSERT_NE(pfn, nullptr);
    EXPECT_EQ(pfn(), 42);
    EXPECT_EQ(GetProcAddress(h, "fixtureMissing"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "fixtureAnswer"), nullptr);
    EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);

    // A module without "_getsoname" gives an emptied buffer and 0.
    char buf[16];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GetModuleFileName(h, buf, sizeof(buf)), 0u);
    EXPECT_STREQ(buf, "");

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleFileName, ModuleNamesItselfThroughGetSoName) {
    HMODULE h = LoadLibrary(QIM_SONAME_MODULE);
    ASSERT_NE(h, nullptr);
    auto pfnSet = reinterpret_cast<void (*)(const char*)>(GetProcAddress(h, "fixtureSetSoName"));
    ASSERT_NE(pfnSet, nullptr);
    struct Case {
        const char* pszName;
        DWORD nSize;
        const char* pszExpected;
    };
    const Case cases[] = {
        {"libqimfixture.so", MAX_PATH, "libqimfixture.so"},
        {"libqimfixture.so", 4, "lib"},  // at most size-1 characters
        {"libqimfixture.so", 1, ""},
        {"", MAX_PATH, ""},
        {nullptr, MAX_PATH, ""},
    };
    for (const auto& c : cases) {
        pfnSet(c.pszName);
        char buf[MAX_PATH];
        std::memset(buf, 'x', sizeof(buf));
        DWORD n = GetModuleFileName(h, buf, c.nSize);
        EXPECT_STREQ(buf, c.pszExpected) << (c.pszName ? c.pszName : "NULL") << " " << c.nSize;
        EXPECT_EQ(n, std::strlen(c.pszExpected));
    }
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(ModuleFileName, ExecutablePath) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, buf, sizeof(buf));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_EQ(buf[0], '/');
    const std::string path(buf);
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "base_tests");
}

TEST(ModuleFileName, ExecutablePathTooLongIsReported) {
    VerifyCapture capture;
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(capture.Saw("_NSGetExecutablePath(lpFilename,&nSize)==0"));
}

TEST(BadPointer, OnlyNullIsBad) {
    int n = 0;
    EXPECT_TRUE(IsBadReadPtr(nullptr, 4));
    EXPECT_TRUE(IsBadWritePtr(nullptr, 0));
    EXPECT_FALSE(IsBadReadPtr(&n, 1u << 30));  // the size is not looked at
    EXPECT_FALSE(IsBadWritePtr(&n, 0));
}

TEST(ThreadHooks, PlaceholdersReturnZero) {
    EXPECT_EQ(clibCoInitializeEx(nullptr, 0), 0);
    EXPECT_EQ(clibCoInitialize(), 0);
    clibCoUninitialize();
}

}  // namespace
