// Frames per second of a window under the GTK backend: each frame runs the
// caller's step (a scroll, say), invalidates the whole window and runs the
// main loop until the host has painted it; half a second of warm-up, then
// two seconds measured. Header only; the GTK backend must be open and the
// main thread set.
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkWindowHost.h"

namespace benchsupport {

struct CFrameRate {
    int nFrames = 0;
    double fSeconds = 0;
};

inline constexpr double kFrameLimit = 5.0;  // seconds a frame may take

// None when a frame did not come within kFrameLimit seconds.
inline std::optional<CFrameRate> MeasureFrameRate(tk::CWindow* pWindow, tk::CGtkWindowHost* pHost,
                                                  const std::function<void()>& step = {}) {
    constexpr double kWarmUp = 0.5, kMeasure = 2.0;
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    auto next = [&] {
        const int n = pHost->DrawCount();
        if (step) step();
        pWindow->Invalidate(tk::CRect(tk::CPoint(), pWindow->ContentSize()));
        return loop.RunUntil([&] { return pHost->DrawCount() > n; }, loop.Now() + kFrameLimit);
    };
    const double fWarm = loop.Now() + kWarmUp;
    while (loop.Now() < fWarm) {
        if (!next()) return std::nullopt;
    }
    CFrameRate rate;
    const double fStart = loop.Now();
    while (loop.Now() - fStart < kMeasure) {
        if (!next()) return std::nullopt;
        ++rate.nFrames;
    }
    rate.fSeconds = loop.Now() - fStart;
    return rate;
}

}  // namespace benchsupport
