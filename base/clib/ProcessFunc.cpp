#include "base/clib/ProcessFunc.h"

#include <pthread.h>
#include <strings.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"
#include "base/clib/Verify.h"
#include "base/sys/SysApi.h"

static_assert(sizeof(pthread_t) <= sizeof(DWORD_PTR), "a thread handle fits a DWORD_PTR");

namespace {

constexpr int kPathEnvSize = 4096;  // PATH of at most 4095 characters
constexpr int kMaxPathItems = 1024;

pthread_t ToThread(DWORD_PTR h) {
    return static_cast<pthread_t>(h);
}

}  // namespace

extern "C" DWORD_PTR clibCreateThread(CLIBTHREADPROC pfnStart, void* pArg, DWORD_PTR* phThread) {
    if (pfnStart == nullptr) return 0;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, pfnStart, pArg) != 0) return 0;
    DWORD_PTR h = static_cast<DWORD_PTR>(thread);
    if (phThread != nullptr) *phThread = h;
    return h;
}

extern "C" BOOL clibJoinThread(DWORD_PTR hThread, void** ppExitValue) {
    return pthread_join(ToThread(hThread), ppExitValue) == 0;
}

extern "C" void clibExitThread(void* pExitValue) {
    pthread_exit(pExitValue);
}

extern "C" BOOL clibIsThreadEnded(DWORD_PTR) {
    return FALSE;
}

extern "C" int clibCloseThreadHandle(DWORD_PTR) {
    return 0;
}

extern "C" void clibExitProcess() {
    std::exit(0);
}

extern "C" CLIBSIGNALPROC clibSignal(int nSignal, CLIBSIGNALPROC pfnHandler) {
    if (nSignal == 0) return nullptr;
    struct sigaction act = {};
    struct sigaction old = {};
    act.sa_handler = pfnHandler;
    sigemptyset(&act.sa_mask);
    act.sa_flags = nSignal == SIGALRM ? 0 : SA_RESTART;
    if (sigaction(nSignal, &act, &old) != 0) return SIG_ERR;
    return old.sa_handler;
}

namespace {

// Whether PATH holds the folder followed by ";" or by its end.
bool PathHolds(const char* pszPathEnv, const char* pszFolder) {
    size_t nFolder = std::strlen(pszFolder);
    if (nFolder == 0) return true;
    for (const char* q = std::strstr(pszPathEnv, pszFolder); q != nullptr;
         q = std::strstr(q + 1, pszFolder)) {
        if (q[nFolder] == ';' || q[nFolder] == '\0') return true;
    }
    return false;
}

}  // namespace

extern "C" HMODULE clibLoadLibraryWithPath(const char* pszPath) {
    if (pszPath == nullptr) return nullptr;
    const char* pSlash = std::strrchr(pszPath, '/');
    const char* pBack = std::strrchr(pszPath, '\\');
    const char* pSep = pBack != nullptr && (pSlash == nullptr || pBack > pSlash) ? pBack : pSlash;
    if (pSep != nullptr) {
        char szFolder[MAX_PATH];
        clibSafeSprintf(szFolder, sizeof(szFolder), "%.*s", static_cast<int>(pSep - pszPath),
                        pszPath);
        char* pszPathEnv = static_cast<char*>(clibMalloc(kPathEnvSize, __FILE__, __LINE__));
        CLIB_VERIFY(pszPathEnv != NULL);
        if (pszPathEnv != nullptr) {
            clibGetEnvironmentVariable("PATH", pszPathEnv, kPathEnvSize);
            if (!PathHolds(pszPathEnv, szFolder)) {
                clibSafeCatPrintf(pszPathEnv, kPathEnvSize, ";%s", szFolder);
                clibSetEnvironmentVariable("PATH", pszPathEnv);
            }
            clibFree(pszPathEnv, __FILE__, __LINE__);
        }
    }
    return LoadLibrary(pszPath);
}

extern "C" void clibAddPathEnv(const char* pszFolder) {
    if (pszFolder == nullptr) return;
    char szPath[kPathEnvSize];
    clibGetEnvironmentVariable("PATH", szPath, sizeof(szPath));
    char szItems[kPathEnvSize];
    std::memcpy(szItems, szPath, sizeof(szItems));
    char* items[kMaxPathItems];
    int n = clibSplitStr(szItems, ';', FALSE, items, kMaxPathItems);
    for (int i = 0; i < n; ++i) {
        if (strcasecmp(items[i], pszFolder) == 0) return;
    }
    clibSafeCatPrintf(szPath, sizeof(szPath), ";%s", pszFolder);
    clibSetEnvironmentVariable("PATH", szPath);
}
