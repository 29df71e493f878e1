// The forms' multi-line input: its selections marked olive once selected
// and blue while current, as drawn, and every key-up going to the form.
#include "ui/widgets/CustonTextView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::CTextRange;

// Records the key-ups; any other report is a fault here.
class KeyForm : public getFocusDelegate {
public:
    void getFocus(int) override { ++nOther; }
    void getEnter(int) override { ++nOther; }
    void getPrev(int) override { ++nOther; }
    void getEsc(int) override { ++nOther; }
    void getKeyUp(const tk::CEvent& e) override { keyUps.push_back(e.nKeyCode); }
    std::vector<uint16_t> keyUps;
    int nOther = 0;
};

// Passes on nothing, but notes what reaches it up the chain.
class KeyContent : public tk::CView {
public:
    using tk::CView::CView;
    void KeyUp(const tk::CEvent&) override { ++nPassed; }
    int nPassed = 0;
};

class CustonTextViewTest : public ::testing::Test {
protected:
    CustonTextViewTest() {
        auto content = tk::MakeRef<KeyContent>(CRect(0, 0, 300, 200));
        window->SetContentView(content);
        pContent = content.get();
        view = AddNewSubview<CustonTextView>(pContent, CRect(0, 0, 300, 200));
    }
    // Each character's colour as drawn: "k" text colour, "o" olive, "b"
    // blue, per line.
    std::vector<std::string> Marks() {
        tk::CDrawRecorder rec;
        view->DrawRect(rec, view->Bounds());
        std::vector<std::string> lines;
        for (const tk::CDrawCall& c : rec.Calls()) {
            if (c.op != "DrawStyledText") continue;
            std::string s;
            for (size_t i = 6; i + 8 <= c.args.size(); i += 8) {
                tk::CColor col{c.args[i + 4], c.args[i + 5], c.args[i + 6], c.args[i + 7]};
                char ch = col == CustonTextView::OnceSelectedColor() ? 'o'
                          : col == CustonTextView::SelectedColor()   ? 'b'
                          : col == view->TextColor()                 ? 'k'
                                                                     : '?';
                s += std::string(size_t(c.args[i + 1]), ch);  // one mark per byte (ASCII text)
            }
            lines.push_back(s);
        }
        return lines;
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{CRect(0, 0, 300, 200)};
    KeyContent* pContent = nullptr;
    CustonTextView* view = nullptr;
};

TEST_F(CustonTextViewTest, SelectionsStayOliveOnceSelectedAndTheCurrentOneIsBlue) {
    EXPECT_EQ(CustonTextView::OnceSelectedColor(), tk::CColor::Rgb255(192, 192, 0));
    view->SetString("600000 601318\n000001");
    struct Step {
        std::vector<CTextRange> select;
        std::vector<std::string> marks;
    };
    const Step steps[] = {
        {{}, {"kkkkkkkkkkkkk", "kkkkkk"}},  // empty ranges mark nothing
        {{{0, 6}}, {"bbbbbbkkkkkkk", "kkkkkk"}},
        {{{7, 3}}, {"ooooookbbbkkk", "kkkkkk"}},
        {{{2, 2}, {11, 5}}, {"oobbookoookbb", "bbkkkk"}},  // the old range's parts turn olive
        {{{4, 0}}, {"ooooookoookoo", "ookkkk"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        view->setSelectedRanges(steps[i].select);
        EXPECT_EQ(Marks(), steps[i].marks) << "step " << i;
    }
    // The user's selections (as a native view reports them) mark the same way.
    view->HostSelected({15, 2});
    EXPECT_EQ(Marks(), (std::vector<std::string>{"ooooookoookoo", "obbkkk"}));
}

TEST_F(CustonTextViewTest, EveryKeyUpGoesToTheFormAndNoFurther) {
    KeyForm form;
    view->setFocusDelegate(&form);
    window->MakeFirstResponder(view);
    const uint16_t keys[] = {tk::kKeyReturn, tk::kKeyDownArrow, tk::kKeyUpArrow, tk::kKeyEscape,
                             tk::kKeyA};
    for (uint16_t n : keys) {
        tk::CEvent e;
        e.nType = tk::kEventKeyUp;
        e.nKeyCode = n;
        e.pWindow = &*window;
        view->KeyUp(e);
    }
    EXPECT_EQ(form.keyUps, std::vector<uint16_t>(std::begin(keys), std::end(keys)));
    EXPECT_EQ(form.nOther, 0);  // not even the focus
    EXPECT_EQ(pContent->nPassed, 0);
    view->setFocusDelegate(nullptr);
    tk::CEvent e;
    e.nType = tk::kEventKeyUp;
    e.nKeyCode = tk::kKeyA;
    view->KeyUp(e);
    EXPECT_EQ(pContent->nPassed, 0);
}

}  // namespace
