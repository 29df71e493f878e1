// The frame's title bar: the bar background with rounded top corners, an
// accent line, and the program's own title text (a fixed window title or the
// stock shown on a quote page).
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "ui/shell/WfWindowBackgroundView.h"

class QimAppDelegate;

class WfTitlebarView : public WfWindowBackgroundView {
public:
    WfTitlebarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate);

    const std::string& strtitle() const { return m_strtitle; }
    void setStrtitle(const std::string& s);
    int32_t m_ntitleflag() const { return m_nTitleFlag; }
    void setM_ntitleflag(int32_t n) { m_nTitleFlag = n; }

    // The frame's stock-title handler ("MSG_GGHQ_TITLE"): sets the title
    // from the notification's user information.
    void OnGgHqTitle(const platform::CValue& userInfo);

private:
    QimAppDelegate* m_appDelegate = nullptr;  // not owned
    std::string m_strtitle;
    int32_t m_nTitleFlag = 0;
};
