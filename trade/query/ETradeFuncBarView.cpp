// The trade function bar: construction of both bars, the predicates on the
// show type and the broker, and the events of its controls.
#include "trade/query/ETradeFuncBarView.h"

#include <cstdlib>
#include <initializer_list>

#include "base/clib/DateTime.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

// White level that ProcessDarkMode puts behind the combo boxes in a dark appearance, about 218 of
// 255.
constexpr double kGreyLevel = 0.854902;

bool In(int32_t n, std::initializer_list<int32_t> set) {
    for (int32_t v : set)
        if (v == n) return true;
    return false;
}

tk::CColor SchemeColor(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

tk::CColor Red() {
    return tk::CColor::Rgb(1, 0, 0);
}

// The qualified call runs the plain view's version even if the control overrides
// SetBackgroundColor. Null is accepted because many bars have no combo box.
void SetLayer(tk::CView* pView, const tk::CColor& color) {
    if (pView != nullptr) pView->tk::CView::SetBackgroundColor(color);
}

void UpdateOperTime() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

}  // namespace

tk::TRef<ETradeFuncBarView> ETradeFuncBarView::initWithData(const tk::CRect& frame,
                                                            QIMCoreSDKDelegate* sdk,
                                                            barViewDelegate* pOwner,
                                                            int32_t hosttype, int32_t showtype) {
    // The last argument alone separates the two factories: false builds the top bar, true the
    // bottom one.
    return tk::MakeRef<ETradeFuncBarView>(frame, sdk, pOwner, hosttype, showtype, false);
}

tk::TRef<ETradeFuncBarView> ETradeFuncBarView::initWithData2(const tk::CRect& frame,
                                                             QIMCoreSDKDelegate* sdk,
                                                             barViewDelegate* pOwner,
                                                             int32_t hosttype, int32_t showtype) {
    return tk::MakeRef<ETradeFuncBarView>(frame, sdk, pOwner, hosttype, showtype, true);
}

ETradeFuncBarView::ETradeFuncBarView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk,
                                     barViewDelegate* pOwner, int32_t hosttype, int32_t showtype,
                                     bool bBottom)
    : tk::CView(frame), m_bbotflag(bBottom) {
    TK_CHECK_MAIN_THREAD();
    // The cast gives null when the owner is not itself a view; the delegate pointer below is kept
    // either way.
    parentView = dynamic_cast<tk::CView*>(pOwner);
    m_barViewDelegate = pOwner;
    m_viewRect = frame;
    m_sdkdelegate = sdk;
    // BuildCommon must come before BuildTop and BuildBottom. They read the show type, the broker
    // settings and the font size that it stores, and it in turn needs m_sdkdelegate set above.
    BuildCommon(hosttype, showtype);
    if (m_bbotflag) {
        BuildBottom();
    } else {
        BuildTop();
    }
    // One subscription for the bar's life; the destructor ends it.
    tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification& n) { darkModeChanged(n); });
}

ETradeFuncBarView::~ETradeFuncBarView() {
    // The subscribed callback holds a bare this pointer, so a bar that stayed registered would be
    // called after its destruction at the next appearance change.
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

// Sets the state that both kinds of bar share and creates no controls. Without an installed core
// the client is not looked up, and without an SDK delegate m_custom is not fetched.
void ETradeFuncBarView::BuildCommon(int32_t hosttype, int32_t showtype) {
    m_bQueryFlag = false;
    SetBackgroundColor(SchemeColor("SCGridHead", "BackColor"));
    showType = showtype;
    m_bfirstdateflag = true;
    m_saveDate = std::make_shared<DateSave>();
    m_bgn_xgcbj = false;
    m_nHostType = hosttype;
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed())
        m_pClient = pCore->GetActiveClient(static_cast<uint64_t>(hosttype));
    m_zjlsbz.clear();
    m_zjlsbzdm.clear();
    m_zqbzArr.clear();
    m_strsgedinfo.clear();
    m_strsgtipinfo.clear();
    // Host type 1 starts with RMB and the others with all currencies. m_saveDate carries a copy of
    // the code, so the two are changed together here and in SelectionDidChange.
    m_nBzdm = static_cast<int32_t>(hosttype == 1 ? EBarCurrency::kRmb : EBarCurrency::kAll);
    m_saveDate->nzjlsBZ = m_nBzdm;
    if (m_sdkdelegate != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(m_sdkdelegate))
            m_custom = pHub->GetCustomSetting();
    }
    m_bQueryYhFlag = false;
    m_yhxx.clear();
    m_yhxx.reserve(10);
    const double fSize = QimSizeSet::sharedInstance().GetSize("GGBAR", "Font");
    // A missing or zero size in the skin leaves the member's earlier value in force.
    if (fSize > 0) m_fFontSize = fSize;
}

// Returns the broker code that the predicates compare. Without settings it is empty and matches no
// broker, so IsSelYhflag answers true and IsHasBzComboBx false.
std::string ETradeFuncBarView::Qsjc() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

tk::CFontDesc ETradeFuncBarView::BarFont() const {
    return tk::SystemFont(m_fFontSize);
}

bool ETradeFuncBarView::IsLscx() const {
    return m_barViewDelegate != nullptr && m_barViewDelegate->IsLscxFlag();
}

// Makes a label that acts as a button. The tag is what LabelClick later reads and reports to the
// owner, so it decides the action, whatever the text says.
tk::TRef<NSLabel> ETradeFuncBarView::MakeButton(const std::string& text, EBarClickTag nTag) {
    auto p = tk::MakeRef<NSLabel>();
    p->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
    p->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    p->setFont(BarFont());
    p->setTextAlignment(2);
    p->setText(text);
    p->SetTag(static_cast<int>(nTag));
    p->setUserInteractionEnabled(true);
    // The click runs after a delay: a bar gone by then is not called.
    tk::TWeakRef<ETradeFuncBarView> weak(this);
    p->initWithTarget(this, [weak](tk::CView* pSender) {
        if (tk::TRef<ETradeFuncBarView> bar = weak.Get()) bar->LabelClick(pSender);
    });
    AddSubview(p);
    return p;
}

tk::TRef<NSLabel> ETradeFuncBarView::MakeCaption(const std::string& text, long nAlign) {
    auto p = tk::MakeRef<NSLabel>();
    p->setBackgroundColor(tk::CColor::Clear());
    p->setTextColor(SchemeColor("GGBAR", "BtnTxtColor"));
    p->setFont(BarFont());
    p->setTextAlignment(nAlign);
    p->setText(text);
    AddSubview(p);
    return p;
}

// A caption turned into a red hint. MakeCaption has already added it to the bar, so it must not be
// added again here.
tk::TRef<NSLabel> ETradeFuncBarView::MakeHint(const std::string& text) {
    tk::TRef<NSLabel> p = MakeCaption(text, 0);
    p->setTextColor(Red());
    p->setLineBreakMode(0);
    p->bbiglabel = true;
    p->btopflag = true;
    return p;
}

tk::TRef<NSLabelEx> ETradeFuncBarView::MakeInfoLine(const std::string& text,
                                                    const tk::CColor& color) {
    auto p = tk::MakeRef<NSLabelEx>();
    p->setBackgroundColor(tk::CColor::Clear());
    p->setTextColor(color);
    p->setFont(BarFont());
    p->setText(text);
    p->setLineBreakMode(0);
    p->bbiglabel = true;
    p->btopflag = true;
    AddSubview(p);
    return p;
}

// Makes a date picker whose change calls the given member function, so one factory serves both the
// start and the end date. With bMaxToday the limit is the clock's time at the moment of creation.
tk::TRef<tk::CDatePicker> ETradeFuncBarView::MakePicker(bool bMaxToday,
                                                        void (ETradeFuncBarView::*pAction)()) {
    auto p = tk::MakeRef<tk::CDatePicker>();
    p->SetBezeled(true);
    p->SetDrawsBackground(true);
    if (bMaxToday) p->SetMaxDate(static_cast<double>(tk::CRunLoop::Main().Clock().WallSeconds()));
    // The weak reference keeps the picker, which the bar owns, from owning the bar in return; a
    // strong one would form a cycle and neither would be freed.
    tk::TWeakRef<ETradeFuncBarView> weak(this);
    p->SetAction([weak, pAction](tk::CControl*) {
        if (tk::TRef<ETradeFuncBarView> bar = weak.Get()) (bar.get()->*pAction)();
    });
    AddSubview(p);
    return p;
}

// Makes a list for which the bar is both data source and delegate. The tag tells the callbacks
// which of the three lists is meant, so it has to be one they know.
tk::TRef<tk::CComboBox> ETradeFuncBarView::MakeCombo(int nTag) {
    auto p = tk::MakeRef<tk::CComboBox>();
    p->SetTag(nTag);
    p->SetEditable(false);
    p->SetDataSource(this);
    p->SetComboDelegate(this);
    p->SetNumberOfVisibleItems(10);
    AddSubview(p);
    return p;
}

// Tells whether the history pickers stop at today. Type 207 has no limit, nor have 193 and 229 at
// BRKF: 193 at BRKF gives false, while 193 at another broker gives true.
bool ETradeFuncBarView::HasMaxDateLimit() const {
    if (showType == 207) return false;
    return !(Qsjc() == "BRKF" && In(showType, {193, 229}));
}

// Creates the top bar's controls as the show type, broker and history flag require. Those not
// needed stay null, which is why later code tests the pointers. Blocks further down change
// controls made earlier, so the order matters.
void ETradeFuncBarView::BuildTop() {
    // Label buttons.
    if (IsHasNextBut()) nextPageButton = MakeButton("", EBarClickTag::kNext);
    if (IsHasPreFirstBut()) {
        prePageButton = MakeButton("", EBarClickTag::kPrevious);
        firstPageButton = MakeButton("", EBarClickTag::kFirst);
    }
    refreshButton = MakeButton("刷新", EBarClickTag::kRefresh);
    pageInfoLabel = MakeCaption("", 2);
    if (IsHasCdBut()) chedanButton = MakeButton("撤单", EBarClickTag::kCancel);
    // The next button starts out highlighted for this type; LabelClick moves the highlight to
    // whichever page button is clicked.
    if (showType == 178 && nextPageButton)
        nextPageButton->setTextColor(SchemeColor("GGHQ4", "LabTxtColorSel"));

    // Information lines.
    const tk::CColor note = SchemeColor("TradeList", "NoteTxtColor");
    if (showType == 146) {
        const tk::CColor text = SchemeColor("GGBAR", "BtnTxtColor");
        rmbInfoLabel = MakeInfoLine("人民币: ", text);
        gbInfoLabel = MakeInfoLine("港币: ", text);
        myInfoLabel = MakeInfoLine("美元: ", text);
    } else if ((In(showType, {193, 229}) && Qsjc() != "BRKF") || showType == 232) {
        rmbInfoLabel = MakeInfoLine(" ", Red());
        myInfoLabel = MakeInfoLine("", showType == 232 ? note : Red());
    }

    // History dates.
    if (IsLscx()) {
        // Both pickers get the same limit, so the start and end dates follow one rule.
        const bool bMax = HasMaxDateLimit();
        sDate = MakePicker(bMax, &ETradeFuncBarView::sDateChange);
        eDate = MakePicker(bMax, &ETradeFuncBarView::eDateChange);
        sDateLabel = MakeCaption("起始日期:", 0);
        eDateLabel = MakeCaption("终止日期:", 0);
    }

    if (showType == 143 && IsSelYhflag()) {
        // Tag 0 is neither of the named tags, so the callbacks treat this combo box as the bank
        // list and read m_yhxx.
        bankComboBox = MakeCombo(0);
        bankComboBox->SetBackgroundColor(tk::CColor::Clear());
    }

    if (IsHasBzComboBx()) {
        // The two lists run in parallel: a name's position gives its code in m_zjlsbzdm. Position
        // and code differ, since 美元 at index 2 has code 1 and 港币 at index 3 has code 2, so a
        // change to one list must be made in the other.
        m_zjlsbz = {"所有币种", "人民币", "美元", "港币"};
        m_zjlsbzdm = {"3", "0", "1", "2"};
        zjlsBzLabel = MakeCaption("币种: ", 1);
        bzComboBox = MakeCombo(kBzComboTag);
        bzComboBox->SetStringValue("所有币种");
    }

    if (IsHasZqTipLab()) zqtiplab = MakeHint("");

    if (showType == 185) {
        // The position in this list is itself the stored flag: SelectionDidChange copies the index
        // to nzdzqbz. Reordering the texts would change what a choice means.
        m_zqbzArr = {"不自动展期", "自动展期(原期限模式)", "自动展期(自动补足模式)"};
        zqz_ckbut = tk::MakeRef<tk::CButton>();
        zqz_ckbut->SetButtonType(tk::kButtonSwitch);
        zqz_ckbut->SetState(tk::kStateOff);
        zqz_ckbut->SetTitle("展期至:");
        zqz_ckbut->SetAlignment(tk::kAlignLeft);
        zqz_ckbut->SetTextColor(SchemeColor("GGBAR", "BtnTxtColor"));
        tk::TWeakRef<ETradeFuncBarView> weak(this);
        zqz_ckbut->SetAction([weak](tk::CControl*) {
            if (tk::TRef<ETradeFuncBarView> bar = weak.Get()) bar->OnSelZqz();
        });
        AddSubview(zqz_ckbut);
        // A history bar has already made an end date picker above. It is taken out of the view
        // first, or it would stay on screen after eDate points to the new one.
        if (eDate) eDate->RemoveFromSuperview();
        eDate = MakePicker(true, &ETradeFuncBarView::eDateChange);
        // Matches the unticked check box; OnSelZqz enables the picker once the box is ticked.
        eDate->SetEnabled(false);
        zqtiplab->setText("不选择展期结束日期表示按约定合约原期限申请展期");
        zqbzCombo = MakeCombo(kZqbzComboTag);
        zqbzCombo->SetStringValue("不自动展期");
        // Keeps the stored flag in step with the text shown before the user has chosen anything.
        m_saveDate->nzdzqbz = 0;
        zqtslabl = MakeCaption("自动展期天数:", 1);
        zqtsTextCtrl = tk::MakeRef<CustonTextField>();
        zqtsTextCtrl->SetEditable(true);
        zqtsTextCtrl->SetBackgroundColor(tk::CColor::White(1));
        zqtsTextCtrl->SetDrawsBackground(true);
        zqtsTextCtrl->SetBordered(true);
        zqtsTextCtrl->SetTextColor(tk::CColor::Black());
        zqtsTextCtrl->SetTag(kZqtsFieldTag);
        // The limit concerns length alone; LabelClick still checks the range of the number. The
        // field is given the formatter's address, so the formatter is a member of the bar and not
        // a local.
        m_zqtsFormatter.maxLength = 3;
        zqtsTextCtrl->SetFormatter(&m_zqtsFormatter);
        // Day counts apply to automatic extension, so the field opens when SelectionDidChange sees
        // a choice other than the first.
        zqtsTextCtrl->SetEnabled(false);
        zqtsTextCtrl->setFocusDelegate(this);
        zqtsTextCtrl->SetDelegate(this);
        AddSubview(zqtsTextCtrl);
        zqtslabeldw = MakeCaption("天", 0);
        szzdzqbz_but = MakeButton("设置自动展期标志", EBarClickTag::kAutoExtend);
    }

    if (showType == 195) zqtiplab->setText("请双击您要指定的合约");

    // On the batch types the refresh button serves as the add button. Its tag changes along with
    // its text, so a click reports kAdd and not kRefresh.
    if (In(showType, {187, 188})) {
        zjlsBzLabel = MakeCaption("批量处理列表 ", 0);
        refreshButton->SetTag(static_cast<int>(EBarClickTag::kAdd));
        refreshButton->setText("添加 >>");
        if (showType == 187)
            zqtiplab->setText(
                "不填写展期日期表示按约定合约原期限申请展期,展期日期格式示例20200101。");
    }
    // Runs last because the combo boxes must exist by now to receive their background.
    ProcessDarkMode();
}

// Builds the file controls of the batch types 187 and 188; a bottom bar of another type stays
// empty. The refresh, next and previous members are reused for choosing a file, exporting and
// batch extension, so changeScheme recolours them without further code.
void ETradeFuncBarView::BuildBottom() {
    if (!In(showType, {187, 188})) return;
    zjlsBzLabel = MakeCaption("点击选择要导入的Excel文件: ", 0);
    refreshButton = MakeButton("选择文件", EBarClickTag::kChooseFile);
    nextPageButton = MakeButton("导出", EBarClickTag::kExport);
    prePageButton = MakeButton("批量展期", EBarClickTag::kBatchExtend);
    if (showType == 187) zqtiplab = MakeHint("EXCEL文件导入导出功能请更新至2.4及以上版本使用。");
}

// --- Predicates -----------------------------------------------------------------

bool ETradeFuncBarView::IsHasNextBut() const {
    return In(showType, {146, 151, 178, 185, 193, 195, 229, 232});
}

bool ETradeFuncBarView::IsHasCdBut() const {
    return In(showType, {7, 120, 138, 170, 200, 202, 209, 219});
}

// Types with a cancel button also get the first and previous buttons. Type 7 thus has first,
// previous and cancel but no next, type 151 has all three page buttons, and type 146 has next
// alone.
bool ETradeFuncBarView::IsHasPreFirstBut() const {
    return In(showType, {151, 178, 185, 193, 229, 232}) || IsHasCdBut();
}

// BuildTop sets the hint's text for these three types without a null test, so a type may leave
// this set only together with that code.
bool ETradeFuncBarView::IsHasZqTipLab() const {
    return In(showType, {185, 187, 195});
}

// Tells whether the currency list is shown. The five types of the first set need a history bar and
// a listed broker: 236 at BRKF passes, 60 at BRKF does not. Type 143 needs no history flag but
// must be at BRKC.
bool ETradeFuncBarView::IsHasBzComboBx() const {
    const std::string qsjc = Qsjc();
    if (In(showType, {60, 108, 142, 144, 236})) {
        if (!IsLscx()) return false;
        if (qsjc == "BRKH" || qsjc == "BRKI" || qsjc == "BRKD" || qsjc == "BRKG" || qsjc == "BRKC")
            return true;
        return qsjc == "BRKF" && showType == 236;
    }
    return showType == 143 && qsjc == "BRKC";
}

// Bank selection is on by default and switched off for five brokers, so an unknown broker code has
// it.
bool ETradeFuncBarView::IsSelYhflag() const {
    const std::string qsjc = Qsjc();
    for (const char* psz : {"BRKE", "BRKJ", "BRKH", "BRKI", "BRKB"})
        if (qsjc == psz) return false;
    return true;
}

// --- Owner-driven updates ---------------------------------------------------------

void ETradeFuncBarView::UpdateQueryInfo(bool bQuery) {
    TK_CHECK_MAIN_THREAD();
    m_bQueryFlag = bQuery;
    if (pageInfoLabel) pageInfoLabel->setText(bQuery ? "查询中..." : "");
}

// Fetches the active client again after a login and, on a type 143 bar with a bank list, decides
// whether that list must be reloaded. The client is stored before the early return, so the other
// bars get it too.
void ETradeFuncBarView::OnUserLogin() {
    TK_CHECK_MAIN_THREAD();
    QimTC50ClientInfoPtr pOld = m_pClient;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    m_pClient =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) : nullptr;
    if (showType != 143 || !IsSelYhflag() || !bankComboBox) return;
    const bool bChanged = pOld != m_pClient;
    // The same client with m_bQueryYhFlag set keeps its list and selection. A changed client, or a
    // list not yet marked as queried, goes on to the reload.
    if (!bChanged && m_bQueryYhFlag) return;
    m_yhxx.clear();
    // The selected bank goes with the list it came from, so GetYhdm returns an empty code until
    // the user picks again.
    m_pYhmx.reset();
    m_bQueryYhFlag = false;
    // A request of the earlier session no longer counts: its answer is
    // dropped as another session's.
    if (bChanged) m_bYhxxInFlight = false;
    bankComboBox->SetStringValue("");
    QueryYhxx();
}

// Reapplies colours and fonts after a change of skin. The show type decides which labels exist, so
// the loops skip null pointers.
void ETradeFuncBarView::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    SetBackgroundColor(SchemeColor("SCGridHead", "BackColor"));
    const tk::CColor back = SchemeColor("GGHQ4", "LabBackColor");
    const tk::CColor text = SchemeColor("GGHQ4", "LabTxtColor");
    for (NSLabel* p : {refreshButton.get(), chedanButton.get(), nextPageButton.get(),
                       prePageButton.get(), firstPageButton.get(), szzdzqbz_but.get()}) {
        if (p == nullptr) continue;
        p->setBackgroundColor(back);
        p->setTextColor(text);
        p->setFont(BarFont());
    }
    const tk::CColor caption = SchemeColor("GGBAR", "BtnTxtColor");
    for (NSLabel* p : {pageInfoLabel.get(), zqtslabl.get(), zqtslabeldw.get()}) {
        if (p == nullptr) continue;
        p->setTextColor(caption);
        p->setFont(BarFont());
    }
    if (zqz_ckbut) zqz_ckbut->SetTextColor(caption);
}

// Returns the selected bank's code, or an empty string if the broker has no bank selection,
// nothing is selected, or the entry has no code.
std::string ETradeFuncBarView::GetYhdm() const {
    if (IsSelYhflag() && m_pYhmx && m_pYhmx->yhdm && !m_pYhmx->yhdm->empty()) return *m_pYhmx->yhdm;
    return std::string();
}

// --- Events -----------------------------------------------------------------------

void ETradeFuncBarView::Report(EBarClickTag nTag) {
    if (m_barViewDelegate != nullptr) m_barViewDelegate->getButtonClick(nTag);
}

void ETradeFuncBarView::ShowAlert(const std::string& informative) {
    m_alerts.push_back(informative);
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage("提示", "确定", "", "", informative);
    // The modal loop still handles events, so a second alert can open inside the first. Each call
    // keeps the alert it covers: with A open, B takes the member, and when B closes A is put back.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    alert->RunModal();
    m_pShownAlert = outer;
}

// Handles a click on a label button: records the activity, checks the day count where needed,
// moves the page highlight, then reports the tag to the owner.
void ETradeFuncBarView::LabelClick(tk::CView* sender) {
    TK_CHECK_MAIN_THREAD();
    UpdateOperTime();
    if (sender == nullptr) return;
    const int nTag = sender->Tag();
    // The day count matters only when an automatic extension is chosen. With flag 0 the field is
    // not read and the click goes straight to the owner.
    if (nTag == static_cast<int>(EBarClickTag::kAutoExtend) && m_saveDate->nzdzqbz > 0) {
        const std::string text = zqtsTextCtrl ? zqtsTextCtrl->StringValue() : std::string();
        char* pEnd = nullptr;
        const long nDays = std::strtol(text.c_str(), &pEnd, 10);
        // Empty or non-numeric text converts to 0 and is refused here. A refused count is neither
        // stored nor reported, so nzdzqts keeps its earlier value.
        if (nDays < 1 || nDays > kMaxZqts) {
            // The owner may drop the bar while the alert is open, and ShowAlert writes to a member
            // after the modal loop ends. This reference keeps the bar alive until then.
            tk::TRef<ETradeFuncBarView> keep(this);
            ShowAlert("自动展期天数范围为" + std::to_string(kMaxZqts) + "的整数");
            return;
        }
        // Stored before Report below, so the owner finds the new count when it handles the click.
        m_saveDate->nzdzqts = static_cast<int32_t>(nDays);
    }
    if (showType == 178 && (sender == nextPageButton.get() || sender == prePageButton.get() ||
                            sender == firstPageButton.get())) {
        const tk::CColor sel = SchemeColor("GGHQ4", "LabTxtColorSel");
        const tk::CColor plain = SchemeColor("GGHQ4", "LabTxtColor");
        // Type 178 is in both page button predicates, so these three pointers are set whenever one
        // of them is the sender.
        for (NSLabel* p : {nextPageButton.get(), prePageButton.get(), firstPageButton.get()})
            p->setTextColor(p == sender ? sel : plain);
    }
    Report(static_cast<EBarClickTag>(nTag));
}

// Reports a refresh whatever tag the refresh button carries, and without LabelClick's record of
// user activity.
void ETradeFuncBarView::clickSXButton() {
    Report(EBarClickTag::kRefresh);
}

void ETradeFuncBarView::OnSelZqz() {
    TK_CHECK_MAIN_THREAD();
    if (eDate && zqz_ckbut) eDate->SetEnabled(zqz_ckbut->State() == tk::kStateOn);
}

int ETradeFuncBarView::NumberOfItems(tk::CComboBox* pCombo) {
    if (pCombo == nullptr) return 0;
    if (pCombo->Tag() == kBzComboTag) return static_cast<int>(m_zjlsbz.size());
    if (pCombo->Tag() == kZqbzComboTag) return static_cast<int>(m_zqbzArr.size());
    return static_cast<int>(m_yhxx.size());
}

// Returns a row's text, or an empty string for an index outside the list. A bank row joins code
// and name with two spaces, and a missing part is left blank. Entries of m_yhxx must not be null,
// since they are dereferenced.
std::string ETradeFuncBarView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    if (pCombo == nullptr || nIndex < 0) return std::string();
    const auto n = static_cast<size_t>(nIndex);
    if (pCombo->Tag() == kBzComboTag) return n < m_zjlsbz.size() ? m_zjlsbz[n] : std::string();
    if (pCombo->Tag() == kZqbzComboTag) return n < m_zqbzArr.size() ? m_zqbzArr[n] : std::string();
    if (n >= m_yhxx.size()) return std::string();
    const Yhxxmx& yh = *m_yhxx[n];
    return yh.yhdm.value_or("") + "  " + yh.yhmc.value_or("");
}

void ETradeFuncBarView::SelectionDidChange(tk::CComboBox* pCombo) {
    TK_CHECK_MAIN_THREAD();
    UpdateOperTime();
    if (pCombo == nullptr) return;
    const int nIndex = pCombo->IndexOfSelectedItem();
    if (pCombo->Tag() == kBzComboTag) {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_zjlsbzdm.size()) return;
        // The index is translated through the code list: choosing 美元 at index 2 reads "1", so
        // m_nBzdm and nzjlsBZ both become 1.
        m_nBzdm = std::atoi(m_zjlsbzdm[static_cast<size_t>(nIndex)].c_str());
        m_saveDate->nzjlsBZ = m_nBzdm;
        // At BRKD a new currency triggers a refresh at once; at other brokers the choice is just
        // stored.
        if (Qsjc() == "BRKD") clickSXButton();
    } else if (pCombo->Tag() == kZqbzComboTag) {
        m_saveDate->nzdzqbz = nIndex;
        if (zqtsTextCtrl) zqtsTextCtrl->SetEnabled(nIndex != 0);
    } else {
        // An index outside the list clears the selected bank, and the refresh is reported in that
        // case as well, so the owner sees an empty code from GetYhdm.
        m_pYhmx = nIndex >= 0 && static_cast<size_t>(nIndex) < m_yhxx.size()
                      ? m_yhxx[static_cast<size_t>(nIndex)]
                      : nullptr;
        Report(EBarClickTag::kRefresh);
    }
}

void ETradeFuncBarView::ControlTextDidChange(tk::CTextField*) {
    // Typing counts as user activity, just as clicks and selections do.
    UpdateOperTime();
}

void ETradeFuncBarView::darkModeChanged(const tk::CNotification&) {
    ProcessDarkMode();
}

// Sets the combo box backgrounds for the current appearance, both at the end of BuildTop and at
// each change notice. SetLayer skips a combo box the bar does not have.
void ETradeFuncBarView::ProcessDarkMode() {
    TK_CHECK_MAIN_THREAD();
    // The toolkit's appearance decides alone (the system version is past
    // the first dark one).
    const tk::CColor back =
        tk::IsDarkAppearance() ? tk::CColor::White(kGreyLevel) : tk::CColor::Clear();
    SetLayer(bankComboBox.get(), back);
    SetLayer(bzComboBox.get(), back);
}

tk::CTextStyle ETradeFuncBarView::getAttributes(const std::string& /*fontName*/, double fFontSize,
                                                const tk::CColor& color, int32_t nAlign) {
    return ParseRecv::getAttributes(fFontSize, color, nAlign);
}

// --- Dates --------------------------------------------------------------------------

double ETradeFuncBarView::DayMoment(int32_t k) {
    // Takes today from the run loop's clock, the same one MakePicker uses for its limit, then
    // moves by k calendar days: 0 is today and -1 yesterday.
    const auto now = static_cast<time_t>(tk::CRunLoop::Main().Clock().WallSeconds());
    const int nDate = clibDateAddDays(clibTimeToDate(now), k);
    // Local noon: the same calendar day whatever the zone's offset changes.
    return static_cast<double>(clibDateTimeToTime(nDate, 120000));
}

// The reverse of DayMoment: a moment at noon gives back its own calendar day, and fractions of a
// second are dropped.
int32_t ETradeFuncBarView::DateOfMoment(double fSeconds) {
    return clibTimeToDate(static_cast<time_t>(fSeconds));
}
