// The scroll page (made for items whose Template is "VScroll"): the child
// pages stacked in one column of fixed heights that scrolls vertically. The
// column is as wide as the scroll view's visible area and as high as its
// pages together; it scrolls when that is more than the page's height.
// Routing as every container (QimContainerPage.h); changeScheme,
// RefreshView, RefreshView2 and InitWithGGInfos are not passed on.
//
// A child's height is the integer value of its run parameter "Height",
// kDefaultHeight when that is 0 or less (absent, empty, not a number, or a
// height no page can have). A child the factory makes no page for is left
// out, its height not counted. The column is flipped, so that it starts
// scrolled to its top.
//
// Ownership: the page owns its child pages, the scroll view and the column
// (through its view). Main thread only.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimScrollViewController(init)
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// OnPushVC:                                 OnPushVC
// ActiveController                          ActiveController
// m_scrollView, m_documentView, m_VCArr     m_scrollView, m_documentView, m_VCArr
#pragma once

#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/controls/ScrollView.h"
#include "ui/pages/QimContainerPage.h"

class QimScrollViewController : public QimContainerPage {
public:
    static constexpr const char* kClassName = "QimScrollViewController";
    static constexpr double kDefaultHeight = 500;

    explicit QimScrollViewController(const QimPageInit& init);

    static void ActiveController() {}
    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;

    // Null before the view is loaded.
    tk::CScrollView* m_scrollView() const { return m_pScroll.get(); }
    tk::CView* m_documentView() const { return m_pDocument.get(); }
    const std::vector<tk::TRef<QimMacBaseViewController>>& m_VCArr() const { return m_children; }

    // The height a child item asks for.
    static double ChildHeight(const platform::CValue& item);

protected:
    void LoadView() override;
    void ViewDidLoad() override;

private:
    tk::TRef<tk::CScrollView> m_pScroll;
    tk::TRef<tk::CView> m_pDocument;
    std::vector<tk::TRef<QimMacBaseViewController>> m_children;
};
