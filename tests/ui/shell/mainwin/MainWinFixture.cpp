/*
 * Gives the main window tests one scratch home and one quote hub for the whole binary, then a
 * fresh screen, skin scheme and page log for each case. Page classes are registered with one
 * factory whose pages write the calls they get to a process-wide log, so a case can check what the
 * frame asked of which page. Cases build their frame from XML text, press tabs with mouse events
 * on a headless window and move time on a fake clock.
 */
#include "tests/ui/shell/mainwin/MainWinFixture.h"

#include <filesystem>
#include <utility>

#include "platform/SharedObjects.h"
#include "platform/ui/cairo/PngImage.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

namespace {

// The classes the frame items' page types name (QimMacCore_Init).
const char* const kMasterClasses[] = {"QimHqComboController", "QimGgComboController",
                                      "QimZxComboController", "QimJyComboController",
                                      "QimTabViewController"};

// The folder is the path up to its last slash, so path must hold one. A failed assertion leaves
// only this helper; the caller goes on to its next icon.
void WriteIcon(const std::string& path, int nSize) {
    QimUtil::CreatePath(path.substr(0, path.rfind('/')));
    tk::TRef<tk::CImage> image = tk::MakeRef<tk::CImage>(nSize, nSize);
    ASSERT_TRUE(tk::WritePngImage(*image, path)) << path;
}

// One scratch home for the binary: the hub, made once, stays on it.
class MainWinEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();

        // The skin list before the colour table, which reads it once.
        FrameConfigInfo shipped;
        shipped.initialize();
        // The list is dereferenced just below, so a missing one has to end SetUp here.
        ASSERT_TRUE(shipped.skinCfgArray() && shipped.skinCfgArray()->size() == 2);
        QimUtil::SetSkinCfg(*shipped.skinCfgArray());
        QimUtil::SetSkinScheme(kBlackScheme);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pOwner = std::make_unique<QimAppDelegate>(QimAppDelegateConfig{});
        QimCore::sharedInstanceios(m_pOwner.get())
            ->ChangeScheme(static_cast<int32_t>(kBlackScheme));
        // Called for its effect alone: the table is made now, with the list and the black scheme
        // already set.
        QimColorSet::sharedInstance();

        // Icons "tab<i>" (24 pixels) and their selected forms (26 pixels).
        for (const char* pszSkin : {"white", "black"}) {
            // Seven icons in two forms for two skins make 28 files. The differing sizes let a case
            // tell a selected icon from a plain one.
            for (int i = 0; i < 7; ++i) {
                const std::string stem = QimUtil::GetHomePath() + "skin/" + pszSkin +
                                         "/QimController_Resource/tab" + std::to_string(i);
                WriteIcon(stem + ".png", 24);
                WriteIcon(stem + "_p.png", 26);
            }
        }
        for (const char* pszClass : kMasterClasses) {
            // All the names share one factory, so the log tells pages apart by item ID, not by
            // class.
            QimPageClassTable::Shared().RegisterClass(
                pszClass, {}, [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                    return tk::MakeRef<TestMasterPage>(init);
                });
        }
    }
    void TearDown() override {
        QimWindowRunner::ResetSharedInstances();
        // The hub goes with its service object, before the home.
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

private:
    // Declared in the order they are made, so destruction, which runs backwards, agrees with the
    // order in TearDown.
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<QimAppDelegate> m_pOwner;  // the hub's service object
};

// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it.
const ::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new MainWinEnvironment);

}  // namespace

std::vector<std::string>& PageLog() {
    // Made on first use, so it does not depend on the order of static initialisation across files.
    static std::vector<std::string> s_log;
    return s_log;
}

TestMasterPage::TestMasterPage(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {
    PageLog().push_back("make " + ItemID());
}

std::string TestMasterPage::ItemID() const {
    return m_item.Get("itemID").AsText();
}

// The whole dictionary is kept for fields the log leaves out. Code 600000, set code 1 and target 0
// on item HQCOMBO log "OnSwitchGg HQCOMBO 600000/1/0".
void TestMasterPage::OnSwitchGg(const platform::CValue& dict) {
    lastStock = dict;
    PageLog().push_back("OnSwitchGg " + ItemID() + " " + dict.Get("ZQCODE").AsText() + "/" +
                        std::to_string(dict.Get("ZQSETCODE").AsInteger()) + "/" +
                        std::to_string(dict.Get("TARGET").AsInteger()));
}

void TestMasterPage::SwithViewWithZoneID(const std::string& zone) {
    PageLog().push_back("SwithViewWithZoneID " + ItemID() + " " + zone);
}

void TestMasterPage::SWitchGg_F10() {
    PageLog().push_back("SWitchGg_F10 " + ItemID());
}

void TestMasterPage::UpdateGgTitlex() {
    PageLog().push_back("UpdateGgTitlex " + ItemID());
}

void TestMasterPage::changeScheme() {
    PageLog().push_back("changeScheme " + ItemID());
}

TestShell::TestShell() : QimAppDelegate(QimAppDelegateConfig{}) {
    QimMacCore::QimMacCore_Init(this, platform::CValue());
}

void TestShell::Configure(const std::string& uiConfigXml) {
    frame.LoadXmlText(uiConfigXml);
}

// The items are pasted in unescaped, so they must already be well-formed XML, as those of SixKinds
// are.
std::string UIConfigWith(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><UI><Nav><Frame FirstItem=\"\">" +
           items + "</Frame></Nav></UI></Root>\n";
}

std::string SixKinds() {
    return "<Item ID=\"HQCOMBO\" Template=\"Custom\" Title=\"行情\" Image=\"tab0\"/>"
           "<Item ID=\"GGCOMBO\" Template=\"Custom\" Title=\"个股\" Image=\"tab1\"/>"
           "<Item ID=\"ZXCOMBO\" Template=\"Custom\" Title=\"资讯\" Image=\"tab2\"/>"
           "<Item ID=\"PTJYCOMBO\" Template=\"Custom\" Title=\"交易\" Image=\"tab3\"/>"
           "<Item ID=\"XYJYCOMBO\" Template=\"Custom\" Title=\"信用\" Image=\"tab4\"/>"
           "<Item ID=\"TAB\" Template=\"Custom\" Title=\"自选\" subTitle=\"ZXG\" Image=\"tab5\"/>";
}

void MainWinTest::SetUp() {
    (void)g_pEnvironment;
    // A fixed screen keeps window geometry the same on every machine.
    headless.Backend().SetScreenFrame(tk::CRect(0, 0, 1440, 900));
    QimUtil::SetSkinScheme(kBlackScheme);
    PageLog().clear();
}

void MainWinTest::TearDown() {
    // The runners' windows were made under this case's backend.
    QimWindowRunner::ResetSharedInstances();
    // Cleared after the reset, so that lines written while the windows go are dropped too.
    PageLog().clear();
}

// Presses and releases at the button's centre, converted out of its own coordinates: bounds of 80
// by 50 at the origin give (40, 25) before conversion. An index past the last tab throws from
// at().
void MainWinTest::ClickTab(size_t nIndex) {
    QimMacTabBarItem* pButton = Main().tabbar()->items().at(nIndex).get();
    const tk::CRect b = pButton->Bounds();
    const tk::CPoint pt = pButton->ConvertPointToView(tk::CPoint{b.MidX(), b.MidY()}, nullptr);
    tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(Main().window());
    ASSERT_NE(pHost, nullptr);
    pHost->MouseDown(pt);
    pHost->MouseUp(pt);
}

// The clock moves first, in a single leap, so work falling due within fSeconds is already due when
// the loop runs.
void MainWinTest::Advance(double fSeconds) {
    loop.Clock().Advance(fSeconds);
    loop.Loop().RunPending();
}
