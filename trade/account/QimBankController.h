// QimBankController: the bank page. It hosts one bank form, built when its
// view loads: the item's run tag "kind,hosttype" chooses the kind (0 or
// empty: bank to securities, 1: securities to bank, anything else: the bank
// balance) and the host type; the item's feature id "A,B" gives the form the
// feature id of the direction it opens with and of the other one. It relays
// the page's life cycle, the colour scheme and trading logins
// ("MSG_LOGIN_OK", observed from LoadView until the page goes), and keeps
// PARAM0 of the last "GGVIEW" page message.
//
// Ownership: the page owns the form; the service object is not owned.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "trade/account/ETradeBankView.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimBankController : public QimMacBaseViewController {
public:
    static constexpr const char* kClassName = "QimBankController";

    explicit QimBankController(const QimPageInit& init);
    ~QimBankController() override;

    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;
    void OnLoginSuc(const tk::CNotification& n);

    ETradeBankView* m_bankview() const { return m_pBankView.get(); }
    const platform::CValue& m_ggdict() const { return m_ggDict; }

    // The kind and host type of a run tag.
    struct CRunTag {
        EBankKind nKind = EBankKind::kIn;
        int32_t nHostType = 0;
    };
    static CRunTag ReadRunTag(const std::string& runTag);
    // The two feature ids of a kind from the item's feature id and prefix.
    struct CFeatureIds {
        std::string first;
        std::string second;
    };
    static CFeatureIds FeatureIdsOf(EBankKind nKind, const std::string& itemFeature,
                                    const std::string& prefix);

protected:
    void LoadView() override;

private:
    tk::TRef<ETradeBankView> m_pBankView;  // owned
    platform::CValue m_ggDict;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    uint64_t m_nLoginToken = 0;
};
