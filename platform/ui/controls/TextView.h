// A multi-line text view: its text, a list of selected ranges (the first
// is the current one, where typing goes), a temporary foreground colour per
// range that shows over the text colour without being part of the text, and
// the keys released in it reported to a delegate.
//
// Backends: with control services that make a native text view (GTK: a
// GtkTextView whose temporary colours are tags), that view is placed over
// this one, edits there and tells this view of every change of text and
// selection and of every key released; the native view can show only one
// selected range, the current one. Without them (headless) this view draws
// the text itself, its current range highlighted, and takes typed keys.
//
// Positions and lengths count characters (not bytes). Ownership: the
// delegate is not owned; the host is owned. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/NativeHostedView.h"

namespace tk {

class CTextView;

struct CTextRange {
    size_t nLocation = 0;
    size_t nLength = 0;
    size_t End() const { return nLocation + nLength; }
    bool operator==(const CTextRange&) const = default;
};

class ITextViewDelegate {
public:
    virtual ~ITextViewDelegate() = default;
    // The user changed the text (not told of SetString).
    virtual void TextDidChange(CTextView*) {}
    // The selected ranges changed, by the user or the program.
    virtual void TextViewDidChangeSelection(CTextView*) {}
    // A key was released in the view.
    virtual void TextViewKeyUp(CTextView*, const CEvent&) {}
};

// The native view over a CTextView (see ControlServices.h). The host tells
// its view of changes through CTextView::HostTextChanged, HostSelected and
// the view's KeyUp.
class ITextViewHost {
public:
    virtual ~ITextViewHost() = default;
    virtual void SetText(const std::string& strUtf8) = 0;
    // The current range, in characters, already within the text.
    virtual void SetSelection(CTextRange range) = 0;
    // Replaces every temporary colour by these (character ranges within
    // the text, later ones over earlier ones).
    struct CColoredRange {
        CTextRange range;
        CColor color;
    };
    virtual void SetTemporaryColors(const std::vector<CColoredRange>& colors) = 0;
    virtual void SetStyle(const CFontDesc& font, const CColor& text, const CColor& background,
                          bool bEditable) = 0;
    // Gives the native view the keyboard focus.
    virtual void Focus() = 0;
    // As IWebViewHost::Place.
    virtual void Place(const CRect& rWindow, bool bVisible) = 0;
};

class CTextView : public CNativeHostedView {
public:
    explicit CTextView(const CRect& frame = CRect());
    ~CTextView() override;

    bool IsFlipped() const override { return true; }
    bool HasNativeView() const { return bool(m_pHost); }

    // --- text ---
    const std::string& String() const { return m_strText; }
    // Replaces the text: the selection becomes an empty range at the end,
    // the temporary colours go.
    void SetString(const std::string& strUtf8);
    size_t Length() const { return m_nChars; }

    const CFontDesc& Font() const { return m_font; }
    void SetFont(const CFontDesc& font);
    const CColor& TextColor() const { return m_text; }
    void SetTextColor(const CColor& color);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& color);
    // The current range's highlight when this view draws the text.
    void SetSelectionColor(const CColor& color);
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool b);

    ITextViewDelegate* Delegate() const { return m_pDelegate; }
    void SetDelegate(ITextViewDelegate* p) { m_pDelegate = p; }

    // --- selection ---
    // Never empty: at least one (possibly empty) range; the first is the
    // current one.
    const std::vector<CTextRange>& SelectedRanges() const { return m_ranges; }
    CTextRange SelectedRange() const { return m_ranges.front(); }
    // Sets the selection: ranges are cut to the text; an empty list means an
    // empty range at the end. Subclasses may act before or after the change
    // (the base makes it and tells the delegate).
    virtual void SetSelectedRanges(const std::vector<CTextRange>& ranges);
    void SetSelectedRange(CTextRange range) { SetSelectedRanges({range}); }
    std::string SelectedText() const;
    // The text of a character range (cut to the text).
    std::string Substring(CTextRange range) const;

    // --- temporary colours ---
    // Shows the characters of range in color over the text colour (cut to
    // the text; replaces an earlier temporary colour of those characters).
    void SetTemporaryForegroundColor(const CColor& color, CTextRange range);
    void RemoveTemporaryForegroundColor(CTextRange range);
    // The temporary colour of character n; false when it has none.
    bool TemporaryForegroundColorAt(size_t n, CColor* pColor) const;

    // --- responder ---
    bool AcceptsFirstResponder() const override { return true; }
    bool BecomeFirstResponder() override;
    // Without a native view: types, deletes and moves the caret (Left,
    // Right; Shift extends the current range).
    void KeyDown(const CEvent& e) override;
    // Tells the delegate; without one the key-up goes up the chain.
    void KeyUp(const CEvent& e) override;

    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    void ViewDidMoveToWindow() override;
    void SetFrame(const CRect& frame) override;

    // --- from the host ---
    void HostTextChanged(const std::string& strUtf8);
    void HostSelected(CTextRange range);

    CTextView(const CTextView&) = delete;
    CTextView& operator=(const CTextView&) = delete;

protected:
    // The text's rectangle inside the view.
    CRect TextRect() const;

private:
    struct CColorSpan {
        CTextRange range;
        CColor color;
    };

    CTextRange Clamp(CTextRange r) const;
    size_t ByteOf(size_t nChar) const;
    // Replaces the current range by s as typing does.
    void ReplaceCurrent(const std::string& s);
    // Keeps the colour spans on the same characters after [nAt, nAt +
    // nRemoved) became nInserted characters.
    void ShiftColors(size_t nAt, size_t nRemoved, size_t nInserted);
    void PushColors();
    void PushStyle();
    bool PlaceNative(const CRect& rWindow, bool bShow) override;

    std::unique_ptr<ITextViewHost> m_pHost;
    ITextViewDelegate* m_pDelegate = nullptr;
    std::string m_strText;
    size_t m_nChars = 0;
    std::vector<CTextRange> m_ranges{CTextRange{}};
    std::vector<CColorSpan> m_colors;  // disjoint, in text order
    CFontDesc m_font;
    CColor m_text = CColor::Black();
    CColor m_background = CColor::White(1);
    CColor m_selection = CColor::Rgb(0.7, 0.84, 1);
    bool m_bEditable = true;
    bool m_bFromHost = false;  // inside a host's report: nothing goes back to it
};

}  // namespace tk
