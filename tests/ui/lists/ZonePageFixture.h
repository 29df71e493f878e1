// The set-up of the zone quote page's cases: a shell of the case's kind with
// the page messages and the system notifications recorded, the page of an
// "HQMG" item made by the shell's factory and shown filling a headless
// window, its table's columns found by title and its headers clicked by
// injected mouse events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/lists/ListsFixture.h"
#include "ui/lists/QimMGViewController.h"
#include "ui/shell/sdk/QimPageItem.h"

template <class Shell>
class ZonePageTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        shell = std::make_unique<Shell>();
        QimMacCore::QimMacCore_Init(shell.get(), platform::CValue());
        for (const char* pszName : {"MSG_OPER_SYSTEM", "MSG_HQ_DWKP"}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [this](const tk::CNotification& n) {
                    posted.push_back(n.name + " " + n.Text("MSGTYPE") + " " + n.Text("ZQCODE") +
                                     "/" + n.Text("ZQSETCODE") +
                                     (n.Has("DWKPFLAG") ? " " + n.Text("DWKPFLAG") : ""));
                });
        }
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        if (page) page->View()->RemoveFromSuperview();
        page = nullptr;
        ListsTest::TearDown();
    }

    // The page of an "HQMG" item for the zone, shown filling the window.
    void ShowPage(const std::string& zone, const std::string& itemID, const std::string& title) {
        platform::CValue item = Dict({{qimitem::kType, T("HQMG")},
                                      {qimitem::kItemID, T(itemID)},
                                      {qimitem::kTitle, T(title)}});
        platform::CValue zones = platform::CValue::Array();
        zones.Append(T(zone));
        item.Set(qimitem::kZones, zones);
        tk::TRef<tk::CViewController> made = shell->CreatePage(item, platform::CValue());
        page = tk::TRef<QimMGViewController>(dynamic_cast<QimMGViewController*>(made.get()));
        ASSERT_TRUE(page) << "no zone quote page for an HQMG item";
        page->setVcdelegate(&container);
        ShowAgain();
    }
    void ShowAgain() {
        // Sized first, so that it appears with its final layout.
        page->View()->SetFrame(tk::CRect(0, 0, 800, 600));
        window->ContentView()->AddSubview(page->View());
    }

    // The table the columns and headers are of.
    virtual NSRightClickSelTableView* View() = 0;
    // The index of the column whose title (arrows aside) starts with the text.
    int Column(const std::string& title) {
        const auto& columns = View()->TableColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i]->Title().rfind(title, 0) == 0) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no column " << title;
        return -1;
    }
    void ClickHeader(const std::string& title) {
        tk::CTableHeaderView* pHeader = View()->HeaderView();
        const tk::CRect r =
            pHeader->ConvertRectToView(pHeader->HeaderRectOfColumn(Column(title)), nullptr);
        window.Host().MouseDown({r.MidX(), r.MidY()});
        window.Host().MouseUp({r.MidX(), r.MidY()});
        loop.Loop().RunPending();
    }
    // The codes of the stock pages asked of the container.
    std::vector<std::string> GgViews() {
        std::vector<std::string> codes;
        for (const platform::CValue& m : container.messages) {
            if (m.Get("MSGTYPE").AsText() == "GGVIEW")
                codes.push_back(m.Get("PARAM0").Get("ZQCODE").AsText());
        }
        return codes;
    }

    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 800, 600)};
    PageContainer container;
    std::vector<std::string> posted;
    tk::TRef<QimMGViewController> page;
};
