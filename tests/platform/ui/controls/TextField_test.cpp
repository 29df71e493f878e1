/*
 * Drives text fields through a headless window: keys sent to the window's host act on the first
 * responder, and the tests read back the string, the selection, the general pasteboard or the
 * recorded drawing. The fixture gives the focus to a plain field with tag 7 before each test.
 * Tests of other field kinds add them to the same window and, where keys matter, move the focus
 * first. A formatter and a focus delegate that log their calls let the tests compare the order of
 * calls as a list.
 */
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

// Logs each string before judging it, so refused strings appear in the list too. The empty string
// passes, and so does one with several points such as 1.2.3.
class DigitsOnly : public tk::ITextFormatter {
public:
    bool IsPartialStringValid(const std::string& s) override {
        asked.push_back(s);
        return s.find_first_not_of("0123456789.") == std::string::npos;
    }
    std::vector<std::string> asked;
};

// Keeps the events of several fields in one list; the number in each entry tells the fields apart
// by their tags.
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
    // Sends one key down per byte and no key up, so it suits ASCII text only.
    void Type(const std::string& s) {
        for (char c : s)
            window.Host().KeyDown(tk::KeyCodeForCharacter(c), std::string(1, c));
    }
    void Key(uint16_t nKey, tk::TFlags<tk::EModifierFlag> nFlags = {}) {
        window.Host().KeyDown(nKey, "", nFlags);
    }

    // Members are destroyed in reverse order, so the window goes before the headless scope and the
    // loop.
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
    // The paste left the caret after the two zeros: Delete takes the second, giving 060001, and
    // forward delete then takes the 6.
    EXPECT_EQ(field->StringValue(), "00001");
    Key(tk::kKeyA, tk::kFlagControl);
    Key(tk::kKeyX, tk::kFlagControl);
    EXPECT_EQ(field->StringValue(), "");
    EXPECT_EQ(tk::CPasteboard::General().StringForType(), "00001");
    // Pasted line breaks do not make a second line.
    tk::CPasteboard::General().SetString("1\n2\r\n");
    field->Paste();
    // The inner break becomes a space, while the trailing one leaves nothing behind.
    EXPECT_EQ(field->StringValue(), "1 2");
}

TEST_F(FieldTest, TheFormatterRefusesACharacterAndKeepsTheText) {
    DigitsOnly digits;
    field->SetFormatter(&digits);
    Type("12x3");
    EXPECT_EQ(field->StringValue(), "123");
    // The formatter is asked about the whole text as the key would leave it. Since 12x was
    // refused, the next question is 123, not 12x3.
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
        // Only key ups are sent. Return, keypad Enter and Down each report enter, Up reports prev,
        // and A reports nothing.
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
    // The combo box held the focus until here, so this is a real change and is reported, unlike
    // the field's first turn in the loop.
    window->MakeFirstResponder(field);
    window.Host().KeyUp(tk::kKeyEscape, "");
    EXPECT_EQ(log.log, (std::vector<std::string>{"focus 7", "esc 7"}));
}

TEST_F(FieldTest, InputMethodCompositionAndCommit) {
    Type("a");
    field->SetMarkedText("zhong", 5);
    EXPECT_TRUE(field->HasMarkedText());
    // Marked text stays out of the string value until it is committed.
    EXPECT_EQ(field->StringValue(), "a");
    field->SetMarkedText("zhongguo", 8);
    field->InsertText("中国");
    EXPECT_FALSE(field->HasMarkedText());
    EXPECT_EQ(field->StringValue(), "a中国");
    // The position counts characters, not UTF-8 bytes: one letter and two ideographs give 3, where
    // the bytes would give 7.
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
    // A known value goes in first, so that a copy or cut that got through would show as a change.
    tk::CPasteboard::General().SetString("before");
    Key(tk::kKeyA, tk::kFlagControl);
    Key(tk::kKeyC, tk::kFlagControl);
    Key(tk::kKeyX, tk::kFlagControl);
    EXPECT_EQ(tk::CPasteboard::General().StringForType(), "before");
    // The refused cut must not delete the selected text either.
    EXPECT_EQ(secure->StringValue(), "pw12");
    tk::CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 300, 100));
    bool bDots = false;
    for (const auto& c : rec.Calls()) {
        EXPECT_EQ(c.text.find("pw12"), std::string::npos);
        // One dot for each of the four characters typed.
        if (c.op == "DrawTextAtPoint" && c.text == "••••") bDots = true;
    }
    EXPECT_TRUE(bDots);
}

TEST_F(FieldTest, SearchFieldsSendTheirActionOnEveryChange) {
    auto* search = AddNewSubview<tk::CSearchField>(window->ContentView(), CRect(10, 40, 200, 24));
    std::vector<std::string> sent;
    // Stores the value at the moment of each action, so the list shows every step and not just the
    // final text.
    search->SetAction([&](tk::CControl* c) { sent.push_back(c->StringValue()); });
    window->MakeFirstResponder(search);
    Type("pa");
    // The clear button at the right edge empties it.
    window.Host().MouseDown(window.Host().FromTop({200, 52}));
    // Clearing counts as a change too, hence the third action with an empty string.
    EXPECT_EQ(sent, (std::vector<std::string>{"p", "pa", ""}));
}

TEST_F(FieldTest, LabelsDrawTheirTextAndTakeNoFocus) {
    auto* label =
        AddNewSubview<tk::CLabel>(window->ContentView(), CRect(10, 60, 50, 20), "上证指数 3000.00");
    EXPECT_FALSE(label->AcceptsFirstResponder());
    tk::CDrawRecorder rec;
    window->Draw(rec, CRect(0, 0, 300, 100));
    auto texts = rec.StringsOf("DrawText");
    // Must end the test when nothing was drawn, because back() on an empty vector is undefined.
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("上证指数"), std::string::npos);
}

}  // namespace
