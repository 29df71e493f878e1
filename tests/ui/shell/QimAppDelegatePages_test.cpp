// The page-type registry, the page factory over items, the stock-page test
// and the routing of page messages through small test containers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "ui/config/QimItemInfo.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

// Goes through QimItemInfo and its own conversion, so the tests use the same item keys as the
// program and do not spell them out.
CValue Item(const std::string& templateName, const std::string& type, const std::string& itemID,
            const std::string& runTag = "") {
    QimItemInfo info;
    info.setTemplateName(templateName);
    info.setType(type);
    info.setItemID(itemID);
    info.setRunTag(runTag);
    return qimitem::ToValue(info);
}

// Gives null both for no page and for a page of another base. The pointer holds no reference, so
// the TRef it came from must stay alive.
QimMacBaseViewController* AsPage(const tk::TRef<tk::CViewController>& p) {
    return dynamic_cast<QimMacBaseViewController*>(p.get());
}

class PagesTest : public ::testing::Test {
protected:
    // The class table is shared by the whole process and would keep the classes of an earlier
    // test, so it is emptied before the two module entries fill it. The names are registered with
    // m_delegate, which is new for each test.
    void SetUp() override {
        // Each test starts from the empty pages alone.
        QimPageClassTable::Shared().ResetForTests();
        QimMacCore::QimMacCore_Init(&m_delegate, CValue());
        QimMacGG::QimMacGG_Init(&m_delegate, CValue());
    }

    // Must stay declared before m_delegate, whose initializer takes the folder's path. Members are
    // destroyed in reverse order, so the folder also outlives the delegate.
    ScratchDir m_folder;
    QimAppDelegate m_delegate{QimAppDelegateConfig{{"1.0.0", 1, ""}, m_folder.Path(), "", {}}};
};

TEST_F(PagesTest, RegistryKeepsTheFirstNameAndRefusesEmptyOnes) {
    // The first registration stays: the refusal is reported by false and the lookup on the next
    // line still finds the first class.
    EXPECT_FALSE(m_delegate.QimRegisterViewControllor("ZXG", "QimOtherController", CValue()));
    EXPECT_EQ(m_delegate.GetQimRegisterViewControllorClassName("ZXG"), "QimZXGViewController");
    EXPECT_FALSE(m_delegate.QimRegisterViewControllor("", "QimZXGViewController", CValue()));
    // A refused name must leave no trace, so its lookup gives nothing and not an empty class name.
    EXPECT_FALSE(m_delegate.QimRegisterViewControllor("NEWNAME", "", CValue()));
    EXPECT_EQ(m_delegate.GetQimRegisterViewControllorClassName("NEWNAME"), std::nullopt);
    EXPECT_EQ(m_delegate.GetQimRegisterViewControllorClassName(""), std::nullopt);
    // Running a module entry again changes nothing.
    QimMacCore::QimMacCore_Init(&m_delegate, CValue());
    EXPECT_EQ(m_delegate.GetQimRegisterViewControllorClassName("HQ"), "QimMGViewController");
}

// Every rule of the factory, and through "Custom" every name of both module
// tables with its class.
TEST_F(PagesTest, FactoryMakesThePageOfEachItem) {
    // The registry takes a class name without asking whether such a class exists. That allows the
    // two old names, which the factory itself translates, and also "GONE", which is found in the
    // registry and then fails for want of a class.
    ASSERT_TRUE(m_delegate.QimRegisterViewControllor("OLDFSFX", "FSFX", CValue()));
    ASSERT_TRUE(m_delegate.QimRegisterViewControllor("OLDF10", "F10", CValue()));
    ASSERT_TRUE(m_delegate.QimRegisterViewControllor("GONE", "QimNoSuchController", CValue()));
    struct Row {
        CValue item;
        const char* pszClass;  // nullptr: no page
        bool bParamKept = false;
        // Left unset, this field and the next mean that the row makes no claim, not that the page
        // lacks the property.
        std::optional<int32_t> ggmode = std::nullopt;
        std::optional<bool> horiflag = std::nullopt;
    };
    const char* kNoPage = nullptr;
    // The order of the rules shows where two of them could apply. Type HQMG wins over template
    // "Tab", but "Tab" wins over type "Observe". A known type without a page ends the search:
    // GGRELATIONBLOCK gives nothing instead of falling back to the tab. The item id counts only
    // under "Custom", so type F10 with id F10 gives no page. The mode is the number before the
    // first ";" of the runTag, "3;7" giving 3, and 1 when the runTag is empty.
    const std::vector<Row> rows = {
        // "Custom": the class registered for the item id, with the parameter.
        {Item("Custom", "", "ZXG"), "QimZXGViewController", true},
        {Item("Custom", "", "HQ"), "QimMGViewController", true},
        {Item("Custom", "", "HQ_DWKP"), "QimMGViewController", true},
        {Item("Custom", "", "WEB"), "QimWebViewController", true},
        {Item("Custom", "", "JYWEB"), "QimWebViewController", true},
        {Item("Custom", "", "TAB"), "QimTabViewController", true},
        {Item("Custom", "", "ViewLayout"), "QimViewLayoutViewController", true},
        {Item("Custom", "", "VScroll"), "QimScrollViewController", true},
        {Item("Custom", "", "ZXGCOMBO"), "QimZxgComboController", true},
        {Item("Custom", "", "GGCOMBO"), "QimGgComboController", true},
        {Item("Custom", "", "GGCOMBO_DWKP"), "QimGgComboController", true},
        {Item("Custom", "", "HQCOMBO"), "QimHqComboController", true},
        {Item("Custom", "", "ZXCOMBO"), "QimZxComboController", true},
        {Item("Custom", "", "PTJYCOMBO"), "QimJyComboController", true},
        {Item("Custom", "", "XYJYCOMBO"), "QimJyComboController", true},
        {Item("Custom", "", "GGTJYCOMBO"), "QimJyComboController", true},
        {Item("Custom", "", "QJKPCOMBO"), "QimQjkpComboController", true},
        {Item("Custom", "", "HQGG"), "QimGGViewController", true},
        {Item("Custom", "", "ZST"), "QimZstViewController", true},
        {Item("Custom", "", "FXTHERI"), "QimFxtViewController", true},
        {Item("Custom", "", "FXTZH"), "QimFxtZhViewController", true},
        {Item("Custom", "", "MMP"), "QimMmpViewController", true},
        {Item("Custom", "", "TICK"), "QimTickViewController", true},
        {Item("Custom", "", "SSXS"), "QimBaseInfoViewController", true},
        {Item("Custom", "", "FSFX"), "QimFxZstViewController", true},
        {Item("Custom", "", "FSFX2"), "QimFxZstViewController", true},
        {Item("Custom", "", "F10"), "QimF10ViewController", true},
        {Item("Custom", "", "DGTLCOMBO"), "QimDgtlController", true},
        // The stock information composite with the mode of its runTag.
        {Item("Custom", "", "GGINFOCOMBO", "3;7"), "QimGgInfoComboController", true, 3},
        {Item("Custom", "", "GGINFOCOMBO", "12"), "QimGgInfoComboController", true, 12},
        {Item("Custom", "", "GGINFOCOMBO", ""), "QimGgInfoComboController", true, 1},
        // Registered class names without a class: the two old names only.
        {Item("Custom", "", "OLDFSFX"), "QimFxZstViewController"},
        {Item("Custom", "", "OLDF10"), "QimF10ViewController"},
        {Item("Custom", "", "GONE"), kNoPage},
        {Item("Custom", "", "NOTREGISTERED"), kNoPage},
        // Types, without the parameter; web types first.
        {Item("", "NetURL", "x"), "QimWebViewController", false, std::nullopt, true},
        {Item("", "SafariURL", "x"), "QimWebViewController", false, std::nullopt, false},
        {Item("", "JyURL", "x"), "QimWebViewController", false, std::nullopt, false},
        {Item("", "LocalURL", "x"), "QimWebViewController"},
        {Item("", "LocalURL3", "x"), "QimWebViewController"},
        {Item("", "HQGG", "x"), "QimGGViewController"},
        {Item("Tab", "HQMG", "x"), "QimMGViewController"},
        {Item("", "ZXG", "x"), "QimZXGViewController"},
        {Item("", "FXT", "x"), "QimFxtViewController"},
        {Item("", "FXTZH", "x"), "QimFxtZhViewController"},
        {Item("", "ZST", "x"), "QimZstViewController"},
        {Item("", "FSFX", "x"), "QimFxZstViewController"},
        {Item("", "TICK", "x"), "QimTickViewController"},
        {Item("", "MMP", "x"), "QimMmpViewController"},
        {Item("", "GGBASEINFO", "x"), "QimBaseInfoViewController"},
        {Item("", "F10", "F10"), kNoPage},
        {Item("Tab", "GGRELATIONBLOCK", "x"), kNoPage},
        // Templates, then "Observe".
        {Item("ViewLayout", "", "x"), "QimViewLayoutViewController"},
        {Item("Tab", "", "x"), "QimTabViewController"},
        {Item("VScroll", "", "x"), "QimScrollViewController"},
        {Item("Tab", "Observe", "x"), "QimTabViewController"},
        {Item("", "Observe", "x"), "QimObserveViewController"},
        {Item("Grid", "Nothing", "x"), kNoPage},
        {CValue(), kNoPage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qimitem::Text(row.item, qimitem::kTemplateName) + "/" +
                     qimitem::Text(row.item, qimitem::kType) + "/" +
                     qimitem::Text(row.item, qimitem::kItemID));
        // Every row gets a new dictionary, so nothing a page does to its parameter can reach the
        // next row.
        CValue param = CValue::Dictionary();
        param.Set("KEY", CValue::Text("value"));
        tk::TRef<tk::CViewController> pPage = m_delegate.CreatePage(row.item, param);
        if (row.pszClass == nullptr) {
            EXPECT_EQ(pPage, nullptr);
            // The checks below need a page, so a row that expects none ends here.
            continue;
        }
        QimMacBaseViewController* pBase = AsPage(pPage);
        ASSERT_NE(pBase, nullptr);
        EXPECT_EQ(pBase->ClassName(), row.pszClass);
        // The caller holds the only reference.
        EXPECT_EQ(pPage->RefCount(), 1);
        EXPECT_EQ(pBase->m_sdkdelegate, &m_delegate);
        // The page may share the item or hold an equal copy; either is accepted.
        EXPECT_TRUE(pBase->GetItem().SameContainer(row.item) || pBase->GetItem() == row.item);
        if (row.bParamKept) {
            EXPECT_EQ(pBase->GetParam().Get("KEY").AsText(), "value");
        } else {
            // A page made by type or template must have a null parameter, not an empty dictionary.
            // The rows of the two old class names expect the same although they come in through
            // "Custom".
            EXPECT_TRUE(pBase->GetParam().IsNull());
        }
        // The cast is tried on every page, but the result is looked at only where the row names a
        // mode. It is null for a page without that interface.
        auto* pCombo = dynamic_cast<IQimGgInfoComboPage*>(pBase);
        if (row.ggmode) {
            ASSERT_NE(pCombo, nullptr);
            EXPECT_EQ(pCombo->GetGgMode(), *row.ggmode);
        }
        if (row.horiflag) {
            auto* pWeb = dynamic_cast<IQimWebPage*>(pBase);
            ASSERT_NE(pWeb, nullptr);
            EXPECT_EQ(pWeb->m_bhoriflag(), *row.horiflag);
        }
    }
}

// A page class of the program registered after launch takes the empty page's
// place; it is then never replaced, and the stock-page test follows the
// class chain.
TEST_F(PagesTest, RealClassesReplaceEmptyPagesAndStockPagesFollowTheChain) {
    QimPageClassTable& classes = QimPageClassTable::Shared();
    // From the empty pages alone, before the modules register theirs.
    classes.ResetForTests();
    RegisterEmptyPageClasses();
    // Empty and real page carry the same class name, so only a C++ type of its own lets the test
    // tell which of the two the factory made.
    struct CFxtPage : QimMacBaseViewController {
        explicit CFxtPage(const QimPageInit& init)
            : QimMacBaseViewController(init.sdk, init.item, init.param) {}
    };
    // The return type is written out because MakeRef gives a reference to CFxtPage, while the
    // class table wants one to the base page.
    auto makeFxt = [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
        return tk::MakeRef<CFxtPage>(init);
    };
    ASSERT_TRUE(classes.IsPlaceholder("QimFxtViewController"));
    // The first call replaces the empty page and is accepted; the same call again is refused,
    // because the name now belongs to a real class.
    EXPECT_TRUE(classes.RegisterClass("QimFxtViewController", {}, makeFxt));
    EXPECT_FALSE(classes.RegisterClass("QimFxtViewController", {}, makeFxt));
    // Both the empty pages and the module entry are registered again after the real class. Neither
    // may put its own page back in its place.
    RegisterEmptyPageClasses();
    QimMacGG::QimMacGG_Init(&m_delegate, CValue());
    EXPECT_FALSE(classes.IsPlaceholder("QimFxtViewController"));
    // A subclass of a stock page.
    EXPECT_TRUE(
        classes.RegisterClass("QimFxtSubViewController", {"QimFxtViewController"}, makeFxt));

    // Goes the whole way from an item of type FXT over the factory and the class table, so the
    // replacement is seen to reach the pages the shell makes.
    tk::TRef<tk::CViewController> pFxt = m_delegate.CreatePage(Item("", "FXT", "x"), CValue());
    ASSERT_NE(dynamic_cast<CFxtPage*>(pFxt.get()), nullptr);

    struct Row {
        const char* pszClass;
        bool bStock;
    };
    // QimFxtSubViewController is a stock page only through the base class it was registered with.
    // It is made by the same makeFxt as its base and has the same C++ type, so the answer comes
    // from the registered chain of names and not from C++ inheritance.
    const Row rows[] = {
        {"QimFxtViewController", true},         {"QimFxtSubViewController", true},
        {"QimTabViewController", true},         {"QimWebViewController", true},
        {"QimTradeController", true},           {"QimGgInfoComboController", true},
        {"QimMGViewController", true},          {"QimZXGViewController", false},
        {"QimViewLayoutViewController", false}, {"QimObserveViewController", false},
        {"QimBaseInfoViewController", false},   {"QimDgtlController", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszClass);
        // Made directly from the class table, as several of these names cannot be reached by an
        // item's type. Item and parameter are null, since only the class matters here.
        tk::TRef<QimMacBaseViewController> pPage =
            classes.Create(row.pszClass, QimPageInit{&m_delegate, CValue(), CValue(), {}});
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(m_delegate.IsQimMacGGViewController(pPage.get()), row.bStock);
    }
    // A page no class table made is a plain base page.
    tk::TRef<QimMacBaseViewController> pPlain =
        tk::MakeRef<QimMacBaseViewController>(&m_delegate, CValue(), CValue());
    EXPECT_FALSE(m_delegate.IsQimMacGGViewController(pPlain.get()));
    // Null is a valid question and means no stock page, so a caller need not check first.
    EXPECT_FALSE(m_delegate.IsQimMacGGViewController(nullptr));
}

// --- Page messages --------------------------------------------------------------

// A page that records what reaches it.
class CRecordingPage : public QimMacBaseViewController {
public:
    CRecordingPage(QIMCoreSDKDelegate* sdk, const char* pszClass)
        : QimMacBaseViewController(sdk, CValue(), CValue()) {
        // The page is made without the class table and would otherwise count as a plain base page.
        // The name given here is what IsQimMacGGViewController judges it by, and so it decides how
        // a container passes messages to it.
        SetPageClass(pszClass, {});
    }
    void OnPushVC(const CValue& msg) override { m_pushed.push_back(msg); }
    void InitWithGGInfos(const CValue& arr) override { m_ggInfos.push_back(arr); }

    std::vector<CValue> m_pushed;
    std::vector<CValue> m_ggInfos;
};

// A generic container as the tab, split layout and scroll pages route:
// up first; at the top, or on the way down, act and pass to every child.
class CTestContainer : public CRecordingPage {
public:
    using CRecordingPage::CRecordingPage;

    void Add(const tk::TRef<QimMacBaseViewController>& pChild) {
        // The child refers back by a plain pointer while the container holds the child by
        // reference, so the two do not keep each other alive. The container must outlive any use
        // of the child's vcdelegate.
        pChild->setVcdelegate(this);
        m_children.push_back(pChild);
    }

    void OnPushVC(const CValue& msg) override {
        // Recorded before any routing, so a message that is only passed on upwards is recorded
        // too.
        CRecordingPage::OnPushVC(msg);
        auto* pUp = dynamic_cast<tk::CViewController*>(vcdelegate);
        // One method serves both directions. An unmarked or climbing message goes to the parent,
        // and this container stops, because the parent will send it down again. ConvergeMsg gives
        // false at the top, where pUp is null, and for a message already on its way down, and then
        // the children get it. Carrying on after a successful climb would reach the children
        // twice.
        if (m_sdkdelegate->ConvergeMsg(this, pUp, msg)) return;
        const bool bGgView = msg.Get(qimmsg::kMsgType).AsText() == qimmsg::kGgView;
        const CValue& security = msg.Get(qimmsg::kParam0);
        if (bGgView) {
            // Set only once the message is acted upon, so a container on the way up takes the
            // security when it comes back down.
            curcode = security.Get(qimmsg::kZqCode).AsText();
            cursetcode = static_cast<uint64_t>(security.Get(qimmsg::kZqSetCode).AsInteger());
        }
        for (const auto& pChild : m_children) {
            // A stock page gets the security itself, as an array of one, and not the message. This
            // holds for nested containers too: a tab page counts as a stock page, so as a child it
            // would get InitWithGGInfos and its OnPushVC would not be called.
            if (bGgView && m_sdkdelegate->IsQimMacGGViewController(pChild.get())) {
                CValue arr = CValue::Array();
                arr.Append(security);
                pChild->InitWithGGInfos(arr);
            } else {
                // DeliverMsg marks the copy as going down. Without that mark a nested container
                // would send it up again and the message would go round without end.
                m_sdkdelegate->DeliverMsg(pChild.get(), msg);
            }
        }
    }

private:
    std::vector<tk::TRef<QimMacBaseViewController>> m_children;
};

CValue GgViewMessage() {
    // Built anew on each call, so the rows of a test share no container and a change to one
    // message cannot show in another.
    CValue security = CValue::Dictionary();
    security.Set(qimmsg::kZqCode, CValue::Text("600000"));
    security.Set(qimmsg::kZqSetCode, CValue::Integer(1));
    security.Set(qimmsg::kZqName, CValue::Text("浦发银行"));
    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgView));
    msg.Set(qimmsg::kParam0, security);
    return msg;
}

const std::string& Direction(const CValue& msg) {
    // A message without a mark reads as empty text. The text is returned by reference, so keep the
    // message alive while using it.
    return qimitem::Text(msg, qimmsg::kKeyMsgDirection);
}

TEST_F(PagesTest, ConvergeAndDeliverPassCopiesMarkedWithTheirDirection) {
    auto pSender = tk::MakeRef<CRecordingPage>(&m_delegate, "QimZXGViewController");
    auto pTarget = tk::MakeRef<CRecordingPage>(&m_delegate, "QimTabViewController");
    CValue delivered = GgViewMessage();
    delivered.Set(qimmsg::kKeyMsgDirection, CValue::Text(qimmsg::kMsgDirectionDeliver));
    CValue converged = GgViewMessage();
    converged.Set(qimmsg::kKeyMsgDirection, CValue::Text(qimmsg::kMsgDirectionConverge));
    enum EOp { kConverge, kDeliver };
    struct Row {
        const char* pszCase;
        EOp op;
        CRecordingPage* pTarget;
        CValue msg;
        bool bPassed;
        const char* pszDirection;
    };
    // A climbing message may climb on, and it may turn round: "down after up" shows the old mark
    // overwritten, which is what happens at the top container. The reverse is refused, so a
    // message once sent down cannot start a new round. A sender that is its own target is refused
    // as well.
    const Row rows[] = {
        {"up", kConverge, pTarget.get(), GgViewMessage(), true, qimmsg::kMsgDirectionConverge},
        {"up again", kConverge, pTarget.get(), converged, true, qimmsg::kMsgDirectionConverge},
        {"up without target", kConverge, nullptr, GgViewMessage(), false, nullptr},
        {"up to the sender", kConverge, pSender.get(), GgViewMessage(), false, nullptr},
        {"up once delivered", kConverge, pTarget.get(), delivered, false, nullptr},
        {"up, no dictionary", kConverge, pTarget.get(), CValue::Text("GGVIEW"), false, nullptr},
        {"down", kDeliver, pTarget.get(), GgViewMessage(), true, qimmsg::kMsgDirectionDeliver},
        {"down after up", kDeliver, pTarget.get(), converged, true, qimmsg::kMsgDirectionDeliver},
        {"down without target", kDeliver, nullptr, GgViewMessage(), false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszCase);
        pTarget->m_pushed.clear();
        pSender->m_pushed.clear();
        // A deep copy, because an ordinary copy of a CValue can share its container with the
        // original and would then change along with it, hiding the very change this is meant to
        // find.
        const CValue before = row.msg.DeepCopy();
        // DeliverMsg reports nothing, so for the rows going down this stays true and the check
        // further on says something only for ConvergeMsg.
        bool bPassed = true;
        if (row.op == kConverge) {
            bPassed = m_delegate.ConvergeMsg(pSender.get(), row.pTarget, row.msg);
        } else {
            m_delegate.DeliverMsg(row.pTarget, row.msg);
        }
        EXPECT_EQ(row.msg, before);  // the caller's message as it was
        EXPECT_TRUE(pSender->m_pushed.empty());
        if (!row.bPassed) {
            if (row.op == kConverge) {
                EXPECT_FALSE(bPassed);
            }
            // Looks at the recording page and not at row.pTarget, which is null in some of these
            // rows. For the row aimed at the sender, the check of pSender above is the one that
            // counts.
            EXPECT_TRUE(pTarget->m_pushed.empty());
            continue;
        }
        EXPECT_TRUE(bPassed);
        ASSERT_EQ(pTarget->m_pushed.size(), 1u);
        CValue got = pTarget->m_pushed[0];
        EXPECT_EQ(Direction(got), row.pszDirection);
        EXPECT_EQ(got.Get(qimmsg::kParam0), row.msg.Get(qimmsg::kParam0));
        // A receiver that changes its copy reaches nothing of the caller's.
        EXPECT_FALSE(got.SameContainer(row.msg));
        // The security inside must be a copy too. Copying only the outer dictionary would pass the
        // check before this one and still let a receiver change the caller's security.
        EXPECT_FALSE(got.Get(qimmsg::kParam0).SameContainer(row.msg.Get(qimmsg::kParam0)));
    }
}

// A list inside a split layout inside a tab master page picks a security:
// the message climbs to the tab, and comes down to every page once.
TEST_F(PagesTest, GgViewFromAListReachesTheWholeTree) {
    auto pTab = tk::MakeRef<CTestContainer>(&m_delegate, "QimTabViewController");
    auto pSplit = tk::MakeRef<CTestContainer>(&m_delegate, "QimViewLayoutViewController");
    auto pList = tk::MakeRef<CRecordingPage>(&m_delegate, "QimZXGViewController");
    auto pZst = tk::MakeRef<CRecordingPage>(&m_delegate, "QimZstViewController");
    auto pFxt = tk::MakeRef<CRecordingPage>(&m_delegate, "QimFxtViewController");
    auto pObserve = tk::MakeRef<CRecordingPage>(&m_delegate, "QimObserveViewController");
    // Builds tab over split, chart and observe page, and split over list and intraday page. Of the
    // tab's children only the chart is a stock page, and of the split's only the intraday page.
    pTab->Add(pSplit);
    pTab->Add(pFxt);
    pTab->Add(pObserve);
    pSplit->Add(pList);
    pSplit->Add(pZst);

    const CValue msg = GgViewMessage();
    const CValue before = msg.DeepCopy();
    // Called on the list's container, as a list does when a security is picked. The split sends
    // the message up and stops, the tab has no parent and sends it down, and the split, now given
    // it marked as going down, passes it to its own children.
    pList->vcdelegate->OnPushVC(msg);

    EXPECT_EQ(msg, before);
    EXPECT_EQ(pTab->curcode, "600000");
    EXPECT_EQ(pTab->cursetcode, 1u);
    EXPECT_EQ(pSplit->curcode, "600000");
    EXPECT_EQ(pSplit->cursetcode, 1u);
    for (CRecordingPage* pStock : {pZst.get(), pFxt.get()}) {
        SCOPED_TRACE(pStock->ClassName());
        ASSERT_EQ(pStock->m_ggInfos.size(), 1u);
        // Exactly one call each: a second would mean that the split had also served its children
        // on the way up.
        EXPECT_EQ(pStock->m_ggInfos[0].Count(), 1u);
        EXPECT_EQ(pStock->m_ggInfos[0].At(0).Get(qimmsg::kZqCode).AsText(), "600000");
        EXPECT_TRUE(pStock->m_pushed.empty());
    }
    for (CRecordingPage* pOther : {static_cast<CRecordingPage*>(pList.get()), pObserve.get()}) {
        SCOPED_TRACE(pOther->ClassName());
        // The list that started the message gets it back like any other page, so a real list must
        // not answer it by sending the same message again.
        ASSERT_EQ(pOther->m_pushed.size(), 1u);
        EXPECT_EQ(Direction(pOther->m_pushed[0]), qimmsg::kMsgDirectionDeliver);
        EXPECT_TRUE(pOther->m_ggInfos.empty());
    }
    // The split layout saw it on the way up, unmarked, then once on the way
    // down; the tab once, on the way up.
    ASSERT_EQ(pSplit->m_pushed.size(), 2u);
    // Unmarked, because the list handed over its own message directly; the mark is first put on by
    // ConvergeMsg when the split passes it on.
    EXPECT_EQ(Direction(pSplit->m_pushed[0]), "");
    EXPECT_EQ(Direction(pSplit->m_pushed[1]), qimmsg::kMsgDirectionDeliver);
    ASSERT_EQ(pTab->m_pushed.size(), 1u);
    // The tab turns the message round in the same call that received it, so it never sees the copy
    // marked as going down.
    EXPECT_EQ(Direction(pTab->m_pushed[0]), qimmsg::kMsgDirectionConverge);
}

}  // namespace
