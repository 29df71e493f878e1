// What the intraday chart view asks of its container (the view's
// m_delegate, not owned): the trading-session times of the shown market,
// navigation, the indicator choosers and the after-hours panel.
//
// Every request has a body here that does nothing and answers 0 or false,
// so a container overrides only what it serves. dealTheDirection is sent
// only to a container whose RespondsToDealTheDirection answers true.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                   Method
// getTimeDistanceWithMarketID:pzdm:          getTimeDistanceWithMarketID
// getValidTimeWithMarketID:TimeArray:pzdm:   getValidTimeWithMarketID
// getQimMinute:theMinute:theSetcode:pzdm:    getQimMinute
// getMinuteFromFZ:fzNum:theSetcode:pzdm:     getMinuteFromFZ
// IsRealGgHq                                 IsRealGgHq
// IsAppInBackGround                          IsAppInBackGround
// OnSelZbFromZst:                            OnSelZbFromZst
// OnSelZbFromZst2:                           OnSelZbFromZst2
// switchToFxt                                switchToFxt
// switchToFxt2:                              switchToFxt2
// switchToFxt3:mulnum:                       switchToFxt3
// Refresh                                    Refresh
// OnZstDoubleClick                           OnZstDoubleClick
// OnZstSingleClick                           OnZstSingleClick
// OnExitHisZst                               OnExitHisZst
// SwitchPreZst                               SwitchPreZst
// SwitchNextZst                              SwitchNextZst
// dealTheDirection:                          dealTheDirection
// dealTheDirection2:                         dealTheDirection2
// OnKcbPhZst                                 OnKcbPhZst
// switchToBdFxt, OnSelLayGp2, ClearLayZs2    the same
// OnZstL2Expand:                             OnZstL2Expand
// IsGpDetail, showQimMineInfo, OnDoubleTap   the same
// ShowTickFlag:, ShowTickFlag3:              ShowTickFlag, ShowTickFlag3
// clang-format on
#pragma once

#include <cstdint>
#include <string>

#include "platform/Value.h"

class ZstDelegate {
public:
    virtual ~ZstDelegate() = default;

    // Trading minutes of one day of the market.
    virtual int16_t getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) {
        (void)nMarket, (void)pzdm;
        return 0;
    }
    // Empties the array and fills it with the session boundaries (minute
    // texts: open, close, open, close …); the number of sessions.
    virtual int16_t getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                             const std::string& pzdm) {
        (void)nMarket, (void)pzdm;
        timeArray = platform::CValue::Array();
        return 0;
    }
    // The 1-based trading-minute slot of hour:minute.
    virtual int32_t getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                                 const std::string& pzdm) {
        (void)nHour, (void)nMinute, (void)nSetcode, (void)pzdm;
        return 0;
    }
    // The minute of the day at which bar nBar (from 0) of nLength minutes
    // ends.
    virtual int32_t getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                                    const std::string& pzdm) {
        (void)nBar, (void)nLength, (void)nSetcode, (void)pzdm;
        return 0;
    }
    virtual bool IsRealGgHq() { return false; }
    virtual bool IsAppInBackGround() { return false; }
    // The container is a single-security detail page.
    virtual bool IsGpDetail() { return false; }
    virtual void showQimMineInfo() {}
    virtual void OnDoubleTap() {}

    // The indicator choice for the pane in the view's m_nvertzbselindex, and
    // for the price pane's overlay; the choice comes back through the
    // view's OnChangeZb.
    virtual void OnSelZbFromZst(int32_t nFormula) { (void)nFormula; }
    virtual void OnSelZbFromZst2(int32_t nFormula) { (void)nFormula; }

    virtual void switchToFxt() {}
    virtual void switchToFxt2(int32_t nPeriod) { (void)nPeriod; }
    virtual void switchToFxt3(int32_t nPeriod, int32_t nCount) { (void)nPeriod, (void)nCount; }
    virtual void Refresh() {}
    virtual void OnZstDoubleClick() {}
    virtual void OnZstSingleClick() {}
    virtual void OnExitHisZst() {}
    virtual void SwitchPreZst() {}
    virtual void SwitchNextZst() {}
    // bLater: one day later; else one day earlier.
    virtual bool RespondsToDealTheDirection() const { return false; }
    virtual void dealTheDirection(bool bLater) { (void)bLater; }
    // bLeft: towards older data (history mode).
    virtual void dealTheDirection2(bool bLeft) { (void)bLeft; }
    // The after-hours chart of the science and technology board.
    virtual void OnKcbPhZst() {}
    // Optional: a click asks for the candlestick chart.
    virtual bool RespondsToSwitchFxtView() const { return false; }
    virtual void SwitchFxtView() {}
    // Optional: the underlying's chart, the overlay chooser, dropping the
    // overlay, the level-2 panel expanded or collapsed.
    virtual void switchToBdFxt() {}
    virtual void OnSelLayGp2() {}
    virtual void ClearLayZs2() {}
    virtual void OnZstL2Expand(bool bExpanded) { (void)bExpanded; }
    // Optional: the tick panel shown or hidden.
    virtual void ShowTickFlag(bool bShow) { (void)bShow; }
    virtual void ShowTickFlag3(bool bShow) { (void)bShow; }
};

// What the intraday chart view answers the panels it hosts: whether its
// call-auction strip is on.
class ZstDDEDelegate {
public:
    virtual ~ZstDDEDelegate() = default;
    virtual bool IsZstJhjjFlag() = 0;
};
