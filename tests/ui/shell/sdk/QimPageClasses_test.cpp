// The page class table: placeholders give way to real classes, real
// classes are never replaced, made pages know their class and chain.
#include "ui/shell/sdk/QimPageClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"

namespace {

using platform::CValue;

// A page that says which factory made it.
class MarkedPage : public QimMacBaseViewController {
public:
    // Passes the base what it needs from the init and keeps the mark for MadeBy to read back.
    MarkedPage(const QimPageInit& init, std::string mark)
        : QimMacBaseViewController(init.sdk, init.item, init.param), strMark(std::move(mark)) {}
    std::string strMark;
};

// The mark is captured by copy, because the table keeps the factory long after the argument is
// gone.
QimPageFactory Maker(const std::string& mark) {
    return [mark](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
        return tk::MakeRef<MarkedPage>(init, mark);
    };
}

class PageClasses : public ::testing::Test {
protected:
    // The mark of the page made for the name; "" for none.
    std::string MadeBy(const std::string& name) {
        tk::TRef<QimMacBaseViewController> page = table.Create(name, init);
        // No page gives "", while a page of some other class gives "?", so the two failures look
        // different in a message.
        if (!page) return "";
        // MarkedPage never sets a class name itself, so the name seen here has to come from the
        // table.
        EXPECT_EQ(page->ClassName(), name);
        auto* pMarked = dynamic_cast<MarkedPage*>(page.get());
        return pMarked ? pMarked->strMark : "?";
    }

    FakeMainLoop loop;
    FakeSdkDelegate sdk;
    // Holds the address of sdk, which is why sdk is declared above it.
    QimPageInit init{&sdk, CValue::Dictionary(), CValue(), std::nullopt};
    // A table of the fixture's own instead of the shared one, so each test starts with no classes
    // and needs no reset.
    QimPageClassTable table;
};

TEST_F(PageClasses, PlaceholdersGiveWayRealClassesStay) {
    enum EOp { kPlaceholder, kReal };
    struct Step {
        EOp nOp;
        const char* pszName;
        const char* pszMark;  // null: a null factory
        bool bEntered;
        const char* pszMadeBy;  // what Create then gives for the name
    };
    // One table goes through all the steps, so their order matters. For the tab class "empty"
    // enters, "empty2" is refused, "real" replaces the placeholder, and "real2" and "empty3" are
    // refused. Empty names and null factories are refused by both calls.
    const Step steps[] = {
        {kPlaceholder, "QimTabViewController", "empty", true, "empty"},
        {kPlaceholder, "QimTabViewController", "empty2", false, "empty"},
        {kReal, "QimTabViewController", "real", true, "real"},
        {kReal, "QimTabViewController", "real2", false, "real"},
        {kPlaceholder, "QimTabViewController", "empty3", false, "real"},
        {kReal, "QimZstViewController", "zst", true, "zst"},
        {kPlaceholder, "QimZstViewController", "empty", false, "zst"},
        {kReal, "", "nameless", false, ""},
        {kPlaceholder, "", "nameless", false, ""},
        {kReal, "QimF10ViewController", nullptr, false, ""},
        {kPlaceholder, "QimF10ViewController", nullptr, false, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.nOp == kReal ? "real " : "placeholder ") + s.pszName + " / " +
                     (s.pszMark ? s.pszMark : "null"));
        QimPageFactory f = s.pszMark ? Maker(s.pszMark) : QimPageFactory();
        const bool bEntered = s.nOp == kReal ? table.RegisterClass(s.pszName, {}, f)
                                             : table.RegisterPlaceholder(s.pszName, {}, f);
        EXPECT_EQ(bEntered, s.bEntered);
        // Checked after refusals too: a refused entry must leave the earlier factory in place, so
        // "empty2" still gives a page marked "empty".
        EXPECT_EQ(MadeBy(s.pszName), s.pszMadeBy);
    }
    // Replacing a placeholder must also clear its placeholder state, not just swap the factory.
    EXPECT_FALSE(table.IsPlaceholder("QimTabViewController"));
    // A refused null factory must not leave an empty entry behind under its name.
    EXPECT_FALSE(table.HasClass("QimF10ViewController"));
    EXPECT_EQ(MadeBy("QimUnknownController"), "");
}

TEST_F(PageClasses, FactoryAnsweringNoneGivesNone) {
    ASSERT_TRUE(table.RegisterClass("QimDgtlController", {}, [](const QimPageInit&) {
        return tk::TRef<QimMacBaseViewController>();
    }));
    // Having a class and getting a page are separate answers: the entry exists, yet Create passes
    // on the factory's null, and it must do so without touching the missing page.
    EXPECT_TRUE(table.HasClass("QimDgtlController"));
    EXPECT_EQ(table.Create("QimDgtlController", init), nullptr);
}

TEST_F(PageClasses, KindOfFollowsTheChainOfRealClassesAndPlaceholders) {
    ASSERT_TRUE(table.RegisterPlaceholder("QimTabViewController", {}, Maker("tab")));
    // The chain is given by names, and a base may itself be only a placeholder.
    ASSERT_TRUE(table.RegisterClass("MyTab", {"QimTabViewController"}, Maker("mytab")));
    ASSERT_TRUE(
        table.RegisterClass("MyInnerTab", {"MyTab", "QimTabViewController"}, Maker("inner")));
    // Entered so that the tab page's no for this name means a class outside its chain, not an
    // unknown name.
    ASSERT_TRUE(table.RegisterPlaceholder("QimFxtViewController", {}, Maker("fxt")));
    tk::TRef<QimMacBaseViewController> tab = table.Create("QimTabViewController", init);
    tk::TRef<QimMacBaseViewController> myTab = table.Create("MyTab", init);
    tk::TRef<QimMacBaseViewController> inner = table.Create("MyInnerTab", init);
    // Made without the table, so it has no chain entered for it; it still has to count as the base
    // page.
    tk::TRef<QimMacBaseViewController> plain =
        tk::MakeRef<QimMacBaseViewController>(&sdk, CValue(), CValue());
    struct Case {
        const QimMacBaseViewController* pPage;
        const char* pszPage;
        const char* pszClass;
        bool bKind;
    };
    // The cases hold plain pointers, which stay valid because the references above live to the end
    // of the test. No chain lists QimMacBaseViewController, yet the made pages must answer yes for
    // it. A null page is of no kind, not even the base.
    const Case cases[] = {
        {tab, "tab", "QimTabViewController", true},
        {tab, "tab", "QimMacBaseViewController", true},
        {tab, "tab", "MyTab", false},
        {tab, "tab", "QimFxtViewController", false},
        {myTab, "myTab", "MyTab", true},
        {myTab, "myTab", "QimTabViewController", true},
        {myTab, "myTab", "MyInnerTab", false},
        {inner, "inner", "MyTab", true},
        {inner, "inner", "QimTabViewController", true},
        {inner, "inner", "QimMacBaseViewController", true},
        {plain, "plain", "QimMacBaseViewController", true},
        {plain, "plain", "QimTabViewController", false},
        {nullptr, "null", "QimMacBaseViewController", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.IsKindOf(c.pPage, c.pszClass), c.bKind) << c.pszPage << " / " << c.pszClass;
    }
    // The bases come back nearest first, as they were registered, without the page's own name or
    // the base page.
    EXPECT_EQ(inner->BaseClassNames(), (std::vector<std::string>{"MyTab", "QimTabViewController"}));
}

TEST_F(PageClasses, PageKeepsWhatItWasMadeWith) {
    ASSERT_TRUE(table.RegisterClass("QimMmpViewController", {}, Maker("mmp")));
    CValue param = CValue::Dictionary();
    param.Set("PARAM0", CValue::Integer(5));
    // The init belongs to the fixture object, which is new for each test, so these changes reach
    // no other test.
    init.param = param;
    init.item.Set("itemID", CValue::Text("MMP"));
    tk::TRef<QimMacBaseViewController> page = table.Create("QimMmpViewController", init);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_sdkdelegate, &sdk);
    // The entry was set through init.item before the page was made, and the page must share that
    // container rather than hold an equal one.
    EXPECT_TRUE(page->GetItem().SameContainer(init.item));
    EXPECT_EQ(page->m_param, param);
}

}  // namespace
