/*
 * Sets the stage for the page tests: a process-wide environment makes the home, the services and
 * the quote hub once, and each case then starts with a new shell, the test page classes and an
 * empty log. A case hands its item tree to Configure, which writes and loads it, and has the
 * shell's factory build pages from it through Make or Show. The test pages append what they are
 * asked to one shared log, which the case reads whole or per title. Find walks down the containers
 * to a test page, so that a case can raise a message from a leaf.
 */
#include "tests/ui/pages/PagesFixture.h"

#include <utility>

#include "platform/SharedObjects.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

using platform::CValue;

namespace {

class PagesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        // The assertion returns from SetUp at once, so with a count other than 2 neither the
        // services nor the hub are made.
        ASSERT_EQ(UseShippedSkins(0), 2u);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pOwner = std::make_unique<QimAppDelegate>(QimAppDelegateConfig{});
        QimCore::sharedInstanceios(m_pOwner.get())->ChangeScheme(0);
        QimColorSet::sharedInstance();
    }
    void TearDown() override {
        // The shared windows go first, while the services, the hub and the home still exist.
        QimWindowRunner::ResetSharedInstances();
        // The hub goes with its service object, before the home.
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<QimAppDelegate> m_pOwner;
};

// Registered while the program's globals are initialised, before the tests run. googletest owns
// the environment, so it must not be deleted here.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new PagesEnvironment);

// The base names tell the table a page's kind and need not match the C++ bases of TPage. TestPage
// is entered once with "QimZstViewController" and once without a base, which gives a stock page
// and a plain page from one type.
template <class TPage>
void RegisterTestClass(const char* pszClass, std::vector<std::string> bases) {
    QimPageClassTable::Shared().RegisterClass(
        pszClass, std::move(bases),
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<TPage>(init);
        });
}

// A missing value shows as a dash: a security without a target logs as 600000/1/-, one with the
// integer target 0 as 600036/1/0.
std::string Text(const CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    if (v.IsNull()) return "-";
    return std::to_string(v.AsInteger());
}

// The pages a container holds, in order.
std::vector<QimMacBaseViewController*> ChildrenOf(QimMacBaseViewController* pPage) {
    std::vector<QimMacBaseViewController*> pages;
    auto add = [&](const std::vector<tk::TRef<QimMacBaseViewController>>& list) {
        for (const auto& p : list) {
            // A place whose page is null is skipped, so callers need not check the pointers.
            if (p) pages.push_back(p.get());
        }
    };
    if (auto* p = dynamic_cast<QimViewLayoutViewController*>(pPage)) add(p->m_viewcontrollers());
    if (auto* p = dynamic_cast<QimScrollViewController*>(pPage)) add(p->m_VCArr());
    if (auto* p = dynamic_cast<QimTabViewController*>(pPage)) add(p->m_VCArr());
    if (auto* p = dynamic_cast<QimQjkpComboController*>(pPage)) add(p->m_viewarr());
    return pages;
}

}  // namespace

std::vector<std::string>& PageLog() {
    static std::vector<std::string> s_log;
    return s_log;
}

std::vector<std::string> LogOf(const std::string& title) {
    std::vector<std::string> entries;
    for (const std::string& s : PageLog()) {
        // The blank keeps title A from matching the entries of a page titled AB.
        if (s.rfind(title + " ", 0) == 0) entries.push_back(s);
    }
    return entries;
}

TestPage::TestPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {
    PageLog().push_back(Title() + " make");
}

std::string TestPage::Title() const {
    return qimitem::Text(m_item, qimitem::kTitle);
}

void TestPage::Raise(const CValue& msg) {
    m_sdkdelegate->ConvergeMsg(this, dynamic_cast<tk::CViewController*>(vcdelegate), msg);
}

void TestPage::InitWithGGInfos(const CValue& arr) {
    const CValue& d = arr.At(0);
    // Kept whole, so that a case can read fields the log leaves out, such as ZOOMFLAG.
    m_lastInit = d;
    PageLog().push_back(Title() + " init " + Text(d.Get("ZQCODE")) + "/" +
                        Text(d.Get("ZQSETCODE")) + "/" + Text(d.Get("TARGET")));
}

void TestPage::OnPushVC(const CValue& msg) {
    PageLog().push_back(Title() + " push " + Text(msg.Get(qimmsg::kMsgType)) + " " +
                        Text(msg.Get(qimmsg::kKeyMsgDirection)));
}

void TestPage::changeScheme() {
    PageLog().push_back(Title() + " scheme");
}

void TestPage::RefreshView() {
    PageLog().push_back(Title() + " refresh");
}

void TestPage::ViewDidAppear() {
    PageLog().push_back(Title() + " appear");
}

void TestPage::ViewDidDisappear() {
    PageLog().push_back(Title() + " disappear");
}

void TestChartPage::HideFtflag(bool bHide) {
    PageLog().push_back(Title() + " HideFtflag " + std::to_string(bHide));
}

void TestChartPage::setM_btitleflag(bool bFlag) {
    PageLog().push_back(Title() + " titleflag " + std::to_string(bFlag));
}

void TestChartPage::SetTitleMode(int32_t nMode) {
    PageLog().push_back(Title() + " SetTitleMode " + std::to_string(nMode));
}

TestQueryPage::TestQueryPage(const QimPageInit& init)
    : TestPage(init), m_pQuery(tk::MakeRef<tk::CView>()) {
    PageLog().push_back("query runTag " + qimitem::Text(m_item, qimitem::kRunTag));
}

// Item names are tied to class names here, not to classes: the test page classes enter the table
// only after this constructor has run. TNONE relies on this, as its class is not entered at all.
TestShell::TestShell() : QimAppDelegate(QimAppDelegateConfig{}) {
    QimMacCore::QimMacCore_Init(this, CValue());
    QimMacGG::QimMacGG_Init(this, CValue());
    for (const char* pszName : {"ComboJY_Sell2", "ComboJY_Sell3"})
        QimRegisterViewControllor(pszName, "QimTestPlainPage", CValue());
    QimRegisterViewControllor("TSTOCK", "QimTestStockPage", CValue());
    QimRegisterViewControllor("TPLAIN", "QimTestPlainPage", CValue());
    QimRegisterViewControllor("TNONE", "QimNoSuchController", CValue());
    QimRegisterViewControllor("ComboJY_Query", "QimQueryController", CValue());
}

CValue Message(const std::string& type, const CValue& param) {
    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kMsgType, CValue::Text(type));
    if (!param.IsNull()) msg.Set(qimmsg::kParam0, param);
    return msg;
}

CValue Stock(const std::string& code, const std::string& setcode) {
    CValue d = CValue::Dictionary();
    d.Set("ZQCODE", CValue::Text(code));
    d.Set("ZQSETCODE", CValue::Text(setcode));
    return d;
}

void PagesTest::SetUp() {
    (void)g_pEnvironment;
    QimUtil::SetSkinScheme(0);
    PageLog().clear();
    // Each case starts from the shell's classes alone, then the test pages.
    QimPageClassTable::Shared().ResetForTests();
    RegisterStandIns();
}

void PagesTest::RegisterStandIns() {
    // The combined chart page stands in for the stock library's, which the
    // shell would otherwise enter first (a real class is never replaced).
    RegisterTestClass<TestChartPage>("QimFxZstViewController", {});
    // The trade query library's page likewise.
    RegisterTestClass<TestQueryPage>("QimQueryController", {});
    // The new shell is built before the assignment destroys the former one. A caller that must not
    // have both at once resets shell first.
    shell = std::make_unique<TestShell>();
    RegisterTestClass<TestPage>("QimTestStockPage", {"QimZstViewController"});
    RegisterTestClass<TestPage>("QimTestPlainPage", {});
}

void PagesTest::TearDown() {
    tk::CView* pContent = window->ContentView();
    // Walks a copy, because taking a view out changes the content view's own list.
    for (const auto& p : std::vector<tk::TRef<tk::CView>>(pContent->Subviews()))
        p->RemoveFromSuperview();
    shell.reset();
    PageLog().clear();
}

// The items are pasted in as they stand, so they must be well-formed XML. Each call loads into a
// new object, so a case may call it again with other items. If the write fails, the assertion
// leaves only this method and the former configuration stays.
void PagesTest::Configure(const std::string& items) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><UI><Nav><Frame FirstItem=\"\">" +
        items + "</Frame></Nav></UI></Root>\n";
    ASSERT_TRUE(ScratchDir::Write(FrameConfigInfo::UIConfigPath(), text));
    shell->frame = std::make_unique<FrameConfigInfo>();
    shell->frame->loadxml();
}

// Null comes back in two cases: an item ID missing from the configuration, which also fails the
// test, and an item for which the factory makes no page, which does not.
tk::TRef<QimMacBaseViewController> PagesTest::Make(const std::string& itemID) {
    QimItemRef pItem = shell->frame->GetFrameItem(itemID);
    EXPECT_TRUE(pItem) << itemID;
    if (!pItem) return nullptr;
    tk::TRef<tk::CViewController> pPage = shell->CreatePage(qimitem::ToValue(*pItem), CValue());
    return tk::TRef<QimMacBaseViewController>(dynamic_cast<QimMacBaseViewController*>(pPage.get()));
}

tk::TRef<QimMacBaseViewController> PagesTest::Show(const std::string& itemID,
                                                   const tk::CRect& rect) {
    tk::TRef<QimMacBaseViewController> pPage = Make(itemID);
    if (!pPage) return nullptr;
    window->ContentView()->AddSubview(pPage->View());
    pPage->View()->SetFrame(rect);
    return pPage;
}

tk::CRect PagesTest::FromTop(const tk::CView* pView, const tk::CView* pAncestor) {
    tk::CRect r = pAncestor->ConvertRectFromView(pView->Bounds(), pView);
    // Turns a y counted from the bottom into one counted from the top: in an unflipped ancestor
    // 600 high, a view at y 100 with height 50 ends at 150 and gets y 450.
    if (!pAncestor->IsFlipped()) r.origin.y = pAncestor->Bounds().Height() - r.MaxY();
    return r;
}

// A page is compared before its own children are searched; the root itself is not compared. Of
// several pages with one title the first in this order is returned.
TestPage* PagesTest::Find(QimMacBaseViewController* pRoot, const std::string& title) {
    for (QimMacBaseViewController* p : ChildrenOf(pRoot)) {
        if (auto* pTest = dynamic_cast<TestPage*>(p); pTest && pTest->Title() == title)
            return pTest;
        if (TestPage* pFound = Find(p, title)) return pFound;
    }
    return nullptr;
}

void PagesTest::Advance(double fSeconds) {
    // The clock moves before the loop runs, so that timers due within the span can fire.
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}
