// QimPasswordController: the password page. It hosts one password form,
// built when its view loads with the host type of the item's run tag
// ("tag,hosttype"), and relays to it the page's life cycle, the colour
// scheme and trading logins ("MSG_LOGIN_OK", observed from LoadView until
// the page goes). It keeps PARAM0 of the last "GGVIEW" page message.
//
// Ownership: the page owns the form; the service object is not owned.
//
// clang-format off
// Selector                                 Method
// ActiveController                         ActiveController (class)
// loadView, viewDidLoad                    LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear          ViewDidAppear, ViewDidDisappear
// changeScheme, OnPushVC:, OnLoginSuc      changeScheme, OnPushVC, OnLoginSuc
// clang-format on
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "trade/account/ETradePasswordView.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimPasswordController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimPasswordController";

    explicit QimPasswordController(const QimPageInit& init);
    ~QimPasswordController() override;

    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;
    void OnLoginSuc(const tk::CNotification& n);
    bool IsFlipped() const { return true; }

    // The form, once the view has loaded; null before.
    ETradePasswordView* m_passview() const { return m_pPassView.get(); }
    const platform::CValue& m_ggdict() const { return m_ggDict; }
    // The host type of a run tag "tag,hosttype" (0 with fewer parts).
    static int32_t HostTypeOf(const std::string& runTag);

protected:
    void LoadView() override;

private:
    std::string MenuFeatureID() const;

    tk::TRef<ETradePasswordView> m_pPassView;  // owned
    platform::CValue m_ggDict;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    uint64_t m_nLoginToken = 0;
};
