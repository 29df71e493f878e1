// The side-by-side page on the real bridge and own-stock store of a scratch
// home (the quote hub's test set-up): the grid's size by the page area's
// height, its layout, the securities chosen from the user's lists (the
// current group first, each once, at most one per page), pages with a
// security of their own kept, surplus pages cleared, the extended-market
// mark, the title notification.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/quote/hub/HubQuoteFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/QimDgtlController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/stock/QimGpTitleView.h"
#include "ui/stock/RegisterStockClasses.h"

namespace {

using platform::CValue;

class DgtlTest : public HubQuoteTest {
protected:
    void SetUp() override {
        HubQuoteTest::SetUp();
        StartHub();
        // The pages' hub is the process's: made afresh for the case.
        shared = std::make_unique<platform::CSharedObjects>();
        m_pOldHub = IConfigServices::Hub();
        IConfigServices::SetHub(m_hub.get());
        RegisterStockClasses();
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        page = nullptr;
        if (auto c = PagesHub().GetCustomSetting()) c->setM_zxgGroupName("zxg");
        shared.reset();
        IConfigServices::SetHub(m_pOldHub);
        HubQuoteTest::TearDown();
    }

    QimCore& PagesHub() { return *QimCore::sharedInstanceios(m_services.get()); }
    CValue Op(CValue req) { return m_services->OperateZXG(req); }
    void Add(const std::string& group, int64_t nMarket, const std::string& code) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("AddZXG"));
        req.Set("GroupName", CValue::Text(group));
        req.Set("ZQCODE", CValue::Text(code));
        req.Set("ZQSETCODE", CValue::Integer(nMarket));
        req.Set("DATE", CValue::Text("20261217"));
        ASSERT_TRUE(Op(req).AsBool()) << group << " " << code;
    }
    // The storage key of a group made in the store under the name.
    std::string MakeGroup(const std::string& name) {
        CValue req = CValue::Dictionary();
        req.Set("MSGTYPE", CValue::Text("CreateGroup"));
        req.Set("GroupName", CValue::Text(name));
        if (!Op(req).AsBool()) return "";
        req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
        const CValue groups = Op(req);
        for (size_t i = 0; i < groups.Count(); ++i)
            if (groups.At(i).Get("Name").AsText() == name)
                return groups.At(i).Get("GroupName").AsText();
        return "";
    }
    // The page as the page table makes it, in a page area of the height,
    // its view 1200 wide and 900 high.
    void MakePage(float fAreaHeight) {
        m_services->fMainViewHeight = fAreaHeight;
        tk::TRef<QimMacBaseViewController> p = QimPageClassTable::Shared().Create(
            QimDgtlController::kClassName,
            QimPageInit{m_services.get(), CValue(), CValue(), std::nullopt});
        page = tk::TRef<QimDgtlController>(dynamic_cast<QimDgtlController*>(p.get()));
        ASSERT_TRUE(page);
        page->View()->SetFrame(tk::CRect(0, 0, 1200, 900));
    }
    // The codes the grid pages' titles show, in grid order ("" cleared).
    std::vector<std::string> Shown() const {
        std::vector<std::string> codes;
        for (const auto& p : page->m_zsfxtarr)
            codes.push_back(p->m_titleview->m_zqcode());
        return codes;
    }
    static std::string Code(int n) { return std::to_string(600100 + n); }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    std::unique_ptr<platform::CSharedObjects> shared;
    tk::TRef<QimDgtlController> page;
    IConfigServices* m_pOldHub = nullptr;
};

TEST_F(DgtlTest, GridSizeFollowsThePageAreasHeight) {
    struct Row {
        float fHeight;
        int32_t nColumns, nRows, nPages;
    };
    for (const Row& row :
         {Row{580, 3, 2, 6}, Row{599, 3, 2, 6}, Row{600, 4, 3, 12}, Row{1000, 4, 3, 12}}) {
        SCOPED_TRACE(row.fHeight);
        MakePage(row.fHeight);
        EXPECT_EQ(page->m_nwidthdiv, row.nColumns);
        EXPECT_EQ(page->m_nheightdiv, row.nRows);
        ASSERT_EQ(page->m_zsfxtarr.size(), size_t(row.nPages));
        // Row by row, left to right, each page a share of the view.
        const double w = 1200.0 / row.nColumns, h = 900.0 / row.nRows;
        for (int32_t i = 0; i < row.nPages; ++i) {
            const tk::CRect f = page->m_zsfxtarr[size_t(i)]->View()->Frame();
            EXPECT_DOUBLE_EQ(f.MinX(), (i % row.nColumns) * w) << i;
            EXPECT_DOUBLE_EQ(f.MinY(), (i / row.nColumns) * h) << i;
            EXPECT_DOUBLE_EQ(f.Width(), w) << i;
            EXPECT_DOUBLE_EQ(f.Height(), h) << i;
            EXPECT_TRUE(page->m_zsfxtarr[size_t(i)]->m_bdgtlflag) << i;
        }
    }
}

TEST_F(DgtlTest, CurrentGroupFirstThenTheOtherListsEachSecurityOnce) {
    const std::string mine = MakeGroup("mine");
    ASSERT_FALSE(mine.empty());
    // The store puts the newest first: added backwards, listed in order.
    for (int n = 2; n >= 0; --n)
        Add(mine, 1, Code(n));
    // The default list holds 20, among them the current group's second.
    for (int n = 20; n >= 1; --n)
        Add("zxg", 1, Code(n));
    PagesHub().GetCustomSetting()->setM_zxgGroupName(mine);
    MakePage(700);
    page->loadZXGGroups();
    std::vector<std::string> want;
    for (int n = 0; n < 12; ++n)
        want.push_back(Code(n));
    EXPECT_EQ(Shown(), want);
    EXPECT_EQ(page->zxgarr.Count(), 12u);
}

TEST_F(DgtlTest, UserChosenPagesKeepTheirPlaceAndSurplusPagesAreCleared) {
    for (int n = 4; n >= 0; --n)
        Add("zxg", 1, Code(n));
    MakePage(700);
    page->loadZXGGroups();
    // The user switches page 2 to a security of his own.
    page->m_zsfxtarr[1]->InitWithGGInfos([] {
        CValue one = CValue::Array();
        CValue s = CValue::Dictionary();
        s.Set("ZQCODE", CValue::Text("000001"));
        s.Set("ZQSETCODE", CValue::Integer(0));
        one.Append(std::move(s));
        return one;
    }());
    page->m_zsfxtarr[1]->setM_bselfzqdmflag(true);
    page->loadZXGGroups();
    const std::vector<std::string> want = {Code(0), "000001", Code(1), Code(2), Code(3), Code(4),
                                           "",      "",       "",      "",      "",      ""};
    EXPECT_EQ(Shown(), want);
}

TEST_F(DgtlTest, ExtendedMarketsAreMarkedAndTheTitleIsAnnounced) {
    Add("zxg", 31, "00700");
    for (int64_t nMarket : {0, 1, 2})
        Add("zxg", nMarket, "00000" + std::to_string(nMarket + 1));
    std::vector<std::string> titles;
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_GGHQ_TITLE", nullptr, [&](const tk::CNotification& n) {
            titles.push_back(n.Text("ZQNAME") + "|" + n.Text("ZQVIEWFLAG") + "|" +
                             n.Text("DGTLFLAG"));
        });
    MakePage(700);
    // Shown: the page appears, chooses its securities and tells the title.
    HeadlessWindow window(tk::CRect(0, 0, 1200, 900));
    window->ContentView()->AddSubview(page->View());
    ASSERT_EQ(page->zxgarr.Count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const CValue& s = page->zxgarr.At(i);
        const int64_t nMarket = s.Get("ZQSETCODE").AsInteger();
        EXPECT_EQ(s.Get("TARGET").AsInteger(), nMarket == 31 ? 1 : 0) << nMarket;
    }
    EXPECT_EQ(titles, std::vector<std::string>{"多股同列|0|1"});
    EXPECT_EQ(m_services->fGgtitlex, 0);
    // The grid pages appear with it.
    for (const auto& p : page->m_zsfxtarr)
        EXPECT_TRUE(p->IsAppeared());
    page->View()->RemoveFromSuperview();
}

}  // namespace
