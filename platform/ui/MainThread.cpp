#include "platform/ui/MainThread.h"

#include <string>
#include <thread>

#include "base/clib/Verify.h"

namespace tk {

namespace {
// Set during static initialisation, which runs on the process's first thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == g_mainThread;
}

void CheckMainThread(const char* pszWhere) {
    if (IsMainThread()) return;
    std::string strWhat = std::string(pszWhere) + " called off the main thread";
    clibVerifyFailed(__FILE__, __LINE__, strWhat.c_str());
}

}  // namespace tk
