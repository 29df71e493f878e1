// The tab column: its buttons' places, tags, icons and titles, the scheme's
// colours, and what a click tells the delegate and the host table.
#include "ui/shell/QimMacTabBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/cairo/PngImage.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextField.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/shell/mainwin/MainWinFixture.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using Lines = std::vector<std::string>;

// The pixel width of the icon a button shows; 0 for none.
int IconPixels(const QimMacTabBarItem& item) {
    // The null check lets a button without an icon give 0, which no drawn icon can have as its
    // width.
    const tk::TRef<tk::CImage>& image = item.itemImageView()->Image();
    return image ? image->PixelWidth() : 0;
}

// The pixels of the icon a button shows; empty for none.
std::vector<uint32_t> Pixels(const tk::CImage* pImage) {
    if (pImage == nullptr) return {};
    // The pixels are copied, width × height values of 32 bits each. A list taken before a
    // selection or a skin change therefore still holds the old picture when the button shows
    // another.
    return std::vector<uint32_t>(pImage->Pixels(),
                                 pImage->Pixels() + pImage->PixelWidth() * pImage->PixelHeight());
}
std::vector<uint32_t> IconOf(const QimMacTabBarItem& item) {
    return Pixels(item.itemImageView()->Image().get());
}

// The shipped file of a tab icon in a skin, as the build rendered it.
std::vector<uint32_t> ShippedIcon(const std::string& skin, const std::string& name) {
    // The expected picture is read straight from the skin's folder, past the scheme lookup of the
    // column, so a button that shows the icon of the wrong skin is found out.
    return Pixels(tk::LoadPngImage(QimUtil::GetHomePath() + "skin/" + skin +
                                   "/QimController_Resource/" + name + "@2x.png")
                      .get());
}

// The interface configuration the program ships.
std::string ShippedUIConfig() {
    return ScratchDir::Read(QimUtil::GetHomePath() + "syscfg/UIConfig.xml");
}

// The bar makes one of two calls for a click, depending on whether the tab was selected before.
// Both go into one list, so their order can be checked as well.
class RecordingDelegate : public QimMacTabBarDelegate {
public:
    void OnTabChanged(QimMacTabBar*, uint64_t nIndex) override {
        log.push_back("changed " + std::to_string(nIndex));
    }
    void OnTabTouchSelectTabAtIndex(QimMacTabBar*, uint64_t nIndex) override {
        log.push_back("again " + std::to_string(nIndex));
    }
    Lines log;
};

using TabColumn = MainWinTest;

TEST_F(TabColumn, ButtonsStackFromTheTopWithIconsByState) {
    // The six kinds and an item without icon, whose subtitle never shows.
    shell.Configure(UIConfigWith(SixKinds() + "<Item ID=\"WEB\" Template=\"Custom\" Title=\"网页\" "
                                              "subTitle=\"副题\"/>"));
    Main().ShowWindow();
    QimMacTabBar* pBar = Main().tabbar();
    ASSERT_EQ(pBar->items().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QimMacTabBarItem& item = *pBar->items()[i];
        EXPECT_EQ(item.Superview(), pBar);
        // The places count down from the top of the column: button 0 starts at y = 0, button 2 at
        // 140 and button 6 at 420.
        EXPECT_EQ(item.Frame(), tk::CRect(0, 70.0 * i, 70, 70));
        // The tags start at 1000, so the seven buttons have 1000 to 1006, and looking up a tag in
        // the bar must lead back to the same button.
        EXPECT_EQ(item.Tag(), 1000 + static_cast<int>(i));
        EXPECT_EQ(pBar->ViewWithTag(1000 + static_cast<int>(i)), &item);
        EXPECT_EQ(item.selected(), i == 0);
        if (i < 6) {
            EXPECT_EQ(item.itemImageName(), "tab" + std::to_string(i));
            // The icon is 25 wide and centred in the 70 of the button: (70 − 25) / 2 = 22.5.
            EXPECT_EQ(item.itemImageView()->Frame(), tk::CRect(22.5, 10, 25, 25));
            // With an icon the title is not shown at all: the label exists, but its frame and its
            // text are empty.
            EXPECT_TRUE(item.itemTitleLabel()->Frame().IsEmpty());
            EXPECT_EQ(item.itemTitleLabel()->StringValue(), "");
            // N_p (26 pixels) when selected, N (24) otherwise.
            EXPECT_EQ(IconPixels(item), i == 0 ? 26 : 24);
        } else {
            EXPECT_EQ(item.itemTitleLabel()->Frame(), tk::CRect(0, 10, 70, 40));
            EXPECT_EQ(item.itemTitleLabel()->StringValue(), "网页");
            // The subtitle is kept on the item although the label shows only the title.
            EXPECT_EQ(item.itemSubTitle(), "副题");
            EXPECT_TRUE(item.itemImageView()->Frame().IsEmpty());
            EXPECT_EQ(IconPixels(item), 0);
            EXPECT_EQ(item.itemTitleLabel()->TextColor(),
                      QimColorSet::sharedInstance().GetColor("BOTTOMBAR", "BtnTxtColor"));
        }
    }
    EXPECT_EQ(pBar->items()[5]->itemSubTitle(), "ZXG");

    // A click moves the selected look.
    ClickTab(1);
    EXPECT_EQ(pBar->selecteIndex(), 1u);
    // Both ends of the change are checked: the button left goes back to its plain icon of 24
    // pixels, and the clicked one takes the selected form of 26.
    EXPECT_EQ(IconPixels(*pBar->items()[0]), 24);
    EXPECT_EQ(IconPixels(*pBar->items()[1]), 26);
    ClickTab(6);
    EXPECT_EQ(pBar->items()[6]->itemTitleLabel()->TextColor(),
              QimColorSet::sharedInstance().GetColor("BOTTOMBAR", "BtnTxtColor_Sel"));
    EXPECT_EQ(pBar->items()[6]->itemTitleLabel()->StringValue(), "网页");
}

TEST_F(TabColumn, SchemeChangeGivesEveryButtonTheNewColours) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // A tab other than the first is selected, so the colours must follow the real selection and
    // not the state the bar starts with.
    ClickTab(3);
    QimMacTabBar* pBar = Main().tabbar();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    struct Case {
        const char* pszName;
        // White comes first because the binary starts in black, so each round is a real change,
        // and the last one leaves the shared scheme as it was.
        uint64_t nScheme;
    } cases[] = {{"white", kWhiteScheme}, {"black", kBlackScheme}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The scheme is set before the bar is told, as the bar then reads the colours of the
        // current scheme.
        QimUtil::SetSkinScheme(c.nScheme);
        pBar->OnChangeScheme();
        for (size_t i = 0; i < pBar->items().size(); ++i) {
            const QimMacTabBarItem& item = *pBar->items()[i];
            const bool bSel = i == 3;
            // The scheme is named in the lookup, so the expected colour does not depend on which
            // scheme is current.
            EXPECT_EQ(item.bkgroundColor(),
                      colors.GetColor("BOTTOMBAR", "BtnbackColor", c.nScheme));
            EXPECT_EQ(item.bkgroundColorSel(),
                      colors.GetColor("BOTTOMBAR", "BtnbackColor_Sel", c.nScheme));
            EXPECT_EQ(item.itemTitleColor(),
                      colors.GetColor("BOTTOMBAR", "BtnTxtColor", c.nScheme));
            EXPECT_EQ(item.itemTitleColorSel(),
                      colors.GetColor("BOTTOMBAR", "BtnTxtColor_Sel", c.nScheme));
            // Each button stores both colours and paints one of them. The stored pair is the same
            // for all buttons; only the fourth uses the selected one.
            EXPECT_EQ(item.BackgroundColor(), bSel ? item.bkgroundColorSel() : item.bkgroundColor())
                << i;
        }
    }
    // If both schemes had the same colour, the loop could not notice a bar that kept its old one.
    EXPECT_NE(colors.GetColor("BOTTOMBAR", "BtnbackColor", kWhiteScheme),
              colors.GetColor("BOTTOMBAR", "BtnbackColor", kBlackScheme));
}

TEST_F(TabColumn, ClicksTellTheDelegateAndResetThePopupTime) {
    shell.Configure(UIConfigWith(SixKinds()));
    QimQuoteHosts hosts([] { return std::string(); }, [] { return platform::CValue(); });
    // The old table is remembered because the new one is a local object. It must be put back
    // before the case ends, or the shared pointer would outlive what it points to.
    QimQuoteHosts* pOld = QimQuoteHosts::SetShared(&hosts);
    HeadlessWindow window(tk::CRect(0, 0, 200, 500));
    // This bar stands in a window of its own, with its buttons made from the shell's items, so the
    // clicks reach the recording delegate and not the main window.
    auto pBar = tk::MakeRef<QimMacTabBar>(tk::CRect(0, 0, 70, 500), &shell);
    window->ContentView()->AddSubview(pBar.get());
    // The layout runs before the first click, because the click's position is worked out from the
    // button's frame.
    window->ContentView()->LayoutIfNeeded();
    RecordingDelegate delegate;
    pBar->setDelegate(&delegate);
    auto click = [&](size_t nIndex) {
        // The time is set to a value other than 0 before every click, so each one has to reset it
        // by itself, also a click on the tab already selected.
        hosts.m_lastPopsfTime = 12345;
        QimMacTabBarItem* pItem = pBar->items().at(nIndex).get();
        // Mouse events take positions in the window, so the point inside the button is converted
        // first; the null view stands for the window.
        const tk::CPoint pt = pItem->ConvertPointToView(tk::CPoint{35, 60}, nullptr);
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
        EXPECT_EQ(hosts.m_lastPopsfTime, 0) << nIndex;
    };
    // On the icon's place too: the button takes the click.
    click(0);
    click(2);
    click(2);
    click(4);
    // Tab 0 is selected from the start, so the first click counts as a repeat. Then 2 is new, 2 is
    // a repeat and 4 is new.
    EXPECT_EQ(delegate.log, (Lines{"again 0", "changed 2", "again 2", "changed 4"}));
    EXPECT_EQ(pBar->selecteIndex(), 4u);
    for (size_t i = 0; i < pBar->items().size(); ++i)
        EXPECT_EQ(pBar->items()[i]->selected(), i == 4) << i;
    // The selection from code, without a delegate: stored and shown only.
    pBar->setDelegate(nullptr);
    pBar->setSelecteIndex(1);
    EXPECT_TRUE(pBar->items()[1]->selected());
    EXPECT_EQ(delegate.log.size(), 4u);
    QimQuoteHosts::SetShared(pOld);
}

TEST_F(TabColumn, ShippedItemsShowTheirIconsAndTheSelectedFormOnTheSelectedTab) {
    shell.Configure(ShippedUIConfig());
    Main().ShowWindow();
    QimMacTabBar* pBar = Main().tabbar();
    ASSERT_EQ(pBar->items().size(), 8u);
    std::vector<std::vector<uint32_t>> shown;
    for (size_t i = 0; i < pBar->items().size(); ++i) {
        const QimMacTabBarItem& item = *pBar->items()[i];
        SCOPED_TRACE(item.itemImageName());
        const tk::TRef<tk::CImage>& image = item.itemImageView()->Image();
        ASSERT_TRUE(image);
        // The file has 50 × 50 pixels for a size of 25 × 25 points, two pixels for each point, so
        // the frame below is the same as for the small test icons.
        EXPECT_EQ(image->Size(), (tk::CSize{25, 25}));
        EXPECT_EQ(image->PixelWidth(), 50);
        EXPECT_EQ(item.itemImageView()->Frame(), tk::CRect(22.5, 10, 25, 25));
        EXPECT_TRUE(item.itemTitleLabel()->Frame().IsEmpty());
        EXPECT_EQ(item.itemTitleLabel()->StringValue(), "");
        // Only the first tab is selected after the start, so it alone must show the file with "_p"
        // in its name.
        const std::string name = item.itemImageName() + (i == 0 ? "_p" : "");
        EXPECT_EQ(IconOf(item), ShippedIcon("black", name));
        shown.push_back(IconOf(item));
    }
    // Eight different pictures.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_NE(shown[i], shown[j]) << i << j;

    // Selection swaps the plain and the selected form, and back.
    ClickTab(1);
    // The old picture must be gone from both buttons; the next check then names the file the
    // second one shows instead.
    EXPECT_NE(IconOf(*pBar->items()[0]), shown[0]);
    EXPECT_NE(IconOf(*pBar->items()[1]), shown[1]);
    EXPECT_EQ(IconOf(*pBar->items()[1]), ShippedIcon("black", "tab_gg_p"));
    ClickTab(0);
    EXPECT_EQ(IconOf(*pBar->items()[0]), shown[0]);
    EXPECT_EQ(IconOf(*pBar->items()[1]), shown[1]);
}

// "经典黑" is scheme 0, "圣洁白" scheme 1: each takes its skin's folder, and
// every icon of the column becomes that skin's.
TEST_F(TabColumn, SchemeCommandsGiveEveryIconTheOtherSkin) {
    shell.Configure(ShippedUIConfig());
    Main().ShowWindow();
    // The third tab is selected, so the expected "_p" form moves to index 2 and must stay there
    // through both skin changes.
    ClickTab(2);
    QimMacTabBar* pBar = Main().tabbar();
    struct Step {
        const char* pszCommand;
        // The commands are called through member pointers with a null menu item, the way a menu
        // would reach them but without building one.
        void (QimAppDelegate::*command)(tk::CMenuItem*);
        const char* pszFolder;
    };
    // White stands first because the column starts in black. The second step leads back and leaves
    // the shared scheme as it was found.
    const Step steps[] = {{"圣洁白", &QimAppDelegate::OnSysSet_Whiteface, "white"},
                          {"经典黑", &QimAppDelegate::OnSysSet_Blackface, "black"}};
    std::vector<std::vector<uint32_t>> before;
    for (const auto& pItem : pBar->items())
        before.push_back(IconOf(*pItem));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszCommand);
        (shell.*step.command)(nullptr);
        ASSERT_TRUE(QimUtil::GetSkinCfg(QimUtil::GetSkinScheme()));
        EXPECT_EQ(QimUtil::GetSkinCfg(QimUtil::GetSkinScheme())->folderName(), step.pszFolder);
        for (size_t i = 0; i < pBar->items().size(); ++i) {
            const QimMacTabBarItem& item = *pBar->items()[i];
            const std::string name = item.itemImageName() + (i == 2 ? "_p" : "");
            EXPECT_EQ(IconOf(item), ShippedIcon(step.pszFolder, name)) << name;
            EXPECT_NE(IconOf(item), before[i]) << name;
            // The pictures are renewed after each step, so the second compares black with white
            // and not with the black icons from the start.
            before[i] = IconOf(item);
        }
    }
}

// A missing image gives an empty 25 × 25 image view and still no title; so
// does a skin list naming a folder the home does not hold.
TEST_F(TabColumn, AMissingIconLeavesTheImageViewEmptyAndShowsNoTitle) {
    shell.Configure(
        UIConfigWith("<Item ID=\"HQCOMBO\" Template=\"Custom\" Title=\"行情\" Image=\"tab_none\"/>"
                     "<Item ID=\"GGCOMBO\" Template=\"Custom\" Title=\"个股\" Image=\"tab_gg\"/>"));
    // The list is saved when the object is made, before a round changes it. The destructor puts it
    // back on every way out of the case, also when an ASSERT leaves it early.
    struct RestoreSkins {
        std::vector<QimColorCfg> shipped = QimUtil::GetAllSkinCfg();
        ~RestoreSkins() { QimUtil::SetSkinCfg(shipped); }
    } restore;
    QimColorCfg missing;
    missing.setFolderName("missing");
    // The round with the shipped skins has to come first, since the other one replaces the shared
    // skin list.
    for (const bool bMissingFolder : {false, true}) {
        SCOPED_TRACE(bMissingFolder ? "a skin folder the home lacks" : "an image the skin lacks");
        if (bMissingFolder) {
            // The new list has a single entry, so scheme 0 now means the folder that does not
            // exist.
            QimUtil::SetSkinCfg({missing});
            QimUtil::SetSkinScheme(0);
        }
        // Each round makes a new bar after the skin list is set, so its icons are looked up under
        // that list from the beginning.
        auto pBar = tk::MakeRef<QimMacTabBar>(tk::CRect(0, 0, 70, 500), &shell);
        ASSERT_EQ(pBar->items().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const QimMacTabBarItem& item = *pBar->items()[i];
            // With the shipped skins only the first item lacks its image, as tab_gg exists.
            // Without the folder both icons are missing.
            const bool bEmpty = i == 0 || bMissingFolder;
            EXPECT_EQ(static_cast<bool>(item.itemImageView()->Image()), !bEmpty) << i;
            EXPECT_EQ(item.itemImageView()->Frame(), tk::CRect(22.5, 10, 25, 25)) << i;
            EXPECT_TRUE(item.itemTitleLabel()->Frame().IsEmpty()) << i;
            EXPECT_EQ(item.itemTitleLabel()->StringValue(), "") << i;
        }
    }
}

}  // namespace
