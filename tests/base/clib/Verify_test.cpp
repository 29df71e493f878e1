#include "base/clib/Verify.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/sys/SysApi.h"
#include "tests/support/VerifyCapture.h"

namespace {

int CheckedDivide(int a, int b) {
    CLIB_VERIFY(b != 0);
    if (b == 0) return -1;
    return a / b;
}

TEST(Verify, FailedCheckReturnsAndCallerGoesOn) {
    VerifyCapture capture;
    EXPECT_EQ(CheckedDivide(6, 0), -1);
    EXPECT_EQ(CheckedDivide(6, 3), 2);
    ASSERT_EQ(capture.Count(), 1u);

    char szExpected[128];
    std::snprintf(szExpected, sizeof(szExpected),
                  "THREADID[%04X]CLIBVERIFY: \tFILE: LINE:0 EXCEPTION: b != 0\n",
                  static_cast<unsigned>(GetCurrentThreadId()));
    EXPECT_EQ(capture.All()[0], szExpected);
}

TEST(Verify, SinkWithoutHookDiscards) {
    // Without a hook a failed check leaves no trace: nothing is printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    clibVerifyFailed("", 0, "pNewData!=NULL");
    EXPECT_EQ(CheckedDivide(1, 0), -1);
    clibTraceSink("text");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Verify, TraceIsCutAt1023Characters) {
    VerifyCapture capture;
    std::string longText(5000, 'a');
    clibTrace("%s", longText.c_str());
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.All()[0].size(), 1023u);
}

TEST(Verify, DebugBreakBannerOnlyWhenClear) {
    VerifyCapture capture;
    SetDebugBreak(TRUE);
    SetDebugBreak(TRUE);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.All()[0], "-----------------SetDebugBreak------------------\r\n");
    SetDebugBreak(FALSE);
    CatchDebugBreak();  // flag clear: returns
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(Verify, CatchDebugBreakEndsProcessWhenArmed) {
    EXPECT_EXIT(
        {
            SetDebugBreak(TRUE);
            CatchDebugBreak();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Verify, ValidAddressOnlyTestsNull) {
    int x = 0;
    EXPECT_TRUE(clibIsValidAddress(&x, 0xFFFFFFFF, TRUE));
    EXPECT_TRUE(clibIsValidAddress(reinterpret_cast<void*>(0x10), 1, FALSE));
    EXPECT_FALSE(clibIsValidAddress(nullptr, 4, TRUE));
}

}  // namespace
