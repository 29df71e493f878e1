// The order form's construction per kind: captions, the price and maximum
// rows, the order button and the sub-form; every control's tag, frame,
// formatter, enabled state and action at H = 400, W = 310; the observers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/trade/order/OrderFormFixture.h"

namespace {

// Reads the captions by tag, counting up from kCaptionTag, so the result is in row order. The
// strings are copied out, which lets a caller pass a temporary form and compare after it has gone.
std::vector<std::string> Captions(ETradeWTView& form) {
    std::vector<std::string> out;
    for (int i = 0; i < form.CaptionCount(); ++i) {
        tk::CTextField* p = form.CaptionLabel(ETradeWTView::kCaptionTag + i);
        // A missing label leaves a visible entry instead of being skipped; otherwise the later
        // captions would move up one place and the comparison would blame the wrong row.
        out.push_back(p != nullptr ? p->StringValue() : "<gone>");
    }
    return out;
}

}  // namespace

using BuildTest = OrderFormTest;

TEST_F(BuildTest, EachKindGetsItsCaptionsRowsButtonAndSubForm) {
    enum ESub { kNone, kDbphz, kXjhk, kXqhq, kXgsg, kHyzq };
    struct Row {
        int32_t type;
        const char* pszBroker;
        int nCaptions;
        // P is the row of the price field and M the row of the maximum, both counted from 1 at the
        // top. Quantity sits in row M + 1. For kinds 60 and 61 the price is the third caption and
        // the maximum the fifth, hence 3 and 5, with quantity in row 6.
        int P, M;
        bool bDone;
        ESub sub;
        const char* pszCode;
    };
    // Kinds 37 and -5 expect the same layout as kind 0, so a number without a layout of its own
    // still yields a usable order form. Kind 20 appears twice because its layout also depends on
    // the broker.
    const Row rows[] = {
        {0, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {1, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {2, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {3, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {20, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {20, "BRKC", 9, 4, 7, true, kNone, "证券代码:"},
        {21, "BRKC", 7, 4, 6, true, kNone, "证券代码:"},
        {25, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {26, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {40, "QIM", 7, 4, 6, true, kNone, "转股代码:"},
        {41, "QIM", 7, 4, 6, true, kNone, "回售代码:"},
        {60, "QIM", 6, 3, 5, true, kNone, "债券代码:"},
        {61, "QIM", 6, 3, 5, true, kNone, "债券代码:"},
        {24, "QIM", 7, 4, 6, false, kXgsg, "证券代码:"},
        {8, "QIM", 0, 4, 6, false, kDbphz, nullptr},
        {22, "QIM", 0, 4, 6, false, kXjhk, nullptr},
        {43, "QIM", 0, 4, 6, false, kXjhk, nullptr},
        {23, "QIM", 0, 4, 6, false, kXqhq, nullptr},
        {29, "QIM", 0, 4, 6, false, kHyzq, nullptr},
        {30, "QIM", 0, 4, 6, false, kHyzq, nullptr},
        {37, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
        {-5, "QIM", 7, 4, 6, true, kNone, "证券代码:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.pszBroker);
        // The broker has to be set before the form is built, and again for each row, since the
        // previous row's broker would otherwise carry over.
        Broker(row.pszBroker);
        tk::TRef<ETradeWTView> form = Form(0, row.type, 1);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->CaptionCount(), row.nCaptions);
        // A null code caption marks the kinds with no captions at all, where index 1 would read
        // past the end of an empty vector.
        if (row.pszCode != nullptr) {
            EXPECT_EQ(Captions(*form)[1], row.pszCode);
        }
        // The notice takes the first tag after the captions: 564 + 7 = 571 for an ordinary form,
        // and 564 itself when there are no captions.
        EXPECT_EQ(form->gztsLabel->Tag(), 564 + row.nCaptions);
        EXPECT_TRUE(form->gztsLabel->IsHidden());
        EXPECT_EQ(form->gppriceText->Frame().origin.y, YRow(row.P));
        EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(row.M));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(row.M + 1));
        EXPECT_EQ(bool(form->doneButton), row.bDone);
        // At most one sub-form may exist. Comparing all five members with the one expected value
        // also catches a second sub-form built by mistake, and kNone requires all five to be null.
        EXPECT_EQ(bool(form->DBPHZView), row.sub == kDbphz);
        EXPECT_EQ(bool(form->XJHKView), row.sub == kXjhk);
        EXPECT_EQ(bool(form->XQHQView), row.sub == kXqhq);
        EXPECT_EQ(bool(form->XGSGView), row.sub == kXgsg);
        EXPECT_EQ(bool(form->HYZQView), row.sub == kHyzq);
        // The code field stays a direct child of the form even for kinds that show a sub-form.
        EXPECT_EQ(form->gpcodeText->Superview(), form.get());
        EXPECT_EQ(form->gppriceText->IsEnabled(), row.type != 40);
        EXPECT_EQ(bool(form->phktip2), row.nCaptions == 9);
        EXPECT_EQ(bool(form->yqxfLabel2), row.nCaptions == 9);
    }
}

TEST_F(BuildTest, CaptionSetsAndTheRepayRows) {
    Broker("BRKC");
    tk::TRef<ETradeWTView> repay = Form(20, 20, 1);
    EXPECT_EQ(Captions(*repay),
              (std::vector<std::string>{"股东代码:", "证券代码:", "报价方式:", "需还款额",
                                        "逾期息费", "卖出价格:", "最大可卖:", "卖出数量:", ""}));
    EXPECT_TRUE(SameRect(repay->yqxfLabel2->Frame(), tk::CRect(70, YValue(6), 310, 22)));
    EXPECT_TRUE(SameRect(repay->gpnumdwLabel3->Frame(), tk::CRect(380, YRow(6), 20, 26)));
    // The tip is 52 high, two rows of 26. With y growing upwards it starts at the bottom of row 6
    // and reaches the top of row 5.
    EXPECT_TRUE(SameRect(repay->phktip2->Frame(), tk::CRect(5, YRow(6), 395, 52)));
    EXPECT_EQ(repay->phktip2->text(), "本次还款金额会优先偿还逾期息费，\n请合理安排还款资金。");
    Broker("QIM");
    EXPECT_EQ(Captions(*Form(60, 60)),
              (std::vector<std::string>{
                  "股东代码:", "债券代码:", "买入价格:", "可用资金:", "最大可买:", "买入数量:"}));
    // Every form starts with the buy captions, sell kinds included.
    EXPECT_EQ(Captions(*Form(1, 1)),
              (std::vector<std::string>{"股东代码:", "证券代码:", "报价方式:", "买入价格:",
                                        "可用资金:", "最大可买:", "买入数量:"}));
}

TEST_F(BuildTest, ControlTableAtHeight400) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    EXPECT_EQ(form->GetWtWidth(), 310.0F);
    struct Row {
        const char* pszName;
        tk::CView* pView;
        int nTag;
        tk::CRect frame;
    };
    // Row 1 starts at y = 369 and each row below is 26 lower, so row 4 is 291 and row 7 is 213.
    // Controls sharing a row split the 310 width: 290 for the field plus 20 for its stepper, or
    // 260 for the maximum plus 50 for its button. A 22 high stepper is raised by 2 to centre it in
    // the row. The pointers are raw, so form must outlive the table.
    const Row rows[] = {
        {"holder", form->gddmCombobox.get(), 1, {70, 369, 310, 26}},
        {"code", form->gpcodeText.get(), 4, {70, 343, 310, 26}},
        {"name", form->gpnameLabel.get(), -1, {70, 343, 310, 26}},
        {"method", form->bjfsCombobox.get(), 2, {70, 317, 310, 26}},
        {"price", form->gppriceText.get(), 3, {70, 291, 290, 26}},
        {"price stepper", form->priceStepper.get(), -1, {360, 293, 20, 22}},
        {"price unit", form->priceUnitLabel.get(), 100, {380, 291, 20, 26}},
        {"market note", form->xjwtLabel.get(), -1, {0, 0, 0, 0}},
        {"funds", form->moneynumText.get(), -1, {70, 267, 310, 22}},
        {"maximum", form->maxbuysellLabel.get(), -1, {70, 241, 260, 22}},
        {"all", form->allnumButton.get(), -1, {330, 237, 50, 30}},
        {"max unit", form->gpnumdwLabel.get(), -1, {380, 239, 20, 26}},
        {"quantity", form->gpnumText.get(), 5, {70, 213, 290, 26}},
        {"quantity stepper", form->numStepper.get(), -1, {360, 215, 20, 22}},
        {"quantity unit", form->gpnumdwLabel2.get(), -1, {380, 213, 20, 26}},
        {"order", form->doneButton.get(), -1, {140, 185, 70, 30}},
        {"notice", form->gztsLabel.get(), 571, {0, 0, 0, 0}},
        {"ratio", form->m_wcdbbl.get(), -1, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        ASSERT_NE(row.pView, nullptr);
        // Several controls share tag -1, so a lookup by tag cannot tell them apart; the table
        // therefore goes through the members.
        EXPECT_EQ(row.pView->Tag(), row.nTag);
        EXPECT_TRUE(SameRect(row.pView->Frame(), row.frame)) << RectText(row.pView->Frame());
        // This holds for the controls with an empty frame too: they are already attached to the
        // form, though they take up no space yet.
        EXPECT_EQ(row.pView->Superview(), form.get());
    }
    for (int i = 0; i < 7; ++i) {
        tk::CTextField* p = form->CaptionLabel(564 + i);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(SameRect(p->Frame(), tk::CRect(5, YRow(i + 1), 70, 26)));
        EXPECT_FALSE(p->IsEditable());
        EXPECT_EQ(form->ViewWithTag(564 + i), p);
    }
    EXPECT_EQ(form->bjfsCombobox->StringValue(), "限价委托");
    EXPECT_EQ(form->xjwtLabel->StringValue(), "市价委托");
    EXPECT_EQ(form->allnumButton->Title(), "全部");
    EXPECT_EQ(form->doneButton->Title(), "买入下单");
    EXPECT_EQ(form->gpnumdwLabel->StringValue(), "股");
    EXPECT_EQ(form->gpnameLabel->alpha(), 0.0F);
    EXPECT_FALSE(form->moneynumText->IsEditable());
    EXPECT_TRUE(form->gpcodeText->IsEditable());
    EXPECT_EQ(form->priceStepper->DoubleValue(), 50);
    EXPECT_EQ(form->numStepper->Increment(), 1);
    EXPECT_FALSE(form->IsFlipped());
    EXPECT_EQ(form->m_nsjwtfsdm, 0);
    EXPECT_EQ(form->m_ncmindex, -1);
    EXPECT_EQ(form->lastbsflag, -1);
    EXPECT_EQ(form->m_xsflag, 2);
    EXPECT_EQ(form->xgsgMSGS, 500);
    EXPECT_TRUE(form->m_bOnlyRunOne);
    EXPECT_EQ(form->m_fxjhkViewHeight, 400.0F);
    // The formatters: code digits up to 6, price one point up to 9, quantity
    // digits up to 9.
    EXPECT_TRUE(form->gpcodeText->InsertTyped("600000"));
    EXPECT_EQ(form->gpcodeText->StringValue(), "600000");
    // A seventh digit is refused and the text stays as it was, neither cut nor shifted. The second
    // point in the price and the letter in the quantity are dropped the same way.
    form->gpcodeText->InsertTyped("1");
    EXPECT_EQ(form->gpcodeText->StringValue(), "600000");
    form->gppriceText->InsertTyped("10.5");
    form->gppriceText->InsertTyped(".");
    EXPECT_EQ(form->gppriceText->StringValue(), "10.5");
    form->gpnumText->InsertTyped("12");
    form->gpnumText->InsertTyped("a");
    EXPECT_EQ(form->gpnumText->StringValue(), "12");
}

TEST_F(BuildTest, QuickOrderIdsAndBrokerMarks) {
    // The flag follows the id string passed as the last argument: both QIM_ ids set it, on form 0
    // and on form 1, while the ComboJY_ id leaves it false.
    EXPECT_TRUE(Form(0, 0, 0, "QIM_SDMR")->m_bsdmmgnflag);
    EXPECT_TRUE(Form(1, 1, 0, "QIM_SDMC")->m_bsdmmgnflag);
    EXPECT_FALSE(Form(0, 0, 0, "ComboJY_Buy2")->m_bsdmmgnflag);
    EXPECT_TRUE(Form(0, 0)->m_bphbjshowflag);
    Broker("BRKF");
    EXPECT_FALSE(Form(0, 0)->m_bphbjshowflag);
}

TEST_F(BuildTest, DesignatedContractBoxFollowsTheSetting) {
    for (int32_t type : {20, 21, 22, 23}) {
        m_custom->setM_bhkqyzdhy(0);
        // A fresh form is built after each change of the setting, so the check covers what
        // construction reads, not whether an open form reacts.
        EXPECT_FALSE(Form(0, type)->qyzdhyBut) << type;
        m_custom->setM_bhkqyzdhy(1);
        EXPECT_TRUE(Form(0, type)->qyzdhyBut) << type;
    }
    // The loop leaves the setting at 1, so the box is absent here because of the kind alone. Kind
    // 43 shares its sub-form with 22 but still gets no box.
    EXPECT_FALSE(Form(0, 43)->qyzdhyBut);
    EXPECT_FALSE(Form(0, 0)->qyzdhyBut);
}

// Six observations per form, all gone with the form.
TEST_F(BuildTest, ObservationsEndWithTheForm) {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // Counts are compared with this starting value, so observers registered elsewhere do not
    // disturb the test. Two forms of six observations each give the 12 below.
    const int nBefore = center.ObserverCount();
    {
        tk::TRef<ETradeWTView> form = Form(0, 0);
        tk::TRef<ETradeWTView> other = Form(1, 1);
        EXPECT_EQ(center.ObserverCount(), nBefore + 12);
    }
    EXPECT_EQ(center.ObserverCount(), nBefore);
}

// A message box of a failed check moves the focus to its field 0.1 s after
// it closed; a form released meanwhile gets no call.
TEST_F(BuildTest, FocusAfterAMessageBoxWaitsATenthOfASecond) {
    HeadlessScope headless;
    // The form needs a window, because the first responder is a property of the window and not of
    // the view.
    HeadlessWindow window(tk::CRect(0, 0, 400, 400));
    tk::TRef<ETradeWTView> form = Form(0, 0);
    window->ContentView()->AddSubview(form.get());
    struct Row {
        int32_t result, tag;
        tk::CView* pField;
    };
    // The order matters, as one form serves all rows and focus carries over. The third row leaves
    // it on the code field; result 0 and the unmatched tag 4 must then leave it there, which is
    // why both expect the code field.
    const Row rows[] = {{1, 2, form->gppriceText.get()},
                        {1, 3, form->gpnumText.get()},
                        {1, 1, form->gpcodeText.get()},
                        {0, 2, form->gpcodeText.get()},
                        {1, 4, form->gpcodeText.get()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.result) + "/" + std::to_string(row.tag));
        form->handleResult(row.result, row.tag);
        // The test clock moves by hand, so nothing really waits. 0.05 s is short of the delay, and
        // the further 0.06 s makes 0.11 s, just past the 0.1 s.
        m_loop.Clock().Advance(0.05);
        m_loop.Loop().RunPending();
        m_loop.Clock().Advance(0.06);
        m_loop.Loop().RunPending();
        EXPECT_EQ(window->FirstResponder(), row.pField);
    }
    tk::TRef<ETradeWTView> gone = Form(0, 0);
    window->ContentView()->AddSubview(gone.get());
    gone->handleResult(1, 2);
    // The form is taken out of the window as well as dropped from gone, so that the view tree does
    // not keep it alive while its focus call is still pending.
    gone->RemoveFromSuperview();
    gone = nullptr;
    // 0.2 s takes the pending call well past its due time. Nothing is compared afterwards; the
    // test passes if the loop runs without touching the released form.
    m_loop.Clock().Advance(0.2);
    m_loop.Loop().RunPending();
}
