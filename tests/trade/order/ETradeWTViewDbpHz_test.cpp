// The collateral-transfer sub-form headless: its rows by broker, the
// counterpart records applied (display texts, the first holder chosen,
// the announcement), the direction change, and the per-fund-account
// memory with its protected password, wiped when every account goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trade/order/OrderFormFixture.h"
#include "trade/core/ZHInfo.h"
#include "trade/order/TradeKinds.h"

namespace {

using namespace wtkind;

class DbpHzTest : public OrderFormTest {
protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        m_nToken = tk::CNotificationCenter::Default().AddObserver(
            this, "NOTIFY_DBP_HZFX_CHANGE", nullptr,
            [this](const tk::CNotification& n) { m_notes.push_back(n.data); });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().Remove(m_nToken);
        OrderFormTest::TearDown();
    }
    static platform::CValue Records(
        const std::vector<std::tuple<const char*, const char*, const char*>>& rows) {
        platform::CValue list = platform::CValue::Array();
        for (const auto& [gddm, zhlb, xw] : rows) {
            platform::CValue r = platform::CValue::Dictionary();
            r.AppendTextEntry("gddm", gddm);
            r.AppendTextEntry("zjzh", "P1");
            r.AppendTextEntry("zhlb", zhlb);
            r.AppendTextEntry("xw", xw);
            list.Append(std::move(r));
        }
        return list;
    }
    static std::string Text(const tk::CView* pPanel, int nTag) {
        auto* p =
            dynamic_cast<const tk::CControl*>(const_cast<tk::CView*>(pPanel)->ViewWithTag(nTag));
        return p != nullptr ? p->StringValue() : "<none>";
    }
    uint64_t m_nToken = 0;
    std::vector<platform::CValue> m_notes;
};

TEST_F(DbpHzTest, RowsByBroker) {
    struct Case {
        const char* broker;
        std::vector<std::string> captions;
        int nHzfxRow;
        bool bOrdinaryHolder;
        double fButtonY;
    };
    const Case cases[] = {
        {"BRKB",
         {"股东代码:", "划转方向:", "证券代码:", "最大可划:", "划转数量:"},
         2,
         false,
         400 - 168},
        {"BRKC",
         {"股东代码:", "划转方向:", "证券代码:", "最大可划:", "划转数量:"},
         2,
         false,
         400 - 168},
        {"QIM",
         {"划转方向:", "信用股东:", "普通股东:", "证券代码:", "最大可划:", "划转数量:"},
         1,
         true,
         400 - 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broker);
        Broker(c.broker);
        tk::TRef<ETradeWTView> form = Form(0, kTypeDbphz, 1);
        tk::CView* pPanel = form->DBPHZView.get();
        ASSERT_NE(pPanel, nullptr);
        std::vector<std::string> captions;
        for (int nTag = 564; pPanel->ViewWithTag(nTag) != nullptr; ++nTag)
            captions.push_back(Text(pPanel, nTag));
        EXPECT_EQ(captions, c.captions);
        const double W = form->GetWtWidth();
        EXPECT_TRUE(SameRect(form->HZFXCombobox->Frame(), tk::CRect(70, YRow(c.nHzfxRow), W, 26)));
        EXPECT_EQ(form->HZFXCombobox->StringValue(), "划入信用账户");
        EXPECT_EQ(form->HZFXArray, std::vector<std::string>({"划入信用账户", "划出信用账户"}));
        EXPECT_EQ(form->PTgddmCombobox->Tag(), 7);
        EXPECT_TRUE(SameRect(form->PTgddmCombobox->Frame(), tk::CRect(70, YRow(3), W, 26)));
        EXPECT_EQ(!form->PTgddmCombobox->IsHidden(), c.bOrdinaryHolder);
        EXPECT_TRUE(
            SameRect(pPanel->ViewWithTag(9989)->Frame(), tk::CRect(140, c.fButtonY, 70, 30)));
        EXPECT_EQ(Text(pPanel, 9989), "下  单");
        EXPECT_EQ(form->m_nHZFX, 0);
    }
}

TEST_F(DbpHzTest, CounterpartAppliedAndAnnounced) {
    tk::TRef<ETradeWTView> form = Form(0, kTypeDbphz, 1);
    const JySecretText password(std::string_view("pw-7|&"));
    form->getDBPHZGDDMData2(Records({{"A001", "0", "S0"}, {"B002", "1", "S1"}}), "P1", password);
    EXPECT_EQ(form->DBPHZGDDMArray, std::vector<std::string>({GDInfo::GetWtTypeStr2(0) + " A001",
                                                              GDInfo::GetWtTypeStr2(1) + " B002"}));
    EXPECT_EQ(form->PTgddmCombobox->StringValue(), form->DBPHZGDDMArray[0]);
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "A001");
    EXPECT_EQ(form->saveDate->DBPHZ_xw.value_or(""), "S0");
    EXPECT_EQ(form->saveDate->DBPHZ_zhlb.value_or(""), "0");
    EXPECT_EQ(form->saveDate->DBPHZ_dfkhh.value_or(""), "P1");
    EXPECT_EQ(form->saveDate->DBPHZ_dfmm().value_or(""), "pw-7|&");
    ASSERT_EQ(m_notes.size(), 1u);
    EXPECT_EQ(m_notes[0].Get("HZFX").AsInteger(), 0);
    EXPECT_EQ(m_notes[0].Get("PTGDDM").AsText(), "A001");
    EXPECT_EQ(m_notes[0].Get("PTZHLB").AsText(), "0");
    EXPECT_EQ(m_notes[0].Get("PTZJZH").AsText(), "P1");
    EXPECT_EQ(m_notes[0].Count(), 4u);  // the password is never announced

    // The second holder, then the direction out of the credit account.
    form->PTgddmCombobox->SelectItemAtIndex(1);  // its delegate takes it
    form->HZFXCombobox->SelectItemAtIndex(1);
    EXPECT_EQ(form->m_nHZFX, 1);
    ASSERT_EQ(m_notes.size(), 2u);
    EXPECT_EQ(m_notes[1].Get("HZFX").AsInteger(), 1);
    EXPECT_EQ(m_notes[1].Get("PTGDDM").AsText(), "B002");
    EXPECT_EQ(m_notes[1].Get("PTZHLB").AsText(), "1");
    EXPECT_EQ(m_notes[1].Get("PTZJZH").AsText(), "P1");

    // No records: the selector empty, the stored holder kept.
    form->getDBPHZGDDMData2(Records({}), "", JySecretText());
    EXPECT_EQ(form->PTgddmCombobox->StringValue(), "");
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "B002");
    EXPECT_EQ(form->saveDate->DBPHZ_dfkhh.value_or("-"), "");
    EXPECT_EQ(form->saveDate->DBPHZ_dfmm().value_or("-"), "");
}

TEST_F(DbpHzTest, MemoryPerCreditFundAccount) {
    tk::TRef<ETradeWTView> form = Form(0, kTypeDbphz, 1);
    // Without a session nothing is remembered, the data still applies.
    form->getDBPHZGDDMData(Records({{"A001", "0", "S0"}}), "P1",
                           JySecretText(std::string_view("x")));
    EXPECT_EQ(form->DbpMemoryCount(), 0u);
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "A001");

    auto client = std::make_shared<QimTC50ClientInfo>();
    client->curxyzjzh = "C100";
    form->setM_pclient(client);
    form->getDBPHZGDDMData(Records({{"A002", "0", "S2"}}), "P2",
                           JySecretText(std::string_view("pw2")));
    EXPECT_EQ(form->DbpMemoryCount(), 1u);
    form->saveDate = std::make_unique<DateSave>();

    // The same credit fund account again: the memory applies.
    EXPECT_TRUE(form->ApplyRememberedDbp());
    EXPECT_EQ(form->saveDate->DBPHZ_ptgddm.value_or(""), "A002");
    EXPECT_EQ(form->saveDate->DBPHZ_dfkhh.value_or(""), "P2");
    EXPECT_EQ(form->saveDate->DBPHZ_dfmm().value_or(""), "pw2");
    // Another one: nothing remembered, the lock screen asks.
    client->curxyzjzh = "C200";
    EXPECT_FALSE(form->ApplyRememberedDbp());
    client->curxyzjzh = "C100";
    // One account logging out keeps the memory; every account wipes it.
    tk::CNotificationCenter::Default().Post("MSG_LOGIN_QUIT", nullptr,
                                            platform::CValue::Text("信用账户 C100"));
    EXPECT_EQ(form->DbpMemoryCount(), 1u);
    tk::CNotificationCenter::Default().Post("MSG_LOGIN_QUIT", nullptr,
                                            platform::CValue::Text("退出所有账户"));
    EXPECT_EQ(form->DbpMemoryCount(), 0u);
    EXPECT_FALSE(form->saveDate->DBPHZ_dfmm());
    EXPECT_FALSE(form->ApplyRememberedDbp());
}

// The sub-forms' controls held on after the form has gone call nothing.
TEST_F(DbpHzTest, ControlsOutliveTheForm) {
    m_custom->setM_bhkqyzdhy(1);
    for (int32_t kind : {kTypeDbphz, kTypeXjhk, kTypeHkrqfy, kTypeXqhq, kTypeXgsg, kTypeHyzq}) {
        SCOPED_TRACE(kind);
        tk::TRef<ETradeWTView> form = Form(kind, kind, 1);
        std::vector<tk::TRef<tk::CView>> panels;
        for (tk::CView* p : {form->DBPHZView.get(), form->XJHKView.get(), form->XQHQView.get(),
                             form->XGSGView.get(), form->HYZQView.get()})
            if (p != nullptr) panels.emplace_back(p);
        tk::TRef<tk::CStepper> stepper = form->xjhkpriceStepper;
        tk::TRef<CustonTextField> amount = form->xjhkpriceText;
        tk::TRef<tk::CButton> all = form->xhkeAllMoneyButton;
        tk::TRef<tk::CButton> box = form->qyzdhyBut;
        form = nullptr;
        for (const auto& p : panels) {
            for (int nTag = 9989; nTag <= 9993; ++nTag)
                if (auto* b = dynamic_cast<tk::CButton*>(p->ViewWithTag(nTag))) b->PerformClick();
        }
        if (stepper) stepper->Step(1);
        if (amount) amount->SetStringValue("1.00");
        if (all) all->PerformClick();
        if (box) box->PerformClick();
    }
    m_custom->setM_bhkqyzdhy(0);
}

}  // namespace
