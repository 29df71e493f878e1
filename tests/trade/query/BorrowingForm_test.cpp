// The borrowing form without a network: the controls it builds, the
// snapshot answers it takes and drops (short bodies, other codes, unknown
// codes, failures), the security information's display, clearing and the
// quit of all accounts, and the code tables.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/trade/core/AnswerWriter.h"
#include "tests/trade/query/QueryViewFixture.h"
#include "trade/query/CKeXyYdrqjrView.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::Column;

constexpr uint64_t kMask = CKeXyYdrqjrView::kSnapshotMask;

void Put(std::string* p, size_t nAt, uint64_t nValue, size_t nBytes) {
    for (size_t i = 0; i < nBytes; ++i)
        (*p)[nAt + i] = static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

// A snapshot answer of one record: the mask's values in bit order, the
// decimals (bit 31) as given, every other value 0.
std::string SnapAnswer(int nCount, int nMarket, const std::string& code, const std::string& name,
                       uint32_t nDecimals) {
    std::string b(94, '\0');
    Put(&b, 0, kMask & 0xFFFFFFFF, 4);
    Put(&b, 4, kMask >> 32, 4);
    Put(&b, 24, static_cast<uint16_t>(nCount), 2);
    Put(&b, 26, static_cast<uint16_t>(nMarket), 2);
    std::memcpy(b.data() + 28, code.data(), code.size());
    std::string wire;
    EXPECT_TRUE(platform::EncodeText(name, platform::TextEncoding::kGb18030, &wire));
    std::memcpy(b.data() + 50, wire.data(), std::min<size_t>(wire.size(), 43));
    for (int nBit = 0; nBit < 64; ++nBit) {
        if ((kMask >> nBit & 1) == 0) continue;
        std::string w(4, '\0');
        Put(&w, 0, nBit == 31 ? nDecimals : 0, 4);
        b += w;
    }
    return b;
}

class PageRecorder : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg); }
    std::vector<platform::CValue> messages;
};

class BorrowingFormTest : public QueryViewTest {
protected:
    tk::TRef<CKeXyYdrqjrView> Form() {
        auto form = tk::MakeRef<CKeXyYdrqjrView>(&m_sdk);
        form->vcdelegate = &page;
        EXPECT_TRUE(form->View());
        return form;
    }
    // The form waiting for its first snapshot answer of the code.
    tk::TRef<CKeXyYdrqjrView> Waiting(const std::string& code) {
        tk::TRef<CKeXyYdrqjrView> form = Form();
        form->m_zqdm_textctl->SetStringValue(code);
        form->m_strzqdm = code;
        form->m_bfirstqueryflag = true;
        return form;
    }
    static HqResultData Result(const std::string& body, int32_t nStat = 1) {
        HqResultData r;
        r.resultStat = nStat;
        r.receiveLen = static_cast<int32_t>(body.size());
        r.resultData = body;
        return r;
    }
    PageRecorder page;
};

TEST_F(BorrowingFormTest, BuildsEveryControlWithItsSettings) {
    tk::TRef<CKeXyYdrqjrView> f = Form();
    EXPECT_EQ(f->NibName(), "KeXyYdrqjr");
    EXPECT_EQ(f->m_nhostype, 1);
    EXPECT_EQ(f->m_xsflag, 2);
    EXPECT_EQ(f->m_setcode, 0);
    EXPECT_TRUE(f->m_zqmc_label->IsHidden());
    EXPECT_EQ(f->m_zdzqbz_Comboctl->IndexOfSelectedItem(), 0);
    EXPECT_EQ(f->m_sfcyjj_ckctl->Title(), "是否参与竞价");
    EXPECT_EQ(f->m_hyyxdcqr_ckctl->Title(), "合约允许多次确认");
    for (tk::CTextField* p :
         {f->m_dqrq_textctl.get(), f->m_tqghfl_textctl.get(), f->m_wyjl_textctl.get(),
          f->m_kybzj_textctl.get(), f->m_kyrqed_textctl.get(), f->m_kjsl_textctl.get(),
          f->m_zdzqts_textctl.get()})
        EXPECT_DOUBLE_EQ(p->Font().size, 15);
    // The notice: twelve lines, each ended by a carriage return.
    const std::string notice = f->m_tztip_label->StringValue();
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\r'), 12);
    EXPECT_EQ(notice.rfind("投资者请注意:\r", 0), 0u);
    EXPECT_TRUE(notice.ends_with("特此提示。\r"));
    // The code field takes digits, at most six.
    for (char c : std::string("60a0000001"))
        f->m_zqdm_textctl->InsertTyped(std::string(1, c));
    EXPECT_EQ(f->m_zqdm_textctl->StringValue(), "600000");
    // Other combo boxes than the holder's report nothing through the form.
    EXPECT_EQ(f->NumberOfItems(f->m_rqlx_Comboctl.get()), 0);
    EXPECT_EQ(f->ObjectValueForItem(f->m_rqlx_Comboctl.get(), 0), "");
}

// The snapshot answers of a code entry, one case each.
TEST_F(BorrowingFormTest, SnapshotAnswers) {
    const std::string full = SnapAnswer(1, 1, "600901", "浦江实业", 3);
    struct Case {
        const char* pszName;
        int32_t nFirst, nSecond, nStat;
        std::string body;
        bool bFlagAfter;
        const char* pszShown;  // the name taken
        int32_t nDecimals;
        int32_t nMarket;  // m_setcode after (0 when unchanged)
        bool bPage;       // the page heard "GGVIEW"
    };
    const std::vector<Case> cases = {
        {"whole answer", 4651, 4657, 1, full, false, "浦江实业", 3, 1, true},
        {"decimals above 5", 4651, 4657, 1, SnapAnswer(1, 1, "600901", "浦江实业", 7), false,
         "浦江实业", 2, 1, true},
        {"another code", 4651, 4657, 1, SnapAnswer(1, 1, "600902", "别的", 3), true, "", 2, 0,
         false},
        {"unknown code, no rule", 4651, 4657, 1, SnapAnswer(0, 0, "", "", 0), false, "", 2, 0,
         false},
        {"name cut off", 4651, 4657, 1, full.substr(0, 60), false, "", 2, 1, true},
        {"code cut off", 4651, 4657, 1, full.substr(0, 40), true, "", 2, 0, false},
        {"values cut off", 4651, 4657, 1, full.substr(0, 100), false, "浦江实业", 2, 1, true},
        {"another request", 4651, 4653, 1, full, true, "", 2, 0, false},
        {"time-out", 0, 0, 0, "", true, "", 2, 0, false},
        {"failure", 4657, 0, -1, "", false, "", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        page.messages.clear();
        tk::TRef<CKeXyYdrqjrView> f = Waiting("600901");
        f->OnReceiveData(c.nFirst, c.nSecond, Result(c.body, c.nStat));
        EXPECT_EQ(f->m_bfirstqueryflag, c.bFlagAfter);
        EXPECT_EQ(f->m_strzqmc, c.pszShown);
        EXPECT_EQ(f->m_xsflag, c.nDecimals);
        EXPECT_EQ(f->m_setcode, c.nMarket);
        ASSERT_EQ(page.messages.size(), c.bPage ? 1u : 0u);
        if (c.bPage) {
            const platform::CValue param = page.messages[0].Get("PARAM0");
            EXPECT_EQ(page.messages[0].Get("MSGTYPE").AsText(), "GGVIEW");
            EXPECT_EQ(param.Get("ZQCODE").AsText(), "600901");
            EXPECT_EQ(param.Get("ZQNAME").AsText(), c.pszShown);
            EXPECT_EQ(param.Get("SETCODE").AsText(), "1");
            EXPECT_EQ(param.Get("ZQSETCODE").AsText(), "1");
        }
        const bool bShown = *c.pszShown != '\0';
        EXPECT_EQ(f->m_zqmc_label->IsHidden(), !bShown);
        EXPECT_EQ(f->m_zqdm_textctl->IsHidden(), bShown);
    }
    // A later answer moves the market only when it changed.
    page.messages.clear();
    tk::TRef<CKeXyYdrqjrView> f = Waiting("600901");
    f->OnReceiveData(4651, 4657, Result(full));
    f->OnReceiveData(4651, 4657, Result(full));
    EXPECT_EQ(page.messages.size(), 1u);
    f->OnReceiveData(4651, 4657, Result(SnapAnswer(1, 0, "600901", "浦江实业", 2)));
    EXPECT_EQ(page.messages.size(), 2u);
    EXPECT_EQ(f->m_setcode, 0);
}

// The security information: the name from 141 unless known, the margin from
// 301 or "0.00"; an answer for another client, tag or code is dropped.
TEST_F(BorrowingFormTest, SecurityInformationShowsNameAndMargin) {
    QimTC50ClientInfoPtr client = Login(1, 31);
    tk::TRef<CKeXyYdrqjrView> f = Waiting("600901");
    ASSERT_EQ(f->m_pclient, client);
    auto option = [](const char* pszTag, const char* pszSession, const char* pszCode) {
        platform::CValue o = platform::CValue::Dictionary();
        o.AppendTextEntry("INDEX", pszTag);
        o.AppendTextEntry("SESSIONID", pszSession);
        o.AppendTextEntry("ZQCODE", pszCode);
        return o;
    };
    platform::CValue withMargin = Answer({{141, "名称"}, {301, "可用"}}, {{"浦江实业", "1234.50"}});
    platform::CValue noMargin = Answer({{141, "名称"}}, {{"浦江实业"}});
    struct Case {
        const char* pszName;
        platform::CValue option;
        platform::CValue* pAnswer;
        const char* pszMargin;
    };
    const std::vector<Case> cases = {
        {"another session", option("51", "32", "600901"), &withMargin, ""},
        {"another tag", option("133", "31", "600901"), &withMargin, ""},
        {"an earlier code", option("51", "31", "600900"), &withMargin, ""},
        {"without 301", option("51", "31", "600901"), &noMargin, "0.00"},
        {"with 301", option("51", "31", "600901"), &withMargin, "1234.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        platform::CValue o = c.option;
        f->OnRecvZqxx1(c.pAnswer, &o);
        EXPECT_EQ(f->m_kybzj_textctl->StringValue(), c.pszMargin);
    }
    EXPECT_EQ(f->m_strzqmc, "浦江实业");
    EXPECT_EQ(f->m_zqmc_label->StringValue(), "600901  浦江实业");
    // A click on the name display brings the code field back; ending the
    // edit with the code unchanged shows the name again.
    EXPECT_TRUE(f->m_zqdm_textctl->IsHidden());
    f->m_zqmc_label->MouseDown(tk::CEvent());
    EXPECT_FALSE(f->m_zqdm_textctl->IsHidden());
    EXPECT_TRUE(f->m_zqmc_label->IsHidden());
    f->ControlTextDidEndEditing(f->m_zqdm_textctl.get());
    EXPECT_TRUE(f->m_zqdm_textctl->IsHidden());
    EXPECT_EQ(f->m_strzqmc, "浦江实业");
    // A changed code ends the edit without the name.
    f->OnZqnameClick();
    f->m_zqdm_textctl->SetStringValue("60090");
    f->ControlTextDidEndEditing(f->m_zqdm_textctl.get());
    EXPECT_FALSE(f->m_zqdm_textctl->IsHidden());
    EXPECT_EQ(f->m_strzqmc, "");
    EXPECT_EQ(f->m_zqmc_label->StringValue(), "");
    // Another form's relay is not this form's.
    tk::TRef<CKeXyYdrqjrView> other = Waiting("600902");
    other->m_pclient = client;
    platform::CValue o = option("51", "31", "600901");
    f->OnRecvZqxx1(&withMargin, &o);
    EXPECT_EQ(other->m_kybzj_textctl->StringValue(), "");
}

// Clearing: the page hears an empty security; the quit of all accounts also
// forgets the client; a login of the same client with the same holder keeps
// the code.
TEST_F(BorrowingFormTest, ClearingAndLogin) {
    QimTC50ClientInfoPtr client = Login(1, 31);
    auto gd = std::make_shared<GDInfo>();
    gd->gddm = "E000000001";
    gd->zhlb = 1;
    gd->xyjyflag = 1;
    gd->zjzh = "880001";
    client->xygdinfo->push_back(gd);
    client->curxyzjzh = "880001";
    tk::TRef<CKeXyYdrqjrView> f = Waiting("600901");
    f->AutoResetGd();
    EXPECT_EQ(f->inputSave->gddm.value_or(""), "E000000001");
    EXPECT_EQ(f->NumberOfItems(f->m_gddm_Comboctl.get()), 1);
    EXPECT_EQ(f->ObjectValueForItem(f->m_gddm_Comboctl.get(), 0), gd->GetGdDescribe());
    f->OnUserLogin();
    EXPECT_EQ(f->m_strzqdm, "600901");
    EXPECT_TRUE(page.messages.empty());

    f->cleanscreen();
    EXPECT_EQ(f->m_strzqdm, "");
    EXPECT_EQ(f->m_zqdm_textctl->StringValue(), "");
    ASSERT_EQ(page.messages.size(), 1u);
    const platform::CValue param = page.messages[0].Get("PARAM0");
    EXPECT_EQ(param.Get("ZQCODE").AsText(), "");
    EXPECT_EQ(param.Get("SETCODE").AsText(), "0");
    EXPECT_EQ(param.Get("ZQSETCODE").AsText(), "0");

    // Another quit text changes nothing; the quit of all accounts clears.
    f->m_zqdm_textctl->SetStringValue("600901");
    tk::CNotificationCenter::Default().Post(qimnote::kLoginQuit, nullptr,
                                            platform::CValue::Text("退出当前账户"));
    EXPECT_EQ(f->m_pclient, client);
    tk::CNotificationCenter::Default().Post(qimnote::kLoginQuit, nullptr,
                                            platform::CValue::Text("退出所有账户"));
    EXPECT_EQ(f->m_pclient, nullptr);
    EXPECT_EQ(f->m_zqdm_textctl->StringValue(), "");
    EXPECT_EQ(f->m_gddm_Comboctl->StringValue(), "");

    // A login of another client than the form's: the form takes it and,
    // shown, chooses the holder again and looks a complete code up again.
    f->m_zqdm_textctl->SetStringValue("600901");
    f->OnUserLogin();
    EXPECT_EQ(f->m_pclient, client);
    EXPECT_EQ(f->inputSave->gddm.value_or(""), "E000000001");
    EXPECT_EQ(f->m_strzqdm, "600901");
    EXPECT_TRUE(f->m_bfirstqueryflag);
}

// The market and the account kind of a code without market rules: the
// exact lists, the "120" rule with its hint, the prefixes and the first
// character.
TEST_F(BorrowingFormTest, CodeTables) {
    struct Case {
        const char* pszCode;
        int32_t nHint;
        int32_t nMarket;
        int32_t nKind;
    };
    const std::vector<Case> cases = {
        {"000696", 0, 1, 1},   {"000696", -1, 1, 1},  {"100115", 1, 0, 0},   {"100115", -1, 0, 0},
        {"120001", 0, 0, 0},   {"120001", -1, 1, 1},  {"120001", 1, 1, 1},   {"420001", -1, 0, 13},
        {"410001", -1, 0, 14}, {"430001", -1, 0, 12}, {"050001", -1, 2, -1}, {"999999", -1, 1, 3},
        {"900901", -1, 1, 3},  {"200001", -1, 0, 2},  {"600000", -1, 1, 1},  {"000001", -1, 0, 0},
        {"300750", -1, 0, 0},  {"688001", -1, 1, 1},  {"830799", -1, 1, 1},  {"110001", -1, 1, 1},
        {"510050", -1, 1, 1},  {"180001", -1, 2, -1}, {"", -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszCode) + " " + std::to_string(c.nHint));
        EXPECT_EQ(CKeXyYdrqjrView::GetDomainFromCode(c.pszCode, c.nHint), c.nMarket);
        EXPECT_EQ(CKeXyYdrqjrView::GetScNoZS_FromCode(c.pszCode, c.nHint), c.nKind);
    }
}

// With the demo centre's market rules: a code the quote host does not know
// goes on in the rule's market with the rule's decimals; the rules come
// before the lists unless an exact code list names the code.
TEST_F(BorrowingFormTest, MarketRulesDecide) {
    const std::string home = m_home.Home();
    std::filesystem::create_directories(home + "jycfg");
    std::ofstream(home + "jycfg/scinfo2.ini", std::ios::binary) << tradingpeer::MarketRulesText();
    m_core->LoadSCinfo();
    ASSERT_FALSE(m_core->scinfos().empty());

    struct Case {
        std::string code;
        int32_t nHint, nMarket, nKind;
    };
    const std::vector<Case> cases = {
        {"204001", -1, 1, 1},
        {"131810", -1, 0, 0},
        {"430001", -1, 2, 60},
        {"900901", -1, 1, 3},
        {"000696", -1, 1, 1},
        {"000001", -1, 0, 0},
        {tradingpeer::kPledgeCode, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CKeXyYdrqjrView::GetDomainFromCode(c.code, c.nHint), c.nMarket);
        EXPECT_EQ(CKeXyYdrqjrView::GetScNoZS_FromCode(c.code, c.nMarket), c.nKind);
    }

    tk::TRef<CKeXyYdrqjrView> f = Waiting("204001");
    f->OnReceiveData(4651, 4657, Result(SnapAnswer(0, 0, "", "", 0)));
    EXPECT_FALSE(f->m_bfirstqueryflag);
    EXPECT_EQ(f->m_setcode, 1);
    EXPECT_EQ(f->m_xsflag, 3);
    EXPECT_EQ(f->m_strzqmc, "");
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].Get("PARAM0").Get("SETCODE").AsText(), "1");
}

}  // namespace
