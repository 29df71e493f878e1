// The borrowing form's construction, controls and appearance, the name
// display, clearing, login and the holder account. The lookups are in
// CKeXyYdrqjrViewLookup.cpp.
#include "trade/query/CKeXyYdrqjrView.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

// The constructor observes this name with the form itself as the object, unlike its other two
// registrations, which pass null there.
constexpr const char* kMsgRecvZqxxRqqr = "MSG_RECV_ZQXX_RQQR";
constexpr double kFieldFontSize = 15;
constexpr double kGreyLevel = 0.85;

// The form's grid, two columns of caption, control and unit.
constexpr double kMargin = 20;
constexpr double kCaptionWidth = 110;
constexpr double kControlWidth = 170;
constexpr double kUnitWidth = 30;
// 110 + 170 + 30 and a gap of 30 make a column 340 wide, so the whole form is 2 * 20 + 2 * 340 =
// 720 wide.
constexpr double kColumnWidth = kCaptionWidth + kControlWidth + kUnitWidth + 30;
constexpr double kLineHeight = 32;
constexpr double kControlHeight = 24;
// LoadView lays out sixteen lines: nine fill the left column and seven the right. The two rows
// left over at the bottom right take the check boxes and the buttons, so a further line would
// collide with them.
constexpr int kLinesPerColumn = 9;
constexpr double kNoticeHeight = 230;

// The items of the combo boxes the borrowing request would carry.
constexpr const char* kRqlxItems[] = {"普通约定融券", "预约约定融券"};
constexpr const char* kYdmsItems[] = {"固定期限", "非固定期限"};
constexpr const char* kZdzqbzItems[] = {"不自动展期", "自动展期"};

// The text is broken by hand, one entry to a displayed line, and a sentence may run over several
// entries. A change of wording can mean moving the breaks after it.
constexpr const char* kRiskLines[] = {
    "投资者请注意:",
    "1、因融券交易受诸多风险控制措施及参数指标限制,约定融券借入的证券可能无法全",
    "部卖出,请投资者关注信用账户的各项参数指标,避免约定融券借入证券后无法卖出",
    "情况。",
    "2、该界面显示的约定融券费率适用于拥有约定融券资格的客户进行约定融券借入时",
    "的费率。",
    "3、约定融券借入申请一经下单,未经本公司同意,不得撤销。",
    "4、系统所展示的券单是历史确定性相对较高的券,最终能否成功借到,以成交分配后",
    "所形成的约定合约为准。",
    "5、竞价约定融券费率时投资者在我公司报价基础上自愿提高的费率报价,若约定融券",
    "借入竞价成功,则以该竞价费率为准。",
    "特此提示。",
};

tk::TRef<tk::CTextField> Caption(const std::string& text) {
    auto p = tk::MakeRef<tk::CTextField>();
    p->SetEditable(false);
    p->SetSelectable(false);
    p->SetBordered(false);
    p->SetDrawsBackground(false);
    p->SetStringValue(text);
    return p;
}

// The flag decides whether the user can type; a field made with false can still be filled by the
// form through SetStringValue.
tk::TRef<tk::CTextField> Input(bool bEditable) {
    auto p = tk::MakeRef<tk::CTextField>();
    p->SetEditable(bEditable);
    p->SetBordered(true);
    return p;
}

// The array is taken by reference so that its length is deduced; items are added in array order,
// which makes an item's index its position in the table.
template <size_t N>
tk::TRef<tk::CComboBox> ComboOf(const char* const (&items)[N]) {
    auto p = tk::MakeRef<tk::CComboBox>();
    for (const char* psz : items)
        p->AddItem(psz);
    return p;
}

// The name display: a click on it brings the code field back.
class NameDisplay : public tk::CTextField {
public:
    explicit NameDisplay(CKeXyYdrqjrView* pForm) : m_form(pForm) {}
    void MouseDown(const tk::CEvent&) override {
        if (tk::TRef<CKeXyYdrqjrView> p = m_form.Get()) p->OnZqnameClick();
    }

private:
    // Weak because the form holds this display: a strong reference back would keep both alive. A
    // click that comes after the form has gone does nothing.
    tk::TWeakRef<CKeXyYdrqjrView> m_form;
};

// The qualified call runs tk::CView's own SetBackgroundColor and bypasses an override in the
// control's class, so the colour goes to the view's background.
void SetLayer(tk::CView* pView, const tk::CColor& color) {
    if (pView != nullptr) pView->tk::CView::SetBackgroundColor(color);
}

}  // namespace

// Joins the lines with a carriage return after each one, the last included, so the text ends in a
// break.
std::string CKeXyYdrqjrView::RiskNotice() {
    std::string text;
    for (const char* psz : kRiskLines) {
        text += psz;
        text += '\r';
    }
    return text;
}

CKeXyYdrqjrView::CKeXyYdrqjrView(QIMCoreSDKDelegate* sdk) : m_appdelegate(sdk) {
    if (sdk != nullptr) {
        qimcore = QimCore::sharedInstanceios(sdk);
        if (qimcore != nullptr) {
            m_custom = qimcore->GetCustomSetting();
            m_SessionMgrPro = qimcore->GetSessionMgr();
        }
    }
    // 1 is the credit account. It has to be set before the lookup below, which asks for the active
    // client of this host type, as IsCurClient and HolderList do later.
    m_nhostype = 1;
    if (const QimJyCoreV2* pCore = QimJyCoreV2::Installed())
        m_pclient = pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype));
    inputSave = std::make_unique<InputSave>();
    if (sdk != nullptr) {
        g_pHqComm = sdk->GetHqHostComm();
        // The index the receiver returns for this form is kept separately for each of the two
        // hosts. A host that is null is skipped.
        if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
        g_psfHqComm = sdk->GetsfHqHostComm2();
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }
    // The handlers below capture the bare pointer to the form, so the registrations must not
    // outlive it; the destructor removes them.
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    center.AddObserver(this, tk::kAppearanceChangedNotification, nullptr,
                       [this](const tk::CNotification& n) { darkModeChanged(n); });
    center.AddObserver(this, qimnote::kLoginQuit, nullptr,
                       [this](const tk::CNotification& n) { OnQuitJy(n); });
    // Every form observes the relay; each acts only on its own.
    center.AddObserver(this, kMsgRecvZqxxRqqr, this,
                       [this](const tk::CNotification& n) { OnRecvZqxx(n); });
}

CKeXyYdrqjrView::~CKeXyYdrqjrView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

// --- Controls and appearance -------------------------------------------------------------

void CKeXyYdrqjrView::LoadView() {
    // Built in code: two columns of caption, control and unit, then the two
    // check boxes, the buttons and the notice.
    const double W = 2 * kMargin + 2 * kColumnWidth;
    // 2 * 20 + 9 * 32 + 230 = 558. The notice starts below the ninth row, at 20 + 288 = 308, and
    // is 210 high, which leaves 40 beneath it.
    const double H = 2 * kMargin + kLinesPerColumn * kLineHeight + kNoticeHeight;
    auto view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, W, H));
    view->SetFlipped(true);

    m_gddm_label = Caption("股东代码");
    m_gddm_Comboctl = tk::MakeRef<tk::CComboBox>();
    m_zqdm_label = Caption("证券代码");
    m_zqdm_textctl = Input(true);
    // Set up by hand like a Caption, because it has to be a NameDisplay: the click that returns to
    // the code field is handled in that class.
    m_zqmc_label = tk::MakeRef<NameDisplay>(this);
    m_zqmc_label->SetEditable(false);
    m_zqmc_label->SetSelectable(false);
    m_zqmc_label->SetBordered(false);
    m_zqmc_label->SetDrawsBackground(false);
    m_ydrq_label = Caption("约定日期");
    m_ydrq_datectl = tk::MakeRef<tk::CDatePicker>();
    m_rqlx_label = Caption("融券类型");
    m_rqlx_Comboctl = ComboOf(kRqlxItems);
    m_ydms_label = Caption("约定模式");
    m_ydms_Comboctl = ComboOf(kYdmsItems);
    m_jrts_label = Caption("借入天数");
    m_jrts_textctl = Input(true);
    m_jrts_label_dw = Caption("天");
    m_dqrq_label = Caption("到期日期");
    m_dqrq_textctl = Input(false);
    m_ydrqflbj_label = Caption("约定融券费率");
    m_ydrqflbj_textctl = Input(false);
    m_ydrqflbj_label_dw = Caption("%");
    m_tqghfl_label = Caption("提前归还费率");
    m_tqghfl_textctl = Input(false);
    m_tqghfl_label_dw = Caption("%");
    m_wyjl_label = Caption("违约金率");
    m_wyjl_textctl = Input(false);
    m_wyjl_label_dw = Caption("%");
    m_kybzj_label = Caption("可用保证金");
    m_kybzj_textctl = Input(false);
    m_kyrqed_label = Caption("可用融券额度");
    m_kyrqed_textctl = Input(false);
    m_kjsl_label = Caption("可借数量");
    m_kjsl_textctl = Input(false);
    m_kjsl_label_dw = Caption("股");
    m_zdzqbz_label = Caption("自动展期");
    m_zdzqbz_Comboctl = ComboOf(kZdzqbzItems);
    m_zdzqts_label = Caption("展期天数");
    m_zdzqts_textctl = Input(false);
    m_zdzqts_label_dw = Caption("天");
    m_jrsl_label = Caption("借入数量");
    m_jrsl_textctl = Input(true);
    m_jrsl_label_dw = Caption("股");
    m_jrsl_stpctl = tk::MakeRef<tk::CStepper>();
    m_sfcyjj_ckctl = tk::MakeRef<tk::CButton>(tk::CRect(), "是否参与竞价");
    m_sfcyjj_ckctl->SetButtonType(tk::kButtonSwitch);
    m_hyyxdcqr_ckctl = tk::MakeRef<tk::CButton>(tk::CRect(), "合约允许多次确认");
    m_hyyxdcqr_ckctl->SetButtonType(tk::kButtonSwitch);
    m_All_butctrl = tk::MakeRef<tk::CButton>(tk::CRect(), "全部");
    m_ok_butctrl = tk::MakeRef<tk::CButton>(tk::CRect(), "借入申请");
    // The controls' handlers have no effect: the form sends no borrowing request.
    tk::TWeakRef<CKeXyYdrqjrView> weak(this);
    // The button belongs to the form, so its handler holds the form weakly; a strong reference
    // would form a cycle and the form would never be released. The three handlers after this one
    // do the same.
    m_All_butctrl->SetAction([weak](tk::CControl* p) {
        if (tk::TRef<CKeXyYdrqjrView> form = weak.Get()) form->AllButtonClick(p);
    });
    m_sfcyjj_ckctl->SetAction([weak](tk::CControl* p) {
        if (tk::TRef<CKeXyYdrqjrView> form = weak.Get()) form->SfcyjjButtonClick(p);
    });
    m_hyyxdcqr_ckctl->SetAction([weak](tk::CControl* p) {
        if (tk::TRef<CKeXyYdrqjrView> form = weak.Get()) form->HyyxdcqrButtonClick(p);
    });
    m_jrsl_stpctl->SetAction([weak](tk::CControl* p) {
        if (tk::TRef<CKeXyYdrqjrView> form = weak.Get()) form->OnNumStepperClick(p);
    });
    // Left empty here; ViewDidLoad puts the risk notice in.
    m_tztip_label = Caption("");
    m_tztip_label->SetMaximumNumberOfLines(0);

    // Borrowed pointers for the layout loop only; the form's members own the controls. A null
    // pUnit marks a line without a unit.
    struct Line {
        tk::CTextField* pCaption;
        tk::CView* pControl;
        tk::CView* pUnit;
    };
    const Line lines[] = {
        {m_gddm_label.get(), m_gddm_Comboctl.get(), nullptr},
        {m_zqdm_label.get(), m_zqdm_textctl.get(), nullptr},
        {m_ydrq_label.get(), m_ydrq_datectl.get(), nullptr},
        {m_rqlx_label.get(), m_rqlx_Comboctl.get(), nullptr},
        {m_ydms_label.get(), m_ydms_Comboctl.get(), nullptr},
        {m_jrts_label.get(), m_jrts_textctl.get(), m_jrts_label_dw.get()},
        {m_dqrq_label.get(), m_dqrq_textctl.get(), nullptr},
        {m_ydrqflbj_label.get(), m_ydrqflbj_textctl.get(), m_ydrqflbj_label_dw.get()},
        {m_tqghfl_label.get(), m_tqghfl_textctl.get(), m_tqghfl_label_dw.get()},
        {m_wyjl_label.get(), m_wyjl_textctl.get(), m_wyjl_label_dw.get()},
        {m_kybzj_label.get(), m_kybzj_textctl.get(), nullptr},
        {m_kyrqed_label.get(), m_kyrqed_textctl.get(), nullptr},
        {m_kjsl_label.get(), m_kjsl_textctl.get(), m_kjsl_label_dw.get()},
        {m_zdzqbz_label.get(), m_zdzqbz_Comboctl.get(), nullptr},
        {m_zdzqts_label.get(), m_zdzqts_textctl.get(), m_zdzqts_label_dw.get()},
        {m_jrsl_label.get(), m_jrsl_textctl.get(), m_jrsl_label_dw.get()},
    };
    // Controls are narrowed by the stepper's width, 170 - 24 = 146, so that the stepper fits
    // beside the quantity while the controls still line up. The unit captions start at 110 + 170 =
    // 280 from the column's left edge, clear of the stepper.
    const double fStepper = kControlHeight;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const double x = kMargin + static_cast<double>(i / kLinesPerColumn) * kColumnWidth;
        const double y = kMargin + static_cast<double>(i % kLinesPerColumn) * kLineHeight;
        lines[i].pCaption->SetFrame(tk::CRect(x, y, kCaptionWidth, kControlHeight));
        lines[i].pControl->SetFrame(
            tk::CRect(x + kCaptionWidth, y, kControlWidth - fStepper, kControlHeight));
        view->AddSubview(lines[i].pCaption);
        view->AddSubview(lines[i].pControl);
        if (lines[i].pUnit != nullptr) {
            lines[i].pUnit->SetFrame(
                tk::CRect(x + kCaptionWidth + kControlWidth, y, kUnitWidth, kControlHeight));
            view->AddSubview(lines[i].pUnit);
        }
    }
    // The name display covers the code field while a name is shown.
    m_zqmc_label->SetFrame(m_zqdm_textctl->Frame());
    view->AddSubview(m_zqmc_label);
    // Read after the loop, since the quantity field has no place before it. The stepper then
    // starts at the field's right edge.
    const tk::CRect quantity = m_jrsl_textctl->Frame();
    m_jrsl_stpctl->SetFrame(tk::CRect(quantity.origin.x + quantity.size.width, quantity.origin.y,
                                      fStepper, kControlHeight));
    view->AddSubview(m_jrsl_stpctl);
    const double xRight = kMargin + kColumnWidth;
    // The eighth row of the right column, the first one the lines leave free: 20 + 7 * 32 = 244.
    // The buttons go one row lower, at 276.
    const double yChecks = kMargin + 7 * kLineHeight;
    m_sfcyjj_ckctl->SetFrame(tk::CRect(xRight, yChecks, 130, kControlHeight));
    m_hyyxdcqr_ckctl->SetFrame(tk::CRect(xRight + 140, yChecks, 150, kControlHeight));
    m_All_butctrl->SetFrame(tk::CRect(xRight, yChecks + kLineHeight, 80, kControlHeight));
    m_ok_butctrl->SetFrame(tk::CRect(xRight + 140, yChecks + kLineHeight, 100, kControlHeight));
    for (tk::CView* p : {static_cast<tk::CView*>(m_sfcyjj_ckctl.get()),
                         static_cast<tk::CView*>(m_hyyxdcqr_ckctl.get()),
                         static_cast<tk::CView*>(m_All_butctrl.get()),
                         static_cast<tk::CView*>(m_ok_butctrl.get())})
        view->AddSubview(p);
    m_tztip_label->SetFrame(tk::CRect(kMargin, kMargin + kLinesPerColumn * kLineHeight,
                                      W - 2 * kMargin, kNoticeHeight - kMargin));
    view->AddSubview(m_tztip_label);
    SetView(view.get());
}

void CKeXyYdrqjrView::ViewDidLoad() {
    View()->SetBackgroundColor(tk::CColor::Clear());
    InitCtrl();
    SetCtlFont();
    changescheme();
    ProcessDarkMode();
    m_tztip_label->SetStringValue(RiskNotice());
    // Item 0 is "no automatic extension", so that is what the form starts with. The combo boxes
    // for type and mode get no selection here.
    m_zdzqbz_Comboctl->SelectItemAtIndex(0);
}

void CKeXyYdrqjrView::InitCtrl() {
    // The form supplies the rows itself through NumberOfItems and ObjectValueForItem, so the list
    // follows the client's holders without being refilled.
    m_gddm_Comboctl->SetDataSource(this);
    m_gddm_Comboctl->SetComboDelegate(this);
    m_codeFormatter.maxLength = static_cast<int>(kCodeLength);
    // The control is given the address of a member, so the formatter lasts as long as the form
    // does.
    m_zqdm_textctl->SetFormatter(&m_codeFormatter);
    m_zqdm_textctl->SetDelegate(this);
    // The display and the code field share one frame, and one of them is hidden at a time; the
    // form starts with the code field.
    m_zqmc_label->SetHidden(true);
}

void CKeXyYdrqjrView::SetCtlFont() {
    for (tk::CTextField* p :
         {m_dqrq_textctl.get(), m_tqghfl_textctl.get(), m_wyjl_textctl.get(), m_kybzj_textctl.get(),
          m_kyrqed_textctl.get(), m_kjsl_textctl.get(), m_zdzqts_textctl.get()})
        p->SetFont(tk::SystemFont(kFieldFontSize));
}

void CKeXyYdrqjrView::changescheme() {
    TK_CHECK_MAIN_THREAD();
    // The labels exist only once LoadView has run and are used below without a null check. A
    // scheme change that comes earlier is not lost, because ViewDidLoad calls this method.
    if (!IsViewLoaded()) return;
    const tk::CColor colour = QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
    for (tk::CTextField* p :
         {m_gddm_label.get(),        m_zqdm_label.get(),    m_ydrq_label.get(),
          m_rqlx_label.get(),        m_ydms_label.get(),    m_jrts_label.get(),
          m_jrts_label_dw.get(),     m_dqrq_label.get(),    m_ydrqflbj_label.get(),
          m_ydrqflbj_label_dw.get(), m_tqghfl_label.get(),  m_tqghfl_label_dw.get(),
          m_wyjl_label.get(),        m_wyjl_label_dw.get(), m_kybzj_label.get(),
          m_kyrqed_label.get(),      m_kjsl_label.get(),    m_kjsl_label_dw.get(),
          m_zdzqbz_label.get(),      m_zdzqts_label.get(),  m_zdzqts_label_dw.get(),
          m_jrsl_label.get(),        m_jrsl_label_dw.get()})
        p->SetTextColor(colour);
    for (tk::CButton* p : {m_sfcyjj_ckctl.get(), m_hyyxdcqr_ckctl.get()}) {
        p->SetTextColor(colour);
        p->SetAlignment(tk::kAlignLeft);
    }
}

void CKeXyYdrqjrView::darkModeChanged(const tk::CNotification&) {
    ProcessDarkMode();
}

void CKeXyYdrqjrView::ProcessDarkMode() {
    if (!IsViewLoaded()) return;
    // The toolkit's appearance decides alone (no system version to read).
    const bool bDark = tk::IsDarkAppearance();
    // Typed fields turn full white in the dark appearance, while the combo boxes and the stepper
    // below take a light grey. Clear is set in the other case so that switching back removes the
    // earlier colour.
    for (tk::CView* p : {static_cast<tk::CView*>(m_zqdm_textctl.get()),
                         static_cast<tk::CView*>(m_jrts_textctl.get()),
                         static_cast<tk::CView*>(m_jrsl_textctl.get())})
        SetLayer(p, bDark ? tk::CColor::White(1) : tk::CColor::Clear());
    for (tk::CView* p : {static_cast<tk::CView*>(m_gddm_Comboctl.get()),
                         static_cast<tk::CView*>(m_rqlx_Comboctl.get()),
                         static_cast<tk::CView*>(m_ydms_Comboctl.get()),
                         static_cast<tk::CView*>(m_zdzqbz_Comboctl.get()),
                         static_cast<tk::CView*>(m_jrsl_stpctl.get())})
        SetLayer(p, bDark ? tk::CColor::White(kGreyLevel) : tk::CColor::Clear());
}

// --- Showing, login, clearing -------------------------------------------------------------

void CKeXyYdrqjrView::onviewWillAppear() {
    TK_CHECK_MAIN_THREAD();
    // The holder is settled before the lookup further down, so that the query starts from a holder
    // of the current client.
    AutoResetGd();
    if (tk::CWindow* pWindow = m_zqdm_textctl ? m_zqdm_textctl->Window() : nullptr)
        pWindow->MakeFirstResponder(m_zqdm_textctl.get());
    // A complete code still standing in the field is looked up again each time the form appears.
    if (m_zqdm_textctl && IsRightZqdm(m_zqdm_textctl->StringValue())) QueryGpInfo();
}

void CKeXyYdrqjrView::OnUserLogin() {
    TK_CHECK_MAIN_THREAD();
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimTC50ClientInfoPtr client =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) : nullptr;
    // The client has not changed, so only its holder may have. The previous holder is saved first,
    // because AutoResetGd replaces m_gdmx, and the entry survives only if account, zhlb and
    // xyjyflag all agree. A holder with an empty account never counts as the same, so the form is
    // then cleared.
    if (client == m_pclient) {
        const GDInfoPtr previous = m_gdmx;
        AutoResetGd();
        const bool bSame = previous && m_gdmx && !previous->gddm.value_or("").empty() &&
                           previous->gddm == m_gdmx->gddm && previous->zhlb == m_gdmx->zhlb &&
                           previous->xyjyflag == m_gdmx->xyjyflag;
        if (!bSame) cleanscreen();
        return;
    }
    // The new client is stored before the refresh, because AutoResetGd compares it with the active
    // one. A form that is not loaded or not fully opaque is not refreshed here and picks its
    // holder when it next appears.
    m_pclient = std::move(client);
    if (IsViewLoaded() && View()->Alpha() == 1.0) onviewWillAppear();
}

void CKeXyYdrqjrView::OnQuitJy(const tk::CNotification& n) {
    // The text comes as the value itself or as its "OBJECT".
    const platform::CValue& v =
        n.data.Kind() == platform::ValueKind::kText ? n.data : n.data.Get("OBJECT");
    // The text must match exactly: a notice with another text, or with none, leaves the form as it
    // is.
    if (v.Kind() == platform::ValueKind::kText && v.AsText() == qimnote::kQuitAllAccountsText)
        cleanscreen3();
}

void CKeXyYdrqjrView::cleanscreen() {
    TK_CHECK_MAIN_THREAD();
    if (m_zqdm_textctl) m_zqdm_textctl->SetStringValue("");
    // An empty name goes through OnClickGpName, so clearing also shows the code field again and
    // gives it the keyboard focus.
    OnShowGpName("");
    m_strzqdm.clear();
    m_strzqmc.clear();
    OnGgViewClear();
}

// Forgets the security but leaves the typed code, the choice of visible field and the quote view
// alone, unlike cleanscreen.
void CKeXyYdrqjrView::cleanscreen2() {
    if (m_zqmc_label) m_zqmc_label->SetStringValue("");
    m_strzqdm.clear();
    m_strzqmc.clear();
}

void CKeXyYdrqjrView::cleanscreen3() {
    TK_CHECK_MAIN_THREAD();
    cleanscreen();
    if (m_gddm_Comboctl) m_gddm_Comboctl->SetStringValue("");
    // Without a client IsCurClient is false and HolderList is null, so the holder combo box has no
    // rows. The next login that finds an active client then counts as a change of client.
    m_pclient = nullptr;
}

// --- Name display ---------------------------------------------------------------------------

void CKeXyYdrqjrView::OnShowGpName(const std::string& name) {
    m_strzqmc = name;
    // The text is built from m_strzqdm, so the code must be stored before this call: code 600000
    // with name ABC shows as "600000  ABC".
    if (m_zqmc_label) m_zqmc_label->SetStringValue(name.empty() ? "" : m_strzqdm + "  " + name);
    if (!name.empty()) {
        OnShowGpName2();
    } else {
        OnClickGpName();
    }
}

void CKeXyYdrqjrView::OnShowGpName2() {
    if (!m_zqmc_label || !m_zqdm_textctl) return;
    m_zqmc_label->SetHidden(false);
    m_zqdm_textctl->SetHidden(true);
    // A hidden field must not go on receiving keys, so it gives up the focus; focus held by
    // another control is left where it is.
    if (tk::CWindow* pWindow = m_zqdm_textctl->Window();
        pWindow != nullptr && pWindow->FirstResponder() == m_zqdm_textctl.get())
        pWindow->MakeFirstResponder(nullptr);
}

void CKeXyYdrqjrView::OnClickGpName() {
    if (!m_zqmc_label || !m_zqdm_textctl) return;
    m_zqmc_label->SetHidden(true);
    m_zqdm_textctl->SetHidden(false);
    // The field just shown takes the focus, so the user can type a new code straight after
    // clicking the name.
    if (tk::CWindow* pWindow = m_zqdm_textctl->Window())
        pWindow->MakeFirstResponder(m_zqdm_textctl.get());
}

// Pushes a GGVIEW message with empty code and name and both set codes "0". It does nothing without
// a delegate.
void CKeXyYdrqjrView::OnGgViewClear() {
    if (vcdelegate == nullptr) return;
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("ZQCODE", "");
    param.AppendTextEntry("ZQNAME", "");
    param.AppendTextEntry("SETCODE", "0");
    param.AppendTextEntry("ZQSETCODE", "0");
    platform::CValue msg = platform::CValue::Dictionary();
    msg.AppendTextEntry("MSGTYPE", "GGVIEW");
    msg.Set("PARAM0", std::move(param));
    vcdelegate->OnPushVC(msg);
}

// Compares the client the form took earlier with the one active now for its host type. It is false
// when the form has no client, when no core is installed, and after another account has become
// active.
bool CKeXyYdrqjrView::IsCurClient() const {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return m_pclient && pCore != nullptr &&
           pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) == m_pclient;
}

// --- Holder account ---------------------------------------------------------------------------

GDInfoList CKeXyYdrqjrView::HolderList() const {
    // Null without a client, so callers test the list before using it.
    return m_pclient ? m_pclient->GetGdInfos(m_nhostype) : nullptr;
}

void CKeXyYdrqjrView::AutoResetGd() {
    // When the form's client is no longer the active one, a null list is passed, so holders of a
    // replaced client are not offered. ResetGdmxInfo must follow to bring the combo box and
    // inputSave into line with the new m_gdmx.
    m_gdmx = SameHolderOrFirst(IsCurClient() ? HolderList() : nullptr, m_gdmx);
    ResetGdmxInfo();
}

// Works out the holder that suits a code and returns it without touching m_gdmx; storing it is up
// to the caller. The present holder is kept when the client is not current, when the code gives no
// kind (-1), or when kind and credit flag already match, so a user's choice among fitting accounts
// stands. Otherwise the client is asked for one.
GDInfoPtr CKeXyYdrqjrView::AutoChangeGddm(const GDInfoPtr& gdmx, const std::string& zqdm,
                                          int32_t xyflag, int32_t setcode) const {
    if (!IsCurClient()) return gdmx;
    const int32_t nKind = GetScNoZS_FromCode(zqdm, setcode);
    if (nKind == -1) return gdmx;
    if (gdmx && gdmx->zhlb == nKind && gdmx->xyjyflag == xyflag) return gdmx;
    return m_pclient->GetGddm2(nKind, xyflag != 0);
}

void CKeXyYdrqjrView::ResetGdmxInfo() {
    if (m_gdmx) {
        const std::string desc = m_gdmx->GetGdDescribe();
        // A holder without a description leaves the combo box text as it was, but its account and
        // type are still copied to inputSave.
        if (!desc.empty() && m_gddm_Comboctl) m_gddm_Comboctl->SetStringValue(desc);
        inputSave->gddm = m_gdmx->gddm.value_or("");
        inputSave->accoutType = static_cast<int16_t>(m_gdmx->zhlb);
        return;
    }
    if (m_gddm_Comboctl) m_gddm_Comboctl->SetStringValue("");
    inputSave->gddm = std::string();
    inputSave->accoutType = 0;
}

// --- Delegates ---------------------------------------------------------------------------------

int CKeXyYdrqjrView::NumberOfItems(tk::CComboBox* pCombo) {
    if (pCombo != m_gddm_Comboctl.get()) return 0;
    const GDInfoList list = HolderList();
    return list ? static_cast<int>(list->size()) : 0;
}

std::string CKeXyYdrqjrView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    if (pCombo != m_gddm_Comboctl.get()) return "";
    const GDInfoList list = HolderList();
    // The list is fetched anew on each call and may be shorter than when the rows were counted, so
    // the index is checked again.
    if (!list || nIndex < 0 || static_cast<size_t>(nIndex) >= list->size()) return "";
    const GDInfoPtr& p = (*list)[static_cast<size_t>(nIndex)];
    return p ? p->GetGdDescribe() : "";
}

void CKeXyYdrqjrView::SelectionDidChange(tk::CComboBox* pCombo) {
    if (pCombo != m_gddm_Comboctl.get()) return;
    // Choosing a holder counts as user activity, so the operation time is renewed even if the
    // selection proves invalid below.
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
    const GDInfoList list = HolderList();
    const int n = pCombo->IndexOfSelectedItem();
    // No selection gives a negative index, and the list may have changed since the rows were
    // shown; in both cases the text is cleared and no holder is taken.
    if (!list || n < 0 || static_cast<size_t>(n) >= list->size()) {
        pCombo->SetStringValue("");
        return;
    }
    m_gdmx = (*list)[static_cast<size_t>(n)];
    ResetGdmxInfo();
}

void CKeXyYdrqjrView::ControlTextDidChange(tk::CTextField* pField) {
    // Noted before the test of the field, so typing in any field that reports here counts as
    // activity.
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
    if (pField != m_zqdm_textctl.get()) return;
    // The sixth digit starts the lookup at once, before editing ends.
    if (IsRightZqdm(pField->StringValue())) QueryGpInfo();
}

void CKeXyYdrqjrView::ControlTextDidEndEditing(tk::CTextField* pField) {
    if (pField != m_zqdm_textctl.get()) return;
    // The code is the one already looked up and its name is still held, so the name goes back over
    // the field without a new query.
    if (pField->StringValue() == m_strzqdm && m_zqmc_label &&
        !m_zqmc_label->StringValue().empty()) {
        OnShowGpName2();
        return;
    }
    // The text no longer matches the stored code, or no name is held. The name is dropped so that
    // it cannot stand beside a different code.
    m_strzqmc.clear();
    if (m_zqmc_label) m_zqmc_label->SetStringValue("");
}
