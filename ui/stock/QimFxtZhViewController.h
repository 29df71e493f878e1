// QimFxtZhViewController: the candlestick page ("FXTZH"): a page whose view
// is the candlestick chart container, in the pages' mode 1.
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

class QimFxtZhViewController : public QimStockPage {
public:
    static constexpr const char* kClassName = "QimFxtZhViewController";

    explicit QimFxtZhViewController(const QimPageInit& init) : QimStockPage(init) {}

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
