#include "platform/MainThread.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<IMainThread*> g_pMainThread{nullptr};
}  // namespace

IMainThread* GetMainThread() {
    return g_pMainThread.load(std::memory_order_acquire);
}

IMainThread* SetMainThread(IMainThread* pMainThread) {
    return g_pMainThread.exchange(pMainThread, std::memory_order_acq_rel);
}

}  // namespace platform
