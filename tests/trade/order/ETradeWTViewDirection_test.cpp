// Direction set-up: the direction flag, the face of each kind (controls on
// the form or in its sub-form, their rows, tips) and the captions and
// colours of the direction before and after the market rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/trade/order/OrderFormFixture.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

tk::CColor SellColour() {
    return ETradeWTView::SellTxtColor(QimColorSet::sharedInstance());
}

const tk::CColor kRed = tk::CColor::Rgb(1, 0, 0);

}  // namespace

class DirectionTest : public OrderFormTest {
protected:
    tk::TRef<ETradeWTView> Shown(int32_t ntag, int32_t type, int32_t host = 0, int32_t sg = 0,
                                 double H = 400) {
        tk::TRef<ETradeWTView> form = Form(ntag, type, host, "ComboJY_Buy2", sg, 400, H);
        form->SetFrame(tk::CRect(0, 0, 400, H));
        return form;
    }
    static std::string Caption(ETradeWTView& form, int nTag) {
        tk::CTextField* p = form.CaptionLabel(nTag);
        return p != nullptr ? p->StringValue() : "<gone>";
    }
};

TEST_F(DirectionTest, DirectionFlag) {
    struct Row {
        const char* pszCase;
        int32_t ntag, type;
        const char* pszBroker;
        const char* pszTitle;
        bool bMarket;
        EWtBsFlag flag;
    };
    using enum EWtBsFlag;
    const Row rows[] = {
        {"after-hours buy", 27, 0, "QIM", "对方最优价格", true, kAfterHoursBuy},
        {"after-hours sell", 28, 1, "QIM", "限价委托", false, kAfterHoursSell},
        {"conversion", 0, 40, "QIM", "对方最优价格", true, kConvert},
        {"put-back", 1, 41, "QIM", "限价委托", false, kPutBack},
        {"buy", 0, 0, "QIM", "限价委托", false, kBuy},
        {"sell", 1, 1, "QIM", "限价委托", false, kSell},
        {"market buy", 0, 0, "QIM", "对方最优价格", true, kMarketBuy},
        {"market sell", 1, 1, "QIM", "五档即成剩撤", true, kMarketSell},
        {"financing buy", 2, 2, "QIM", "对方最优价格", true, kBuy},
        {"after-hours title BRKF", 0, 0, "BRKF", "盘后定价委托", false, kAfterHoursBuy},
        {"after-hours title BRKG", 0, 0, "BRKG", "盘后定价委托", false, kAfterHoursBuy},
        {"after-hours title BRKB", 1, 1, "BRKB", "盘后定价委托", false, kAfterHoursSell},
        {"after-hours title QIM buy", 0, 0, "QIM", "盘后定价委托", false, kBuy},
        {"after-hours title QIM sell", 1, 1, "QIM", "盘后定价委托", false, kSell},
        {"unknown title", 0, 0, "QIM", "什么", true, kMarketBuy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        Broker(row.pszBroker);
        tk::TRef<ETradeWTView> form = Form(row.ntag, row.type);
        form->m_szsjwtfsmc = {"限价委托", "对方最优价格", "五档即成剩撤", "盘后定价委托"};
        form->m_nszsjwtfsdm = {"0", "1", "4", "10"};
        form->bjfsCombobox->SetStringValue(row.pszTitle);
        form->m_bsjwtflag = row.bMarket;
        EXPECT_EQ(form->GetBsFlag(), row.flag);
    }
    // Without the combo on the form the code is 0.
    Broker("BRKF");
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->m_szsjwtfsmc = {"盘后定价委托"};
    form->m_nszsjwtfsdm = {"10"};
    form->bjfsCombobox->SetStringValue("盘后定价委托");
    EXPECT_EQ(form->GetBsFlag(), EWtBsFlag::kAfterHoursBuy);
    form->bjfsCombobox->RemoveFromSuperview();
    EXPECT_EQ(form->GetBsFlag(), EWtBsFlag::kBuy);
    // Another market: no list, code 0.
    form = Form(0, 0);
    form->m_setcode = 2;
    form->bjfsCombobox->SetStringValue("盘后定价委托");
    EXPECT_EQ(form->GetBsFlag(), EWtBsFlag::kBuy);
    EXPECT_EQ(form->NumberOfItems(form->bjfsCombobox.get()), 0);
}

TEST_F(DirectionTest, OrdinaryBuyWithFundsRow) {
    tk::TRef<ETradeWTView> form = Shown(0, 0);
    EXPECT_EQ(form->showType, 1);
    EXPECT_EQ(form->moneynumText->Superview(), form.get());
    EXPECT_TRUE(SameRect(form->moneynumText->Frame(), tk::CRect(70, YValue(5), 310, 22)));
    EXPECT_TRUE(SameRect(form->maxbuysellLabel->Frame(), tk::CRect(70, YValue(6), 259, 22)));
    EXPECT_TRUE(SameRect(form->allnumButton->Frame(), tk::CRect(330, YValue(6) - 4, 50, 30)));
    EXPECT_TRUE(SameRect(form->gpnumdwLabel->Frame(), tk::CRect(380, YValue(6), 20, 22)));
    EXPECT_TRUE(SameRect(form->gpnumText->Frame(), tk::CRect(70, YRow(7), 290, 26)));
    EXPECT_TRUE(SameRect(form->numStepper->Frame(), tk::CRect(360, YRow(7) + 2, 20, 22)));
    EXPECT_TRUE(SameRect(form->doneButton->Frame(), tk::CRect(140, YRow(7) - 32, 70, 30)));
    EXPECT_EQ(Caption(*form, 567), "买入价格:");
    EXPECT_EQ(Caption(*form, 568), "可用资金:");
    EXPECT_EQ(Caption(*form, 569), "最大可买:");
    EXPECT_EQ(Caption(*form, 570), "买入数量:");
    EXPECT_EQ(form->CaptionLabel(567)->TextColor(), kRed);
    EXPECT_EQ(form->doneButton->Title(), "买入下单");
    EXPECT_EQ(form->doneButton->TextColor(), kRed);
    EXPECT_EQ(form->m_wcdbbl->Superview(), nullptr);
    EXPECT_EQ(form->gpnumdwLabel->StringValue(), "股");
}

TEST_F(DirectionTest, BuyKindsWithoutFundsRow) {
    struct Row {
        int32_t ntag, type, host;
        const char* pszBroker;
        bool bFunds;
    };
    const Row rows[] = {
        {2, 2, 1, "QIM", false},  {21, 21, 1, "BRKF", false}, {21, 21, 1, "BRKC", false},
        {21, 21, 1, "QIM", true}, {0, 0, 1, "BRKC", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " " + row.pszBroker);
        Broker(row.pszBroker);
        tk::TRef<ETradeWTView> form = Shown(row.ntag, row.type, row.host);
        EXPECT_EQ(form->moneynumText->Superview() != nullptr, row.bFunds);
        const int nMax = row.bFunds ? 6 : 5;
        EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(nMax));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(nMax + 1));
        EXPECT_EQ(form->CaptionLabel(563 + nMax)->Frame().origin.y, YRow(nMax));
        EXPECT_EQ(Caption(*form, 563 + nMax), "最大可买:");
        EXPECT_EQ(Caption(*form, 564 + nMax), "买入数量:");
        if (!row.bFunds) {
            EXPECT_EQ(form->CaptionLabel(570), nullptr);
        }
        // A credit account shows its ratio line under the order button.
        ASSERT_EQ(form->m_wcdbbl->Superview(), form.get());
        const double yDone = YRow(nMax + 1) - 32;
        EXPECT_TRUE(SameRect(form->m_wcdbbl->Frame(), tk::CRect(5, yDone - 32, 205, 22)));
    }
}

TEST_F(DirectionTest, SellRowsSitUnderThePriceRow) {
    tk::TRef<ETradeWTView> form = Shown(1, 1);
    EXPECT_EQ(form->moneynumText->Superview(), nullptr);
    EXPECT_EQ(form->CaptionLabel(568), nullptr);
    EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(5));
    EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(6));
    EXPECT_EQ(form->CaptionLabel(569)->Frame().origin.y, YRow(5));
    EXPECT_EQ(form->CaptionLabel(570)->Frame().origin.y, YRow(6));
    EXPECT_EQ(Caption(*form, 567), "卖出价格:");
    EXPECT_EQ(Caption(*form, 569), "最大可卖:");
    EXPECT_EQ(Caption(*form, 570), "卖出数量:");
    EXPECT_EQ(form->CaptionLabel(567)->TextColor(), SellColour());
    EXPECT_EQ(form->doneButton->Title(), "卖出下单");
    EXPECT_EQ(form->doneButton->TextColor(), SellColour());
}

TEST_F(DirectionTest, BrkcSellToRepayRowsAndTips) {
    Broker("BRKC");
    tk::TRef<ETradeWTView> form = Shown(20, 20, 1);
    EXPECT_EQ(Caption(*form, 567), "需还款额:");
    EXPECT_EQ(Caption(*form, 568), "逾期息费:");
    EXPECT_EQ(form->CaptionLabel(567)->Frame().origin.y, YRow(4));
    EXPECT_EQ(form->CaptionLabel(568)->Frame().origin.y, YRow(5));
    EXPECT_TRUE(SameRect(form->yqxfLabel2->Frame(), tk::CRect(70, 267, 310, 22)));
    EXPECT_TRUE(SameRect(form->gpnumdwLabel3->Frame(), tk::CRect(380, 267, 20, 22)));
    EXPECT_EQ(form->gppriceText->Frame().origin.y, YRow(6));
    EXPECT_EQ(Caption(*form, 569), "卖出价格:");
    EXPECT_EQ(form->CaptionLabel(570), nullptr);
    EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(7));
    EXPECT_EQ(Caption(*form, 571), "最大可卖:");
    EXPECT_EQ(Caption(*form, 572), "卖出数量:");
    EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(8));
    const double yDone = YRow(8) - 32;
    EXPECT_EQ(form->doneButton->Frame().origin.y, yDone);
    EXPECT_TRUE(SameRect(form->phktip2->Frame(), tk::CRect(5, yDone - 62, 395, 52)));
    EXPECT_TRUE(SameRect(form->m_wcdbbl->Frame(), tk::CRect(5, yDone - 94, 205, 22)));
    EXPECT_EQ(form->phktip2->Superview(), form.get());
}

TEST_F(DirectionTest, ConversionTipBelowTheButton) {
    for (double H : {400.0, 292.0}) {
        SCOPED_TRACE(H);
        tk::TRef<ETradeWTView> form = Shown(40, 40, 0, 0, H);
        ASSERT_EQ(form->m_wcdbbl->Superview(), form.get());
        const double yDone = YRow(6, H) - 32;
        EXPECT_TRUE(form->m_wcdbbl->bbiglabel);
        EXPECT_TRUE(
            SameRect(form->m_wcdbbl->Frame(), tk::CRect(5, std::max(yDone - 110, 5.0), 205, 78)));
        EXPECT_FALSE(form->gppriceText->IsEnabled());
        EXPECT_EQ(Caption(*form, 567), "转股价格:");
        EXPECT_EQ(Caption(*form, 569), "最大可转:");
        EXPECT_EQ(Caption(*form, 570), "转股数量:");
        EXPECT_EQ(form->doneButton->Title(), "转股下单");
    }
    // On a credit account the ratio frame wins.
    tk::TRef<ETradeWTView> credit = Shown(41, 41, 1);
    EXPECT_TRUE(SameRect(credit->m_wcdbbl->Frame(), tk::CRect(5, YRow(6) - 64, 205, 22)));
    EXPECT_EQ(Caption(*credit, 567), "回售价格:");
}

TEST_F(DirectionTest, SubFormKindsMoveTheirControls) {
    {
        tk::TRef<ETradeWTView> form = Shown(0, 8, 1);
        EXPECT_FALSE(form->DBPHZView->IsHidden());
        EXPECT_EQ(form->gddmCombobox->Superview(), form->DBPHZView.get());
        EXPECT_EQ(form->gddmCombobox->Frame().origin.y, YRow(2));
        EXPECT_EQ(form->gpcodeText->Frame().origin.y, YRow(4));
        EXPECT_EQ(form->gpnameLabel->Superview(), form->DBPHZView.get());
        EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(5));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(6));
        EXPECT_EQ(form->gppriceText->Superview(), nullptr);
        EXPECT_EQ(form->showType, 1);
    }
    {
        Broker("BRKB");
        tk::TRef<ETradeWTView> form = Shown(0, 8, 1);
        EXPECT_EQ(form->gddmCombobox->Frame().origin.y, YRow(1));
        EXPECT_EQ(form->gpcodeText->Frame().origin.y, YRow(3));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(5));
        Broker("QIM");
    }
    {
        tk::TRef<ETradeWTView> form = Shown(0, 23, 1);
        EXPECT_EQ(form->gpcodeText->Superview(), form->XQHQView.get());
        EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(3));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(4));
        EXPECT_EQ(form->showType, 1);
    }
    {
        tk::TRef<ETradeWTView> form = Shown(0, 22, 1);
        EXPECT_FALSE(form->XJHKView->IsHidden());
        EXPECT_EQ(form->XJHKView->Superview(), form.get());
        EXPECT_EQ(form->gpcodeText->Superview(), nullptr);
        EXPECT_EQ(form->showType, 0);
    }
    for (int32_t sg : {0, 1, 2}) {
        SCOPED_TRACE(sg);
        tk::TRef<ETradeWTView> form = Shown(24, 24, 0, sg);
        EXPECT_EQ(form->gpnumText->Superview(), form->XGSGView.get());
        EXPECT_EQ(form->moneynumText->Superview(), form->XGSGView.get());
        EXPECT_EQ(form->maxbuysellLabel->Superview() != nullptr, sg != 1);
        EXPECT_EQ(form->gppriceText->Superview() != nullptr, sg == 2);
        EXPECT_EQ(form->showType, 0);
    }
    for (const char* pszBroker : {"QIM", "BRKB", "BRKG", "BRKA"}) {
        SCOPED_TRACE(pszBroker);
        Broker(pszBroker);
        tk::TRef<ETradeWTView> form = Shown(0, 29, 1);
        const bool bDays = std::string(pszBroker) == "QIM";
        EXPECT_EQ(form->gpnumText->Superview() == form->HYZQView.get(), bDays);
        if (bDays) {
            EXPECT_TRUE(SameRect(form->gpnumText->Frame(), tk::CRect(70, 369, 140, 26)));
        }
    }
}

TEST_F(DirectionTest, CaptionsAfterTheMarketRules) {
    struct Row {
        const char* pszCase;
        int32_t ntag, type;
        bool bHg, bRk, bCk;
        const char* pszPrice;
        const char* pszMax;
        const char* pszNum;
        const char* pszButton;
    };
    const Row rows[] = {
        {"buy", 0, 0, false, false, false, "买入价格:", "最大可买:", "买入数量:", "买入下单"},
        {"repo buy", 0, 0, true, false, false, "融资价格:", "最大可融:", "融资数量:", "融资下单"},
        {"pledge withdrawal", 0, 0, true, false, true,
         "出库价格:", "最大可出:", "出库数量:", "出库下单"},
        {"financing buy", 2, 2, false, false, false,
         "买入价格:", "最大可融:", "买入数量:", "买入下单"},
        {"sell", 1, 1, false, false, false, "卖出价格:", "最大可卖:", "卖出数量:", "卖出下单"},
        {"repo sell", 1, 1, true, false, false, "融券价格:", "最大可融:", "融券数量:", "融券下单"},
        {"pledge deposit", 1, 1, true, true, false,
         "入库价格:", "最大可入:", "入库数量:", "入库下单"},
        {"conversion", 40, 40, false, false, false,
         "转股价格:", "最大可转:", "转股数量:", "转股下单"},
        {"put-back", 41, 41, false, false, false,
         "回售价格:", "最大可回:", "回售数量:", "回售下单"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        tk::TRef<ETradeWTView> form = Shown(row.ntag, row.type, row.type == 2 ? 1 : 0);
        form->m_bolhg = row.bHg;
        form->m_bzyrk = row.bRk;
        form->m_bzyck = row.bCk;
        form->dealTitleS();
        const bool bBuy = form->IsBuyGn();
        const int nMax = bBuy ? form->InitCtrlIndex4(5) : form->InitCtrlIndex2(5);
        EXPECT_EQ(Caption(*form, 567), row.pszPrice);
        EXPECT_EQ(Caption(*form, 564 + nMax), row.pszMax);
        EXPECT_EQ(Caption(*form, 565 + nMax), row.pszNum);
        EXPECT_EQ(form->doneButton->Title(), row.pszButton);
        const bool bPlain = row.type == 40 || row.type == 41;
        const tk::CColor colour = bPlain ? tk::CColor::Black() : bBuy ? kRed : SellColour();
        EXPECT_EQ(form->doneButton->TextColor(), colour);
        if (!bPlain) {
            EXPECT_EQ(form->CaptionLabel(567)->TextColor(), colour);
        }
    }
    // Protection-price mode on a STAR buy.
    tk::TRef<ETradeWTView> form = Shown(0, 0);
    form->bkcbflag = true;
    form->ReinitSjwtfs();
    form->SelectSjfs(1);
    form->dealTitleS();
    EXPECT_EQ(Caption(*form, 567), "保护限价:");
    // Collateral transfer has no captions to set.
    tk::TRef<ETradeWTView> transfer = Shown(0, 8, 1);
    transfer->dealTitleS();
    EXPECT_EQ(transfer->CaptionCount(), 0);
}

// Bond matched trades have no price-mode row: every row moves up one.
TEST_F(DirectionTest, BondMatchedTradesWithoutThePriceModeRow) {
    struct Row {
        int32_t ntag, type;
        int nMaxRow;
        const char* pszPrice;
        const char* pszMax;
    };
    const Row rows[] = {{60, 60, 5, "买入价格:", "最大可买:"},
                        {61, 61, 4, "卖出价格:", "最大可卖:"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        tk::TRef<ETradeWTView> form = Shown(row.ntag, row.type);
        EXPECT_EQ(form->bjfsCombobox->Superview(), nullptr);
        EXPECT_EQ(form->gppriceText->Frame().origin.y, YRow(3));
        EXPECT_EQ(Caption(*form, 566), row.pszPrice);
        EXPECT_EQ(form->CaptionLabel(566)->Frame().origin.y, YRow(3));
        EXPECT_EQ(form->maxbuysellLabel->Frame().origin.y, YValue(row.nMaxRow));
        EXPECT_EQ(Caption(*form, 568), row.pszMax);
        EXPECT_EQ(form->CaptionLabel(568)->Frame().origin.y, YRow(row.nMaxRow));
        EXPECT_EQ(form->gpnumText->Frame().origin.y, YRow(row.nMaxRow + 1));
        EXPECT_EQ(form->moneynumText->Superview() != nullptr, row.type == 60);
    }
}
