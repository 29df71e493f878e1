// The frame's bottom bar: the live index strip (three market indices
// refreshed every 2.0 s over the quote channel) and the version line.
//
// Threads: main thread only.
#pragma once

#include "ui/shell/WfWindowBackgroundView.h"

class QimAppDelegate;

class WfBottomBarView : public WfWindowBackgroundView {
public:
    WfBottomBarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate);
    ~WfBottomBarView() override;

    void ProcessDarkMode();
    // Stops the refresh timer.
    void PreDealloc();

private:
    QimAppDelegate* m_appDelegate = nullptr;  // not owned
};
