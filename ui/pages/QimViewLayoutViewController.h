// The split page (made for items whose Template is "ViewLayout"): exactly
// two child pages side by side or one above the other, with a thin movable
// divider (tk::CSplitView filling the page). Routing as every container
// (QimContainerPage.h); changeScheme, RefreshView, RefreshView2 and
// InitWithGGInfos are not passed on.
//
// Run parameters of the page's item: "Vertical" read as true (after blanks,
// a sign and zeros, a first "Y", "y", "T", "t" or digit 1 to 9) places the
// panes side by side, else one above the other. Of each child item:
// "ViewMinScale" and "ViewMaxScale", the leading decimal number of a text
// that is not empty, a number above 1 or below 0 read as 0.5. With the
// integer value of "Vertical" 1 or more they bind the pane's width against
// the page's width, else its height against the page's height; a limit
// across the split ("Vertical:YES": side by side, heights limited) cannot
// bind a pane that fills the page across and is not applied. A minimum
// above the maximum of the same pane keeps the minimum. The first division
// is the split view's own (equal); the user drags the divider within the
// limits; nothing of it is kept.
//
// Nothing is built unless the item has exactly two child items and the
// factory makes a page for both; otherwise the page stays empty and
// messages reach nobody below it.
//
// Ownership: the page owns its child pages and the split view (through its
// view). Main thread only.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimViewLayoutViewController(init)
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// OnPushVC:                                 OnPushVC
// ActiveController                          ActiveController
// m_splitView, m_viewcontrollers            m_splitView, m_viewcontrollers
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/controls/SplitView.h"
#include "ui/pages/QimContainerPage.h"

class QimViewLayoutViewController : public QimContainerPage {
public:
    static constexpr const char* kClassName = "QimViewLayoutViewController";
    // A pane limit outside 0 … 1 reads as this.
    static constexpr double kOutOfRangeScale = 0.5;

    explicit QimViewLayoutViewController(const QimPageInit& init);

    static void ActiveController() {}
    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;

    // Null while nothing is built.
    tk::CSplitView* m_splitView() const { return m_pSplit.get(); }
    const std::vector<tk::TRef<QimMacBaseViewController>>& m_viewcontrollers() const {
        return m_children;
    }

    // A pane limit of a run-parameter text: none for an empty text, else
    // its leading decimal number with out-of-range values read as 0.5.
    static std::optional<double> PaneScale(const std::string& text);

protected:
    void LoadView() override;
    void ViewDidLoad() override;

private:
    tk::TRef<tk::CSplitView> m_pSplit;
    std::vector<tk::TRef<QimMacBaseViewController>> m_children;
};
