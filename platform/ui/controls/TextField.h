// Single-line text fields: the editable text field (also the base of
// labels, secure fields, search fields and combo boxes), with a caret and a
// selection, typing, the clipboard, input-method composition, a formatter
// that may refuse what is typed, a delegate told of edits and commands,
// and a focus delegate told of focus and of the navigation keys released.
//
// Ownership: the delegate, the formatter and the focus delegate are not
// owned. Positions in the interface count characters (not bytes). Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/TextInput.h"
#include "platform/ui/controls/Control.h"

namespace tk {

class CTextField;

// Decides whether the text being typed may stand. The field asks with the
// whole text as it would be after the edit; a refused edit leaves the text
// as it was.
class ITextFormatter {
public:
    virtual ~ITextFormatter() = default;
    virtual bool IsPartialStringValid(const std::string& strPartial) = 0;
};

// Told of an editable field's editing sessions. A session begins when the
// field becomes first responder and ends, changed or not, when the field
// gives up the focus (it is no longer first responder when told), when
// Return or keypad Enter ends it (the field stays first responder and a new
// session begins) or when its window closes: ControlTextDidEndEditing comes
// once for each. ControlTextDidBeginEditing comes at a session's first
// change, ControlTextDidChange at every change.
class ITextFieldDelegate {
public:
    virtual ~ITextFieldDelegate() = default;
    virtual void ControlTextDidBeginEditing(CTextField*) {}
    virtual void ControlTextDidChange(CTextField*) {}
    virtual void ControlTextDidEndEditing(CTextField*) {}
    // A command key pressed in the field (Return, keypad Enter, Esc, Tab,
    // the arrows up and down); true when the delegate handled it.
    virtual bool DoCommand(CTextField*, uint16_t /*nKeyCode*/) { return false; }
};

// Told which input got the focus and which navigation key was released in
// it, by the input's tag: Return, keypad Enter and Down arrow report
// GetEnter, Up arrow GetPrev, Esc GetEsc (fields that report it).
class IFocusDelegate {
public:
    virtual ~IFocusDelegate() = default;
    virtual void GetFocus(int /*nTag*/) {}
    virtual void GetEnter(int /*nTag*/) {}
    virtual void GetPrev(int /*nTag*/) {}
    virtual void GetEsc(int /*nTag*/) {}
};

class CTextField : public CControl, public ITextInputClient {
public:
    explicit CTextField(const CRect& frame = CRect());

    bool IsFlipped() const override { return true; }

    // --- configuration ---
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool b);
    bool IsSelectable() const { return m_bSelectable || m_bEditable; }
    void SetSelectable(bool b) { m_bSelectable = b; }
    bool IsBordered() const { return m_bBordered; }
    void SetBordered(bool b);
    bool DrawsBackground() const { return m_bDrawsBackground; }
    void SetDrawsBackground(bool b);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& color);
    const std::string& PlaceholderString() const { return m_strPlaceholder; }
    void SetPlaceholderString(const std::string& str);
    // Whether a focus ring shows while the field edits.
    void SetShowsFocusRing(bool b) { m_bFocusRing = b; }
    // While not editing, a field in a wrapping line-break mode (word or
    // character wrap) draws its lines from the top of its text rectangle,
    // clipped to its frame, at most this many (0: any); single-line modes
    // draw one line centred vertically.
    int MaximumNumberOfLines() const { return m_nMaxLines; }
    void SetMaximumNumberOfLines(int n);
    // The size the text takes wrapped to fWidth, the field's width: that
    // width, and the height of its lines (at most the maximum number; one
    // line for an empty text).
    CSize FittingSizeForWidth(double fWidth) const;

    ITextFieldDelegate* Delegate() const { return m_pDelegate; }
    void SetDelegate(ITextFieldDelegate* p) { m_pDelegate = p; }
    ITextFormatter* Formatter() const { return m_pFormatter; }
    void SetFormatter(ITextFormatter* p) { m_pFormatter = p; }
    IFocusDelegate* FocusDelegate() const { return m_pFocusDelegate; }
    void SetFocusDelegate(IFocusDelegate* p) { m_pFocusDelegate = p; }

    // Replaces the text (not checked by the formatter: the program sets it);
    // the caret goes to the end and composing ends.
    void SetStringValue(const std::string& strValue) override;

    // --- editing ---
    bool IsEditing() const { return m_bEditing; }
    // The selection as a first character and a count of characters.
    size_t SelectionStart() const;
    size_t SelectionLength() const;
    void SetSelectedRange(size_t nStart, size_t nLength);
    std::string SelectedText() const;
    void SelectAll();
    // The clipboard commands; false when nothing was done (nothing
    // selected, a field that is not editable, a refused paste).
    virtual bool Copy();
    bool Cut();
    bool Paste();
    // Replaces the selection by the text as typing does (the formatter is
    // asked); false when refused.
    bool InsertTyped(const std::string& strUtf8);
    // Deletes the selection, or the character before (bBackward) or after
    // the caret; false when nothing changed.
    bool DeleteBackward(bool bBackward = true);

    // --- input method (ITextInputClient) ---
    bool AcceptsTextInput() const override;
    void InsertText(const std::string& strUtf8) override { InsertTyped(strUtf8); }
    void SetMarkedText(const std::string& strUtf8, int nCursor) override;
    void UnmarkText() override;
    bool HasMarkedText() const override { return !m_strMarked.empty(); }
    const std::string& MarkedText() const { return m_strMarked; }
    CRect CaretRectInWindow() const override;

    // --- responder ---
    bool AcceptsFirstResponder() const override;
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    void DidResignFirstResponder() override;
    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    void KeyDown(const CEvent& e) override;
    // Reports the navigation keys to the focus delegate; with one set the
    // key-up goes no further, else it goes up the responder chain.
    void KeyUp(const CEvent& e) override;

    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    CSize FittingSize() const override;

protected:
    // The text as shown (a secure field shows dots).
    virtual std::string DisplayText(const std::string& strText) const { return strText; }
    virtual bool AllowsCopy() const { return true; }
    virtual bool ReportsEscape() const { return true; }
    // Where the text goes, in the field's coordinates.
    virtual CRect TextRect() const;
    // Draws the frame and background (before the text).
    virtual void DrawFrame(IDrawContext& ctx);
    // Sends the delegate's change message (and the action, for fields
    // that send it on every change) and marks for display.
    void TextChanged();
    void SetSendsActionOnChange(bool b) { m_bActionOnChange = b; }

private:
    size_t CaretByte() const { return m_nCaret; }
    size_t CharIndexOfByte(size_t nByte) const;
    size_t ByteOfCharIndex(size_t nChar) const;
    size_t PrevBoundary(size_t nByte) const;
    size_t NextBoundary(size_t nByte) const;
    // Replaces bytes [nFrom, nTo) by s; asks the formatter when bValidate.
    bool Replace(size_t nFrom, size_t nTo, const std::string& s, bool bValidate);
    void MoveCaret(size_t nByte, bool bExtend);
    size_t ByteAtPoint(CPoint pt) const;  // nearest boundary to a point in view coordinates
    double XOfByte(size_t nByte) const;   // in text coordinates, before scrolling
    double AlignOffset() const;
    void ScrollToCaret();
    // Ends the editing session: reports it to the delegate.
    void EndEditing();
    bool Wraps() const;
    // The text rectangle's part that a wrapped text takes (the whole width,
    // as high as its lines, at most the maximum number of them).
    CRect WrappedTextRect(const std::string& strShown) const;
    void WordAt(size_t nByte, size_t* pFrom, size_t* pTo) const;

    ITextFieldDelegate* m_pDelegate = nullptr;
    ITextFormatter* m_pFormatter = nullptr;
    IFocusDelegate* m_pFocusDelegate = nullptr;
    std::string m_strPlaceholder;
    CColor m_background = CColor::White(1);
    std::string m_strMarked;  // text being composed, shown at the caret
    int m_nMarkedCursor = 0;  // caret inside the marked text, in characters
    size_t m_nAnchor = 0;     // selection: bytes between anchor and caret
    size_t m_nCaret = 0;
    double m_fScroll = 0;  // how far the text is scrolled left
    bool m_bEditable = true;
    bool m_bSelectable = true;
    bool m_bBordered = true;
    bool m_bDrawsBackground = true;
    bool m_bFocusRing = true;
    bool m_bEditing = false;     // first responder
    bool m_bEdited = false;      // changed since editing began
    bool m_bEndPending = false;  // resigned; the end of editing is still to tell
    int m_nMaxLines = 0;
    bool m_bActionOnChange = false;
};

// A text that the user cannot edit: no frame, no background, left aligned,
// cut at the tail.
class CLabel : public CTextField {
public:
    explicit CLabel(const CRect& frame = CRect(), const std::string& strText = std::string());
};

// A field that shows a dot for every character, never copies its text out
// and takes no input-method composition. The text is wiped when the field
// goes.
class CSecureTextField : public CTextField {
public:
    using CTextField::CTextField;
    ~CSecureTextField() override;
    bool AcceptsTextInput() const override { return false; }

protected:
    std::string DisplayText(const std::string& strText) const override;
    bool AllowsCopy() const override { return false; }
    bool ReportsEscape() const override { return false; }
};

// A field for search texts: a magnifier at the left, a clear button at the
// right while it holds text. It sends its action on every change and on
// Return; the clear button empties it and sends the action.
class CSearchField : public CTextField {
public:
    explicit CSearchField(const CRect& frame = CRect());
    void MouseDown(const CEvent& e) override;

protected:
    CRect TextRect() const override;
    void DrawFrame(IDrawContext& ctx) override;

private:
    CRect ClearButtonRect() const;
};

}  // namespace tk
