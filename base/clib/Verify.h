// Failed checks and the debug trace. A failed check is reported and the
// caller goes on with its next statement: checks never change control flow.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Reports a failed check as "FILE:%s LINE:%d EXCEPTION: %s" wrapped in
// "THREADID[%04X]CLIBVERIFY: \t%s\n" through clibTrace.
void clibVerifyFailed(const char* pszFile, UINT nLine, const char* pszExpr);
// As clibVerifyFailed with the outer form "THREADID[%p]ASSERT: \t%s\n".
void clibAssertFailed(const char* pszFile, UINT nLine, const char* pszExpr);
// Reports a note as "FIXME\t%s\n" around "FILE:%s LINE:%d FIX_ME: %s".
void clibFixMe(const char* pszFile, UINT nLine, const char* pszNote);

// Formats at most 1023 characters and hands them to clibTraceSink.
void clibTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// TRUE for any non-NULL pointer; size and access are not examined.
BOOL clibIsValidAddress(const void* p, UINT nSize, BOOL bReadWrite = TRUE);

// Arms (TRUE) or disarms the process-wide debug-break flag; traces a banner
// when the flag was clear.
void SetDebugBreak(BOOL bArm);
// Clears the flag; when it was armed, traces a banner and ends the process.
void CatchDebugBreak();

// The single exit of the debug trace. It discards the text, unless a hook
// has been installed (diagnostic tools and tests observe failed checks so).
void clibTraceSink(const char* pszText);

typedef void (*CLIBTRACEHOOK)(const char* pszText);
// Installs a hook that receives every trace text; NULL removes it. Returns
// the previous hook. Any thread may call it.
CLIBTRACEHOOK clibSetTraceHook(CLIBTRACEHOOK pfnHook);

}  // extern "C"

// The check macro: reports the condition's own text when it is false.
#define CLIB_VERIFY(expr)                            \
    do {                                             \
        if (!(expr)) clibVerifyFailed("", 0, #expr); \
    } while (0)

// Reports a failure with an explicit expression text (where the text a
// caller must see differs from the code that tests it).
#define CLIB_VERIFY_TEXT(cond, text)                \
    do {                                            \
        if (!(cond)) clibVerifyFailed("", 0, text); \
    } while (0)
