// The multi-line text view on the headless backend: selected ranges, the
// temporary colours per range as drawn, typing moving colours along, and
// key-ups going to the delegate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/TextView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CColor;
using tk::CRect;
using tk::CTextRange;

// Runs prints these as "100" and "001", the last field of a run; text in the default colour reads
// "000".
const CColor kRed = CColor::Rgb(1, 0, 0);
const CColor kBlue = CColor::Rgb(0, 0, 1);

// The runs of every DrawStyledText as "line text|start,length,r,g,b ..."
// (bytes within the line, colour components as 0 or 1).
std::vector<std::string> Runs(const tk::CDrawRecorder& rec) {
    // Calls other than DrawStyledText are skipped, and the remaining ones keep their drawing
    // order, so entry 0 is the first line drawn.
    std::vector<std::string> v;
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op != "DrawStyledText") continue;
        std::string s = c.text + "|";
        // The runs begin at argument 6 and take eight numbers each: start and length come first,
        // the colour components sit at offsets 4 to 6. The bound i + 8 <= size drops an incomplete
        // group at the end instead of reading past it.
        for (size_t i = 6; i + 8 <= c.args.size(); i += 8) {
            if (i > 6) s += " ";
            // int() cuts a fraction to 0, so a component of 0.5 would look like 0. Tests that use
            // this helper have to stick to colours made of 0 and 1.
            s += std::to_string(int(c.args[i])) + "," + std::to_string(int(c.args[i + 1])) + "," +
                 std::to_string(int(c.args[i + 4])) + std::to_string(int(c.args[i + 5])) +
                 std::to_string(int(c.args[i + 6]));
        }
        v.push_back(s);
    }
    return v;
}

class Delegate : public tk::ITextViewDelegate {
public:
    void TextDidChange(tk::CTextView*) override { ++nChanges; }
    void TextViewDidChangeSelection(tk::CTextView*) override { ++nSelections; }
    // The codes are kept in the order of arrival, so a test can compare the whole sequence and not
    // just a count.
    void TextViewKeyUp(tk::CTextView*, const tk::CEvent& e) override {
        keyUps.push_back(e.nKeyCode);
    }
    int nChanges = 0, nSelections = 0;
    std::vector<uint16_t> keyUps;
};

class TextViewTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the window and its content view
    // already exist here.
    TextViewTest() {
        view = AddNewSubview<tk::CTextView>(window->ContentView(), CRect(0, 0, 300, 200));
    }

    // The key code and the characters are set separately. The typing test pairs kKeyX with "行" to
    // show that the inserted text comes from the characters and not from the code.
    tk::CEvent Key(tk::EEventType nType, uint16_t nCode, const std::string& s = "") {
        tk::CEvent e;
        e.nType = nType;
        e.nKeyCode = nCode;
        e.strCharacters = s;
        e.pWindow = &*window;
        return e;
    }
    // Each call uses a new recorder, so the result holds the runs of this one pass only. DrawRect
    // is called directly and needs no window render first.
    std::vector<std::string> Draw() {
        tk::CDrawRecorder rec;
        view->DrawRect(rec, view->Bounds());
        return Runs(rec);
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{CRect(0, 0, 300, 200)};
    tk::CTextView* view = nullptr;
};

TEST_F(TextViewTest, SelectedRangesAreCutToTheTextAndTheFirstIsCurrent) {
    // The checks that follow are about the view's own text and ranges, so the test stops at once
    // if a native view stands behind it.
    ASSERT_FALSE(view->HasNativeView());
    view->SetString("浦发银行\n600000");
    // Positions count characters, not bytes: 4 + 1 + 6 = 11, while the same text takes 19 bytes in
    // UTF-8.
    EXPECT_EQ(view->Length(), 11u);
    // Setting the text leaves an empty range behind its last character, the insertion point.
    EXPECT_EQ(view->SelectedRanges(), (std::vector<CTextRange>{{11, 0}}));
    struct Case {
        std::vector<CTextRange> set;
        std::vector<CTextRange> got;
        const char* selected;
    };
    // The text has 11 characters, so {9, 10} is cut to length 11 - 9 = 2, and {40, 1}, which
    // starts past the end, becomes the empty range {11, 0}. An empty list still leaves one range.
    // SelectedText reads the first range alone: the first case gives "浦发" although {5, 3} is
    // selected too.
    const Case cases[] = {
        {{{0, 2}, {5, 3}}, {{0, 2}, {5, 3}}, "浦发"},
        {{{2, 4}}, {{2, 4}}, "银行\n6"},
        {{{9, 10}, {40, 1}}, {{9, 2}, {11, 0}}, "00"},
        {{}, {{11, 0}}, ""},
    };
    for (const Case& c : cases) {
        view->SetSelectedRanges(c.set);
        EXPECT_EQ(view->SelectedRanges(), c.got);
        EXPECT_EQ(view->SelectedText(), c.selected);
    }
    // From position 4 there are only 7 characters left, the newline and six digits, so a length of
    // 100 yields just those.
    EXPECT_EQ(view->Substring({4, 100}), "\n600000");
}

TEST_F(TextViewTest, TemporaryColoursShowOverTheTextColourPerLine) {
    view->SetString("浦发银行\n600000");
    view->SetTemporaryForegroundColor(kRed, {1, 5});   // 发银行, the newline, 6
    view->SetTemporaryForegroundColor(kBlue, {3, 1});  // 行 over the red
    CColor c;
    // Character 0 lies before the red range, so the call answers false: the plain text colour does
    // not count as a temporary one.
    EXPECT_FALSE(view->TemporaryForegroundColorAt(0, &c));
    ASSERT_TRUE(view->TemporaryForegroundColorAt(3, &c));
    EXPECT_EQ(c, kBlue);
    ASSERT_TRUE(view->TemporaryForegroundColorAt(5, &c));
    EXPECT_EQ(c, kRed);
    // Runs are in bytes from the start of their own line, with three bytes for each of these
    // Chinese characters. 浦 is 0 to 3, 发银 is 3 to 9 in red, 行 is 9 to 12 in blue. The coloured
    // newline draws nothing, and the second line starts at 0 again with one red digit.
    EXPECT_EQ(Draw(), (std::vector<std::string>{"浦发银行|0,3,000 3,6,100 9,3,001",
                                                "600000|0,1,100 1,5,000"}));
    // Characters 2 to 4 lose their colour. 行 falls back to the text colour, not to the red set
    // before the blue, so bytes 6 to 12 form one plain run. The range crosses the line end, yet
    // the red 6 at character 5 stays.
    view->RemoveTemporaryForegroundColor({2, 3});  // 银行 and the newline
    EXPECT_EQ(Draw(), (std::vector<std::string>{"浦发银行|0,3,000 3,3,100 6,6,000",
                                                "600000|0,1,100 1,5,000"}));
    view->SetString("new");  // the colours go with the text
    EXPECT_EQ(Draw(), (std::vector<std::string>{"new|0,3,000"}));
}

TEST_F(TextViewTest, TypingReplacesTheCurrentRangeAndColoursStayOnTheirCharacters) {
    Delegate d;
    view->SetDelegate(&d);
    view->SetString("ab cd");
    view->SetTemporaryForegroundColor(kRed, {3, 2});  // cd
    window->MakeFirstResponder(view);
    // Two ranges are selected, but typing replaces only the first: "ab" goes and the "c" under {3,
    // 1} stays.
    view->SetSelectedRanges({{0, 2}, {3, 1}});
    view->KeyDown(Key(tk::kEventKeyDown, tk::kKeyX, "行"));
    // Return arrives as "\r" and is stored as "\n". After both keys the text is 行, newline, space,
    // c, d, with the insertion point at 2.
    view->KeyDown(Key(tk::kEventKeyDown, tk::kKeyReturn, "\r"));
    EXPECT_EQ(view->String(), "行\n cd");
    EXPECT_EQ(view->SelectedRanges(), (std::vector<CTextRange>{{2, 0}}));
    CColor c;
    // The red moved along with its characters: c started at 3, went to 2 when "ab" became one
    // character, and is back at 3 after the newline. The space at 2 has no colour.
    EXPECT_TRUE(view->TemporaryForegroundColorAt(3, &c));
    EXPECT_FALSE(view->TemporaryForegroundColorAt(2, &c));
    // Delete takes the character before the insertion point, here the newline, which joins the
    // lines and moves c and d to 2 and 3.
    view->KeyDown(Key(tk::kEventKeyDown, tk::kKeyDelete, "\x7f"));
    view->KeyDown(Key(tk::kEventKeyDown, tk::kKeyEscape, "\x1b"));  // types nothing
    EXPECT_EQ(view->String(), "行 cd");
    // The three changes are the inserted character, the newline and the deletion. The delegate was
    // already set when SetString ran, so this also shows that setting the text from code is not
    // reported as a change.
    EXPECT_EQ(d.nChanges, 3);
    EXPECT_TRUE(view->TemporaryForegroundColorAt(2, &c) && view->TemporaryForegroundColorAt(3, &c));
    // A view that is not editable ignores typed characters, so the text has to stay as it was.
    view->SetEditable(false);
    view->KeyDown(Key(tk::kEventKeyDown, tk::kKeyA, "a"));
    EXPECT_EQ(view->String(), "行 cd");
    // The current range is highlighted under the first line.
    view->SetSelectedRange({0, 1});
    tk::CDrawRecorder rec;
    view->DrawRect(rec, view->Bounds());
    EXPECT_EQ(rec.StringsOf("FillRect").size(), 2u);  // background, then the highlight
}

TEST_F(TextViewTest, ColoursFollowTheirCharactersThroughEditsInTheNativeView) {
    // What a native view reports is the whole new text: the colours keep to
    // the characters they were on ("浦发" of "600000 浦发银行").
    struct Case {
        const char* what;
        const char* after;
        const char* coloured;  // the characters that have a colour afterwards
    };
    const Case cases[] = {
        {"typed before", "6000001 浦发银行", "浦发"},
        {"typed after", "600000 浦发x银行", "浦发"},
        {"typed inside", "600000 浦x发银行", "浦发"},
        {"one deleted", "600000 发银行", "发"},
        {"replaced by the same lead byte", "600000 浦叉银行", "浦"},  // 发 and 叉 share E5
        {"all deleted", "", ""},
    };
    for (const Case& c : cases) {
        // Setting the text anew drops the colours of the previous case, so the cases do not depend
        // on each other.
        view->SetString("600000 浦发银行");
        // "600000 " fills positions 0 to 6, so {7, 2} covers 浦 and 发.
        view->SetTemporaryForegroundColor(kRed, {7, 2});
        // Only the whole new text is passed, without the place of the edit, so the view has to
        // work out what changed by comparing it with the old text. In the "typed inside" case the
        // coloured pair is split and the x between gets no colour.
        view->HostTextChanged(c.after);
        EXPECT_EQ(view->String(), c.after) << c.what;
        std::string coloured;
        // A null colour pointer is accepted when only the yes or no matters. Collecting the
        // characters themselves shows which ones kept a colour even where they moved. For the
        // emptied text the loop does not run and the result is "".
        for (size_t n = 0; n < view->Length(); ++n)
            if (view->TemporaryForegroundColorAt(n, nullptr)) coloured += view->Substring({n, 1});
        // 发 and 叉 begin with the same UTF-8 bytes, so a comparison that stopped inside a character
        // would take part of the replaced one as kept. The expected "浦" requires whole characters
        // to be compared.
        EXPECT_EQ(coloured, c.coloured) << c.what;
    }
}

// Notes the key-ups that reach it through the responder chain.
class KeyUpSink : public tk::CView {
public:
    using CView::CView;
    // The base method is not called, so a key-up that arrives here goes no further up the chain.
    void KeyUp(const tk::CEvent& e) override { keyUps.push_back(e.nKeyCode); }
    std::vector<uint16_t> keyUps;
};

// The inner text view sits inside the sink, which makes the sink its next stop for events the text
// view does not keep.
TEST_F(TextViewTest, KeyUpsGoToTheDelegateOrElseUpTheChain) {
    auto* sink = AddNewSubview<KeyUpSink>(window->ContentView(), CRect(0, 0, 300, 200));
    auto* inner = AddNewSubview<tk::CTextView>(sink, CRect(0, 0, 100, 50));
    // No delegate is set yet, so the key-up has to travel on to the sink.
    inner->KeyUp(Key(tk::kEventKeyUp, tk::kKeyEscape));
    EXPECT_EQ(sink->keyUps, (std::vector<uint16_t>{tk::kKeyEscape}));
    Delegate d;
    inner->SetDelegate(&d);
    for (uint16_t n : {tk::kKeyReturn, tk::kKeyA, tk::kKeyEscape})
        inner->KeyUp(Key(tk::kEventKeyUp, n));
    EXPECT_EQ(d.keyUps, (std::vector<uint16_t>{tk::kKeyReturn, tk::kKeyA, tk::kKeyEscape}));
    // Still the single key-up from before the delegate was set: one given to the delegate is not
    // passed up as well.
    EXPECT_EQ(sink->keyUps.size(), 1u);
}

}  // namespace
