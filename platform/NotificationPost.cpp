#include "platform/NotificationPost.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<INotificationPoster*> g_pPoster{nullptr};
}  // namespace

INotificationPoster* GetNotificationPoster() {
    return g_pPoster.load(std::memory_order_acquire);
}

INotificationPoster* SetNotificationPoster(INotificationPoster* pPoster) {
    return g_pPoster.exchange(pPoster, std::memory_order_acq_rel);
}

}  // namespace platform
