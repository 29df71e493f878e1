// The set-up of the order-book panel's tests: the binary's quote hub (the
// shipped home and skins, see ZstViewFixture.h), the fake main loop, the
// headless backend and the fake text measurer per case; a page that keeps
// the panel's page messages; and a pass of the panel's drawing into a
// recorder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimVCProtocol.h"

// Keeps every page message it is handed.
class MessagePage : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg.DeepCopy()); }
    std::vector<platform::CValue> messages;
};

// One text the panel drew.
struct DrawnText {
    std::string text;
    tk::CRect rect;
    tk::CColor colour;
    int nAlign = 0;
};

class FulltickTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(ZstTestCore(), nullptr); }
    void TearDown() override { loop.Loop().RunPending(); }

    // A panel on the hub's scheme, with the price colour by direction.
    tk::TRef<DataFulltickComponent> MakePanel(double fWidth, double fHeight, int32_t nTickflag) {
        auto panel = tk::MakeRef<DataFulltickComponent>(tk::CRect(0, 0, fWidth, fHeight),
                                                        ZstTestCore(), nTickflag);
        panel->m_ColourInfo = DirectionColours();
        return panel;
    }
    // The shipped scheme gives the panel's price key one colour of its own
    // whatever the direction; without it the key answers the scheme's
    // rising, falling and level colours, which the cases tell apart.
    static std::shared_ptr<ColourInfo> DirectionColours() {
        static const std::shared_ptr<ColourInfo> s_colours = [] {
            auto p = std::make_shared<ColourInfo>(*ZstTestCore()->GetColorInfo());
            p->SetColour(ColourInfo::kColour_GGKPanKou_PriceColor, std::nullopt);
            return p;
        }();
        return s_colours;
    }
    // One drawing pass over the panel's bounds.
    static tk::CDrawRecorder Draw(DataFulltickComponent& panel) {
        tk::CDrawRecorder recorder;
        panel.DrawRect(recorder, panel.Bounds());
        return recorder;
    }
    static std::vector<DrawnText> Texts(const tk::CDrawRecorder& recorder) {
        std::vector<DrawnText> texts;
        for (const tk::CDrawCall& call : recorder.Calls()) {
            if (call.op != "DrawText") continue;
            const std::vector<double>& a = call.args;
            texts.push_back({call.text, tk::CRect(a[0], a[1], a[2], a[3]),
                             tk::CColor{a[8], a[9], a[10], a[11]}, static_cast<int>(a[6])});
        }
        return texts;
    }
    static std::vector<std::string> Strings(const std::vector<DrawnText>& texts) {
        std::vector<std::string> out;
        for (const DrawnText& t : texts)
            out.push_back(t.text);
        return out;
    }
    static const ColourInfo& Colours() { return *DirectionColours(); }
    static const PositionInfo& Metrics() { return *ZstTestCore()->GetPosInfo(); }
    // The price colour of a flag (0 rising, 1 falling, 2 level).
    static tk::CColor UpDown(int32_t nFlag) {
        return Colours().GetUpDownColor("GGKPanKou_PriceColor", nFlag).value();
    }
    static MmpInfo Level(float fSell, uint64_t nSellVol, float fBuy, uint64_t nBuyVol) {
        MmpInfo m;
        m.sellp = fSell;
        m.sellv = nSellVol;
        m.buyp = fBuy;
        m.buyv = nBuyVol;
        return m;
    }
    static double Width(const std::string& text, double fSize) {
        return tk::TextMeasurer().MeasureText(text, tk::SystemFont(fSize), 310).width;
    }
    static double Height(const std::string& text, double fSize) {
        return tk::TextMeasurer().MeasureText(text, tk::SystemFont(fSize), 310).height;
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
};
