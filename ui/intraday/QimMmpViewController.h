// QimMmpViewController: the bid/ask page ("MMP"): the order book of one
// security (five levels, ten with level-2 quotes; an index shows no
// levels) in a narrow panel beside the charts (QimPanelPage.h for the
// shared refresh, channels and registrations). Each fetch sends the 42-byte
// bid/ask request, built and read by the hub's wire functions
// (HubMmpRequest, HubReadMmpAnswer), with 5 or 10 levels asked by the
// security's breed and level-2 flags.
//
// An answer is dropped whole, changing nothing, when its status is 0 or
// less, its code or market is another security's, or its body is shorter
// than its fixed part (77 bytes, 128 with the quote block) or its code
// field holds no zero byte (one log line). Only the level records wholly
// inside the body are taken; Hong Kong stocks without their full book show
// one level.
//
// clang-format off
// Selector                          Method
// ActiveController (class)          ActiveController (static)
// SetTickFlag:                      SetTickFlag
// InitWithGGInfos:                  InitWithGGInfos
// FetchMmpInfo                      FetchMmpInfo
// OnHQMmpRecive:Option:             OnHQMmpRecive
// UpdateZdxPrice:                   UpdateZdxPrice
// cleanscreen, ResetMenu:           cleanscreen, ResetMenu
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <string>

#include "ui/intraday/QimPanelPage.h"
#include "ui/shell/sdk/QimMarketPane.h"

class QimMmpViewController : public QimPanelPage, public IQimMarketPane {
public:
    static constexpr const char* kClassName = "QimMmpViewController";

    QimMmpViewController(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                         const platform::CValue& param)
        : QimPanelPage(sdk, item, param) {}

    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    // Before the view is first asked for: the panel is made with it.
    void SetTickFlag(int32_t nFlag) { m_ntickflag = nFlag; }
    void InitWithGGInfos(const platform::CValue& arr) override;
    void FetchMmpInfo() override;
    bool OnHQMmpRecive(const platform::CValue& answer, const platform::CValue& option);
    // IQimMarketPane.
    void UpdateZdxPrice(const platform::CValue& dict) override;
    void cleanscreen() override;
    // The panel's context menu for the host's mode (2: the display switch
    // only, else the quick trades too); nothing before the view is loaded.
    void ResetMenu(int32_t nMode) override;

    // The levels the last request asked for (5 or 10).
    int32_t m_nmmpnum = 5;

protected:
    int32_t PanelTickFlag() const override { return m_ntickflag; }
    void ConfigurePanel(DataFulltickComponent& panel) override;
    uint16_t Function() const override;
    void OnAnswer(const platform::CValue& answer) override { OnHQMmpRecive(answer, {}); }
};
