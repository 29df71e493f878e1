/*
 * Adds a list of entries to a text field, taken from its own items or from a data source when one
 * is set. NumberOfItems and ItemAtIndex hide which of the two is in use, and the pop-up list, the
 * arrow keys and the selection all go through them. A choice ends in SelectItemAtIndex, which
 * copies the entry into the field and tells the delegate. PopUpList blocks in a modal loop until
 * the list is done, so its helper object can live on the stack.
 */
#include "platform/ui/controls/ComboBox.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/TableView.h"

namespace tk {

namespace {

constexpr double kButtonWidth = 18;
constexpr double kListRowHeight = 20;
const CColor kFieldFace = CColor::White(1);

// The pop-up list: a one-column table over the combo box's entries.
class CComboList : public ITableViewDataSource, public ITableViewDelegate {
public:
    explicit CComboList(CComboBox* pCombo) : m_pCombo(pCombo) {}
    int NumberOfRows(CTableView*) override { return m_pCombo->NumberOfItems(); }
    std::string ObjectValue(CTableView*, CTableColumn*, int nRow) override {
        return m_pCombo->ItemAtIndex(nRow);
    }
    // Stays -1 until a row is clicked, which PopUpList returns as no choice.
    int nChosen = -1;

private:
    CComboBox* m_pCombo;
};

}  // namespace

CComboBox::CComboBox(const CRect& frame) : CTextField(frame) {}

void CComboBox::AddItem(const std::string& s) {
    TK_CHECK_MAIN_THREAD();
    m_items.push_back(s);
}

// The text in the field stays, and the delegate is not told that the selection is gone.
void CComboBox::RemoveAllItems() {
    TK_CHECK_MAIN_THREAD();
    m_items.clear();
    m_nSelected = -1;
}

int CComboBox::NumberOfItems() const {
    if (m_pDataSource)
        return std::max(0, m_pDataSource->NumberOfItems(const_cast<CComboBox*>(this)));
    return int(m_items.size());
}

std::string CComboBox::ItemAtIndex(int n) const {
    // An index out of range gives an empty string, so the data source is asked only for entries
    // within its own count.
    if (n < 0 || n >= NumberOfItems()) return std::string();
    if (m_pDataSource) return m_pDataSource->ObjectValueForItem(const_cast<CComboBox*>(this), n);
    return m_items[size_t(n)];
}

// -1 clears the selection but leaves the text. Other indexes out of range are ignored.
void CComboBox::SelectItemAtIndex(int n) {
    TK_CHECK_MAIN_THREAD();
    if (n < -1 || n >= NumberOfItems()) return;
    bool bChanged = n != m_nSelected;
    m_nSelected = n;
    // Done even when the index is unchanged, so choosing the same entry again replaces what was
    // typed over it; the delegate hears only of a new index.
    if (n >= 0) SetStringValue(ItemAtIndex(n));
    if (bChanged && m_pComboDelegate) m_pComboDelegate->SelectionDidChange(this);
}

CRect CComboBox::ButtonRect() const {
    CRect b = Bounds();
    return CRect(b.MaxX() - kButtonWidth, b.MinY(), kButtonWidth, b.Height());
}

CRect CComboBox::TextRect() const {
    CRect r = CTextField::TextRect();
    // Keeps text out from under the arrow: a text area 100 wide shrinks to 82, and one narrower
    // than the button to 0.
    return CRect(r.origin.x, r.origin.y, std::max(0.0, r.size.width - kButtonWidth), r.size.height);
}

void CComboBox::DrawFrame(IDrawContext& ctx) {
    // A bordered combo box is a bezel whose face is its field: with its
    // background off the face still shows (only the colour set is unused),
    // so its dark text never lands on a dark form.
    if (!DrawsBackground() && IsBordered()) {
        // Painted before the base class draws, so that its frame and the arrow land on top.
        ctx.SetFillColor(kFieldFace);
        ctx.FillRect(Bounds());
    }
    CTextField::DrawFrame(ctx);
    CRect r = ButtonRect();
    ctx.SetFillColor(IsEnabled() ? CColor::White(0.35) : CColor::White(0.65));
    ctx.BeginPath();
    ctx.MoveTo(r.MidX() - 4, r.MidY() - 2);
    ctx.LineTo(r.MidX() + 4, r.MidY() - 2);
    ctx.LineTo(r.MidX(), r.MidY() + 3);
    ctx.ClosePath();
    ctx.FillPath();
}

int CComboBox::PopUpList() {
    TK_CHECK_MAIN_THREAD(-1);
    CWindow* pParent = Window();
    int n = NumberOfItems();
    // An empty list returns before WillPopUp, so the entries must be there before the call.
    // m_bPopped stops a second list from opening during the modal loop.
    if (!pParent || n == 0 || m_bPopped || !IsEnabled()) return -1;
    TRef<CComboBox> keep(this);
    if (m_pComboDelegate) m_pComboDelegate->WillPopUp(this);
    m_bPopped = true;
    double w = Bounds().Width();
    // The 2 is the edge of 1 on each side around the scroll view: three entries give 62, if that
    // many may show.
    double h = kListRowHeight * std::min(n, m_nVisible) + 2;
    // Under the field, in screen coordinates.
    CRect rField = ConvertRectToView(Bounds(), nullptr);
    CPoint ptBottomLeft = pParent->ConvertPointToScreen(CPoint{rField.MinX(), rField.MinY()});
    // Screen y grows upwards, so the origin lies h below the field's bottom edge and the list
    // hangs from it.
    TRef<CWindow> pList =
        MakeRef<CWindow>(CRect(ptBottomLeft.x, ptBottomLeft.y - h, w, h), kStylePopUp);
    pList->SetParentWindow(pParent);
    CComboList list(this);
    TRef<CScrollView> pScroll = MakeRef<CScrollView>(CRect(1, 1, w - 2, h - 2));
    TRef<CTableView> pTable = MakeRef<CTableView>();
    pTable->SetHeaderView(nullptr);
    pTable->SetRowHeight(kListRowHeight);
    pTable->AddTableColumn(MakeRef<CTableColumn>("item", w - 2));
    pScroll->SetDocumentView(pTable);
    pList->ContentView()->AddSubview(pScroll);
    pTable->SetDataSource(&list);
    pTable->SetDelegate(&list);
    if (m_nSelected >= 0) {
        pTable->SelectRowIndexes(CIndexSet(m_nSelected), false);
        pTable->ScrollRowToVisible(m_nSelected);
    }
    // A counted reference in the action would make a cycle, since the window holds the table.
    CWindow* pListRaw = pList.get();
    pTable->SetAction([&list, pListRaw](CControl* pc) {
        auto* t = static_cast<CTableView*>(pc);
        // A click outside the rows leaves the list open.
        if (t->ClickedRow() < 0) return;
        list.nChosen = t->ClickedRow();
        pListRaw->Close();
    });
    pList->MakeKeyAndOrderFront();
    pList->MakeFirstResponder(pTable);
    CApplication::Shared().RunModalForWindow(pList);
    // list ends with this function, so the table must not keep pointers to it.
    pTable->SetDataSource(nullptr);
    pTable->SetDelegate(nullptr);
    pList->OrderOut();
    m_bPopped = false;
    // A parent hidden while the list was open is not brought back.
    if (pParent->IsVisible()) pParent->MakeKeyAndOrderFront();
    if (m_pComboDelegate) m_pComboDelegate->WillDismiss(this);
    // The selection comes last, so the delegate gets WillDismiss before SelectionDidChange, with
    // m_bPopped already cleared.
    if (list.nChosen >= 0) SelectItemAtIndex(list.nChosen);
    return list.nChosen;
}

void CComboBox::MouseDown(const CEvent& e) {
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    // A field that can't be edited opens the list from anywhere; an editable one only from the
    // button, leaving other clicks to place the caret.
    if (IsEnabled() && (!IsEditable() || ButtonRect().Contains(pt))) {
        PopUpList();
        return;
    }
    CTextField::MouseDown(e);
}

void CComboBox::KeyDown(const CEvent& e) {
    // The arrows step through the entries.
    if ((e.nKeyCode == kKeyDownArrow || e.nKeyCode == kKeyUpArrow) && IsEditing() &&
        NumberOfItems() > 0 && !(Delegate() && Delegate()->DoCommand(this, e.nKeyCode))) {
        int n = m_nSelected + (e.nKeyCode == kKeyDownArrow ? 1 : -1);
        // With nothing selected, both arrows give entry 0: Down goes from -1 to 0, Up to -2, which
        // is clamped. At the last entry Down stays there.
        SelectItemAtIndex(std::clamp(n, 0, NumberOfItems() - 1));
        // Typing next then replaces the whole entry.
        SelectAll();
        return;
    }
    CTextField::KeyDown(e);
}

}  // namespace tk
