// The margin repayment sub-forms: the repayment panel of cash repayment
// (kind 22) and short-fee repayment (kind 43) with the figures the trading
// centre gives, the amount's stepper, "全部", checks and confirmation; and
// the caption panel of securities return (kind 23), whose order follows
// the ordinary road. Also the panel helpers the other sub-forms share.
//
// Amounts are read as exact decimals (millionths) and printed with the
// trade core's money text, two places; the amount sent is the field's text.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Font.h"
#include "trade/core/JyMoneyText.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeKinds.h"
#include "ui/util/skin/QimColorSet.h"

using namespace order_view;

namespace {

constexpr double kXjhkTipFont = 13;
// Handed to the amount field's formatter as its maxLength.
constexpr int kAmountLength = 9;
// Money is held as whole millionths, so 12.34 is 12,340,000 and sums and comparisons carry no
// binary fractions.
constexpr int64_t kMicros = 1000000;
// One click of the amount's stepper: 10,000 millionths, or 0.01.
constexpr int64_t kCent = kMicros / 100;
// An amount at or below this is no amount.
constexpr int64_t kLeastAmount = kMicros / 1000;

// Turns millionths back into text only at the end, so 12,340,000 is divided to 12.34 before
// printing. Digits past the second place do not survive.
std::string MoneyText(int64_t nMicros) {
    return JyMoneyText(static_cast<double>(nMicros) / static_cast<double>(kMicros), 2);
}

}  // namespace

// --- Panel helpers ----------------------------------------------------------------------------

tk::TRef<tk::CTextField> ETradeWTView::MakePanelCaption(tk::CView* pPanel, const std::string& text,
                                                        const tk::CRect& frame, int nTag) {
    auto label = tk::MakeRef<tk::CTextField>(frame);
    label->SetTag(nTag);
    label->SetEditable(false);
    label->SetBordered(false);
    label->SetDrawsBackground(false);
    label->SetFont(tk::SystemFont(kCaptionFont));
    label->SetTextColor(QimColorSet::sharedInstance().GetColor("GGBAR", "BtnTxtColor"));
    label->SetStringValue(text);
    // Many callers drop the returned reference, so from here on the caption lives through the
    // panel's hold on its subviews.
    pPanel->AddSubview(label.get());
    return label;
}

tk::TRef<tk::CTextField> ETradeWTView::MakePanelValue(tk::CView* pPanel, const tk::CRect& frame,
                                                      double fFont) {
    auto field = tk::MakeRef<tk::CTextField>(frame);
    field->SetEditable(false);
    field->SetBordered(false);
    field->SetDrawsBackground(true);
    field->SetBackgroundColor(tk::CColor::White(kGreyLevel));
    field->SetTextColor(tk::CColor::Black());
    // A size of zero or less leaves the field's own font in place; callers that pass no size rely
    // on this.
    if (fFont > 0) field->SetFont(tk::SystemFont(fFont));
    pPanel->AddSubview(field.get());
    return field;
}

tk::TRef<tk::CButton> ETradeWTView::MakePanelButton(tk::CView* pPanel, const std::string& title,
                                                    const tk::CRect& frame, int nTag) {
    auto button = tk::MakeRef<tk::CButton>(frame, title);
    button->SetBordered(true);
    button->SetTag(nTag);
    // Every panel's order button leads to the same doneButtonClick, which has to tell the kinds
    // apart itself. The action captures this form's bare pointer, so DetachSubForms must be able
    // to find the button by its tag and clear it.
    button->SetAction([this](tk::CControl*) { doneButtonClick(); });
    pPanel->AddSubview(button.get());
    return button;
}

tk::TRef<NSLabel> ETradeWTView::MakeRedTip(tk::CView* pPanel, const tk::CRect& frame,
                                           const std::string& text) {
    auto tip = tk::MakeRef<NSLabel>(frame);
    tip->setTextColor(tk::CColor::Rgb(1, 0, 0));
    tip->setBackgroundColor(tk::CColor::Clear());
    tip->setAlignment(tk::kAlignLeft);
    tip->setFont(tk::SystemFont(kXjhkTipFont));
    tip->bbiglabel = true;
    tip->btopflag = true;
    tip->setLineBreakMode(tk::kBreakWordWrap);
    tip->setText(text);
    pPanel->AddSubview(tip.get());
    return tip;
}

// Cuts each link from a sub-form control back to this form: delegates, data sources, the formatter
// and actions that captured the form's pointer. A control that outlived the form would otherwise
// call into freed memory. Controls that were not built are skipped, so it can run whichever panel
// was made.
void ETradeWTView::DetachSubForms() {
    if (xjhkpriceText) {
        // The formatter is a member of this form, and the field holds only its address.
        xjhkpriceText->SetFormatter(nullptr);
        xjhkpriceText->SetDelegate(nullptr);
        xjhkpriceText->setFocusDelegate(nullptr);
    }
    for (CustonComboBox* p : {BZCombobox.get(), HZFXCombobox.get(), PTgddmCombobox.get()}) {
        if (p == nullptr) continue;
        p->SetDataSource(nullptr);
        p->SetComboDelegate(nullptr);
    }
    for (tk::CControl* p : {static_cast<tk::CControl*>(xjhkpriceStepper.get()),
                            static_cast<tk::CControl*>(xhkeAllMoneyButton.get()),
                            static_cast<tk::CControl*>(qyzdhyBut.get())}) {
        if (p != nullptr) p->SetAction(nullptr);
    }
    // The order buttons are kept in no member, so they are looked up by panel and tag. The tags
    // must equal those given to MakePanelButton, for example 9991 in GenXjhkView and 9992 in
    // GenXgsgView; a changed tag would leave its action attached.
    const std::pair<tk::CView*, int> buttons[] = {{DBPHZView.get(), 9989},
                                                  {XQHQView.get(), 9990},
                                                  {XJHKView.get(), 9991},
                                                  {XGSGView.get(), 9992},
                                                  {HYZQView.get(), 9993}};
    for (const auto& [pPanel, nTag] : buttons) {
        if (pPanel == nullptr) continue;
        // The cast yields null both when no view has the tag and when the view found is no
        // control, so either case is passed over.
        if (auto* p = dynamic_cast<tk::CControl*>(pPanel->ViewWithTag(nTag))) p->SetAction(nullptr);
    }
    if (m_xyzdhyVc) m_xyzdhyVc->setVcdelegate(nullptr);
}

// --- The panels -------------------------------------------------------------------------------

int32_t ETradeWTView::GenXjhkView() {
    using namespace wtkind;
    XJHKView = MakeSubFormPanel();
    tk::CView* pPanel = XJHKView.get();
    const double h = m_fxjhkViewHeight;
    const double W = GetWtWidth();
    const double L = leftBlankWidth;
    const bool bFees = tradeTypes == kTypeHkrqfy;
    const bool bBrkc = Qsjc() == "BRKC";
    std::vector<const char*> captions;
    // The same labels serve both kinds with different meanings. Row 2, kyjeLabel, is available
    // funds or fees due; row 3, xhkeLabel, is the amount owed or interest due; row 4, yqxfLabel,
    // is BRKC's overdue interest and fees or the total of fees and interest. OnRecvXyXjHkCx must
    // fill them to match.
    if (bFees) {
        captions = {"币    种:", "应还费用:", "应还利息:", "息费总额:", "还款金额:"};
    } else if (bBrkc) {
        captions = {"币    种:", "可用金额:", "需还款额:", "逾期息费:", "还款金额:"};
    } else {
        captions = {"币    种:", "可用金额:", "需还款额:", "还款金额:"};
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        MakePanelCaption(pPanel, captions[i], tk::CRect(L, RowY(h, k), kCaptionWidth, kRowHeight),
                         kCaptionTag + k - 1);
    }
    const auto unit = [&](int k, int nTag) {
        MakePanelCaption(pPanel, "元", tk::CRect(W + kFieldX, RowY(h, k), kUnitWidth, kRowHeight),
                         nTag);
    };

    // Fee repayment offers three currencies, cash repayment only one. The list is filled before
    // the combo box gets this form as its data source.
    BZArray = bFees ? std::vector<std::string>{"人民币", "美元", "港币"}
                    : std::vector<std::string>{"人民币"};
    BZCombobox = tk::MakeRef<CustonComboBox>(tk::CRect(kFieldX, RowY(h, 1), W, kRowHeight));
    BZCombobox->SetEditable(false);
    BZCombobox->SetDrawsBackground(false);
    BZCombobox->SetNumberOfVisibleItems(kVisibleItems);
    BZCombobox->SetDataSource(this);
    BZCombobox->SetComboDelegate(this);
    BZCombobox->SetStringValue("人民币");
    pPanel->AddSubview(BZCombobox.get());

    kyjeLabel = MakePanelValue(pPanel, tk::CRect(kFieldX, RowY(h, 2), W, kRowHeight), kValueFont);
    kyjeLabel->SetStringValue("0.00");
    xhkeLabel = MakePanelValue(
        pPanel, tk::CRect(kFieldX, ValueY(h, 3), bFees ? W - 1 : W - 51, kValueHeight));
    unit(3, 0);
    // Cash repayment outside BRKC has no fourth row, and yqxfLabel is not made for it here.
    const bool bFourthRow = bFees || bBrkc;
    if (bFourthRow) {
        yqxfLabel = MakePanelValue(
            pPanel, tk::CRect(kFieldX, ValueY(h, 4), bFees ? W - 40 : W, kValueHeight));
        unit(4, 0);
    }
    // "全部" stands beside the figure it copies: row 3 for cash repayment, and 26 points lower,
    // beside the total, for fees. xjhkAllMoneyButton makes the same choice, so the two must change
    // together.
    xhkeAllMoneyButton = tk::MakeRef<tk::CButton>(
        tk::CRect(W + 20, h - (bFees ? 82 : 56) - kButtonHeight, 50, kButtonHeight), "全部");
    xhkeAllMoneyButton->SetBordered(true);
    xhkeAllMoneyButton->SetAction([this](tk::CControl*) { xjhkAllMoneyButton(); });
    pPanel->AddSubview(xhkeAllMoneyButton.get());

    // The amount comes right after the last figure: row 5 with a fourth row of figures, otherwise
    // row 4.
    const int r = bFourthRow ? 5 : 4;
    // The formatter's limits are set before the field is given it.
    m_xjhkFormatter.maxLength = kAmountLength;
    m_xjhkFormatter.showDot = true;
    xjhkpriceText =
        tk::MakeRef<CustonTextField>(tk::CRect(kFieldX, RowY(h, r), W - kUnitWidth, kRowHeight));
    xjhkpriceText->SetTag(3);
    xjhkpriceText->SetEditable(true);
    xjhkpriceText->SetBordered(true);
    xjhkpriceText->SetDrawsBackground(true);
    xjhkpriceText->SetBackgroundColor(tk::CColor::White(1));
    xjhkpriceText->SetTextColor(tk::CColor::Black());
    xjhkpriceText->SetFormatter(&m_xjhkFormatter);
    xjhkpriceText->SetDelegate(this);
    xjhkpriceText->setFocusDelegate(this);
    pPanel->AddSubview(xjhkpriceText.get());
    xjhkpriceStepper =
        tk::MakeRef<tk::CStepper>(tk::CRect(W + 50, ValueY(h, r), kUnitWidth, kValueHeight));
    xjhkpriceStepper->SetDoubleValue(kStepperStart);
    xjhkpriceStepper->SetIncrement(1);
    xjhkpriceStepper->SetAction([this](tk::CControl*) { xjhkpriceChange(); });
    pPanel->AddSubview(xjhkpriceStepper.get());
    // Must start equal to the stepper's value, since xjhkpriceChange finds the direction of a
    // click by comparing the two.
    xjhkpriceValue = static_cast<float>(kStepperStart);
    unit(r, kPriceUnitTag);

    // The button hangs 8 points below the amount row, so it moves down by itself when a fourth row
    // of figures is present.
    const double fButtonTop = kRowPitch * r + 8;
    MakePanelButton(pPanel, "确定",
                    tk::CRect(160, h - fButtonTop - kButtonHeight, kButtonWidth, kButtonHeight),
                    9991);
    // BRKC's notice stands on every repayment panel.
    if (bBrkc) {
        constexpr double kTipHeight = 52;
        // The notice goes 10 points below the button, but its lower edge is kept at least 5 points
        // above the panel's bottom when the panel is short.
        const double y = std::max(h - (fButtonTop + kButtonHeight + 10) - kTipHeight, 5.0);
        phktip = MakeRedTip(pPanel, tk::CRect(L, y, W + 90 - L, kTipHeight), kRepayTipText);
        // The button counts as one row and the notice as two more. Plain cash repayment gives 4 +
        // 1 = 5 rows, BRKC's gives 5 + 3 = 8.
        m_nXjhkRows = r + 3;
    } else {
        m_nXjhkRows = r + 1;
    }
    return m_nXjhkRows;
}

// Makes only the captions and the order button; no value or input field is created here.
void ETradeWTView::GenXqhqView() {
    XQHQView = MakeSubFormPanel();
    tk::CView* pPanel = XQHQView.get();
    const double h = m_fxjhkViewHeight;
    const char* captions[] = {"股东代码:", "证券代码:", "最大可还:", "还券数量:"};
    for (int k = 1; k <= 4; ++k) {
        MakePanelCaption(pPanel, captions[k - 1],
                         tk::CRect(leftBlankWidth, RowY(h, k), kCaptionWidth, kRowHeight),
                         kCaptionTag + k - 1);
    }
    MakePanelButton(pPanel, "下  单",
                    tk::CRect(140, h - 112 - kButtonHeight, kButtonWidth, kButtonHeight), 9990);
}

// --- The figures ------------------------------------------------------------------------------

void ETradeWTView::getXJHKData() {
    // When this is not the current client no request goes out and the figures stay as they are.
    if (!IsCurClient()) return;
    std::vector<WtField> fields;
    // Both field sets go out under request 113. Every kind but fee repayment takes the second set,
    // which includes the kTypeMqhk call from XjhkAfterResult.
    if (tradeTypes == wtkind::kTypeHkrqfy) {
        fields.push_back({130, "66"});
    } else {
        fields.push_back({166, "0"});
        fields.push_back({130, "75"});
        fields.push_back({125, "0"});
    }
    fields.push_back({362, FeatureIdField(true)});
    SendRequest(*RequestRow(113), fields);
}

void ETradeWTView::OnRecvXyXjHkCx(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::shared_ptr<ParseRecv> parsed = PassAnswer(113, pAnswer, pOption);
    // A failed answer leaves the figures shown.
    if (!parsed || !parsed->bsucflag) return;
    // Labels differ by kind and by Qsjc(), so a missing one is skipped rather than dereferenced.
    const auto set = [](const tk::TRef<tk::CTextField>& p, const std::string& text) {
        if (p) p->SetStringValue(text);
    };
    // The kind set when the answer arrives decides which fields are read and which labels they
    // fill; other kinds ignore the answer.
    switch (tradeTypes) {
        case wtkind::kTypeXjhk:
            set(kyjeLabel, parsed->getFieldData(0, 301));
            set(xhkeLabel, parsed->getFieldData(0, 201));
            if (Qsjc() == "BRKC") set(yqxfLabel, parsed->getFieldData(0, 1182));
            break;
        // The centre's fees and interest are shown as received, and the total is worked out here.
        // Fees of 1.10 and interest of 2.20 add up to 3,300,000 millionths and show as 3.30.
        case wtkind::kTypeHkrqfy: {
            const std::string fees = parsed->getFieldData(0, 1171);
            const std::string interest = parsed->getFieldData(0, 1170);
            set(kyjeLabel, fees);
            set(xhkeLabel, interest);
            // A text that is no number adds nothing.
            const int64_t nTotal =
                ReadMoneyMicros(fees).value_or(0) + ReadMoneyMicros(interest).value_or(0);
            set(yqxfLabel, MoneyText(nTotal));
            break;
        }
        // This kind has its own label for the overdue figure, filled for BRKC only.
        case wtkind::kTypeMqhk:
            if (Qsjc() == "BRKC") set(yqxfLabel2, parsed->getFieldData(0, 1182));
            break;
        default:
            break;
    }
}

// Empties the amount so that the one just used does not stay ready for another order, then asks
// for the figures again. For kTypeMqhk only BRKC asks, because the answer fills nothing for that
// kind elsewhere.
void ETradeWTView::XjhkAfterResult() {
    using namespace wtkind;
    if (tradeTypes == kTypeXjhk || tradeTypes == kTypeHkrqfy) {
        if (xjhkpriceText) xjhkpriceText->SetStringValue("");
        getXJHKData();
    } else if (tradeTypes == kTypeMqhk && Qsjc() == "BRKC") {
        getXJHKData();
    }
}

// --- Input ------------------------------------------------------------------------------------

std::optional<int64_t> ETradeWTView::ReadMoneyMicros(const std::string& text) {
    // The sign is taken off before the typed-price reader sees the text and put back on the
    // result: "-12.5" is read as 12.5 and returned as -12,500,000. Text the reader refuses gives
    // nullopt, which callers treat either as zero or as a refusal.
    const bool bNegative = !text.empty() && text[0] == '-';
    const std::optional<double> value = WtReadTypedPrice(bNegative ? text.substr(1) : text);
    if (!value) return std::nullopt;
    const int64_t n = WtPriceUnits(*value, 6);
    return bNegative ? -n : n;
}

void ETradeWTView::xjhkpriceChange() {
    UpdateOperTime();
    if (!xjhkpriceStepper || !xjhkpriceText) return;
    const double fValue = xjhkpriceStepper->DoubleValue();
    // The stepper's value serves only to tell up from down; the amount itself comes from the text
    // field, so typing between clicks is respected. A value that has not risen counts as down.
    const bool bUp = fValue > xjhkpriceValue;
    xjhkpriceValue = static_cast<float>(fValue);
    // Unreadable text counts as zero, so the first click up gives 0.01.
    const int64_t nAmount = ReadMoneyMicros(xjhkpriceText->StringValue()).value_or(0);
    // Moves by one cent and stops at zero: 12.34 becomes 12.35 or 12.33, while 0.00 going down
    // stays 0.00.
    const int64_t nNext = std::max<int64_t>(nAmount + (bUp ? kCent : -kCent), 0);
    xjhkpriceText->SetStringValue(MoneyText(nNext));
}

// Copies a shown figure into the amount field as text, without reprinting it. Before the figures
// can be read as numbers the click leaves the amount alone.
void ETradeWTView::xjhkAllMoneyButton() {
    UpdateOperTime();
    if (!xjhkpriceText) return;
    const auto value = [](const tk::TRef<tk::CTextField>& p) {
        return p ? ReadMoneyMicros(p->StringValue()) : std::nullopt;
    };
    if (tradeTypes == wtkind::kTypeHkrqfy) {
        const std::optional<int64_t> nTotal = value(yqxfLabel);
        if (nTotal && *nTotal >= 0) xjhkpriceText->SetStringValue(yqxfLabel->StringValue());
    } else if (tradeTypes == wtkind::kTypeXjhk) {
        // The amount copied is the one owed, from xhkeLabel. The available funds only have to be a
        // readable number not below zero; they do not limit the amount.
        const std::optional<int64_t> nFunds = value(kyjeLabel);
        if (nFunds && *nFunds >= 0 && xhkeLabel)
            xjhkpriceText->SetStringValue(xhkeLabel->StringValue());
    }
}

// --- Checks, confirmation, sending ------------------------------------------------------------

namespace {

// The amount check and confirmation both repayments share.
void ConfirmRepayment(ETradeWTView& form, const char* pszRefusal, const std::string& operation) {
    const std::string amount = form.xjhkpriceText ? form.xjhkpriceText->StringValue() : "";
    const std::optional<int64_t> nAmount = ETradeWTView::ReadMoneyMicros(amount);
    // The limit itself is refused: 0.001 is 1,000 millionths and fails, while 0.01 is 10,000 and
    // passes. Unreadable and negative amounts fail here too.
    if (!nAmount || *nAmount <= kLeastAmount) {
        form.ShowAlert(pszRefusal, 1);
        return;
    }
    // Shows the text exactly as typed, which is also what the sending steps read, so the user
    // confirms the same characters that go out.
    form.ShowAlert(
        "请确认以下信息:\r\r操作类别:   " + operation + "\r还款金额:   " + amount + " 元", 0,
        "交易确认", "确定", "取消");
}

}  // namespace

void ETradeWTView::xjhkdoBuySell() {
    // Only the name of the operation in the confirmation differs for BRKB; the check is the same.
    ConfirmRepayment(*this, "请输入正确的还款金额", Qsjc() == "BRKB" ? "直接还款" : "现金还款");
}

void ETradeWTView::xjGhRqfydoBuySell() {
    ConfirmRepayment(*this, "请输入正确的归还金额", "归还融券费用");
}

// Sends the cash repayment under request 114. The amount is read from the field again and not
// checked a second time, so this must follow a confirmation raised by xjhkdoBuySell, with the
// field unchanged in between. The code is left empty because a repayment concerns no security.
void ETradeWTView::xjhkdoBuySell2() {
    const std::string amount = xjhkpriceText ? xjhkpriceText->StringValue() : std::string();
    sendTradeWTData(114, "", amount, 0, 0, false, 0, "Credit.hk");
}

// The counterpart for short fees, with the same precondition towards xjGhRqfydoBuySell. It differs
// from the cash repayment in its request number, 196, and in the last argument.
void ETradeWTView::xjGhRqfydoBuySell2() {
    const std::string amount = xjhkpriceText ? xjhkpriceText->StringValue() : std::string();
    sendTradeWTData(196, "", amount, 0, 0, false, 0, "Credit.ghrqfy");
}
