// The order form's construction: shared objects, initial state, the
// ordinary rows at their construction frames, the sub-forms, observers.
#include <initializer_list>
#include <string>

#include "platform/ui/Appearance.h"
#include "platform/ui/Font.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

using namespace order_view;

namespace {

// Length limits for the code, price and quantity formatters. MakeOrdinaryRows stores each in its
// formatter before SetUpInput attaches that formatter to a field.
constexpr int kCodeLength = 6;
constexpr int kPriceLength = 9;
constexpr int kNumLength = 9;
constexpr double kTipFont = 12;
constexpr double kButtonX = 140;
constexpr double kAllButtonWidth = 50;

constexpr const char* kMsgRecvZqxx = "MSG_RECV_ZQXX";
constexpr const char* kMsgRecvTrade = "MSG_RECV_TRADE";
constexpr const char* kMsgRecvGpfxxy = "MSG_RECV_GPFXXY";
constexpr const char* kMsgRecvSdx = "MSG_RECV_SDXRECV";

tk::CColor Grey() {
    return tk::CColor::White(ETradeWTView::kGreyLevel);
}

// Gives the code, price and quantity inputs one look and tells them apart by tag: 4, 3 and 5. The
// field receives the formatter's address, and the callers pass members of the form, so each input
// keeps its own length limit. A local formatter would not do here.
void SetUpInput(CustonTextField& field, customTextFieldFormatter& formatter, int nTag) {
    field.SetTag(nTag);
    field.SetEditable(true);
    field.SetDrawsBackground(true);
    field.SetBackgroundColor(tk::CColor::White(1));
    field.SetBordered(true);
    field.SetTextColor(tk::CColor::Black());
    field.SetFormatter(&formatter);
}

}  // namespace

// Builds the whole form in a fixed order: shared objects, state, captions, ordinary rows,
// sub-forms, observers. Later steps read what earlier ones stored, for example tradeTypes,
// leftBlankWidth and titleLabelArray, so a step can't be moved up without checking what it reads.
ETradeWTView::ETradeWTView(const tk::CRect& data, QIMCoreSDKDelegate* sdk, int32_t WithTag,
                           int32_t TradeType, int32_t hostype, const std::string& itemID,
                           int32_t zqsgflag)
    : tk::CView(data) {
    // Shared objects.
    m_appDelegate = sdk;
    // A null sdk is accepted: the steps that need the delegate are skipped, and qimcore gets its
    // own null test again before the session manager is fetched.
    if (sdk != nullptr) {
        qimcore = QimCore::sharedInstanceios(sdk);
        if (qimcore != nullptr) m_custom = qimcore->GetCustomSetting();
    }
    m_nhostype = hostype;
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) {
        m_pclient = pCore->GetActiveClient(static_cast<uint64_t>(hostype));
    }
    GetServerTradeCCf();
    m_nzqsgflag = zqsgflag;
    m_nsuresetcode = 0;
    if (qimcore != nullptr) m_SessionMgrPro = qimcore->GetSessionMgr();
    if (sdk != nullptr) {
        g_pHqComm = sdk->GetHqHostComm();
        // Registers the form as a window object with this receiver and keeps the returned index.
        // The second connection below has a receiver and an index of its own, nsfwindindex, so the
        // two must not be mixed up.
        if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
        g_psfHqComm = sdk->GetsfHqHostComm2();
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }

    // State.
    m_dbpcachedict = platform::CValue::Dictionary();
    viewRect = data;
    showType = 0;
    ntag = WithTag;
    tradeTypes = TradeType;
    m_bphbjshowflag = Qsjc() != "BRKF";
    // MakeCaptions and the repayment tip start at this x, so it has to be set before any row is
    // built.
    leftBlankWidth = showType == 0 ? 5 : 2;
    m_sdkdelegate = sdk;
    saveDate = std::make_unique<DateSave>();
    // The scheme's colours are read once for every control built below.
    const QimColorSet& colors = QimColorSet::sharedInstance();
    SetBackgroundColor(colors.GetColor("TradeBar", "BackColor"));
    const double W = GetWtWidth();
    inputSave = std::make_unique<InputSave>();
    tradeccf = std::make_unique<Tradeccf>();
    tradeccf->loadTradeccf();
    m_bsdmmgnflag = itemID == "QIM_SDMR" || itemID == "QIM_SDMC";
    ReinitSjwtfs();

    // Captions: the buy set for every kind (the direction set-up relabels),
    // each text made once in the list.
    const char* code = tradeTypes == wtkind::kTypeKzzzg  ? "转股代码:"
                       : tradeTypes == wtkind::kTypeZqhs ? "回售代码:"
                       : !IsHasBjfsCombo()               ? "债券代码:"
                                                         : "证券代码:";
    // Replaces the whole caption list on each call. The position in the list decides the row: the
    // first text goes to row 1, the second to row 2, and so on.
    auto captions = [this](std::initializer_list<const char*> texts) {
        titleLabelArray.assign(texts.begin(), texts.end());
    };
    // Tested before the combo test, so the BRKC repayment kind gets its own nine captions whether
    // or not the form has a method combo. The last one is empty but still takes a row and a tag.
    if (Qsjc() == "BRKC" && tradeTypes == wtkind::kTypeMqhk) {
        captions({"股东代码:", code, "报价方式:", "需还款额", "逾期息费",
                  "卖出价格:", "最大可卖:", "卖出数量:", ""});
    } else if (!IsHasBjfsCombo()) {
        captions({"股东代码:", code, "买入价格:", "可用资金:", "最大可买:", "买入数量:"});
    } else {
        captions(
            {"股东代码:", code, "报价方式:", "买入价格:", "可用资金:", "最大可买:", "买入数量:"});
    }
    const double H = data.size.height;
    const tk::CColor text = colors.GetColor("GGBAR", "BtnTxtColor");
    MakeCaptions(H, text);
    MakeOrdinaryRows(H, W, text);

    // MakeSubFormPanel takes its size from these two members, so they are stored before
    // MakeSubForms runs.
    m_fxjhkViewHeight = static_cast<float>(data.size.height);
    m_fxjhkViewWidth = static_cast<float>(data.size.width);
    MakeSubForms();

    // Comes last because Observe also runs changeScheme and ProcessDarkMode at once, when the
    // ordinary controls and sub-forms have been built.
    Observe();
}

void ETradeWTView::MakeCaptions(double H, const tk::CColor& text) {
    // For a kind that fails this test no caption is made and m_captions gets no entries, although
    // titleLabelArray is filled. Code that walks the captions must not take the two sizes as
    // equal.
    if (!IsRightTradeType()) return;
    m_captions.reserve(titleLabelArray.size());
    for (size_t i = 0; i < titleLabelArray.size(); ++i) {
        const int n = static_cast<int>(i);
        // Rows count from 1 while the list counts from 0, hence n + 1. Caption 0 lands in row 1
        // beside the holder combo, and caption 1 in row 2 beside the code input.
        auto label = tk::MakeRef<tk::CTextField>(
            tk::CRect(leftBlankWidth, RowY(H, n + 1), kCaptionWidth, kRowHeight));
        label->SetTag(kCaptionTag + n);
        label->SetEditable(false);
        label->SetDrawsBackground(false);
        label->SetBordered(false);
        label->SetFont(tk::SystemFont(kCaptionFont));
        label->SetTextColor(text);
        label->SetStringValue(titleLabelArray[i]);
        AddSubview(label.get());
        m_captions.push_back(label);
    }
}

// Makes a read-only text without background, adds it to the form and returns the reference for the
// caller to keep. The quantity units start as "股" and the money units as "元".
tk::TRef<tk::CTextField> ETradeWTView::MakeUnitLabel(const tk::CRect& frame,
                                                     const std::string& title,
                                                     const tk::CColor& text) {
    auto label = tk::MakeRef<tk::CTextField>(frame);
    label->SetEditable(false);
    label->SetDrawsBackground(false);
    label->SetBordered(false);
    label->SetFont(tk::SystemFont(kCaptionFont));
    label->SetTextColor(text);
    label->SetStringValue(title);
    AddSubview(label.get());
    return label;
}

// Makes a read-only field on a grey ground, which sets shown values apart from the white inputs.
// As with the unit labels, it is already a subview when returned, so the caller must not add it
// again.
tk::TRef<tk::CTextField> ETradeWTView::MakeValueField(const tk::CRect& frame) {
    auto field = tk::MakeRef<tk::CTextField>(frame);
    field->SetEditable(false);
    field->SetDrawsBackground(true);
    field->SetBackgroundColor(Grey());
    field->SetBordered(false);
    field->SetTextColor(tk::CColor::Black());
    AddSubview(field.get());
    return field;
}

// Creates the controls of the ordinary rows from top to bottom. P is the price row and M the row
// of the largest possible quantity; the rows below the method combo are placed relative to these
// two, so an extra row only has to shift M.
void ETradeWTView::MakeOrdinaryRows(double H, double W, const tk::CColor& text) {
    // Made with an empty frame and empty text, so nothing shows until both are set. xjwtLabel and
    // gztsLabel also start with an empty frame.
    m_wcdbbl = tk::MakeRef<NSLabel>(tk::CRect());
    m_wcdbbl->setBackgroundColor(tk::CColor::Clear());
    m_wcdbbl->setTextColor(Red());
    m_wcdbbl->setFont(tk::SystemFont(kTipFont));
    m_wcdbbl->setText("");
    AddSubview(m_wcdbbl.get());

    gddmCombobox = tk::MakeRef<CustonComboBox>(tk::CRect(kFieldX, RowY(H, 1), W, kRowHeight));
    // The form is data source and delegate of both combo boxes, so tags 1 (holder) and 2 (method)
    // are what distinguishes them in the shared callbacks.
    gddmCombobox->SetTag(1);
    gddmCombobox->SetEditable(false);
    gddmCombobox->SetDrawsBackground(false);
    gddmCombobox->SetDataSource(this);
    gddmCombobox->SetComboDelegate(this);
    gddmCombobox->setFocusDelegate(this);
    gddmCombobox->SetNumberOfVisibleItems(kVisibleItems);
    AddSubview(gddmCombobox.get());

    m_codeFormatter.maxLength = kCodeLength;
    gpcodeText = tk::MakeRef<CustonTextField>(tk::CRect(kFieldX, RowY(H, 2), W, kRowHeight));
    SetUpInput(*gpcodeText, m_codeFormatter, 4);
    gpcodeText->SetDelegate(this);
    gpcodeText->setFocusDelegate(this);
    AddSubview(gpcodeText.get());

    // Lies on exactly the same frame as the code input and is added after it. Alpha 0 keeps it
    // invisible at first, so the input beneath shows; raising the alpha covers the code with the
    // name.
    gpnameLabel = tk::MakeRef<NSLabel>(tk::CRect(kFieldX, RowY(H, 2), W, kRowHeight));
    gpnameLabel->setFont(tk::SystemFont(kCaptionFont));
    gpnameLabel->setBackgroundColor(tk::CColor::White(1));
    gpnameLabel->setTextColor(tk::CColor::Black());
    gpnameLabel->setUserInteractionEnabled(true);
    gpnameLabel->initWithTarget(this, [this](tk::CView*) { OnClickGpName(); });
    gpnameLabel->setAlignment(tk::kAlignCenter);
    gpnameLabel->setAlpha(0);
    gpnameLabel->setText("");
    AddSubview(gpnameLabel.get());

    bjfsCombobox = tk::MakeRef<CustonComboBox>(tk::CRect(kFieldX, RowY(H, 3), W, kRowHeight));
    bjfsCombobox->SetTag(2);
    bjfsCombobox->SetEditable(false);
    bjfsCombobox->SetDrawsBackground(false);
    bjfsCombobox->SetDataSource(this);
    bjfsCombobox->SetComboDelegate(this);
    bjfsCombobox->setFocusDelegate(this);
    bjfsCombobox->SetNumberOfVisibleItems(kVisibleItems);
    bjfsCombobox->SetFont(tk::SystemFont(kTipFont));
    // The text shown and the method code set below must agree: the form starts as a limit order,
    // which is code 0.
    bjfsCombobox->SetStringValue(WtfsName(EWtfsCode::kLimit));
    AddSubview(bjfsCombobox.get());
    m_nsjwtfsdm = 0;

    // With the method combo in row 3 the price moves to row 4. P = 4 puts the funds in row 5, the
    // maximum in row 6 and the quantity in row 7, matching the seven captions; P = 3 gives 4, 5
    // and 6, matching the six.
    const int P = IsHasBjfsCombo() ? 4 : 3;
    m_priceFormatter.maxLength = kPriceLength;
    m_priceFormatter.showDot = true;
    gppriceText =
        tk::MakeRef<CustonTextField>(tk::CRect(kFieldX, RowY(H, P), W - kUnitWidth, kRowHeight));
    SetUpInput(*gppriceText, m_priceFormatter, 3);
    gppriceText->SetDelegate(this);
    gppriceText->setFocusDelegate(this);
    // In a conversion the price can't be typed, but the field still exists and doKzzZgHs sends its
    // text.
    if (tradeTypes == wtkind::kTypeKzzzg) gppriceText->SetEnabled(false);
    AddSubview(gppriceText.get());

    // kStepperStart is used both as the x offset of the stepper and as its starting value.
    // Changing it moves the two steppers as well as altering their first value.
    priceStepper = tk::MakeRef<tk::CStepper>(
        tk::CRect(kStepperStart + W, ValueY(H, P), kUnitWidth, kValueHeight));
    priceStepper->SetDoubleValue(kStepperStart);
    priceStepper->SetIncrement(1);
    // No target of its own: the action reaches the form.
    priceStepper->SetAction([this](tk::CControl*) { priceChange(); });
    AddSubview(priceStepper.get());
    // Starts equal to the stepper's own value, so the two agree before the first click. numValue
    // is paired with numStepper in the same way.
    priceValue = static_cast<float>(kStepperStart);

    priceUnitLabel =
        MakeUnitLabel(tk::CRect(kFieldX + W, RowY(H, P), kUnitWidth, kRowHeight), "元", text);
    priceUnitLabel->SetTag(kPriceUnitTag);

    xjwtLabel = MakeValueField(tk::CRect());
    xjwtLabel->SetStringValue("市价委托");
    moneynumText = MakeValueField(tk::CRect(kFieldX, ValueY(H, P + 1), W, kValueHeight));

    int M = P + 2;
    // The BRKC repayment kind puts the overdue interest in row P + 2, so the maximum and the
    // quantity each move down one. With P = 4, M becomes 7 instead of 6.
    if (Qsjc() == "BRKC" && tradeTypes == wtkind::kTypeMqhk) {
        yqxfLabel2 = MakeValueField(tk::CRect(kFieldX, ValueY(H, P + 2), W, kValueHeight));
        gpnumdwLabel3 = MakeUnitLabel(
            tk::CRect(kFieldX + W, RowY(H, P + 2), kUnitWidth, kRowHeight), "元", text);
        // Subtracting leftBlankWidth from the width keeps the right edge at 90 + W whatever the
        // left margin is. The tip is two rows high.
        phktip2 = MakeRedTip(
            this,
            tk::CRect(leftBlankWidth, RowY(H, P + 2), 90 + W - leftBlankWidth, 2 * kRowHeight),
            kRepayTipText);
        M = P + 3;
    }

    maxbuysellLabel = MakeValueField(tk::CRect(kFieldX, ValueY(H, M), W - 50, kValueHeight));
    allnumButton = tk::MakeRef<tk::CButton>(
        tk::CRect(20 + W, H - kRowPitch * M - 7, kAllButtonWidth, kButtonHeight), "全部");
    allnumButton->SetBordered(true);
    allnumButton->SetAction([this](tk::CControl*) { allNumClick(); });
    AddSubview(allnumButton.get());
    gpnumdwLabel =
        MakeUnitLabel(tk::CRect(kFieldX + W, RowY(H, M), kUnitWidth, kRowHeight), "股", text);

    m_numFormatter.maxLength = kNumLength;
    gpnumText = tk::MakeRef<CustonTextField>(
        tk::CRect(kFieldX, RowY(H, M + 1), W - kUnitWidth, kRowHeight));
    SetUpInput(*gpnumText, m_numFormatter, 5);
    gpnumText->setFocusDelegate(this);
    AddSubview(gpnumText.get());
    numStepper = tk::MakeRef<tk::CStepper>(
        tk::CRect(kStepperStart + W, ValueY(H, M + 1), kUnitWidth, kValueHeight));
    numStepper->SetDoubleValue(kStepperStart);
    numStepper->SetIncrement(1);
    numStepper->SetAction([this](tk::CControl*) { numChange(); });
    AddSubview(numStepper.get());
    numValue = static_cast<float>(kStepperStart);
    gpnumdwLabel2 =
        MakeUnitLabel(tk::CRect(kFieldX + W, RowY(H, M + 1), kUnitWidth, kRowHeight), "股", text);

    // Special views get no order button here, so code that touches doneButton has to allow for an
    // unset reference.
    if (!IsSpecialView()) {
        doneButton = tk::MakeRef<tk::CButton>(
            tk::CRect(kButtonX, H - kRowPitch * (M + 1) - 33, kButtonWidth, kButtonHeight),
            "买入下单");
        doneButton->SetBordered(true);
        doneButton->SetAction([this](tk::CControl*) { doneButtonClick(); });
        AddSubview(doneButton.get());
    }

    gztsLabel = tk::MakeRef<tk::CTextField>(tk::CRect());
    // Captions use the tags from kCaptionTag upward, one each, so adding the caption count places
    // this label's tag after theirs.
    gztsLabel->SetTag(kCaptionTag + CaptionCount());
    gztsLabel->SetEditable(false);
    gztsLabel->SetDrawsBackground(false);
    gztsLabel->SetBordered(false);
    gztsLabel->SetFont(tk::SystemFont(kCaptionFont));
    gztsLabel->SetTextColor(Red());
    gztsLabel->SetStringValue("");
    gztsLabel->SetHidden(true);
    AddSubview(gztsLabel.get());
}

// Makes a hidden panel of the stored size, with its top edge at the top of the form since y grows
// upward. It is already a subview when returned; whoever shows it must unhide it.
tk::TRef<tk::CView> ETradeWTView::MakeSubFormPanel() {
    auto panel = tk::MakeRef<tk::CView>(
        tk::CRect(0, Frame().size.height - m_fxjhkViewHeight, m_fxjhkViewWidth, m_fxjhkViewHeight));
    panel->SetBackgroundColor(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
    panel->SetHidden(true);
    AddSubview(panel.get());
    return panel;
}

void ETradeWTView::MakeSubForms() {
    if (tradeTypes == wtkind::kTypeDbphz) GenDbpHzView();
    if (tradeTypes == wtkind::kTypeXqhq) GenXqhqView();
    // Row handed to GenQyZdhyBox. It stays 4 unless the cash repayment sub-form is built, which
    // returns its own row.
    int32_t nRow = 4;
    if (tradeTypes == wtkind::kTypeXjhk || tradeTypes == wtkind::kTypeHkrqfy) nRow = GenXjhkView();
    if (tradeTypes == wtkind::kTypeXgsg) GenXgsgView();
    if (tradeTypes == wtkind::kTypeHyzq || tradeTypes == wtkind::kTypeHyzq2) GenHyzqView();
    // A range test on the numeric order of the kinds: a new constant placed between kTypeMqhk and
    // kTypeXqhq would count as a repayment kind too. The box also needs the setting m_bhkqyzdhy to
    // be non-zero.
    const bool bRepayKind = tradeTypes >= wtkind::kTypeMqhk && tradeTypes <= wtkind::kTypeXqhq;
    if (bRepayKind && m_custom && m_custom->m_bhkqyzdhy() != 0) GenQyZdhyBox(nRow);
}

void ETradeWTView::Observe() {
    // Each handler holds the form alone, small enough to live inside its
    // std::function; the registrations are ended by observer in the
    // destructor, so no tokens are kept.
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    static const std::string kAppearance = tk::kAppearanceChangedNotification;
    static const std::string kZqxx = kMsgRecvZqxx;
    static const std::string kTrade = kMsgRecvTrade;
    static const std::string kGpfxxy = kMsgRecvGpfxxy;
    static const std::string kSdx = kMsgRecvSdx;
    static const std::string kQuit = qimnote::kLoginQuit;
    // A null object means the sender doesn't matter, as for the quit message below; the four
    // answer messages are accepted only from this form.
    center.AddObserver(this, kAppearance, nullptr,
                       [this](const tk::CNotification& n) { darkModeChanged(n); });
    // The form relays its own parsed answers with itself as the object; a
    // relay of another form is not for it.
    center.AddObserver(this, kZqxx, this, [this](const tk::CNotification& n) { OnRecvZqxx(n); });
    center.AddObserver(this, kTrade, this, [this](const tk::CNotification& n) { OnTradeRecv(n); });
    center.AddObserver(this, kGpfxxy, this, [this](const tk::CNotification& n) { OnGpFxxy(n); });
    center.AddObserver(this, kSdx, this, [this](const tk::CNotification& n) { OnSdxRecv(n); });
    // Run once directly, so the new controls take the current scheme and appearance without
    // waiting for a notification.
    changeScheme();
    ProcessDarkMode();
    center.AddObserver(this, kQuit, nullptr, [this](const tk::CNotification& n) { OnQuitJy(n); });
}
