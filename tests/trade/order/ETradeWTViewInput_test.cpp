// The order form's input, headless: a code typed character by character
// (the lookup starts once, at the sixth), the price cut to its decimals,
// the two steppers and the "all" button over their edge cases, the keyboard
// walk through the fields, the order button's guards and quantity rewrite,
// the name label and code field taking turns, and the price-mode combo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/order/WtHandOver.h"

namespace {

// The query list beside the form: every row it was asked for, and the row
// it answers (none unless given).
class QueryListDouble : public WtTradeDelegate {
public:
    platform::CValue GetZqInfo(const std::string& zqdm, const std::string& gddm) override {
        asked.push_back(zqdm + "/" + gddm);
        return answer;
    }
    std::vector<std::string> asked;
    platform::CValue answer;
};

class InputTest : public OrderFormTest {
protected:
    // Types the text at the end of the field, one character at a time.
    static void Type(CustonTextField& field, const std::string& text) {
        for (char c : text) {
            field.SetSelectedRange(field.StringValue().size(), 0);
            field.InsertText(std::string(1, c));
        }
    }
    void Step(tk::CStepper& stepper, bool bUp) {
        stepper.SetDoubleValue(stepper.DoubleValue() + (bUp ? 1 : -1));
        stepper.SendAction();
    }
};

// The first five digits change nothing; the sixth empties the price, asks
// the query list once for the code under the saved holder and starts the
// lookup with the marks reset.
TEST_F(InputTest, SixthCharacterStartsTheLookupOnce) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    QueryListDouble list;
    form->setM_queryDelegate(&list);
    form->inputSave->gddm = "A123456789";
    form->setM_strzqdm("600000");
    form->gppriceText->SetStringValue("9.99");
    form->m_nsuresetcode = 1;
    form->m_bsurexsflag = true;
    Type(*form->gpcodeText, "60090");
    EXPECT_EQ(form->m_strzqdm, "600000");
    EXPECT_EQ(form->gppriceText->StringValue(), "9.99");
    EXPECT_TRUE(list.asked.empty());
    EXPECT_FALSE(form->m_bfirstqueryflag);

    Type(*form->gpcodeText, "1");
    EXPECT_EQ(form->m_strzqdm, "600901");
    EXPECT_EQ(form->gppriceText->StringValue(), "");
    EXPECT_EQ(form->m_nsuresetcode, -1);
    EXPECT_FALSE(form->m_bsurexsflag);
    EXPECT_TRUE(form->m_bfirstqueryflag);
    EXPECT_EQ(form->lastzqdm, "600901");
    EXPECT_EQ(list.asked, std::vector<std::string>{"600901/A123456789"});

    // Another character never comes through the six-character formatter;
    // deleting one leaves the lookup alone.
    form->gpcodeText->SetSelectedRange(5, 1);
    form->gpcodeText->DeleteBackward();
    EXPECT_EQ(form->gpcodeText->StringValue(), "60090");
    EXPECT_EQ(list.asked.size(), 1u);
    EXPECT_EQ(form->m_strzqdm, "600901");
}

// A collateral transfer into the credit account looks the row up under the
// ordinary holder; a row found is copied and applied before the lookup.
TEST_F(InputTest, CollateralTransferLooksUpUnderTheOrdinaryHolder) {
    tk::TRef<ETradeWTView> form = Form(8, 8, 1);
    QueryListDouble list;
    form->setM_queryDelegate(&list);
    form->inputSave->gddm = "E000000001";
    form->saveDate->DBPHZ_ptgddm = "A000000002";
    DateSave source;
    source.m_nkmslindex = 1;
    list.answer = platform::CValue::Dictionary();
    list.answer.Set("saveDate", WtSaveDateValue(source));
    platform::CValue row = platform::CValue::Array();
    row.Append(platform::CValue::Text("600901"));
    row.Append(platform::CValue::Text("3500"));
    list.answer.Set("arrayDataDBPHZ", row);
    Type(*form->gpcodeText, "600901");
    EXPECT_EQ(list.asked, std::vector<std::string>{"600901/A000000002"});
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), "");  // the lookup's clearing follows
    EXPECT_TRUE(form->saveDate->arrayDataDBPHZ.IsNull());
    EXPECT_EQ(form->saveDate->m_nkmslindex, 1);

    form->m_nHZFX = 1;
    form->gpcodeText->SetStringValue("");
    Type(*form->gpcodeText, "600902");
    EXPECT_EQ(list.asked.back(), "600902/E000000001");
}

TEST_F(InputTest, PriceKeepsItsDecimals) {
    struct Case {
        int32_t xsflag;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{2, "10.1234", "10.12"},
                          {0, "10.5", "10."},
                          {3, "1.5", "1.5"},
                          {2, "12", "12"},
                          {1, ".25", ".2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->m_xsflag = c.xsflag;
        Type(*form->gppriceText, c.typed);
        EXPECT_EQ(form->gppriceText->StringValue(), c.shown);
    }
}

TEST_F(InputTest, PriceStepper) {
    struct Case {
        const char* name;
        int32_t ntag, xsflag;
        float buyStep, sellStep;
        const char* price;
        bool bUp;
        const char* shown;
    };
    const Case cases[] = {
        {"3 decimals, no own step", 0, 3, 0, 0, "1.000", true, "1.001"},
        {"own buy step 0.005", 0, 3, 0.005F, 0, "1.000", true, "1.005"},
        {"sell uses the sell step", 1, 3, 0.005F, 0, "1.000", true, "1.001"},
        {"down to zero", 0, 3, 0, 0, "0.001", false, "0.000"},
        {"never below zero", 0, 2, 0, 0, "0.00", false, "0.00"},
        {"empty steps from 0", 0, 2, 0.01F, 0.01F, "", true, "0.01"},
        {"step not above the unit", 0, 2, 0.01F, 0.01F, "10.00", false, "9.99"},
        {"no decimals", 0, 0, 0, 0, "7", true, "8"},
        {"many decimals step 0.01", 0, 6, 0, 0, "1.000000", true, "1.010000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.ntag);
        form->m_xsflag = c.xsflag;
        form->m_dPriceSpinBuy = c.buyStep;
        form->m_dPriceSpinSell = c.sellStep;
        form->gppriceText->SetStringValue(c.price);
        Step(*form->priceStepper, c.bUp);
        EXPECT_EQ(form->gppriceText->StringValue(), c.shown);
    }
    // A disabled price field (bond conversion) is left alone.
    tk::TRef<ETradeWTView> form = Form(40, 40);
    form->gppriceText->SetStringValue("1.00");
    Step(*form->priceStepper, true);
    EXPECT_EQ(form->gppriceText->StringValue(), "1.00");
}

TEST_F(InputTest, QuantityStepper) {
    struct Case {
        const char* name;
        int32_t ntag, type;
        const char* qsjc;
        bool bStar, bGrowth;
        int32_t unit, step, wtfs, fzdsl, fzgsl;
        const char* quantity;
        const char* maximum;
        bool bUp;
        const char* shown;
    };
    const Case cases[] = {
        {"shares up", 0, 0, "QIM", false, false, 0, 100, 0, 100, 0, "300", "", true, "400"},
        {"shares down", 0, 0, "QIM", false, false, 0, 100, 0, 100, 0, "300", "", false, "200"},
        {"shares down to 0", 0, 0, "QIM", false, false, 0, 100, 0, 100, 0, "50", "", false, "0"},
        {"hands step 10 by 1", 0, 0, "QIM", false, false, 1, 10, 0, 100, 0, "3", "", true, "4"},
        {"hands BRKM by 10", 0, 0, "BRKM", false, false, 1, 10, 0, 100, 0, "3", "", true, "13"},
        {"hands step 0 by 1", 0, 0, "QIM", false, false, 1, 0, 0, 100, 0, "3", "", true, "4"},
        {"bonds step 0 by 10", 0, 0, "QIM", false, false, 2, 0, 0, 100, 0, "30", "", true, "40"},
        {"STAR up from 0", 0, 0, "QIM", true, false, 0, 1, 0, 200, 0, "0", "", true, "200"},
        {"STAR down 250", 0, 0, "QIM", true, false, 0, 1, 0, 200, 0, "250", "", false, "249"},
        {"STAR down 200", 0, 0, "QIM", true, false, 0, 1, 0, 200, 0, "200", "", false, "0"},
        {"STAR minimum above 200", 0, 0, "QIM", true, false, 0, 1, 0, 300, 0, "0", "", true, "300"},
        {"STAR limit cap", 0, 0, "QIM", true, false, 0, 1, 0, 200, 0, "100000", "", true, "100000"},
        {"STAR security's cap", 0, 0, "QIM", true, false, 0, 1, 0, 200, 80000, "80000", "", true,
         "80000"},
        {"STAR market cap", 0, 0, "QIM", true, false, 0, 1, 1, 200, 0, "50000", "", true, "50000"},
        {"STAR after hours", 0, 0, "QIM", true, false, 0, 1, 10, 200, 0, "999999", "", true,
         "1000000"},
        {"STAR transfer BRKC", 8, 8, "BRKC", true, false, 0, 1, 0, 200, 0, "5", "", false, "4"},
        {"growth limit cap", 0, 0, "QIM", false, true, 0, 100, 0, 100, 0, "300000", "", true,
         "300000"},
        {"growth market cap", 0, 0, "QIM", false, true, 0, 100, 2, 100, 0, "150000", "", true,
         "150000"},
        {"maximum caps", 0, 0, "QIM", false, false, 0, 100, 0, 100, 0, "900", "950", true, "950"},
        {"maximum 0 does not", 0, 0, "QIM", false, false, 0, 100, 0, 100, 0, "900", "0", true,
         "1000"},
        {"IPO buy by the unit", 24, 24, "QIM", false, false, 0, 100, 0, 100, 0, "500", "", true,
         "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broker(c.qsjc);
        tk::TRef<ETradeWTView> form = Form(c.ntag, c.type);
        form->bkcbflag = c.bStar;
        form->bcybflag = c.bGrowth;
        form->m_ngzdw = c.unit;
        form->iVolSpinBuy = c.step;
        form->iVolSpinSell = c.step;
        form->m_nsjwtfsdm = c.wtfs;
        form->m_fzdsl = c.fzdsl;
        form->m_fzgsl = c.fzgsl;
        form->gpnumText->SetStringValue(c.quantity);
        form->maxbuysellLabel->SetStringValue(c.maximum);
        Step(*form->numStepper, c.bUp);
        EXPECT_EQ(form->gpnumText->StringValue(), c.shown);
    }
}

TEST_F(InputTest, AllButtonTakesAPositiveMaximum) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->gpnumText->SetStringValue("100");
    for (const char* maximum : {"0", "", "x"}) {
        form->maxbuysellLabel->SetStringValue(maximum);
        form->allnumButton->SendAction();
        EXPECT_EQ(form->gpnumText->StringValue(), "100") << maximum;
    }
    form->maxbuysellLabel->SetStringValue("2300");
    form->allnumButton->SendAction();
    EXPECT_EQ(form->gpnumText->StringValue(), "2300");
}

// Return walks code → price → quantity → the order button, which it presses
// only with a quantity.
TEST_F(InputTest, ReturnWalksTheFields) {
    HeadlessScope headless;
    HeadlessWindow window(tk::CRect(0, 0, 400, 400));
    tk::TRef<ETradeWTView> form = Form(0, 0);
    window->ContentView()->AddSubview(form.get());
    form->getEnter(4);
    EXPECT_EQ(window->FirstResponder(), form->gppriceText.get());
    form->getEnter(3);
    EXPECT_EQ(window->FirstResponder(), form->gpnumText.get());
    form->gpnumText->SetStringValue("");
    form->getEnter(5);
    EXPECT_EQ(window->FirstResponder(), form->gpnumText.get());
    EXPECT_TRUE(form->Alerts().empty());
    // With a quantity the order button is pressed: the checks' first box.
    form->gpnumText->SetStringValue("0100");
    OrderAlertAnswerer answer(*form);
    form->getEnter(5);
    EXPECT_EQ(form->gpnumText->StringValue(), "100");
    ASSERT_EQ(form->Alerts().size(), 1u);
    // Other tags and keys do nothing.
    form->getEnter(2);
    form->getPrev(3);
    form->getEsc(3);
    EXPECT_EQ(form->Alerts().size(), 1u);
}

// The order button: nothing while busy (disabled, the busy pointer over the
// form) or hidden (not even the quantity rewrite), the designated-contract window brought forward,
// leading zeros and 0 rewritten before the checks.
TEST_F(InputTest, OrderButtonGuardsAndQuantityRewrite) {
    HeadlessScope headless;
    tk::TRef<ETradeWTView> form = Form(0, 0);
    OrderAlertAnswerer answer(*form);
    form->gpnumText->SetStringValue("007");
    form->startanimate();
    EXPECT_FALSE(form->doneButton->IsEnabled());
    EXPECT_FALSE(form->IsCanQueryOther());
    tk::ECursor nCursor = tk::kCursorArrow;
    EXPECT_TRUE(form->CursorAt(tk::CPoint(5, 5), &nCursor));
    EXPECT_EQ(nCursor, tk::kCursorBusy);
    EXPECT_STREQ(tk::CursorName(nCursor), "progress");
    form->doneButton->SendAction();
    EXPECT_EQ(form->gpnumText->StringValue(), "007");
    form->stopanimate();
    EXPECT_TRUE(form->doneButton->IsEnabled());
    EXPECT_FALSE(form->CursorAt(tk::CPoint(5, 5), &nCursor));

    form->SetAlphaValue(0);
    form->doneButtonClick();
    EXPECT_EQ(form->gpnumText->StringValue(), "007");
    form->SetAlphaValue(1);

    form->m_bzdhyviewflag = true;
    form->doneButtonClick();
    EXPECT_EQ(form->gpnumText->StringValue(), "007");
    EXPECT_TRUE(form->Alerts().empty());
    form->m_bzdhyviewflag = false;

    struct Case {
        const char* typed;
        const char* rewritten;
    };
    for (const Case& c : {Case{"007", "7"}, Case{"0", ""}, Case{"", ""}, Case{"000120", "120"}}) {
        form->gpnumText->SetStringValue(c.typed);
        form->doneButtonClick();
        EXPECT_EQ(form->gpnumText->StringValue(), c.rewritten) << c.typed;
    }
    // Every press ran the checks (the code is missing: the first box).
    EXPECT_EQ(form->Alerts().size(), 4u);
}

// The name label lies over the code field while a name is shown; an empty
// name, a click on the label or a changed code brings the field back.
TEST_F(InputTest, NameLabelAndCodeFieldTakeTurns) {
    HeadlessScope headless;
    HeadlessWindow window(tk::CRect(0, 0, 400, 400));
    tk::TRef<ETradeWTView> form = Form(0, 0);
    window->ContentView()->AddSubview(form.get());
    window->MakeFirstResponder(form->gpcodeText.get());
    form->gpcodeText->SetStringValue("600901");
    form->setM_strzqdm("600901");
    form->OnShowGpName("浦江实业");
    EXPECT_EQ(form->m_strzqmc, "浦江实业");
    EXPECT_EQ(form->gpnameLabel->text(), "600901  浦江实业");
    EXPECT_EQ(form->gpnameLabel->alpha(), 1.0F);
    EXPECT_TRUE(SameRect(form->gpnameLabel->Frame(), form->gpcodeText->Frame()));
    EXPECT_EQ(form->gpcodeText->Alpha(), 0.0F);
    EXPECT_NE(window->FirstResponder(), form->gpcodeText.get());

    // The label's click.
    form->gpnameLabel->OnAction();
    m_loop.Clock().Advance(0.01);
    m_loop.Loop().RunPending();
    EXPECT_EQ(form->gpnameLabel->alpha(), 0.0F);
    EXPECT_TRUE(SameRect(form->gpnameLabel->Frame(), tk::CRect()));
    EXPECT_EQ(form->gpcodeText->Alpha(), 1.0F);
    EXPECT_EQ(window->FirstResponder(), form->gpcodeText.get());

    // Editing ends on the same code: the label returns; on another, the
    // name goes and the field keeps the focus.
    form->ControlTextDidEndEditing(form->gpcodeText.get());
    EXPECT_EQ(form->gpnameLabel->alpha(), 1.0F);
    form->gpcodeText->SetStringValue("60090");
    form->ControlTextDidEndEditing(form->gpcodeText.get());
    EXPECT_EQ(form->m_strzqmc, "");
    EXPECT_EQ(form->gpnameLabel->text(), "");
    EXPECT_EQ(form->gpcodeText->Alpha(), 1.0F);
    EXPECT_EQ(window->FirstResponder(), form->gpcodeText.get());

    form->m_nksszt = 7;
    form->OnShowGpName10("新股", "787001");
    EXPECT_EQ(form->gpnameLabel->text(), "787001  新股");
    form->OnShowGpName("");
    EXPECT_EQ(form->m_nksszt, 0);
}

TEST_F(InputTest, SmallRules) {
    for (const char* qsjc : {"BRKB", "BRKG", "BRKA", "BRKC", "QIM"}) {
        Broker(qsjc);
        tk::TRef<ETradeWTView> form = Form(29, 29, 1);
        const std::string b = qsjc;
        EXPECT_EQ(form->IsZqTsFlag(), b != "BRKB" && b != "BRKG" && b != "BRKA") << qsjc;
    }
    EXPECT_TRUE(ETradeWTView::IsGznhgCode("204001"));
    EXPECT_TRUE(ETradeWTView::IsGznhgCode("131806"));
    EXPECT_FALSE(ETradeWTView::IsGznhgCode("204005"));
    EXPECT_FALSE(ETradeWTView::IsGznhgCode("20400"));
}

// A market method chosen in the combo: market mode on, the price emptied,
// BRKC's protection price put into the field, the quote asked for again
// 0.021 s later only for a STAR security, BRKC's financing buy or a
// registration-system Shanghai security (and always off market mode).
TEST_F(InputTest, PriceModeSelection) {
    Broker("BRKC");
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->m_setcode = 1;
    form->bkcbflag = true;
    form->m_shsjwtfsmc = {"限价委托", "最优五档即时成交剩余撤销", "盘后定价委托"};
    form->m_nshsjwtfsdm = {"0", "1", "10"};
    form->setM_strzqdm("688001");
    form->m_xsflag = 2;
    form->fztjg = 11;
    form->fdtjg = 9;
    form->fkcbxj = 10.5F;
    form->m_nkcbxjflag = 1;
    form->gppriceText->SetStringValue("10.00");
    form->maxbuysellLabel->SetStringValue("900");
    form->m_bOnlyRunOne = false;
    ASSERT_EQ(form->NumberOfItems(form->bjfsCombobox.get()), 3);
    EXPECT_EQ(form->ObjectValueForItem(form->bjfsCombobox.get(), 1), "最优五档即时成交剩余撤销");
    form->bjfsCombobox->SelectItemAtIndex(1);
    form->SelectionDidChange(form->bjfsCombobox.get());
    EXPECT_TRUE(form->m_bsjwtflag);
    EXPECT_EQ(form->m_nsjwtfsdm, 1);
    EXPECT_EQ(form->m_nsjfsindex, 1);
    EXPECT_FALSE(form->nlastsjwtflag);
    EXPECT_EQ(form->gppriceText->StringValue(), "11.00");
    EXPECT_EQ(form->maxbuysellLabel->StringValue(), "");
    EXPECT_TRUE(form->m_bOnlyRunOne);  // a STAR security asks the quote again

    // An ordinary security on another broker in market mode: no quote again.
    Broker("QIM");
    tk::TRef<ETradeWTView> plain = Form(0, 0);
    plain->m_setcode = 0;
    plain->m_szsjwtfsmc = {"限价委托", "对手方最优价格"};
    plain->m_nszsjwtfsdm = {"0", "2"};
    plain->m_bOnlyRunOne = false;
    plain->gppriceText->SetStringValue("5.00");
    plain->bjfsCombobox->SelectItemAtIndex(1);
    plain->SelectionDidChange(plain->bjfsCombobox.get());
    EXPECT_EQ(plain->gppriceText->StringValue(), "");
    EXPECT_FALSE(plain->m_bOnlyRunOne);
    // Back to the limit order: the quote again.
    plain->bjfsCombobox->SelectItemAtIndex(0);
    plain->SelectionDidChange(plain->bjfsCombobox.get());
    EXPECT_FALSE(plain->m_bsjwtflag);
    EXPECT_TRUE(plain->nlastsjwtflag);
    EXPECT_TRUE(plain->m_bOnlyRunOne);
    // A selection outside the list changes nothing.
    plain->m_nsjfsindex = 0;
    plain->bjfsCombobox->SelectItemAtIndex(-1);
    plain->SelectionDidChange(plain->bjfsCombobox.get());
    EXPECT_EQ(plain->m_nsjfsindex, 0);
    m_loop.Clock().Advance(0.05);
    m_loop.Loop().RunPending();

    // A form released before its 0.021 s quote request gets no call.
    tk::TRef<ETradeWTView> gone = Form(0, 0);
    gone->m_setcode = 0;
    gone->m_szsjwtfsmc = {"限价委托"};
    gone->m_nszsjwtfsdm = {"0"};
    gone->bjfsCombobox->SelectItemAtIndex(0);
    gone->SelectionDidChange(gone->bjfsCombobox.get());
    gone = nullptr;
    m_loop.Clock().Advance(0.05);
    m_loop.Loop().RunPending();
}

}  // namespace
