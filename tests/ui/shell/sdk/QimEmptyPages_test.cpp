// The empty pages: every class the page factory names can be made, keeps
// what it was given, and draws nothing but its background.
#include "ui/shell/sdk/QimEmptyPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using platform::CValue;

// Puts the stored skin list and scheme back when it goes.
class SkinStateScope {
public:
    // Copies the list into the member, so the calls the test makes later leave the saved values
    // untouched.
    SkinStateScope() : m_skins(QimUtil::GetAllSkinCfg()), m_nScheme(QimUtil::GetSkinScheme()) {}
    ~SkinStateScope() {
        // The list goes back before the scheme, the same order in which the drawing test sets
        // them.
        QimUtil::SetSkinCfg(m_skins);
        QimUtil::SetSkinScheme(m_nScheme);
    }
    // Not copyable: a second object would write the same saved state back a second time, at a
    // moment of its own.
    SkinStateScope(const SkinStateScope&) = delete;
    SkinStateScope& operator=(const SkinStateScope&) = delete;

private:
    std::vector<QimColorCfg> m_skins;
    uint64_t m_nScheme;
};

// Works on the process-wide class table, so it is emptied on both sides of each test. Without the
// first reset, entries left by another test could turn a registration down. Without the second, a
// class such as the local RealZst would stay known to later tests.
class EmptyPages : public ::testing::Test {
protected:
    void SetUp() override { QimPageClassTable::Shared().ResetForTests(); }
    void TearDown() override { QimPageClassTable::Shared().ResetForTests(); }

    FakeMainLoop loop;
    FakeSdkDelegate sdk;
};

TEST_F(EmptyPages, EveryNamedClassIsAPlaceholderOfTheBasePage) {
    // A module's real class entered first stays.
    class RealZst : public QimMacBaseViewController {
    public:
        using QimMacBaseViewController::QimMacBaseViewController;
    };
    QimPageClassTable& table = QimPageClassTable::Shared();
    // Entered before the placeholders, since the test is about the later placeholder of the same
    // name being turned down. The factory passes on only the service object, item and parameter;
    // the mode in the init has no place in the base constructor.
    ASSERT_TRUE(table.RegisterClass("QimZstViewController", {}, [](const QimPageInit& init) {
        return tk::TRef<QimMacBaseViewController>(
            tk::MakeRef<RealZst>(init.sdk, init.item, init.param));
    }));
    RegisterEmptyPageClasses();
    RegisterEmptyPageClasses();  // again: nothing changes

    // Compared as a vector, so the order of the names counts as well as their presence.
    const std::vector<std::string> names = {
        "QimMGViewController",         "QimZXGViewController",     "QimWebViewController",
        "QimViewLayoutViewController", "QimTabViewController",     "QimScrollViewController",
        "QimZxgComboController",       "QimGgComboController",     "QimHqComboController",
        "QimZxComboController",        "QimJyComboController",     "QimGgInfoComboController",
        "QimQjkpComboController",      "QimObserveViewController", "QimGGViewController",
        "QimZstViewController",        "QimFxtViewController",     "QimFxtZhViewController",
        "QimMmpViewController",        "QimTickViewController",    "QimBaseInfoViewController",
        "QimFxZstViewController",      "QimDgtlController",        "QimF10ViewController",
        "QimTradeController"};
    EXPECT_EQ(EmptyPageClassNames(), names);
    CValue item = CValue::Dictionary();
    CValue param = CValue::Dictionary();
    // One entry makes the parameter differ from a null or empty one, so the comparison of m_param
    // below would notice a page that dropped it.
    param.Set("PARAM0", CValue::Text("x"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(table.HasClass(name));
        EXPECT_EQ(table.IsPlaceholder(name), name != "QimZstViewController");
        // Mode 4 differs from the 1 that the combo page reports when no mode is given, so a page
        // that ignored the mode would show.
        tk::TRef<QimMacBaseViewController> page = table.Create(name, {&sdk, item, param, 4});
        ASSERT_TRUE(page);
        EXPECT_EQ(page->ClassName(), name);
        EXPECT_TRUE(table.IsKindOf(page, name));
        EXPECT_TRUE(table.IsKindOf(page, "QimMacBaseViewController"));
        // The kind check also needs a no. The tab class serves as the foreign name, except for the
        // tab page itself, which is asked about QimMGViewController instead.
        EXPECT_FALSE(table.IsKindOf(
            page, name == "QimTabViewController" ? "QimMGViewController" : "QimTabViewController"));
        // The item must be the very same container, while the parameter is compared by value only.
        EXPECT_TRUE(page->GetItem().SameContainer(item));
        EXPECT_EQ(page->m_param, param);
        if (name == "QimZstViewController") {
            EXPECT_NE(dynamic_cast<RealZst*>(page.get()), nullptr);
            // The real class is no QimEmptyPage, so the checks below would fail for it.
            continue;
        }
        auto* pEmpty = dynamic_cast<QimEmptyPage*>(page.get());
        ASSERT_NE(pEmpty, nullptr);
        EXPECT_EQ(pEmpty->m_nggmode, 4);
        // The two sides are compared as booleans: the named page must have the interface and the
        // other placeholders must not.
        EXPECT_EQ(dynamic_cast<IQimWebPage*>(page.get()) != nullptr,
                  name == "QimWebViewController");
        EXPECT_EQ(dynamic_cast<IQimGgInfoComboPage*>(page.get()) != nullptr,
                  name == "QimGgInfoComboController");
    }
}

TEST_F(EmptyPages, WebAndStockInformationPagesKeepTheirExtras) {
    RegisterEmptyPageClasses();
    QimPageClassTable& table = QimPageClassTable::Shared();
    tk::TRef<QimMacBaseViewController> web =
        table.Create("QimWebViewController", {&sdk, CValue(), CValue(), std::nullopt});
    auto* pWeb = dynamic_cast<IQimWebPage*>(web.get());
    ASSERT_NE(pWeb, nullptr);
    EXPECT_FALSE(pWeb->m_bhoriflag());
    pWeb->setM_bhoriflag(true);
    EXPECT_TRUE(pWeb->m_bhoriflag());
    // Both calls are made with the flag already true, so a page that reset itself on new data
    // would fail the check after them.
    pWeb->ReInitItem(CValue::Dictionary());
    pWeb->InitWithGGInfos2(CValue::Array());
    EXPECT_TRUE(pWeb->m_bhoriflag());

    struct Case {
        std::optional<int32_t> ggmode;
        int32_t nMode;
    };
    // No mode gives 1, but a given 0 stays 0: the default stands for an absent value, not for
    // zero.
    for (const Case& c : {Case{3, 3}, Case{std::nullopt, 1}, Case{0, 0}}) {
        tk::TRef<QimMacBaseViewController> page =
            table.Create("QimGgInfoComboController", {&sdk, CValue(), CValue(), c.ggmode});
        auto* pCombo = dynamic_cast<IQimGgInfoComboPage*>(page.get());
        ASSERT_NE(pCombo, nullptr);
        EXPECT_EQ(pCombo->GetGgMode(), c.nMode);
    }
}

TEST_F(EmptyPages, ViewFillsItsBoundsWithTheGridBackgroundOnly) {
    // The colour set is read at its first use, which must be here: no other
    // test of this binary draws or asks it.
    ScratchHome home;
    const std::string path = QimUtil::GetHomePath() + "skin/plain/";
    // Cuts off the closing slash, which is kept in path only so that the file name can be
    // appended.
    QimUtil::CreatePath(path.substr(0, path.size() - 1));
    ASSERT_TRUE(ScratchDir::Write(path + "color_set.xml",
                                  R"(<Nodes><SCGrid><Node name="BackColor" R="51" G="102" )"
                                  R"(B="153"/></SCGrid></Nodes>)"));
    // Declared after the scratch home and therefore destroyed before it, so the skin settings are
    // put back while that home is still in place.
    SkinStateScope skinState;
    QimColorCfg cfg;
    cfg.setFolderName("plain");
    QimUtil::SetSkinCfg({cfg});
    QimUtil::SetSkinScheme(0);
    const tk::CColor back = QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
    // The parts 51, 102 and 153 of 255 are 0.2, 0.4 and 0.6. The test stops here on a mismatch,
    // because a fallback colour would make the drawing check below prove nothing about the file.
    ASSERT_EQ(back, tk::CColor::Rgb(51 / 255.0, 102 / 255.0, 153 / 255.0, 1));

    RegisterEmptyPageClasses();
    tk::TRef<QimMacBaseViewController> page =
        QimPageClassTable::Shared().Create("QimF10ViewController", {&sdk, CValue(), CValue(), {}});
    ASSERT_TRUE(page);
    tk::CView* pView = page->View();
    // The origin is not zero on purpose: the fill expected below starts at 0,0, so a view that
    // filled its frame instead of its bounds would fail.
    pView->SetFrame(tk::CRect(10, 20, 300, 200));
    tk::CDrawRecorder rec;
    pView->DrawHierarchy(rec, pView->Bounds());

    // The expected text comes from a second recorder, so the test does not depend on how a call is
    // written out.
    tk::CDrawRecorder expected;
    expected.SetFillColor(back);
    expected.FillRect(tk::CRect(0, 0, 300, 200));
    std::vector<std::string> painted;
    for (const tk::CDrawCall& call : rec.Calls()) {
        // State, clip and transform calls paint nothing and are left out. What remains must be the
        // one fill, so a text, a line or a second fill would make the lists differ.
        if (call.op != "SaveGState" && call.op != "RestoreGState" && call.op != "ClipToRect" &&
            call.op != "ConcatCTM" && call.op != "TranslateCTM") {
            painted.push_back(call.ToString());
        }
    }
    EXPECT_EQ(painted, expected.Strings());
}

}  // namespace
