// The set-up of the tests of the scroll view, the segment bar and the tab
// bar: one scratch home for the binary with the shipped home folder (skins,
// colour and size tables), the skin list stored, and the quote hub made
// once on a host that loads the skin's images. Per case the headless
// backend with a fake clock, the fake text measurer, and the widget hooks
// recorded; the black scheme to start with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/widgets/WidgetTestHooks.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

inline constexpr uint64_t kBlackScheme = 0;
inline constexpr uint64_t kWhiteScheme = 1;

// The quote hub of the binary.
QIMCoreSDKDelegateios* TestCore();
// Switches the skin scheme of the colour set and the hub.
void SetScheme(uint64_t nScheme);

// A colour record whose every segment-bar entry is a colour of its own:
// red = the entry's number (1 to 12), green = 100 + style, blue 0, opaque.
std::shared_ptr<EQimGetData> NumberedColours(int32_t nStyle);
// The colour NumberedColours gives entry n.
tk::CColor Numbered(int n, int32_t nStyle = 0);

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the main loop's work due within fSeconds of the fake clock.
    void Advance(double fSeconds);
    // A window point at a point of a view (its coordinates).
    static tk::CPoint At(const tk::CView* pView, tk::CPoint pt) {
        return pView->ConvertPointToView(pt, nullptr);
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{tk::CRect(0, 0, 800, 400)};
    RecordingHooks hooks;
};
