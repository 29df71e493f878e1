// The set-up of the main window's tests: one scratch home for the binary
// with the shipped home folder (skins, colour and size tables), the quote
// hub made once on it (the bars' colour table), skin icons written with the
// cairo context, and test master pages registered in the page class table
// under the classes the frame items' page types name. Per case a shell whose
// interface configuration is a UIConfig.xml the case writes, on the
// headless backend (screen 1440 × 900) with a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppMainWindowController.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/shell/sdk/QimPageClasses.h"

// What the test pages were asked, in order, e.g. "make GGCOMBO",
// "OnSwitchGg GGCOMBO 600000/1/0", "UpdateGgTitlex HQCOMBO".
std::vector<std::string>& PageLog();

// A master page that records what it is asked.
class TestMasterPage : public QimMacBaseViewController, public IQimMasterPage {
public:
    explicit TestMasterPage(const QimPageInit& init);
    std::string ItemID() const;
    void OnSwitchGg(const platform::CValue& dict) override;
    void SwithViewWithZoneID(const std::string& zone) override;
    void SWitchGg_F10() override;
    void UpdateGgTitlex() override;
    void changeScheme() override;
    platform::CValue lastStock;  // the last OnSwitchGg dictionary
};

// The shell with its interface configuration from a text of UIConfig.xml.
class TestShell : public QimAppDelegate {
public:
    TestShell();
    FrameConfigInfo* fci() override { return &frame; }
    // Loads the frame items of the configuration text.
    void Configure(const std::string& uiConfigXml);
    FrameConfigInfo frame;
};

// A UIConfig.xml text with the given Item elements in its Frame.
std::string UIConfigWith(const std::string& items);
// The six kinds of frame item, in the order HQCOMBO, GGCOMBO, ZXCOMBO,
// PTJYCOMBO, XYJYCOMBO, TAB (own stocks), each with an icon "tab<i>".
std::string SixKinds();

// The skin list's scheme numbers of the shipped skins.
inline constexpr uint64_t kBlackScheme = 0;
inline constexpr uint64_t kWhiteScheme = 1;

class MainWinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller of the shell, as the shell makes it.
    QimAppMainWindowController& Main() { return *shell.appMainWindowController(); }
    // Clicks the tab's button in the main window (press and release).
    void ClickTab(size_t nIndex);
    // Runs the main loop's work due within fSeconds of the fake clock.
    void Advance(double fSeconds);

    FakeMainLoop loop;
    HeadlessScope headless;
    TestShell shell;
};
