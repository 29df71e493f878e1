#include "platform/ui/controls/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Pasteboard.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

class DigitsOnly : public tk::ITextFormatter {
public:
    bool IsPartialStringValid(const std::string& s) override {
        asked.push_back(s);
        return s.find_first_not_of("0123456789.") == std::string::npos;
    }
    std::vector<std::string> asked;
};

class FocusLog : public tk::IFocusDelegate {
public:
    void GetFocus(int n) override { log.push_back("focus " + std::to_string(n)); }
    void GetEnter(int n) override { log.push_back("enter " + std::to_string(n)); }
    void GetPrev(int n) override { log.push_back("prev " + std::to_string(n)); }
    void GetEsc(int n) override { log.push_back("esc " + std::to_string(n)); }
    std::vector<std::string> log;
};

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        field = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 10, 200, 24));
        field->SetTag(7);
        ASSERT_TRUE(window->MakeFirstResponder(field));
    }
    void Type(const std::string& s) {
        for (char c : s)
            window.Host().KeyDown(tk::KeyCodeForCharacter(c), std::string(1, c));
    }
    void Key(uint16_t nKey, tk::TFlags<tk::EModifierFlag> nFlags = {}) {
        window.Host().KeyDown(nKey, "", nFlags);
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 300, 100)};
    tk::CTextField* field = nullptr;
};

TEST_F(FieldTest, TypingSelectionAndTheClipboard) {
    Type("600000");
    EXPECT_EQ(field->StringValue(), "600000");
    // Shift-Left twice selects the last two characters; Ctrl-C copies them.
    Key(tk::kKeyLeftArrow, tk::kFlagShift);
    Key(tk::kKeyLeftArrow, tk::kFlagShift);
    EXPECT_EQ(field->SelectedText(), "00");
    Key(tk::kKeyC, tk::kFlagControl);
    EXPECT_EQ(tk::CPasteboard::General().StringForType(), "00");
    // Typing replaces the selection; Home and paste insert at the start.
    Type("1");
    EXPECT_EQ(field->StringValue(), "60001");
    Key(tk::kKeyHome);
    Key(tk::kKeyV, tk::kFlagControl);
    EXPECT_EQ(field->StringValue(), "0060001");
    // Delete and forward delete; Ctrl-A then Ctrl-X empties the field.
    Key(tk::kKeyDelete);
    Key(tk::kKeyForwardDelete);
    EXPECT_EQ(field->StringValue(), "00001");
    Key(tk::kKeyA, tk::kFlagControl);
    Key(tk::kKeyX, tk::kFlagControl);
    EXPECT_EQ(field->StringValue(), "");
    EXPECT_EQ(tk::CPasteboard::General().StringForType(), "00001");
    // Pasted line breaks do not make a second line.
    tk::CPasteboard::General().SetString("1\n2\r\n");
    field->Paste();
    EXPECT_EQ(field->StringValue(), "1 2");
}

TEST_F(FieldTest, TheFormatterRefusesACharacterAndKeepsTheText) {
    DigitsOnly digits;
    field->SetFormatter(&digits);
    Type("12x3");
    EXPECT_EQ(field->StringValue(), "123");
    EXPECT_EQ(digits.asked, (std::vector<std::string>{"1", "12", "12x", "123"}));
    // A refused paste changes nothing either; the program's own text is not checked.
    tk::CPasteboard::General().SetString("abc");
    EXPECT_FALSE(field->Paste());
    EXPECT_EQ(field->StringValue(), "123");
    field->SetStringValue("letters");
    EXPECT_EQ(field->StringValue(), "letters");
}

TEST_F(FieldTest, FocusDelegatesHearEnterUpDownAndEsc) {
    FocusLog log;
    auto* secure =
        AddNewSubview<tk::CSecureTextField>(window->ContentView(), CRect(10, 40, 100, 24));
    auto* combo = AddNewSubview<tk::CComboBox>(window->ContentView(), CRect(120, 40, 100, 24));
    secure->SetTag(8);
    combo->SetTag(9);
    for (tk::CTextField* f :
         {field, static_cast<tk::CTextField*>(secure), static_cast<tk::CTextField*>(combo)}) {
        f->SetFocusDelegate(&log);
        ASSERT_TRUE(window->MakeFirstResponder(f));
        for (uint16_t k : {tk::kKeyReturn, tk::kKeyPadEnter, tk::kKeyDownArrow, tk::kKeyUpArrow,
                           tk::kKeyEscape, tk::kKeyA})
            window.Host().KeyUp(k, "");
    }
    // The text field was first responder before its delegate was set; the
    // secure field and the combo box do not report Esc.
    EXPECT_EQ(log.log,
              (std::vector<std::string>{"enter 7", "enter 7", "enter 7", "prev 7", "esc 7",    //
                                        "focus 8", "enter 8", "enter 8", "enter 8", "prev 8",  //
                                        "focus 9", "enter 9", "enter 9", "enter 9", "prev 9"}));
    log.log.clear();
    window->MakeFirstResponder(field);
    window.Host().KeyUp(tk::kKeyEscape, "");
    EXPECT_EQ(log.log, (std::vector<std::string>{"focus 7", "esc 7"}));
}

TEST_F(FieldTest, InputMethodCompositionAndCommit) {
    Type("a");
    field->SetMarkedText("zhong", 5);
    EXPECT_TRUE(field->HasMarkedText());
    EXPECT_EQ(field->StringValue(), "a");
    field->SetMarkedText("zhongguo", 8);
    field->InsertText("中国");
    EXPECT_FALSE(field->HasMarkedText());
    EXPECT_EQ(field->StringValue(), "a中国");
    EXPECT_EQ(field->SelectionStart(), 3u);
    // A composition given up leaves the text alone.
    field->SetMarkedText("ren", 3);
    field->UnmarkText();
    EXPECT_EQ(field->StringValue(), "a中国");
    // The caret rectangle lies inside the field, in window coordinates.
    CRect caret = field->CaretRectInWindow();
    EXPECT_GT(caret.MinX(), 10);
    EXPECT_LT(caret.MaxX(), 210);
    EXPECT_GE(caret.MinY(), 10);  // the field spans y 10 to 34 of the window
    EXPECT_LE(caret.MaxY(), 34);
}

TEST_F(FieldTest, SecureFieldsShowDotsAndNeverCopy) {
    auto* secure =
        AddNewSubview<tk::CSecureTextField>(window->ContentView(), CRect(10, 40, 100, 24));
    window->MakeFirstResponder(secure);
    EXPECT_FALSE(secure->AcceptsTextInput());  // no input-method composition
    Type("pw12");
    tk::CPasteboard::General().SetString("before");
    Key(tk::kKeyA, tk::kFlagControl);
    Key(tk::kKeyC, tk::kFlagControl);
    Key(tk::kKeyX, tk::kFlagControl);
    EXPECT_EQ(tk::CPasteboard::General().StringForType(), "before");
    EXPECT_EQ(secure->StringValue(), "pw12");
    tk::CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 300, 100));
    bool bDots = false;
    for (const auto& c : rec.Calls()) {
        EXPECT_EQ(c.text.find("pw12"), std::string::npos);
        if (c.op == "DrawTextAtPoint" && c.text == "••••") bDots = true;
    }
    EXPECT_TRUE(bDots);
}

TEST_F(FieldTest, SearchFieldsSendTheirActionOnEveryChange) {
    auto* search = AddNewSubview<tk::CSearchField>(window->ContentView(), CRect(10, 40, 200, 24));
    std::vector<std::string> sent;
    search->SetAction([&](tk::CControl* c) { sent.push_back(c->StringValue()); });
    window->MakeFirstResponder(search);
    Type("pa");
    // The clear button at the right edge empties it.
    window.Host().MouseDown(window.Host().FromTop({200, 52}));
    EXPECT_EQ(sent, (std::vector<std::string>{"p", "pa", ""}));
}

TEST_F(FieldTest, LabelsDrawTheirTextAndTakeNoFocus) {
    auto* label =
        AddNewSubview<tk::CLabel>(window->ContentView(), CRect(10, 60, 50, 20), "上证指数 3000.00");
    EXPECT_FALSE(label->AcceptsFirstResponder());
    tk::CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 300, 100));
    auto texts = rec.StringsOf("DrawText");
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("上证指数"), std::string::npos);
}

// Logs the editing sessions of a field, with whether the field was still
// first responder when told.
class SessionLog : public tk::ITextFieldDelegate {
public:
    void ControlTextDidBeginEditing(tk::CTextField*) override { log.push_back("begin"); }
    void ControlTextDidEndEditing(tk::CTextField* p) override {
        bool bFocused = p->Window() && p->Window()->FirstResponder() == p;
        log.push_back(bFocused ? "end (focused)" : "end");
    }
    std::vector<std::string> log;
};

TEST(EditingSessions, EndOfEditingComesOnceForEverySessionThatEnds) {
    FakeMainLoop loop;
    HeadlessScope headless;
    using Steps = std::vector<std::string>;
    struct Case {
        const char* what;
        Steps steps;  // "focus", "other" (another field takes the focus),
                      // a text to type, "return", "enter", "close"
        Steps expected;
    };
    const Case cases[] = {
        {"focus taken and given up unchanged", {"focus", "other"}, {"end"}},
        {"Return untouched, then focus given up",
         {"focus", "return", "other"},
         {"end (focused)", "end"}},
        {"keypad Enter untouched", {"focus", "enter"}, {"end (focused)"}},
        {"typed then left", {"focus", "12", "other"}, {"begin", "end"}},
        {"typed, Return, typed again, left",
         {"focus", "1", "return", "2", "other"},
         {"begin", "end (focused)", "begin", "end"}},
        {"window closed while editing", {"focus", "close"}, {"end"}},
        {"window closed after typing", {"focus", "3", "close"}, {"begin", "end"}},
        {"never focused", {"other", "close"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow window{CRect(0, 0, 300, 100)};
        auto* field = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 10, 200, 24));
        auto* other = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 40, 200, 24));
        SessionLog log;
        field->SetDelegate(&log);
        for (const std::string& step : c.steps) {
            if (step == "focus")
                ASSERT_TRUE(window->MakeFirstResponder(field));
            else if (step == "other")
                ASSERT_TRUE(window->MakeFirstResponder(other));
            else if (step == "return")
                window.Host().KeyDown(tk::kKeyReturn, "\r");
            else if (step == "enter")
                window.Host().KeyDown(tk::kKeyPadEnter, "\x03");
            else if (step == "close")
                window->Close();
            else
                for (char ch : step)
                    window.Host().KeyDown(tk::KeyCodeForCharacter(ch), std::string(1, ch));
        }
        EXPECT_EQ(log.log, c.expected);
        // After Return the field is still the one that edits.
        if (c.steps.back() == "return" || c.steps.back() == "enter") {
            EXPECT_EQ(window->FirstResponder(), field);
        }
        field->SetDelegate(nullptr);
    }
}

TEST(EditingSessions, AFieldThatIsNotEditableReportsNoSessions) {
    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 300, 100)};
    auto* field = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 10, 200, 24));
    auto* other = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 40, 200, 24));
    field->SetEditable(false);
    field->SetSelectable(true);
    SessionLog log;
    field->SetDelegate(&log);
    window->MakeFirstResponder(field);
    window.Host().KeyDown(tk::kKeyReturn, "\r");
    window->MakeFirstResponder(other);
    EXPECT_TRUE(log.log.empty());
    field->SetDelegate(nullptr);
}

// Wrapping labels with the fake measurer: a CJK character is 10 points wide
// at size 10 and a line 12.5 high; a label 62 wide has room for 60 (an inset
// of 1 each side), six characters a line.
TEST(MultiLineLabels, WrappedLabelsDrawFromTheTopAndMeasureTheirLines) {
    FakeMainLoop loop;
    FakeMeasurerScope fake;
    const std::string six = "上证指数深证", twelve = six + six, thirteen = twelve + "成";
    struct Case {
        std::string text;
        int nMaxLines;
        double fHeight;
    };
    const Case cases[] = {
        {six, 0, 12.5},      {twelve, 0, 25}, {thirteen, 0, 37.5}, {thirteen, 2, 25},
        {thirteen, 3, 37.5}, {six, 2, 12.5},  {"", 0, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at most " << c.nMaxLines << " lines");
        tk::TRef<tk::CLabel> label = tk::MakeRef<tk::CLabel>(CRect(0, 0, 62, 30), c.text);
        label->SetFont(tk::SystemFont(10));
        label->SetLineBreakMode(tk::kBreakWordWrap);
        label->SetMaximumNumberOfLines(c.nMaxLines);
        EXPECT_EQ(label->FittingSizeForWidth(62), (tk::CSize{62, c.fHeight}));
        if (c.text.empty()) continue;
        // Drawn from the top of the text rectangle, as high as its lines
        // and no higher than the frame, clipped to it.
        tk::CDrawRecorder rec;
        label->DrawRect(rec, label->Bounds());
        std::vector<std::vector<double>> rects;
        for (const auto& call : rec.Calls())
            if (call.op == "DrawText") rects.push_back({call.args.begin(), call.args.begin() + 4});
        EXPECT_EQ(rects, (std::vector<std::vector<double>>{{1, 0, 60, std::min(c.fHeight, 30.0)}}));
        EXPECT_EQ(rec.StringsOf("ClipToRect"), std::vector<std::string>{"ClipToRect(1,0,60,30)"});
    }
    // Single-line modes are drawn as before: one line centred vertically.
    tk::TRef<tk::CLabel> label = tk::MakeRef<tk::CLabel>(CRect(0, 0, 62, 30), thirteen);
    label->SetFont(tk::SystemFont(10));
    tk::CDrawRecorder rec;
    label->DrawRect(rec, label->Bounds());
    auto texts = rec.StringsOf("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("DrawText(1,8.75,60,12.5,", 0), 0u) << texts[0];
}

TEST_F(FieldTest, WrappedLabelsShowSeveralLinesInPixels) {
    // 40 points high from window y 10 (from the top), beside the field; the
    // text needs more lines than fit.
    auto* label = AddNewSubview<tk::CLabel>(window->ContentView(), CRect(225, 50, 60, 40),
                                            "上证指数深证成指创业板指科创五十沪深三百");
    label->SetFont(tk::SystemFont(12));
    label->SetTextColor(tk::CColor::Rgb(0, 0, 0));
    label->SetLineBreakMode(tk::kBreakWordWrap);
    window->Display();
    double lh = tk::TextMeasurer().Metrics(label->Font()).lineHeight;
    ASSERT_LT(2 * lh, 40);
    // Dark pixels per band of rows (from the top of the label).
    auto Ink = [&](double y0, double y1) {
        int n = 0;
        for (double y = y0 + 0.5; y < y1; y += 1)
            for (double x = 215.5; x < 295; x += 1)
                if (window.Host().PixelAt(x, 10 + y).r < 0.5) ++n;
        return n;
    };
    EXPECT_GT(Ink(0, lh), 10);       // the first line at the top
    EXPECT_GT(Ink(lh, 2 * lh), 10);  // the second below it
    EXPECT_EQ(Ink(40, 50), 0);       // clipped to the frame
    EXPECT_EQ(Ink(-10, 0), 0);
    // The same label on one line draws only round its middle.
    label->SetLineBreakMode(tk::kBreakTruncateTail);
    window->Display();
    EXPECT_EQ(Ink(0, 20 - lh / 2 - 1), 0);
    EXPECT_GT(Ink(20 - lh / 2, 20 + lh / 2), 10);
    EXPECT_EQ(Ink(20 + lh / 2 + 1, 40), 0);
}

}  // namespace
