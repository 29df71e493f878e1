// QimZstView: the container of the intraday chart of one security. It owns
// the chart view (EQimZstView) and the session-time answers
// (QimZstSessionTime), fetches over the binary quote channels the minutes
// of the day or of a history day (4653), of the last days (4670) and the
// call-auction points (4669), reads the answers into minute records and a
// quote, and hands them to the chart view. It refreshes on a timer and
// serves the chart view as its ZstDelegate.
//
// Requests: every request takes a number n from a counter that runs 0 …
// 1000 and then from 0 again (under m_lock); the request index is n, or
// n + 14653 for a history day. The bookkeeping entry "index_n" remembers
// the security (and the date) the request was made for; its answer takes
// them from there.
//
// Answers are read by the pure readers of ZstAnswer.h (bounded reads; only
// the records that lie wholly within the body are taken, so a count beyond
// the body never becomes zero-filled minutes). An answer is
// matched against the market the request was sent with as well as the
// page's own (level-2 market 71 goes out as 31). Decimals from an answer
// outside 0 to 5 are taken as 2.
//
// Lifetime: a reference-counted view. It joins the receiver registries of
// both channels at construction and withdraws from them when released
// (CAsyncRecvObject); the refresh timer holds it weakly and is cancelled at
// release, so no answer or tick reaches a released container.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                   Method
// initWithFrame:sdk:ggflag:                  QimZstView(...)
// InitWithGGInfos:                           InitWithGGInfos
// OnHQMmpRecive:Option:                      OnHQMmpRecive
// cleanscreen                                cleanscreen
// ProcessTimer:, OnTime, OnTimeExEc          ProcessTimer, OnTime, OnTimeExEc
// OnRefZst, callfunc:, SetHisDate:           OnRefZst, callfunc, SetHisDate
// FetchZstInfo:secu:, FetchZstInfo5:         FetchZstInfo, FetchZstInfo5
// FetchJhjjInfo:                             FetchJhjjInfo
// OnReceiveData:FuncID:HqResult:             OnReceiveData
// OnHQZstRecive:Option:                      OnHQZstRecive
// OnHQ5ZstRecive:Option:                     OnHQ5ZstRecive
// OnJhjjRecive:Option:                       OnJhjjRecive
// GetZBSys_BreedType:setcode:                GetZBSys_BreedType
// ResetL2flag:setcode:                       ResetL2flag
// SetZstMode:, SwitchZst:, ShowZoomFlag:     SetZstMode, SwitchZst, ShowZoomFlag
// OnSelZbFromZst:, OnSelZbFromZst2:          OnSelZbFromZst, OnSelZbFromZst2
// OnKcbPhZst, OnSelZstZb:                    OnKcbPhZst, OnSelZstZb
// Refresh (the view's; loads the chart again) Refresh
// changeScheme, setFrame:, isFlipped         changeScheme, SetFrame, IsFlipped
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sys/ThreadSafety.h"
#include "platform/Value.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimZstSessionTime.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWndDelegate.h"

class ColourInfo;
class CustomSetting;
class EComm;
class EQimGetData;
class PositionInfo;
class ZbxxInfo;
class timecfgInfo;

// The formula panel until its module installs a maker: an empty view of
// the panel's frame that offers nothing (shared by both chart containers).
std::unique_ptr<IFormulaPanel> MakeEmptyFormulaPanel();

class QimZstView : public tk::CView,
                   public ZstDelegate,
                   public QimAlphaDelegate,
                   public CAsyncRecvObject,
                   public IQimCoreReceiver,
                   public IQimGgChartKeys,
                   public QimSelFxtZbDelegate,
                   public QimSelZstZbDelegate,
                   public QimWndDelegate {
public:
    // The pop-ups' window frames and titles.
    static constexpr double kZbPanelWidth = 800, kZbPanelHeight = 600;
    static constexpr double kMainZbPanelWidth = 1024, kMainZbPanelHeight = 622;
    static constexpr double kKcbPhWidth = 550, kKcbPhHeight = 330;
    static constexpr double kPanelSide = 200;
    static constexpr uint16_t kFuncZst = 4653;
    static constexpr uint16_t kFuncZst5 = 4670;
    static constexpr uint16_t kFuncJhjj = 4669;
    static constexpr size_t kZstBodySize = 40;
    static constexpr size_t kZst5BodySize = 40;
    static constexpr size_t kJhjjBodySize = 44;
    // The request counter's last value, and the history-day offset of the
    // request index; answer indexes below kCurrentIndexLimit are current.
    static constexpr int32_t kMaxRequestNumber = 1000;
    static constexpr int32_t kHisIndexBase = 14653;
    static constexpr int32_t kCurrentIndexLimit = 10001;

    // The container of the hub pSdk (not owned) and the shell's service
    // object pAppDelegate (not owned; both outlive it). bGgflag: it sits on
    // the single-stock page.
    QimZstView(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
               QIMCoreSDKDelegate* pAppDelegate, bool bGgflag);
    ~QimZstView() override;

    // ------------------------------------------------------------------
    // The security shown.
    void InitWithGGInfos(const platform::CValue& arr);
    // The hub's snapshot answer; true when its code is the shown one.
    bool OnHQMmpRecive(const platform::CValue& quote);
    void cleanscreen();

    // Refresh.
    void ProcessTimer(bool bStart);
    void OnTime();
    void OnTimeExEc();
    void OnRefZst();
    bool callfunc(const platform::CValue& msg);
    void SetHisDate(int32_t nDate);
    bool TimerRunning() const { return m_Timer != nullptr; }

    // Requests; each false when nothing was sent.
    bool FetchZstInfo(uint64_t nDate, const platform::CValue& secu);
    bool FetchZstInfo5(const platform::CValue& secu);
    bool FetchJhjjInfo(const platform::CValue& secu);
    // The request's first 26 bytes (function, market as sent, code) in a
    // zeroed body of nSize; empty without a security.
    std::string RequestHead(size_t nSize, uint16_t nFunc, const platform::CValue& secu) const;
    // The body of each request for the security, as it would be sent (the
    // counter untouched); empty for a security that sends nothing.
    std::string ZstBody(uint32_t nDate, const platform::CValue& secu) const;
    std::string Zst5Body(const platform::CValue& secu) const;
    std::string JhjjBody(const platform::CValue& secu) const;

    // Answers.
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnHQZstRecive(const platform::CValue& answer, const platform::CValue& secu);
    void OnHQ5ZstRecive(const platform::CValue& answer, const platform::CValue& secu);
    void OnJhjjRecive(const platform::CValue& answer, const platform::CValue& secu);

    std::string GetZBSys_BreedType(const std::string& code, int32_t nSetcode);
    void ResetL2flag(const std::string& code, int32_t nSetcode);

    // ------------------------------------------------------------------
    // Display modes.
    void SetZstMode(int32_t nMode);
    void SwitchZst(bool bDuo);
    void ShowZoomFlag(uint8_t nFlag);
    void HideFtflag(bool bHide);
    void SetZsFlag(bool bFlag);
    void EnableJhjj(bool bFlag);
    void EnableClickMsg(bool bFlag);
    void SetZstDckFlag(bool bFlag);
    void UpdateSlide(bool bFlag);
    void changeScheme();
    void setVcdelegate(QimVCProtocol* pPage);

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;

    // ------------------------------------------------------------------
    // ZstDelegate: the session times through m_sessiontime.
    int16_t getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) override;
    int16_t getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                     const std::string& pzdm) override;
    int32_t getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                         const std::string& pzdm) override;
    int32_t getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                            const std::string& pzdm) override;
    bool IsRealGgHq() override;
    bool IsAppInBackGround() override { return false; }
    // The view's refresh (a mode switch, a live minute that does not fit)
    // loads the shown chart again.
    void Refresh() override { OnRefZst(); }
    void dealTheDirection2(bool bLeft) override;

    // The pop-ups in the shared window: indicator selection for a sub-pane
    // and for the main pane, the after-hours chart.
    void OnSelZbFromZst(int32_t nPane) override;
    void OnSelZbFromZst2(int32_t nPane) override;
    void OnKcbPhZst() override;
    // An indicator chosen in the panel: the window closes.
    void OnSelZstZb(int32_t nIndex);
    // QimSelFxtZbDelegate: the panel's choice goes into the pane that
    // opened it; new parameters refresh the chart now.
    void OnSelFxtZb(int32_t nFormula) override;
    void DoAfterChangeFxtZbParam() override;
    // QimSelZstZbDelegate.
    void DoAfterChangeZstZbParam() override { m_bzbparamChangeflag = true; }
    // QimWndDelegate.
    void OnCloseWindowController() override {}
    // The window title of the after-hours chart.
    std::string KcbPhTitle() const;

    // QimAlphaDelegate: the click catcher.
    void OnClickAlpha() override;
    void OnClickAlpha2() override;

    // IQimCoreReceiver: the hub's snapshot answer.
    bool RespondsTo(std::string_view selector) const override;
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override;

    // IQimGgChartKeys: the key handling's view of the chart.
    bool IsNowZstGn() override;
    bool CloseGgZstCross() override { return false; }

    // ------------------------------------------------------------------
    // Fields.
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;              // not owned
    qim::bridge::SessionMgrProtocol* m_SessionMgrPro = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    platform::CValue m_zqinfos;
    tk::TRef<EQimZstView> m_ezst;
    std::shared_ptr<timecfgInfo> m_timecfginfos;
    std::shared_ptr<ZbxxInfo> m_zbxxs;
    platform::CValue m_cur_fxzst_secu;  // null when none
    bool m_bzsmode = true;
    std::shared_ptr<tk::CTimer> m_Timer;
    bool m_bLevel2 = false;
    tk::TRef<QimAlphaView> m_alphaView;
    // The two panels: the installed modules' or empty ones.
    std::unique_ptr<IFormulaPanel> m_selfxtzbview;
    std::unique_ptr<IKcbPhPanel> m_kcbphzstview;
    bool m_bzbparamChangeflag = false;
    int32_t m_setcode = 0;
    int32_t m_ndate = 0;
    EComm* g_pHqComm = nullptr;  // not owned (the host table's)
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    platform::CValue m_lsdatearr = platform::CValue::Dictionary();
    CMutex m_lock;
    int32_t m_ndateindex GUARDED_BY(m_lock) = 0;
    bool m_bggflag = false;
    bool m_bzstdbkflag = false;
    QimVCProtocol* vcdelegate = nullptr;  // not retained
    std::shared_ptr<EQimGetData> m_colordata;
    ZstDelegate* m_delegate = nullptr;  // not retained
    std::string m_strbreedlb;
    std::string m_zqdm;
    std::string m_zqmc;
    std::string m_strzqlb;
    QimZstSessionTime m_sessiontime;

private:
    // The request number n under m_lock, the counter moved on.
    int32_t NextRequestNumber();
    // Market as sent (71 → 31 with level 2 and bbrkfflag off); the code.
    int16_t SentMarket(const platform::CValue& secu) const;
    uint8_t PlusTimeFlag() const;
    // Stores the entry and sends on the connection of the market; false
    // when the extended connection is not logged in.
    bool Send(const std::string& body, int16_t nMarket, int32_t nIndex,
              const platform::CValue& entry);
    // Whether the answer's market and code are those of the shown security
    // (or of what its request was sent as).
    bool MatchesShown(int16_t nMarket, const std::string& code) const;
    // Recomputes the breed label and type text of the shown security.
    void ResetBreed();
    void StartTimer();
    void StopTimer();
};
