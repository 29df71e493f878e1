// QimPanelPage: what the tick page and the bid/ask page share. Each owns
// one order-book panel (DataFulltickComponent), which is also its view,
// chooses a security, asks the quote hosts for its data on a refresh timer
// and hands the decoded answers to the panel.
//
// Requests go straight onto the quote channels: markets 0, 1 and 2 on the
// main channel, the others on the extended one only while it is logged in
// (else the application delegate is asked for it, which brings up its
// login, and nothing is sent). The request index is the function number.
// Market 71 goes out as 31 when the hub reports level-2 quotes for Hong
// Kong stocks and the setting bbrkfflag is off; an answer is matched by
// the market the request went out with as well as the page's own.
//
// Registrations: the page registers with both channels' receiver
// registries when its view is built (or its first request goes out) and
// keeps them for its whole life; it withdraws when it goes
// (CAsyncRecvObject), and its timer stops then, so no answer or tick
// reaches a released page.
//
// Refresh: on appearance the page fetches at once and starts a repeating
// timer of nGGReflushTime seconds (at least 1); a tick fetches only while
// bautoRefHq is on; disappearance stops the timer. Without a security the
// timer runs and sends nothing.
//
// clang-format off
// Selector                          Method
// loadView, viewDidLoad             LoadView, ViewDidLoad
// viewDidAppear, viewDidDisappear   ViewDidAppear, ViewDidDisappear
// OnTime, OnTimeExec                OnTime, OnTimeExec
// FetchMmpInfo                      FetchMmpInfo
// OnReceiveData:FuncID:HqResult:    OnReceiveData
// ResetL2flag                       ResetL2flag
// isFlipped, changeScheme           IsFlipped, changeScheme
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

class CustomSetting;
class EComm;
class EQimGetData;
class QimCore;

class QimPanelPage : public QimMacBaseViewController, public CAsyncRecvObject {
public:
    static constexpr int32_t kHongKongMarket = 71;
    static constexpr int32_t kHongKongL2Market = 31;
    static constexpr int32_t kUsMarket = 74;

    QimPanelPage(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                 const platform::CValue& param);
    // Stops the timer; the registries are left by CAsyncRecvObject.
    ~QimPanelPage() override;

    // --- Refresh --------------------------------------------------------------
    // The timer's tick: fetches when a security is shown and bautoRefHq is
    // on.
    void OnTime();
    // Fetches when a security is shown.
    void OnTimeExec();
    virtual void FetchMmpInfo() = 0;

    // --- Answers -----------------------------------------------------------------
    // For status 1: the function number and the echoed request index; an
    // answer of the page's function goes to OnAnswer as {"ERR_CODE": 0,
    // "KEY_DATA": body}; every other delivery is dropped.
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    // The level-2 flags of the shown security; its breed.
    std::string ResetL2flag();

    bool IsFlipped() const { return true; }
    void changeScheme() override;

    // --- Fields ------------------------------------------------------------------
    tk::TRef<DataFulltickComponent> m_etick;
    std::string m_zqdm;
    int32_t m_setcode = 0;
    int32_t m_ntarget = 0;  // 0 the main host, 1 the extended one
    bool m_bLevel2 = false;
    bool m_babLevel2 = false;
    bool m_bggL2flag = false;
    std::shared_ptr<tk::CTimer> m_Timer;
    std::shared_ptr<CustomSetting> m_custom;
    EComm* g_pHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    QimCore* qimcore = nullptr;                   // not owned
    std::shared_ptr<EQimGetData> m_colordata;
    void* m_coresdk = nullptr;  // for the owner; the page does not use it
    // The market field the last request went out with.
    int32_t m_nsentsetcode = 0;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

    // The panel's tick flag and its set-up after creation.
    virtual int32_t PanelTickFlag() const = 0;
    virtual void ConfigurePanel(DataFulltickComponent& panel) = 0;
    // The page's function and its answer.
    virtual uint16_t Function() const = 0;
    virtual void OnAnswer(const platform::CValue& answer) = 0;

    // Takes the security of the first dictionary (code, market, host);
    // false for an empty array.
    bool TakeSecurity(const platform::CValue& infos, bool* pbSame);
    // The market field of a request (71 as 31 by the level-2 rule).
    int32_t MarketField(bool bNoL2Flag) const;
    // Whether an answer's market and code belong to the shown security.
    bool IsShown(int32_t nMarket, const std::string& code) const;
    // Sends the body on the security's channel with the function as the
    // request index.
    void Send(const std::string& body);
    // Registers with both channels (again: the same indexes).
    void Register();
    // The breed of the shown security.
    std::string Breed() const;
    // A bid/ask answer into the panel. The bid/ask page's form compares
    // the answer's security and gives the panel the latest price; the tick
    // page's form does neither and calls the panel only when a level was
    // decoded, and its one-level rule reads m_bggL2flag. False for an error
    // code, another security or a body shorter than its fixed part (with
    // one log line, nothing changed); true otherwise.
    bool ShowMmpAnswer(const platform::CValue& answer, bool bTickPage);
};
