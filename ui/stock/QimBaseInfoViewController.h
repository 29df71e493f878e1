// QimBaseInfoViewController: the base-information page (page type "SSXS").
// It owns one EQimBaseInfoView, keeps the shown security and its quote
// snapshot, asks the quote channel for the snapshot (function 4651, request
// index 4656, a 48-byte body) on appearing, on a new security and on every
// tick of its refresh timer (nGGReflushTime seconds while bautoRefHq is
// on), parses the answer bit by bit of its field mask into the snapshot,
// hands it to the panel, and posts "MSG_BASEHQ" (a deep copy as the
// object) and "MSG_GGHQ_TITLE" (the title dictionary as the data).
//
// Answers are read with bounded reads: a short body reads as zeros past
// its end. The answer's market is matched against the page's market and
// the market the request went out with (71 goes out as 31 with level-2
// quotes), so such a security's answers are taken.
//
// clang-format off
// Selector                          Method
// initWithDelegate:qimItem:param:   QimBaseInfoViewController(init)
// loadView, viewDidLoad             LoadView, ViewDidLoad
// InitWithGGInfos:                  InitWithGGInfos
// viewDidAppear, viewDidDisappear   ViewDidAppear, ViewDidDisappear
// OnTime, OnTimeExec, FetchBaseInfo the same
// OnReceiveData:FuncID:HqResult:    OnReceiveData
// OnHQBaseRecive:Option:            OnHQBaseRecive
// OnGghq_Title, GetFixValue:xsflag: OnGghq_Title, GetFixValue
// IsZsFlag, GetSecuAsDict           the same
// GetDelayHqNum, GetDelayHqNum2     the same
// IsDelayHqEx, changeScheme         the same
// SetBaseLine:                      SetBaseLine
// setM_tickdelegate:                setM_tickdelegate, SetTickPage
// clang-format on
//
// Ownership: the panel is the page's view. The channels are the shell's;
// the registrations end with the page (CAsyncRecvObject), so no answer
// reaches a released page; the timer holds the page weakly and stops at
// release. The tick page is held weakly: one that goes first is no longer
// told.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimMarketPane.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/EQimBaseInfoView.h"

class ColourInfo;
class CustomSetting;
class EComm;
class QimCore;
class QimTickViewController;

// The head of a 4651 answer: the mask, the record count, the record's
// market, code and name (GB18030 decoded; empty when cut off).
struct BaseInfoAnswer {
    uint64_t nMask = 0;
    int16_t nCount = 0;
    int32_t nMarket = 0;
    std::string code;
    std::string name;
};
BaseInfoAnswer ReadBaseInfoHead(std::span<const uint8_t> body);
// The values of the record from offset 94 into the snapshot, one per set
// bit of the mask the reader knows; those past the body's end read as 0.
// The five fields of the company-information rule become 0 when their bit
// is clear; every other field of a clear bit stays. False when the body
// was short.
bool ReadBaseInfoValues(std::span<const uint8_t> body, uint64_t nMask, EQimSinHqInfo* pInfo);

class QimBaseInfoViewController : public QimMacBaseViewController,
                                  public CAsyncRecvObject,
                                  public QimGgBaseDelegate,
                                  public EbaseDelegate,
                                  public IQimBaseInfoPane {
public:
    static constexpr const char* kClassName = "QimBaseInfoViewController";
    static constexpr int16_t kFunction = 4651;
    static constexpr int16_t kReqIndex = 4656;
    static constexpr uint64_t kMask = 0x07FF58FFFFFFFFFFull;
    static constexpr size_t kBodySize = 48;
    static constexpr size_t kCodeWidth = 22;
    static constexpr size_t kValuesAt = 94;
    static constexpr double kPanelWidth = 320;
    static constexpr int32_t kNoTitleTick = 99;

    explicit QimBaseInfoViewController(const QimPageInit& init);
    QimBaseInfoViewController(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                              const platform::CValue& param);
    ~QimBaseInfoViewController() override;
    static void ActiveController() {}
    std::string ClassName() const override { return ClassNameOr(kClassName); }

    void InitWithGGInfos(const platform::CValue& arr) override;
    void OnTime();
    void OnTimeExec();
    void FetchBaseInfo();
    // The 48-byte body of the current security.
    std::string RequestBody() const;
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnHQBaseRecive(const platform::CValue& answer, const platform::CValue& option);
    void OnGghq_Title();
    static float GetFixValue(float fValue, int32_t nDecimals);
    bool IsZsFlag() const { return m_sinHqInfo.zsflag; }
    platform::CValue GetSecuAsDict() const;
    void changeScheme() override;
    // IQimBaseInfoPane.
    void SetBaseLine(int32_t n) override;
    void SetTickPage(QimMacBaseViewController* pTick) override;
    // The tick page told the price decimals of each snapshot that carries
    // them (null: none).
    void setM_tickdelegate(QimTickViewController* pTick);
    // The title dictionary OnGghq_Title posts.
    platform::CValue TitleDict() const;

    // QimGgBaseDelegate
    platform::CValue GetSecuAsDict1() override { return GetSecuAsDict(); }
    void OnSuperPK() override {}
    int64_t GetDelayHqNum() override;
    int64_t GetDelayHqNum2() override;
    bool IsDelayHqEx() override { return IsDelayHq(); }
    bool IsDelayHq() const;
    // EbaseDelegate
    void ResizeGg(float) override {}
    void ResizeGg2(float) override {}

    // The grid rows of the class's layout list.
    int32_t RowCount(const std::string& gglb, const std::string& zqlb) const;

    // --- Fields ---------------------------------------------------------------------
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    QimCore* qimcore = nullptr;                   // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_colorInfo;
    EComm* g_pHqComm = nullptr;    // not owned
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    int32_t nsfwindindex = 0;
    std::string m_zqdm;
    int32_t m_setcode = 0;
    std::string m_zqname;
    std::string m_gglb;
    std::string m_zqlb;
    int32_t m_ntarget = 0;
    EQimSinHqInfo m_sinHqInfo;
    tk::TRef<EQimBaseInfoView> m_ebaseInfo;
    int32_t m_ndefrow = 0;
    int32_t m_nresetrow = 0;
    int32_t m_ncustombaseline = -1;
    bool m_binitflag = false;
    std::shared_ptr<tk::CTimer> m_Timer;
    tk::TWeakRef<QimTickViewController> m_tickdelegate;  // the tick page
    // The market field the last request went out with.
    int32_t m_nsentsetcode = 0;

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
    void ViewWillAppear() override {}
    void ViewWillDisappear() override {}

private:
    void Register();
    std::string Breed(int32_t nSetcode, const std::string& code) const;
    std::string BondClass(int32_t nSetcode, const std::string& code) const;
};
