#include "base/clib/ProcessFunc.h"

#include <gtest/gtest.h>

#include <csignal>

#include "base/sys/SysApi.h"

namespace {

void* ReportOwnHandle(void* pArg) {
    *static_cast<DWORD_PTR*>(pArg) = GetCurrentThreadId();
    return reinterpret_cast<void*>(static_cast<intptr_t>(42));
}

void* ExitEarly(void*) {
    clibExitThread(reinterpret_cast<void*>(static_cast<intptr_t>(7)));
    return nullptr;
}

TEST(Threads, CreateAndJoin) {
    DWORD_PTR hSeen = 0;
    DWORD_PTR hThread = 0;
    DWORD_PTR h = clibCreateThread(ReportOwnHandle, &hSeen, &hThread);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h, hThread);
    void* pExit = nullptr;
    EXPECT_TRUE(clibJoinThread(h, &pExit));
    EXPECT_EQ(reinterpret_cast<intptr_t>(pExit), 42);
    EXPECT_EQ(hSeen, h);  // the handle is the thread's own id

    h = clibCreateThread(ExitEarly, nullptr, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(clibJoinThread(h, &pExit));
    EXPECT_EQ(reinterpret_cast<intptr_t>(pExit), 7);
    EXPECT_FALSE(clibIsThreadEnded(h));
    EXPECT_EQ(clibCloseThreadHandle(h), 0);
    EXPECT_EQ(clibCreateThread(nullptr, nullptr, &hThread), 0u);
}

volatile sig_atomic_t g_nSignals = 0;
void CountSignal(int) {
    g_nSignals = g_nSignals + 1;
}

TEST(Signals, InstallAndRestore) {
    EXPECT_EQ(clibSignal(0, CountSignal), nullptr);
    CLIBSIGNALPROC pfnOld = clibSignal(SIGUSR1, CountSignal);
    EXPECT_NE(pfnOld, SIG_ERR);
    raise(SIGUSR1);
    EXPECT_EQ(g_nSignals, 1);
    EXPECT_EQ(clibSignal(SIGUSR1, pfnOld), CountSignal);
    EXPECT_EQ(clibSignal(SIGKILL, CountSignal), SIG_ERR);
}

TEST(Libraries, LoadWithPath) {
    EXPECT_EQ(clibLoadLibraryWithPath("/nonexistent/folder/libnone.so"), nullptr);
    HMODULE h = clibLoadLibraryWithPath("libm.so.6");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "cos"), nullptr);
    FreeLibrary(h);
    clibAddPathEnv("/opt/x");  // the environment is a placeholder: nothing to see
}

}  // namespace
