// The multi-line input of the forms: every key released in it goes to the
// form's getKeyUp (a getFocusDelegate, not owned) and nowhere else; it
// reports no focus. Its selections stay marked in colour: when the
// selection changes, the text of the old selection turns olive and the
// text of the new one blue (temporary colours, not part of the text), so
// text once selected stays olive and the current selection is blue. It
// draws as the toolkit's text view. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/controls/TextView.h"
#include "ui/widgets/getFocusDelegate.h"

class CustonTextView : public tk::CTextView {
public:
    using tk::CTextView::CTextView;

    // The marks: olive (192/255 red and green) for ranges once selected,
    // blue for the current selection.
    static tk::CColor OnceSelectedColor();
    static tk::CColor SelectedColor();

    getFocusDelegate* focusDelegate() const { return m_pFocus; }
    void setFocusDelegate(getFocusDelegate* p) { m_pFocus = p; }

    // Marks the old and new non-empty ranges, then selects as the base does.
    // The selections the user makes come here as well.
    void SetSelectedRanges(const std::vector<tk::CTextRange>& ranges) override;
    void setSelectedRanges(const std::vector<tk::CTextRange>& ranges) { SetSelectedRanges(ranges); }
    // To the focus delegate only; the base class is not called.
    void KeyUp(const tk::CEvent& e) override;

private:
    getFocusDelegate* m_pFocus = nullptr;  // not owned
};
