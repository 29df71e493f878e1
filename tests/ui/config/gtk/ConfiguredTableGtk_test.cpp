// A quote table drawn on a real X server by the GTK backend, with its row
// height, fonts and colours taken from the layout metrics and the scheme
// colours that the shipped files give: the screen shows the configured
// colours at the rows' pixels, matches the headless rendering of the same
// window, and follows a switch to the black scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/SharedObjects.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/util/QimUtil.h"

// After the value tree: X11's headers define "Bool".
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

namespace fs = std::filesystem;
using tk::CRect;

const std::string kSourceRoot = QIM_SOURCE_ROOT;
constexpr double kWidth = 360, kHeight = 260;
constexpr int kRows = 5;  // few enough that the table's own background shows below them

// A colour as 0xRRGGBB, each channel rounded.
unsigned long Rgb(const tk::CColor& c) {
    auto channel = [](double f) {
        return (unsigned long)(std::lround(std::clamp(f, 0.0, 1.0) * 255));
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

int Channel(unsigned long v, int nShift) {
    return int((v >> nShift) & 0xFF);
}

// The largest difference of one channel.
int Distance(unsigned long a, unsigned long b) {
    return std::max({std::abs(Channel(a, 16) - Channel(b, 16)),
                     std::abs(Channel(a, 8) - Channel(b, 8)),
                     std::abs(Channel(a, 0) - Channel(b, 0))});
}

std::string Hex(unsigned long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06lx", v);
    return buf;
}

// The quote table as a page would set it up from the two objects: rows
// alternate between the odd and the even row colour, the first row being
// odd; names in the name colour and the grid font; titles in the grid
// header's font and bold face. Colours are read when rows are made, so a
// reload after a scheme switch shows the new ones.
class ConfiguredTable : public tk::ITableViewDataSource, public tk::ITableViewDelegate {
public:
    ConfiguredTable(const PositionInfo& pos, const ColourInfo& colours)
        : m_pos(pos), m_colours(colours) {}

    int NumberOfRows(tk::CTableView*) override { return kRows; }
    std::string ObjectValue(tk::CTableView*, tk::CTableColumn* c, int r) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, c->Identifier() == "code" ? "6000%02d" : "股票%d", r);
        return buf;
    }
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* t, tk::CTableColumn* c, int r) override {
        auto label = tk::MakeRef<tk::CLabel>(CRect(), ObjectValue(t, c, r));
        label->SetFont(PositionFont(m_pos.SCGrid_Font(), m_pos.SCGrid_FontBold()));
        label->SetTextColor(Colour(m_colours.SCGrid_NameColor()));
        return label;
    }
    void DidAddRowView(tk::CTableView*, tk::CTableRowView* pRow, int r) override {
        pRow->SetBackgroundColor(Colour(r % 2 == 0 ? m_colours.SCGrid_OddRowBackColor()
                                                   : m_colours.SCGrid_EvenRowBackColor()));
    }

    // Sets the table's look from the objects (again after a scheme switch).
    void Apply(tk::CTableView* t, bool bHeaderBold) {
        t->SetRowHeight(m_pos.SCGrid_Height());
        t->SetBackgroundColor(Colour(m_colours.SCGrid_BackColor()));
        tk::CTextStyle style;
        style.font =
            PositionFont(m_pos.SCGridHead_Font(), bHeaderBold ? m_pos.SCGridHead_FontBold() : 0);
        for (auto& c : t->TableColumns())
            c->SetHeaderStyle(style);
        t->ReloadData();
    }

private:
    // An unset colour would be a fault of the shipped files; the test
    // checks them before it draws.
    static tk::CColor Colour(const ColourInfo::Colour& c) {
        return c.value_or(tk::CColor::Clear());
    }

    const PositionInfo& m_pos;
    const ColourInfo& m_colours;
};

struct Views {
    tk::TRef<tk::CWindow> window;
    tk::TRef<tk::CTableView> table;
};

// The same window under whichever backend is installed.
Views Build(ConfiguredTable* pConfig, bool bHeaderBold = true) {
    Views v;
    v.window = tk::MakeRef<tk::CWindow>(CRect(0, 0, kWidth, kHeight),
                                        tk::kStyleTitled | tk::kStyleClosable);
    v.window->SetTitle("configured table");
    auto* scroll =
        AddNewSubview<tk::CScrollView>(v.window->ContentView(), CRect(0, 0, kWidth, kHeight));
    v.table = tk::MakeRef<tk::CTableView>();
    v.table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("code", 100));
    v.table->AddTableColumn(tk::MakeRef<tk::CTableColumn>("name", 240));
    v.table->TableColumns()[0]->SetTitle("代码");
    v.table->TableColumns()[1]->SetTitle("名称");
    scroll->SetDocumentView(v.table);
    v.table->SetDataSource(pConfig);
    v.table->SetDelegate(pConfig);
    pConfig->Apply(v.table, bHeaderBold);
    return v;
}

// The headless rendering of the window, each pixel as 0xRRGGBB.
struct Rendering {
    Views views;
    tk::CHeadlessWindowHost* pHost = nullptr;
    unsigned long Pixel(int x, int y) const { return Rgb(pHost->PixelAt(x + 0.5, y + 0.5)); }
};

void RenderHeadless(ConfiguredTable* pConfig, bool bHeaderBold, Rendering* pOut) {
    // One for the process: it outlives every window it made.
    static tk::CHeadlessBackend s_headless;
    tk::SetBackend(&s_headless);
    pOut->views = Build(pConfig, bHeaderBold);
    tk::SetBackend(tk::CGtkBackend::Instance());
    pOut->pHost = tk::CHeadlessWindowHost::Of(pOut->views.window);
    pOut->pHost->Render();
}

// The home folder is a scratch copy of the shipped one; the program's
// resources are the shipped ones.
class ConfiguredTableGtk : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.Set("QIM_RESOURCE_DIR", kSourceRoot + "/resources/bundle/");
        const std::string home = QimUtil::GetHomePath();
        ASSERT_EQ(home.rfind(m_home.Path(), 0), 0u) << home;
        fs::create_directories(home);
        fs::copy(kSourceRoot + "/resources/home", home, fs::copy_options::recursive);
    }

    ScratchHome m_home;
};

// Where the window's pixels are on the screen, and a look at them.
struct Screen {
    XServer x;
    int ox = 0, oy = 0;
    XServer::Shot shot;

    bool Take(tk::CWindow* pWindow) {
        if (!WaitPainted(pWindow) || !x.AreaOrigin(pWindow, &ox, &oy)) return false;
        if (shot.pImage) {  // the earlier look
            XDestroyImage(shot.pImage);
            shot.pImage = nullptr;
        }
        return x.Grab(ox, oy, int(kWidth), int(kHeight), &shot);
    }
    unsigned long Pixel(int px, int py) const { return shot.Pixel(px, py); }
};

// A point of the table as a pixel of the window (top-left origin).
void TablePixel(tk::CTableView* t, tk::CPoint pt, int* px, int* py) {
    tk::CPoint w = t->ConvertPointToView(pt, nullptr);
    *px = int(std::floor(w.x));
    *py = int(std::floor(kHeight - w.y));
}

// Every sixth pixel of the screen against the headless rendering.
void ExpectSameAsHeadless(const Screen& screen, const Rendering& headless) {
    int nCompared = 0, nDiffer = 0;
    std::string strFirst;
    for (int y = 2; y < kHeight; y += 6)
        for (int x = 2; x < kWidth; x += 6) {
            ++nCompared;
            if (Distance(screen.Pixel(x, y), headless.Pixel(x, y)) > 2) {
                ++nDiffer;
                if (strFirst.empty())
                    strFirst = std::to_string(x) + "," + std::to_string(y) + ": " +
                               Hex(screen.Pixel(x, y)) + " vs " + Hex(headless.Pixel(x, y));
            }
        }
    EXPECT_EQ(nDiffer, 0) << "of " << nCompared << " pixels; first at " << strFirst;
}

// The rows' backgrounds right of the names, the table's own background
// below the last row, the row boundaries at the configured height, and the
// names' darkest (or lightest) stroke in the name colour.
void ExpectConfiguredColours(const Screen& screen, tk::CTableView* t, const PositionInfo& pos,
                             const ColourInfo& colours) {
    const unsigned long odd = Rgb(*colours.SCGrid_OddRowBackColor());
    const unsigned long even = Rgb(*colours.SCGrid_EvenRowBackColor());
    const unsigned long back = Rgb(*colours.SCGrid_BackColor());
    const unsigned long name = Rgb(*colours.SCGrid_NameColor());
    const double h = pos.SCGrid_Height();
    const CRect nameColumn = t->RectOfColumn(1);
    const double xRight = nameColumn.MaxX() - 6;
    for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const unsigned long want = r % 2 == 0 ? odd : even;
        int px, py;
        // First and last pixel line of the row, at the configured height.
        TablePixel(t, {xRight, r * h + 0.5}, &px, &py);
        EXPECT_LE(Distance(screen.Pixel(px, py), want), 2)
            << Hex(screen.Pixel(px, py)) << " want " << Hex(want);
        TablePixel(t, {xRight, (r + 1) * h - 0.5}, &px, &py);
        EXPECT_LE(Distance(screen.Pixel(px, py), want), 2)
            << Hex(screen.Pixel(px, py)) << " want " << Hex(want);
        // The name's pixel nearest the name colour is that colour.
        int nBest = 256;
        const CRect cell = t->FrameOfCellAtColumn(1, r);
        for (double y = cell.MinY() + 1; y < cell.MaxY() - 1; ++y)
            for (double x = cell.MinX() + 1; x < cell.MinX() + 60; ++x) {
                TablePixel(t, {x + 0.5, y + 0.5}, &px, &py);
                nBest = std::min(nBest, Distance(screen.Pixel(px, py), name));
            }
        EXPECT_LE(nBest, 16) << "name colour " << Hex(name);
    }
    int px, py;
    TablePixel(t, {xRight, kRows * h + 3.5}, &px, &py);
    ASSERT_LT(py, kHeight - 2);
    EXPECT_LE(Distance(screen.Pixel(px, py), back), 2)
        << Hex(screen.Pixel(px, py)) << " want " << Hex(back);
}

// The darkness of the header's titles: what bold adds.
long HeaderInk(const std::function<unsigned long(int, int)>& fnPixel, tk::CTableView* t) {
    long nInk = 0;
    tk::CView* pHeader = t->HeaderView();
    CRect b = pHeader->Bounds();
    for (double y = b.MinY() + 2; y < b.MaxY() - 2; ++y)
        for (double x = b.MinX() + 2; x < b.MinX() + 80; ++x) {
            tk::CPoint w = pHeader->ConvertPointToView({x + 0.5, y + 0.5}, nullptr);
            unsigned long v = fnPixel(int(std::floor(w.x)), int(std::floor(kHeight - w.y)));
            nInk += 255 - std::min({Channel(v, 16), Channel(v, 8), Channel(v, 0)});
        }
    return nInk;
}

TEST_F(ConfiguredTableGtk, ScreenShowsTheShippedSchemesAndMatchesHeadless) {
    PositionInfo pos;
    ColourInfo colours;
    // What the window reads is configured by the shipped files.
    ASSERT_GT(pos.SCGrid_Height(), 0);
    ASSERT_GT(pos.SCGrid_Font(), 0);
    ASSERT_GT(pos.SCGridHead_Font(), 0);
    ASSERT_NE(int(pos.SCGridHead_FontBold()), 0);
    for (const auto* c : {&colours.SCGrid_BackColor(), &colours.SCGrid_OddRowBackColor(),
                          &colours.SCGrid_EvenRowBackColor(), &colours.SCGrid_NameColor()})
        ASSERT_TRUE(c->has_value());
    const unsigned long whiteEven = Rgb(*colours.SCGrid_EvenRowBackColor());
    ASSERT_GT(Distance(whiteEven, Rgb(*colours.SCGrid_OddRowBackColor())), 4);

    ConfiguredTable config(pos, colours);
    Views v = Build(&config);
    v.window->MakeKeyAndOrderFront();
    // The pointer off the window: no hover changes what is drawn.
    Screen screen;
    ASSERT_TRUE(screen.x.IsOpen());
    ASSERT_TRUE(WaitPainted(v.window));
    ASSERT_TRUE(screen.x.AreaOrigin(v.window, &screen.ox, &screen.oy));
    screen.x.Move(screen.ox + int(kWidth) + 50, screen.oy + int(kHeight) + 50);
    ASSERT_TRUE(screen.Take(v.window));
    {
        SCOPED_TRACE("white");
        ExpectConfiguredColours(screen, v.table, pos, colours);
        Rendering headless;
        RenderHeadless(&config, true, &headless);
        ExpectSameAsHeadless(screen, headless);
        // The header is drawn in the configured bold face: darker than
        // the same titles in the regular face.
        Rendering regular;
        RenderHeadless(&config, false, &regular);
        long nScreenInk = HeaderInk([&](int x, int y) { return screen.Pixel(x, y); }, v.table);
        long nRegularInk =
            HeaderInk([&](int x, int y) { return regular.Pixel(x, y); }, regular.views.table);
        EXPECT_GT(nScreenInk, nRegularInk + nRegularInk / 10)
            << nScreenInk << " vs " << nRegularInk;
        headless.views.window->Close();
        regular.views.window->Close();
    }

    // The hub's scheme switch: the scheme list, then the colour file.
    colours.fillScehme("colourInfo_black");
    colours.FillColorSet("black");
    ASSERT_TRUE(colours.SCGrid_EvenRowBackColor().has_value());
    ASSERT_GT(Distance(Rgb(*colours.SCGrid_EvenRowBackColor()), whiteEven), 64);
    config.Apply(v.table, true);
    ASSERT_TRUE(screen.Take(v.window));
    {
        SCOPED_TRACE("black");
        ExpectConfiguredColours(screen, v.table, pos, colours);
        Rendering headless;
        RenderHeadless(&config, true, &headless);
        ExpectSameAsHeadless(screen, headless);
        headless.views.window->Close();
    }
    v.window->Close();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    // The run owns the shared objects the tests make (the skin's sets, ...).
    platform::CSharedObjects owner;
    return RUN_ALL_TESTS();
}
