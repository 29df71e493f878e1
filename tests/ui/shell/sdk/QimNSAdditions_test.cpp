// The small view, font, text and image additions: view order, the system
// font by weight, measuring in the 310-point box with the defaults for a
// missing font and colour, drawing through the context, and named images
// from the resource folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/PngImage.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "ui/shell/sdk/QimNSExtendedImage.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

// Three subviews under one parent, added as a, b, c. The list runs from back to front, so the last
// entry is the frontmost view.
class ViewOrder : public ::testing::Test {
protected:
    ViewOrder() {
        a = AddNewSubview<tk::CView>(pParent.get());
        b = AddNewSubview<tk::CView>(pParent.get());
        c = AddNewSubview<tk::CView>(pParent.get());
    }
    // Gives plain pointers so that orders can be compared as vectors; the parent keeps the views
    // alive meanwhile.
    std::vector<tk::CView*> Order() const {
        std::vector<tk::CView*> v;
        for (const auto& p : pParent->Subviews())
            v.push_back(p.get());
        return v;
    }

    FakeMainLoop loop;
    // Must stand before the reference below, which is bound to the object it holds. Both are ready
    // before the constructor body adds the subviews.
    tk::TRef<tk::CView> pParent = tk::MakeRef<tk::CView>();
    tk::CView& parent = *pParent;
    tk::CView* a;
    tk::CView* b;
    tk::CView* c;
};

TEST_F(ViewOrder, MovesSubviewsToEitherEndOrBesideASibling) {
    // The steps build on one another, each starting from the order the last one left. Here a, b, c
    // becomes b, c, a.
    QimNSViewEx::bringSubviewToFront(parent, a);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{b, c, a}));
    QimNSViewEx::sendSubviewToBack(parent, a);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{a, b, c}));
    // With a sibling given, the view lands directly in front of it and not at the very front: a,
    // b, c becomes b, a, c.
    QimNSViewEx::bringSubviewToFront(parent, a, b);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{b, a, c}));
    // The counterpart places c directly behind a: b, a, c becomes b, c, a.
    QimNSViewEx::sendSubviewToBack(parent, c, a);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{b, c, a}));
    // No subview: nothing moves.
    QimNSViewEx::bringSubviewToFront(parent, nullptr);
    // A sibling alone is not enough to move anything.
    QimNSViewEx::sendSubviewToBack(parent, nullptr, b);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{b, c, a}));
}

TEST_F(ViewOrder, TakesAViewFromAnotherSuperview) {
    tk::TRef<tk::CView> pOther = tk::MakeRef<tk::CView>();
    tk::CView* d = AddNewSubview<tk::CView>(pOther.get());
    // The view is not a child of this parent yet, so the call has to adopt it. It must also leave
    // its old superview, or it would be listed under two parents.
    QimNSViewEx::sendSubviewToBack(parent, d);
    EXPECT_EQ(Order(), (std::vector<tk::CView*>{d, a, b, c}));
    EXPECT_TRUE(pOther->Subviews().empty());
}

TEST(QimNSFont, SystemFontOfSizeRegularOrBold) {
    const tk::CFontDesc regular = QimNSFont::qimFontOfSize(13, false);
    const tk::CFontDesc bold = QimNSFont::qimFontOfSize(15, true);
    // The families are compared with what the toolkit itself answers, so the test holds whatever
    // font the system uses.
    EXPECT_EQ(regular.family, tk::SystemFont(13).family);
    EXPECT_EQ(bold.family, tk::BoldSystemFont(15).family);
    EXPECT_EQ(regular.size, 13);
    EXPECT_EQ(bold.size, 15);
    EXPECT_FALSE(regular.bold);
    EXPECT_TRUE(bold.bold);
}

class TextAdditions : public ::testing::Test {
protected:
    FakeMainLoop loop;
    FakeMeasurerScope measurer;
    static constexpr float kVersion = 10.15f;
};

// Counts what it is asked to measure.
class CountingMeasurer : public tk::CFakeTextMeasurer {
public:
    // Counts first and then answers as the fake measurer does, so sizes stay usable while calls
    // are counted.
    tk::CSize MeasureText(const std::string& s, const tk::CFontDesc& f, double w) override {
        ++nCalls;
        return tk::CFakeTextMeasurer::MeasureText(s, f, w);
    }
    int nCalls = 0;
};

TEST_F(TextAdditions, EmptyTextMeasuresZeroWithoutAskingTheMeasurer) {
    CountingMeasurer counting;
    // The toolkit is given the address of a local object, so the fixture's measurer has to be
    // installed again before this function ends.
    tk::SetTextMeasurer(&counting);
    const tk::CFontDesc font = tk::SystemFont(40);
    EXPECT_EQ(QimNSString::sizeWithMyFont("", &font, kVersion), (tk::CSize{0, 0}));
    EXPECT_EQ(QimNSString::sizeWithMyFont3("", nullptr, kVersion, 5), (tk::CSize{0, 0}));
    EXPECT_EQ(counting.nCalls, 0);
    // The counterpart that gives the zero count above its meaning: one character does reach the
    // measurer, exactly once.
    EXPECT_NE(QimNSString::sizeWithMyFont("a", &font, kVersion), (tk::CSize{0, 0}));
    EXPECT_EQ(counting.nCalls, 1);
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached
    // and no pointer to the local measurer stays behind.
    tk::SetTextMeasurer(&measurer.Measurer());
}

TEST_F(TextAdditions, MeasuresIn310PointBoxWithTheDefaultFont) {
    tk::CFakeTextMeasurer& m = measurer.Measurer();
    const std::string strShort = "abcd";
    std::string strLong;
    for (int i = 0; i < 20; ++i)
        strLong += "word word ";  // 100 narrow characters
    const tk::CFontDesc font14 = tk::SystemFont(14);
    const tk::CFontDesc font12 = tk::SystemFont(12);

    EXPECT_EQ(QimNSString::sizeWithMyFont(strShort, &font14, kVersion),
              m.MeasureText(strShort, font14, 310));
    // A missing font is the system font of 12 points.
    EXPECT_EQ(QimNSString::sizeWithMyFont(strShort, nullptr, kVersion),
              m.MeasureText(strShort, font12, 310));
    const tk::CSize wrapped = QimNSString::sizeWithMyFont(strLong, nullptr, kVersion);
    // Width within the box together with more height than a short text shows that the text was
    // wrapped, not cut or left on one line.
    EXPECT_LE(wrapped.width, 310);
    EXPECT_GT(wrapped.height, m.MeasureText(strShort, font12, 310).height);
    // The last argument takes the place of the 310-point width.
    EXPECT_EQ(QimNSString::sizeWithMyFont3(strLong, nullptr, kVersion, 1000),
              m.MeasureText(strLong, font12, 1000));
    // The version chooses nothing here, 10.11 itself included.
    EXPECT_EQ(QimNSString::sizeWithMyFont(strLong, nullptr, 10.11f), wrapped);
    EXPECT_EQ(QimNSString::sizeWithMyFont(strLong, nullptr, 10.9f), wrapped);
}

TEST_F(TextAdditions, DrawsThroughTheContextAndReturnsTheMeasuredSize) {
    tk::CDrawRecorder rec;
    const tk::CRect r(1, 2, 100, 20);
    const tk::CFontDesc bold = tk::BoldSystemFont(14);
    const tk::CColor red = tk::CColor::Rgb(1, 0, 0);

    // Without font and colour the record shows 12 points, not bold, and opaque black, as 12,0 and
    // 0,0,0,1 in the first expected line.
    EXPECT_EQ(QimNSString::drawInMyRect("ab", rec, r, nullptr, kVersion, nullptr),
              QimNSString::sizeWithMyFont("ab", nullptr, kVersion));
    QimNSString::drawInMyRect("ab", rec, r, &bold, tk::kBreakTruncateTail, kVersion, &red);
    // The record's two numbers after the bold mark are alignment and line break: 0,4 for the tail
    // truncation above, which names no alignment, and 2,2 for this centred, clipped text.
    QimNSString::drawInMyRect("ab", rec, r, &bold, tk::kBreakClip, tk::kAlignCenter, kVersion,
                              &red);
    // Drawing at a point has no box, so its record carries no width, height, alignment or line
    // break.
    EXPECT_EQ(QimNSString::drawAtMyPoint("ab", rec, tk::CPoint{3, 4}, &bold, kVersion, &red),
              QimNSString::sizeWithMyFont("ab", &bold, kVersion));
    EXPECT_EQ(rec.Strings(), (std::vector<std::string>{
                                 "DrawText(1,2,100,20,12,0,0,0,0,0,0,1,\"ab\")",
                                 "DrawText(1,2,100,20,14,1,0,4,1,0,0,1,\"ab\")",
                                 "DrawText(1,2,100,20,14,1,2,2,1,0,0,1,\"ab\")",
                                 "DrawTextAtPoint(3,4,14,1,1,0,0,1,\"ab\")",
                             }));
}

// Points QIM_RESOURCE_DIR at a scratch folder for the scope.
class ResourceDirScope {
public:
    explicit ResourceDirScope(const std::string& strDir) {
        const char* psz = std::getenv("QIM_RESOURCE_DIR");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        if (psz != nullptr) m_strBefore = psz;
        // Kept apart from the text, so that a variable that was set but empty is not taken for one
        // that was unset.
        m_bHadBefore = psz != nullptr;
        setenv("QIM_RESOURCE_DIR", strDir.c_str(), 1);
    }
    ~ResourceDirScope() {
        if (m_bHadBefore) {
            setenv("QIM_RESOURCE_DIR", m_strBefore.c_str(), 1);
        } else {
            unsetenv("QIM_RESOURCE_DIR");
        }
    }
    // Not copyable, since a copy's destructor would also write the environment.
    ResourceDirScope(const ResourceDirScope&) = delete;
    ResourceDirScope& operator=(const ResourceDirScope&) = delete;

private:
    std::string m_strBefore;
    bool m_bHadBefore = false;
};

TEST(QimNSExtendedImage, LoadsTheDoubleSizeFileFirstFromTheResourceFolderOnly) {
    FakeMainLoop loop;
    ScratchDir dir;
    auto write = [&](const std::string& name, int nWidth, int nHeight) {
        ASSERT_TRUE(tk::WritePngImage(*tk::MakeRef<tk::CImage>(nWidth, nHeight), dir / name));
    };
    // These lie one level above the resource folder. The files exist in both sizes, so a
    // "../outside" that was followed would produce an image and fail the test.
    write("outside.png", 3, 2);
    write("outside@2x.png", 6, 4);
    std::filesystem::create_directories(dir / "res");
    write("res/logo.png", 3, 2);
    write("res/hi@2x.png", 6, 4);
    write("res/both@2x.png", 8, 6);
    write("res/both.png", 3, 3);
    ASSERT_TRUE(ScratchDir::Write(dir / "res/bad@2x.png", "no png"));
    write("res/bad.png", 5, 5);
    // Declared after the scratch folder, so the variable is put back before the folder object
    // goes.
    ResourceDirScope scope(dir / "res");

    struct Case {
        std::string name;
        int nPixelWidth;  // 0: no image
        tk::CSize size;
    };
    // A "@2x" picture of 6 by 4 pixels measures 3 by 2 points, and one of 8 by 6 measures 4 by 3.
    // For "both" the width of 8 instead of 3 tells which file was read. The last name is six bytes
    // long with a zero byte after "logo"; cut at that byte it would name an existing file, yet it
    // must give no image.
    const Case cases[] = {
        {"logo", 3, {3, 2}},
        {"logo.png", 3, {3, 2}},  // the extension is not doubled
        {"hi", 6, {3, 2}},        // "@2x": half its pixels
        {"hi.png", 6, {3, 2}},
        {"both", 8, {4, 3}},  // "@2x" before the plain file
        {"bad", 5, {5, 5}},   // a "@2x" file that does not load is passed over
        {"", 0, {}},
        {"missing", 0, {}},
        {"../outside", 0, {}},
        {"../outside.png", 0, {}},
        {"..", 0, {}},
        {"/logo", 0, {}},
        {std::string("logo\0x", 6), 0, {}},
    };
    for (const Case& c : cases) {
        tk::TRef<tk::CImage> image = QimNSExtendedImage::QimimageNamed(c.name);
        ASSERT_EQ(static_cast<bool>(image), c.nPixelWidth != 0) << '"' << c.name << '"';
        // The assertion above has already established that no image was expected here.
        if (!image) continue;
        EXPECT_EQ(image->PixelWidth(), c.nPixelWidth) << c.name;
        EXPECT_EQ(image->Size(), c.size) << c.name;
    }
}

}  // namespace
