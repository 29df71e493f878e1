// Price modes: the two exchanges' method lists per kind, board, broker and
// flags; the after-hours permission; the faces of the price row; prices
// pushed in from other pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/order/OrderFormFixture.h"

namespace {

// Puts a comma before an item once the output holds text, so {"0", "4", "6"} becomes "0,4,6" and
// an empty list becomes "". A failed comparison then shows the whole list in one string.
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "" : ",") + s;
    return out;
}

// Builds the push that UpdateBhxj takes. All three values are text, even the market code and the
// price, while the form keeps m_setcode as an integer and fkcbxj as a float.
platform::CValue Bhxj(const std::string& code, const std::string& setcode,
                      const std::string& price) {
    platform::CValue msg = platform::CValue::Dictionary();
    msg.Set("ZQCODE", platform::CValue::Text(code));
    msg.Set("ZQSETCODE", platform::CValue::Text(setcode));
    msg.Set("WTJG", platform::CValue::Text(price));
    return msg;
}

// kMain stands for neither board flag being set; BoardForm turns the other two into bkcbflag and
// bcybflag, so a form never has both.
enum EBoard { kMain, kStar, kGrowth };

}  // namespace

class PriceTest : public OrderFormTest {
protected:
    // A form of the kind for the broker, its security on the board.
    tk::TRef<ETradeWTView> BoardForm(const char* pszBroker, int32_t ntag, int32_t type,
                                     int32_t host, bool bQuick, EBoard board, bool bZcz) {
        // The broker is set before the form is created, so the form is built with that broker
        // already in place.
        Broker(pszBroker);
        tk::TRef<ETradeWTView> form = Form(ntag, type, host, bQuick ? "QIM_SDMR" : "ComboJY_Buy2");
        // These flags are set after creation, so lists built earlier do not reflect them. A test
        // that reads the lists has to call ReinitSjwtfs first.
        form->bkcbflag = board == kStar;
        form->bcybflag = board == kGrowth;
        form->m_bzczflag = bZcz;
        return form;
    }
};

TEST_F(PriceTest, MethodListsPerKindBoardAndBroker) {
    struct Row {
        const char* pszCase;
        int32_t ntag, type, host;
        const char* pszBroker;
        EBoard board;
        bool bZcz, bQuick;
        // Expected codes of the two lists, in order and joined by commas. Order matters because
        // SelectSjfs takes a position in the list, not a code.
        const char* pszSz;
        const char* pszSh;
        int32_t setcode;  // after, from 0 (STAR) or 1 (otherwise)
    };
    // The first six rows, where a list shrinks to a single code, leave m_setcode as it was. After
    // them, STAR rows move it from 0 to 1 and growth rows from 1 to 0. Code 10 joins the second
    // list for STAR and the first for growth; for BRKB the quick form brings it back on STAR but
    // not on growth.
    const Row rows[] = {
        {"after-hours buy", 27, 0, 0, "QIM", kMain, false, false, "10", "10", 1},
        {"after-hours sell", 28, 1, 0, "QIM", kStar, false, false, "10", "10", 0},
        {"short sell", 3, 3, 1, "QIM", kStar, false, false, "0", "0", 0},
        {"conversion", 40, 40, 0, "QIM", kMain, false, false, "0", "0", 1},
        {"put-back", 41, 41, 0, "QIM", kMain, false, false, "0", "0", 1},
        {"BRKD", 0, 0, 0, "BRKD", kStar, false, false, "0", "0", 0},
        {"main board", 0, 0, 0, "QIM", kMain, false, false, "0,1,2,3,4,5", "0,4,6", 1},
        {"registration main board", 0, 0, 0, "QIM", kMain, true, false, "0,1,2,3,4,5", "0,1,2,4,6",
         1},
        {"STAR", 0, 0, 0, "QIM", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6,10", 1},
        {"STAR credit", 0, 0, 1, "QIM", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6", 1},
        {"STAR BRKB", 0, 0, 0, "BRKB", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6", 1},
        {"STAR BRKB quick", 0, 0, 0, "BRKB", kStar, false, true, "0,1,2,3,4,5", "0,1,2,4,6,10", 1},
        {"STAR BRKE", 1, 1, 0, "BRKE", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6", 1},
        {"STAR BRKF", 0, 0, 0, "BRKF", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6", 1},
        {"STAR financing buy", 2, 2, 1, "QIM", kStar, false, false, "0,1,2,3,4,5", "0,1,2,4,6", 1},
        {"growth", 0, 0, 0, "QIM", kGrowth, false, false, "0,1,2,3,4,5,10", "0,4,6", 0},
        {"growth sell", 1, 1, 0, "QIM", kGrowth, false, false, "0,1,2,3,4,5,10", "0,4,6", 0},
        {"growth BRKB", 0, 0, 0, "BRKB", kGrowth, false, false, "0,1,2,3,4,5", "0,4,6", 0},
        {"growth BRKB quick", 0, 0, 0, "BRKB", kGrowth, false, true, "0,1,2,3,4,5", "0,4,6", 0},
        {"growth registration", 0, 0, 0, "QIM", kGrowth, true, false, "0,1,2,3,4,5", "0,4,6", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        tk::TRef<ETradeWTView> form =
            BoardForm(row.pszBroker, row.ntag, row.type, row.host, row.bQuick, row.board, row.bZcz);
        // Starts STAR and growth forms on the opposite of the market code their normal lists end
        // with, so a missing switch shows up.
        form->m_setcode = row.board == kStar ? 0 : 1;
        form->ReinitSjwtfs();
        EXPECT_EQ(Joined(form->m_nszsjwtfsdm), row.pszSz);
        EXPECT_EQ(Joined(form->m_nshsjwtfsdm), row.pszSh);
        // Names and codes are matched by position, so each list must have as many names as codes.
        EXPECT_EQ(form->m_szsjwtfsmc.size(), form->m_nszsjwtfsdm.size());
        EXPECT_EQ(form->m_shsjwtfsmc.size(), form->m_nshsjwtfsdm.size());
        EXPECT_EQ(form->m_setcode, row.setcode);
    }
}

TEST_F(PriceTest, AfterHoursPermission) {
    struct Row {
        const char* pszCase;
        int32_t ntag, type, host;
        const char* pszBroker;
        EBoard board;
        bool bZcz, bQuick, bShown;
    };
    // Tag and type vary separately: tag 0 with type 3, 40 or 41 is still refused. A true result
    // does not by itself put code 10 in a list: an ordinary main-board buy is true here, yet its
    // lists in the test above have no 10. Registration turns the answer off on the main board but
    // not on STAR.
    const Row rows[] = {
        {"buy", 0, 0, 0, "QIM", kMain, false, false, true},
        {"sell", 1, 1, 0, "QIM", kMain, false, false, true},
        {"after-hours tags", 27, 0, 0, "QIM", kMain, false, false, true},
        {"after-hours sell", 28, 1, 0, "QIM", kMain, false, false, true},
        {"short sell", 0, 3, 1, "QIM", kMain, false, false, false},
        {"conversion", 0, 40, 0, "QIM", kMain, false, false, false},
        {"put-back", 1, 41, 0, "QIM", kMain, false, false, false},
        {"BRKD", 0, 0, 0, "BRKD", kMain, false, false, false},
        {"BRKE", 0, 0, 0, "BRKE", kMain, false, false, false},
        {"BRKM", 0, 0, 0, "BRKM", kMain, false, false, false},
        {"BRKH", 0, 0, 0, "BRKH", kMain, false, false, false},
        {"BRKA", 0, 0, 0, "BRKA", kMain, false, false, false},
        {"BRKF switch off", 0, 0, 0, "BRKF", kMain, false, false, false},
        {"STAR credit", 0, 0, 1, "QIM", kStar, false, false, false},
        {"STAR ordinary", 0, 0, 0, "QIM", kStar, false, false, true},
        {"financing buy tag", 2, 2, 1, "QIM", kMain, false, false, false},
        {"quick BRKB growth", 0, 0, 0, "BRKB", kGrowth, false, true, false},
        {"quick BRKB main", 0, 0, 0, "BRKB", kMain, false, true, true},
        {"BRKB growth", 0, 0, 0, "BRKB", kGrowth, false, false, true},
        {"registration main board", 0, 0, 0, "QIM", kMain, true, false, false},
        {"registration STAR", 0, 0, 0, "QIM", kStar, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        tk::TRef<ETradeWTView> form =
            BoardForm(row.pszBroker, row.ntag, row.type, row.host, row.bQuick, row.board, row.bZcz);
        // Asked without rebuilding the lists, so the answer has to come from the form's present
        // fields and broker.
        EXPECT_EQ(form->IsPhBjShowFlag(), row.bShown);
    }
}

TEST_F(PriceTest, FacesOfThePriceRow) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    // The 400 width underlies the rectangles below: the field runs from 70 to 360, the stepper to
    // 380 and the unit label to 400.
    form->SetFrame(tk::CRect(0, 0, 400, 400));
    // Six entries match the main-board list 0,1,2,3,4,5. This is an ASSERT because the selections
    // by index below mean nothing on another list.
    ASSERT_EQ(form->NumberOfItems(form->bjfsCombobox.get()), 6);
    // Market face: the note takes the price field's place.
    form->SelectSjfs(1);
    EXPECT_TRUE(form->m_bsjwtflag);
    EXPECT_EQ(form->m_nsjwtfsdm, 1);
    EXPECT_EQ(form->bjfsCombobox->StringValue(), "对方最优价格");
    EXPECT_TRUE(form->IsMarketFace());
    // Hidden controls are given an empty rectangle, and the tests recognise the hidden state by
    // it.
    EXPECT_TRUE(SameRect(form->gppriceText->Frame(), tk::CRect()));
    EXPECT_TRUE(SameRect(form->priceStepper->Frame(), tk::CRect()));
    EXPECT_EQ(form->priceUnitLabel->StringValue(), "");
    // The note is 310 wide, the field's 290 plus the stepper's 20, so it covers both.
    EXPECT_TRUE(SameRect(form->xjwtLabel->Frame(), tk::CRect(70, YValue(4), 310, 22)));
    EXPECT_EQ(form->CaptionLabel(567)->StringValue(), "买入价格:");
    // Limit face again.
    form->gppriceText->SetStringValue("10.00");
    // The 10.00 entered just before makes the empty text below proof that returning to the limit
    // face clears the field.
    form->SelectSjfs(0);
    EXPECT_FALSE(form->m_bsjwtflag);
    EXPECT_EQ(form->gppriceText->StringValue(), "");
    EXPECT_TRUE(SameRect(form->gppriceText->Frame(), tk::CRect(70, YRow(4), 290, 26)));
    EXPECT_TRUE(SameRect(form->priceStepper->Frame(), tk::CRect(360, YValue(4), 20, 22)));
    EXPECT_TRUE(SameRect(form->priceUnitLabel->Frame(), tk::CRect(380, YValue(4), 20, 22)));
    EXPECT_EQ(form->priceUnitLabel->StringValue(), "元");
    EXPECT_TRUE(SameRect(form->xjwtLabel->Frame(), tk::CRect()));

    // Protection-price mode on a STAR security: the price field stays.
    form->bkcbflag = true;
    // The board flag alone does not change the list. After the rebuild the form offers
    // 0,1,2,4,6,10.
    form->ReinitSjwtfs();
    form->SelectSjfs(1);
    EXPECT_TRUE(form->IsProtectionPriceMode());
    EXPECT_TRUE(SameRect(form->gppriceText->Frame(), tk::CRect(70, YRow(4), 290, 26)));
    EXPECT_EQ(form->CaptionLabel(567)->StringValue(), "保护限价:");
    // The after-hours entry is no market mode.
    form->SelectSjfs(5);
    EXPECT_EQ(form->m_nsjwtfsdm, 10);
    EXPECT_FALSE(form->m_bsjwtflag);
    EXPECT_EQ(form->CaptionLabel(567)->StringValue(), "买入价格:");
}

TEST_F(PriceTest, LimitFaceCaptionsForRepoAndPledgeCodes) {
    struct Row {
        int32_t ntag, type;
        bool bHg, bRk, bCk;
        const char* pszCaption;
    };
    // The repo flag changes the plain buy or sell caption, and a pledge flag then overrides the
    // repo one: m_bzyck is tried on the buy side, m_bzyrk on the sell side.
    const Row rows[] = {
        {0, 0, false, false, false, "买入价格:"}, {0, 0, true, false, false, "融资价格:"},
        {0, 0, true, false, true, "出库价格:"},   {1, 1, false, false, false, "卖出价格:"},
        {1, 1, true, false, false, "融券价格:"},  {1, 1, true, true, false, "入库价格:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCaption);
        tk::TRef<ETradeWTView> form = Form(row.ntag, row.type);
        form->m_bolhg = row.bHg;
        form->m_bzyrk = row.bRk;
        form->m_bzyck = row.bCk;
        // Called directly because the flags were set after the form was built; the caption is
        // worked out again here.
        form->OnSjFsChange();
        EXPECT_EQ(form->CaptionLabel(567)->StringValue(), row.pszCaption);
    }
}

// Here the price row sits at row 6 instead of 4 and its caption has tag 569 instead of 567. Both
// faces must use the same row, or switching would move the price onto another field.
TEST_F(PriceTest, SellToRepayOfBrkcPutsTheNoteOnRowSix) {
    Broker("BRKC");
    tk::TRef<ETradeWTView> form = Form(20, 20, 1);
    form->SetFrame(tk::CRect(0, 0, 400, 400));
    form->SelectSjfs(1);
    EXPECT_TRUE(SameRect(form->xjwtLabel->Frame(), tk::CRect(70, YValue(6), 310, 22)));
    form->SelectSjfs(0);
    EXPECT_TRUE(SameRect(form->gppriceText->Frame(), tk::CRect(70, YRow(6), 290, 26)));
    EXPECT_EQ(form->CaptionLabel(569)->StringValue(), "卖出价格:");
}

TEST_F(PriceTest, KindsWithoutMarketFaceKeepTheirPriceRow) {
    tk::TRef<ETradeWTView> form = Form(3, 3, 1);
    const tk::CRect before = form->gppriceText->Frame();
    // Raised by hand, since the short-sell lists tested above hold just code 0 and offer no market
    // entry to select.
    form->m_bsjwtflag = true;
    form->OnSjFsChange();
    EXPECT_TRUE(SameRect(form->gppriceText->Frame(), before));
}

// The lists may differ in length (the trading centre's, later): an index
// past the codes reads code 0 and never past the list.
TEST_F(PriceTest, UnequalListsReadCodeZero) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->m_szsjwtfsmc = {"限价委托", "对方最优价格", "本方最优价格"};
    form->m_nszsjwtfsdm = {"0", "1"};
    EXPECT_EQ(form->SjwtfsCodeAt(1), 1);
    EXPECT_EQ(form->SjwtfsCodeAt(2), 0);
    EXPECT_EQ(form->SjwtfsCodeAt(-1), 0);
    // The third name has no code, so the order falls back to a plain limit buy, while m_nsjfsindex
    // still keeps the chosen position 2.
    form->SelectSjfs(2);
    EXPECT_EQ(form->m_nsjwtfsdm, 0);
    EXPECT_FALSE(form->m_bsjwtflag);
    EXPECT_EQ(form->GetBsFlag(), EWtBsFlag::kBuy);
    EXPECT_EQ(form->m_nsjfsindex, 2);
}

TEST_F(PriceTest, PricePickedElsewhere) {
    struct Row {
        int32_t xsflag;
        const char* pszIn;
        const char* pszOut;
    };
    // m_xsflag is the number of decimals, and the price is rounded to it: 10.126 with 2 gives
    // 10.13, and 9.6 with 0 gives 10. Text that is no number becomes zero, and a leading space is
    // accepted.
    const Row rows[] = {{3, "10.5", "10.500"}, {2, "10", "10.00"}, {2, "10.126", "10.13"},
                        {0, "9.6", "10"},      {2, "abc", "0.00"}, {2, " 1.5", "1.50"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszIn);
        tk::TRef<ETradeWTView> form = Form(0, 0);
        form->m_xsflag = row.xsflag;
        form->ChangeWtPrice(row.pszIn);
        EXPECT_EQ(form->gppriceText->StringValue(), row.pszOut);
    }
    // Ignored on the market face and on a disabled field.
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->SetFrame(tk::CRect(0, 0, 400, 400));
    form->SelectSjfs(1);
    form->ChangeWtPrice("10.5");
    EXPECT_EQ(form->gppriceText->StringValue(), "");
    // The conversion form stays on its limit face, so this checks the disabled field apart from
    // the market-face rule.
    tk::TRef<ETradeWTView> conversion = Form(40, 40);
    conversion->ChangeWtPrice("10.5");
    EXPECT_EQ(conversion->gppriceText->StringValue(), "");
}

TEST_F(PriceTest, ProtectionPricePushForTheFormsOwnSecurity) {
    tk::TRef<ETradeWTView> form = Form(0, 0);
    form->m_strzqdm = "688001";
    form->m_setcode = 1;
    form->m_nkcbxjflag = 1;
    // The first two pushes each differ in one key, first the code and then the market, so both
    // must match before the price is taken.
    form->UpdateBhxj(Bhxj("688002", "1", "12.34"));
    EXPECT_EQ(form->fkcbxj, 0.0F);
    form->UpdateBhxj(Bhxj("688001", "0", "12.34"));
    EXPECT_EQ(form->fkcbxj, 0.0F);
    form->UpdateBhxj(Bhxj("688001", "1", "12.34"));
    EXPECT_EQ(form->fkcbxj, 12.34F);
    // With the flag at 0 a matching push is ignored, and the earlier 12.34 is kept rather than
    // cleared.
    form->m_nkcbxjflag = 0;
    form->UpdateBhxj(Bhxj("688001", "1", "13"));
    EXPECT_EQ(form->fkcbxj, 12.34F);
}

TEST_F(PriceTest, QuantityCapOfBrkg) {
    struct Row {
        const char* pszBroker;
        EBoard board;
        int32_t wtfs;
        int32_t fzgsl;
        int64_t nIn, nOut;
    };
    // For BRKG the cap depends on board and mode: growth allows 300000 at code 0, 150000 at code 1
    // and 1000000 at code 10. On STAR at code 0 it follows m_fzgsl, so 200000 gives 200000, while
    // 0 gives 100000 instead of blocking the order. STAR at code 10 leaves 400000 uncut. Negative
    // input becomes 0 for BRKG, but QIM passes even -5 through unchanged.
    const Row rows[] = {
        {"BRKG", kGrowth, 0, 100000, 400000, 300000},
        {"BRKG", kGrowth, 10, 100000, 2000000, 1000000},
        {"BRKG", kGrowth, 1, 100000, 400000, 150000},
        {"BRKG", kStar, 0, 200000, 400000, 200000},
        {"BRKG", kStar, 0, 0, 400000, 100000},
        {"BRKG", kStar, 4, 100000, 400000, 50000},
        {"BRKG", kStar, 10, 100000, 400000, 400000},
        {"BRKG", kMain, 0, 100000, 1500000, 1000000},
        {"BRKG", kMain, 0, 100000, -5, 0},
        {"QIM", kGrowth, 0, 100000, 400000, 400000},
        {"QIM", kGrowth, 0, 100000, -5, -5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszBroker) + " " + std::to_string(row.nIn));
        tk::TRef<ETradeWTView> form = BoardForm(row.pszBroker, 0, 0, 0, false, row.board, false);
        // The code is written straight to the field, so the cap is tested without depending on
        // what the form's list offers.
        form->m_nsjwtfsdm = row.wtfs;
        form->m_fzgsl = row.fzgsl;
        EXPECT_EQ(form->GetRightSl(row.nIn), row.nOut);
    }
    // Six digits pass, while five or seven fail, so the length must match exactly.
    EXPECT_TRUE(ETradeWTView::IsRightZqdm("600000"));
    EXPECT_FALSE(ETradeWTView::IsRightZqdm("60000"));
    EXPECT_FALSE(ETradeWTView::IsRightZqdm("6000001"));
}
