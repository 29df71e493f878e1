// The parameter editor over the hub of the shipped home: the rows of both
// layouts, the clamp of typed values, what OK stores (the hub's description
// and zbparam.dict, the two INI files) and tells the chart, restore and
// cancel, and parameters whose rows a short window never showed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "formula/FormulaTypes.h"
#include "tests/ui/indicators/IndicatorFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/indicators/EQimZbEditViewController.h"
#include "ui/quote/Zbxxmx.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// A file that cannot be opened gives an empty string and no error. The checks that a section was
// not written rely on this: searching a missing INI file simply finds nothing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// AddWithParams notes the codes it gets into the engine, and TearDown deletes them again. Both
// steps go through the shared engine, so a formula left behind would still be there for the next
// test.
class ZbEditTest : public IndicatorTest {
protected:
    void TearDown() override {
        for (const std::string& code : m_mine)
            Engine()->DeleteUserFormula(0, code.c_str());
        // Two tests switch this flag to 1 for the alternative layout. It lives in the shared
        // settings, so it goes back to 0 here, whether or not the test got to its end.
        ZstTestCore()->GetCustomSetting()->setBbrkfflag(0);
        IndicatorTest::TearDown();
    }
    // A user formula with three parameters: N1 2…250 (12), N2 1…100 (26),
    // N3 1…100 (9).
    int32_t AddWithParams(const std::string& code) {
        std::string text = "A:MA(CLOSE,N1)+N2+N3;";
        tag_INDEXINFO record{};
        // The record starts zeroed and the copy stops one byte short, so a code that fills the
        // field still ends in a zero.
        std::strncpy(record.acCode, code.c_str(), sizeof(record.acCode) - 1);
        std::strcpy(record.acName, "desc");
        record.nParaNum = 3;
        const struct {
            const char* name;
            float fMin, fMax, fDef;
        } params[] = {{"N1", 2, 250, 12}, {"N2", 1, 100, 26}, {"N3", 1, 100, 9}};
        for (int i = 0; i < 3; ++i) {
            std::strcpy(record.aPara[i].acParaName, params[i].name);
            record.aPara[i].nMin = params[i].fMin;
            record.aPara[i].nMax = params[i].fMax;
            record.aPara[i].nStep = 1;
            record.aPara[i].nDefault = params[i].fDef;
        }
        // The record borrows the string's buffer, so `text` has to live until the add and the
        // release below are done.
        record.lpszDefTxt = text.data();
        // The result is kept first so that the release runs on both paths, whether or not the
        // engine took the formula.
        const bool bAdded = Engine()->AddUserFormula(&record) == 1;
        FmlReleaseProgram(&record);
        // -1 stands for a refused formula; the callers stop on it with ASSERT_GT(n, 0).
        if (!bAdded) return -1;
        m_mine.push_back(code);
        return IndexOf(code.c_str());
    }
    // Makes a new editor whose delegate is the fixture's recorder, so `container.calls` lists what
    // the editor tells its chart. The height decides how many rows the table makes by itself.
    tk::TRef<EQimZbEditViewController> Open(int32_t n, double h = 600) {
        auto p =
            tk::MakeRef<EQimZbEditViewController>(tk::CRect(0, 0, 405, h), ZstTestCore(), n, false);
        p->setM_delegate(&container);
        return p;
    }
    // The view the table would show for a flat row.
    static tk::TRef<tk::CView> Row(EQimZbEditViewController& e, int nRow) {
        return e.ViewForColumn(e.m_tableView.get(), e.m_tableView->TableColumns().front().get(),
                               nRow);
    }
    // Parameter p's row is flat row 5 + p (two headers and three rows before).
    static void Type(EQimZbEditViewController& e, int32_t p, const std::string& text) {
        tk::TRef<tk::CView> v = Row(e, 5 + p);
        auto* c = dynamic_cast<QimZbEditCell4*>(v.get());
        ASSERT_NE(c, nullptr);
        c->m_text4->SetStringValue(text);
    }
    // Reads the three parameters back from the hub as whole numbers. The vector is empty if the
    // hub has no description for the index, so check its size before indexing.
    static std::vector<int32_t> Stored(int32_t n) {
        std::vector<int32_t> out;
        if (auto z = ZstTestCore()->GetZbmx(n))
            for (int32_t p = 0; p < 3; ++p)
                out.push_back(z->GetParam(p));
        return out;
    }
    static std::string Ini(const char* name) {
        return ReadFile(QimUtil::GetHomePath() + "syscfg/" + name);
    }

private:
    std::vector<std::string> m_mine;
};

TEST_F(ZbEditTest, TypedValuesAreClampedIntoTheirRange) {
    const int32_t n = AddWithParams("ZBEDCL");
    ASSERT_GT(n, 0);
    struct Case {
        int32_t p;
        const char* typed;
        int32_t stored;
    };
    // The whole part is taken and then held to the range: "2.7" gives 2, "abc" counts as 0 and
    // rises to N1's minimum 2, and " 40x" gives 40. Digits too many for an integer end at the
    // nearer bound instead of wrapping round. "1e400" ends at 1, not 100, so the exponent is not
    // read as a huge number.
    for (const Case& c :
         {Case{0, "2.7", 2}, Case{1, "-5", 1}, Case{0, "abc", 2}, Case{0, "500", 250},
          Case{0, "99999999999", 250}, Case{1, "-99999999999", 1}, Case{2, " 40x", 40},
          Case{2, "1e400", 1}, Case{2, "250000000000000000000", 100}}) {
        auto e = Open(n);
        Type(*e, c.p, c.typed);
        e->OnSaveParam();
        ASSERT_EQ(Stored(n).size(), 3u) << c.typed;
        EXPECT_EQ(Stored(n)[static_cast<size_t>(c.p)], c.stored) << c.typed;
    }
    // Hexadecimal and "nan" are forms strtod would accept; here both give 0.
    EXPECT_EQ(QimZbEditTypedValue("0x10"), 0);
    EXPECT_EQ(QimZbEditTypedValue("nan"), 0);
}

TEST_F(ZbEditTest, OkStoresThroughTheHubAndTheIniFilesAndTellsTheChart) {
    const int32_t n = AddWithParams("ZBEDOK");
    ASSERT_GT(n, 0);
    auto e = Open(n);
    // The flag is true while nothing has been stored for the formula, and the fields then show the
    // defaults. After OK has stored values, the reopened editor below finds it false.
    EXPECT_TRUE(e->m_bnewzbflag);
    EXPECT_EQ(e->EditTexts(), (std::vector<std::string>{"12", "26", "9"}));
    e = Open(n);
    Type(*e, 0, "13");
    e->OnSaveParam();
    EXPECT_EQ(container.calls, std::vector<std::string>{"DoAfterChangeFxtZbParam"});
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{13, 26, 9}));
    for (const char* file : {"zstZbParam.ini", "fxtZbParam.ini"}) {
        const std::string ini = Ini(file);
        // The search for the values starts at the section's own header, so a line of an earlier
        // section cannot satisfy it. The values stand in parameter order, with a comma after the
        // last one too.
        const size_t at = ini.find("[ZBEDOK]");
        ASSERT_NE(at, std::string::npos) << file;
        EXPECT_NE(ini.find("TOALL=13,26,9,", at), std::string::npos) << file;
    }
    // zbparam.dict holds them: the hub's writer.
    const std::string dict = ReadFile(ZbxxInfo::ParamFilePath());
    EXPECT_NE(dict.find("ZBEDOK_PARAM1"), std::string::npos);
    EXPECT_NE(dict.find("13"), std::string::npos);

    // The stored values are what the next opening shows.
    e = Open(n);
    EXPECT_FALSE(e->m_bnewzbflag);
    EXPECT_EQ(e->EditTexts(), (std::vector<std::string>{"13", "26", "9"}));

    // Unchanged values store nothing but still tell the chart.
    container.calls.clear();
    // With both files removed, a section found after the next OK could only have been written by
    // that OK.
    for (const char* file : {"zstZbParam.ini", "fxtZbParam.ini"})
        std::remove((QimUtil::GetHomePath() + "syscfg/" + file).c_str());
    e->OnSaveParam();
    EXPECT_EQ(container.calls, std::vector<std::string>{"DoAfterChangeFxtZbParam"});
    for (const char* file : {"zstZbParam.ini", "fxtZbParam.ini"})
        EXPECT_EQ(Ini(file).find("[ZBEDOK]"), std::string::npos) << file;
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{13, 26, 9}));
}

TEST_F(ZbEditTest, ANameThatCannotBeASectionIsKeptOnlyByTheHub) {
    // The bracket in the code is the point: a header "[ZB]ED]" would end at the first "]" and name
    // the section ZB.
    const int32_t n = AddWithParams("ZB]ED");
    ASSERT_GT(n, 0);
    auto e = Open(n);
    Type(*e, 1, "30");
    e->OnSaveParam();
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{12, 30, 9}));
    for (const char* file : {"zstZbParam.ini", "fxtZbParam.ini"})
        EXPECT_EQ(Ini(file).find("ZB]ED"), std::string::npos) << file;
}

TEST_F(ZbEditTest, RestoreThenCancelAndRowsNeverShown) {
    const int32_t n = AddWithParams("ZBEDRS");
    ASSERT_GT(n, 0);
    auto e = Open(n);
    Type(*e, 0, "30");
    Type(*e, 1, "40");
    Type(*e, 2, "50");
    e->OnSaveParam();
    ASSERT_EQ(Stored(n), (std::vector<int32_t>{30, 40, 50}));
    container.calls.clear();

    // Restore, then cancel: nothing stored, no chart told.
    e = Open(n);
    // Restore changes the texts in the editor and nothing else. The hub still holds 30, 40 and 50
    // until OnSaveParam runs, and cancel never gets there.
    e->ReturnDefault();
    EXPECT_EQ(e->EditTexts(), (std::vector<std::string>{"12", "26", "9"}));
    e->OnCancelGsParam();
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{30, 40, 50}));
    EXPECT_TRUE(container.calls.empty());

    // A 200-point window: only the first parameter's row is made; the
    // others keep their values.
    e = Open(n, 200);
    Type(*e, 0, "20");
    e->OnSaveParam();
    // 40 and 50 differ from the defaults 26 and 9, so a save that fell back on defaults for rows
    // without a cell would show up here.
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{20, 40, 50}));
    // Restore reaches rows never made.
    e = Open(n, 200);
    // There are no text fields for the second and third parameters at this height, so the restored
    // 26 and 9 must come from values the controller holds itself.
    e->ReturnDefault();
    e->OnSaveParam();
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{12, 26, 9}));
    // A row made again keeps what was typed in the one before.
    e = Open(n);
    Type(*e, 2, "77");
    // Flat row 7 is the third parameter (5 + 2). Asking for it again makes a second cell, which
    // must take over the typed 77 instead of the stored 9.
    Row(*e, 7);
    e->OnSaveParam();
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{12, 26, 77}));
}

TEST_F(ZbEditTest, NoParametersAndTheAlternativeLayout) {
    const int32_t nNone = AddUser("ZBEDNP");
    ASSERT_GT(nNone, 0);
    auto e = Open(nNone);
    // The parameter section keeps one row even when the formula has no parameters, which is the
    // first 1 in the sum below.
    EXPECT_EQ(e->numberOfRowsInSection(1), 1);
    EXPECT_EQ(e->NumberOfRows(nullptr), 3 + 2 + 1 + 1);
    e->OnSaveParam();
    EXPECT_EQ(container.calls, std::vector<std::string>{"DoAfterChangeFxtZbParam"});

    const int32_t n = AddWithParams("ZBEDAL");
    ASSERT_GT(n, 0);
    // Set before the editor is opened, so that it is built with the alternative layout from the
    // start.
    ZstTestCore()->GetCustomSetting()->setBbrkfflag(1);
    e = Open(n);
    EXPECT_EQ(e->NumberOfRows(nullptr), 3 + 2 + 4 + 2);
    // These rows stay in the count and merely get the hidden height. The flat numbers after them
    // therefore do not shift: the first parameter is still at 5, and N2 at 6.
    for (int nRow : {1, 2, 4})
        EXPECT_EQ(e->HeightOfRow(nullptr, nRow), EQimZbEditViewController::kHidden) << nRow;
    tk::TRef<tk::CView> name = Row(*e, 9);
    auto* pName = dynamic_cast<QimZbEditCell8*>(name.get());
    ASSERT_NE(pName, nullptr);
    // The caption joins the record's code and name with two hyphens.
    EXPECT_EQ(pName->GetInfo(0), "ZBEDAL--desc");
    tk::TRef<tk::CView> v = Row(*e, 6);
    auto* pRow = dynamic_cast<QimZbEditCell7*>(v.get());
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->m_label1->text(), "N2当前值");
    EXPECT_EQ(pRow->m_label2->text(), "可设置范围1~100");
    EXPECT_EQ(pRow->GetInfo(2), "26");
    pRow->m_text4->SetStringValue("55");
    e->OnSaveParam();
    EXPECT_EQ(Stored(n), (std::vector<int32_t>{12, 55, 9}));
}

TEST_F(ZbEditTest, ParameterFieldsShowTheSchemesTextOverTheRow) {
    const int32_t n = AddWithParams("ZBEDFC");
    ASSERT_GT(n, 0);
    const ColourInfo& colours = *ZstTestCore()->GetColorInfo();
    const PositionInfo& pos = *ZstTestCore()->GetPosInfo();
    auto e = Open(n);
    tk::TRef<tk::CView> v = Row(*e, 5);
    auto* pRow = dynamic_cast<QimZbEditCell4*>(v.get());
    ASSERT_NE(pRow, nullptr);
    // Both colours are dereferenced below, so a scheme lacking either ends the test here.
    ASSERT_TRUE(colours.ZBSET_ZbTxtColor() && colours.ZBSET_MainTxtColor());
    EXPECT_EQ(pRow->m_text4->TextColor(), *colours.ZBSET_ZbTxtColor());
    EXPECT_FALSE(pRow->m_text4->DrawsBackground());  // light text over the dark row
    EXPECT_EQ(pRow->m_text4->Font().size, pos.GGHQ3_FontNum());
    EXPECT_EQ(pRow->m_text4->Tag(), QimZbEditCell4::kFieldTag);

    ZstTestCore()->GetCustomSetting()->setBbrkfflag(1);
    e = Open(n);
    // The same kind of field takes the main text colour in this layout, where the default one
    // takes ZBSET_ZbTxtColor; the font size is the same in both.
    v = Row(*e, 6);
    auto* pAlt = dynamic_cast<QimZbEditCell7*>(v.get());
    ASSERT_NE(pAlt, nullptr);
    EXPECT_EQ(pAlt->m_text4->TextColor(), *colours.ZBSET_MainTxtColor());
    EXPECT_EQ(pAlt->m_text4->Font().size, pos.GGHQ3_FontNum());
}

TEST_F(ZbEditTest, ThePanelOpensTheEditorOnlyForAFormulaTheEngineHolds) {
    // The window runner is shared by the whole process. Resetting it here and at the end keeps a
    // window of another test from being taken for this one, and the other way round.
    QimWindowRunner::ResetSharedInstances();
    const int32_t n = AddWithParams("ZBEDPN");
    ASSERT_GT(n, 0);
    auto panel = MakePanel(false, false);
    // No formula has this index, so the panel must leave m_editor empty.
    panel->OnClickGsParam(9999);
    EXPECT_FALSE(panel->m_editor.Get());
    panel->OnClickGsParam(n);
    // This reference keeps the editor alive after OK hides its window, and `e` is still used until
    // then.
    tk::TRef<EQimZbEditViewController> e = panel->m_editor.Get();
    ASSERT_TRUE(e);
    QimWindowController2* pRunner = QimWindowController2::sharedInstance();
    ASSERT_NE(pRunner->myWindow(), nullptr);
    EXPECT_EQ(pRunner->myWindow()->Title(), "参数设置");
    EXPECT_TRUE(pRunner->myWindow()->IsVisible());
    EXPECT_EQ(e->m_nzbIndex, n);
    Type(*e, 0, "14");
    e->OnSaveParam();
    EXPECT_FALSE(pRunner->myWindow()->IsVisible());
    // The test sets no delegate on this editor, so the call shows that the panel connected it to
    // the container.
    EXPECT_EQ(container.calls, std::vector<std::string>{"DoAfterChangeFxtZbParam"});
    EXPECT_EQ(Stored(n)[0], 14);
    QimWindowRunner::ResetSharedInstances();
}

}  // namespace

namespace {

// OK in the editor of the indicator a candlestick pane shows: the chart
// recomputes it and its caption shows the new parameters.
TEST_F(ZbEditTest, TheChartRecomputesAfterOk) {
    const int32_t nKdj = IndexOf("KDJ");
    ASSERT_GE(nKdj, 0);
    const std::shared_ptr<Zbxxmx> old = ZstTestCore()->GetZbmx(nKdj);
    ASSERT_TRUE(old);
    // A copy by value. The pointer alone would follow any change made to the shared description
    // and could not bring the old parameters back.
    const Zbxxmx saved = *old;
    auto p = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, 800, 500), ZstTestCore(), &shell, false);
    p->m_strbreedlb = kBreed;
    p->m_efxt->m_strbreedlb = kBreed;
    p->SetFxtMode(1);
    const std::string oldDef = Zbxx()->GetFxtFt2Zb_Def(kBreed).value_or("");
    // The pane has to be chosen before OnSelFxtZb, which puts the indicator into the selected
    // pane.
    p->m_efxt->m_nvertzbselindex = 2;  // the bottom pane
    p->OnSelFxtZb(nKdj);
    p->m_efxt->drawCaption();
    ASSERT_EQ(p->m_efxt->prezb->text(), "KDJ(9,3,3)");

    auto e = Open(nKdj);
    // Replaces the recorder that Open has set, so OK now reaches the real chart view.
    e->setM_delegate(p.get());
    Type(*e, 0, "10");
    Type(*e, 2, "4");
    e->OnSaveParam();
    p->m_efxt->drawCaption();
    EXPECT_EQ(p->m_efxt->prezb->text(), "KDJ(10,3,4)");
    // KDJ was not added by AddWithParams, so TearDown does not undo its new parameters. They are
    // put back here, along with the breed's default indicator.
    ZstTestCore()->SetZbmx(std::make_shared<Zbxxmx>(saved));
    Zbxx()->SetFxtFt2Zb_Def(oldDef, kBreed);
}

}  // namespace
