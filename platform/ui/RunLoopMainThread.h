// The core's main thread (platform/MainThread.h) over the toolkit's main run
// loop: posts go to CRunLoop::Main(), delayed posts become delayed performs
// on it, and the main thread is the toolkit's.
#pragma once

#include "platform/MainThread.h"

namespace tk {

class CRunLoopMainThread : public platform::IMainThread {
public:
    void Post(std::function<void()> fn) override;
    void PostAfterDelay(double fSeconds, std::function<void()> fn) override;
    bool IsMainThread() const override;
};

}  // namespace tk
