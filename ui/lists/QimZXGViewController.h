// QimZXGViewController: the page the page factory makes for an item of type
// "ZXG": a thin frame filled by one group view (the own-stock group bar with
// its tables), or for the item "XTCSCOMBO" the speed-test form of it. The
// own-stock form is made anew when the user's own-stock data come back from
// a backup ("RESTOREZXG"): the core is told to read its files again
// ("ResetZxgData") and every group, list and source is read afresh.
//
// The group view belongs to the group bar's module; it reaches this page
// through SetGroupViewMaker (the page class table's way round: this library
// includes nothing of it). Until a maker is set the own-stock form is one
// own-stock table of the default group ("自选股"), and the speed-test form
// is empty.
//
// clang-format off
// Selector                         Method
// ActiveController                 ActiveController
// loadView, viewDidLoad            LoadView, ViewDidLoad
// viewDidDisappear, changeScheme   ViewDidDisappear, changeScheme
// OnRestoreZxg:                    OnRestoreZxg
// GetXtcsWidth                     GetXtcsWidth
// groupView, setGroupView:         groupView, setGroupView
// clang-format on
//
// Ownership: the page owns its group view; the shell is not owned. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/RefObject.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimVCProtocol;

// What the page asks of its group view.
class IQimZXGGroupView {
public:
    virtual ~IQimZXGGroupView() = default;
    // The view that fills the page.
    virtual tk::CView* GroupView() = 0;
    virtual void viewDidDisappear() = 0;
    virtual void changeScheme() = 0;
    // The width the speed-test form needs.
    virtual float GetXtcsWidth() = 0;
};

// What a group view is made with.
struct QimZXGGroupViewInit {
    QIMCoreSDKDelegate* sdk = nullptr;     // not owned
    QimVCProtocol* msgDelegate = nullptr;  // not retained
    bool bGgFlag = false;
    bool bDwkpFlag = false;
    bool bSpeedTest = false;
};
using QimZXGGroupViewMaker =
    std::function<std::shared_ptr<IQimZXGGroupView>(const QimZXGGroupViewInit&)>;

class QimZXGViewController : public QimMacBaseViewController, public IQimZxgListPage {
public:
    static constexpr const char* kClassName = "QimZXGViewController";
    static constexpr const char* kSpeedTestItem = "XTCSCOMBO";
    static constexpr const char* kRestoreNotification = "RESTOREZXG";

    explicit QimZXGViewController(const QimPageInit& init);
    ~QimZXGViewController() override;

    static void ActiveController() {}
    std::string ClassName() const override;
    // The group bar's module makes the group views from then on (null: the
    // page's own default again).
    static void SetGroupViewMaker(QimZXGGroupViewMaker maker);

    void changeScheme() override;
    void OnRestoreZxg();
    float GetXtcsWidth() override;

    const std::shared_ptr<IQimZXGGroupView>& groupView() const { return m_groupView; }
    void setGroupView(std::shared_ptr<IQimZXGGroupView> p) { m_groupView = std::move(p); }
    bool IsSpeedTest() const;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidDisappear() override;

private:
    // Makes the group view of the form and fills the page with it.
    void MakeGroupView(bool bSpeedTest);

    std::shared_ptr<IQimZXGGroupView> m_groupView;
};
