// The set-up of the page containers' tests: one scratch home for the binary
// with the shipped home folder (skins, colour and size tables), the skin
// list stored and the quote hub made once. Per case a shell (the real page
// factory and class table) whose interface configuration is a UIConfig.xml
// the case writes into the home, test pages registered in the class table
// that record what they are asked, the headless backend with a fake clock
// and the fake text measurer, and a window to show pages in.
//
// Test pages by item ID (Template "Custom"): "TSTOCK" a stock page (it
// derives from a stock page class), "TPLAIN" a plain page, "TNONE" a name
// whose class does not exist (the factory makes no page), "ComboJY_Query"
// a trading query page, "ComboJY_Sell2" and "ComboJY_Sell3" plain pages;
// the combined chart page class is a test page as well.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

// What the test pages were asked, in order: "<title> make",
// "<title> init <code>/<setcode>/<target>", "<title> push <type> <direction>",
// "<title> scheme", "<title> refresh", "<title> appear", "<title> disappear".
std::vector<std::string>& PageLog();
// The entries of the log that start with the title and a blank.
std::vector<std::string> LogOf(const std::string& title);

// A page that records what it is asked.
class TestPage : public QimMacBaseViewController {
public:
    explicit TestPage(const QimPageInit& init);
    std::string Title() const;
    // Raises a message as a page does: to its message parent.
    void Raise(const platform::CValue& msg);

    void InitWithGGInfos(const platform::CValue& arr) override;
    void OnPushVC(const platform::CValue& msg) override;
    void changeScheme() override;
    void RefreshView() override;
    // The first security of the last InitWithGGInfos.
    platform::CValue m_lastInit;

protected:
    void ViewDidAppear() override;
    void ViewDidDisappear() override;
};

class TestChartPage : public TestPage, public IQimFxZstPage {
public:
    using TestPage::TestPage;
    void HideFtflag(bool bHide) override;
    void setM_btitleflag(bool bFlag) override;
    void SetTitleMode(int32_t nMode) override;
};

class TestQueryPage : public TestPage, public IQimTradeListPage {
public:
    explicit TestQueryPage(const QimPageInit& init);
    tk::CView* GetQueryView() override { return m_pQuery; }
    void RefreshView() override {}
    void RefreshView2() override {}
    tk::TRef<tk::CView> m_pQuery;
};

// The shell with its interface configuration read from the home's
// UIConfig.xml.
class TestShell : public QimAppDelegate {
public:
    TestShell();
    FrameConfigInfo* fci() override { return frame.get(); }
    std::unique_ptr<FrameConfigInfo> frame = std::make_unique<FrameConfigInfo>();
};

// A message {"MSGTYPE": type, "PARAM0": param}.
platform::CValue Message(const std::string& type, const platform::CValue& param = {});
// A security dictionary with "ZQCODE" and "ZQSETCODE" (text).
platform::CValue Stock(const std::string& code, const std::string& setcode);

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The chart stand-in, a new shell and the test pages (after the table
    // was emptied).
    void RegisterStandIns();
    // Writes UIConfig.xml with the items in its frame and loads it.
    void Configure(const std::string& items);
    // The page the factory makes for the frame item (searched among all
    // items) of the configuration.
    tk::TRef<QimMacBaseViewController> Make(const std::string& itemID);
    // Makes the page and shows its view in the window, its frame rect.
    tk::TRef<QimMacBaseViewController> Show(const std::string& itemID, const tk::CRect& rect);
    // The view's rectangle measured from the top left of the ancestor.
    static tk::CRect FromTop(const tk::CView* pView, const tk::CView* pAncestor);
    // The first test page of the title below the page (depth first).
    static TestPage* Find(QimMacBaseViewController* pRoot, const std::string& title);
    void Advance(double fSeconds);

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 800, 600)};
    std::unique_ptr<TestShell> shell;
};
