// The toolkit's main thread: the thread that started the process (static
// initialisation runs there). Views, windows, timers and drawing belong to
// it; debug builds report calls from other threads as failed checks.
#pragma once

namespace tk {

bool IsMainThread();

// Reports a call off the main thread (debug builds only).
void CheckMainThread(const char* pszWhere);

}  // namespace tk

#ifdef NDEBUG
#define TK_CHECK_MAIN_THREAD() ((void)0)
#else
#define TK_CHECK_MAIN_THREAD() ::tk::CheckMainThread(__func__)
#endif
