// QimFxtViewController: the candlestick page ("FXTHERI"), a page whose view
// is the candlestick chart container in the pages' mode 1, made through the
// container's maker (a plain view of its own without one). The container's
// stock-page flag is set only inside a stock function area outside the
// multi-window and side-by-side modes. It passes the security, its
// visibility (the refresh runs only while it shows) and colour-scheme
// changes on.
//
// Threads: main thread only.
//
// clang-format off
// Selector                        Method
// ActiveController (class)        ActiveController
// loadView, viewDidLoad           LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear ViewDidAppear, ViewDidDisappear
// changeScheme, InitWithGGInfos:  changeScheme, InitWithGGInfos
// clang-format on
#pragma once

#include "ui/stock/QimStockPage.h"

class QimFxtViewController : public QimStockPage {
public:
    static constexpr const char* kClassName = "QimFxtViewController";

    explicit QimFxtViewController(const QimPageInit& init) : QimStockPage(init) {}

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;

protected:
    void LoadView() override;
    void ViewDidLoad() override { PaintBackground(); }
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
};
