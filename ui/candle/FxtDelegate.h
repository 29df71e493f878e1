// What the candlestick chart view asks of its container (the view's
// m_delegate, not owned): more bars, the history intraday window, the
// indicator choosers, the level-2 flag. Every operation has a body here
// that does nothing and answers 0, NO or null, so a container overrides
// only what it serves; the optional ones the container leaves alone (the
// overlay and chip-help buttons) therefore do nothing when sent.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                   Method
// getZbmxfromZbType:                         getZbmxfromZbType
// changeFXTPara, getMoreFXTData              changeFXTPara, getMoreFXTData
// switchToZst, switchToZst2                  switchToZst, switchToZst2
// switchToHisZst:, switchToHisZst2:top:      switchToHisZst, switchToHisZst2
// switchToHisZst3:, HideHisZst               switchToHisZst3, HideHisZst
// OnFxtDoubleClick, OnFxtSingleClick(2)      the same
// IsAppInBackGround, IsRealGgHq              the same
// OnModifyZb:                                OnModifyZb
// Refresh2, OnSelZbFromFxt:, OnSelZbFromFxt2: the same
// OnFxtL2Expand:, SwitchNextFxt, SwitchPreFxt the same
// OnSelLayGp, ClearLayZs, OnChipHelp         the same
// OnCqCxClick:, HideQjtjView, ShowQjtjInfo:  the same
// SwitchZstView                              SwitchZstView
// ShowFxtHisView: (QimFxtHisViewDelegate)    ShowFxtHisView
// clang-format on
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Value.h"

class Zbxxmx;

// The owner of a history view beside the chart, told in the vertical layout
// whether the cross-hair (and with it the history) is shown.
class QimFxtHisViewDelegate {
public:
    virtual ~QimFxtHisViewDelegate() = default;
    virtual void ShowFxtHisView(bool bShown) = 0;
};

class FxtDelegate {
public:
    virtual ~FxtDelegate() = default;

    // The indicator description of a type (null when none).
    virtual std::shared_ptr<Zbxxmx> getZbmxfromZbType(int16_t nType) {
        (void)nType;
        return nullptr;
    }
    // The chart's period, adjustment or multiple changed: bars again.
    virtual void changeFXTPara() {}
    // Bars older than those the chart holds.
    virtual void getMoreFXTData() {}
    virtual void switchToZst() {}
    virtual void switchToZst2() {}
    // The history intraday window: moved to a date while open, opened, closed.
    virtual void switchToHisZst(int32_t nDate) { (void)nDate; }
    virtual void switchToHisZst2(int32_t nDate, float fTop) { (void)nDate, (void)fTop; }
    virtual void switchToHisZst3(int32_t nDate) { (void)nDate; }
    virtual void HideHisZst() {}
    virtual void OnFxtDoubleClick() {}
    virtual void OnFxtSingleClick() {}
    virtual void OnFxtSingleClick2() {}
    virtual bool IsAppInBackGround() { return false; }
    virtual bool IsRealGgHq() { return false; }
    virtual void OnModifyZb(int32_t nPane) { (void)nPane; }

    // Optional.
    virtual void Refresh2() {}
    virtual void OnSelZbFromFxt(int32_t nFormula) { (void)nFormula; }
    virtual void OnSelZbFromFxt2(int32_t nFormula) { (void)nFormula; }
    virtual void OnFxtL2Expand(bool bExpand) { (void)bExpand; }
    virtual void SwitchNextFxt() {}
    virtual void SwitchPreFxt() {}
    virtual void OnSelLayGp() {}
    virtual void ClearLayZs() {}
    virtual void OnChipHelp() {}
    virtual void OnCqCxClick(int32_t nDate) { (void)nDate; }
    virtual void HideQjtjView() {}
    virtual void ShowQjtjInfo(const platform::CValue& info) { (void)info; }
    virtual void SwitchZstView() {}
};
