// QimTickViewController: the tick page ("TICK"): the latest 50 trades of
// one security in a narrow panel beside the charts (QimPanelPage.h for the
// shared refresh, channels and registrations). Each fetch sends the 46-byte
// tick request (TickAnswer.h: first tick 0, 50 ticks, attach flag 1); an
// answer of the shown security becomes the panel's tick list.
//
// An answer is dropped whole, changing nothing, when its status is 0 or
// less, its code or market is another security's, or its body is shorter
// than its fixed part or its code field holds no zero byte (one log line).
// Only the records wholly inside the body are taken.
//
// clang-format off
// Selector                          Method
// ActiveController (class)          ActiveController (static)
// InitWithGGInfos:                  InitWithGGInfos
// FetchMmpInfo                      FetchMmpInfo
// OnHQTickRecive:Option:            OnHQTickRecive
// OnHQMmpRecive:Option:             OnHQMmpRecive
// isKCBPHFlag:                      isKCBPHFlag (static)
// ShowDividflag:                    ShowDividflag
// UpdateXsflag:zqdm:setcode:        UpdateXsflag
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/intraday/QimPanelPage.h"
#include "ui/shell/sdk/QimMarketPane.h"

// What the base-information page tells the tick page: the price decimals
// of a security, for the panel when it shows that security.
class GgTickDelegate {
public:
    virtual ~GgTickDelegate() = default;
    virtual void UpdateXsflag(int32_t nDecimals, const std::string& code, int32_t nSetcode) = 0;
};

class QimTickViewController : public QimPanelPage, public IQimTickPane, public GgTickDelegate {
public:
    static constexpr const char* kClassName = "QimTickViewController";
    static constexpr uint16_t kWantedTicks = 50;

    QimTickViewController(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                          const platform::CValue& param)
        : QimPanelPage(sdk, item, param) {}

    // Nothing: the registration calls it so that the class is present.
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void InitWithGGInfos(const platform::CValue& arr) override;
    void FetchMmpInfo() override;
    void OnHQTickRecive(const platform::CValue& answer, const platform::CValue& option);
    bool OnHQMmpRecive(const platform::CValue& answer, const platform::CValue& option);
    // The time test of the after-hours rule: second > 0 and 15:03 or later.
    static bool isKCBPHFlag(const TickInfo& tick);
    // IQimTickPane; nothing before the view is loaded.
    void ShowDividflag(bool bFlag) override;
    // GgTickDelegate.
    void UpdateXsflag(int32_t nDecimals, const std::string& code, int32_t nSetcode) override;

    std::string m_zqname;

protected:
    int32_t PanelTickFlag() const override { return 1; }
    void ConfigurePanel(DataFulltickComponent& panel) override;
    uint16_t Function() const override;
    void OnAnswer(const platform::CValue& answer) override { OnHQTickRecive(answer, {}); }
};
