// The candlestick chart container as the stock pages hold it: the
// operations the pages call, and the process-wide maker through which the
// candlestick library supplies its container. Until a maker is installed
// there is no container: MakeFxtView gives null and the pages go on
// without a candlestick chart.
//
// The maker is process-wide (empty clears it), like the shell's panel
// makers. Main thread only.
//
// clang-format off
// Selector                       Method
// initWithFrame:sdk:ggflag:      MakeFxtView (through the maker)
// SetFxtMode:, HideFtflag:       SetFxtMode, HideFtflag
// setVcdelegate:, changeScheme   setVcdelegate, changeScheme
// cleanscreen, InitWithGGInfos:  cleanscreen, InitWithGGInfos
// SwitchFxt:mulnum:, callfunc:   SwitchFxt, callfunc
// ProcessTimer:                  ProcessTimer
// viewWillAppear, viewWillDisappear the same
// (the chart's own period choice)  SetPeriodObserver
// clang-format on
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/View.h"

class QIMCoreSDKDelegate;
class QIMCoreSDKDelegateios;
class QimVCProtocol;

// A flipped view; its host adds it to its own view and sets its frame.
class IQimFxtView : public tk::CView {
public:
    // The period codes of SwitchFxt: minutes, days and longer.
    enum EPeriod : int32_t {
        kPeriod5Min = 0,
        kPeriod15Min = 1,
        kPeriod30Min = 2,
        kPeriod60Min = 3,
        kPeriodDay = 4,
        kPeriodWeek = 5,
        kPeriodMonth = 6,
        kPeriod1Min = 7,
        kPeriodQuarter = 10,
        kPeriodYear = 11,
    };

    using tk::CView::CView;
    bool IsFlipped() const override { return true; }

    // The presentation of a mode (the stock pages set 1, and 2 on request).
    virtual void SetFxtMode(int32_t nMode) = 0;
    // Handed to the chart view: YES shows the main pane alone.
    virtual void HideFtflag(bool bHide) = 0;
    // The page whose messages the chart raises (not retained; null clears).
    virtual void setVcdelegate(QimVCProtocol* pPage) = 0;
    // The chart takes the colours of the current scheme.
    virtual void changeScheme() = 0;
    // Forgets the shown security and empties the chart.
    virtual void cleanscreen() = 0;
    // An array of security dictionaries ("ZQCODE", "ZQSETCODE", "ZQNAME");
    // the first becomes the shown security, an empty array leaves none.
    virtual void InitWithGGInfos(const platform::CValue& arr) = 0;
    // A period other than the chart's: the chart takes it and the multiple
    // and drops its bars; the same period changes nothing.
    virtual void SwitchFxt(int32_t nPeriod, int32_t nMulnum) = 0;
    // A page message; "MSGTYPE" "REFHQ" asks for the bars again. YES.
    virtual bool callfunc(const platform::CValue& msg) = 0;
    // YES refreshes at once and starts the refresh timer (every
    // nGGReflushTime seconds) when none runs; NO stops it.
    virtual void ProcessTimer(bool bStart) = 0;
    // Told of each period the user takes in the chart's own controls, by
    // its SwitchFxt code; a period set through SwitchFxt is not told. An
    // empty observer clears it. Nothing by default.
    using PeriodObserver = std::function<void(int32_t nPeriod)>;
    virtual void SetPeriodObserver(PeriodObserver observer) { (void)observer; }
    // The page appears or disappears: a container that answers the hub's
    // registry restores or withdraws its entry (nothing by default).
    virtual void viewWillAppear() {}
    virtual void viewWillDisappear() {}
};

// Makes a container: frame, the quote hub and the shell's service object
// (neither owned; both outlive it), the stock-page flag.
using FxtViewMaker = std::function<tk::TRef<IQimFxtView>(
    const tk::CRect& frame, QIMCoreSDKDelegateios* pHub, QIMCoreSDKDelegate* pSdk, bool bGgflag)>;
void SetFxtViewMaker(FxtViewMaker maker);
// The installed maker (empty when none).
const FxtViewMaker& GetFxtViewMaker();

// A container from the installed maker; null when there is none or the
// maker makes nothing.
tk::TRef<IQimFxtView> MakeFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub,
                                  QIMCoreSDKDelegate* pSdk, bool bGgflag);
