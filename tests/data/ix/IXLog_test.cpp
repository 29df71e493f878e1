#include "data/ix/IXLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/data/ix/IXTraceCapture.h"

namespace {

constexpr char kLogFile[] = "C:\\WTCOMM.LOG";

TEST(IXLog, SilentWhileTheSwitchIsOff) {
    std::remove(kLogFile);
    char* pBuffer = nullptr;
    size_t nSize = 0;
    FILE* pStream = open_memstream(&pBuffer, &nSize);
    IXSetLogStream(pStream);
    ASSERT_EQ(IXIsLogEnabled(), 0);
    EXPECT_EQ(IXGetLogSwitch(), 0);
    IXTrace("x %d", 1);
    IXVerifyFailed("f", 1, "e");
    IXAssertFailed("f", 1, "e");
    IXLogToFile("line %d\n", 1);
    EXPECT_EQ(IXDictTrace(1, 2, 3, "m %s", "x"), 0);
    std::fflush(pStream);
    EXPECT_EQ(nSize, 0u);
    EXPECT_NE(access(kLogFile, F_OK), 0);
    IXSetLogStream(nullptr);
    std::fclose(pStream);
    std::free(pBuffer);
}

TEST(IXLog, TracesAndChecksWhileOn) {
    IXTraceCapture trace;
    EXPECT_EQ(IXIsLogEnabled(), 1);
    IXTrace("value %d;", 42);
    IXVerifyFailed("tinyxml", 12, "pXmlNode!=NULL");
    IXAssertFailed("src", 3, "cond");
    EXPECT_EQ(IXDictTrace(0, 0, 0, "CIXDict::X:%d", 5), 0);
    std::string text = trace.Text();
    EXPECT_NE(text.find("value 42;"), std::string::npos);
    EXPECT_NE(text.find("]VERIFY: \tFILE:tinyxml LINE:12 EXCEPTION: pXmlNode!=NULL\n"),
              std::string::npos);
    EXPECT_NE(text.find("THREAD["), std::string::npos);
    EXPECT_NE(text.find("]ASSERT: \tFILE:src LINE:3 EXCEPTION: cond\n"), std::string::npos);
    EXPECT_NE(text.find("CIXDict::X:5"), std::string::npos);
    // A trace is cut at 4095 bytes.
    std::string longText(5000, 'z');
    IXTrace("%s", longText.c_str());
    EXPECT_NE(trace.Text().find(std::string(4095, 'z')), std::string::npos);
    EXPECT_EQ(trace.Text().find(std::string(4096, 'z')), std::string::npos);
}

TEST(IXLog, LogFileAppends) {
    std::remove(kLogFile);
    {
        IXTraceCapture trace;
        IXLogToFile("a%d", 1);
        IXLogToFile("b%d", 2);
    }
    FILE* p = std::fopen(kLogFile, "rb");
    ASSERT_NE(p, nullptr);
    char sz[16] = {};
    size_t n = std::fread(sz, 1, sizeof(sz) - 1, p);
    std::fclose(p);
    std::remove(kLogFile);
    EXPECT_EQ(std::string(sz, n), "a1b2");
}

TEST(IXLog, VersionText) {
    char sz[8] = "xxxxxxx";
    IXGetVersion(sz, 3);
    EXPECT_STREQ(sz, "3.");
    IXGetVersion(sz, 0);
    EXPECT_STREQ(sz, "3.");
    IXGetVersion(sz, sizeof(sz));
    EXPECT_STREQ(sz, "3.00");
}

}  // namespace
