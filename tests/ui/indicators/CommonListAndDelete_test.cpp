// The panel's two stored edits: the common list on the "选指入常" tab and
// the deletion of a user formula with its default guard and confirmation
// (alerts answered by keys on the fake clock).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/indicators/IndicatorFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/util/QimUtil.h"

namespace {

class CommonListAndDeleteTest : public IndicatorTest {
protected:
    std::string Code(int32_t n) {
        const tag_INDEXINFO* f = Engine()->GetFormulaAt(0, n);
        return f ? std::string(f->acCode) : "";
    }
};

TEST_F(CommonListAndDeleteTest, CommonListEditsOnlyOnTheCommonTabAndStoresThePanesList) {
    const int32_t nUser = AddUser("CYZBT1");
    ASSERT_GT(nUser, 0);
    struct Case {
        bool bMain, bZst;
        std::optional<std::string> (ZbxxInfo::*get)(const std::string&) const;
        bool (ZbxxInfo::*set)(const std::string&, const std::string&);
    };
    for (const Case& c : {Case{true, false, &ZbxxInfo::GetFxtZtCyZb, &ZbxxInfo::SetFxtZtCyZb},
                          Case{false, false, &ZbxxInfo::GetFxtFtCyZb, &ZbxxInfo::SetFxtFtCyZb},
                          Case{false, true, &ZbxxInfo::GetZstFtCyZb, &ZbxxInfo::SetZstFtCyZb}}) {
        ZbxxInfo& z = *Zbxx();
        (z.*c.set)("MACD,KDJ", kBreed);
        auto p = MakePanel(c.bMain, c.bZst);
        for (int32_t nTab : {0, 1}) {
            p->OnClick(1, nTab);
            p->OnClickFxtZb(nUser, 3);
            p->OnClickFxtZb(nUser, 4);
            EXPECT_EQ((z.*c.get)(kBreed), "MACD,KDJ") << nTab;
        }
        p->OnClick(1, 2);
        p->OnClickFxtZb(nUser, 3);
        EXPECT_EQ((z.*c.get)(kBreed), "MACD,KDJ,CYZBT1");
        EXPECT_EQ(Names(*p, 0).back(), "CYZBT1");  // the table shows it at once
        p->OnClickFxtZb(9999, 3);                  // no such formula
        EXPECT_EQ((z.*c.get)(kBreed), "MACD,KDJ,CYZBT1");
        p->OnClickFxtZb(Engine()->FindFormula(0, "MACD")->nIndexNo, 4);
        p->OnClickFxtZb(Engine()->FindFormula(0, "KDJ")->nIndexNo, 4);
        EXPECT_EQ((z.*c.get)(kBreed), "CYZBT1");
        p->OnClickFxtZb(nUser, 4);
        EXPECT_EQ((z.*c.get)(kBreed), "");
    }
}

TEST_F(CommonListAndDeleteTest, ADefaultIndicatorIsRefusedLaterWithTheFirstBreedsMessage) {
    const int32_t nUser = AddUser("DEFZB1");
    ASSERT_GT(nUser, 0);
    ZbxxInfo& z = *Zbxx();
    const std::string oldHk = z.GetFxtZtZb_Def("BREED_HK").value_or("");
    const std::string oldDay = z.GetZstFtZb_Def("BREED_DAYLINE").value_or("");
    const std::string oldQq = z.GetZstFtZb_Def("BREED_QQ").value_or("");
    z.SetFxtZtZb_Def("DEFZB1", "BREED_HK");
    z.SetZstFtZb_Def("DEFZB1", "BREED_DAYLINE");  // a later breed
    auto p = MakePanel(false, false);
    p->OnClick(1, 1);
    const int32_t nCount = Engine()->GetFormulaCount(0);
    p->OnDelYhzb(nUser);
    EXPECT_TRUE(shown.empty());  // not during the click
    EXPECT_TRUE(AlertComesAfterTheDelay());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Has(shown[0], "DEFZB1已经设定为港股个股分析图主图缺省指标了,不能删除"));
    EXPECT_TRUE(Has(shown[0], "确定"));
    EXPECT_FALSE(Has(shown[0], "取消"));
    EXPECT_EQ(Engine()->GetFormulaCount(0), nCount);
    EXPECT_EQ(Code(nUser), "DEFZB1");

    // Options come before Hong Kong stocks.
    z.SetZstFtZb_Def("DEFZB1", "BREED_QQ");
    EXPECT_EQ(p->IsDefZbFlag("BREED_QQ", "期权", "DEFZB1"),
              "DEFZB1已经设定为期权分时图副图2缺省指标了,不能删除");
    p->OnDelYhzb(nUser);
    AnswerLater(1, tk::kKeyReturn);
    loop.Loop().RunUntil([&] { return shown.size() == 2; }, loop.Clock().Now() + 5);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(Has(shown[1], "DEFZB1已经设定为期权分时图副图2缺省指标了,不能删除"));
    EXPECT_EQ(Engine()->GetFormulaCount(0), nCount);

    // A panel gone before the timer shows nothing.
    p->OnDelYhzb(nUser);
    p = nullptr;
    loop.Loop().RunUntil([] { return false; }, loop.Clock().Now() + 1);
    EXPECT_EQ(shown.size(), 2u);

    z.SetFxtZtZb_Def(oldHk, "BREED_HK");
    z.SetZstFtZb_Def(oldDay, "BREED_DAYLINE");
    z.SetZstFtZb_Def(oldQq, "BREED_QQ");
}

TEST_F(CommonListAndDeleteTest, AConfirmedDeletionRenumbersSavesAndCancelKeepsAll) {
    const int32_t nA = AddUser("DELZBA");
    const int32_t nB = AddUser("DELZBB");
    ASSERT_GT(nA, 0);
    ASSERT_EQ(nB, nA + 1);
    // The scratch home has no folder for the user formula file yet.
    const std::string path = Engine()->GetFormulaFilePath();
    ASSERT_FALSE(path.empty());
    QimUtil::CreatePath(path.substr(0, path.rfind('/') + 1));
    auto p = MakePanel(false, false);
    p->OnClick(1, 1);
    const int32_t nCount = Engine()->GetFormulaCount(0);

    // "取消": nothing changes and the number waits.
    AnswerLater(1, tk::kKeyEscape);
    p->OnDelYhzb(nA);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Has(shown[0], "你确定要删除DELZBA指标吗?"));
    EXPECT_TRUE(Has(shown[0], "确定"));
    EXPECT_TRUE(Has(shown[0], "取消"));
    EXPECT_EQ(Engine()->GetFormulaCount(0), nCount);
    EXPECT_EQ(p->m_ndelzbindex, nA);

    const platform::CValue dict = p->GetGsDicts(nA);
    EXPECT_EQ(dict.Find("acCode")->AsText(), "DELZBA");
    EXPECT_EQ(dict.Find("nIndexNo")->AsInteger(), nA);
    EXPECT_EQ(p->GetGsDicts(9999).Count(), 0u);

    AnswerLater(1, tk::kKeyReturn);
    p->OnDelYhzb(nA);
    EXPECT_EQ(Engine()->GetFormulaCount(0), nCount - 1);
    EXPECT_EQ(Code(nA), "DELZBB");  // renumbered
    EXPECT_EQ(Engine()->FindFormula(0, "DELZBA"), nullptr);
    EXPECT_EQ(p->m_ndelzbindex, -1);
    EXPECT_EQ(Names(*p, 0), std::vector<std::string>{"DELZBB"});

    // The file was saved: a second engine reads it back without A.
    {
        CMainCalcInterface second;
        ASSERT_EQ(second.OpenFormulaFile(Engine()->GetFormulaFilePath()), 1);
        EXPECT_EQ(second.FindFormula(0, "DELZBA"), nullptr);
        ASSERT_NE(second.FindFormula(0, "DELZBB"), nullptr);
        EXPECT_EQ(second.FindFormula(0, "DELZBB")->nIndexNo, nA);
    }

    // Numbers 0 and below are never deleted, even when confirmed.
    for (int32_t n : {0, -3}) {
        p->m_ndelzbindex = n;
        p->handleResult(nullptr, tk::kAlertDefaultReturn, EQimSelFxtZb::kTagDelete);
        EXPECT_EQ(Engine()->GetFormulaCount(0), nCount - 1) << n;
    }
    // Another tag or answer deletes nothing.
    p->m_ndelzbindex = nA;
    p->handleResult(nullptr, tk::kAlertDefaultReturn, EQimSelFxtZb::kTagMessage);
    p->handleResult(nullptr, tk::kAlertAlternateReturn, EQimSelFxtZb::kTagDelete);
    EXPECT_EQ(Code(nA), "DELZBB");
    p->OnDelYhzb(9999);  // no such formula: no alert
    EXPECT_EQ(shown.size(), 2u);
}

// A candlestick chart showing user formula B (behind A) in one pane and A in
// another: once A is deleted, the first pane computes and captions B under
// its new number and the second takes the breed's default.
TEST_F(CommonListAndDeleteTest, ChartPanesAfterADeletion) {
    const int32_t nA = AddUser("PANEZA");
    const int32_t nB = AddUser("PANEZB");
    ASSERT_GT(nA, 0);
    ASSERT_EQ(nB, nA + 1);
    const std::string path = Engine()->GetFormulaFilePath();
    QimUtil::CreatePath(path.substr(0, path.rfind('/') + 1));
    const std::string oldFt1 = Zbxx()->GetFxtFt1Zb_Def(kBreed).value_or("");
    const std::string oldFt2 = Zbxx()->GetFxtFt2Zb_Def(kBreed).value_or("");
    ASSERT_FALSE(oldFt2.empty());
    auto chart = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    chart->m_strbreedlb = kBreed;
    chart->m_efxt->m_strbreedlb = kBreed;
    chart->SetFxtMode(1);
    chart->m_efxt->m_nvertzbselindex = 1;
    chart->OnSelFxtZb(nB);
    chart->m_efxt->m_nvertzbselindex = 2;
    chart->OnSelFxtZb(nA);
    ASSERT_EQ(chart->m_efxt->PaneFormula(1), Engine()->GetFormulaAt(0, nB));
    ASSERT_EQ(chart->m_efxt->PaneFormula(2), Engine()->GetFormulaAt(0, nA));
    // The page's choice became the breed's default, which the guard refuses.
    EXPECT_EQ(Zbxx()->GetFxtFt2Zb_Def(kBreed), "PANEZA");
    Zbxx()->SetFxtFt1Zb_Def(oldFt1, kBreed);
    Zbxx()->SetFxtFt2Zb_Def(oldFt2, kBreed);

    auto p = MakePanel(false, false);
    p->OnClick(1, 1);
    AnswerLater(1, tk::kKeyReturn);
    p->OnDelYhzb(nA);
    ASSERT_EQ(Engine()->FindFormula(0, "PANEZA"), nullptr);

    // The next redraw resolves the panes by name.
    const tag_INDEXINFO* pB = chart->m_efxt->PaneFormula(1);
    ASSERT_NE(pB, nullptr);
    EXPECT_STREQ(pB->acCode, "PANEZB");
    EXPECT_EQ(pB->nIndexNo, nA);
    EXPECT_EQ(chart->m_efxt->m_zbcaptions[1], "PANEZB");
    const tag_INDEXINFO* pDef = chart->m_efxt->PaneFormula(2);
    ASSERT_NE(pDef, nullptr);
    EXPECT_EQ(std::string(pDef->acCode), oldFt2);
    EXPECT_EQ(chart->m_efxt->m_zbcaptions[2], oldFt2);
    Zbxx()->SetFxtFt1Zb_Def(oldFt1, kBreed);
    Zbxx()->SetFxtFt2Zb_Def(oldFt2, kBreed);
}

}  // namespace
