// QimF10ViewController: the company-information page ("F10"), a page whose
// view is the company-information view (EUF10). Every security it is given
// asks for the title index again, the same security too; an empty list
// changes nothing. The view's hub registry entry follows the page's
// visibility.
//
// Threads: main thread only.
//
// clang-format off
// Selector                          Method
// ActiveController (class)          ActiveController
// loadView, viewDidLoad             LoadView, ViewDidLoad
// viewWillAppear, viewWillDisappear ViewWillAppear, ViewWillDisappear
// changeScheme, InitWithGGInfos:    changeScheme, InitWithGGInfos
// clang-format on
#pragma once

#include <memory>
#include <string>

#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/stock/EUF10.h"

class CustomSetting;
class QimCore;
struct QimPageInit;

class QimF10ViewController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimF10ViewController";

    explicit QimF10ViewController(const QimPageInit& init);

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void changeScheme() override;
    void InitWithGGInfos(const platform::CValue& arr) override;

    QimCore* qimcore = nullptr;  // the process's hub; not owned
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<EUF10> m_f10;
    std::string m_zqdm;
    int32_t m_setcode = 0;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewWillAppear() override;
    void ViewWillDisappear() override;
};
