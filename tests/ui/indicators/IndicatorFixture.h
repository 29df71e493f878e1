// The indicator panel's set-up: the intraday container's (the shipped home
// with its formula file, the hub, the fake main loop on the headless
// backend), recorders for the panel's two delegates, and user formulas and
// common lists that each case adds and that go again after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/platform/ui/support/ViewTexts.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/indicators/EQimSelFxtZb.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

// A chart container that records what the panel and its cells tell it.
class RecordingContainer : public QimSelFxtZbDelegate {
public:
    void OnSelFxtZb(int32_t n) override { calls.push_back("OnSelFxtZb " + std::to_string(n)); }
    void DoAfterChangeFxtZbParam() override { calls.push_back("DoAfterChangeFxtZbParam"); }
    std::vector<std::string> calls;
};

// The panel's side, as the cells call it.
class RecordingList : public QimFxtZbDelegate {
public:
    void OnClickNewGs() override { calls.push_back("OnClickNewGs"); }
    void OnModifyGs(int32_t n) override { calls.push_back("OnModifyGs " + std::to_string(n)); }
    void OnClickGsParam(int32_t n) override {
        calls.push_back("OnClickGsParam " + std::to_string(n));
    }
    void OnClickFxtZb(int32_t n, int32_t a) override {
        calls.push_back("OnClickFxtZb " + std::to_string(n) + " " + std::to_string(a));
    }
    void SetReloadFlag(bool b) override {
        calls.push_back(b ? "SetReloadFlag 1" : "SetReloadFlag 0");
    }
    bool GetReloadFlag() override { return false; }
    void Reload(bool) override {}
    void OnDelYhzb(int32_t n) override { calls.push_back("OnDelYhzb " + std::to_string(n)); }
    bool GetMainZbflag() override { return false; }
    std::vector<std::string> calls;
};

class IndicatorTest : public ZstContainerTest {
protected:
    static constexpr const char* kBreed = "BREED_SZSH";

    void SetUp() override {
        ZstContainerTest::SetUp();
        ASSERT_NE(Engine(), nullptr);
        ASSERT_TRUE(Zbxx());
        m_zt = Zbxx()->GetFxtZtCyZb(kBreed).value_or("");
        m_ft = Zbxx()->GetFxtFtCyZb(kBreed).value_or("");
        m_zst = Zbxx()->GetZstFtCyZb(kBreed).value_or("");
    }
    void TearDown() override {
        for (const std::string& code : m_added)
            Engine()->DeleteUserFormula(0, code.c_str());
        Zbxx()->SetFxtZtCyZb(m_zt, kBreed);
        Zbxx()->SetFxtFtCyZb(m_ft, kBreed);
        Zbxx()->SetZstFtCyZb(m_zst, kBreed);
        ZstContainerTest::TearDown();
    }
    // Answers the next modal alert with a key fSeconds from now, keeping
    // the texts it showed in shown.
    void AnswerLater(double fSeconds, uint16_t nKey) {
        loop.Loop().PerformAfterDelay(fSeconds, nullptr, [this, nKey] {
            tk::CWindow* p = tk::CApplication::Shared().KeyWindow();
            ASSERT_NE(p, nullptr);
            std::vector<std::string> texts;
            CollectTexts(p->ContentView(), texts);
            shown.push_back(texts);
            tk::CHeadlessWindowHost::Of(p)->KeyDown(nKey, "");
        });
    }
    // Runs the loop until an alert has shown (answered with Return, its
    // texts in shown); false when one showed already at 0.02 s, before the
    // 0.021 s the alerts wait.
    bool AlertComesAfterTheDelay() {
        const double fStart = loop.Clock().Now();
        const size_t nShown = shown.size();
        bool bEarly = true;
        loop.Loop().PerformAfterDelay(0.02, nullptr, [&bEarly] {
            bEarly = tk::CApplication::Shared().KeyWindow() != nullptr;
        });
        AnswerLater(0.022, tk::kKeyReturn);
        loop.Loop().RunUntil([&] { return shown.size() > nShown; }, fStart + 5);
        return !bEarly;
    }
    std::vector<std::vector<std::string>> shown;

    static CMainCalcInterface* Engine() { return ZstTestCore()->GetTCalc(); }
    static std::shared_ptr<ZbxxInfo> Zbxx() { return ZstTestCore()->GetZbxxInfo(); }
    static int32_t IndexOf(const char* pszCode) {
        const tag_INDEXINFO* p = Engine()->FindFormula(0, pszCode);
        return p ? p->nIndexNo : -1;
    }
    // A user formula drawn in a sub-pane (draw mode 0) or over prices (1).
    int32_t AddUser(const std::string& code, int32_t nDrawMode = 0) {
        const int32_t n = ZstAddUserFormula(*Engine(), code.c_str(), "A:CLOSE;");
        if (n >= 0) {
            m_added.push_back(code);
            Engine()->GetFormulaAt(0, n)->nDrawMode = nDrawMode;
        }
        return n;
    }
    // A panel as its maker makes it, for the pane kind, laid out at w × h.
    tk::TRef<EQimSelFxtZb> MakePanel(bool bMain, bool bZst, double w = 800, double h = 600) {
        auto p = tk::MakeRef<EQimSelFxtZb>(tk::CRect(0, 0, 200, 200), -1, ZstTestCore(), &container,
                                           true, "ABGG");
        p->setM_strbreedlb(kBreed);
        p->Reset(bMain, bZst);
        p->SetFrame(tk::CRect(0, 0, w, h));
        return p;
    }
    // The cell the table would show for a row.
    static tk::TRef<QimSelFxtZbViewCell> Cell(EQimSelFxtZb& panel, int nRow) {
        tk::TRef<tk::CView> v = panel.ViewForColumn(
            panel.m_table.get(), panel.m_table->TableColumns().front().get(), nRow);
        return tk::TRef<QimSelFxtZbViewCell>(dynamic_cast<QimSelFxtZbViewCell*>(v.get()));
    }
    // The names of a section in order.
    static std::vector<std::string> Names(const EQimSelFxtZb& panel, int32_t nSection) {
        std::vector<std::string> out;
        for (const QimZbEntry& e : panel.SectionEntries(nSection))
            out.push_back(e.name);
        return out;
    }

    RecordingContainer container;

private:
    std::vector<std::string> m_added;
    std::string m_zt, m_ft, m_zst;
};
