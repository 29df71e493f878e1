// The broker selection view over the trade core's broker list, run as a
// sheet on a headless login window: the rows with their suffixes and the
// broker in use in red, OK on another broker (settings saved to the real
// record, the bridge's broker), OK on the broker in use and cancel, nothing
// selected, the double click.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/ui/Window.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/EQimSelQsView.h"
#include "ui/config/CustomSetting.h"
#include "ui/widgets/NSLabel.h"

namespace {

class SelQsTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mkdir((Home() + "jycfg").c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "jycfg/eTrade.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Classification Name=\"A\">"
            "<ITEM QsTag=\"演示证券\" QsId=\"999\" JyFlag=\"3\" QsJc=\"QIM\" PtjySite=\"700\"/>"
            "<ITEM QsTag=\"甲证券\" QsId=\"8001\" JyFlag=\"4\" QsJc=\"JIA\"/>"
            "<ITEM QsTag=\"乙证券\" QsId=\"27\" JyFlag=\"0\" QsJc=\"YI\"/>"
            "<ITEM QsTag=\"丙证券\" QsId=\"28\" JyFlag=\"1\" QsJc=\"BING\"/>"
            "<ITEM QsTag=\"丁证券\" QsId=\"29\" JyFlag=\"2\" QsJc=\"DING\"/>"
            "</Classification></Root>\n"));
        WriteConfig("[Frame]\nQSID=999\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{Home(), m_docs.Path()});
        core->SetSysSessionMgr(m_bridge.get());
        ASSERT_TRUE(core->LoadTradeXMLFile());
        custom = std::make_shared<CustomSetting>();
        custom->setM_ncurqsid(8001);  // the second broker is in use
        custom->setM_qsjc("JIA");

        login = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 500, 320));
        login->MakeKeyAndOrderFront();
        sheet = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 500, 350));
        view = tk::MakeRef<EQimSelQsView>(
            tk::CRect(0, 0, 500, 350),
            EQimSelQsView::Services{core.get(), m_bridge.get(), custom, nullptr, nullptr});
        sheet->SetContentView(view.get());
        view->viewDidLoad();
        view->ReloadQs();
        login->BeginSheet(sheet.get(), [this](int nCode) { codes.push_back(nCode); });
    }
    void TearDown() override {
        if (login->AttachedSheet() != nullptr) login->EndSheet(sheet.get(), 0);
        view = nullptr;
        sheet->Close();
        login->Close();
        core.reset();
        BridgeTest::TearDown();
    }
    NSLabelEx* Cell(int nRow) {
        cells.push_back(view->ViewForColumn(view->tableView(), nullptr, nRow));
        return dynamic_cast<NSLabelEx*>(cells.back().get());
    }
    void Select(int nRow) { view->tableView()->SelectRowIndexes(tk::CIndexSet(nRow), false); }

    HeadlessScope headless;
    ScratchDir m_docs;
    std::unique_ptr<QimJyCoreV2> core;
    std::shared_ptr<CustomSetting> custom;
    tk::TRef<tk::CWindow> login;
    tk::TRef<tk::CWindow> sheet;
    tk::TRef<EQimSelQsView> view;
    std::vector<tk::TRef<tk::CView>> cells;
    std::vector<int> codes;
};

// Every broker listed by its tag and trading kind; the broker in use red.
TEST_F(SelQsTest, RowsAndTheBrokerInUse) {
    EXPECT_EQ(view->NumberOfRows(view->tableView()), 5);
    const struct {
        const char* text;
        bool bRed;
    } rows[] = {{"演示证券(普通交易、融资融券)", false},
                {"甲证券", true},
                {"乙证券(模拟交易)", false},
                {"丙证券(普通交易)", false},
                {"丁证券(融资融券)", false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        NSLabelEx* pCell = Cell(i);
        ASSERT_NE(pCell, nullptr);
        EXPECT_EQ(pCell->text(), rows[i].text);
        ASSERT_TRUE(pCell->getTextColor());
        EXPECT_EQ(*pCell->getTextColor() == tk::CColor::Rgb(1, 0, 0), rows[i].bRed);
    }
    EXPECT_EQ(view->okLabel()->text(), "确 定");
    EXPECT_EQ(view->cancelLabel()->text(), "取 消");
}

// OK on the broker in use ends the sheet with 0 and changes nothing; cancel
// ends it with 0.
TEST_F(SelQsTest, TheBrokerInUseActsAsCancel) {
    Select(1);
    view->OnClickOk();
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(custom->m_ncurqsid(), 8001);
    EXPECT_NE(SessionMgr::Instance().QSID(), 8001);

    login->BeginSheet(sheet.get(), [this](int nCode) { codes.push_back(nCode); });
    view->OnClickCancel();
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
}

// OK on another broker: the settings' broker (which the settings file does
// not hold) and the bridge's, the sheet ended with 1. A double click does the same.
TEST_F(SelQsTest, AnotherBrokerIsSavedAndTold) {
    Select(2);
    view->OnClickOk();
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(custom->m_ncurqsid(), 27);
    EXPECT_EQ(custom->m_qsjc(), "YI");
    EXPECT_EQ(SessionMgr::Instance().QSID(), 27);
    EXPECT_EQ(SessionMgr::Instance().QSTag(), "乙证券");
    // The red row follows.
    EXPECT_EQ(*Cell(2)->getTextColor(), tk::CColor::Rgb(1, 0, 0));

    login->BeginSheet(sheet.get(), [this](int nCode) { codes.push_back(nCode); });
    Select(0);
    view->doubleClickRow();
    EXPECT_EQ(codes, (std::vector<int>{1, 1}));
    EXPECT_EQ(custom->m_ncurqsid(), 999);
}

// Nothing selected: OK does nothing and the sheet stays.
TEST_F(SelQsTest, NothingSelectedDoesNothing) {
    view->tableView()->DeselectAll();
    if (view->tableView()->SelectedRow() >= 0) GTEST_SKIP() << "the table keeps a selection";
    view->OnClickOk();
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(login->AttachedSheet(), sheet.get());
    EXPECT_EQ(custom->m_ncurqsid(), 8001);
}

}  // namespace
