// The order form's gate before sending, headless on the fake clock: the
// input checks with their messages and tags in order, the price and
// quantity warnings, the confirmation text of each kind of order, the
// margin paragraphs and the values the send steps take.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/trade/order/OrderAlerts.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// Fixture for the cases that need a filled order form. Ready builds a form that passes every input
// check, and a case then breaks or changes the one thing it is about. Methods and LastBox are
// static because they work on the form alone, so the table lambdas can call Methods without the
// fixture object.
class OrderChecksTest : public OrderFormTest {
protected:
    // A form with a complete limit order: a six-character Shanghai code,
    // price 10.00, quantity 100, a holder, the price-mode lists but no box.
    tk::TRef<ETradeWTView> Ready(int32_t ntag, int32_t type, int32_t host = 0) {
        tk::TRef<ETradeWTView> form = Form(ntag, type, host);
        // Fills both markets' lists and selects the limit title. This runs before m_setcode is
        // assigned below, which does no harm because code 0 stands first with the same title in
        // both lists. The box is then taken off the form but keeps its title, and a case that
        // needs it on the form calls Methods again.
        Methods(*form, 0);
        form->bjfsCombobox->RemoveFromSuperview();
        form->gpcodeText->SetStringValue("600000");
        form->setM_strzqdm("600000");
        form->setM_strzqmc("浦发银行");
        // 1 selects the Shanghai lists in Methods and 0 the Shenzhen ones. A case that moves to
        // Shenzhen has to change this before it calls Methods.
        form->m_setcode = 1;
        form->gppriceText->SetStringValue("10.00");
        form->gpnumText->SetStringValue("100");
        // Well above the quantity of 100, so no quantity warning appears unless a case lowers the
        // maximum.
        form->maxbuysellLabel->SetStringValue("1000");
        auto gd = std::make_shared<GDInfo>();
        gd->gddm = "A123456789";
        gd->zhlb = 1;
        form->m_gdmx = gd;
        return form;
    }
    // The price-mode box on the form with the two markets' lists, showing
    // the entry of the code in the market's list.
    static void Methods(ETradeWTView& form, int32_t nCode) {
        // Names and codes are parallel lists: the code of a title is found at the same index.
        // Codes 0 and 10 are in both markets, 1 only in the Shenzhen list and 4 only in the
        // Shanghai one. Asking for code 4 while m_setcode is 0 therefore matches nothing and
        // leaves the former title in the box.
        form.m_szsjwtfsmc = {"限价委托", "对方最优价格", "盘后定价"};
        form.m_nszsjwtfsdm = {"0", "1", "10"};
        form.m_shsjwtfsmc = {"限价委托", "最优五档即时成交剩余撤销", "盘后定价"};
        form.m_nshsjwtfsdm = {"0", "4", "10"};
        form.AddSubview(form.bjfsCombobox.get());
        const auto& names = form.m_setcode == 0 ? form.m_szsjwtfsmc : form.m_shsjwtfsmc;
        const auto& codes = form.m_setcode == 0 ? form.m_nszsjwtfsdm : form.m_nshsjwtfsdm;
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == std::to_string(nCode)) form.bjfsCombobox->SetStringValue(names[i]);
        // Marks the market methods: codes 1 and 4 give true, while the limit order (0) and the
        // after-hours method (10) give false, since both are placed at a price the user enters.
        form.m_bsjwtflag = nCode != 0 && nCode != 10;
    }
    // The text of the last box the form showed ("" when none).
    static std::string LastBox(const ETradeWTView& form, int32_t* pnTag = nullptr,
                               std::string* pMessage = nullptr) {
        // Returns before the out parameters are written, so a caller that presets its tag to -1
        // can tell "no box" from a box with tag 0.
        if (form.Alerts().empty()) return "";
        if (pnTag != nullptr) *pnTag = form.Alerts().back().nTag;
        if (pMessage != nullptr) *pMessage = form.Alerts().back().message;
        return form.Alerts().back().informative;
    }
};

// Each case changes one thing on a complete form and expects the first check that fails to speak.
// The tag tells which input is at fault: 2 for the price, 3 for the quantity, 1 for the code, the
// method, the holder and the board refusal.
TEST_F(OrderChecksTest, InputChecksInOrderWithTheirTags) {
    struct Case {
        const char* name;
        std::function<void(ETradeWTView&)> set;
        const char* text;  // the done button's text ("" when every check passes)
        int32_t nTag;
        const char* stageText;  // doBuySell's
    };
    // The two texts of a case differ on purpose: doBuySell drops the exclamation mark for the
    // code, the method and the missing quantity, but keeps it for the price, range, holder and
    // board messages. Both have to match exactly.
    const Case cases[] = {
        {"empty code", [](ETradeWTView& f) { f.gpcodeText->SetStringValue(""); }, "请输入股票代码!",
         1, "请输入股票代码"},
        {"four characters", [](ETradeWTView& f) { f.gpcodeText->SetStringValue("6000"); },
         "输入完整的股票代码!", 1, "输入完整的股票代码"},
        {"five characters pass", [](ETradeWTView& f) { f.gpcodeText->SetStringValue("60000"); }, "",
         0, ""},
        {"method title in no list",
         [](ETradeWTView& f) {
             // The box must be on the form with a title before the Shanghai names are cleared. The
             // title then has no entry to match, which is the state the method check refuses.
             Methods(f, 0);
             f.m_shsjwtfsmc.clear();
         },
         "请选择报价方式!", 1, "请选择报价方式"},
        {"limit order, empty price", [](ETradeWTView& f) { f.gppriceText->SetStringValue(""); },
         "请输入委托价格!", 2, "请输入委托价格!"},
        {"limit order, price 0", [](ETradeWTView& f) { f.gppriceText->SetStringValue("0"); },
         "请输入有效的交易价格!", 2, "请输入有效的交易价格!"},
        {"999999.95 is valid", [](ETradeWTView& f) { f.gppriceText->SetStringValue("999999.95"); },
         "", 0, ""},
        {"999999.99 is valid", [](ETradeWTView& f) { f.gppriceText->SetStringValue("999999.99"); },
         "", 0, ""},
        {"1000000 is not", [](ETradeWTView& f) { f.gppriceText->SetStringValue("1000000"); },
         "请输入有效的交易价格!", 2, "请输入有效的交易价格!"},
        {"999999.991 with three decimals is not",
         [](ETradeWTView& f) {
             // With three decimals the upper bound still lies at 999999.99: 999999.991 is one
             // thousandth above it and is refused, though it is below 1000000.
             f.m_xsflag = 3;
             f.gppriceText->SetStringValue("999999.991");
         },
         "请输入有效的交易价格!", 2, "请输入有效的交易价格!"},
        {"market order on an ordinary Shenzhen security, empty price",
         [](ETradeWTView& f) {
             // The market is switched first because Methods picks its list by m_setcode and code 1
             // exists only in the Shenzhen list. An ordinary market order has no price, so the
             // empty field passes.
             f.m_setcode = 0;
             Methods(f, 1);
             f.gppriceText->SetStringValue("");
         },
         "", 0, ""},
        {"STAR, after-hours method, empty price",
         [](ETradeWTView& f) {
             // Method 10 is not a market method, so the after-hours order needs a price and gets
             // the ordinary price message, not the protection-price one.
             f.setBkcbflag(true);
             Methods(f, 10);
             f.gppriceText->SetStringValue("");
         },
         "请输入委托价格!", 2, "请输入委托价格!"},
        {"STAR, market method, empty price",
         [](ETradeWTView& f) {
             // On STAR a market method still needs a price, which then serves as the protection
             // limit. The same empty field that passes on an ordinary Shenzhen security is refused
             // here, with its own wording.
             f.setBkcbflag(true);
             Methods(f, 4);
             f.gppriceText->SetStringValue("");
         },
         "请输入科创板保护限价!", 2, "请输入科创板保护限价!"},
        {"STAR, market method, price 0",
         [](ETradeWTView& f) {
             f.setBkcbflag(true);
             Methods(f, 4);
             f.gppriceText->SetStringValue("0");
         },
         "请输入有效的保护限价!", 2, "请输入有效的保护限价!"},
        {"registration system on Shanghai, market method, empty price",
         [](ETradeWTView& f) {
             // A registration-system security on Shanghai needs the protection price as STAR does,
             // but its message does not name the board.
             f.m_bzczflag = true;
             Methods(f, 4);
             f.gppriceText->SetStringValue("");
         },
         "请输入保护限价!", 2, "请输入保护限价!"},
        {"collateral transfer without a price",
         [](ETradeWTView& f) {
             // Type 8 moves collateral between accounts, so there is no price to check and the
             // empty field passes.
             f.tradeTypes = 8;
             f.gppriceText->SetStringValue("");
         },
         "", 0, ""},
        {"empty quantity", [](ETradeWTView& f) { f.gpnumText->SetStringValue(""); },
         "请输入委托数量!", 3, "请输入委托数量"},
        {"quantity 0", [](ETradeWTView& f) { f.gpnumText->SetStringValue("0"); }, "请输入委托数量!",
         3, "请输入委托数量"},
        {"bond in hands past the wire's range",
         [](ETradeWTView& f) {
             // In hands the quantity is multiplied by ten before sending: 214748365 becomes
             // 2147483650, just past the 32-bit maximum of 2147483647. The next case shows that
             // 999999999 in shares passes because it is sent as it stands.
             f.m_ngzdw = 1;
             f.gpnumText->SetStringValue("214748365");
         },
         "委托数量超出范围!", 3, "委托数量超出范围!"},
        {"nine digits in shares are sent",
         [](ETradeWTView& f) { f.gpnumText->SetStringValue("999999999"); }, "", 0, ""},
        {"no holder", [](ETradeWTView& f) { f.m_gdmx = nullptr; }, "请选择对应的股东!", 1,
         "请选择对应的股东!"},
        {"STAR with BRKF", [](ETradeWTView& f) { f.setBkcbflag(true); }, "暂不支持科创板交易!", 1,
         "暂不支持科创板交易!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The broker is set again for each case and before the form is built, so the BRKF refusal
        // cannot leak into another case. The other STAR cases set the same board flag under QIM
        // and get past the board check.
        Broker(std::string(c.name) == "STAR with BRKF" ? "BRKF" : "QIM");
        tk::TRef<ETradeWTView> form = Ready(0, 0);
        c.set(*form);
        OrderAlertAnswerer answer(*form);
        const bool bPassed = form->PredoBuySell();
        int32_t nTag = -1;
        // A passing case ends here. Going on to doBuySell would open the confirmation, which
        // ConfirmationLayouts covers.
        if (*c.text == '\0') {
            EXPECT_TRUE(bPassed);
            EXPECT_TRUE(form->Alerts().empty());
            continue;
        }
        EXPECT_FALSE(bPassed);
        EXPECT_EQ(LastBox(*form, &nTag), c.text);
        EXPECT_EQ(nTag, c.nTag);
        // doBuySell is called directly although PredoBuySell has just refused, to show that it
        // repeats the checks by itself. Exactly two boxes afterwards mean that each call stopped
        // at its first failed check and that no confirmation followed.
        form->doBuySell();
        EXPECT_EQ(LastBox(*form, &nTag), c.stageText);
        EXPECT_EQ(nTag, c.nTag);
        EXPECT_EQ(form->Alerts().size(), 2u);
    }
}

// Reads ConfirmText directly, without a box. The warnings do not block the order: they are
// paragraphs inside the confirmation, and their wording depends on the side, the board and the
// kind of business. With Ready's values the price is 10.00, the quantity 100 and the maximum 1000,
// so each case moves one limit across these.
TEST_F(OrderChecksTest, WarningsJoinTheConfirmation) {
    const std::string kHolder = "A123456789";
    struct Case {
        const char* name;
        int32_t ntag, type, host;
        std::function<void(ETradeWTView&)> set;
        const char* warning;  // the warning paragraph the text holds ("" none)
    };
    // Limits are strict and 0 means unknown: a limit-up of 9.99 warns at a price of 10.00, while
    // 10.0 and 0 do not. A maximum of 100 is silent and 99 warns. An empty maximum counts as
    // exceeded, not as unknown.
    const Case cases[] = {
        {"above limit-up, within the maximum", 0, 0, 0, [](ETradeWTView& f) { f.fztjg = 9.99F; },
         "买入价格高于涨停价,交易可能不会成功!"},
        {"limit-up unknown", 0, 0, 0, [](ETradeWTView& f) { f.fztjg = 0; }, ""},
        {"at limit-up held as a float", 0, 0, 0, [](ETradeWTView& f) { f.fztjg = 10.0F; }, ""},
        {"quantity at the maximum", 0, 0, 0,
         [](ETradeWTView& f) { f.maxbuysellLabel->SetStringValue("100"); }, ""},
        {"one more than the maximum", 0, 0, 0,
         [](ETradeWTView& f) { f.maxbuysellLabel->SetStringValue("99"); },
         "买入数量大于最大可买,交易可能不会成功!"},
        {"empty maximum", 1, 1, 0, [](ETradeWTView& f) { f.maxbuysellLabel->SetStringValue(""); },
         "卖出数量大于最大可卖,交易可能不会成功!"},
        {"sell below limit-down", 1, 1, 0, [](ETradeWTView& f) { f.fdtjg = 10.01F; },
         "卖出价格低于跌停价,交易可能不会成功!"},
        {"STAR buy beyond the cage", 0, 0, 0,
         [](ETradeWTView& f) {
             // The buy price of 10.00 is above the cage limit of 9.5 but below the limit-up of 11,
             // so the text can only come from the cage check.
             f.setBkcbflag(true);
             f.fkcbxj = 9.5F;
             f.fztjg = 11;
         },
         "买入价格高于委托上限价,交易可能不会成功!"},
        {"STAR sell below the cage", 1, 1, 0,
         [](ETradeWTView& f) {
             // fkcbxj serves both sides: for a sell it is the lower bound, and 10.00 is below
             // 10.5.
             f.setBkcbflag(true);
             f.fkcbxj = 10.5F;
         },
         "卖出价格低于委托下限价,交易可能不会成功!"},
        {"STAR market buy above limit-up", 0, 0, 0,
         [](ETradeWTView& f) {
             // In a market method the entered price is the protection price, so the same
             // comparison with limit-up (10.00 against 9.9) gets a different wording.
             f.setBkcbflag(true);
             Methods(f, 4);
             f.fztjg = 9.9F;
         },
         "保护限价高于涨停价,交易可能不会成功!"},
        {"growth board in market mode: none", 0, 0, 0,
         [](ETradeWTView& f) {
             // 10.00 is above the limit-up of 9.9 as in the case before, yet nothing is said: a
             // growth-board market order shows no price in its confirmation, so the field has
             // nothing to warn about.
             f.m_setcode = 0;
             f.setBcybflag(true);
             Methods(f, 1);
             f.fztjg = 9.9F;
         },
         ""},
        {"after-hours tag uses the plain variant", 27, 0, 0,
         [](ETradeWTView& f) {
             // The same cage value as in the STAR buy case, but under tag 27 the cage is not
             // compared and no warning appears.
             f.setBkcbflag(true);
             f.fkcbxj = 9.5F;
         },
         ""},
        {"repo buy above limit-up", 0, 0, 0,
         [](ETradeWTView& f) {
             f.m_bolhg = true;
             f.fztjg = 9.9F;
         },
         "融资价格高于涨停价,交易可能不会成功!"},
        {"pledge out over the maximum", 0, 0, 0,
         [](ETradeWTView& f) {
             // m_bzyck turns a repo buy into a pledge going out, and m_bzyrk in the next case
             // turns a sell into one coming in. Both need m_bolhg as well, and the warning then
             // speaks of the pledged quantity instead of buying and selling.
             f.m_bolhg = true;
             f.m_bzyck = true;
             f.maxbuysellLabel->SetStringValue("1");
         },
         "出库数量大于最大可出,交易可能不会成功!"},
        {"pledge in over the maximum", 1, 1, 0,
         [](ETradeWTView& f) {
             f.m_bolhg = true;
             f.m_bzyrk = true;
             f.maxbuysellLabel->SetStringValue("1");
         },
         "入库数量大于最大可入,交易可能不会成功!"},
        {"conversion over the maximum", 40, 40, 0,
         [](ETradeWTView& f) { f.maxbuysellLabel->SetStringValue("1"); },
         "转股数量大于最大可转,交易可能不会成功!"},
        {"put-back above limit-up", 41, 41, 0, [](ETradeWTView& f) { f.fztjg = 9.9F; },
         "回售价格高于涨停价,交易可能不会成功!"},
        {"credit transfer out over the maximum", 1, 8, 1,
         [](ETradeWTView& f) {
             f.m_nHZFX = 1;
             f.maxbuysellLabel->SetStringValue("1");
         },
         "划出数量大于最大可划交易可能不会成功!"},
        {"tip alone", 0, 0, 0, [](ETradeWTView& f) { f.m_strtip_xntip = "T"; }, "T"},
        {"warning and tip", 0, 0, 0,
         [](ETradeWTView& f) {
             // The order of the two paragraphs matters: the warning comes first, then the centre's
             // tip, with an empty line between them.
             f.m_strtip_xntip = "T";
             f.fztjg = 9.9F;
         },
         "买入价格高于涨停价,交易可能不会成功!\r\rT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<ETradeWTView> form = Ready(c.ntag, c.type, c.host);
        c.set(*form);
        const std::string text = form->ConfirmText();
        // The price and quantity warnings share this ending, so looking for it alone proves that
        // none of them is there, whichever wording a wrong one would have used.
        if (*c.warning == '\0') {
            EXPECT_EQ(text.find("交易可能不会成功"), std::string::npos) << text;
        } else {
            // The leading returns are part of the search: the warning has to start a paragraph of
            // its own and not run on from the line before.
            EXPECT_NE(text.find(std::string("\r\r") + c.warning), std::string::npos) << text;
        }
    }
}

// Compares the whole confirmation, character by character. The spaces before the units and the
// number of closing returns differ between the layouts, so a change to a shared piece of text
// shows up in each layout that uses it.
TEST_F(OrderChecksTest, ConfirmationLayouts) {
    struct Case {
        const char* name;
        int32_t ntag, type, host;
        std::function<void(ETradeWTView&)> set;
        std::function<std::string(ETradeWTView&)> expected;
    };
    // The description is asked of the form when the expectation is evaluated, so these cases fix
    // where the holder stands in the text and not how it is worded.
    const auto holder = [](ETradeWTView& f) { return f.GetGdDesc(*f.m_gdmx); };
    const Case cases[] = {
        {"ordinary limit buy", 0, 0, 0, [](ETradeWTView& f) { f.m_strtip_jglz_buy = "B"; },
         [&](ETradeWTView& f) {
             // The ordinary limit layout is the one with the unit after the price and a space
             // before the share unit. The buy tip follows the note on the holder code.
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00 元\r委托数量:   100 股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\rB\r\r\r";
         }},
        {"ordinary market sell on Shanghai", 1, 1, 0,
         [](ETradeWTView& f) {
             Methods(f, 4);
             f.m_strtip_jglz_sell_zczsj = "Z";
         },
         [&](ETradeWTView& f) {
             // An ordinary market order has no price line, although the field still holds 10.00,
             // and takes its tip from the market-sell text.
             return "请确认以下信息:\r\r操作类别:   卖出\r股票代码:   600000 浦发银行\r报价方式:   "
                    "最优五档即时成交剩余撤销\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\rZ\r\r\r";
         }},
        {"STAR limit buy with the board text", 0, 0, 0,
         [](ETradeWTView& f) {
             Methods(f, 0);
             f.setBkcbflag(true);
         },
         [&](ETradeWTView& f) {
             // The paragraph on the 102% bound belongs to a limit buy on STAR. The market sell
             // below has no such paragraph, but labels its price as the protection price.
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) +
                    "\r\r(如果股东代码有误，请选择正确的股东代码.)"
                    "\r\r\r\r连续竞价阶段，若您买入科创"
                    "板股票的委托价格高于基准价格的102%,可能成为无效申报，请注意查看委托记录。\r\r";
         }},
        {"STAR market sell: protection price, no tip", 1, 1, 0,
         [](ETradeWTView& f) {
             f.setBkcbflag(true);
             Methods(f, 4);
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   卖出\r股票代码:   600000 浦发银行\r报价方式:   "
                    "最优五档即时成交剩余撤销\r保护限价:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r\r";
         }},
        {"growth board limit sell for BRKC: no board text", 1, 1, 0,
         [](ETradeWTView& f) {
             f.m_setcode = 0;
             f.setBcybflag(true);
             Methods(f, 0);
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   卖出\r股票代码:   600000 浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r\r";
         }},
        {"registration system on Shenzhen, market order", 0, 0, 0,
         [](ETradeWTView& f) {
             f.m_setcode = 0;
             f.m_bzczflag = true;
             Methods(f, 1);
         },
         [&](ETradeWTView& f) {
             // Under the registration system the market decides about the price: a Shenzhen market
             // order shows none, while the Shanghai one further down shows the protection price.
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "对方最优价格\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r";
         }},
        {"registration system on Shanghai, limit order with the buy tip", 0, 0, 0,
         [](ETradeWTView& f) {
             f.m_bzczflag = true;
             Methods(f, 0);
             f.m_strtip_jglz_buy = "B";
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\rB\r\r";
         }},
        {"registration system on Shanghai, the centre's tip instead of the buy tip", 0, 0, 0,
         [](ETradeWTView& f) {
             f.m_bzczflag = true;
             Methods(f, 0);
             f.m_strtip_jglz_buy = "B";
             // With both tips set the centre's tip takes the place of the buy tip. They are not
             // joined, so "B" must be absent from the text.
             f.m_strtip_xntip = "X";
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\rX\r\r";
         }},
        {"registration system on Shanghai, market order: protection price", 1, 1, 0,
         [](ETradeWTView& f) {
             f.m_bzczflag = true;
             Methods(f, 4);
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   卖出\r股票代码:   600000 浦发银行\r报价方式:   "
                    "最优五档即时成交剩余撤销\r保护限价:   10.00\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r";
         }},
        {"growth board market order: no price, no tip", 0, 0, 0,
         [](ETradeWTView& f) {
             f.m_setcode = 0;
             f.setBcybflag(true);
             Methods(f, 1);
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   买入\r股票代码:   600000 浦发银行\r报价方式:   "
                    "对方最优价格\r委托数量:   100股\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r\r";
         }},
        {"financing buy with the margin paragraph of BRKC", 2, 2, 1, nullptr,
         [&](ETradeWTView& f) {
             // The paragraph is taken from the form itself, so this case checks its place before
             // the note on the holder code. The figures in it are checked in
             // MarginParagraphsOfBrokerBrkc.
             return "请确认以下信息:\r\r操作类别:   融资买入\r股票代码:   600000 "
                    "浦发银行\r报价方式:   "
                    "限价委托\r委托价格:   10.00 元\r委托数量:   100 股\r股东代码:   " +
                    holder(f) + "\r\r" + f.MarginParagraph() +
                    "(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r";
         }},
        {"securities return in hands", 23, 23, 1,
         [](ETradeWTView& f) {
             // The confirmation shows the quantity as it was typed, 3 hands, and not the 30 that
             // SentQuantity makes of it. A securities return has neither a price nor a method
             // line.
             f.m_bolzq = true;
             f.m_ngzdw = 1;
             f.gpnumText->SetStringValue("3");
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   现券还券\r股票代码:   600000 "
                    "浦发银行\r委托数量:   "
                    "3手\r股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r\r";
         }},
        {"collateral transfer for BRKF", 0, 8, 1,
         [](ETradeWTView& f) {
             // The ordinary account and its holder come from saveDate, and the form's own holder
             // is labelled as the credit one. All three must appear, since the transfer runs
             // between the two accounts.
             f.saveDate->DBPHZ_dfkhh = "K1";
             f.saveDate->DBPHZ_ptgddm = "P1";
         },
         [&](ETradeWTView& f) {
             return "请确认以下信息:\r\r操作类别:   担保品划入\r股票代码:   600000 "
                    "浦发银行\r委托数量:"
                    "   100股\r普通账号:   K1\r普通股东代码:   P1\r信用股东代码:   " +
                    holder(f) + "\r\r(如果股东代码有误，请选择正确的股东代码.)\r\r\r\r\r\r";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // The broker is read out of the case's name, so renaming a case can change what it tests.
        // A name with neither code runs as QIM.
        Broker(name.find("BRKF") != std::string::npos   ? "BRKF"
               : name.find("BRKC") != std::string::npos ? "BRKC"
                                                        : "QIM");
        tk::TRef<ETradeWTView> form = Ready(c.ntag, c.type, c.host);
        if (c.set) c.set(*form);
        OrderAlertAnswerer answer(*form, {0});
        form->doBuySell();
        int32_t nTag = -1;
        std::string message;
        EXPECT_EQ(LastBox(*form, &nTag, &message), c.expected(*form));
        EXPECT_EQ(message, "交易确认");
        EXPECT_EQ(nTag, 0);
        // Ready sets m_gdmx and never touches gddmCombobox, so this shows that the box on the form
        // names the same holder as the confirmation.
        EXPECT_EQ(form->gddmCombobox->StringValue(), form->GetGdDesc(*form->m_gdmx));
    }
}

// The paragraph exists for financing buys and short sales at broker BRKC. The amount is price ×
// quantity × 1.004: 10.00 × 1500 gives 15060.00 on Shenzhen, and Shanghai adds 1.00 for this
// order.
TEST_F(OrderChecksTest, MarginParagraphsOfBrokerBrkc) {
    Broker("BRKC");
    for (int32_t nMarket : {1, 0}) {
        tk::TRef<ETradeWTView> form = Ready(2, 2, 1);
        form->m_setcode = nMarket;
        form->gpnumText->SetStringValue("1500");
        const std::string text = form->MarginParagraph();
        const std::string amount = nMarket == 1 ? "15061.00" : "15060.00";
        EXPECT_NE(text.find("借款金额约为" + amount + "元"), std::string::npos) << text;
        EXPECT_NE(text.find("股东代码(A123456789)"), std::string::npos);
    }
    tk::TRef<ETradeWTView> sell = Ready(3, 3, 1);
    EXPECT_NE(sell->MarginParagraph().find("借入浦发银行100股"), std::string::npos);
    // A price with a third decimal is taken exactly: 0.005 × 1000 × 1.004.
    tk::TRef<ETradeWTView> small = Ready(2, 2, 1);
    // Shenzhen keeps the Shanghai addition out of the sum. Rounding the price to two decimals
    // first would give 0.01 × 1000 × 1.004 = 10.04 instead of 5.02.
    small->m_setcode = 0;
    small->gppriceText->SetStringValue("0.005");
    small->gpnumText->SetStringValue("1000");
    EXPECT_NE(small->MarginParagraph().find("约为5.02元"), std::string::npos);
    // An ordinary buy on a credit account borrows nothing and gets an empty paragraph. Under QIM
    // even a financing buy gets none.
    EXPECT_EQ(Ready(0, 0, 1)->MarginParagraph(), "");
    Broker("QIM");
    EXPECT_EQ(Ready(2, 2, 1)->MarginParagraph(), "");
}

// With unit 1 the entry is in hands and is sent times ten, so 3 becomes 30. 214748364 gives
// 2147483640 and still fits 32 bits, while one hand more does not and yields nullopt instead of a
// wrapped number. Unit 2 sends the entry unchanged.
TEST_F(OrderChecksTest, SentQuantityAndMethod) {
    tk::TRef<ETradeWTView> form = Ready(0, 0);
    form->m_bolzq = true;
    form->m_ngzdw = 1;
    form->gpnumText->SetStringValue("3");
    EXPECT_EQ(form->SentQuantity(), 30);
    form->gpnumText->SetStringValue("214748364");
    EXPECT_EQ(form->SentQuantity(), 2147483640);
    form->gpnumText->SetStringValue("214748365");
    EXPECT_EQ(form->SentQuantity(), std::nullopt);
    form->m_ngzdw = 2;
    EXPECT_EQ(form->SentQuantity(), 214748365);
    // The method code by the market's list; a title in no list is index 0.
    EXPECT_EQ(form->OrderMethodCode(), 0);
    // Code 4 is the second Shanghai entry, hence index 1. OrderMethodCode stores that index in
    // m_nsjfsindex as a side effect, so the index is valid only after the call.
    Methods(*form, 4);
    EXPECT_EQ(form->OrderMethodCode(), 4);
    EXPECT_EQ(form->m_nsjfsindex, 1);
    // An unknown title gives the same result as a limit order, and the index goes back from 1 to
    // 0. The value alone cannot reveal the miss: it is the input check that refuses such a title.
    form->bjfsCombobox->SetStringValue("?");
    EXPECT_EQ(form->OrderMethodCode(), 0);
    EXPECT_EQ(form->m_nsjfsindex, 0);
}

}  // namespace

namespace {

// The handler every box reports to, as one table: result × tag → effect.
TEST_F(OrderChecksTest, AlertHandlerTable) {
    struct Case {
        const char* name;
        int32_t ntag, type;
        int nResult;
        int32_t nTag;
        std::function<void(ETradeWTView&)> set;
        std::function<void(ETradeWTView&)> check;
    };
    const Case cases[] = {
        {"confirmed: busy until the answer", 0, 0, 1, 0, nullptr,
         [](ETradeWTView& f) {
             // Confirming tag 0 sends the order. The form stays busy with its button disabled
             // until an answer is relayed, which prevents a second order from the same click path.
             EXPECT_TRUE(f.m_bbusy);
             EXPECT_FALSE(f.doneButton->IsEnabled());
             EXPECT_TRUE(f.Alerts().empty());
         }},
        {"cancelled: nothing", 0, 0, 0, 0, nullptr,
         [](ETradeWTView& f) {
             EXPECT_FALSE(f.m_bbusy);
             EXPECT_TRUE(f.Alerts().empty());
         }},
        {"product-risk message confirmed: the order's confirmation 0.021 s later", 0, 0, 1, 6,
         nullptr,
         [](ETradeWTView& f) {
             EXPECT_TRUE(f.Alerts().empty());
             // The confirmation is opened by a timer, not within handleResult, so the loop has to
             // run. The limit of 0.05 s on the fake clock leaves room for the 0.021 s delay.
             tk::CRunLoop::Main().RunUntil([&] { return !f.Alerts().empty(); },
                                           tk::CRunLoop::Main().Now() + 0.05);
             ASSERT_EQ(f.Alerts().size(), 1u);
             EXPECT_EQ(f.Alerts()[0].message, "交易确认");
         }},
        {"product-risk message cancelled: nothing", 0, 0, 0, 6, nullptr,
         [](ETradeWTView& f) {
             // The condition never holds, so the loop runs the full 0.05 s, well past the 0.021 s
             // after which a confirmation would have opened.
             tk::CRunLoop::Main().RunUntil([] { return false; }, tk::CRunLoop::Main().Now() + 0.05);
             EXPECT_TRUE(f.Alerts().empty());
         }},
        {"risk window 118 confirmed", 0, 0, 1, 118, [](ETradeWTView& f) { f.m_bpopupflag = true; },
         [](ETradeWTView& f) { EXPECT_FALSE(f.m_bpopupflag); }},
        {"risk window 119 cancelled", 0, 0, 0, 119, [](ETradeWTView& f) { f.m_bpopupflag = true; },
         [](ETradeWTView& f) { EXPECT_FALSE(f.m_bpopupflag); }},
        {"other tag cancelled keeps the flag", 0, 0, 0, 15,
         [](ETradeWTView& f) { f.m_bpopupflag = true; },
         [](ETradeWTView& f) { EXPECT_TRUE(f.m_bpopupflag); }},
        {"result box of a cash repayment empties the amount", 22, 22, 1, 4,
         [](ETradeWTView& f) {
             if (f.xjhkpriceText) f.xjhkpriceText->SetStringValue("12.30");
         },
         [](ETradeWTView& f) {
             if (f.xjhkpriceText) {
                 EXPECT_EQ(f.xjhkpriceText->StringValue(), "");
             }
         }},
        {"result box of an order keeps the form", 0, 0, 1, 4, nullptr,
         [](ETradeWTView& f) { EXPECT_EQ(f.gpnumText->StringValue(), "100"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 22, the cash repayment, is built on a credit account and the other types on an
        // ordinary one.
        tk::TRef<ETradeWTView> form = Ready(c.ntag, c.type, c.ntag == 22 ? 1 : 0);
        if (c.set) c.set(*form);
        OrderAlertAnswerer answer(*form, {0});
        // The handler is called directly, with no box shown before it. Whatever Alerts holds
        // afterwards was therefore raised by the handler itself.
        form->handleResult(c.nResult, c.nTag);
        c.check(*form);
    }
}

}  // namespace

namespace {

// A parsed answer of one row with the fields given.
std::shared_ptr<ParseRecv> Parsed(bool bOk, const std::map<int32_t, std::string>& fields,
                                  const std::string& error = "") {
    auto p = std::make_shared<ParseRecv>();
    p->bsucflag = bOk;
    p->psErrorData = error;
    // sData holds the rows and coldict maps a field number, written as text, to its column. Both
    // are created even for a refusal without fields, which then has one empty row and no columns.
    p->sData = std::make_shared<std::vector<std::vector<std::string>>>();
    p->coldict = std::make_shared<std::map<std::string, std::shared_ptr<RecvField>>>();
    std::vector<std::string> row;
    for (const auto& [nField, value] : fields) {
        auto f = std::make_shared<RecvField>();
        // The index is taken before the value is appended, so it equals the column the value is
        // about to get. The map runs in ascending field order: with 146 and 149 given, 146 is
        // column 0 and 149 column 1.
        f->index = static_cast<int32_t>(row.size());
        (*p->coldict)[std::to_string(nField)] = f;
        row.push_back(value);
    }
    p->sData->push_back(std::move(row));
    return p;
}

// What the relayed answers show, as one table: the result boxes by index,
// broker and outcome, the product-risk answers and the stock risk
// agreement's refusal.
TEST_F(OrderChecksTest, ResultsOfRelayedAnswers) {
    struct Case {
        const char* name;
        const char* broker;
        int32_t type;
        const char* notification;
        const char* index;
        std::shared_ptr<ParseRecv> result;
        const char* box;  // "" no box
        int32_t nTag;
        bool bCleared;  // the looked-up code forgotten
    };
    // Field 146 is the contract number and 149 the centre's message. A message replaces the whole
    // sentence with the number, except the literal "(null)", which counts as no message. Accepted
    // orders forget the code; accepted repayments keep it.
    const Case cases[] = {
        {"order accepted", "QIM", 0, "MSG_RECV_TRADE", "9", Parsed(true, {{146, "77"}}),
         "委托已提交,合同号是77", 4, true},
        {"order accepted, message (null)", "BRKF", 0, "MSG_RECV_TRADE", "9",
         Parsed(true, {{146, "78"}, {149, "(null)"}}), "您的申请已提交,合同号是78", 4, true},
        {"order accepted with the centre's message", "QIM", 0, "MSG_RECV_TRADE", "132",
         Parsed(true, {{146, "79"}, {149, "已受理"}}), "已受理", 4, true},
        {"order refused", "BRKA", 0, "MSG_RECV_TRADE", "9", Parsed(false, {}, "资金不足"),
         "委托失败,证券系统返回的原因:\r资金不足", 4, false},
        {"order refused, BRKS", "BRKS", 0, "MSG_RECV_TRADE", "179", Parsed(false, {}, "R"),
         "委托失败,证券系统返回的原因:\rR", 4, false},
        {"order refused, BRKF", "BRKF", 0, "MSG_RECV_TRADE", "111", Parsed(false, {}, "R"),
         "您的申请处理失败,原因是:\rR", 4, false},
        {"cash repayment accepted, BRKC", "BRKC", 22, "MSG_RECV_TRADE", "114",
         Parsed(true, {{146, "5"}}), "还款操作请求已提交", 4, false},
        {"cash repayment accepted", "QIM", 22, "MSG_RECV_TRADE", "114", Parsed(true, {{146, "5"}}),
         "委托已提交,合同号是5", 4, false},
        {"short-fee repayment accepted", "QIM", 43, "MSG_RECV_TRADE", "196", Parsed(true, {}),
         "还款操作请求已提交", 4, false},
        {"short-fee repayment refused", "QIM", 43, "MSG_RECV_TRADE", "196", Parsed(false, {}, "R"),
         "委托失败,证券系统返回的原因:\rR", 4, false},
        {"another index", "QIM", 0, "MSG_RECV_TRADE", "5", Parsed(true, {}), "", 0, false},
        {"product risk refused", "QIM", 0, "MSG_RECV_SDXRECV", "", Parsed(false, {}, "不适当"),
         "不适当", 4, false},
        {"product risk message first", "QIM", 0, "MSG_RECV_SDXRECV", "",
         Parsed(true, {{1223, "1"}, {149, "高风险"}}), "高风险", 6, false},
        {"stock risk agreement refused", "QIM", 0, "MSG_RECV_GPFXXY", "", Parsed(false, {}, "E"),
         "E", 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Broker(c.broker);
        tk::TRef<ETradeWTView> form = Ready(0, c.type, c.type == 0 ? 0 : 1);
        int nSent = 0;
        // Counts the requests the form sends in reaction to the answer. The handler refers to
        // nSent, which lives for one pass of the loop, so it is removed right after the post.
        const uint64_t nToken = tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_WT_SEND", nullptr, [&](const tk::CNotification&) { ++nSent; });
        OrderAlertAnswerer answer(*form, {0});
        // Puts the form in its waiting state first, so that the later check on m_bbusy shows the
        // answer ending it. This holds for index 5 too, which shows no box.
        form->startanimate();
        tk::CUserInfo info;
        info["RESULT"] = c.result;
        if (*c.index != '\0') info["INDEX"] = std::string(c.index);
        // The form is passed as the sender, and that is how an answer finds the form that asked.
        // Delivery happens within Post, so the results can be checked right after it.
        tk::CNotificationCenter::Default().Post(c.notification, form.get(), std::move(info));
        tk::CNotificationCenter::Default().Remove(nToken);
        EXPECT_FALSE(form->m_bbusy);
        if (*c.box == '\0') {
            EXPECT_TRUE(form->Alerts().empty());
            continue;
        }
        ASSERT_EQ(form->Alerts().size(), 1u);
        EXPECT_EQ(form->Alerts()[0].informative, c.box);
        EXPECT_EQ(form->Alerts()[0].nTag, c.nTag);
        EXPECT_EQ(form->m_strzqdm, c.bCleared ? "" : "600000");
        // An accepted order makes the form send exactly one further request; refusals and
        // repayments send none.
        EXPECT_EQ(nSent, c.bCleared ? 1 : 0);
    }
    // A product-risk success without a message confirms the order 0.021 s
    // later, without a box first.
    tk::TRef<ETradeWTView> form = Ready(0, 0);
    OrderAlertAnswerer answer(*form, {0});
    tk::CUserInfo info;
    info["RESULT"] = Parsed(true, {{1223, "1"}});
    tk::CNotificationCenter::Default().Post("MSG_RECV_SDXRECV", form.get(), std::move(info));
    // Nothing may show right after the post: with no message in field 149 there is no risk box,
    // and the confirmation waits for its timer.
    EXPECT_TRUE(form->Alerts().empty());
    tk::CRunLoop::Main().RunUntil([&] { return !form->Alerts().empty(); },
                                  tk::CRunLoop::Main().Now() + 0.05);
    ASSERT_EQ(form->Alerts().size(), 1u);
    EXPECT_EQ(form->Alerts()[0].message, "交易确认");
    // Another form's relay reaches no one else.
    tk::TRef<ETradeWTView> other = Ready(0, 0);
    OrderAlertAnswerer answerOther(*other, {0});
    tk::CUserInfo info2;
    info2["RESULT"] = Parsed(false, {}, "R");
    info2["INDEX"] = std::string("9");
    tk::CNotificationCenter::Default().Post("MSG_RECV_TRADE", other.get(), std::move(info2));
    // The first form is still alive and listening, so its count staying at 1 shows that it ignored
    // the answer addressed to the other one.
    EXPECT_EQ(form->Alerts().size(), 1u);
    // A quick-order form closes the shared window after a success, not
    // after a refusal.
    QimWindowRunner::ResetSharedInstances();
    QimWindowController* pWindow = QimWindowController::sharedInstance();
    ASSERT_NE(pWindow, nullptr);
    // The refusal runs first and must leave the window open; the success then has to close it.
    // Each pass shows the page anew and checks that the window is visible, since otherwise a
    // closed window after the success would prove nothing.
    for (bool bOk : {false, true}) {
        SCOPED_TRACE(bOk ? "success" : "refusal");
        tk::TRef<ETradeWTView> quick = Ready(0, 0);
        // Marks the form as a quick-order one, the kind whose accepted order closes the shared
        // window.
        quick->m_bsdmmgnflag = true;
        OrderAlertAnswerer answerQuick(*quick, {1});
        tk::TRef<tk::CView> page = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 310, 292));
        pWindow->RunFeModal(page.get());
        ASSERT_TRUE(pWindow->myWindow()->IsVisible());
        tk::CUserInfo result;
        result["RESULT"] = bOk ? Parsed(true, {{146, "9"}}) : Parsed(false, {}, "R");
        result["INDEX"] = std::string("9");
        tk::CNotificationCenter::Default().Post("MSG_RECV_TRADE", quick.get(), std::move(result));
        EXPECT_EQ(pWindow->myWindow()->IsVisible(), !bOk);
    }
    // The window and its controller are shared by the whole process, so both are cleared away
    // before another test can meet them.
    pWindow->CloseWindow();
    QimWindowRunner::ResetSharedInstances();
}

}  // namespace

namespace {

// The maximum request's fields in the order the form writes them (the data
// set the trading stack sends lays them out by the centre's dictionary, so
// the order shows here and not on the wire): 1217 only for the four
// special kinds, 110 last and only on a credit account.
TEST_F(OrderFormTest, MaximumRequestFieldsInOrder) {
    // type and host pick the form, and fields is the complete expected list. Comparing whole lists
    // catches a missing, an extra and a misplaced field alike: type 37 has 1217 between 213 and
    // 362, and host 1 adds 110 at the end for types 0 and 2.
    struct Case {
        int32_t type, host;
        std::vector<int> fields;
    } cases[] = {
        {0, 0, {130, 140, 949, 301, 166, 213, 362}},
        {37, 0, {130, 140, 949, 301, 166, 213, 1217, 362}},
        {0, 1, {130, 140, 949, 301, 166, 213, 362, 110}},
        {2, 1, {130, 140, 949, 301, 166, 213, 362, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.host));
        // Uses the bare form without Ready, since the values are passed as arguments and only the
        // field numbers are compared.
        tk::TRef<ETradeWTView> form = Form(0, c.type, c.host);
        std::vector<int> got;
        for (const ETradeWTView::WtField& f : form->MaxBuySellFields("10.50", 0, 0, 1000))
            got.push_back(f.nField);
        EXPECT_EQ(got, c.fields);
    }
}

}  // namespace
