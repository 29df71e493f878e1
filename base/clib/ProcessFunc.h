// Threads, process exit, signals and library loading for the core. Thread
// handles are the platform's thread handles held in a DWORD_PTR, the same
// value GetCurrentThreadId gives inside the thread. Any thread may call these.
#pragma once

#include "base/sys/Types.h"

typedef void* (*CLIBTHREADPROC)(void* pArg);
typedef void (*CLIBSIGNALPROC)(int nSignal);

extern "C" {

// Starts a thread with default attributes; stores and returns its handle, or
// returns 0 (the out value untouched) when it cannot be started.
DWORD_PTR clibCreateThread(CLIBTHREADPROC pfnStart, void* pArg, DWORD_PTR* phThread);
// Waits until the thread ends; TRUE when the wait succeeded.
BOOL clibJoinThread(DWORD_PTR hThread, void** ppExitValue);
void clibExitThread(void* pExitValue);
BOOL clibIsThreadEnded(DWORD_PTR hThread);     // placeholder: FALSE
int clibCloseThreadHandle(DWORD_PTR hThread);  // placeholder: 0
void clibExitProcess();                        // exit code 0

// Installs a handler with an empty mask, restarting interrupted calls (not for
// the alarm signal). Returns the previous handler, or SIG_ERR; signal 0 does
// nothing and returns NULL.
CLIBSIGNALPROC clibSignal(int nSignal, CLIBSIGNALPROC pfnHandler);

// Adds the library's folder to PATH when missing, then loads the library.
HMODULE clibLoadLibraryWithPath(const char* pszPath);
// Appends ";" and the folder to PATH unless an item equals it ignoring case.
void clibAddPathEnv(const char* pszFolder);

}  // extern "C"
