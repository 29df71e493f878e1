/*
 * Keeps a row of group buttons in step with a list of titles, where a title's position is its
 * button's tag, its place in the row and the index handed to the delegate. Each button holds a
 * plain pointer back to the bar, reads its colours from there while drawing and passes its clicks
 * on. The bar then calls the delegate and switches the buttons on or off. Since tags follow
 * positions, removing a title rebuilds the whole row, and buttons are detached from the bar before
 * they leave it.
 */
#include "ui/lists/QimZXGSegmentControl.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "ui/lists/QimListHeader.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr double kTitleSize = 13;

}  // namespace

// --- the button ------------------------------------------------------------------

QimZXGSegmentButton::QimZXGSegmentButton(const tk::CRect& frame, const std::string& strTitle,
                                         QimZXGSegmentControl* pBar)
    : QimFlatButton(frame, strTitle), m_pBar(pBar) {
    SetBordered(false);
}

void QimZXGSegmentButton::RightMouseDown(const tk::CEvent& e) {
    if (m_pBar != nullptr) m_pBar->btnRightClick(this, e);
}

void QimZXGSegmentButton::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    if (m_pBar == nullptr) return;
    const bool bOn = State() == tk::kStateOn;
    const tk::CRect b = Bounds();
    ctx.SetFillColor(bOn ? m_pBar->selectedBackgroundColor() : m_pBar->backgroundColor());
    ctx.BeginPath();
    AddRoundedRect(ctx, b, CornerRadius());
    ctx.DrawPath(tk::kPathFill);
    tk::CTextStyle style;
    style.font = tk::SystemFont(kTitleSize);
    style.color = bOn ? m_pBar->selectedTitleColor() : m_pBar->titleColor();
    style.nAlign = tk::kAlignCenter;
    // The line is four units taller than the font and centred by hand: 13 gives 17, so a button 30
    // high starts its text at 6.5.
    const double fLine = kTitleSize + 4;
    ctx.DrawText(Title(), tk::CRect(0, (b.Height() - fLine) / 2, b.Width(), fLine), style);
}

// --- the bar ---------------------------------------------------------------------

QimZXGSegmentControl::QimZXGSegmentControl(tk::CSize size, const std::vector<std::string>& titles)
    : tk::CView(tk::CRect()) {
    if (titles.empty()) return;
    m_titles = titles;
    LoadColors();
    // The pitch is fixed here and includes the gap: a width of 300 with three titles gives 100, so
    // buttons are 90 wide at 0, 100 and 200. Later adds and removals keep it, so a fourth button
    // stands at 300.
    m_fBtnWidth = size.width / static_cast<double>(titles.size());
    m_fBtnHeight = size.height;
    for (size_t i = 0; i < m_titles.size(); ++i)
        AddButton(i);
}

QimZXGSegmentControl::~QimZXGSegmentControl() {
    RemoveButtons();
}

void QimZXGSegmentControl::LoadColors() {
    const QimColorSet& colors = QimColorSet::sharedInstance();
    m_titleColor = colors.GetColor(qimlist::kZxgGridItem, "NameColor");
    setBackgroundColor(colors.GetColor(qimlist::kZxgGridItem, "BackColor"));
    m_selectedTitleColor = colors.GetColor(qimlist::kZxgGridItem, "NameColor");
    m_selectedBackgroundColor = colors.GetColor(qimlist::kZxgGridItem, "BackColor_GroupSel");
}

void QimZXGSegmentControl::setBackgroundColor(const tk::CColor& c) {
    m_backgroundColor = c;
    SetBackgroundColor(c);
}

void QimZXGSegmentControl::AddButton(size_t nIndex) {
    const tk::CRect frame(static_cast<double>(nIndex) * m_fBtnWidth, 0, m_fBtnWidth - kGap,
                          m_fBtnHeight);
    auto pButton = tk::MakeRef<QimZXGSegmentButton>(frame, m_titles[nIndex], this);
    pButton->SetTag(static_cast<int>(nIndex));
    QimZXGSegmentButton* p = pButton.get();
    // The action holds a plain pointer to its own button; a counted reference would let the button
    // keep itself alive.
    pButton->SetAction([this, p](tk::CControl*) { btnClick(p); });
    AddSubview(pButton.get());
}

void QimZXGSegmentControl::RemoveButtons() {
    // The copy holds a reference to each view, so removing them does not disturb the loop.
    const std::vector<tk::TRef<tk::CView>> views = Subviews();
    for (const tk::TRef<tk::CView>& pView : views) {
        if (auto* p = dynamic_cast<QimZXGSegmentButton*>(pView.get())) {
            // Somebody else may still hold the button, so both ways back to the bar are cut before
            // it is removed.
            p->DetachBar();
            p->SetAction(nullptr);
        }
        pView->RemoveFromSuperview();
    }
}

QimZXGSegmentButton* QimZXGSegmentControl::ButtonWithTag(int64_t nTag) const {
    for (const tk::TRef<tk::CView>& pView : Subviews()) {
        if (pView->Tag() == nTag) return dynamic_cast<QimZXGSegmentButton*>(pView.get());
    }
    return nullptr;
}

void QimZXGSegmentControl::addItem(const std::string& title) {
    if (title.empty()) return;
    m_titles.push_back(title);
    AddButton(m_titles.size() - 1);
}

void QimZXGSegmentControl::removeItemAtIndex(int64_t nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_titles.size()) return;
    m_titles.erase(m_titles.begin() + nIndex);
    RemoveButtons();
    for (size_t i = 0; i < m_titles.size(); ++i)
        AddButton(i);
}

void QimZXGSegmentControl::setSelectedIndex(int64_t nIndex) {
    m_nSelectedIndex = nIndex;
    for (const tk::TRef<tk::CView>& pView : Subviews()) {
        if (auto* p = dynamic_cast<tk::CButton*>(pView.get()))
            p->SetState(p->Tag() == nIndex ? tk::kStateOn : tk::kStateOff);
    }
}

void QimZXGSegmentControl::btnClick(QimFlatButton* pButton) {
    if (m_pDelegate == nullptr || pButton == nullptr) return;
    tk::TRef<QimZXGSegmentControl> keep(this);
    // The tag is read before the delegate runs, because the delegate may rebuild the row and
    // release this button. For the same reason the bar holds itself above. During the call
    // selectedIndex() still gives the previous selection.
    const int64_t nTag = pButton->Tag();
    m_pDelegate->segmentControlClick(pButton, nTag);
    setSelectedIndex(nTag);
}

void QimZXGSegmentControl::btnRightClick(QimFlatButton* pButton, const tk::CEvent& e) {
    if (pButton == nullptr || pButton->Tag() == 0) return;
    // The choice comes later through deleteClick, which takes no index, so the group is remembered
    // here.
    m_nPopMenuIndex = pButton->Tag();
    m_pMenu = tk::MakeRef<tk::CMenu>();
    m_pMenu->AddItem(kDeleteTitle, [this](tk::CMenuItem*) { deleteClick(); });
    if (Window() != nullptr) tk::CMenu::PopUpContextMenu(m_pMenu.get(), e, this);
}

void QimZXGSegmentControl::deleteClick() {
    if (m_pDelegate != nullptr) m_pDelegate->segmentControlRightClickIndex(m_nPopMenuIndex);
}

void QimZXGSegmentControl::changeScheme() {
    LoadColors();
    for (const tk::TRef<tk::CView>& pView : Subviews())
        pView->SetNeedsDisplay();
}
