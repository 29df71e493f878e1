/*
 * Holds the process-wide hub pointer in an atomic; it is stored without ownership, so SetHub
 * deletes nothing.
 */
#include "ui/config/IConfigServices.h"

#include <atomic>

namespace {
std::atomic<IConfigServices*> s_pHub{nullptr};
}

IConfigServices* IConfigServices::Hub() {
    return s_pHub.load();
}

void IConfigServices::SetHub(IConfigServices* pHub) {
    s_pHub.store(pHub);
}
