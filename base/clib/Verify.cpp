/*
 * Formats failed checks, notes and trace calls into fixed stack buffers and passes the text
 * through clibTrace to clibTraceSink, which calls the installed hook on the tracing thread. The
 * hook and the debug-break flag are process-wide and are changed by atomic exchange, so no lock is
 * needed.
 */
#include "base/clib/Verify.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/SafeFormat.h"
#include "base/sys/SysApi.h"

namespace {

constexpr int kTraceSize = 1024;

std::atomic<CLIBTRACEHOOK> g_pfnTraceHook{nullptr};
volatile LONG g_nDebugBreak = 0;

void Report(const char* pszOuter, const char* pszInner, const char* pszFile, UINT nLine,
            const char* pszExpr) {
    char szText[kTraceSize];
    // The details are formatted first and then passed as an argument, so percent signs in the
    // expression are not read as format directives.
    clibSafeSprintf(szText, sizeof(szText), pszInner, pszFile ? pszFile : "",
                    static_cast<int>(nLine), pszExpr ? pszExpr : "");
    clibTrace(pszOuter, static_cast<unsigned>(GetCurrentThreadId()), szText);
}

}  // namespace

extern "C" void clibVerifyFailed(const char* pszFile, UINT nLine, const char* pszExpr) {
    Report("THREADID[%04X]CLIBVERIFY: \t%s\n", "FILE:%s LINE:%d EXCEPTION: %s", pszFile, nLine,
           pszExpr);
}

extern "C" void clibAssertFailed(const char* pszFile, UINT nLine, const char* pszExpr) {
    char szText[kTraceSize];
    clibSafeSprintf(szText, sizeof(szText), "FILE:%s LINE:%d EXCEPTION: %s", pszFile ? pszFile : "",
                    static_cast<int>(nLine), pszExpr ? pszExpr : "");
    clibTrace("THREADID[%p]ASSERT: \t%s\n", reinterpret_cast<void*>(GetCurrentThreadId()), szText);
}

extern "C" void clibFixMe(const char* pszFile, UINT nLine, const char* pszNote) {
    char szText[kTraceSize];
    clibSafeSprintf(szText, sizeof(szText), "FILE:%s LINE:%d FIX_ME: %s", pszFile ? pszFile : "",
                    static_cast<int>(nLine), pszNote ? pszNote : "");
    clibTrace("FIXME\t%s\n", szText);
}

extern "C" void clibTrace(const char* pszFormat, ...) {
    char szText[kTraceSize];
    std::memset(szText, 0, sizeof(szText));
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    szText[kTraceSize - 1] = '\0';
    clibTraceSink(szText);
}

extern "C" BOOL clibIsValidAddress(const void* p, UINT, BOOL) {
    return p != nullptr;
}

extern "C" void SetDebugBreak(BOOL bArm) {
    // The exchange returns the previous state, so arming twice traces the banner once.
    if (InterlockedExchange(&g_nDebugBreak, bArm ? 1 : 0) == 0) {
        clibTrace("-----------------SetDebugBreak------------------\r\n");
    }
}

extern "C" void CatchDebugBreak() {
    // Test and clear are one step: if several threads arrive together, only one sees the armed
    // flag and exits.
    if (InterlockedExchange(&g_nDebugBreak, 0) != 0) {
        clibTrace("-----------------CatchDebugBreak------------------\r\n");
        std::exit(0);
    }
}

extern "C" void clibTraceSink(const char* pszText) {
    // Loaded once into a local, so a hook removed between the test and the call cannot turn it
    // into a call through null.
    CLIBTRACEHOOK pfnHook = g_pfnTraceHook.load(std::memory_order_acquire);
    if (pfnHook != nullptr) pfnHook(pszText);
}

extern "C" CLIBTRACEHOOK clibSetTraceHook(CLIBTRACEHOOK pfnHook) {
    // Another thread may have loaded the previous hook already and call it after this returns, so
    // that function must stay callable.
    return g_pfnTraceHook.exchange(pfnHook, std::memory_order_acq_rel);
}
