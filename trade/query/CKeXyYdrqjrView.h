// CKeXyYdrqjrView: the credit account's agreed securities-borrowing form
// (query tag 191). As the code is typed it looks the security up: the quote
// snapshot (4651) on the quote channel, then the trading centre's market
// information (178) and security information (1124); it shows the name, the
// holder account that fits the security's market and the available margin,
// and tells the hosting page ("GGVIEW") which security it shows. The
// submitting controls carry no behaviour: no borrowing request is sent.
//
// The lookup chain: a complete code (6 characters) clears the last one and
// asks the snapshot with market -1; its answer gives name, decimals and
// market (or, for a code the quote host does not know, the trade core's
// market rule does); the market change fits the holder account and asks
// 178; 178's answer (stale when it names another code: the chain stops)
// asks 1124, whose answer shows the name and the margin. A later code
// restarts the chain; answers for an earlier code are dropped by their code
// checks (the snapshot's option and answer code, 178's field 140, the code
// 1124 was asked for).
//
// The snapshot answer is read through ReadYdrqSnapshot, each field within
// the body: a short body leaves the fields it cuts off absent.
//
// Ownership: the form owns its view and controls. The page (vcdelegate)
// and the application delegate are not owned; the client is shared with
// the trade core. The quote channels' receivers name the form without
// holding it and forget it when it goes; trading-centre requests hold it
// weakly, so an answer for a form that has gone is dropped. Main thread
// only.
//
// clang-format off
// Selector                                          Method
// initWithNibName:bundle:, viewDidLoad               CKeXyYdrqjrView(sdk), ViewDidLoad
// viewDidAppear, onviewWillAppear, OnUserLogin       ViewDidAppear, onviewWillAppear, OnUserLogin
// OnQuitJy:, cleanscreen, cleanscreen2/3             OnQuitJy, cleanscreen, cleanscreen2, cleanscreen3
// controlTextDidChange:/DidEndEditing:               ControlTextDidChange, ControlTextDidEndEditing
// IsRightZqdm:, QueryGpInfo, OnQueryHq2, FetchBaseInfo:   IsRightZqdm, QueryGpInfo, OnQueryHq2, FetchBaseInfo
// OnReceiveData:FuncID:HqResult:, OnHQBaseRecive:Option:  OnReceiveData, OnHQBaseRecive
// OnUpdateSetCode:                                   OnUpdateSetCode
// OnQueryScInfo, OnRecvScInfo:Option:                OnQueryScInfo, OnRecvScInfo
// OnQueryZqxx, OnRecvZqxx1:Option:, OnRecvZqxx:      OnQueryZqxx, OnRecvZqxx1, OnRecvZqxx
// OnShowGpName:, OnShowGpName2, OnClickGpName, OnZqnameClick:   same names
// OnGgViewClear, IsCurClient                         OnGgViewClear, IsCurClient
// AutoResetGd, AutoChangeGddm:withzqdm:withxyflag:withsetcode:, ResetGdmxInfo   same names
// GetDomainFromCode:withsetcode:, GetScNoZS_FromCode:withsetcode:   GetDomainFromCode, GetScNoZS_FromCode
// numberOfItemsInComboBox:, comboBox:objectValueForItemAtIndex:, comboBoxSelectionDidChange:
//                                                    NumberOfItems, ObjectValueForItem, SelectionDidChange
// changescheme, darkModeChanged:, ProcessDarkMode, SetCtlFont, InitCtrl   same names
// AllButtonClick:, SfcyjjButtonClick:, HyyxdcqrButtonClick:, OnNumStepperClick:   same names
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "trade/core/JYInputSave.h"
#include "trade/core/ParseRecv.h"
#include "trade/core/QimTC50ClientInfo.h"
#include "trade/core/ScStrucInfo.h"
#include "trade/core/ZHInfo.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/widgets/customTextFieldFormatter.h"
#include "ui/widgets/getFocusDelegate.h"

class CustomSetting;
class EComm;
class QIMCoreSDKDelegate;
class QimCore;
class QimVCProtocol;

// The head and decimals of a snapshot (4651) answer's first record, each
// field read within the body: a field the body does not wholly hold is
// absent (count 0, market 0, empty code and name, decimals 2).
struct YdrqSnapshot {
    int32_t nCount = 0;
    int32_t nMarket = 0;
    std::string code;
    std::string name;       // GB18030 decoded within its 44 bytes
    int32_t nDecimals = 2;  // 0 to 5; any other value sent counts as 2
};
YdrqSnapshot ReadYdrqSnapshot(std::span<const uint8_t> body);

class CKeXyYdrqjrView : public tk::CViewController,
                        public CAsyncRecvObject,
                        public tk::IComboBoxDataSource,
                        public tk::IComboBoxDelegate,
                        public tk::ITextFieldDelegate,
                        public getFocusDelegate {
public:
    // The snapshot: its field mask (bits 0, 1, 4, 17, 18, 31, 32, 33, 36
    // and 58) and request index.
    static constexpr uint64_t kSnapshotMask = 0x400001380060013ull;
    static constexpr int16_t kSnapshotReq = 4657;
    // The trading-centre lookups' callback parameters.
    static constexpr int32_t kScInfoTag = 133;
    static constexpr int32_t kZqxxTag = 51;
    static constexpr size_t kCodeLength = 6;

    // Construction: the hub, settings and bridge of sdk (not owned), the
    // active credit client, both quote channels' receivers, the observers;
    // the view is built on first use.
    explicit CKeXyYdrqjrView(QIMCoreSDKDelegate* sdk);
    ~CKeXyYdrqjrView() override;

    const std::string& NibName() const { return m_strNibName; }

    // --- Showing, login, clearing --------------------------------------------------
    void onviewWillAppear();
    void OnUserLogin();
    void OnQuitJy(const tk::CNotification& n);
    void cleanscreen();
    void cleanscreen2();
    void cleanscreen3();

    // --- Code entry and the snapshot -----------------------------------------------
    static bool IsRightZqdm(const std::string& text) { return text.size() == kCodeLength; }
    void QueryGpInfo();
    void OnQueryHq2() { FetchBaseInfo(-1); }
    void FetchBaseInfo(int32_t setcode);
    void OnReceiveData(int32_t nFirst, int32_t nSecond, const HqResultData& result) override;
    using CAsyncRecvObject::OnReceiveData;
    void OnHQBaseRecive(const platform::CValue& answer, const platform::CValue& option);
    void OnUpdateSetCode(int32_t setcode);

    // --- Trading-centre lookups ------------------------------------------------------
    // Each true when the request was handed to the bridge.
    bool OnQueryScInfo();
    void OnRecvScInfo(platform::CValue* pAnswer, platform::CValue* pOption);
    bool OnQueryZqxx();
    void OnRecvZqxx1(platform::CValue* pAnswer, platform::CValue* pOption);
    void OnRecvZqxx(const tk::CNotification& n);

    // --- Name display ------------------------------------------------------------------
    void OnShowGpName(const std::string& name);
    void OnShowGpName2();
    void OnClickGpName();
    // The submitting controls' handlers: no effect.
    void AllButtonClick(tk::CControl*) {}
    void SfcyjjButtonClick(tk::CControl*) {}
    void HyyxdcqrButtonClick(tk::CControl*) {}
    void OnNumStepperClick(tk::CControl*) {}
    void OnZqnameClick() { OnClickGpName(); }
    void OnGgViewClear();
    bool IsCurClient() const;

    // --- Holder account ------------------------------------------------------------------
    void AutoResetGd();
    GDInfoPtr AutoChangeGddm(const GDInfoPtr& gdmx, const std::string& zqdm, int32_t xyflag,
                             int32_t setcode) const;
    void ResetGdmxInfo();

    // --- Code tables (the trade core's market rules first) --------------------------------
    static int32_t GetDomainFromCode(const std::string& code, int32_t setcode);
    static int32_t GetScNoZS_FromCode(const std::string& code, int32_t setcode);

    // --- Appearance ------------------------------------------------------------------------
    void InitCtrl();
    void SetCtlFont();
    void changescheme();
    void darkModeChanged(const tk::CNotification& n);
    void ProcessDarkMode();

    // --- Delegates -------------------------------------------------------------------------
    // The holder combo lists the client's holder accounts; the other combo
    // boxes hold their own items.
    int NumberOfItems(tk::CComboBox* pCombo) override;
    std::string ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) override;
    void SelectionDidChange(tk::CComboBox* pCombo) override;
    void ControlTextDidChange(tk::CTextField* pField) override;
    void ControlTextDidEndEditing(tk::CTextField* pField) override;
    // The focus callbacks do nothing.
    void getFocus(int) override {}
    void getEnter(int) override {}
    void getPrev(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent&) override {}

    // --- State -----------------------------------------------------------------------------
    QIMCoreSDKDelegate* m_appdelegate = nullptr;  // not owned
    QimCore* qimcore = nullptr;                   // not owned
    std::shared_ptr<CustomSetting> m_custom;
    qim::bridge::SessionMgrProtocol* m_SessionMgrPro = nullptr;  // not owned
    EComm* g_pHqComm = nullptr;                                  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    int32_t m_nhostype = 1;
    QimTC50ClientInfoPtr m_pclient;  // shared with the trade core
    GDInfoPtr m_gdmx;
    std::unique_ptr<InputSave> inputSave;
    std::string m_strzqdm;
    std::string m_strzqmc;
    int32_t m_setcode = 0;
    int32_t m_xsflag = 2;
    bool m_bfirstqueryflag = false;
    QimVCProtocol* vcdelegate = nullptr;  // the page; not owned

    // --- Controls (owned by the view) ------------------------------------------------------
    using Field = tk::TRef<tk::CTextField>;
    using Combo = tk::TRef<tk::CComboBox>;
    Field m_gddm_label;
    Combo m_gddm_Comboctl;
    Field m_zqdm_label, m_zqdm_textctl, m_zqmc_label;
    Field m_ydrq_label;
    tk::TRef<tk::CDatePicker> m_ydrq_datectl;
    Field m_rqlx_label;
    Combo m_rqlx_Comboctl;
    Field m_ydms_label;
    Combo m_ydms_Comboctl;
    Field m_jrts_label, m_jrts_textctl, m_jrts_label_dw;
    Field m_dqrq_label, m_dqrq_textctl;
    Field m_ydrqflbj_label, m_ydrqflbj_textctl, m_ydrqflbj_label_dw;
    Field m_tqghfl_label, m_tqghfl_textctl, m_tqghfl_label_dw;
    Field m_wyjl_label, m_wyjl_textctl, m_wyjl_label_dw;
    Field m_kybzj_label, m_kybzj_textctl;
    Field m_kyrqed_label, m_kyrqed_textctl;
    Field m_kjsl_label, m_kjsl_textctl, m_kjsl_label_dw;
    Field m_zdzqbz_label;
    Combo m_zdzqbz_Comboctl;
    Field m_zdzqts_label, m_zdzqts_textctl, m_zdzqts_label_dw;
    Field m_jrsl_label, m_jrsl_textctl, m_jrsl_label_dw;
    tk::TRef<tk::CStepper> m_jrsl_stpctl;
    tk::TRef<tk::CButton> m_sfcyjj_ckctl, m_hyyxdcqr_ckctl;
    tk::TRef<tk::CButton> m_All_butctrl, m_ok_butctrl;
    Field m_tztip_label;

    // The risk notice's text, its twelve lines each ended by a carriage return.
    static std::string RiskNotice();

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override { onviewWillAppear(); }

private:
    // The holder accounts the combo box lists (none without a client).
    GDInfoList HolderList() const;
    // Sends one lookup of the form on the client's session.
    bool SendLookup(uint16_t nFunction, int32_t nTag,
                    const std::vector<std::pair<int32_t, std::string>>& fields);
    // The parsed answer of a lookup of the tag for this form's client (and,
    // for 1124, its current code); null when it is not, or timed out.
    std::shared_ptr<ParseRecv> PassLookup(int32_t nTag, platform::CValue* pAnswer,
                                          const platform::CValue* pOption) const;
    // The trade core's rule of the code in the market (null when none).
    static ScStrucInfoPtr RuleOf(const std::string& code, int32_t setcode);

    std::string m_strNibName = "KeXyYdrqjr";
    customTextFieldFormatter m_codeFormatter;
    std::vector<uint64_t> m_observers;
};
