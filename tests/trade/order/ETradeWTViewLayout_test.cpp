// The order form's layout and appearance: the input width, the standard
// rows, the row-index rules, the sub-form frames, the colour scheme with
// its fallback and the inputs' backgrounds by the toolkit's appearance.
#include <gtest/gtest.h>

#include "platform/ui/Appearance.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "ui/util/skin/QimColorSet.h"

using LayoutTest = OrderFormTest;

// The wide field is the form's width less 90: 400 gives 310 and 310 gives 220. The narrow one,
// 110, is checked at width 400 only.
TEST_F(LayoutTest, InputWidth) {
    struct Row {
        int32_t type, sg;
        const char* pszBroker;
        double W;
        float fWidth;
    };
    // Type 24 alone does not narrow the field: on QIM it takes sg 2 or 5, while sg 0 stays at 310.
    // BRKA narrows type 24 for sg 0 and 1 too, yet its type 0 row keeps 310.
    const Row rows[] = {
        {0, 0, "QIM", 400, 310},   {24, 2, "QIM", 400, 110},  {24, 5, "QIM", 400, 110},
        {24, 0, "QIM", 400, 310},  {24, 0, "BRKA", 400, 110}, {24, 1, "BRKA", 400, 110},
        {24, 2, "BRKA", 400, 110}, {0, 0, "BRKA", 400, 310},  {0, 0, "QIM", 310, 220},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.sg) + " " + row.pszBroker);
        Broker(row.pszBroker);
        EXPECT_EQ(Form(24 == row.type ? 24 : 0, row.type, 0, "x", row.sg, row.W)->GetWtWidth(),
                  row.fWidth);
    }
}

// The four rules shift the same row index independently, so one form can get different answers.
// Type 60 moves 5 up to 4 in all but the third; type 20 on BRKC moves it down to 7 in the second
// and third only; type 2 changes just the fourth.
TEST_F(LayoutTest, RowIndexRules) {
    struct Row {
        int32_t ntag, type;
        const char* pszBroker;
        int i1, i2, i3, i4;  // InitCtrlIndex … InitCtrlIndex4 of 5
    };
    const Row rows[] = {
        {0, 0, "QIM", 5, 5, 5, 5},    {1, 1, "QIM", 5, 5, 5, 5},    {60, 60, "QIM", 4, 4, 5, 4},
        {20, 20, "BRKC", 5, 7, 7, 5}, {20, 20, "QIM", 5, 5, 5, 5},  {2, 2, "QIM", 5, 5, 5, 4},
        {21, 21, "BRKF", 5, 5, 5, 4}, {21, 21, "BRKC", 5, 5, 5, 4}, {21, 21, "QIM", 5, 5, 5, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.pszBroker);
        Broker(row.pszBroker);
        tk::TRef<ETradeWTView> form = Form(row.ntag, row.type);
        EXPECT_EQ(form->InitCtrlIndex(5), row.i1);
        EXPECT_EQ(form->InitCtrlIndex2(5), row.i2);
        EXPECT_EQ(form->InitCtrlIndex3(5), row.i3);
        EXPECT_EQ(form->InitCtrlIndex4(5), row.i4);
    }
}

// Type 60 has one row fewer above the price, so the price and what follows it sit 26 higher. The
// "all" button's y is 400 - 26 * 5 - 33 = 237 for type 0 and 263 for type 60.
TEST_F(LayoutTest, StandardRowsWithAndWithoutThePriceModeRow) {
    for (int32_t type : {0, 60}) {
        SCOPED_TRACE(type);
        tk::TRef<ETradeWTView> form = Form(0, type);
        // Taken off the form by the direction set-up and put back: dealBarView
        // alone places them.
        form->dealBarView();
        // Row of the price field; the rows below are counted from it.
        const int o = type == 60 ? 3 : 4;
        // The price row's parts touch: the field ends at 70 + 290 = 360, where the stepper starts,
        // and the unit label follows at 380.
        EXPECT_TRUE(SameRect(form->gppriceText->Frame(), tk::CRect(70, YRow(o), 290, 26)));
        EXPECT_TRUE(SameRect(form->priceStepper->Frame(), tk::CRect(360, YValue(o), 20, 22)));
        EXPECT_TRUE(SameRect(form->priceUnitLabel->Frame(), tk::CRect(380, YValue(o), 20, 22)));
        EXPECT_TRUE(SameRect(form->moneynumText->Frame(), tk::CRect(70, YValue(o + 1), 310, 22)));
        EXPECT_TRUE(
            SameRect(form->maxbuysellLabel->Frame(), tk::CRect(70, YValue(o + 2), 259, 22)));
        EXPECT_TRUE(
            SameRect(form->allnumButton->Frame(), tk::CRect(330, 400 - 26 * (o + 1) - 33, 50, 30)));
        EXPECT_TRUE(SameRect(form->gpnumText->Frame(), tk::CRect(70, YRow(o + 3), 290, 26)));
        EXPECT_TRUE(
            SameRect(form->doneButton->Frame(), tk::CRect(140, 400 - 26 * (o + 3) - 33, 70, 30)));
        // This caption lies above the shifted rows, so its row is 3 for both types and does not
        // depend on o.
        EXPECT_TRUE(SameRect(form->CaptionLabel(566)->Frame(), tk::CRect(5, YRow(3), 70, 26)));
    }
}

// The y axis runs upwards, so staying at the top means a new y whenever the height changes.
TEST_F(LayoutTest, SubFormsArePinnedToTheTopLeft) {
    tk::TRef<ETradeWTView> form = Form(0, 22, 1, "x", 0, 400, 300);
    // An assertion that stops the test here, because the pointer is dereferenced below.
    ASSERT_TRUE(form->XJHKView);
    form->SetFrame(tk::CRect(0, 0, 500, 450));
    // The new y is 450 - 300 = 150, which keeps the sub-form's top edge on the form's; its own 400
    // by 300 size does not stretch.
    EXPECT_TRUE(SameRect(form->XJHKView->Frame(), tk::CRect(0, 150, 400, 300)));
    EXPECT_FALSE(form->XJHKView->IsHidden());
    EXPECT_TRUE(SameRect(form->viewRect, tk::CRect(0, 0, 500, 450)));
    EXPECT_EQ(form->showType, 0);
}

// The colour set is passed in, so an empty one reaches the fallback without a form or the shared
// set.
TEST_F(LayoutTest, SellColourFallsBackWithoutTheSchemeColour) {
    QimColorSet empty;
    const tk::CColor c = ETradeWTView::SellTxtColor(empty);
    EXPECT_DOUBLE_EQ(c.r, 70.0 / 255);
    EXPECT_DOUBLE_EQ(c.g, 145.0 / 255);
    EXPECT_DOUBLE_EQ(c.b, 247.0 / 255);
    EXPECT_DOUBLE_EQ(c.a, 1);
}

TEST_F(LayoutTest, SchemeColoursCaptionsUnitsAndButtons) {
    // Expected colours are read from the shared set, not written out, so the test checks which
    // entry a control takes and not the entry's value.
    const QimColorSet& colors = QimColorSet::sharedInstance();
    const tk::CColor text = colors.GetColor("GGBAR", "BtnTxtColor");
    const tk::CColor sell = ETradeWTView::SellTxtColor(colors);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->changeScheme();
    for (int i = 0; i < form->CaptionCount(); ++i) {
        EXPECT_EQ(form->CaptionLabel(564 + i)->TextColor(), text) << i;
    }
    EXPECT_EQ(form->priceUnitLabel->TextColor(), text);
    EXPECT_EQ(form->gpnumdwLabel2->TextColor(), text);
    EXPECT_EQ(form->allnumButton->TextColor(), sell);
    EXPECT_EQ(form->gpnameLabel->getTextColor(), tk::CColor::Black());
    EXPECT_EQ(form->BackgroundColor(), colors.GetColor("TradeBar", "BackColor"));
}

// The appearance belongs to the toolkit, not to one form. It is set to light first so that an
// earlier test cannot decide the result, and ends light for the tests that follow.
TEST_F(LayoutTest, InputBackgroundsFollowTheToolkitsAppearance) {
    tk::SetDarkAppearance(false);
    // The settings' system version plays no part.
    m_custom->setFiosversion(10.9F);
    tk::TRef<ETradeWTView> form = Form(0, 0);
    // The qualified call bypasses virtual dispatch and asks the CView base itself, even where a
    // control overrides BackgroundColor.
    auto layer = [](tk::CView* p) { return p->tk::CView::BackgroundColor(); };
    EXPECT_EQ(layer(form->gpcodeText.get()), tk::CColor::Clear());
    EXPECT_EQ(layer(form->bjfsCombobox.get()), tk::CColor::Clear());
    // The form already exists here, so the switch has to reach live controls. Text fields turn
    // fully white, combos and steppers take the grey level.
    tk::SetDarkAppearance(true);
    EXPECT_EQ(layer(form->gpcodeText.get()), tk::CColor::White(1));
    EXPECT_EQ(layer(form->gppriceText.get()), tk::CColor::White(1));
    EXPECT_EQ(layer(form->gddmCombobox.get()), tk::CColor::White(ETradeWTView::kGreyLevel));
    EXPECT_EQ(layer(form->numStepper.get()), tk::CColor::White(ETradeWTView::kGreyLevel));
    // Going back must clear the backgrounds again, not leave the dark ones behind.
    tk::SetDarkAppearance(false);
    EXPECT_EQ(layer(form->gpnumText.get()), tk::CColor::Clear());
    EXPECT_EQ(layer(form->priceStepper.get()), tk::CColor::Clear());
}
