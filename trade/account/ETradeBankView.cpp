// The bank transfer form: construction, layout of the kinds, combo boxes,
// input, checks, the bank requests and their answers, the balance polls.
#include "trade/account/ETradeBankView.h"

#include <charconv>
#include <cstdlib>
#include <initializer_list>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Alloc.h"
#include "base/clib/LogFile.h"
#include "base/coll/OneOf.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "trade/account/AccountPageShared.h"
#include "trade/account/HanMoney.h"
#include "trade/core/JySecretText.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/query/ETradeFuncBarView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

using namespace account_page;

namespace {

using wtanswer::ParamText;
using wtanswer::ReadInt;

// Captions end where the inputs begin, 30 + 70 = 100, and the inputs end at 400. The numerals at
// 410 and the button's right end at 330 + 70 are set to match, so these measures change together.
constexpr double kValueFontSize = 15;
constexpr double kCaptionX = 30, kCaptionW = 70;
constexpr double kInputX = 100, kInputW = 300;
// Both the place in m_money and the currency code of a bank entry, as the two are used for one
// another.
constexpr int kUsdIndex = 1;
constexpr const char* kRmb = "人民币";

// The centre's "\r\n" written as four characters becomes a line break.
std::string WithBreaks(std::string text) {
    // The search goes on one character behind the match, which is just past the "\r" put in its
    // place. Text of the form a, the four characters, b shrinks from six characters to three.
    for (size_t pos = text.find("\\r\\n"); pos != std::string::npos;
         pos = text.find("\\r\\n", pos + 1))
        text.replace(pos, 4, "\r");
    return text;
}

// This text is also the key by which GetYhxxFromYhmc finds the entry again from the combo box, so
// the list, the box and the look-up must go on using this one function. A missing code or name
// counts as empty.
std::string EntryText(const Yhxxmx& e) {
    return e.yhdm.value_or("") + "  " + e.yhmc.value_or("");
}

}  // namespace

// Any value other than 0, 1 and 2, negative ones included, asks for both passwords.
EBankPwRule BankPwRule(int32_t nFlag) {
    if (nFlag == 0) return EBankPwRule::kNone;
    if (nFlag == 1) return EBankPwRule::kFund;
    if (nFlag == 2) return EBankPwRule::kBank;
    return EBankPwRule::kBoth;
}

ETradeBankView::ETradeBankView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk, int32_t hostype)
    : tk::CView(frame), m_sdkdelegate(sdk), m_nHostType(hostype), viewRect(frame) {
    TK_CHECK_MAIN_THREAD();
    Build();
    // The observer captures a plain this, so the destructor has to take it out before the form is
    // gone.
    tk::CNotificationCenter::Default().AddObserver(
        this, tk::kAppearanceChangedNotification, nullptr,
        [this](const tk::CNotification& n) { darkModeChanged(n); });
}

// Besides the observer this drops the calls Later has queued under this form, such as a pending
// balance poll.
ETradeBankView::~ETradeBankView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
}

// Empty when there are no custom settings. The comparisons with broker codes then fail and the
// form takes the general branch in each place.
std::string ETradeBankView::Qsjc() const {
    return m_custom ? m_custom->m_qsjc() : std::string();
}

// Creates the subviews once; placing them is left to dealOutLook. The order at the top matters:
// the custom settings come first, because the three flags below are worked out from Qsjc(), and
// m_bCredit later decides whether the credit panel is built.
void ETradeBankView::Build() {
    SetBackgroundColor(SchemeColor("SCGrid", "BackColor"));
    if (m_sdkdelegate != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(m_sdkdelegate))
            m_custom = pHub->GetCustomSetting();
    }
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed())
        m_pClient = pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType));
    m_bSelBz = IsSelBzFlag();
    m_bZdkz = IsZdkzFlag();
    m_bCredit = m_nHostType == 1 && Qsjc() == "BRKF";
    // The order is fixed: the place in this list is the currency code that goes into field 132 and
    // that is compared with nbz in the bank entries.
    m_money = {kRmb, "美元", "港币"};
    // Index 0 is the transfer in, and SelectionDidChange and dealOutLook rely on that order.
    m_zzfx = {"银行转证券(转入)", "证券转银行(转出)"};

    const tk::CColor text = SchemeColor("GGBAR", "BtnTxtColor");
    auto caption = [&](const std::string& s, double fSize) {
        auto p = tk::MakeRef<NSLabel>();
        p->setFont(tk::SystemFont(fSize));
        p->setTextColor(text);
        p->setBackgroundColor(tk::CColor::Clear());
        p->setText(s);
        AddSubview(p);
        return p;
    };
    zzfsLabel = caption("转账方式:", kCaptionFontSize);
    xzyhLabel = caption("选择银行:", kCaptionFontSize);
    zjmmLabel = caption("资金密码:", kCaptionFontSize);
    yhmmLabel = caption("银行密码:", kCaptionFontSize);
    zzjeLabel = caption("转账金额:", kCaptionFontSize);
    xzbzLabel = caption("选择币种:", kCaptionFontSize);
    yhyeLabel = caption("银行余额:", kCaptionFontSize);
    zdkzLabel = caption("最大可转:", kCaptionFontSize);
    zdkzLabel->SetHidden(true);
    zdkzValueLabel = caption("", kValueFontSize);
    zdkzValueLabel->SetBorderColor1(tk::CColor::White(0.5), 1);
    zdkzValueLabel->SetHidden(true);

    // The form is data source and delegate of the three boxes and tells them apart by their
    // pointers. The box with the two directions keeps its default number of visible rows.
    auto combo = [&](int nTag) {
        auto p = tk::MakeRef<tk::CComboBox>();
        p->SetTag(nTag);
        p->SetEditable(false);
        p->SetDataSource(this);
        p->SetComboDelegate(this);
        if (nTag != kZzfsTag) p->SetNumberOfVisibleItems(10);
        AddSubview(p);
        return p;
    };
    zzfsComboBox = combo(kZzfsTag);
    xzyhComboBox = combo(kXzyhTag);
    xzbzComboBox = combo(kXzbzTag);

    // The tag tells getEnter which field the Enter key was pressed in.
    auto input = [&](tk::CTextField* p, int nTag) {
        p->SetTag(nTag);
        p->SetEditable(true);
        p->SetBordered(true);
        p->SetDrawsBackground(true);
        p->SetBackgroundColor(tk::CColor::White(1));
        p->SetTextColor(tk::CColor::Black());
        p->SetDelegate(this);
        AddSubview(p);
    };
    zjmmText = tk::MakeRef<CustomSecureTextField>();
    input(zjmmText.get(), kZjmmTag);
    zjmmText->setFocusDelegate(this);
    yhmmText = tk::MakeRef<CustomSecureTextField>();
    input(yhmmText.get(), kYhmmTag);
    yhmmText->setFocusDelegate(this);
    zzjeText = tk::MakeRef<CustonTextField>();
    input(zzjeText.get(), kZzjeTag);
    zzjeText->setFocusDelegate(this);
    // The form owns the formatter and the field is handed a plain pointer, so a new formatter must
    // be set on the field before the old one is let go, as SelectionDidChange does.
    m_pAmountFormatter = std::make_unique<customTextFieldFormatter>();
    m_pAmountFormatter->showDot = true;
    m_pAmountFormatter->ndotnum = 2;
    zzjeText->SetFormatter(m_pAmountFormatter.get());

    zzjehzText = tk::MakeRef<tk::CTextField>();
    zzjehzText->SetEditable(false);
    zzjehzText->SetBordered(false);
    zzjehzText->SetDrawsBackground(false);
    zzjehzText->SetTextColor(text);
    AddSubview(zzjehzText);
    yhyeText = caption("", kValueFontSize);
    yhyeText->SetBorderColor1(tk::CColor::White(0.5), 1);

    // Makes a label that acts as a button. The handler holds the form weakly and takes a full
    // reference for the length of the call, so a form released meanwhile is skipped and one that
    // is running stays alive until its method returns.
    auto button = [&](const std::string& s, tk::CView* pParent, void (ETradeBankView::*fn)()) {
        auto p = tk::MakeRef<NSLabel>();
        p->setText(s);
        p->setTextAlignment(2);
        p->setFont(tk::SystemFont(kValueFontSize));
        p->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
        p->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
        p->setUserInteractionEnabled(true);
        tk::TWeakRef<ETradeBankView> weak(this);
        p->initWithTarget(this, [weak, fn](tk::CView*) {
            if (tk::TRef<ETradeBankView> form = weak.Get()) ((*form).*fn)();
        });
        pParent->AddSubview(p);
        return p;
    };
    doneButton = button("转账", this, &ETradeBankView::doneButtonClick);
    m_yhyeWaitLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, 200, 150));
    m_yhyeWaitLabel->setTextAlignment(2);
    m_yhyeWaitLabel->setFont(tk::SystemFont(kCaptionFontSize));
    m_yhyeWaitLabel->setBackgroundColor(tk::CColor::White(0.9));
    m_yhyeWaitLabel->setTextColor(tk::CColor::Black());
    m_yhyeWaitLabel->SetHidden(true);
    AddSubview(m_yhyeWaitLabel);
    // The cancel button is a child of the wait box, so its place is relative to the box and it
    // appears and vanishes with it. 88 + 75 / 2 is about the middle of the width of 250 the box
    // gets when polling starts.
    cancelButton = button("取 消", m_yhyeWaitLabel.get(), &ETradeBankView::OnCancelYecx);
    cancelButton->SetFrame(tk::CRect(88, 80, 75, 25));
    if (m_bCredit) BuildCreditPanel();
    // Comes last because it colours the combo boxes, which must exist by then.
    ProcessDarkMode();
}

// Runs only for a credit form. In other forms these labels stay null, which is why the layout, the
// answers and the colour change test m_bCredit before they touch them.
void ETradeBankView::BuildCreditPanel() {
    const tk::CColor text = SchemeColor("GGBAR", "BtnTxtColor");
    auto make = [&](const std::string& s, double fSize) {
        auto p = tk::MakeRef<NSLabelEx>();
        p->setBackgroundColor(tk::CColor::Clear());
        p->setTextColor(text);
        p->setTextAlignment(2);
        p->setFont(tk::SystemFont(fSize));
        p->setText(s);
        AddSubview(p);
        return p;
    };
    constexpr double kFigureFontSize = 28;
    m_wcdbblLabel = make("维持担保比例:", kCaptionFontSize);
    m_kqzjLabel = make("可取资金(元):", kCaptionFontSize);
    m_kyzjLabel = make("可用资金(元):", kCaptionFontSize);
    m_bzjkyLabel = make("保证金可用余额(元):", kCaptionFontSize);
    m_wcdbblValue = make("", kFigureFontSize);
    m_kqzjValue = make("", kFigureFontSize);
    m_kyzjValue = make("", kFigureFontSize);
    m_bzjkyValue = make("", kFigureFontSize);
    // A size of zero or less from the skin falls back to the caption size.
    const double fBarSize = QimSizeSet::sharedInstance().GetSize("GGBAR", "Font");
    m_reflabel = make("刷新", fBarSize > 0 ? fBarSize : kCaptionFontSize);
    m_reflabel->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
    m_reflabel->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    m_reflabel->SetTag(5);
    m_reflabel->setUserInteractionEnabled(true);
    tk::TWeakRef<ETradeBankView> weak(this);
    m_reflabel->initWithTarget(this, [weak](tk::CView*) {
        if (tk::TRef<ETradeBankView> form = weak.Get()) form->QueryOtherZjInfo();
    });
}

void ETradeBankView::LayOutCreditPanel(double W, double H) {
    // Four equal columns with 30 free at either side: a width of 860 gives columns of 200 at 30,
    // 230, 430 and 630.
    const double C = (W - 60) / 4;
    NSLabelEx* figures[] = {m_wcdbblValue.get(), m_kqzjValue.get(), m_kyzjValue.get(),
                            m_bzjkyValue.get()};
    NSLabelEx* captions[] = {m_wcdbblLabel.get(), m_kqzjLabel.get(), m_kyzjLabel.get(),
                             m_bzjkyLabel.get()};
    for (int i = 0; i < 4; ++i) {
        Place(figures[i], 30 + i * C, H - 65, C, 50);
        Place(captions[i], 30 + i * C, H - 77.5, C, kRowH);
    }
    // Shares the height and left end of the first caption. That caption's text is centred in its
    // column, so the label sits beside it.
    Place(m_reflabel.get(), 30, H - 77.5, 40, kRowH);
}

// --- Layout ------------------------------------------------------------------------

void ETradeBankView::Place(tk::CView* p, double x, double y, double w, double h) {
    p->SetFrame(tk::CRect(x, y, w, h));
}

// Takes a view out of sight by an empty frame instead of the hidden mark, so a later Place is
// enough to bring it back. The two views of the maximum amount use both, and need SetHidden(false)
// as well.
void ETradeBankView::Hide(tk::CView* p) {
    p->SetFrame(tk::CRect());
}

// Places one row and moves y to the next one below. The y axis points up, so going down means
// subtracting; a view that shares the row must be placed before this call.
void ETradeBankView::PlaceRow(NSLabel* pCaption, tk::CView* pInput, double& y) {
    Place(pCaption, kCaptionX, y, kCaptionW, kRowH);
    Place(pInput, kInputX, y, kInputW, kRowH);
    y -= kRowH;
}

// The bank entry carries one flag for each kind: transfer in, transfer out and balance. With no
// entry chosen no password is asked for, and doYzzz stops such a form by its own look-up.
EBankPwRule ETradeBankView::CurrentRule() const {
    if (!m_pYhmx) return EBankPwRule::kNone;
    if (nzztype == EBankKind::kIn) return BankPwRule(m_pYhmx->nzrmmflag);
    if (nzztype == EBankKind::kOut) return BankPwRule(m_pYhmx->nzcmmflag);
    return BankPwRule(m_pYhmx->nyemmflag);
}

// Shows just the password rows the rule needs and puts the cursor in the first of them. With no
// password y stays where it is, so the next row moves up, and the cursor goes to pAfter. With
// both, the fund password comes first, in the order getEnter follows.
void ETradeBankView::LayOutPasswordRows(EBankPwRule rule, tk::CView* pAfter, double& y) {
    switch (rule) {
        case EBankPwRule::kNone:
            for (tk::CView* p : std::initializer_list<tk::CView*>{zjmmLabel.get(), zjmmText.get(),
                                                                  yhmmLabel.get(), yhmmText.get()})
                Hide(p);
            Focus(pAfter);
            break;
        case EBankPwRule::kFund:
            Hide(yhmmLabel.get());
            Hide(yhmmText.get());
            PlaceRow(zjmmLabel.get(), zjmmText.get(), y);
            Focus(zjmmText.get());
            break;
        case EBankPwRule::kBank:
            Hide(zjmmLabel.get());
            Hide(zjmmText.get());
            PlaceRow(yhmmLabel.get(), yhmmText.get(), y);
            Focus(yhmmText.get());
            break;
        case EBankPwRule::kBoth:
            PlaceRow(zjmmLabel.get(), zjmmText.get(), y);
            Focus(zjmmText.get());
            PlaceRow(yhmmLabel.get(), yhmmText.get(), y);
            break;
    }
}

void ETradeBankView::LayOutCurrencyRow(double& y) {
    if (!m_bSelBz) {
        Hide(xzbzLabel.get());
        Hide(xzbzComboBox.get());
        return;
    }
    PlaceRow(xzbzLabel.get(), xzbzComboBox.get(), y);
    // The code is checked before it is used as an index; outside 0 to 2 the box shows the first
    // currency. Writing the entry's currency into the box matters because GetYhxxFromYhmc reads it
    // back when a request is made.
    const bool bKnown = m_pYhmx && m_pYhmx->nbz >= 0 && m_pYhmx->nbz < 3;
    xzbzComboBox->SetStringValue(bKnown ? m_money[static_cast<size_t>(m_pYhmx->nbz)] : kRmb);
}

// Lays the form out from the top for the current kind, bank entry and broker. It runs again after
// each change of one of these and after a new frame, and each pass empties the typed passwords and
// the amount. The rows share the running y, so their order in the code is their order on the
// screen.
void ETradeBankView::dealOutLook() {
    const double W = viewRect.size.width;
    const double H = viewRect.size.height;
    // The credit panel takes another 100 at the top. With a height of 500 the first row lies at
    // 500 - 15 - 25 = 460, or at 360 with the panel.
    const double T = m_bCredit ? 125 : 25;
    if (m_bCredit) LayOutCreditPanel(W, H);
    // The maximum is put away on each pass and shown again below only for a transfer out, so a
    // figure from an earlier choice does not stay on the screen.
    Hide(zdkzLabel.get());
    Hide(zdkzValueLabel.get());
    zdkzLabel->SetHidden(true);
    zdkzValueLabel->SetHidden(true);
    zdkzValueLabel->setText("");
    // Single precision, as the rows have always been placed.
    auto y = static_cast<double>(static_cast<float>(H - 15 - T));
    const bool bTransfer = nzztype == EBankKind::kIn || nzztype == EBankKind::kOut;
    // For other kinds the bank rows stay as they were; only the credit panel and the maximum have
    // been dealt with.
    if (!bTransfer && nzztype != EBankKind::kBalance) return;
    if (bTransfer) {
        PlaceRow(zzfsLabel.get(), zzfsComboBox.get(), y);
        zzfsComboBox->SetStringValue(m_zzfx[nzztype == EBankKind::kIn ? 0 : 1]);
    } else {
        Hide(zzfsLabel.get());
        Hide(zzfsComboBox.get());
    }
    PlaceRow(xzyhLabel.get(), xzyhComboBox.get(), y);
    if (m_pYhmx && m_pYhmx->yhdm && m_pYhmx->yhmc)
        xzyhComboBox->SetStringValue(EntryText(*m_pYhmx));
    zjmmText->SetStringValue("");
    yhmmText->SetStringValue("");
    zzjeText->SetStringValue("");
    zzjehzText->SetStringValue("");
    LayOutPasswordRows(CurrentRule(),
                       bTransfer ? static_cast<tk::CView*>(zzjeText.get())
                                 : static_cast<tk::CView*>(doneButton.get()),
                       y);
    LayOutCurrencyRow(y);
    if (bTransfer) {
        if (nzztype == EBankKind::kOut && m_bZdkz) {
            Place(zdkzLabel.get(), kCaptionX, y, kCaptionW, kRowH);
            Place(zdkzValueLabel.get(), kInputX, y, kInputW, kRowH);
            zdkzLabel->SetHidden(false);
            zdkzValueLabel->SetHidden(false);
            // Four more than a row height, which leaves a gap under the bordered value.
            y -= 29;
        }
        Hide(yhyeLabel.get());
        Hide(yhyeText.get());
        // Placed before PlaceRow, which moves y on: the numerals stand in the amount's row, 10 to
        // the right of the field's end at 400.
        Place(zzjehzText.get(), 410, y, 600, kRowH);
        PlaceRow(zzjeLabel.get(), zzjeText.get(), y);
        doneButton->setText("转 账");
    } else {
        Hide(zzjeLabel.get());
        Hide(zzjeText.get());
        Hide(zzjehzText.get());
        if (Qsjc() == "BRKD") {
            // The balance comes in a message: its row stays empty.
            Hide(yhyeLabel.get());
            Hide(yhyeText.get());
            y -= kRowH;
        } else {
            PlaceRow(yhyeLabel.get(), yhyeText.get(), y);
        }
        doneButton->setText("查 询");
    }
    // Under the last row, clear of its field's right end.
    Place(doneButton.get(), 330, y - 5, 70, kRowH);
}

// viewRect has to be updated before dealOutLook, which takes its width and height from there and
// not from the view's frame.
void ETradeBankView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    viewRect = frame;
    dealOutLook();
}

// Does nothing while the active client is the same object as before. For another one the bank list
// and the chosen entry belong to the old account, so they are dropped before new ones are asked
// for. m_bQueryYh goes back to false, so viewDidAppear asks again if no list has come by then.
void ETradeBankView::OnUserLogin() {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimTC50ClientInfoPtr active =
        pCore != nullptr ? pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) : nullptr;
    if (active == m_pClient) return;
    m_pClient = active;
    m_yhxx.clear();
    m_pYhmx.reset();
    m_bQueryYh = false;
    QueryYhxx();
    QueryOtherZjInfo();
}

// Frees controls that a request from before may have left disabled. The bank list is asked for
// until one has been read, the credit figures on each appearance.
void ETradeBankView::viewDidAppear() {
    stopanimate();
    if (!m_bQueryYh) QueryYhxx();
    QueryOtherZjInfo();
}

bool ETradeBankView::IsSelBzFlag() const {
    return IsOneOf(
        Qsjc(), {"BRKB", "BRKC", "BRKK", "BRKH", "BRKI", "BRKD", "BRKO", "BRKG", "BRKN", "BRKA"});
}

bool ETradeBankView::IsZdkzFlag() const {
    return Qsjc() == "BRKA";
}

// The old figures are emptied first, so if a request fails or its answer is refused the field
// stays blank instead of showing an outdated sum.
void ETradeBankView::QueryOtherZjInfo() {
    if (!m_bCredit) return;
    for (NSLabelEx* p :
         {m_wcdbblValue.get(), m_kqzjValue.get(), m_kyzjValue.get(), m_bzjkyValue.get()})
        p->setText("");
    QueryWcdbbl();
    QueryZjxx();
}

bool ETradeBankView::QueryWcdbbl() {
    if (!IsCurClient()) return false;
    const auto nSession = static_cast<uint64_t>(m_pClient->sessionid);
    // Installed() needs no null test here, since IsCurClient() is true only with an installed core
    // and a client.
    std::unique_ptr<IXCommon> ix = QimJyCoreV2::Installed()->Create5XCommon(nSession, m_nHostType);
    if (!ix) return false;
    ix->SetItemValue2(113, std::string("1"), 0);
    // The feature number is written only when one is set; an empty one leaves field 362 out of the
    // request.
    const std::string feature = FeatureIdOfKind();
    if (!feature.empty()) ix->SetItemValue2(362, feature, 0);
    return Send(3218, EBankRequest::kWcdbbl, std::move(ix), &ETradeBankView::OnWcDbblRecv);
}

bool ETradeBankView::QueryZjxx() {
    if (!IsCurClient()) return false;
    const auto nSession = static_cast<uint64_t>(m_pClient->sessionid);
    std::unique_ptr<IXCommon> ix = QimJyCoreV2::Installed()->Create5XCommon(nSession, m_nHostType);
    if (!ix) return false;
    if (Qsjc() == "BRKC") ix->SetItemValue2(113, std::string("2"), 0);
    ix->SetItemValue2(1228, std::string("2"), 0);  // host type 1 with BRKF
    return Send(104, EBankRequest::kZjxx, std::move(ix), &ETradeBankView::OnZjYeRecv);
}

// The checks the two credit answers share. It returns the parsed answer only if it carries the
// expected INDEX, belongs to a session of the client shown now, and reports success; otherwise
// null, and the receiver leaves the labels empty. The busy state ends in each case, before the
// checks can return.
std::unique_ptr<ParseRecv> ETradeBankView::CreditAnswer(EBankRequest nIndex,
                                                        platform::CValue* pAnswer,
                                                        platform::CValue* pOption) {
    int64_t nIndexRead = 0, nSession = 0;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // The order counts: the session number must have been read, and the core and the client must
    // exist, before GetClientInfo is asked. Clients are compared as objects, so another login
    // counts as foreign even if its data look alike.
    const bool bOwn = ReadInt(ParamText(pOption, "INDEX"), &nIndexRead) &&
                      nIndexRead == static_cast<int64_t>(nIndex) &&
                      ReadInt(ParamText(pOption, "SESSIONID"), &nSession) && pCore != nullptr &&
                      m_pClient &&
                      pCore->GetClientInfo(static_cast<uint64_t>(nSession)) == m_pClient;
    stopanimate();
    if (!bOwn) return nullptr;
    auto parsed = std::make_unique<ParseRecv>();
    parsed->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (parsed->IsTimeOut() || !parsed->bsucflag) return nullptr;
    return parsed;
}

void ETradeBankView::OnZjYeRecv(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    std::unique_ptr<ParseRecv> parsed = CreditAnswer(EBankRequest::kZjxx, pAnswer, pOption);
    if (!parsed || !m_bCredit) return;
    m_kqzjValue->setText(parsed->getFieldData(0, 302));
    m_kyzjValue->setText(parsed->getFieldData(0, 301));
}

void ETradeBankView::OnWcDbblRecv(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    std::unique_ptr<ParseRecv> parsed = CreditAnswer(EBankRequest::kWcdbbl, pAnswer, pOption);
    if (!parsed || !m_bCredit) return;
    m_wcdbblValue->setText(parsed->getFieldData(0, 1172));
    m_bzjkyValue->setText(parsed->getFieldData(0, 1173));
}

// --- Look-ups ---------------------------------------------------------------------

int32_t ETradeBankView::GetBzIndex(const std::string& name) const {
    for (size_t i = 0; i < m_money.size(); ++i)
        if (m_money[i] == name) return static_cast<int32_t>(i);
    return 0;
}

int32_t ETradeBankView::GetZzfxIndex(const std::string& name) const {
    for (size_t i = 0; i < m_zzfx.size(); ++i)
        if (m_zzfx[i] == name) return static_cast<int32_t>(i);
    return 0;
}

// Gives the unit to print behind an amount, so "港币" becomes "港元". A name it does not know comes
// back unchanged.
std::string ETradeBankView::GetBzDesc(const std::string& name) {
    if (name == kRmb) return "元";
    if (name == "美元") return "美元";
    if (name == "港币") return "港元";
    return name;
}

// Finds the bank entry for the text in the box. With a currency row, text and currency must both
// match. Without one the lowest currency code wins: if a bank is listed first with code 1 and
// later with code 0, the entry with 0 is returned. Null means there is no match, and each caller
// has to test for it.
std::shared_ptr<Yhxxmx> ETradeBankView::GetYhxxFromYhmc(const std::string& text) const {
    if (m_bSelBz) {
        const int32_t nWanted = GetBzIndex(xzbzComboBox->StringValue());
        for (const auto& e : m_yhxx)
            if (EntryText(*e) == text && e->nbz == nWanted) return e;
        return nullptr;
    }
    for (int32_t nBz = 0; nBz < 3; ++nBz)
        for (const auto& e : m_yhxx)
            if (EntryText(*e) == text && e->nbz == nBz) return e;
    return nullptr;
}

// The currency to send: from the box if there is one, otherwise from the bank entry found by its
// text, or 0 if there is none.
int32_t ETradeBankView::CurrencyIndex() const {
    if (m_bSelBz) return GetBzIndex(xzbzComboBox->StringValue());
    std::shared_ptr<Yhxxmx> e = GetYhxxFromYhmc(xzyhComboBox->StringValue());
    return e ? e->nbz : 0;
}

// --- Events -------------------------------------------------------------------------

int ETradeBankView::NumberOfItems(tk::CComboBox* pCombo) {
    if (pCombo == zzfsComboBox.get()) return static_cast<int>(m_zzfx.size());
    if (pCombo == xzyhComboBox.get()) return static_cast<int>(m_yhxx.size());
    if (pCombo == xzbzComboBox.get()) return static_cast<int>(m_money.size());
    return 0;
}

std::string ETradeBankView::ObjectValueForItem(tk::CComboBox* pCombo, int nIndex) {
    // A combo box with nothing selected reports -1, which must not reach the cast to an unsigned
    // index.
    if (nIndex < 0) return "";
    const auto i = static_cast<size_t>(nIndex);
    if (pCombo == zzfsComboBox.get() && i < m_zzfx.size()) return m_zzfx[i];
    if (pCombo == xzyhComboBox.get() && i < m_yhxx.size()) return EntryText(*m_yhxx[i]);
    if (pCombo == xzbzComboBox.get() && i < m_money.size()) return m_money[i];
    return "";
}

// Reacts to the three boxes. What was typed is cleared first, since passwords and an amount
// entered for one choice must not go out with another. A new direction or bank changes which rows
// are needed and so lays the form out again; a new currency changes only the decimals and the
// maximum.
void ETradeBankView::SelectionDidChange(tk::CComboBox* pCombo) {
    UpdateOperTime();
    cleanscreen();
    const int nIndex = pCombo != nullptr ? pCombo->IndexOfSelectedItem() : -1;
    const bool bZdkz = m_bZdkz;  // the maximum is asked for in kind 11 only
    if (pCombo == zzfsComboBox.get()) {
        // Only index 0 means a transfer in; any other, -1 included, is taken as a transfer out.
        nzztype = nIndex == 0 ? EBankKind::kIn : EBankKind::kOut;
        dealOutLook();
        // Comes after dealOutLook, which empties the value the answer will fill.
        if (bZdkz && nzztype == EBankKind::kOut) QueryZdkz();
    } else if (pCombo == xzyhComboBox.get()) {
        // An index outside the list keeps the entry chosen before.
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < m_yhxx.size())
            m_pYhmx = m_yhxx[static_cast<size_t>(nIndex)];
        if (m_pYhmx) {
            dealOutLook();
            if (bZdkz && nzztype == EBankKind::kOut) QueryZdkz();
        }
    } else if (pCombo == xzbzComboBox.get()) {
        // Three decimals for US dollars, two otherwise.
        auto p = std::make_unique<customTextFieldFormatter>();
        p->showDot = true;
        p->ndotnum = nIndex == kUsdIndex ? 3 : 2;
        // The field gets the new formatter before the move below destroys the old one. The other
        // way round it would hold a dangling pointer in between.
        zzjeText->SetFormatter(p.get());
        m_pAmountFormatter = std::move(p);
        if (m_bZdkz && nzztype == EBankKind::kOut) {
            zdkzValueLabel->setText("");
            QueryZdkz();
        }
    }
}

// Keeps the amount in Chinese numerals up to date while it is typed. With an empty amount only the
// unit is left, and the unit is empty too if no bank entry matches. The password fields only
// restart the idle clock.
void ETradeBankView::ControlTextDidChange(tk::CTextField* pField) {
    UpdateOperTime();
    if (pField != zzjeText.get()) return;
    std::shared_ptr<Yhxxmx> e = GetYhxxFromYhmc(xzyhComboBox->StringValue());
    const std::string unit = e ? GetBzDesc(e->GetBzStr()) : std::string();
    const std::string amount = zzjeText->StringValue();
    if (amount.empty()) {
        zzjehzText->SetStringValue(unit);
        return;
    }
    // The numerals read the digits the field admits: three decimals for US
    // dollars, so 1.005 is not shown as a whole dollar.
    const char* pszFormat = CurrencyIndex() == kUsdIndex ? "%.3f" : "%.2f";
    zzjehzText->SetStringValue(
        unit + " " +
        GetHanMoney(std::strtod(amount.c_str(), nullptr), pszFormat, true, CurrencyIndex()));
}

// Enter walks through the form in the order of the rows: from the fund password to the bank
// password if the rule asks for it, then to the amount, and from the amount to the button. A
// balance query has no amount, so there the last password presses the button.
void ETradeBankView::getEnter(int nTag) {
    const bool bTransfer = nzztype == EBankKind::kIn || nzztype == EBankKind::kOut;
    const bool bBalance = nzztype == EBankKind::kBalance;
    auto press = [this] {
        Focus(doneButton.get());
        doneButtonClick();
    };
    if (nTag == kZzjeTag) {
        press();
    } else if (nTag == kYhmmTag) {
        if (bTransfer) Focus(zzjeText.get());
        if (bBalance) press();
    } else if (nTag == kZjmmTag) {
        const EBankPwRule rule = CurrentRule();
        const bool bBankNext = rule == EBankPwRule::kBank || rule == EBankPwRule::kBoth;
        if (bTransfer) Focus(bBankNext ? static_cast<tk::CView*>(yhmmText.get()) : zzjeText.get());
        if (bBalance) {
            if (bBankNext) {
                Focus(yhmmText.get());
            } else {
                press();
            }
        }
    }
}

void ETradeBankView::doneButtonClick() {
    TK_CHECK_MAIN_THREAD();
    UpdateOperTime();
    if (IsCanQueryOther()) doYzzz();
}

// --- Checks --------------------------------------------------------------------------

void ETradeBankView::doYzzz() {
    // A currency with no entry is told apart from an unknown bank: the first message appears only
    // if there is a list and the form has a currency row.
    std::shared_ptr<Yhxxmx> e = GetYhxxFromYhmc(xzyhComboBox->StringValue());
    if (!e) {
        ShowAlert(!m_yhxx.empty() && m_bSelBz ? "没有对应币种的银行信息" : "没有对应的银行信息",
                  EBankAlertTag::kFocusBank);
        return;
    }
    const EBankPwRule rule = CurrentRule();
    // True for the bank password alone and for both. The test further down does the same for the
    // fund password, so with both rules open the bank password is reported first.
    if (rule != EBankPwRule::kNone && rule != EBankPwRule::kFund &&
        yhmmText->StringValue().empty()) {
        ShowAlert("请输入银行密码", EBankAlertTag::kFocusBankPw);
        return;
    }
    if (rule != EBankPwRule::kNone && rule != EBankPwRule::kBank &&
        zjmmText->StringValue().empty()) {
        ShowAlert("请输入资金密码", EBankAlertTag::kFocusFundPw);
        return;
    }
    // The next step runs from the run loop, after the button's handler has returned, so a modal
    // alert there does not open inside the click.
    Later(0, [](ETradeBankView& f) { f.doYzzz1(); });
}

void ETradeBankView::doYzzz1() {
    if (nzztype == EBankKind::kBalance) {
        // The controls are disabled before the request goes out. If nothing was sent no answer
        // will free them, so stopanimate has to do it here.
        startanimate();
        // For these brokers field 113 is "0" and field 1106 is written even though it is empty.
        // For the others SendBankRequest picks field 113 itself and leaves 1106 out.
        const bool bSecondForm = IsOneOf(Qsjc(), {"BRKB", "BRKC", "BRKM", "BRKQ", "BRKL"});
        const bool bSent =
            bSecondForm
                ? SendBankRequest(EBankRequest::kBalance, 0, std::string("0"), std::string())
                : SendBankRequest(EBankRequest::kBalance, 0, std::nullopt, std::nullopt);
        if (!bSent) stopanimate();
        return;
    }
    // "0.00" and a lone "." both read as zero and are turned away like an empty field.
    const std::string amount = zzjeText->StringValue();
    // The zero test reads the typed text as a decimal number.
    if (amount.empty() || std::strtod(amount.c_str(), nullptr) == 0) {
        ShowAlert("请输入转账金额", EBankAlertTag::kFocusAmount);
        return;
    }
    const bool bIn = nzztype == EBankKind::kIn;
    if (Qsjc() == "BRKB") {
        const std::string unit = m_pYhmx ? GetBzDesc(m_pYhmx->GetBzStr()) : "元";
        ShowAlert(std::string("你确定要转") + (bIn ? "入" : "出") + "资金" + amount + unit +
                      zzjehzText->StringValue() + "吗?",
                  EBankAlertTag::kConfirm, "确认提示", true);
        return;
    }
    const std::string unit = m_pYhmx ? GetBzDesc(m_pYhmx->GetBzStr()) : std::string();
    const std::string bank = m_pYhmx ? m_pYhmx->yhmc.value_or("") : std::string();
    std::string text =
        bIn ? "请确认以下信息:\r\r操作类别:   银行转证券(转入)\r银      行:   " + bank +
                  "\r转入金额:   " + amount + " " + unit + "\r"
            : "请确认以下信息:\r\r操作类别:   证券转银行(转出)\r银      行:   " + bank +
                  "\r转出金额:   " + amount + " " + unit + "\r";
    // Nothing has been sent yet. The modal alert passes its result to handleResult, which queues
    // doYzzz2 on a yes and only ends the busy state on a no.
    ShowAlert(text, EBankAlertTag::kConfirm, "转账提示", true);
}

void ETradeBankView::doYzzz2() {
    // Looked up again because the run loop ran while the question was open, and the bank list may
    // have been replaced in the meantime.
    std::shared_ptr<Yhxxmx> e = GetYhxxFromYhmc(xzyhComboBox->StringValue());
    if (!e) {
        ShowAlert("没有对应的银行信息", EBankAlertTag::kFocusBank);
        stopanimate();
        return;
    }
    startanimate();
    // Field 1108 of the transfer: 0 for money from the bank, 1 for money to it.
    const int32_t nType = nzztype == EBankKind::kIn ? 0 : 1;
    if (!SendBankRequest(EBankRequest::kTransfer, nType, std::nullopt, std::nullopt)) {
        stopanimate();
        return;
    }
    // This must follow the sending, since SendBankRequest reads the amount from the field. The
    // other brokers' form keeps it until the answer comes.
    if (Qsjc() == "BRKC") {
        zzjeText->SetStringValue("");
        zzjehzText->SetStringValue("");
    }
}

// --- Requests -----------------------------------------------------------------------

bool ETradeBankView::IsCurClient() const {
    // A request goes out only while the form's client is still the active one of its host type.
    // Between a new login and OnUserLogin the two differ, and this keeps the form from sending
    // under the old session.
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return m_pClient && pCore != nullptr &&
           pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) == m_pClient;
}

std::string ETradeBankView::FeatureIdOfKind() const {
    return nzztype == EBankKind::kOut ? menuFeatureID2 : menuFeatureID;
}

// Asks for the list of banks, one request at a time. The in-flight mark is set here and taken back
// by OnReceiveData, or at once if the bridge did not accept the call.
bool ETradeBankView::QueryYhxx() {
    if (!IsCurClient() || !m_pClient->m_bconlogflag || m_bYhxxInFlight) return false;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pBridge == nullptr) return false;
    std::unique_ptr<IXCommon> ix =
        pCore->Create5XCommon(static_cast<uint64_t>(m_pClient->sessionid), m_nHostType);
    if (!ix) return false;
    const std::string feature = FeatureIdOfKind();
    if (!feature.empty()) ix->SetItemValue2(362, feature, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) return false;
    const std::string qsjc = Qsjc();
    // Broker BRKR uses 922 instead of 908. BRKF uses 922 for host type 0 and 908 for the other
    // host types.
    uint64_t nFunction = 908;
    if (qsjc == "BRKR") nFunction = 922;
    if (qsjc == "BRKF") nFunction = m_nHostType != 0 ? 908 : 922;
    platform::CValue param = platform::CValue::Dictionary();
    // The two entries travel with the call and are read back from pOption: INDEX tells the
    // receiver which request was answered, SESSIONID whose it was.
    param.AppendTextEntry("INDEX", std::to_string(static_cast<int>(EBankRequest::kBankList)));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pClient->sessionid));
    tk::TWeakRef<ETradeBankView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
            if (tk::TRef<ETradeBankView> form = weak.Get()) form->OnReceiveData(pAnswer, pOption);
        },
        std::move(param));
    // Set before the call, so an answer delivered while the call is still running would clear the
    // mark and not have it set again behind it.
    m_bYhxxInFlight = true;
    const long nSent = pBridge->TCJYCall5xHJob(nFunction, *text, m_pClient->sessionid, cb);
    if (nSent == 0) m_bYhxxInFlight = false;
    return nSent != 0;
}

// Builds the requests that concern one bank: transfer, balance, poll and second balance. czbz and
// yhlsh apply to the balance kinds only; a serial number without czbz is not written. False means
// nothing went out, and the caller then has to end the busy state it began.
bool ETradeBankView::SendBankRequest(EBankRequest nIndex, int32_t nTransferType,
                                     const std::optional<std::string>& czbz,
                                     const std::optional<std::string>& yhlsh) {
    if (!IsCurClient() || !m_pClient->m_bconlogflag) return false;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pBridge == nullptr) return false;
    std::shared_ptr<Yhxxmx> e = GetYhxxFromYhmc(xzyhComboBox->StringValue());
    if (!e) return false;
    std::unique_ptr<IXCommon> ix =
        pCore->Create5XCommon(static_cast<uint64_t>(m_pClient->sessionid), m_nHostType);
    if (!ix) return false;
    // The early returns lie above this line, so once the passwords have been copied both copies
    // reach the wipe below.
    std::string fundPw = zjmmText->StringValue();
    std::string bankPw = yhmmText->StringValue();
    const std::string qsjc = Qsjc();
    uint64_t nFunction = 904;
    ix->SetItemValue2(135, fundPw, 0);
    ix->SetItemValue2(1101, e->yhdm, 0);
    ix->SetItemValue2(1104, bankPw, 0);
    if (nIndex == EBankRequest::kBalance2) {
        nFunction = 948;
    } else {
        // The second balance request is the one kind sent without the account number in field
        // 1103.
        ix->SetItemValue2(1103, e->yhzh, 0);
    }
    // Only the two local copies are wiped here. The input fields keep their text until
    // EmptyPasswords, and the request text is wiped in Send.
    clibWipe(fundPw);
    clibWipe(bankPw);
    if (nIndex == EBankRequest::kTransfer) {
        nFunction = 900;
        ix->SetItemValue2(1108, std::to_string(nTransferType), 0);
        // The amount goes as typed; the formatter admits digits and a point.
        ix->SetItemValue2(1107, zzjeText->StringValue(), 0);
        ix->SetItemValue2(132, std::to_string(CurrencyIndex()), 0);
        ix->SetItemValue2(113, std::string("0"), 0);
        ix->SetItemValue2(110, std::string("7"), 0);
    } else {
        ix->SetItemValue2(132, std::to_string(CurrencyIndex()), 0);
        // Three cases: czbz with a serial number (the poll, and the first query of some brokers),
        // czbz alone (the second balance), and neither, where the broker decides between "0" and
        // "1".
        if (czbz) {
            ix->SetItemValue2(113, *czbz, 0);
            if (yhlsh) ix->SetItemValue2(1106, *yhlsh, 0);
        } else {
            const bool bZero = IsOneOf(qsjc, {"BRKB", "BRKF", "BRKK", "BRKL", "BRKG"});
            ix->SetItemValue2(113, std::string(bZero ? "0" : "1"), 0);
        }
    }
    const std::string feature = FeatureIdOfKind();
    if (!feature.empty()) ix->SetItemValue2(362, feature, 0);
    return Send(nFunction, nIndex, std::move(ix), &ETradeBankView::OnReceiveData);
}

// The common way out for the requests other than the bank list. It closes the record, turns it
// into text, attaches INDEX and SESSIONID and passes the answer to pReceiver, provided the form
// still exists by then. The return value says whether the bridge took the call, not whether the
// request succeeded.
bool ETradeBankView::Send(uint64_t nFunction, EBankRequest nIndex, std::unique_ptr<IXCommon> ix,
                          void (ETradeBankView::*pReceiver)(platform::CValue*, platform::CValue*)) {
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pBridge == nullptr || !ix || !m_pClient) return false;
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    // The record is no longer needed once its text exists, and may hold the passwords, so it is
    // let go before the call.
    ix.reset();
    if (!text) return false;
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(static_cast<int>(nIndex)));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pClient->sessionid));
    tk::TWeakRef<ETradeBankView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak, pReceiver](platform::CValue* pAnswer, platform::CValue* pOption) {
            if (tk::TRef<ETradeBankView> form = weak.Get()) ((*form).*pReceiver)(pAnswer, pOption);
        },
        std::move(param));
    // Logs numbers only. The request text may contain passwords and must not be added here.
    clibLogFile("bank form: function %llu, request %d, session %d\n",
                static_cast<unsigned long long>(nFunction), static_cast<int>(nIndex),
                m_pClient->sessionid);
    const long nSent = pBridge->TCJYCall5xHJob(nFunction, *text, m_pClient->sessionid, cb);
    // Wiped after the bridge has been given the text; earlier would send an empty request.
    clibWipe(*text);
    return nSent != 0;
}

// Asks once more for a balance that was not ready. A cancel sets the mark and empties the serial
// number, so a poll already queued by Later sends nothing when its turn comes.
bool ETradeBankView::QueryYhye() {
    if (m_strYhlsh.size() != nyhlshlen || m_bCancelYhye) return false;
    return SendBankRequest(EBankRequest::kPoll, 0, std::string("1"), m_strYhlsh);
}

bool ETradeBankView::QueryYhye2() {
    if (m_strYhlsh.size() != nyhlshlen || m_bCancelYhye) return false;
    // These brokers keep no serial number: field 1106 is not written.
    return SendBankRequest(EBankRequest::kBalance2, 0, std::string("1"), std::nullopt);
}

bool ETradeBankView::QueryZdkz() {
    if (!IsCurClient() || !m_pClient->m_bconlogflag) return false;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    std::unique_ptr<IXCommon> ix =
        pCore->Create5XCommon(static_cast<uint64_t>(m_pClient->sessionid), m_nHostType);
    if (!ix) return false;
    // No single currency is named here; OnReceiveData1 picks the row of the chosen currency out of
    // the answer.
    ix->SetItemValue2(132, std::string("-1"), 0);
    if (Qsjc() == "BRKC") ix->SetItemValue2(113, std::string("2"), 0);
    const std::string feature = FeatureIdOfKind();
    if (!feature.empty()) ix->SetItemValue2(362, feature, 0);
    return Send(104, EBankRequest::kZdkz, std::move(ix), &ETradeBankView::OnReceiveData1);
}

void ETradeBankView::OnReceiveData1(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    int64_t nSession = 0;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (!ReadInt(ParamText(pOption, "SESSIONID"), &nSession) || pCore == nullptr || !m_pClient ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pClient) {
        stopanimate();
        return;
    }
    ParseRecv parsed;
    parsed.parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (parsed.IsTimeOut()) {
        stopanimate();
        return;
    }
    // The currency is read when the answer arrives, not when the question was sent, so the figure
    // matches what the box shows now.
    const int32_t nBz = CurrencyIndex();
    std::string value;
    const int64_t nRows = parsed.sData ? static_cast<int64_t>(parsed.sData->size()) : 0;
    for (int64_t r = 0; r < nRows; ++r) {
        // The first row of the currency counts. A blank field 132 reads as 0 and so as the first
        // currency. If no row matches, the value is shown empty.
        if (std::atoi(parsed.getFieldData(r, 132).c_str()) == nBz) {
            value = parsed.getFieldData(r, 302);
            break;
        }
    }
    zdkzValueLabel->setText(value);
}

// Ends the waiting from the user's side. The request already sent cannot be called back, so the
// mark makes its answer, and any poll still queued, come to nothing. The passwords go too, as they
// were kept only for further polls.
void ETradeBankView::OnCancelYecx() {
    m_bCancelYhye = true;
    m_nPolls = 0;
    EmptyPasswords();
    stopanimate();
    m_strYhlsh.clear();
    HideWaitBox();
}

// --- Answers ------------------------------------------------------------------------

void ETradeBankView::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    int64_t nIndex = 0, nSession = 0;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const bool bParams = ReadInt(ParamText(pOption, "INDEX"), &nIndex) &&
                         ReadInt(ParamText(pOption, "SESSIONID"), &nSession);
    // Done before the owner is checked: the answer to a list asked for an earlier client must
    // clear the mark too, or QueryYhxx would refuse to ask again.
    if (nIndex == static_cast<int64_t>(EBankRequest::kBankList)) m_bYhxxInFlight = false;
    // An answer of another client's session changes nothing but the busy mark.
    if (!bParams || pCore == nullptr || !m_pClient ||
        pCore->GetClientInfo(static_cast<int32_t>(nSession)) != m_pClient) {
        stopanimate();
        return;
    }
    ParseRecv parsed;
    parsed.parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    const bool bTimeOut = wtanswer::IsTimeOutAnswer(parsed);
    if (bTimeOut) {
        stopanimate();
        return;
    }
    OnReceiveDataBank(parsed, static_cast<EBankRequest>(nIndex));
}

void ETradeBankView::OnReceiveDataBank(const ParseRecv& parsed, EBankRequest nIndex) {
    // ShowAlert runs a modal loop in which the form can be released by its owner. This reference
    // keeps it alive for the lines that follow an alert.
    tk::TRef<ETradeBankView> keep(this);
    const std::string qsjc = Qsjc();
    auto field = [&](int32_t nField) { return parsed.getFieldData(0, nField); };
    switch (nIndex) {
        case EBankRequest::kBankList:
            // A list that cannot be read leaves m_bQueryYh false, so the next viewDidAppear asks
            // again. An empty list does count as an answer.
            if (!ETradeFuncBarView::getYHXXInfo(parsed, m_yhxx)) return;
            m_bQueryYh = true;
            if (m_yhxx.empty()) {
                m_pYhmx.reset();
                return;
            }
            // The first bank is chosen beforehand, and the layout follows its password flags.
            m_pYhmx = m_yhxx.front();
            dealOutLook();
            return;
        case EBankRequest::kTransfer:
            if (parsed.bsucflag) {
                EmptyPasswords();
                zzjeText->SetStringValue("");
                const std::string serial = field(1106);
                std::string text;
                // With a serial number the transfer has only been handed in, and the user is sent
                // to the transfer query for the result. Without one the centre's own message in
                // field 149 is shown.
                if (!serial.empty()) {
                    text = qsjc == "BRKM"
                               ? "银行流水号" + serial + ",请在转帐查询中查看转帐结果"
                               : "转帐请求已提交,请在转帐查询中查看转帐结果!流水号:" + serial;
                } else {
                    text = field(149);
                }
                ShowAlert(text, EBankAlertTag::kFocusBank);
                cleanscreen();
            } else if (parsed.btipflag) {
                std::string reason = parsed.psErrorData.value_or("");
                if (reason.empty()) reason = "转账失败";
                ShowAlert((qsjc == "BRKS" ? "转帐请求失败,证券系统返回的原因:\r"
                                          : "转帐请求已提交,证券系统返回的原因:\r") +
                              reason,
                          EBankAlertTag::kFocusBank);
            }
            // Reached after the alert has been closed, so the controls stay disabled while it is
            // open. A failure without a reason to show still gets here and frees the form.
            stopanimate();
            return;
        case EBankRequest::kBalance:
            // For these two brokers a 1 in field 113 means the bank has not answered yet. The form
            // notes the serial number and starts polling, and returns without stopanimate, so the
            // inputs stay disabled until a poll ends the waiting or the user cancels.
            if (parsed.bsucflag && (qsjc == "BRKC" || qsjc == "BRKM") &&
                std::atoi(field(113).c_str()) == 1) {
                m_strYhlsh = field(1106);
                // QueryYhye compares the length of the serial number with this one, so the two are
                // always set together here.
                nyhlshlen = m_strYhlsh.size();
                m_nPolls = kPolls;
                m_bCancelYhye = false;
                m_yhyeWaitLabel->setText("正在查询，请稍候" + std::to_string(2 * kPolls) + "秒!");
                const tk::CPoint o = doneButton->Frame().origin;
                // 250 wide and starting 125 to the left, the box is centred on the button's left
                // edge. It covers the button, and its own cancel button remains usable because
                // startanimate does not disable it.
                m_yhyeWaitLabel->SetFrame(tk::CRect(o.x - 125, o.y - 30, 250, 110));
                m_yhyeWaitLabel->SetHidden(false);
                // Queued and not called directly, since this code runs inside the bridge's
                // callback.
                Later(0, [](ETradeBankView& f) { f.QueryYhye(); });
                return;
            }
            if (parsed.bsucflag) {
                EmptyPasswords();
                yhyeText->setText(field(1109));
                // For BRKH and BRKD closing this message is what starts the second balance
                // request, by way of the alert's tag and handleResult.
                const std::string message = WithBreaks(field(149));
                if (!message.empty())
                    ShowAlert(message, qsjc == "BRKH" || qsjc == "BRKD"
                                           ? EBankAlertTag::kSecondQuery
                                           : EBankAlertTag::kFocusBank);
            } else if (parsed.btipflag) {
                yhyeText->setText("");
                std::string reason = parsed.psErrorData.value_or("");
                if (reason.empty()) reason = "查询失败";
                ShowAlert(WithBreaks(reason), EBankAlertTag::kFocusBank);
            }
            stopanimate();
            return;
        case EBankRequest::kBalance2:
            if (parsed.bsucflag) {
                EmptyPasswords();
                yhyeText->setText(field(5549));
            }
            return;
        case EBankRequest::kZdkz:  // and the credit panel's: their own receivers
        case EBankRequest::kWcdbbl:
            return;
        case EBankRequest::kPoll:
            // After a cancel or the time-out the waiting is over: a late
            // answer, balance or not, changes nothing.
            if (m_bCancelYhye) return;
            // Any value but 1 is a finished balance. A failed poll is not the end: it falls
            // through and uses up one of the remaining tries.
            if (parsed.bsucflag && std::atoi(field(113).c_str()) != 1) {
                m_bCancelYhye = true;
                EmptyPasswords();
                yhyeText->setText(field(1109));
                HideWaitBox();
                stopanimate();
                m_strYhlsh.clear();
                return;
            }
            {
                // The count is read and then lowered. Starting from 2, the first unfinished answer
                // gives n = 2, shows 2 * 1 = 2 seconds and asks again; the next gives n = 1 and
                // ends as a time-out. So a start of 2 means two polls in all.
                const int32_t n = m_nPolls--;
                if (n > 1) {
                    // The count-down follows the answers, not a timer of its own.
                    m_yhyeWaitLabel->setText("正在查询，请稍候" + std::to_string(2 * (n - 1)) +
                                             "秒!");
                    Later(kPollDelay, [](ETradeBankView& f) { f.QueryYhye(); });
                    return;
                }
                // The waiting is fully wound up before the alert opens, because its modal loop can
                // deliver further answers, which must find the cancel mark set.
                EmptyPasswords();
                stopanimate();
                m_strYhlsh.clear();
                m_bCancelYhye = true;
                HideWaitBox();
                ShowAlert("银行余额查询超时", EBankAlertTag::kFocusBank);
            }
            return;
    }
}

// --- Alerts -------------------------------------------------------------------------

void ETradeBankView::ShowAlert(const std::string& text, EBankAlertTag nTag,
                               const std::string& title, bool bQuestion) {
    // Each alert is also noted in m_alerts, before it is shown, because RunModal returns only when
    // it has been closed.
    m_alerts.push_back({title, text, nTag});
    tk::TRef<tk::CAlert> alert =
        tk::CAlert::AlertWithMessage(title, "确定", bQuestion ? "取消" : "", "", text);
    // While one alert runs, an answer can open another. The outer one is remembered and put back
    // afterwards, so m_pShownAlert names the innermost alert still open.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    handleResult(nResult, nTag);
}

// Turns the button pressed and the tag into the next step, which in each case is queued and not
// called, so it starts after the alert and its caller have finished. A no matters only for the
// transfer question; other results than the default button do nothing.
void ETradeBankView::handleResult(int nResult, EBankAlertTag nTag) {
    if (nResult == tk::kAlertAlternateReturn && nTag == EBankAlertTag::kConfirm) {
        stopanimate();
        return;
    }
    if (nResult != tk::kAlertDefaultReturn) return;
    switch (nTag) {
        case EBankAlertTag::kConfirm:
            Later(0, [](ETradeBankView& f) { f.doYzzz2(); });
            break;
        case EBankAlertTag::kSecondQuery:
            // Out of the answer's delivery: the bridge takes no call from
            // inside its own callback.
            Later(0, [](ETradeBankView& f) { f.QueryYhye2(); });
            break;
        default:
            // The remaining tags name a field. The short delay lets the alert's window close
            // before the focus is set.
            Later(kFocusDelay, [nTag](ETradeBankView& f) { f.dealErrorFocus(nTag); });
            break;
    }
}

void ETradeBankView::dealErrorFocus(EBankAlertTag nTag) {
    switch (nTag) {
        case EBankAlertTag::kFocusBank:
            Focus(xzyhComboBox.get());
            break;
        case EBankAlertTag::kFocusBankPw:
            Focus(yhmmText.get());
            break;
        case EBankAlertTag::kFocusFundPw:
            Focus(zjmmText.get());
            break;
        case EBankAlertTag::kFocusAmount:
            Focus(zzjeText.get());
            break;
        default:
            break;
    }
}

// Queues a step under this form as its owner, which is how the destructor can cancel it. The weak
// reference covers a form that is gone by the time the step is due, and the full one holds it
// while fn runs.
void ETradeBankView::Later(double fDelay, std::function<void(ETradeBankView&)> fn) {
    tk::TWeakRef<ETradeBankView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(fDelay, this, [weak, fn = std::move(fn)] {
        if (tk::TRef<ETradeBankView> form = weak.Get()) fn(*form);
    });
}

void ETradeBankView::Focus(tk::CView* p) {
    if (p == nullptr) return;
    // A form that is not in a window yet is laid out all the same; the wish for the focus is then
    // dropped.
    if (tk::CWindow* pWindow = p->Window()) pWindow->MakeFirstResponder(p);
}

// --- State and appearance ----------------------------------------------------------

void ETradeBankView::EmptyPasswords() {
    zjmmText->SetStringValue("");
    yhmmText->SetStringValue("");
}

void ETradeBankView::HideWaitBox() {
    m_yhyeWaitLabel->setText("");
    m_yhyeWaitLabel->SetHidden(true);
}

// Marks a request as under way and disables the inputs, the boxes and the button, so no second
// request can be started from them. Each way a request can end has to lead to stopanimate.
void ETradeBankView::startanimate() {
    m_bbusy = true;
    for (tk::CControl* p : std::initializer_list<tk::CControl*>{
             zjmmText.get(), yhmmText.get(), zzjeText.get(), zzfsComboBox.get(), xzyhComboBox.get(),
             xzbzComboBox.get(), doneButton.get()})
        p->SetEnabled(false);
}

void ETradeBankView::stopanimate() {
    // Does nothing unless the form is busy, so the many places that end a request can call this
    // without knowing whether another one already has.
    if (!m_bbusy) return;
    m_bbusy = false;
    for (tk::CControl* p : std::initializer_list<tk::CControl*>{
             zjmmText.get(), yhmmText.get(), zzjeText.get(), zzfsComboBox.get(), xzyhComboBox.get(),
             xzbzComboBox.get(), doneButton.get()})
        p->SetEnabled(true);
}

// Empties what was typed and shown but keeps the chosen bank; cleardsdata drops that as well,
// after which CurrentRule asks for no password.
void ETradeBankView::cleanscreen() {
    EmptyPasswords();
    zzjeText->SetStringValue("");
    zzjehzText->SetStringValue("");
    yhyeText->setText("");
}

void ETradeBankView::cleardsdata() {
    cleanscreen();
    m_pYhmx.reset();
}

void ETradeBankView::changeScheme() {
    SetBackgroundColor(SchemeColor("SCGrid", "BackColor"));
    doneButton->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
    doneButton->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    const tk::CColor text = SchemeColor("GGBAR", "BtnTxtColor");
    for (NSLabel* p :
         {zzfsLabel.get(), xzyhLabel.get(), zjmmLabel.get(), yhmmLabel.get(), zzjeLabel.get(),
          xzbzLabel.get(), yhyeLabel.get(), zdkzLabel.get(), yhyeText.get()})
        p->setTextColor(text);
    zzjehzText->SetTextColor(text);
    // The credit labels exist only in a credit form; without this test the loop would use null
    // pointers.
    if (m_bCredit) {
        for (NSLabelEx* p :
             {m_wcdbblLabel.get(), m_kqzjLabel.get(), m_kyzjLabel.get(), m_bzjkyLabel.get(),
              m_wcdbblValue.get(), m_kqzjValue.get(), m_kyzjValue.get(), m_bzjkyValue.get()})
            p->setTextColor(text);
        m_reflabel->setBackgroundColor(SchemeColor("GGHQ4", "LabBackColor"));
        m_reflabel->setTextColor(SchemeColor("GGHQ4", "LabTxtColor"));
    }
    SetNeedsDisplay();
}

void ETradeBankView::darkModeChanged(const tk::CNotification&) {
    ProcessDarkMode();
}

void ETradeBankView::ProcessDarkMode() {
    const bool bDark = tk::IsDarkAppearance();
    // The qualified call picks the background of tk::CView, not one the combo box may define
    // itself. In the dark appearance the boxes get a light grey ground, otherwise none.
    for (tk::CComboBox* p : {zzfsComboBox.get(), xzyhComboBox.get(), xzbzComboBox.get()})
        p->tk::CView::SetBackgroundColor(bDark ? tk::CColor::White(kGreyLevel)
                                               : tk::CColor::Clear());
}
