// The order form's sub-forms headless: the repayment panels (rows,
// captions, the rows the designated-contract box is given, the amount's
// stepper, "全部" and the checks), the IPO subscription panel of every
// variant with its checks and confirmation, the risk-product rule list,
// contract extension against a contract-list double, and the designated
// contract's box, window and page message.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/order/TradeKinds.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using namespace wtkind;

// The helpers read a form's panels by view tag and turn anything absent into a value that no
// expectation here uses, so a missing control fails a comparison instead of crashing the test.
// Forms come from the fixture's Form(). A step that opens message boxes goes through Boxes(),
// since a box is modal and somebody has to close it.
class SubFormTest : public OrderFormTest {
protected:
    static std::string TextOf(tk::CView* pPanel, int nTag) {
        auto* p =
            pPanel != nullptr ? dynamic_cast<tk::CControl*>(pPanel->ViewWithTag(nTag)) : nullptr;
        return p != nullptr ? p->StringValue() : "<none>";
    }
    // Four times -1 stands for a missing panel or tag. The frame is in the coordinates of the
    // view's parent, where y grows upward: row 1 of a 400-point panel is at 400 - 26 - 5 = 369,
    // row 4 at 400 - 104 - 5 = 291.
    static tk::CRect FrameOf(tk::CView* pPanel, int nTag) {
        tk::CView* p = pPanel != nullptr ? pPanel->ViewWithTag(nTag) : nullptr;
        return p != nullptr ? p->Frame() : tk::CRect(-1, -1, -1, -1);
    }
    // The captions of the panel from tag 564 on, until one is missing.
    static std::vector<std::string> Captions(tk::CView* pPanel) {
        std::vector<std::string> out;
        // The walk relies on consecutive caption tags. With 564 to 567 present it gives four
        // strings and stops at 568. A caption missing in the middle also cuts off those behind it,
        // which shows because the callers compare the whole list. A null panel gives an empty
        // list.
        for (int nTag = 564; pPanel != nullptr && pPanel->ViewWithTag(nTag) != nullptr; ++nTag)
            out.push_back(TextOf(pPanel, nTag));
        return out;
    }
    // Runs the step while the answerer closes its boxes with the results.
    static std::vector<ETradeWTView::WtAlertRecord> Boxes(ETradeWTView& form,
                                                          std::deque<int> results,
                                                          const std::function<void()>& step) {
        // Counted before the step, so that boxes the form has already recorded stay out of the
        // result: with two recorded and one more opened, the copy starts at index 2 and holds one
        // record.
        const size_t nBefore = form.Alerts().size();
        // The answerer has to exist before the step and live through it, because a step that opens
        // a modal box does not return until the box is closed.
        OrderAlertAnswerer answer(form, std::move(results));
        step();
        return {form.Alerts().begin() + static_cast<std::ptrdiff_t>(nBefore), form.Alerts().end()};
    }
};

// --- Repayment -------------------------------------------------------------------------------

TEST_F(SubFormTest, RepaymentPanelsByKindAndBroker) {
    struct Case {
        const char* broker;
        int32_t kind;
        int32_t nRows;  // GenXjhkView's answer
        std::vector<std::string> captions;
        int r;  // the amount row
        bool bFourth, bTip;
    };
    // The amount row r equals the number of captions, and the button and the tip hang on it. The
    // answer of XjhkRows() is a separate and larger number: the BRKC cash panel has five captions
    // and r = 5 but answers 8.
    const Case cases[] = {
        {"QIM",
         kTypeXjhk,
         5,
         {"币    种:", "可用金额:", "需还款额:", "还款金额:"},
         4,
         false,
         false},
        {"BRKB",
         kTypeXjhk,
         5,
         {"币    种:", "可用金额:", "需还款额:", "还款金额:"},
         4,
         false,
         false},
        {"BRKC",
         kTypeXjhk,
         8,
         {"币    种:", "可用金额:", "需还款额:", "逾期息费:", "还款金额:"},
         5,
         true,
         true},
        {"QIM",
         kTypeHkrqfy,
         6,
         {"币    种:", "应还费用:", "应还利息:", "息费总额:", "还款金额:"},
         5,
         true,
         false},
        {"BRKC",
         kTypeHkrqfy,
         8,
         {"币    种:", "应还费用:", "应还利息:", "息费总额:", "还款金额:"},
         5,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " kind " + std::to_string(c.kind));
        Broker(c.broker);
        tk::TRef<ETradeWTView> form = Form(c.kind, c.kind, 1);
        tk::CView* pPanel = form->XJHKView.get();
        ASSERT_NE(pPanel, nullptr);
        const double h = 400, W = form->GetWtWidth();
        EXPECT_EQ(form->XjhkRows(), c.nRows);
        EXPECT_EQ(Captions(pPanel), c.captions);
        EXPECT_TRUE(SameRect(FrameOf(pPanel, 564), tk::CRect(5, YRow(1), 70, 26)));
        EXPECT_EQ(form->BZArray, c.kind == kTypeHkrqfy
                                     ? std::vector<std::string>({"人民币", "美元", "港币"})
                                     : std::vector<std::string>({"人民币"}));
        EXPECT_EQ(form->BZCombobox->StringValue(), "人民币");
        EXPECT_EQ(form->kyjeLabel->StringValue(), "0.00");
        // In the cash panel the label ends at 70 + W - 51 = W + 19, one point short of the "全部"
        // button at W + 20, which sits beside this row. In the fee panel the button is a row
        // lower, and the label may be 50 points wider.
        EXPECT_TRUE(SameRect(form->xhkeLabel->Frame(),
                             tk::CRect(70, YValue(3), c.kind == kTypeXjhk ? W - 51 : W - 1, 22)));
        // The fourth value label shows "逾期息费:" in the BRKC cash panel and "息费总额:" in the fee
        // panel. Elsewhere the pointer is null, so whoever fills or reads the label has to test it
        // first.
        EXPECT_EQ(form->yqxfLabel != nullptr, c.bFourth);
        if (form->yqxfLabel) {
            EXPECT_TRUE(SameRect(form->yqxfLabel->Frame(),
                                 tk::CRect(70, YValue(4), c.kind == kTypeXjhk ? W : W - 40, 22)));
        }
        // The button's top is 56 or 82 points down, beside row 3 or row 4, the row whose value it
        // copies into the amount. That makes y 400 - 56 - 30 = 314 for cash and 400 - 82 - 30 =
        // 288 for fees.
        EXPECT_TRUE(SameRect(form->xhkeAllMoneyButton->Frame(),
                             tk::CRect(W + 20, h - (c.kind == kTypeXjhk ? 56 : 82) - 30, 50, 30)));
        EXPECT_TRUE(SameRect(form->xjhkpriceText->Frame(), tk::CRect(70, YRow(c.r), W - 20, 26)));
        EXPECT_EQ(form->xjhkpriceText->Tag(), 3);
        // The amount field ends at 70 + W - 20 = W + 50, exactly where the stepper begins. A
        // change to the field's width has to move the stepper too.
        EXPECT_TRUE(
            SameRect(form->xjhkpriceStepper->Frame(), tk::CRect(W + 50, YValue(c.r), 20, 22)));
        EXPECT_EQ(TextOf(pPanel, 100), "元");
        // With r = 4 the button's y is 400 - 104 - 38 = 258, with r = 5 it is 232. Its lower edge
        // is 26r + 38 points down and the tip starts at 26r + 48, which leaves ten points between
        // the two.
        EXPECT_TRUE(SameRect(FrameOf(pPanel, 9991), tk::CRect(160, h - 26 * c.r - 38, 70, 30)));
        EXPECT_EQ(form->phktip != nullptr, c.bTip);
        if (form->phktip) {
            EXPECT_EQ(form->phktip->text(),
                      "本次还款金额会优先偿还逾期息费，\n请合理安排还款资金。");
            EXPECT_TRUE(SameRect(form->phktip->Frame(),
                                 tk::CRect(5, h - (26 * c.r + 48) - 52, W + 85, 52)));
        }
        // Construction fills the panel but does not show it, so all the checks above read a hidden
        // panel.
        EXPECT_TRUE(pPanel->IsHidden());
    }
}

TEST_F(SubFormTest, RepaymentTipNeverBelowThePanel) {
    Broker("BRKC");
    // At this height the usual formula would put the tip at 200 - (26 * 5 + 48) - 52 = -30, under
    // the panel's lower edge, so it is held at 5 instead. At 400 points the same formula gives 170
    // and the limit plays no part.
    tk::TRef<ETradeWTView> form = Form(kTypeXjhk, kTypeXjhk, 1, "ComboJY_Buy2", 0, 300, 200);
    ASSERT_TRUE(form->phktip);
    EXPECT_EQ(form->phktip->Frame().origin.y, 5);
}

TEST_F(SubFormTest, SecuritiesReturnPanel) {
    tk::TRef<ETradeWTView> form = Form(kTagMqhq, kTypeXqhq, 1);
    tk::CView* pPanel = form->XQHQView.get();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(Captions(pPanel),
              std::vector<std::string>({"股东代码:", "证券代码:", "最大可还:", "还券数量:"}));
    EXPECT_TRUE(SameRect(FrameOf(pPanel, 567), tk::CRect(5, YRow(4), 70, 26)));
    // The button follows the four captions by the rule of the repayment panels: 400 - 26 * 4 - 38
    // = 258.
    EXPECT_TRUE(SameRect(FrameOf(pPanel, 9990), tk::CRect(140, 400 - 142, 70, 30)));
    EXPECT_EQ(TextOf(pPanel, 9990), "下  单");
}

TEST_F(SubFormTest, AmountStepperAndAll) {
    struct Case {
        int32_t kind;
        const char* amount;
        int nDirection;  // the stepper: +1 up, -1 down, 0 "全部"
        const char *kyje, *xhke, *yqxf;
        const char* expected;
    };
    // One step is 0.01 and the result is written with two decimals. Empty text or text that is no
    // number counts as zero. A step down stops at zero: 0.005 - 0.01 would be negative and gives
    // "0.00". Nothing wraps at five digits either, as 99999.99 goes on to 100000.00.
    const Case cases[] = {
        {kTypeXjhk, "0.005", -1, "", "", "", "0.00"},
        {kTypeXjhk, "0.00", -1, "", "", "", "0.00"},
        {kTypeXjhk, "12.30", 1, "", "", "", "12.31"},
        {kTypeXjhk, "", 1, "", "", "", "0.01"},
        {kTypeXjhk, "abc", -1, "", "", "", "0.00"},
        {kTypeXjhk, "99999.99", 1, "", "", "", "100000.00"},
        {kTypeXjhk, "5", 0, "-1.00", "88.10", "", "5"},
        {kTypeXjhk, "5", 0, "0.00", "88.10", "", "88.10"},
        {kTypeXjhk, "5", 0, "x", "88.10", "", "5"},
        {kTypeHkrqfy, "5", 0, "12.30", "0.75", "13.05", "13.05"},
        {kTypeHkrqfy, "5", 0, "", "", "-0.01", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + std::to_string(c.nDirection));
        tk::TRef<ETradeWTView> form = Form(c.kind, c.kind, 1);
        form->xjhkpriceText->SetStringValue(c.amount);
        form->kyjeLabel->SetStringValue(c.kyje);
        form->xhkeLabel->SetStringValue(c.xhke);
        // The default broker's cash panel has no such label, and the column is empty in its rows.
        if (form->yqxfLabel) form->yqxfLabel->SetStringValue(c.yqxf);
        // Direction 0 presses "全部". In the cash panel it copies xhkeLabel when kyjeLabel holds a
        // number that is not negative: "0.00" lets 88.10 through, while "-1.00" and "x" leave the
        // typed 5. In the fee panel it copies yqxfLabel, 13.05 here, and a negative value there
        // leaves the amount alone.
        if (c.nDirection == 0) {
            form->xjhkAllMoneyButton();
        } else {
            form->xjhkpriceStepper->Step(c.nDirection);
        }
        EXPECT_EQ(form->xjhkpriceText->StringValue(), c.expected);
    }
}

TEST_F(SubFormTest, RepaymentChecksAndConfirmation) {
    struct Case {
        const char* broker;
        int32_t kind;
        const char* amount;
        const char* message;
        int32_t nTag;
        const char* text;
    };
    // The smallest amounts mark the limit: 0.001 is refused and 0.002 reaches the confirmation.
    // The confirmation quotes the amount as typed, without rounding or padding to two decimals.
    // The name of the cash action depends on the broker, "现金还款" for QIM and "直接还款" for BRKB.
    const Case cases[] = {
        {"QIM", kTypeXjhk, "", "提示", 1, "请输入正确的还款金额"},
        {"QIM", kTypeXjhk, "0.001", "提示", 1, "请输入正确的还款金额"},
        {"QIM", kTypeXjhk, ".", "提示", 1, "请输入正确的还款金额"},
        {"QIM", kTypeHkrqfy, "0", "提示", 1, "请输入正确的归还金额"},
        {"QIM", kTypeXjhk, "0.002", "交易确认", 0,
         "请确认以下信息:\r\r操作类别:   现金还款\r还款金额:   0.002 元"},
        {"BRKB", kTypeXjhk, "100", "交易确认", 0,
         "请确认以下信息:\r\r操作类别:   直接还款\r还款金额:   100 元"},
        {"BRKB", kTypeHkrqfy, "1.5", "交易确认", 0,
         "请确认以下信息:\r\r操作类别:   归还融券费用\r还款金额:   1.5 元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + c.amount);
        Broker(c.broker);
        tk::TRef<ETradeWTView> form = Form(c.kind, c.kind, 1);
        form->xjhkpriceText->SetStringValue(c.amount);
        // Each row opens one box, so one result is enough. A 0 does not agree to a confirmation,
        // and the typed amount is expected to be still there afterwards, as it is after a refusal.
        const auto boxes = Boxes(*form, {0}, [&] {
            // The two kinds share the amount field and the layout of the box but have entry points
            // of their own. Their refusals differ in one word, "还款金额" for cash and "归还金额" for
            // fees.
            if (c.kind == kTypeXjhk) {
                form->xjhkdoBuySell();
            } else {
                form->xjGhRqfydoBuySell();
            }
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, c.message);
        EXPECT_EQ(boxes[0].nTag, c.nTag);
        EXPECT_EQ(boxes[0].informative, c.text);
        EXPECT_EQ(form->xjhkpriceText->StringValue(), c.amount);
    }
}

// --- IPO subscription -------------------------------------------------------------------------

TEST_F(SubFormTest, SubscriptionPanelOfEveryVariant) {
    const std::vector<std::string> base = {"股东代码:", "新股代码:", "申购价格:", "申购下限:",
                                           "申购上限:", "可用资金:", "最大可申:", "申购数量:"};
    struct Case {
        int32_t flag;
        std::vector<std::string> right;  // captions of the right-hand column
        bool bNoMax;
        double fButtonTop;
        std::vector<const char*> fields;  // the new share's value fields made
    };
    // Variants 0, 1 and 6 have no right-hand column. Variants 2 and 4 show a single issue date
    // there, 3 and 5 a start and an end date. The button's top follows the left column: eight rows
    // give 26 * 8 + 8 = 216, and the seven rows of variant 1 give 190.
    const Case cases[] = {
        {0, {}, false, 216, {"sgjg"}},
        {6, {}, false, 216, {"sgjg"}},
        {1, {}, true, 190, {"sgjg"}},
        {2,
         {"价格下限:", "价格上限:", "发行状态:", "发行日期:"},
         false,
         216,
         {"sgjg", "sgjgsx", "fxzt", "fxrq"}},
        {4,
         {"价格下限:", "价格上限:", "发行状态:", "发行日期:"},
         false,
         216,
         {"sgjg", "sgjgsx", "fxzt", "fxrq"}},
        {3,
         {"价格下限:", "价格上限:", "发行状态:", "开始日期:", "终止日期:"},
         false,
         216,
         {"sgjg", "sgjgsx", "fxzt", "ksrq", "zzrq"}},
        {5,
         {"价格下限:", "价格上限:", "发行状态:", "开始日期:", "终止日期:"},
         false,
         216,
         {"sgjg", "sgjgsx", "fxzt", "ksrq", "zzrq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag));
        tk::TRef<ETradeWTView> form = Form(kTagXgsg, kTypeXgsg, 0, "ComboJY_Buy3", c.flag);
        tk::CView* pPanel = form->XGSGView.get();
        ASSERT_NE(pPanel, nullptr);
        std::vector<std::string> expected = base;
        // Index 6 is "最大可申:". With it gone, the quantity caption moves up by one tag and one row.
        if (c.bNoMax) expected.erase(expected.begin() + 6);
        expected.insert(expected.end(), c.right.begin(), c.right.end());
        EXPECT_EQ(Captions(pPanel), expected);
        for (size_t i = 0; i < c.right.size(); ++i) {
            // The row number k counts from 1 while the tags go on after the left column: k = 1
            // gives 564 + 8 + 1 - 1 = 572. The fixed 8 holds because the one variant with seven
            // left captions has no right-hand column.
            const int k = static_cast<int>(i) + 1;
            EXPECT_TRUE(
                SameRect(FrameOf(pPanel, 564 + 8 + k - 1), tk::CRect(205, YRow(k), 70, 26)));
        }
        EXPECT_TRUE(
            SameRect(FrameOf(pPanel, 9992), tk::CRect(140, 400 - c.fButtonTop - 30, 70, 30)));
        EXPECT_EQ(TextOf(pPanel, 9992), "申  购");
        // The whole set of labels is checked for each variant, so a label that the row does not
        // list has to be null and not merely empty. Code that writes these values must test each
        // pointer that depends on the variant.
        const std::vector<std::pair<const char*, tk::CTextField*>> fields = {
            {"sgjg", form->sgjgLabel.get()}, {"sgjgsx", form->sgjgsxLabel.get()},
            {"fxzt", form->fxztLabel.get()}, {"fxrq", form->fxrqLabel.get()},
            {"ksrq", form->ksrqLabel.get()}, {"zzrq", form->zzrqLabel.get()}};
        for (const auto& field : fields) {
            const std::string name = field.first;
            // The name is a std::string so that the comparison is by characters; two const char
            // pointers would be compared by address.
            const bool bMade = std::find_if(c.fields.begin(), c.fields.end(), [&](const char* q) {
                                   return name == q;
                               }) != c.fields.end();
            EXPECT_EQ(field.second != nullptr, bMade) << name;
        }
        EXPECT_EQ(form->sgjgLabel->StringValue(), "0");
        const double W = form->GetWtWidth();
        EXPECT_TRUE(SameRect(form->sgxxLabel->Frame(), tk::CRect(70, YValue(4), W, 22)));
        EXPECT_TRUE(SameRect(form->sgsxLabel->Frame(), tk::CRect(70, YValue(5), W, 22)));
    }
}

TEST_F(SubFormTest, SubscriptionRowsAfterTheDirectionSetUp) {
    for (int32_t flag : {0, 1, 3}) {
        SCOPED_TRACE(flag);
        tk::TRef<ETradeWTView> form = Form(kTagXgsg, kTypeXgsg, 0, "ComboJY_Buy3", flag);
        // The frame is set once more, at the size the form already has, and the positions are read
        // after that.
        form->SetFrame(tk::CRect(0, 0, 400, 400));
        const double W = form->GetWtWidth();
        EXPECT_TRUE(SameRect(form->moneynumText->Frame(), tk::CRect(70, YValue(6), W, 22)));
        // Without the "最大可申:" row the quantity field is in row 7, y = 400 - 182 - 5 = 213. With it
        // the field is in row 8, at 187.
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(flag == 1 ? 7 : 8));
        // In variant 3 the price is typed, so gppriceText takes row 3 and sgjgLabel becomes the
        // first value of the right-hand column, level with "价格下限:". In variants 0 and 1 sgjgLabel
        // itself stands in row 3 as the price.
        if (flag == 3) {
            EXPECT_EQ(form->gppriceText->Frame().origin.y, YRow(3));
            int k = 1;
            for (tk::CTextField* p :
                 {form->sgjgLabel.get(), form->sgjgsxLabel.get(), form->fxztLabel.get(),
                  form->ksrqLabel.get(), form->zzrqLabel.get()}) {
                EXPECT_TRUE(SameRect(p->Frame(), tk::CRect(270, YRow(k++), W, 26)));
            }
        } else {
            EXPECT_TRUE(SameRect(form->sgjgLabel->Frame(), tk::CRect(70, YRow(3), W, 26)));
        }
    }
}

TEST_F(SubFormTest, BrkaRiskText) {
    Broker("BRKA");
    tk::TRef<ETradeWTView> form = Form(kTagXgsg, kTypeXgsg, 0, "ComboJY_Buy3", 0);
    // The text is looked up by its type among the panel's direct subviews; if there were several,
    // the last would be taken. The second half of the test shows that the same variant has no such
    // view for QIM.
    NSLabel* pTip = nullptr;
    for (const auto& p : form->XGSGView->Subviews())
        if (auto* q = dynamic_cast<NSLabel*>(p.get())) pTip = q;
    ASSERT_NE(pTip, nullptr);
    EXPECT_TRUE(SameRect(pTip->Frame(), tk::CRect(205, 400 - 272, 190, 130)));
    // rfind from position 0 tests for a beginning. The character after "1." is a no-break space
    // while the one after "2." is a plain space, so retyping the text with ordinary spaces makes
    // this check fail.
    EXPECT_EQ(pTip->text().rfind("风险提示:\n1.\u00a0新股、新债存在上市后跌破发行价的风险", 0), 0u);
    EXPECT_NE(pTip->text().find("\n2. 新股、新债中签后将于T+2日(T日申购)"), std::string::npos);
    Broker("QIM");
    tk::TRef<ETradeWTView> other = Form(kTagXgsg, kTypeXgsg, 0, "ComboJY_Buy3", 0);
    for (const auto& p : other->XGSGView->Subviews())
        EXPECT_EQ(dynamic_cast<NSLabel*>(p.get()), nullptr);
}

TEST_F(SubFormTest, SubscriptionChecksAndConfirmation) {
    struct Case {
        int32_t flag;
        const char *code, *price, *quantity;
        int32_t nTag;
        const char* text;
    };
    // The price is checked for variants 2 and 3, where it is typed; variants 0 and 1 pass with
    // "0.00" or nothing in the field. 999999.99 is accepted and 1000000 is not. A price refusal
    // carries tag 2, a missing code or quantity tag 1, the confirmation tag 0.
    const Case cases[] = {
        {0, "", "", "1000", 1, "请输入股票代码"},
        {3, "787001", "", "1000", 2, "请输入委托价格!"},
        {3, "787001", "0.00", "1000", 2, "请输入有效的交易价格!"},
        {2, "787001", "1000000", "1000", 2, "请输入有效的交易价格!"},
        {0, "787001", "0.00", "0", 1, "请输入申购数量"},
        {0, "787001", "", "abc", 1, "请输入申购数量"},
        {1, "787001", "", "", 1, "请输入申购数量"},
        {0, "787001", "0.00", "1000", 0,
         "请确认以下信息:\r\r操作类别:   新股申购\r股票代码:   787001 新股甲\r"
         "申购价格:   10.50 元\r申购数量:   1000 股\r"},
        {3, "787001", "999999.99", "500", 0,
         "请确认以下信息:\r\r操作类别:   新股申购\r股票代码:   787001 新股甲\r"
         "申购价格:   999999.99 元\r申购数量:   500 股\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag ") + std::to_string(c.flag) + " " + c.price + " " +
                     c.quantity);
        tk::TRef<ETradeWTView> form = Form(kTagXgsg, kTypeXgsg, 0, "ComboJY_Buy3", c.flag);
        form->gpcodeText->SetStringValue(c.code);
        form->gppriceText->SetStringValue(c.price);
        form->gpnumText->SetStringValue(c.quantity);
        // Both prices are filled in so that the confirmation shows which one is used: variant 0
        // quotes this label's 10.50 and ignores the typed 0.00, variant 3 quotes the typed
        // 999999.99.
        form->sgjgLabel->SetStringValue("10.50");
        form->setM_strzqmc("新股甲");
        const auto boxes = Boxes(*form, {0}, [&] { form->xgsgdoBuySell(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].nTag, c.nTag);
        EXPECT_EQ(boxes[0].message, c.nTag == 0 ? "交易确认" : "提示");
        EXPECT_EQ(boxes[0].informative, c.text);
        EXPECT_EQ(form->gpnumText->StringValue(), c.quantity);
    }
}

// --- The risk-product rules -------------------------------------------------------------------

TEST_F(SubFormTest, RiskProductRuleLists) {
    struct Case {
        const char* name;
        const char* rules;
        const char* code;
        const char* security;
        const char* warning;  // "" sends
    };
    // A list is a header and records, each opened by "#". A record's fields are cut by "@": first
    // code, last code, warning text, a field left empty here, switch, name endings, name
    // beginnings. Equal codes make a single-code record, which settles the matter alone, with or
    // without a warning. A range warns on a matching ending and otherwise lets the next record
    // try. For "甲退" and 600001, "H#600000@600999@W2@@1@退,债@" gives W2 because the code is in range
    // and the name ends in "退".
    const Case cases[] = {
        {"no list", "", "600001", "甲退", ""},
        {"empty header", "#600001@600001@W1@@1@@", "600001", "甲退", ""},
        {"single code, no beginnings", "H#600001@600001@W1@@1@@", "600001", "甲", "W1"},
        {"single code, switch 0 beats a later range",
         "H#600001@600001@W1@@0@@#600000@600999@W2@@1@甲@", "600001", "甲", ""},
        {"single code, empty text", "H#600001@600001@@@1@@", "600001", "甲", ""},
        {"single code, beginning matches", "H#600001@600001@W1@@1@@ST,*ST", "600001", "ST甲", "W1"},
        {"single code, ending matches", "H#600001@600001@W1@@1@退@ST", "600001", "甲退", "W1"},
        {"single code, nothing matches", "H#600001@600001@W1@@1@退@ST", "600001", "甲乙", ""},
        {"single code, beginnings start with a comma", "H#600001@600001@W1@@1@退@,甲", "600001",
         "甲退", "W1"},
        {"single code, comma beginnings, no ending", "H#600001@600001@W1@@1@乙@,甲", "600001",
         "甲退", ""},
        {"single code decides alone", "H#600001@600001@W1@@1@乙@ST#600000@600999@W2@@1@退@",
         "600001", "甲退", ""},
        {"range with matching ending", "H#600000@600999@W2@@1@退,债@", "600001", "甲退", "W2"},
        {"range without endings", "H#600000@600999@W2@@1@@", "600001", "甲退", ""},
        {"range with an empty first ending", "H#600000@600999@W2@@1@,退@", "600001", "甲退", ""},
        {"range outside the code", "H#600100@600999@W2@@1@退@", "600001", "甲退", ""},
        {"range switch 0, a later one warns", "H#600000@600999@W2@@0@退@#600001@600002@W3@@1@退@",
         "600001", "甲退", "W3"},
        {"empty record ends the list", "H##600000@600999@W2@@1@退@", "600001", "甲退", ""},
        {"ending longer than the name", "H#600000@600999@W2@@1@乙甲退@", "600001", "甲退", ""},
        {"ending the whole name", "H#600000@600999@W2@@1@甲退@", "600001", "甲退", "W2"},
        {"too few fields", "H#600001@600001@W1", "600001", "甲", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ETradeWTView::FjBWarning(c.rules, c.code, c.security), c.warning) << c.name;
    }
}

TEST_F(SubFormTest, RiskProductWarningOnAOneShot) {
    Broker("BRKD");
    tk::TRef<ETradeWTView> form = Form(kTagBuy, kTypeBuy);
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->m_strkdinfo = "H#600001@600001@风险产品@@1@@";
    form->setM_pclient(client);
    form->gpcodeText->SetStringValue("600001");
    form->gpnumText->SetStringValue("100");
    form->setM_strzqmc("甲");
    OrderAlertAnswerer answer(*form, {0});  // the warning's "取消"
    // The arguments are the answer and the tag of the box it belongs to, so this is an agreed
    // confirmation without a box having been opened.
    form->handleResult(1, 0);               // the confirmation accepted
    EXPECT_TRUE(form->Alerts().empty());    // the warning waits for the one-shot
    tk::CRunLoop& loop = m_loop.Loop();
    // The wait ends as soon as the warning is recorded. The limit of one second on the loop's
    // clock keeps a warning that never comes from hanging the test.
    loop.RunUntil([&] { return !form->Alerts().empty(); }, loop.Now() + 1);
    ASSERT_EQ(form->Alerts().size(), 1u);
    EXPECT_EQ(form->Alerts()[0].nTag, 18);
    EXPECT_EQ(form->Alerts()[0].message, "提示");
    EXPECT_EQ(form->Alerts()[0].informative, "风险产品");
    // A declined warning leaves the form ready for another try: the quantity is kept and the busy
    // flag is down.
    EXPECT_EQ(form->gpnumText->StringValue(), "100");
    EXPECT_FALSE(form->m_bbusy);
}

TEST_F(SubFormTest, RiskProductWarningDroppedWithTheForm) {
    Broker("BRKD");
    tk::TRef<ETradeWTView> form = Form(kTagBuy, kTypeBuy);
    auto client = std::make_shared<QimTC50ClientInfo>();
    client->m_strkdinfo = "H#600001@600001@W@@1@@";
    form->setM_pclient(client);
    form->gpcodeText->SetStringValue("600001");
    // Called directly, without a confirmation before it, and the loop has not run when the test
    // gives up its reference. What was scheduled therefore falls due after the release. The
    // predicate below never holds, so the loop runs the full second.
    form->doBuySellFjB();
    form = nullptr;
    tk::CRunLoop& loop = m_loop.Loop();
    loop.RunUntil([] { return false; }, loop.Now() + 1);  // no call on a released form (ASan)
}

// --- Contract extension and the designated contract ----------------------------------------

// The contract list beside the form: ticked rows and the extensions asked.
class ContractListDouble : public QimMacBaseViewController, public WtTradeDelegate {
public:
    explicit ContractListDouble(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}
    // The form picks its path by this number: 0 ends with a notice, 1 sends at once, and 2 or more
    // ask first and name the number in the box.
    int32_t GetSelectRowCount() override { return nTicked; }
    // Each call is kept, so an empty list proves that no extension was asked for, and the value
    // shows which number of days went out.
    void OnHyzq(int32_t nDays) override { days.push_back(nDays); }
    int32_t nTicked = 0;
    std::vector<int32_t> days;
};

TEST_F(SubFormTest, ExtensionPanel) {
    for (const char* broker : {"QIM", "BRKB", "BRKG", "BRKA"}) {
        SCOPED_TRACE(broker);
        Broker(broker);
        tk::TRef<ETradeWTView> form = Form(kTypeHyzq, kTypeHyzq, 1);
        tk::CView* pPanel = form->HYZQView.get();
        // Of these brokers only QIM has the days row. Without it the button moves up by one row,
        // from 400 - 26 - 38 = 336 to 400 - 38 = 362.
        const bool bDays = std::string(broker) == "QIM";
        EXPECT_EQ(Captions(pPanel),
                  bDays ? std::vector<std::string>({"展期天数:"}) : std::vector<std::string>());
        if (bDays) {
            EXPECT_TRUE(SameRect(FrameOf(pPanel, 564), tk::CRect(5, 365, 70, 26)));
        }
        EXPECT_TRUE(SameRect(FrameOf(pPanel, 9993), tk::CRect(140, bDays ? 336 : 362, 70, 30)));
        EXPECT_EQ(TextOf(pPanel, 9993), "申请展期");
    }
}

TEST_F(SubFormTest, ExtensionChecks) {
    struct Case {
        const char* broker;
        const char* days;
        int32_t nTicked;
        std::deque<int> results;
        std::vector<std::pair<int32_t, std::string>> boxes;
        std::vector<int32_t> sent;
    };
    // Where the days are typed, 0, 366 and text are refused and 365 passes. BRKB ignores the field
    // and sends 20, even with 0 or 99 in it. A confirmation appears from two ticked contracts on;
    // result 1 sends and 0 drops the request.
    const Case cases[] = {
        {"QIM", "0", 1, {}, {{10, "请输入正确的展期天数!"}}, {}},
        {"QIM", "366", 1, {}, {{10, "请输入正确的展期天数!"}}, {}},
        {"QIM", "abc", 1, {}, {{10, "请输入正确的展期天数!"}}, {}},
        {"QIM", "365", 0, {}, {{10, "请在右侧的列表中选择要展期的合约!"}}, {}},
        {"QIM", "365", 1, {}, {}, {365}},
        {"QIM", "30", 2, {1}, {{5, "共有2笔合约需要申请延期,请确认!"}}, {30}},
        {"QIM", "30", 2, {0}, {{5, "共有2笔合约需要申请延期,请确认!"}}, {}},
        {"BRKB", "0", 1, {}, {}, {20}},
        {"BRKB", "99", 3, {1}, {{5, "共有3笔合约需要申请延期,请确认!"}}, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + c.days + " " + std::to_string(c.nTicked));
        Broker(c.broker);
        tk::TRef<ETradeWTView> form = Form(kTypeHyzq, kTypeHyzq, 1);
        auto list = tk::MakeRef<ContractListDouble>(QimPageInit{&m_sdk, {}, {}, {}});
        list->nTicked = c.nTicked;
        form->setM_queryDelegate(list.get());
        form->gpnumText->SetStringValue(c.days);
        const auto boxes = Boxes(*form, c.results, [&] { form->hyzqdoBuySell(); });
        std::vector<std::pair<int32_t, std::string>> seen;
        for (const auto& b : boxes)
            seen.emplace_back(b.nTag, b.informative);
        EXPECT_EQ(seen, c.boxes);
        EXPECT_EQ(list->days, c.sent);
        // The list is declared after the form and so is destroyed first. Clearing the delegate
        // while both are alive keeps the form from holding the address of a list that is gone.
        form->setM_queryDelegate(nullptr);
    }
}

TEST_F(SubFormTest, DesignatedContractBox) {
    struct Case {
        int32_t kind;
        double y;
        const char* parent;  // "form", "XJHK", "XQHQ"
    };
    // Repayment panel of 5 rows for kind 22.
    const Case cases[] = {{kTypeMqhk, 400 - 182 - 10, "form"},
                          {kTypeMqhq, 400 - 208 - 10, "form"},
                          {kTypeXjhk, 400 - 26 * 5 - 10, "XJHK"},
                          {kTypeXqhq, 400 - 130 - 10, "XQHQ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The form reads this setting while it is built, so it is set before each Form() call.
        // With 0 the pointer to the box stays null.
        m_custom->setM_bhkqyzdhy(0);
        EXPECT_FALSE(Form(c.kind, c.kind, 1)->qyzdhyBut);
        m_custom->setM_bhkqyzdhy(1);
        tk::TRef<ETradeWTView> form = Form(c.kind, c.kind, 1);
        ASSERT_TRUE(form->qyzdhyBut);
        EXPECT_TRUE(SameRect(form->qyzdhyBut->Frame(), tk::CRect(5, c.y, 100, 26)));
        EXPECT_EQ(form->qyzdhyBut->Title(), "启用指定合约");
        EXPECT_EQ(form->qyzdhyBut->State(), tk::kStateOff);
        // The expected y belongs to the parent named in the row. For two kinds the box lies
        // directly on the form; for the other two it lies inside the repayment or return panel,
        // where it is hidden and shown together with that panel.
        tk::CView* pParent = std::string(c.parent) == "form"   ? form.get()
                             : std::string(c.parent) == "XJHK" ? form->XJHKView.get()
                                                               : form->XQHQView.get();
        EXPECT_EQ(form->qyzdhyBut->Superview(), pParent);
    }
    m_custom->setM_bhkqyzdhy(0);
}

TEST_F(SubFormTest, DesignatedContractWindowAndMessage) {
    HeadlessScope headless;
    // The class table is shared by the whole process. It is emptied here to drop earlier entries,
    // and again at the end because the factory below holds a reference to the local items.
    QimPageClassTable::Shared().ResetForTests();
    std::vector<platform::CValue> items;
    QimPageClassTable::Shared().RegisterClass(
        "QimQueryController", {},
        [&](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            // One entry per page made, so the size tells whether the list was built again or
            // reused, and the entry shows which item it was built from.
            items.push_back(init.item);
            return tk::MakeRef<ContractListDouble>(init);
        });
    m_custom->setM_bhkqyzdhy(1);
    tk::TRef<ETradeWTView> form = Form(kTagMqhk, kTypeMqhk, 1);
    // The form already has its box by now; turning the setting off does not take it away.
    m_custom->setM_bhkqyzdhy(0);
    const auto message = [](const char* wtbh) {
        platform::CValue msg = platform::CValue::Dictionary();
        msg.AppendTextEntry("MSGTYPE", "MSG_ZDHYHK");
        msg.AppendTextEntry("WTBH", wtbh);
        msg.AppendTextEntry("KCRQ", "20261201");
        msg.AppendTextEntry("ZQCODE", "600001");
        msg.AppendTextEntry("ZQNAME", "甲");
        msg.AppendTextEntry("ZQSETCODE", "1");
        return msg;
    };
    // A contract named while the box is clear changes nothing.
    form->OnPushVC(message("W0"));
    EXPECT_EQ(form->m_strwtbh_zdhy, "");

    // Setting the state from code is kept apart from the action: the box is ticked first, then the
    // handler is called by hand and reads the new state.
    form->qyzdhyBut->SetState(tk::kStateOn);
    form->OnUseZdhy();
    EXPECT_TRUE(form->m_bzdhyhkflag);
    EXPECT_TRUE(form->m_bzdhyviewflag);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(qimitem::Text(items[0], qimitem::kItemID), "ComboJY_Query");
    EXPECT_EQ(qimitem::Text(items[0], qimitem::kRunTag), "2,195,1,0,0,20");
    QimWindowController* pWindow = QimWindowController::sharedInstance();
    ASSERT_NE(pWindow->myWindow(), nullptr);
    EXPECT_EQ(pWindow->myWindow()->Title(), "选择合约");
    EXPECT_EQ(form->m_xyzdhyVc->View()->Window(), pWindow->myWindow());
    EXPECT_EQ(pWindow->myWindow()->ContentView()->Frame().size.width, 616);
    EXPECT_EQ(pWindow->myWindow()->ContentView()->Frame().size.height, 382);

    // This message carries a contract number too, but its type is another one, so the number must
    // not be taken over.
    platform::CValue other = platform::CValue::Dictionary();
    other.AppendTextEntry("MSGTYPE", "GGVIEW");
    other.AppendTextEntry("WTBH", "W9");
    form->OnPushVC(other);
    EXPECT_EQ(form->m_strwtbh_zdhy, "");
    form->OnPushVC(message("W1"));
    EXPECT_EQ(form->m_strwtbh_zdhy, "W1");
    EXPECT_EQ(form->m_strkcrq_zdhy, "20261201");

    // Closing the window clears the flag for the view and nothing else: the box stays in force and
    // W1 stays chosen.
    pWindow->CloseWindow();
    EXPECT_FALSE(form->m_bzdhyviewflag);
    EXPECT_TRUE(form->m_bzdhyhkflag);
    EXPECT_EQ(form->m_strwtbh_zdhy, "W1");

    // Ticked again: the choice emptied, the same list shown again.
    form->OnUseZdhy();
    EXPECT_EQ(form->m_strwtbh_zdhy, "");
    EXPECT_EQ(items.size(), 1u);
    EXPECT_TRUE(form->m_bzdhyviewflag);
    pWindow->CloseWindow();
    // With the box clear the handler ends the use of a designated contract, and no window is
    // opened for it.
    form->qyzdhyBut->SetState(tk::kStateOff);
    form->OnUseZdhy();
    EXPECT_FALSE(form->m_bzdhyhkflag);
    form = nullptr;
    QimPageClassTable::Shared().ResetForTests();
}

}  // namespace
