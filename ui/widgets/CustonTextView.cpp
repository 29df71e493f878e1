/*
 * Colours the old and new selections, then lets the base class select.
 */
#include "ui/widgets/CustonTextView.h"

tk::CColor CustonTextView::OnceSelectedColor() {
    return tk::CColor::Rgb(192 / 255.0, 192 / 255.0, 0);
}

tk::CColor CustonTextView::SelectedColor() {
    return tk::CColor::Rgb(0, 0, 1);
}

void CustonTextView::SetSelectedRanges(const std::vector<tk::CTextRange>& ranges) {
    // Must run before the base call, while SelectedRanges() still gives the old selection. Old
    // before new: where they overlap, blue wins.
    for (const tk::CTextRange& r : SelectedRanges())
        if (r.nLength > 0) SetTemporaryForegroundColor(OnceSelectedColor(), r);
    for (const tk::CTextRange& r : ranges)
        if (r.nLength > 0) SetTemporaryForegroundColor(SelectedColor(), r);
    tk::CTextView::SetSelectedRanges(ranges);
}

void CustonTextView::KeyUp(const tk::CEvent& e) {
    if (m_pFocus) m_pFocus->getKeyUp(e);
}
