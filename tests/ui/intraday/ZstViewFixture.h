// The set-up of the chart view's tests: one scratch home for the binary with
// the shipped home folder (skins, colour and size tables, settings files),
// the skin list stored and the quote hub made once on a host that loads the
// skin's images and answers the main quote host's markets; the fixture
// trading-time table (fixtures/timecfg.ini) written into that home and
// loaded by the configuration's own loader. Per case the fake main loop
// (the view's timers step with its clock), the headless backend, the fake
// text measurer and a container that answers the view's session-time
// requests through QimZstSessionTime over that table.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RefObject.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/intraday/EQimZstView.h"

class QIMCoreSDKDelegateios;
class timecfgInfo;

// The skin-image lookups in sub-folders the hub's host was asked for, as
// "folder|name", in order (cases clear it).
std::vector<std::string>& ZstSkinLookups();
// The quote hub of the binary.
QIMCoreSDKDelegateios* ZstTestCore();
// The fixture trading-time table, loaded once.
std::shared_ptr<const timecfgInfo> ZstTestTimeTable();

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A minute of the chart's data.
inline Minute_Unit MinuteOf(int16_t nMinute, float fNow, float fAverage, uint32_t nVol,
                            int32_t nHold = 0) {
    Minute_Unit m;
    m.minute = nMinute;
    m.now = fNow;
    m.average = fAverage;
    m.nowvol = nVol;
    m.volinstock = nHold;
    return m;
}

// The view's container: the session times through QimZstSessionTime over
// the fixture table; the navigation requests counted.
class ZstTestContainer : public ZstSessionContainer {
public:
    ZstTestContainer() : ZstSessionContainer(ZstTestTimeTable()) {}

    bool IsAppInBackGround() override { return bInBackground; }
    void OnZstSingleClick() override { ++nSingleClicks; }
    void OnZstDoubleClick() override { ++nDoubleClicks; }

    bool bInBackground = false;
    int nSingleClicks = 0;
    int nDoubleClicks = 0;
};

// How a case makes its view: the container's own creation values unless
// changed (frame 0, 0, w, h; title height 15; fonts 12; no code, market 0).
struct ZstViewParams {
    double fWidth = 800;
    double fHeight = 500;
    std::string zqdm;
    int32_t nSetcode = 0;
    bool bHeriflag = false;
    bool bQqbdflag = false;
    bool bGgflag = false;
};

class ZstViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A view made as the container makes it, with the container as its
    // delegate (nothing else set).
    tk::TRef<EQimZstView> MakeView(const ZstViewParams& params = {});
    // Moves the fake clock and runs what became due.
    void Advance(double fSeconds);

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    ZstTestContainer container;
};
