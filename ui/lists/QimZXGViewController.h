// QimZXGViewController: the page the page factory makes for an item of type
// "ZXG": a thin frame filled by one group view (QimZXGGroupView: the
// own-stock group bar with one table per group), or for the item
// "XTCSCOMBO" the speed-test form of it (one host table per kind). The
// own-stock form is made anew when the user's own-stock data come back from
// a backup ("RESTOREZXG"): the core is told to read its files again
// ("ResetZxgData") and every group, list and source is read afresh.
//
// clang-format off
// Selector                         Method
// ActiveController                 ActiveController
// loadView, viewDidLoad            LoadView, ViewDidLoad
// viewDidDisappear, changeScheme   ViewDidDisappear, changeScheme
// OnRestoreZxg:                    OnRestoreZxg
// GetXtcsWidth                     GetXtcsWidth
// groupView                        groupView
// clang-format on
//
// Ownership: the page owns its group view; the shell is not owned. Main
// thread only.
#pragma once

#include <string>

#include "platform/ui/RefObject.h"
#include "ui/lists/QimZXGGroupView.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimZXGViewController : public QimMacBaseViewController, public IQimZxgListPage {
public:
    static constexpr const char* kClassName = "QimZXGViewController";
    static constexpr const char* kSpeedTestItem = "XTCSCOMBO";
    static constexpr const char* kRestoreNotification = "RESTOREZXG";

    explicit QimZXGViewController(const QimPageInit& init);
    ~QimZXGViewController() override;

    static void ActiveController() {}
    std::string ClassName() const override;

    void changeScheme() override;
    void OnRestoreZxg();
    float GetXtcsWidth() override;

    QimZXGGroupView* groupView() const { return m_groupView.get(); }
    bool IsSpeedTest() const;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidDisappear() override;

private:
    // Binds the group view's edges to the page's.
    void PlaceGroupView();

    tk::TRef<QimZXGGroupView> m_groupView;
};
