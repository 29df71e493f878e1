// Process identity, libraries, the module path and the placeholders for
// Windows facilities without a counterpart here.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/clib/Verify.h"
#include "base/sys/SysApi.h"
#include "platform/ExecutablePath.h"
#include "platform/LoginName.h"

namespace {

// Copies at most nSize-1 characters of pszText and terminates; returns the
// number copied. Nothing is written for a size of 0.
DWORD CopyCut(char* pszBuffer, DWORD nSize, const char* pszText) {
    if (nSize == 0) return 0;
    size_t nLen = pszText ? std::strlen(pszText) : 0;
    if (nLen > nSize - 1) nLen = nSize - 1;
    if (nLen > 0) std::memcpy(pszBuffer, pszText, nLen);
    pszBuffer[nLen] = '\0';
    return static_cast<DWORD>(nLen);
}

typedef const char* (*PFNGETSONAME)();

}  // namespace

extern "C" DWORD clibGetClockSeconds() {
    clock_t nClock = clock();
    if (nClock == static_cast<clock_t>(-1)) return 0;
    return static_cast<DWORD>(nClock / CLOCKS_PER_SEC);
}

extern "C" BOOL GetComputerName(char* lpBuffer, DWORD* lpnSize) {
    if (lpnSize == nullptr) return FALSE;
    char szHost[MAX_PATH];
    std::memset(szHost, 0, sizeof(szHost));
    gethostname(szHost, sizeof(szHost) - 1);
    if (lpBuffer != nullptr && *lpnSize > 0) CopyCut(lpBuffer, *lpnSize, szHost);
    *lpnSize = static_cast<DWORD>(std::strlen(szHost));
    return TRUE;
}

extern "C" BOOL clibGetUserName(char* lpBuffer, DWORD* lpnSize) {
    if (lpBuffer == nullptr || lpnSize == nullptr) return FALSE;
    char szLogin[MAX_PATH];
    const char* pszName = "root";
    if (platform::GetLoginName(szLogin, sizeof(szLogin))) pszName = szLogin;
    *lpnSize = CopyCut(lpBuffer, *lpnSize, pszName);
    return TRUE;
}

extern "C" BOOL clibSetEnvironmentVariable(const char*, const char*) {
    return TRUE;
}

extern "C" DWORD clibGetEnvironmentVariable(const char*, char* lpBuffer, DWORD nSize) {
    if (lpBuffer != nullptr && nSize != 0) lpBuffer[0] = '\0';
    return 0;
}

extern "C" HMODULE LoadLibrary(const char* lpLibFileName) {
    void* hModule = dlopen(lpLibFileName, RTLD_NOW);
    if (hModule == nullptr) {
        const char* pszReason = dlerror();
        std::printf("\r\ndlopen failed: %s %s\r\n", lpLibFileName ? lpLibFileName : "",
                    pszReason ? pszReason : "");
        std::fflush(stdout);
    }
    return hModule;
}

extern "C" BOOL FreeLibrary(HMODULE hLibModule) {
    if (hLibModule == nullptr) return FALSE;
    return dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

extern "C" void* GetProcAddress(HMODULE hModule, const char* lpProcName) {
    // A NULL handle would search every loaded object here, unlike a module lookup.
    if (hModule == nullptr || lpProcName == nullptr) return nullptr;
    return dlsym(hModule, lpProcName);
}

extern "C" DWORD GetModuleFileName(HMODULE hModule, char* lpFilename, DWORD nSize) {
    CLIB_VERIFY(lpFilename != NULL);
    if (lpFilename == nullptr || nSize == 0) return 0;
    lpFilename[0] = '\0';
    if (hModule == nullptr) {
        CLIB_VERIFY_TEXT(platform::GetExecutablePath(lpFilename, nSize),
                         "_NSGetExecutablePath(lpFilename,&nSize)==0");
        return static_cast<DWORD>(std::strlen(lpFilename));
    }
    PFNGETSONAME pfnGetSoName = reinterpret_cast<PFNGETSONAME>(dlsym(hModule, "_getsoname"));
    if (pfnGetSoName == nullptr) return 0;
    return CopyCut(lpFilename, nSize, pfnGetSoName());
}

extern "C" BOOL IsBadReadPtr(const void* lp, UINT) {
    return lp == nullptr ? TRUE : FALSE;
}

extern "C" BOOL IsBadWritePtr(void* lp, UINT) {
    return lp == nullptr ? TRUE : FALSE;
}

extern "C" long clibCoInitializeEx(void*, DWORD) {
    return 0;
}

extern "C" long clibCoInitialize() {
    return 0;
}

extern "C" void clibCoUninitialize() {}
