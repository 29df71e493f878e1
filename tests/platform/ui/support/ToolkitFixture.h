// Test scaffolding of the interface toolkit: a main loop on a fake clock for
// the test's lifetime, and optionally the headless backend.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/ThreadChecks.h"

// Makes a view, adds it to pParent, which then holds it alone, and returns
// it (the view goes when its superview lets it go).
template <class T, class... Args>
T* AddNewSubview(tk::CView* pParent, Args&&... args) {
    tk::TRef<T> p = tk::MakeRef<T>(std::forward<Args>(args)...);
    pParent->AddSubview(p);
    return p.get();
}

// A view that counts how many of its kind were freed.
class CountedView : public tk::CView {
public:
    explicit CountedView(int* pFreed) : m_pFreed(pFreed) {}
    ~CountedView() override { ++*m_pFreed; }

private:
    int* m_pFreed;
};

// Installs a fake text measurer for the scope (views measure text only
// through an installed one).
class FakeMeasurerScope {
public:
    FakeMeasurerScope() { tk::SetTextMeasurer(&m_measurer); }
    ~FakeMeasurerScope() { tk::SetTextMeasurer(nullptr); }
    FakeMeasurerScope(const FakeMeasurerScope&) = delete;
    FakeMeasurerScope& operator=(const FakeMeasurerScope&) = delete;

    tk::CFakeTextMeasurer& Measurer() { return m_measurer; }

private:
    tk::CFakeTextMeasurer m_measurer;
};

// Installs a run loop on a fake clock as the main loop.
class FakeMainLoop {
public:
    FakeMainLoop() : m_loop(&m_clock) { m_pPrevious = tk::CRunLoop::SetMain(&m_loop); }
    ~FakeMainLoop() { tk::CRunLoop::SetMain(m_pPrevious); }
    FakeMainLoop(const FakeMainLoop&) = delete;
    FakeMainLoop& operator=(const FakeMainLoop&) = delete;

    tk::CFakeClock& Clock() { return m_clock; }
    tk::CRunLoop& Loop() { return m_loop; }

    // Runs what is posted until cond holds, for other threads' work (peers,
    // channel threads) up to nLimit of real time; the fake clock stays.
    bool RunUntil(const std::function<bool()>& cond,
                  std::chrono::milliseconds nLimit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + nLimit;
        for (;;) {
            m_loop.RunPending();
            if (cond()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    tk::CFakeClock m_clock;
    tk::CRunLoop m_loop;
    tk::CRunLoop* m_pPrevious;
};

// Installs the headless backend (Pango text) for the scope.
class HeadlessScope {
public:
    explicit HeadlessScope(double fScale = 1) : m_backend(fScale) { tk::SetBackend(&m_backend); }
    ~HeadlessScope() { tk::SetBackend(nullptr); }
    HeadlessScope(const HeadlessScope&) = delete;
    HeadlessScope& operator=(const HeadlessScope&) = delete;

    tk::CHeadlessBackend& Backend() { return m_backend; }

private:
    tk::CHeadlessBackend m_backend;
};

// A window with a headless host, shown and key, closed at the end.
class HeadlessWindow {
public:
    explicit HeadlessWindow(const tk::CRect& rContent)
        : m_pWindow(tk::MakeRef<tk::CWindow>(rContent)) {
        m_pWindow->MakeKeyAndOrderFront();
    }
    ~HeadlessWindow() { m_pWindow->Close(); }
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    tk::CWindow& operator*() { return *m_pWindow; }
    tk::CWindow* operator->() { return m_pWindow.get(); }
    // The headless host (a HeadlessScope must be in force).
    tk::CHeadlessWindowHost& Host() {
        tk::CHeadlessWindowHost* p = tk::CHeadlessWindowHost::Of(m_pWindow);
        EXPECT_NE(p, nullptr) << "no headless backend installed";
        return *p;
    }

private:
    tk::TRef<tk::CWindow> m_pWindow;
};
