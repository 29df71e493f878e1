// QimFxtView: the container of the candlestick chart of one security. It
// owns the chart view (EQimFxtView) and the session-time answers
// (QimZstSessionTime, shared with the intraday chart), fetches the bars
// over the binary quote channels (4654), reads the answers into bars and a
// quote, and hands them to the chart. It refreshes on a timer and serves
// the chart as its FxtDelegate and ZstDelegate.
//
// Requests: every request takes a number n from a sequence that runs 0 …
// 1000 and then from 0 again (under m_lock); the request index is 4654 + n
// for a refresh and 14654 + n for older bars, and the option record
// "index_n" remembers the period, adjustment and bar count it was made
// for. Answers are read by the pure reader of FxtAnswer.h.
//
// Lifetime: a reference-counted view. It joins the receiver registries of
// both channels at construction and withdraws from them when released
// (CAsyncRecvObject); the refresh timer holds it weakly and is cancelled at
// release; its hub registry key "QimGgFxtView_n" is removed at release
// while it still names this container, so no answer reaches a released
// container.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                   Method
// initWithFrame:sdk:ggflag:                  QimFxtView(...)
// InitWithGGInfos:, cleanscreen              InitWithGGInfos, cleanscreen
// OnHQMmpRecive:Option:                      OnHQMmpRecive
// ProcessTimer:, OnTime, OnTimeExec          ProcessTimer, OnTime, OnTimeExec
// OnRefFxt, callfunc:, changeFXTPara         OnRefFxt, callfunc, changeFXTPara
// viewWillAppear, viewWillDisappear          viewWillAppear, viewWillDisappear
// FetchFxtInfo, getMoreFXTData               FetchFxtInfo, getMoreFXTData
// (the overlaid series' bars)                 FetchLayZs, OnLayZsRecive
// OnReceiveData:FuncID:HqResult:             OnReceiveData
// OnHQFxtRecive:Option:                      OnHQFxtRecive
// OnHQFxtRecive1:Option:                     OnHQFxtRecive1
// IsVolInStock:, IsRealGgHq                  IsVolInStock, IsRealGgHq
// ResetL2flag:setcode:                       ResetL2flag
// GetZBSys_BreedType:setcode:                GetZBSys_BreedType
// SetFxtMode:, SwitchFxt:mulnum:             SetFxtMode, SwitchFxt
// CustomPeriod:mulnum:, HideFtflag:          CustomPeriod, HideFtflag
// ShowZoomFlag:                              ShowZoomFlag
// EnableJyAnaly:, EnableZbFlag:              EnableJyAnaly, EnableZbFlag
// SetZsFlag:, CustomInitMsg:, CustomDragMsg  SetZsFlag, CustomInitMsg, CustomDragMsg
// SetFxtDrawNum:, ExplandFxt                 SetFxtDrawNum, ExplandFxt
// EnableDragFxt                              EnableDragFxt
// setVcdelegate:, changeScheme, setFrame:    setVcdelegate, changeScheme, SetFrame
// the four session-time operations           ZstDelegate's
// switchToHisZst:, switchToHisZst2:top:      switchToHisZst, switchToHisZst2
// switchToHisZst3:, HideHisZst, GenZstView   switchToHisZst3, HideHisZst, GenZstView
// GenFxtZbView, OnSelZbFromFxt:(2)           GenFxtZbView, OnSelZbFromFxt(2)
// OnSelFxtZb:, DoAfterChangeFxtZbParam       OnSelFxtZb, DoAfterChangeFxtZbParam
// OnClickAlpha, OnClickAlpha2, OnClickAlpha4 the same
// OnCloseWindowController, dealTheDirection2: OnCloseWindowController, dealTheDirection2
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/sys/ThreadSafety.h"
#include "platform/Value.h"
#include "platform/ui/RunLoop.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/intraday/QimZstSessionTime.h"
#include "ui/intraday/QimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/stock/QimFxtView.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWndDelegate.h"

class ColourInfo;
class CustomSetting;
class EComm;
class EQimGetData;
class PositionInfo;
class ZbxxInfo;
class timecfgInfo;

class QimFxtView : public IQimFxtView,
                   public FxtDelegate,
                   public ZstDelegate,
                   public QimAlphaDelegate,
                   public CAsyncRecvObject,
                   public IQimCoreReceiver,
                   public QimSelFxtZbDelegate,
                   public QimWndDelegate {
public:
    static constexpr double kZbWidth = 800, kZbHeight = 600;
    static constexpr double kMainZbWidth = 1024, kMainZbHeight = 622;
    static constexpr int32_t kMaxRequestNumber = 1000;
    static constexpr int32_t kRefreshBase = 4654;
    static constexpr int32_t kOlderBase = 14654;
    static constexpr const char* kRegistryPrefix = "QimGgFxtView_";

    // The container of the hub pSdk (not owned) and the shell's service
    // object pAppDelegate (not owned; both outlive it). bGgflag: it sits on
    // the single-stock page.
    QimFxtView(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
               QIMCoreSDKDelegate* pAppDelegate, bool bGgflag);
    ~QimFxtView() override;

    // ------------------------------------------------------------------
    // The security and page messages.
    void InitWithGGInfos(const platform::CValue& arr) override;
    // The hub's bid/ask answer for a missing name; true when it is this
    // code's.
    bool OnHQMmpRecive(const platform::CValue& quote);
    void cleanscreen() override;
    bool callfunc(const platform::CValue& msg) override;
    // The chart's interval answers, forwarded unchanged.
    platform::CValue SetMatchZone(bool bFlag, float fStart, float fEnd) {
        return m_efxt->SetMatchZone(bFlag, fStart, fEnd);
    }
    platform::CValue SetMatchZone2(bool bFlag, int32_t nFirst, int32_t nLast) {
        return m_efxt->SetMatchZone2(bFlag, nFirst, nLast);
    }
    void OnRefFxt() { OnTimeExec(); }
    void ProcessTimer(bool bStart) override;
    void OnTime();
    void OnTimeExec();
    bool TimerRunning() const { return m_Timer != nullptr; }
    void viewWillAppear() override;
    void viewWillDisappear() override;
    std::string RegistryKey() const;

    // ------------------------------------------------------------------
    // Requests; false when nothing was sent.
    bool FetchFxtInfo();
    bool SendOlderBars();
    // The request as it would go out now (the sequence untouched); empty
    // for an empty code.
    std::string RefreshBody() const;
    std::string OlderBody() const;

    // Answers.
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnHQFxtRecive(const platform::CValue& answer, const platform::CValue& option);
    void OnHQFxtRecive1(const platform::CValue& answer, const platform::CValue& option);
    static bool IsVolInStock(const std::string& breed);
    std::string GetZBSys_BreedType(const std::string& code, int32_t nSetcode);
    void ResetL2flag(const std::string& code, int32_t nSetcode);

    // ------------------------------------------------------------------
    // Chart modes set by the host.
    void SetFxtMode(int32_t nMode) override;
    void SwitchFxt(int32_t nPeriod, int32_t nMulnum) override;
    void CustomPeriod(int32_t nPeriod, int32_t nMulnum);
    void HideFtflag(bool bHide) override;
    // The page wants the panel arrows (yes: with the remembered states).
    void ShowZoomFlag(bool bShow);
    void EnableJyAnaly(bool bFlag);
    void EnableZbFlag(bool bFlag);
    void SetZsFlag(bool bFlag);
    void CustomInitMsg(bool bFlag);
    void CustomDragMsg();
    void SetFxtDrawNum(int32_t nCount);
    void ExplandFxt();
    void EnableDragFxt();
    void setVcdelegate(QimVCProtocol* pPage) override;
    // The chart and the selection panel take the hub's current scheme.
    void changeScheme() override;
    void SetFrame(const tk::CRect& frame) override;

    // ------------------------------------------------------------------
    // FxtDelegate.
    // The period, adjustment or multiple changed in the chart: the bars
    // again, and the page hears the period.
    void changeFXTPara() override;
    void SetPeriodObserver(PeriodObserver observer) override {
        m_periodObserver = std::move(observer);
    }
    void getMoreFXTData() override { SendOlderBars(); }
    bool IsRealGgHq() override;
    bool IsAppInBackGround() override { return false; }
    // The history intraday chart in the shared window: opened for a date,
    // moved while open, closed.
    void switchToHisZst2(int32_t nDate, float fTop) override;
    void switchToHisZst(int32_t nDate) override;
    void switchToHisZst3(int32_t nDate) override;
    void HideHisZst() override;
    std::string HisZstTitle(int32_t nDate) const;
    static tk::CRect HisZstFrame();
    void GenZstView();
    // The indicator selection panel in the shared window.
    void GenFxtZbView();
    void OnSelZbFromFxt(int32_t nFormula) override;
    void OnSelZbFromFxt2(int32_t nFormula) override;
    // The panel's answers.
    void OnSelFxtZb(int32_t nFormula) override;
    void DoAfterChangeFxtZbParam() override;
    void OnClickAlpha4() override {}
    // QimAlphaDelegate.
    void OnClickAlpha() override;
    void OnClickAlpha2() override;
    // QimWndDelegate: the user closed the shared window.
    void OnCloseWindowController() override;
    void dealTheDirection2(bool bLeft) override;

    // ZstDelegate: the session times through m_sessiontime.
    int16_t getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) override;
    int16_t getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                     const std::string& pzdm) override;
    int32_t getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                         const std::string& pzdm) override;
    int32_t getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                            const std::string& pzdm) override;

    // IQimCoreReceiver: the hub's bid/ask answer and its forwarded bar
    // answers.
    bool RespondsTo(std::string_view selector) const override;
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override;
    void OnHQFxtRecive(const QimObject& data, const QimObjectDict* pOption) override;
    void OnHQFxtRecive1(const QimObject& data, const QimObjectDict* pOption) override;

    // ------------------------------------------------------------------
    // Fields.
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;              // not owned
    qim::bridge::SessionMgrProtocol* m_SessionMgrPro = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    platform::CValue m_zqinfos;
    tk::TRef<EQimFxtView> m_efxt;
    tk::TRef<QimZstView> m_ehiszst;
    tk::TRef<QimAlphaView> m_alphaView;
    std::unique_ptr<IFormulaPanel> m_selfxtzbview;
    std::shared_ptr<timecfgInfo> m_timecfginfos;
    std::shared_ptr<ZbxxInfo> m_zbxxs;
    platform::CValue m_cur_fxzst_secu;  // null when none
    bool m_bzsmode = true;
    int16_t m_setcode = 0;
    int16_t m_target = 0;
    std::shared_ptr<tk::CTimer> m_Timer;
    int64_t m_nlockindex = 0;
    bool m_bLevel2 = false;
    bool m_bhiszstflag = false;
    EComm* g_pHqComm = nullptr;  // not owned (the host table's)
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    platform::CValue m_lsdatearr = platform::CValue::Dictionary();
    CMutex m_lock;
    int32_t m_ndateindex GUARDED_BY(m_lock) = 0;
    bool m_bggflag = false;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    QimVCProtocol* vcdelegate = nullptr;          // not retained
    std::shared_ptr<EQimGetData> m_colordata;
    std::string m_zqcode;
    std::string m_zqname;
    std::string m_startTime, m_endTime;
    std::string m_strbreedlb;
    platform::CValue m_bsdict = platform::CValue::Dictionary();
    QimZstSessionTime m_sessiontime;

private:
    PeriodObserver m_periodObserver;
    // What the hub's registry holds for us: it holds its entries strongly,
    // so it gets a stand-in that reaches this container only while it
    // lives.
    tk::TRef<tk::CRefObject> m_registryEntry;

    int32_t NextRequestNumber();
    // The request for start nStart and count nCount; empty for an empty
    // code. *pSideChannel: the extended-market channel carries it.
    std::string BuildBody(uint32_t nStart, uint16_t nCount, bool* pSideChannel) const;
    // The same for another security (bSide: it goes to the extended-market
    // host unless a fund substitution says otherwise).
    std::string BuildBody(const std::string& code, int16_t nSetcode, bool bSide, uint32_t nStart,
                          uint16_t nCount, bool* pSideChannel) const;
    // The series the chart overlays now (named by its snapshot); false when
    // no overlay applies.
    bool LayZsSecurity(std::string* pCode, int16_t* pSetcode) const;
    // Asks for the overlaid series' bars; false when none applies or
    // nothing was sent.
    bool FetchLayZs();
    void OnLayZsRecive(const platform::CValue& answer, const platform::CValue& option);
    uint16_t RefreshCount() const;
    uint16_t OlderCount() const;
    bool Send(int32_t nBase, const std::string& body, bool bSide, platform::CValue option);
    // Reads an answer for the shown security; false when it is not ours.
    bool ReadAnswer(const platform::CValue& answer, FxtAnswer* pAnswer) const;
    // Reads an answer for that security; false when it is another's.
    bool ReadAnswerOf(const platform::CValue& answer, const std::string& code, int16_t nSetcode,
                      FxtAnswer* pAnswer) const;
    void ResetChart(const std::string& name);
    bool IsHsj(int32_t nMarket) const;
    void StartTimer();
    void StopTimer();
    void RetargetHisZst(int32_t nDate);
    void OpenSelection(bool bMain, int32_t nFormula);
};
