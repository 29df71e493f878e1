// The query view's set-up: the order form's (scratch home, fake main loop,
// shared objects, the quote hub on a service object with the platform
// prefix rule, the settings with the broker code) and a trade core whose
// logged-in sessions the tests choose.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Window.h"
#include "platform/ui/controls/TableView.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/ZHInfo.h"
#include "trade/query/ETradeUserInfoView.h"

class QueryViewTest : public OrderFormTest {
protected:
    void SetUp() override {
        OrderFormTest::SetUp();
        const std::string home = m_home.Home();
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }
    void TearDown() override {
        m_loop.Loop().RunPending();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        OrderFormTest::TearDown();
    }

    // A logged-in session of host type nCredit (0 ordinary, 1 credit).
    QimTC50ClientInfoPtr Login(int nCredit, int32_t nSession) {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = nSession;
        client->m_bconlogflag = true;
        ZHInfo main;
        main.account = nCredit == 1 ? "880001" : "100001";
        main.xyjyflag = nCredit;
        client->setMainzjzh(main);
        EXPECT_TRUE(m_core->AddClient(client));
        return client;
    }

    // A view of the tags, W × H (400 × 300 unless given).
    tk::TRef<ETradeUserInfoView> View(int32_t tag, int32_t tag2, int32_t host = 0,
                                      bool check = false, double W = 400, double H = 300) {
        return tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, W, H), &m_sdk, tag, tag2, host,
                                               check);
    }

    std::unique_ptr<QimJyCoreV2> m_core;
};

// A frame in whole points, "{x, y, w, h}"; "none" for none.
inline std::string ViewFrameText(const tk::CRect& r) {
    return "{" + std::to_string(int(r.origin.x)) + ", " + std::to_string(int(r.origin.y)) + ", " +
           std::to_string(int(r.size.width)) + ", " + std::to_string(int(r.size.height)) + "}";
}
inline std::string ViewFrameText(const std::optional<tk::CRect>& r) {
    return r ? ViewFrameText(*r) : std::string("none");
}

// Sends a press and a release at dx points into the cell (nColumn, nRow) of
// the table, half way down it, through the window (the n-th click of a
// series with nClickCount).
inline void ClickCell(tk::CWindow& window, tk::CTableView& table, int nColumn, int nRow, double dx,
                      int nClickCount = 1) {
    const tk::CRect cell = table.FrameOfCellAtColumn(nColumn, nRow);
    const tk::CPoint pt = table.ConvertPointToView(
        tk::CPoint{cell.origin.x + dx, cell.origin.y + cell.size.height / 2}, nullptr);
    for (tk::EEventType t : {tk::kEventLeftMouseDown, tk::kEventLeftMouseUp}) {
        tk::CEvent e;
        e.nType = t;
        e.ptWindow = pt;
        e.nClickCount = nClickCount;
        window.SendEvent(e);
    }
}
