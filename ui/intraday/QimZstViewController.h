// QimZstViewController: the intraday page, a page whose view is the
// intraday chart container (QimZstView). It passes the security, its
// visibility (the refresh runs only while it shows) and colour-scheme
// changes on. Registered as "QimZstViewController", the class of the page
// type "ZST".
//
// Threads: main thread only.
//
// clang-format off
// Selector                       Method
// ActiveController (class)       ActiveController
// loadView, viewDidLoad          LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear ViewDidAppear, ViewDidDisappear
// InitWithGGInfos:, changeScheme InitWithGGInfos, changeScheme
// SetZstMode:, cleanscreen       SetZstMode, cleanscreen
// showhidezst:duorflag:          showhidezst
// clang-format on
#pragma once

#include <memory>

#include "ui/intraday/QimZstView.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

class EQimGetData;
class QimCore;
struct QimPageInit;

class QimZstViewController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimZstViewController";
    // The display mode the page puts its container in: axes, no caption row.
    static constexpr int32_t kPageZstMode = 4;
    // The container's frame against the main screen.
    static constexpr double kScreenWidthMargin = 100;

    explicit QimZstViewController(const QimPageInit& init);
    ~QimZstViewController() override;

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void InitWithGGInfos(const platform::CValue& arr) override;
    void changeScheme() override;
    void SetZstMode(int32_t nMode);
    void showhidezst(bool bShow, bool bDuo);
    void cleanscreen();

    // The container (loads the view).
    QimZstView* Container();

    QimCore* qimcore = nullptr;  // the process's hub; not owned
    std::shared_ptr<EQimGetData> m_colordata;
    tk::TRef<QimZstView> m_ezst;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

private:
    void PaintBackground();
};
