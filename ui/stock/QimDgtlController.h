// QimDgtlController: the side-by-side page ("DGTLCOMBO", "多股同列"): a grid
// of analysis pages ("FSFX") in side-by-side mode, each given one security
// of the user's own-stock lists every time the page is shown. A grid page
// whose security the user chose keeps it.
//
// Ownership: the grid pages are held here and their views are subviews of
// the page's view; the service object and the hub are the shell's.
//
// Threads: main thread only.
//
// clang-format off
// Selector                        Method
// ActiveController (class)        ActiveController
// loadView, viewDidLoad           LoadView, ViewDidLoad
// viewDidAppear                   ViewDidAppear
// loadZXGGroups                   loadZXGGroups
// changeScheme, UpdateGgTitlex    changeScheme, UpdateGgTitlex
// OnPushVC:                       OnPushVC
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Value.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

class CustomSetting;
class QimFxZstViewController;
struct QimPageInit;

class QimDgtlController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimDgtlController";
    // A page area whose third is below this gets the small grid.
    static constexpr double kSmallGridRowHeight = 200;

    explicit QimDgtlController(const QimPageInit& init);

    // Does nothing; called before registration.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // The own stocks into zxgarr (the current group first, then "zxg" and
    // the other groups, each security once, at most one per page), then
    // handed to the grid pages in grid order.
    void loadZXGGroups();
    void changeScheme() override;
    void UpdateGgTitlex() override;
    void OnPushVC(const platform::CValue& msg) override;

    // Places the grid over the view's size (the grid's size stays that of
    // the page's making).
    void LayOutGrid(const tk::CSize& size);

    int32_t m_nwidthdiv = 4;
    int32_t m_nheightdiv = 3;
    int32_t m_nfxzstNum = 12;
    std::vector<tk::TRef<QimFxZstViewController>> m_zsfxtarr;
    // The chosen securities, in fill order: {"TARGET", "ZQCODE",
    // "ZQSETCODE", "ZQNAME" when known}.
    platform::CValue zxgarr = platform::CValue::Array();

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;

private:
    void PaintBackground();
    // Appends the list's securities not chosen yet; false once full.
    bool AddEntries(const platform::CValue& entries);

    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
};
