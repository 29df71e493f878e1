// The data maintenance dialog on a real X server through the GTK backend:
// shown in the shared runner's window, an archive path typed into the
// own-stock backup field and the backup button clicked through XTEST, the
// informational sheet on screen matching the headless rendering of the
// same sheet, the archive on disk, and Esc closing the window with the
// dialog told once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/datatool/CDataToolViewController.h"
#include "ui/widgets/QimWindowController.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

// The shell's service object: the own-stock folder the bridge names.
class Services : public IConfigServices, public IZxgBridge {
public:
    platform::CValue OperateZXG(const platform::CValue&) override { return {}; }
    std::string GetZxgPath() override { return folder; }
    std::string folder;
};

// The dialog, counting what the runner and the toolkit tell it.
class CountingDialog : public CDataToolViewController {
public:
    using CDataToolViewController::CDataToolViewController;
    void OnCloseWindowController() override { ++nClosed; }
    int nClosed = 0, nAppeared = 0, nDisappeared = 0;

protected:
    void ViewDidAppear() override { ++nAppeared; }
    void ViewDidDisappear() override { ++nDisappeared; }
};

unsigned long Rgb(const tk::CColor& c) {
    auto channel = [](double f) {
        return (unsigned long)(std::lround(std::clamp(f, 0.0, 1.0) * 255));
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

int Distance(unsigned long a, unsigned long b) {
    int n = 0;
    for (int nShift : {16, 8, 0})
        n = std::max(n, std::abs(int((a >> nShift) & 0xFF) - int((b >> nShift) & 0xFF)));
    return n;
}

// The middle of a view as a screen pixel, the window's drawing area
// starting at (ox, oy).
void ScreenPoint(tk::CView* pView, int ox, int oy, int* px, int* py) {
    const tk::CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    *px = ox + int(r.MidX());
    *py = oy + int(fHeight - r.MidY());
}

// Types the text key by key (letters, digits and the path characters of a
// scratch folder), Shift held for capitals and "_".
void Type(XServer& x, const std::string& text) {
    for (char c : text) {
        if (std::isupper(static_cast<unsigned char>(c)))
            x.Key(XK_a + (c - 'A'), ShiftMask);
        else if (std::islower(static_cast<unsigned char>(c)))
            x.Key(XK_a + (c - 'a'));
        else if (std::isdigit(static_cast<unsigned char>(c)))
            x.Key(XK_0 + (c - '0'));
        else if (c == '_')
            x.Key(XK_minus, ShiftMask);
        else
            x.Key(c == '/' ? XK_slash : c == '.' ? XK_period : XK_minus);
    }
}

// The informational sheet the dialog shows after the backup to path,
// rendered by the headless backend: its pixels row by row, and its size.
std::vector<unsigned long> HeadlessSheet(Services* pServices, const std::string& path,
                                         tk::CSize* pSize) {
    static tk::CHeadlessBackend s_headless;  // outlives every window it made
    std::vector<unsigned long> pixels;
    tk::SetBackend(&s_headless);
    {
        tk::TRef<QimWindowController> runner = tk::MakeRef<QimWindowController>(nullptr);
        tk::TRef<CDataToolViewController> dialog = tk::MakeRef<CDataToolViewController>(pServices);
        dialog->setM_window(runner);
        dialog->ShowDatatoolView();
        dialog->m_zxg_backupPath_ctl()->SetStringValue(path);
        dialog->OnZxgBackUp();
        tk::CWindow* pSheet = dialog->LastAlert() ? dialog->LastAlert()->Window() : nullptr;
        if (pSheet != nullptr) {
            auto* host = tk::CHeadlessWindowHost::Of(pSheet);
            host->Render();
            *pSize = pSheet->ContentSize();
            for (int y = 0; y < int(pSize->height); ++y)
                for (int x = 0; x < int(pSize->width); ++x)
                    pixels.push_back(Rgb(host->PixelAt(x + 0.5, y + 0.5)));
            dialog->LastAlert()->Finish(tk::kAlertFirstButtonReturn);
        }
        runner->CloseWindow();
    }
    tk::SetBackend(tk::CGtkBackend::Instance());
    return pixels;
}

TEST(DataToolGtk, BackupTypedAndClickedOnScreen) {
    ScratchHome home;
    Services services;
    services.folder = home.Path() + "zxg";
    ASSERT_EQ(mkdir(services.folder.c_str(), 0700), 0);
    ASSERT_TRUE(ScratchDir::Write(services.folder + "/1.blk", "1600000\r\n"));
    const std::string archive = home.Path() + "out.zip";

    // The sheet as the headless backend draws it; its archive goes, so that
    // the one found later is the screen's.
    tk::CSize sheetSize;
    const std::vector<unsigned long> headless = HeadlessSheet(&services, archive, &sheetSize);
    ASSERT_FALSE(headless.empty());
    ASSERT_EQ(std::remove(archive.c_str()), 0);

    QimWindowController* runner = QimWindowController::sharedInstance();
    tk::TRef<CountingDialog> dialog = tk::MakeRef<CountingDialog>(&services);
    dialog->setM_window(runner);
    dialog->ShowDatatoolView();
    tk::CWindow* pWindow = runner->myWindow();
    ASSERT_EQ(pWindow->ContentView(), dialog->view());
    EXPECT_EQ(dialog->nAppeared, 1);
    ASSERT_TRUE(WaitPainted(pWindow));

    XServer x;
    ASSERT_TRUE(x.IsOpen());
    int ox = 0, oy = 0, px = 0, py = 0;
    ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
    tk::CTextField* pField = dialog->m_zxg_backupPath_ctl();
    ScreenPoint(pField, ox, oy, &px, &py);
    x.Click(px, py);
    ASSERT_TRUE(RunUntil([&] { return pWindow->FirstResponder() == pField; }));
    Type(x, archive);
    ASSERT_TRUE(RunUntil([&] { return pField->StringValue() == archive; }))
        << pField->StringValue();

    ScreenPoint(dialog->m_zxg_backup_bt(), ox, oy, &px, &py);
    x.Click(px, py);
    ASSERT_TRUE(RunUntil([&] {
        return dialog->LastAlert() != nullptr && dialog->LastAlert()->Window()->IsVisible();
    }));
    tk::CWindow* pSheet = dialog->LastAlert()->Window();
    EXPECT_EQ(pWindow->AttachedSheet(), pSheet);
    EXPECT_EQ(dialog->LastAlert()->AlertStyle(), tk::kAlertStyleInformational);
    EXPECT_EQ(dialog->LastAlert()->InformativeText(), "自选股备份成功!\r" + archive);
    EXPECT_EQ(pField->StringValue(), "");

    // The archive holds the list file (read back by python3's zipfile).
    const std::string listing = home.Path() + "listing.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import zipfile; print(zipfile.ZipFile('" +
                           archive + "').namelist())\" > " + listing)
                              .c_str()),
              0);
    EXPECT_EQ(ScratchDir::Read(listing), "['1.blk']\n");

    // The sheet on screen, the pointer away from it, against the headless
    // rendering at every fifth pixel.
    ASSERT_EQ(pSheet->ContentSize().width, sheetSize.width);
    ASSERT_EQ(pSheet->ContentSize().height, sheetSize.height);
    int sx = 0, sy = 0;
    ASSERT_TRUE(WaitPainted(pSheet));
    ASSERT_TRUE(x.AreaOrigin(pSheet, &sx, &sy));
    x.Move(sx + int(sheetSize.width) + 40, sy + int(sheetSize.height) + 40);
    ASSERT_TRUE(WaitPainted(pSheet));
    XServer::Shot shot;
    const int w = int(sheetSize.width), h = int(sheetSize.height);
    ASSERT_TRUE(x.Grab(sx, sy, w, h, &shot));
    int nCompared = 0, nDiffer = 0, nInk = 0;
    std::string strFirst;
    for (int y = 1; y < h; y += 5)
        for (int xx = 1; xx < w; xx += 5) {
            ++nCompared;
            const unsigned long screen = shot.Pixel(xx, y), want = headless[size_t(y * w + xx)];
            if (Distance(screen, 0xFFFFFF) > 64) ++nInk;
            if (Distance(screen, want) <= 2) continue;
            if (nDiffer++ == 0) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%d,%d: #%06lx vs #%06lx", xx, y, screen, want);
                strFirst = buf;
            }
        }
    EXPECT_EQ(nDiffer, 0) << "of " << nCompared << " pixels; first at " << strFirst;
    EXPECT_GT(nInk, 0) << "the sheet shows no text";

    // Return takes the sheet's one button; then Esc closes the window.
    x.Key(XK_Return);
    ASSERT_TRUE(RunUntil([&] { return pWindow->AttachedSheet() == nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return pWindow->IsKeyWindow(); }));
    // Xvfb runs no window manager, so nothing hands the X focus back from
    // the sheet's window once it goes: the window is presented as a window
    // manager would.
    gtk_window_present(tk::CGtkWindowHost::Of(pWindow)->NativeWindow());
    ASSERT_TRUE(RunUntil([&] {
        ::Window focus = 0;
        int nRevert = 0;
        XGetInputFocus(x.XDisplay(), &focus, &nRevert);
        return focus == XServer::TopLevel(pWindow);
    }));
    x.Key(XK_Escape);
    ASSERT_TRUE(RunUntil([&] { return !pWindow->IsVisible(); }));
    EXPECT_EQ(dialog->nClosed, 1);
    EXPECT_EQ(dialog->nDisappeared, 1);
    EXPECT_EQ(runner->m_delegate(), nullptr);
    QimWindowRunner::ResetSharedInstances();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    // The run owns the shared objects the tests make (the skin's sets, ...).
    platform::CSharedObjects owner;
    return RUN_ALL_TESTS();
}
