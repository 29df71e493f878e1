// A text field with a list of choices: the arrow button (or a press on a
// field that is not editable) pops the list up under the field; choosing
// an entry puts its text in the field and tells the delegate. The entries
// come from the combo box's own list or from a data source (not owned).
// The focus delegate hears Return, keypad Enter, Down and Up released, but
// not Esc. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/TextField.h"

namespace tk {

class CComboBox;

class IComboBoxDataSource {
public:
    virtual ~IComboBoxDataSource() = default;
    virtual int NumberOfItems(CComboBox*) = 0;
    virtual std::string ObjectValueForItem(CComboBox*, int nIndex) = 0;
};

class IComboBoxDelegate {
public:
    virtual ~IComboBoxDelegate() = default;
    virtual void SelectionDidChange(CComboBox*) {}
    virtual void WillPopUp(CComboBox*) {}
    virtual void WillDismiss(CComboBox*) {}
};

class CComboBox : public CTextField {
public:
    explicit CComboBox(const CRect& frame = CRect());

    // Entries of its own (used when no data source is set).
    void AddItem(const std::string& s);
    void RemoveAllItems();
    int NumberOfItems() const;
    std::string ItemAtIndex(int n) const;
    IComboBoxDataSource* DataSource() const { return m_pDataSource; }
    void SetDataSource(IComboBoxDataSource* p) { m_pDataSource = p; }
    IComboBoxDelegate* ComboDelegate() const { return m_pComboDelegate; }
    void SetComboDelegate(IComboBoxDelegate* p) { m_pComboDelegate = p; }
    int NumberOfVisibleItems() const { return m_nVisible; }
    void SetNumberOfVisibleItems(int n) { m_nVisible = n > 0 ? n : 1; }

    int IndexOfSelectedItem() const { return m_nSelected; }
    // Selects the entry and shows its text; -1 clears the selection. Tells
    // the delegate when the selection changed.
    void SelectItemAtIndex(int n);
    // Pops the list up and tracks it until an entry is chosen or the list
    // is dismissed; returns the chosen index or -1.
    int PopUpList();
    bool IsPoppedUp() const { return m_bPopped; }

    void MouseDown(const CEvent& e) override;
    void KeyDown(const CEvent& e) override;

protected:
    CRect TextRect() const override;
    void DrawFrame(IDrawContext& ctx) override;
    bool ReportsEscape() const override { return false; }

private:
    CRect ButtonRect() const;

    std::vector<std::string> m_items;
    IComboBoxDataSource* m_pDataSource = nullptr;   // not owned
    IComboBoxDelegate* m_pComboDelegate = nullptr;  // not owned
    int m_nVisible = 5;
    int m_nSelected = -1;
    bool m_bPopped = false;
};

}  // namespace tk
