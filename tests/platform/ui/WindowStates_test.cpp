// Miniaturising, zooming, full screen, drag moves, live resizes and sheets
// of a toolkit window on the headless backend.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::CSize;
using tk::CWindow;

// Streams drop the trailing zeros of whole doubles, so kStart reads "100,100,400x300". The
// expected strings in the tables depend on exactly this form.
std::string RectText(const CRect& r) {
    std::ostringstream s;
    s << r.MinX() << "," << r.MinY() << "," << r.Width() << "x" << r.Height();
    return s.str();
}

const CRect kScreen(0, 0, 1000, 800);
// Leaves 40 points free at the bottom and 20 at the top of the screen (40 + 740 = 780 of 800), so
// a zoomed rectangle can't be mistaken for a full-screen one.
const CRect kVisible(0, 40, 1000, 740);
const CRect kStart(100, 100, 400, 300);

// Every notification with the window as object, shortened, with the content
// rectangle it was posted at.
class WindowStates : public ::testing::Test {
protected:
    // The screen frames are set before the window exists, and the observer is added after it, so
    // nothing posted during construction gets into the log. The empty name subscribes to all
    // names; the object argument narrows them to this window.
    void SetUp() override {
        headless.Backend().SetScreenFrame(kScreen);
        headless.Backend().SetVisibleScreenFrame(kVisible);
        window = std::make_unique<HeadlessWindow>(kStart);
        CWindow* pWindow = window->operator->();
        tk::CNotificationCenter::Default().AddObserver(
            this, "", pWindow, [this, pWindow](const tk::CNotification& n) {
                std::string name = n.name;
                // rfind with position 0 matches only at the start, which makes it a prefix test.
                // "TkWindow" has 8 characters, so "TkWindowDidMove" is logged as "DidMove".
                if (name.rfind("TkWindow", 0) == 0) name = name.substr(8);
                // Key changes and closing come with showing and destroying a window rather than
                // with the operations under test, so they are kept out of the expected logs.
                if (name == "DidBecomeKey" || name == "DidResignKey" || name == "WillClose") return;
                // The rectangle is read while the notification is being delivered. That is how the
                // tables tell a notification posted before a change from one posted after it.
                log.push_back(name + "@" + RectText(pWindow->ContentRect()));
            });
    }
    // The observer goes first because its callback holds a raw pointer to the window and must not
    // run once the window is being destroyed. OperationsTable also calls this by hand between
    // cases.
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        window.reset();
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    // Held by pointer so that SetUp can build a new window for each table case. It is declared
    // after loop and headless, so it is also destroyed before them.
    std::unique_ptr<HeadlessWindow> window;
    std::vector<std::string> log;
};

enum EOp { kMini, kDemini, kZoom, kFull, kDrag, kEndDrag, kPress, kLiveEnd };
struct Step {
    EOp op;
    // Read for kDrag only; the other operations leave it at its default.
    CSize offset = {};
};

TEST_F(WindowStates, OperationsTable) {
    struct Case {
        const char* name;
        bool bHostMoves;
        std::vector<Step> steps;
        std::vector<std::string> log;
        // What the window asked of its host, in order. It is compared separately from the
        // notifications, since a request can be made without a notification following, as when the
        // host takes over a move.
        std::vector<std::string> requests;
        CRect rEnd;
        bool bMini, bZoomed, bFull;
    };
    const std::string s = "@100,100,400x300", v = "@0,40,1000x740", f = "@0,0,1000x800";
    // The logs fix the order as well as the content. DidResize comes before DidMove, yet both
    // already carry the complete new rectangle, so size and origin change together before either
    // is posted. In the plain drag case the origin goes from 100,100 to 110,105, then to 107,107,
    // and after the end of that drag a new one takes it to 108,108 with a second "move" request.
    const std::vector<Case> cases = {
        {"miniaturise twice, then back",
         false,
         {{kMini}, {kMini}, {kDemini}, {kDemini}},
         {"DidMiniaturize" + s, "DidDeminiaturize" + s},
         {"miniaturize", "deminiaturize"},
         kStart,
         false,
         false,
         false},
        {"zoom to the visible frame and back",
         false,
         {{kZoom}, {kZoom}},
         {"DidResize" + v, "DidMove" + v, "DidResize" + s, "DidMove" + s},
         {"zoom", "unzoom"},
         kStart,
         false,
         false,
         false},
        {"zoom while miniaturised brings the window back first",
         false,
         {{kMini}, {kZoom}},
         {"DidMiniaturize" + s, "DidDeminiaturize" + s, "DidResize" + v, "DidMove" + v},
         {"miniaturize", "deminiaturize", "zoom"},
         kVisible,
         false,
         true,
         false},
        {"full screen: will before the change, did after; leaving restores",
         false,
         {{kFull}, {kFull}},
         {"WillEnterFullScreen" + s, "DidResize" + f, "DidMove" + f, "DidEnterFullScreen" + f,
          "WillExitFullScreen" + f, "DidResize" + s, "DidMove" + s, "DidExitFullScreen" + s},
         {"fullscreen", "exit-fullscreen"},
         kStart,
         false,
         false,
         false},
        {"full screen during a zoom gives the zoom back; zoom in full screen does nothing",
         false,
         {{kZoom}, {kFull}, {kZoom}, {kFull}},
         {"DidResize" + v, "DidMove" + v, "WillEnterFullScreen" + v, "DidResize" + f, "DidMove" + f,
          "DidEnterFullScreen" + f, "WillExitFullScreen" + f, "DidResize" + v, "DidMove" + v,
          "DidExitFullScreen" + v},
         {"zoom", "fullscreen", "exit-fullscreen"},
         kVisible,
         false,
         true,
         false},
        {"full screen of a miniaturised window brings it back first",
         false,
         {{kMini}, {kFull}},
         {"DidMiniaturize" + s, "DidDeminiaturize" + s, "WillEnterFullScreen" + s, "DidResize" + f,
          "DidMove" + f, "DidEnterFullScreen" + f},
         {"miniaturize", "deminiaturize", "fullscreen"},
         kScreen,
         false,
         false,
         true},
        {"a drag moves by the accumulated offsets; the host is asked once per drag",
         false,
         {{kDrag, {10, 5}}, {kDrag, {-3, 2}}, {kEndDrag}, {kDrag, {1, 1}}},
         {"DidMove@110,105,400x300", "DidMove@107,107,400x300", "DidMove@108,108,400x300"},
         {"move", "move"},
         CRect(108, 108, 400, 300),
         false,
         false,
         false},
        {"a host that took the move over leaves the rectangle alone until a new press",
         true,
         {{kDrag, {10, 5}}, {kDrag, {3, 3}}, {kPress}, {kDrag, {1, 1}}},
         {},
         {"move", "move"},
         kStart,
         false,
         false,
         false},
        {"no drag move in full screen",
         false,
         {{kFull}, {kDrag, {10, 10}}},
         {"WillEnterFullScreen" + s, "DidResize" + f, "DidMove" + f, "DidEnterFullScreen" + f},
         {"fullscreen"},
         kScreen,
         false,
         false,
         true},
        {"the end of a live resize",
         false,
         {{kLiveEnd}},
         {"DidEndLiveResize" + s},
         {},
         kStart,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so the first pass throws that window
        // away. Every case thus starts from a new window at kStart, and the log is emptied while
        // no observer is attached. The last window is left to the framework's own TearDown.
        TearDown();
        log.clear();
        SetUp();
        HeadlessWindow& w = *window;
        w.Host().SetTakesInteractiveMoves(c.bHostMoves);
        for (const Step& step : c.steps) {
            switch (step.op) {
                case kMini:
                    w->Miniaturize();
                    break;
                case kDemini:
                    w->Deminiaturize();
                    break;
                case kZoom:
                    w->Zoom();
                    break;
                case kFull:
                    w->ToggleFullScreen();
                    break;
                case kDrag:
                    w->DragMoveBy(step.offset);
                    break;
                case kEndDrag:
                    w->EndDragMove();
                    break;
                case kPress:
                    // The press goes through the host, as real input would, and not straight to
                    // the window. It is what ends a move the host took over: the next drag asks
                    // the host again, which gives the second "move" in that case.
                    w.Host().MouseDown({5, 5});
                    w.Host().MouseUp({5, 5});
                    break;
                case kLiveEnd:
                    w->LiveResizeEnded();
                    break;
            }
        }
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(w.Host().Requests(), c.requests);
        EXPECT_EQ(w->ContentRect(), c.rEnd) << RectText(w->ContentRect());
        EXPECT_EQ(w->IsMiniaturized(), c.bMini);
        EXPECT_EQ(w->IsZoomed(), c.bZoomed);
        EXPECT_EQ(w->IsFullScreen(), c.bFull);
    }
}

// Places sheets at a line of its choosing, or leaves the default.
class SheetDelegate : public tk::IWindowDelegate {
public:
    std::optional<double> line;
    // The default rectangle the window offered, kept so that the test can check it whether or not
    // the delegate overrides it.
    CRect rAsked;
    std::optional<CRect> WindowWillPositionSheet(CWindow*, CWindow*,
                                                 const CRect& rDefault) override {
        rAsked = rDefault;
        if (!line) return std::nullopt;
        // Only the height of the line differs from the default; the result is again a rectangle of
        // zero height, in the content's own coordinates.
        return CRect(0, *line, rDefault.Width(), 0);
    }
};

TEST_F(WindowStates, SheetsAttachUnderTheTopLineOrTheDelegatesAndEndWithANotification) {
    struct Case {
        const char* name;
        std::optional<double> line;
        CRect rSheet;
    };
    // The window's content: (100, 100), 400 × 300; the sheet 200 × 100.
    const Case cases[] = {
        {"default: under the content's top edge", std::nullopt, CRect(200, 300, 200, 100)},
        {"the delegate's line 30 points lower", 270.0, CRect(200, 270, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The delegate lives for one pass while the fixture's window lives on, so it has to be
        // detached before the pass ends.
        SheetDelegate delegate;
        delegate.line = c.line;
        (*window)->SetDelegate(&delegate);
        tk::TRef<CWindow> sheet = tk::MakeRef<CWindow>(CRect(0, 0, 200, 100));
        std::vector<int> codes;
        (*window)->BeginSheet(sheet, [&](int n) {
            codes.push_back(n);
            // Written to the same log as the notifications, which lets the test check that the
            // completion handler runs before DidEndSheet is posted.
            log.push_back("done");
        });
        // The top edge of the 400 × 300 content as a line of no height, with the origin at the
        // content's corner and not the screen's.
        EXPECT_EQ(delegate.rAsked, CRect(0, 300, 400, 0));
        // The sheet is centred and hangs down from the line. x is 100 + (400 - 200) / 2 = 200; y
        // is 100 + 300 - 100 = 300 by default, and 100 + 270 - 100 = 270 for the delegate's line.
        EXPECT_EQ(sheet->ContentRect(), c.rSheet) << RectText(sheet->ContentRect());
        EXPECT_TRUE(sheet->IsVisible());
        EXPECT_EQ((*window)->AttachedSheet(), sheet.get());
        (*window)->EndSheet(sheet, 7);
        EXPECT_EQ(codes, std::vector<int>{7});
        EXPECT_EQ(log, (std::vector<std::string>{"done", "DidEndSheet@100,100,400x300"}));
        EXPECT_FALSE(sheet->IsVisible());
        // A second end of the same sheet posts nothing more.
        (*window)->EndSheet(sheet, 8);
        // Still two entries, so code 8 reached neither the handler nor the observers.
        EXPECT_EQ(log.size(), 2u);
        (*window)->SetDelegate(nullptr);
        sheet->Close();
    }
}

}  // namespace
