// QimKcbPhZst: the after-hours panel of the STAR market. It fetches the
// after-hours fixed-price trades of one security (function 4643, up to
// 1000 trades) at once and every nHQReflushTime seconds while visible,
// sums them per minute from 15:04 on and draws the minutes as volume bars
// on a time axis of three-minute steps, with the last trade's price and
// the number of trades in its title strip.
//
// Answers are read with bounded reads and only the trade records that lie
// wholly within the body are taken (a count beyond the body or below 0
// takes no more). While there is no step on the axis (before an answer, or
// no trade after 15:06) the axis takes one step: "15:04" alone.
//
// clang-format off
// Selector                                  Method
// initWithFrame:getdata:qimCoreSDKDelegate: QimKcbPhZst(frame, getdata, hub)
// setFrame:, viewWilAppear, viewWilDisAppear SetFrame, viewWilAppear, viewWilDisAppear
// ProcessTimerInfo, OnTime, FetchPhzstInfo  the same
// OnReceiveData:FuncID:HqResult:            OnReceiveData
// OnPhZstReceive:Option:, ShowPhzst:        OnPhZstReceive, ShowPhzst
// drawRect:                                 DrawRect
// clang-format on
//
// Ownership: the registration with the channel ends with the panel; its
// timers hold it weakly and stop when it goes. Main thread only (the
// lock guards the trade list as the record keeps it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "platform/Value.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/intraday/TickInfo.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/shell/sdk/QimChartPanels.h"

class ColourInfo;
class CustomSetting;
class EComm;
class EQimGetData;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimCore;

// A 4643 answer: market, code, and the trades that lie wholly within the
// body (none for a count of 0 or below).
struct KcbPhAnswer {
    int16_t nMarket = 0;
    std::string code;
    std::vector<TickInfo> trades;
};
KcbPhAnswer ReadKcbPhAnswer(std::span<const uint8_t> body, int32_t nMarket);

class QimKcbPhZst : public tk::CView, public CAsyncRecvObject {
public:
    static constexpr int16_t kFunction = 4643;
    static constexpr size_t kRequestSize = 40;
    static constexpr uint16_t kWanted = 1000;
    static constexpr size_t kCountAt = 36;
    static constexpr size_t kTradesAt = 38;
    static constexpr int kSlots = 35;
    static constexpr int kKeptSlots = 30;
    static constexpr int kFirstBarSlot = 4;
    static constexpr double kOneShot = 0.021;
    static constexpr double m_titleheight = 35;
    static constexpr double m_fleftblank = 50;
    static constexpr double m_frightblank = 10;
    static constexpr double m_ftimeheight = 25;
    static constexpr double kBarInset = 5;
    static const tk::CColor kBarColour;  // the bars' yellow

    // hub: the quote hub (process-wide, not owned); pGetData: the chart
    // colour store (shared).
    QimKcbPhZst(const tk::CRect& frame, std::shared_ptr<EQimGetData> pGetData, QimCore* hub);
    ~QimKcbPhZst() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    void viewWilAppear();
    void viewWilDisAppear();
    void ProcessTimerInfo();
    void OnTime();
    void FetchPhzstInfo();
    std::string RequestBody() const;
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnPhZstReceive(const platform::CValue& answer);
    void ShowPhzst(const std::vector<TickInfo>& ticks);
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // The axis top of a largest minute volume.
    static int64_t AxisTop(int64_t nMax);
    // The three-minute steps of the axis (at least 1).
    int StepCount() const;

    std::string m_zqdm;
    int16_t m_setcode = 0;
    std::shared_ptr<EQimGetData> eGetData;
    QimCore* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    EComm* g_pHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    std::vector<TickInfo> m_phzstarr GUARDED_BY(dataCondition);
    CMutex dataCondition;
    tk::CRect m_rect;
    double perSecWidth = 0;
    std::array<int64_t, kSlots> m_nphvol{};
    int32_t m_nlastminute = 0;
    int64_t m_nmaxvol = 0;
    int32_t m_ntickcount = 0;
    float m_flastprice = 0;
    std::shared_ptr<tk::CTimer> m_timer;
    std::shared_ptr<tk::CTimer> m_oneShot;
};

// The panel behind the intraday chart's after-hours button.
class QimKcbPhPanel : public IKcbPhPanel {
public:
    explicit QimKcbPhPanel(QimCore* hub);
    tk::CView* view() override { return m_view.get(); }
    void setAlphaValue(double fAlpha) override { m_view->SetAlphaValue(fAlpha); }
    void setM_zqdm(const std::string& code) override { m_view->m_zqdm = code; }
    void setM_setcode(int16_t nSetcode) override { m_view->m_setcode = nSetcode; }
    void viewWilAppear() override { m_view->viewWilAppear(); }
    QimKcbPhZst& panel() { return *m_view; }

private:
    tk::TRef<QimKcbPhZst> m_view;
};

// Installs the after-hours panel's maker (the program's start).
void InstallKcbPhPanelMaker();
