// The order page on a real display (Xvfb): made through the page class
// table as a "ComboJY_Buy2" item (and a "ComboJY_Sell2" one) at 310 × 292
// over the shipped skins, its form on a bridge session logged in to
// trading_peer's demo centre and on quote_peer's channels, a code typed
// into the code field through the X server: its sixth character starts the
// lookup, which shows the name over the code field, the price and the
// maximum. The server's pixels are checked against what the headless
// recorder draws for the same controls: the caption texts in their colours,
// the white input boxes and name label, the grey read-only boxes, the price
// and the maximum.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimColorSet.h"
// X11 last (through the fixture): its macros clash with names of the
// headers above.
#include "tests/trade/order/gtk/OrderGtkFixture.h"

namespace {

using shelltest::Distance;
using shelltest::Rgb;

constexpr int kSameColour = 2;

// What the headless recorder draws for a view and those inside it.
std::vector<tk::CDrawCall> Recorded(tk::CView* pView) {
    tk::CDrawRecorder rec;
    pView->DrawHierarchy(rec, pView->ConvertRectToView(pView->Bounds(), nullptr));
    return rec.Calls();
}

// The colour of the first text the recorder drew with this text.
std::optional<unsigned long> TextColour(tk::CView* pView, const std::string& text) {
    for (const tk::CDrawCall& c : Recorded(pView)) {
        if (c.op == "DrawText" && c.text == text && c.args.size() >= 12)
            return Rgb(tk::CColor::Rgb(c.args[8], c.args[9], c.args[10], c.args[11]));
    }
    return std::nullopt;
}

// The fill colour of the first rectangle filled over the whole view.
std::optional<unsigned long> BoxColour(tk::CView* pView) {
    const tk::CRect b = pView->Bounds();
    std::optional<tk::CColor> fill;
    for (const tk::CDrawCall& c : Recorded(pView)) {
        if (c.op == "SetFillColor" && c.args.size() == 4)
            fill = tk::CColor::Rgb(c.args[0], c.args[1], c.args[2], c.args[3]);
        if (c.op == "FillRect" && fill && c.args.size() == 4 && c.args[2] >= b.Width() - 1 &&
            c.args[3] >= b.Height() - 1)
            return Rgb(*fill);
    }
    return std::nullopt;
}

class OrderPageGtkTest : public OrderGtkTest {
protected:
    // The order page of the item made through the page class table and
    // shown in a window of its size.
    ETradeWTView* ShowPage(const std::string& itemID, const std::string& runTag) {
        if (!MakePage(itemID, runTag, 292)) return nullptr;
        window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, 310, 292));
        window->SetContentView(page->View());
        ETradeWTView* pForm = page->m_wtview();
        if (pForm == nullptr) return nullptr;
        pForm->m_SessionMgrPro = m_bridge.get();
        window->MakeKeyAndOrderFront();
        return pForm;
    }

    // A Shanghai main-board stock the customer holds with something to
    // sell, under an ordinary holder.
    const tradingpeer::DemoPosition* ShanghaiStock() const {
        for (const tradingpeer::DemoPosition& p : customer.positions) {
            if (p.nCredit == 0 && !p.bFrozen && p.nSellable > 0 && p.nMarket == 1 &&
                p.code.rfind("60", 0) == 0)
                return &p;
        }
        return nullptr;
    }

    // The code typed into the code field through the X server; true once
    // the lookup it started showed the name, the price and the maximum.
    bool TypeCode(ETradeWTView& form, const tradingpeer::DemoPosition& p) {
        EXPECT_TRUE(WaitPainted(window.get()));
        // The code field given the focus; the pointer over the window gives
        // it the keys.
        window->MakeFirstResponder(form.gpcodeText.get());
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (!x.AreaOrigin(window.get(), &ox, &oy)) return false;
        shelltest::CentrePixel(form.gpcodeText.get(), &cx, &cy);
        x.Move(ox + cx, oy + cy);
        if (!RunUntil([&] { return window->FirstResponder() == form.gpcodeText.get(); })) {
            ADD_FAILURE() << "the code field never took the focus";
            return false;
        }
        for (char c : p.code) {
            const char sz[2] = {c, '\0'};
            x.Key(XStringToKeysym(sz));
        }
        XSync(x.XDisplay(), False);
        const std::string name = centre.Find(p.code, p.nMarket)->name;
        const bool bDone = RunUntil([&] {
            return form.gpnameLabel->text() == p.code + "  " + name &&
                   !form.gppriceText->StringValue().empty() &&
                   !form.maxbuysellLabel->StringValue().empty() &&
                   form.AnswersPassed() == form.RequestsSent();
        });
        EXPECT_TRUE(bDone) << "typed " << form.gpcodeText->StringValue() << ", name "
                           << form.gpnameLabel->text() << ", price "
                           << form.gppriceText->StringValue() << ", maximum "
                           << form.maxbuysellLabel->StringValue() << ", answers "
                           << form.AnswersPassed() << "/" << form.RequestsSent();
        EXPECT_EQ(m_peer.ChannelRequests(4651).size(), 1u);
        return bDone;
    }

    // The view's pixels on the screen.
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int Count() const { return (x1 - x0) * (y1 - y0); }
    };
    static Area AreaOf(tk::CView* pView) {
        Area a;
        shelltest::PixelRect(pView, &a.x0, &a.y0, &a.x1, &a.y1);
        return a;
    }
    // How many of the area's screen pixels are of the colour.
    static int CountColour(const XServer::Shot& shot, const Area& a, unsigned long colour,
                           int nTolerance = kSameColour) {
        int n = 0;
        for (int py = a.y0; py < a.y1; ++py)
            for (int px = a.x0; px < a.x1; ++px)
                n += Distance(shot.Pixel(px, py), colour) <= nTolerance;
        return n;
    }
    // How many of the area's screen pixels differ from the headless image.
    static int CountDiffering(const XServer::Shot& shot, const shelltest::CWindowImage& image,
                              const Area& a) {
        int n = 0;
        for (int py = a.y0; py < a.y1; ++py)
            for (int px = a.x0; px < a.x1; ++px)
                n += Distance(shot.Pixel(px, py), image.Pixel(px, py)) > kSameColour;
        return n;
    }

    // Checks the window on the screen: captions in their recorded colours
    // (direction captions in dirColour), input boxes white, read-only ones
    // grey, the price and the maximum as the headless drawing shows them.
    void ExpectOnScreen(ETradeWTView& form, const std::string& dirCaption,
                        unsigned long dirColour) {
        ASSERT_TRUE(WaitPainted(window.get()));
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, 310, 292, &shot));
        const unsigned long btnText =
            Rgb(QimColorSet::sharedInstance().GetColor("GGBAR", "BtnTxtColor"));
        const unsigned long back =
            Rgb(QimColorSet::sharedInstance().GetColor("TradeBar", "BackColor"));
        ASSERT_GT(Distance(btnText, back), 40) << "captions distinct from the background";

        bool bDirectionSeen = false;
        int nCaptions = 0;
        for (int i = 0; i < form.CaptionCount(); ++i) {
            tk::CTextField* pCaption = form.CaptionLabel(ETradeWTView::kCaptionTag + i);
            if (pCaption == nullptr || pCaption->IsHidden() || pCaption->StringValue().empty())
                continue;
            const std::string text = pCaption->StringValue();
            SCOPED_TRACE(text);
            const std::optional<unsigned long> colour = TextColour(pCaption, text);
            ASSERT_TRUE(colour) << "the recorder drew no text: " << [&] {
                std::string calls;
                for (const tk::CDrawCall& c : Recorded(pCaption))
                    calls += c.ToString() + " ";
                return calls;
            }();
            if (text == dirCaption) {
                bDirectionSeen = true;
                EXPECT_EQ(*colour, dirColour);
            } else if (*colour != dirColour) {
                EXPECT_EQ(*colour, btnText);
            }
            EXPECT_GE(CountColour(shot, AreaOf(pCaption), *colour, 16), 5)
                << "text pixels of the caption's colour on the screen";
            ++nCaptions;
        }
        EXPECT_TRUE(bDirectionSeen) << dirCaption;
        EXPECT_GE(nCaptions, 4);

        struct Box {
            const char* pszName;
            tk::CView* pView;
            unsigned long colour;
        };
        const unsigned long white = 0xFFFFFF;
        const unsigned long grey = Rgb(tk::CColor::White(ETradeWTView::kGreyLevel));
        // The name label lies over the code field once the name is known.
        const Box boxes[] = {
            {"name", form.gpnameLabel.get(), white},
            {"price", form.gppriceText.get(), white},
            {"quantity", form.gpnumText.get(), white},
            {"maximum", form.maxbuysellLabel.get(), grey},
        };
        std::vector<Box> all(std::begin(boxes), std::end(boxes));
        // A sale has no funds row.
        if (form.ntag == 0) all.push_back({"funds", form.moneynumText.get(), grey});
        for (const Box& b : all) {
            SCOPED_TRACE(b.pszName);
            ASSERT_NE(b.pView, nullptr);
            ASSERT_NE(b.pView->Superview(), nullptr);
            EXPECT_EQ(BoxColour(b.pView), b.colour) << "the recorder's box";
            const Area a = AreaOf(b.pView);
            // The box's colour fills most of it; its text and caret the rest.
            EXPECT_GE(CountColour(shot, a, b.colour) * 2, a.Count());
        }

        // The typed code, the price and the maximum on the screen as the
        // headless drawing of the same window shows them, text included
        // (the caret may blink in a field).
        shelltest::CWindowImage image(window.get());
        for (const Box& b : all) {
            if (b.pView == form.gpnumText.get() || b.pView == form.moneynumText.get()) continue;
            SCOPED_TRACE(b.pszName);
            const Area a = AreaOf(b.pView);
            int nText = 0;
            for (int py = a.y0; py < a.y1; ++py)
                for (int px = a.x0; px < a.x1; ++px)
                    nText += Distance(image.Pixel(px, py), b.colour) > 40;
            EXPECT_GE(nText, 5) << "text drawn headless";
            EXPECT_LE(CountDiffering(shot, image, a) * 20, a.Count());
        }
    }
};

TEST_F(OrderPageGtkTest, BuyPageOnTheScreen) {
    // The price from the quote: the security lookup brings none.
    const tradingpeer::DemoPosition* p = ShanghaiStock();
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(*p), {"--empty=1124:145"}));
    const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);
    ETradeWTView* pForm = ShowPage("ComboJY_Buy2", "0,0,0");
    ASSERT_NE(pForm, nullptr);
    ASSERT_EQ(pForm->m_pclient, client);
    EXPECT_EQ(pForm->Frame().size.width, 310);
    EXPECT_EQ(pForm->Frame().size.height, 292);
    ASSERT_TRUE(TypeCode(*pForm, *p));

    // The buy takes the ask; the maximum is what the centre's book allows.
    const int64_t nAsk = Ask(s);
    EXPECT_EQ(pForm->m_nsuresetcode, 1);
    EXPECT_EQ(pForm->gppriceText->StringValue(), tradingpeer::DemoCentre::PriceText(s, nAsk));
    EXPECT_EQ(
        pForm->maxbuysellLabel->StringValue(),
        std::to_string(tradingpeer::DemoCentre::BuyMaximum(s, customer.funds[0].nAvailable, nAsk)));
    ExpectOnScreen(*pForm, "买入价格:", 0xFF0000);  // red
}

TEST_F(OrderPageGtkTest, SellPageOnTheScreen) {
    // The price from the quote: the security lookup brings none.
    const tradingpeer::DemoPosition* p = HeldUnderItsHolder();
    ASSERT_NE(p, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartBoth(ListLine(*p), {"--empty=1124:145"}));
    const peer::MarketSecurity& s = *centre.Find(p->code, p->nMarket);
    ETradeWTView* pForm = ShowPage("ComboJY_Sell2", "1,1,0");
    ASSERT_NE(pForm, nullptr);
    ASSERT_EQ(pForm->m_pclient, client);
    ASSERT_TRUE(TypeCode(*pForm, *p));

    // The sale takes the bid; the maximum is the sellable quantity.
    const int64_t nBid = Bid(s);
    EXPECT_EQ(pForm->gppriceText->StringValue(), tradingpeer::DemoCentre::PriceText(s, nBid));
    EXPECT_EQ(pForm->maxbuysellLabel->StringValue(), std::to_string(p->nSellable))
        << p->code << " under " << p->holder;
    ExpectOnScreen(*pForm,
                   "卖出价格:", Rgb(ETradeWTView::SellTxtColor(QimColorSet::sharedInstance())));
}

}  // namespace
