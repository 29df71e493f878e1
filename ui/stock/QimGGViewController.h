// QimGGViewController: the single-stock page ("HQGG"): the candlestick
// chart over the intraday chart. Its view (QimNSView) reports its frame
// changes, and the page lays the two containers out: the candlestick chart
// in the upper half, the intraday chart below it after a gap of 10.
//
// Ownership: the containers are subviews of the page's view and held here
// as well; the view's delegate (this page) is cleared when the page goes.
//
// Threads: main thread only.
//
// clang-format off
// Selector                        Method
// ActiveController (class)        ActiveController
// loadView, viewDidLoad           LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear ViewDidAppear, ViewDidDisappear
// changeScheme, InitWithGGInfos:  changeScheme, InitWithGGInfos
// ResetFrame:, isFlipped          ResetFrame, IsFlipped (of the view)
// clang-format on
#pragma once

#include "ui/intraday/QimZstView.h"
#include "ui/stock/QimStockPage.h"
#include "ui/widgets/QimBaseViews.h"

class QimGGViewController : public QimStockPage, public QimNSViewDelegate {
public:
    static constexpr const char* kClassName = "QimGGViewController";
    static constexpr double kBackViewSide = 100;
    // The gap between the two charts.
    static constexpr float kChartGap = 10;

    explicit QimGGViewController(const QimPageInit& init);
    ~QimGGViewController() override;

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;
    // The view's frame changed: lays the charts out for its size.
    void ResetFrame(const tk::CRect& frame) override;

    tk::TRef<QimZstView> m_ezst;
    tk::TRef<QimNSView> m_backview;

protected:
    void LoadView() override;
    void ViewDidLoad() override { PaintBackground(); }
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
};
