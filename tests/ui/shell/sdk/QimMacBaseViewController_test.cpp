// The base page: what the initialiser keeps and sets, and keys the page's
// views leave reaching the shell's key handling.
#include "ui/shell/sdk/QimMacBaseViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/KeyCodes.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"

namespace {

using platform::CValue;

// The smallest item these tests need: a dictionary with nothing but its identifier.
CValue Item(const char* pszId) {
    CValue item = CValue::Dictionary();
    item.Set("itemID", CValue::Text(pszId));
    return item;
}

class BasePage : public ::testing::Test {
protected:
    FakeMainLoop loop;
    FakeSdkDelegate sdk;
};

TEST_F(BasePage, InitialiserKeepsItemCopiesParamAndClearsFlags) {
    const CValue item = Item("ZST");
    CValue param = CValue::Dictionary();
    param.Set("ZQCODE", CValue::Text("600000"));
    struct Case {
        const char* pszName;
        CValue param;
        bool bParam;
    };
    const Case cases[] = {{"no parameter", CValue(), false}, {"a parameter", param, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tk::TRef<QimMacBaseViewController> page =
            tk::MakeRef<QimMacBaseViewController>(&sdk, item, c.param);
        EXPECT_EQ(page->m_sdkdelegate, &sdk);
        EXPECT_TRUE(page->GetItem().SameContainer(item));
        // A null parameter must stay null and not become an empty dictionary.
        EXPECT_EQ(page->m_param.IsNull(), !c.bParam);
        if (c.bParam) {
            EXPECT_EQ(page->m_param, param);
            EXPECT_FALSE(page->m_param.SameContainer(param));  // its own copy
        }
        // The tick flag is the exception among the flags: it starts at 1, while those in the loop
        // below start false.
        EXPECT_EQ(page->m_ntickflag, 1);
        for (bool bFlag : {page->m_bchangeggflag, page->m_bgggnflag, page->m_bzhsortflag,
                           page->m_bselfzqdmflag, page->m_bdwkpflag, page->m_bdgtlflag,
                           page->m_bzstdbkflag, page->m_bzixunflag, page->m_bpopupflag}) {
            EXPECT_FALSE(bFlag);
        }
        EXPECT_EQ(page->vcdelegate, nullptr);
        EXPECT_EQ(page->parentvc(), nullptr);
        EXPECT_EQ(page->curcode, "");
        EXPECT_EQ(page->cursetcode, 0u);
        EXPECT_EQ(page->ClassName(), "QimMacBaseViewController");
    }
    // A change the caller makes afterwards does not reach the page.
    tk::TRef<QimMacBaseViewController> page =
        tk::MakeRef<QimMacBaseViewController>(&sdk, item, param);
    param.Set("ZQCODE", CValue::Text("000001"));
    EXPECT_EQ(page->m_param.Get("ZQCODE").AsText(), "600000");
}

// The child's link must not keep the parent alive. The local reference is the one the test holds,
// so leaving the inner block lets the parent go, and parentvc() must then answer null instead of a
// stale pointer.
TEST_F(BasePage, ParentIsForgottenWhenItGoes) {
    tk::TRef<QimMacBaseViewController> child =
        tk::MakeRef<QimMacBaseViewController>(&sdk, Item("MMP"), CValue());
    {
        tk::TRef<QimMacBaseViewController> parent =
            tk::MakeRef<QimMacBaseViewController>(&sdk, Item("TAB"), CValue());
        child->setParentvc(parent);
        EXPECT_EQ(child->parentvc().get(), parent.get());
    }
    EXPECT_EQ(child->parentvc(), nullptr);
}

TEST_F(BasePage, KeysTheViewsLeaveReachTheShellWithFlagZero) {
    tk::TRef<QimMacBaseViewController> page =
        tk::MakeRef<QimMacBaseViewController>(&sdk, Item("ZST"), CValue());
    tk::CEvent e;
    e.nType = tk::kEventKeyDown;
    e.nKeyCode = tk::kKeyF10;
    // Through the responder chain: the page is its view's next responder.
    page->View()->KeyDown(e);
    // The event is reused with another key, so the two records can be told apart and their order
    // checked.
    e.nKeyCode = tk::kKeyReturn;
    // Handed to the page directly this time; the result must be the same as by way of the view.
    page->keyDown(e);
    // Stops the test when the count is wrong, since the lines below index both records.
    ASSERT_EQ(sdk.keys.size(), 2u);
    EXPECT_EQ(sdk.keys[0].nKeyCode, tk::kKeyF10);
    EXPECT_EQ(sdk.keys[0].nFlag, 0);
    EXPECT_EQ(sdk.keys[1].nKeyCode, tk::kKeyReturn);
    EXPECT_EQ(sdk.keys[1].nFlag, 0);

    // Without a service object the key goes nowhere.
    tk::TRef<QimMacBaseViewController> orphan =
        tk::MakeRef<QimMacBaseViewController>(nullptr, Item("ZST"), CValue());
    // The event still holds the Return key. The page has a null service object, so the call must
    // return normally and the count must stay at the two keys recorded before.
    orphan->View()->KeyDown(e);
    EXPECT_EQ(sdk.keys.size(), 2u);
}

}  // namespace
