// The trade list pages (the query page, the cancel page) as the pages below
// the trading libraries reach them: made through the page class table by
// class name and used through this interface (dynamic_cast). A placeholder
// page does not implement it, so a caller then does nothing.
//
// Main thread only.
#pragma once

namespace tk {
class CView;
}

class IQimTradeListPage {
public:
    virtual ~IQimTradeListPage() = default;
    // The page's list view; marks the page as one whose view is borrowed.
    virtual tk::CView* GetQueryView() = 0;
    virtual void RefreshView() = 0;
    virtual void RefreshView2() = 0;
};
