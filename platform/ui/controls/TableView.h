// Tables: the table view (view-based rows: one row view per visible row
// with a cell view per column, made as rows come into view and given back
// as they leave), its columns, its header view, a data source and a
// delegate (both not owned), selection by mouse, keys or code, a right
// click that selects the row and then asks the delegate for the menu, and
// drag and drop of rows through a pasteboard.
//
// Geometry: the table is flipped; row r spans y from the sum of the heights
// of the rows before it, and columns lie left to right without gaps. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/ScrollView.h"

namespace tk {

class CPasteboard;
class CTableView;

// A sorted set of row indexes.
class CIndexSet {
public:
    CIndexSet() = default;
    explicit CIndexSet(int n) { Add(n); }
    bool Contains(int n) const;
    void Add(int n);
    void Remove(int n);
    void AddRange(int nFirst, int nCount);
    void Clear() { m_v.clear(); }
    int Count() const { return int(m_v.size()); }
    bool Empty() const { return m_v.empty(); }
    int First() const { return m_v.empty() ? -1 : m_v.front(); }
    int Last() const { return m_v.empty() ? -1 : m_v.back(); }
    const std::vector<int>& Indexes() const { return m_v; }
    bool operator==(const CIndexSet&) const = default;

private:
    std::vector<int> m_v;
};

enum EColumnResizing : uint32_t {
    kColumnNoResizing = 0,
    kColumnAutoresizing = 1,
    kColumnUserResizing = 2,
};
TK_FLAG_ENUM(EColumnResizing);

class CTableColumn : public CRefObject {
public:
    explicit CTableColumn(const std::string& strIdentifier, double fWidth = 100);

    const std::string& Identifier() const { return m_strIdentifier; }
    // The header's title and how it is drawn (font, colour, alignment).
    const std::string& Title() const { return m_strTitle; }
    void SetTitle(const std::string& s);
    const CTextStyle& HeaderStyle() const { return m_headerStyle; }
    void SetHeaderStyle(const CTextStyle& style);
    double Width() const { return m_fWidth; }
    // Kept between the minimum and maximum widths.
    void SetWidth(double f);
    double MinWidth() const { return m_fMin; }
    void SetMinWidth(double f);
    double MaxWidth() const { return m_fMax; }
    void SetMaxWidth(double f);
    TFlags<EColumnResizing> ResizingMask() const { return m_nResizing; }
    void SetResizingMask(TFlags<EColumnResizing> n) { m_nResizing = n; }
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool b);
    CTableView* TableView() const { return m_pTable; }

private:
    friend class CTableView;
    void Changed();

    std::string m_strIdentifier;
    std::string m_strTitle;
    CTextStyle m_headerStyle;
    double m_fWidth;
    double m_fMin = 10;
    double m_fMax = 100000;
    TFlags<EColumnResizing> m_nResizing = kColumnAutoresizing | kColumnUserResizing;
    bool m_bHidden = false;
    CTableView* m_pTable = nullptr;  // not owned
};

// Drop positions and drag operations.
enum EDropOperation : int { kDropOn = 0, kDropAbove = 1 };
enum EDragOperation : unsigned {
    kDragOperationNone = 0,
    kDragOperationCopy = 1,
    kDragOperationMove = 16,
    kDragOperationEvery = ~0u,
};
TK_FLAG_ENUM(EDragOperation);

class ITableViewDataSource {
public:
    virtual ~ITableViewDataSource() = default;
    virtual int NumberOfRows(CTableView*) = 0;
    // The text of a cell, for rows whose cells the delegate does not make.
    virtual std::string ObjectValue(CTableView*, CTableColumn*, int /*nRow*/) { return {}; }
    // Drags: writes the rows to the pasteboard (false: no drag starts),
    // says what a drop at a row would do (kDragOperationNone refuses it),
    // takes a drop (true when it was used).
    virtual bool WriteRows(CTableView*, const CIndexSet& /*rows*/, CPasteboard&) { return false; }
    virtual TFlags<EDragOperation> ValidateDrop(CTableView*, CPasteboard&, int /*nRow*/,
                                                EDropOperation /*nDropOp*/) {
        return kDragOperationNone;
    }
    virtual bool AcceptDrop(CTableView*, CPasteboard&, int /*nRow*/, EDropOperation /*nDropOp*/) {
        return false;
    }
};

class CTableRowView;

class ITableViewDelegate {
public:
    virtual ~ITableViewDelegate() = default;
    // The height of a row; negative for the table's row height.
    virtual double HeightOfRow(CTableView*, int /*nRow*/) { return -1; }
    // The cell view of a column in a row; null for a label with the data
    // source's text. The table may hand back a view it had given out
    // before (MakeViewWithIdentifier).
    virtual TRef<CView> ViewForColumn(CTableView*, CTableColumn*, int /*nRow*/) { return nullptr; }
    // The row view of a row; null for a plain one.
    virtual TRef<CTableRowView> RowViewForRow(CTableView*, int /*nRow*/) { return nullptr; }
    virtual void DidAddRowView(CTableView*, CTableRowView*, int /*nRow*/) {}
    virtual void DidRemoveRowView(CTableView*, CTableRowView*, int /*nRow*/) {}
    // Asked before every change the user or a reload makes to the
    // selection, for each row that would become selected.
    virtual bool ShouldSelectRow(CTableView*, int /*nRow*/) { return true; }
    virtual void SelectionDidChange(CTableView*) {}
    // A press and a click on a column's header.
    virtual void MouseDownInHeaderOfColumn(CTableView*, CTableColumn*) {}
    virtual void DidClickColumn(CTableView*, CTableColumn*) {}
    // The menu of a right click on a row (-1: no row), asked after the
    // row was selected; null for the table's own menu.
    virtual CMenu* MenuForRow(CTableView*, int /*nRow*/) { return nullptr; }
};

enum ESelectionHighlight : int {
    kHighlightNone = -1,
    kHighlightRegular = 0,
    kHighlightSourceList = 1,
};
enum EGridStyle : uint32_t { kGridNone = 0, kGridVertical = 1, kGridHorizontal = 2 };
TK_FLAG_ENUM(EGridStyle);

// One row's view: paints the row's background and, when the row is
// selected, the selection, then holds the row's cell views.
class CTableRowView : public CView {
public:
    explicit CTableRowView(const CRect& frame = CRect());

    bool IsFlipped() const override { return true; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool b);
    // The row's background (clear: the table's shows).
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& c);
    ESelectionHighlight SelectionHighlightStyle() const { return m_nHighlight; }
    void SetSelectionHighlightStyle(ESelectionHighlight n);
    // Whether the table is the key window's first responder (selections
    // are then drawn emphasised).
    bool IsEmphasized() const { return m_bEmphasized; }
    void SetEmphasized(bool b);

    // The base fills the background colour; then the selection for a
    // selected row (a filled bar in the selection colour).
    virtual void DrawBackgroundInRect(IDrawContext& ctx, const CRect& rDirty);
    virtual void DrawSelectionInRect(IDrawContext& ctx, const CRect& rDirty);
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    CColor m_background = CColor::Clear();
    ESelectionHighlight m_nHighlight = kHighlightRegular;
    bool m_bSelected = false;
    bool m_bEmphasized = true;
};

// The row of column titles above a table; a press on a title reports the
// column to the table's delegate, a drag on a column's right edge resizes it.
class CTableHeaderView : public CView {
public:
    explicit CTableHeaderView(const CRect& frame = CRect(0, 0, 100, 23));

    bool IsFlipped() const override { return true; }
    CTableView* TableView() const { return m_pTable; }
    // The header rectangle of column n, in the header's coordinates.
    CRect HeaderRectOfColumn(int n) const;
    int ColumnAtPoint(CPoint pt) const;

    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    // Fills a gradient and draws each column's title and separator.
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    friend class CTableView;
    CTableView* m_pTable = nullptr;  // not owned
    int m_nPressed = -1;
    int m_nResizing = -1;
    double m_fResizeStart = 0;
    double m_fWidthStart = 0;
};

class CTableView : public CControl, public IScrollDocument {
public:
    explicit CTableView(const CRect& frame = CRect());
    ~CTableView() override;

    bool IsFlipped() const override { return true; }
    bool AcceptsFirstResponder() const override { return IsEnabled(); }

    ITableViewDataSource* DataSource() const { return m_pDataSource; }
    void SetDataSource(ITableViewDataSource* p);
    ITableViewDelegate* Delegate() const { return m_pDelegate; }
    void SetDelegate(ITableViewDelegate* p);

    // --- columns ---
    const std::vector<TRef<CTableColumn>>& TableColumns() const { return m_columns; }
    int NumberOfColumns() const { return int(m_columns.size()); }
    void AddTableColumn(CTableColumn* pColumn);
    void RemoveTableColumn(CTableColumn* pColumn);
    CTableColumn* TableColumnWithIdentifier(const std::string& s) const;
    int ColumnWithIdentifier(const std::string& s) const;  // -1 when absent

    // --- look ---
    double RowHeight() const { return m_fRowHeight; }
    void SetRowHeight(double f);
    CTableHeaderView* HeaderView() const { return m_pHeader.get(); }
    // The header (held by the table; null: none); the enclosing scroll
    // view shows it.
    void SetHeaderView(CTableHeaderView* p);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& c);
    TFlags<EGridStyle> GridStyleMask() const { return m_nGrid; }
    void SetGridStyleMask(TFlags<EGridStyle> n);
    const CColor& GridColor() const { return m_gridColor; }
    void SetGridColor(const CColor& c);
    bool UsesAlternatingRowBackgroundColors() const { return m_bAlternating; }
    void SetUsesAlternatingRowBackgroundColors(bool b);
    ESelectionHighlight SelectionHighlightStyle() const { return m_nHighlight; }
    void SetSelectionHighlightStyle(ESelectionHighlight n);
    bool AllowsMultipleSelection() const { return m_bMultiple; }
    void SetAllowsMultipleSelection(bool b) { m_bMultiple = b; }
    bool AllowsEmptySelection() const { return m_bEmptySelection; }
    void SetAllowsEmptySelection(bool b) { m_bEmptySelection = b; }
    bool AllowsColumnResizing() const { return m_bColumnResizing; }
    void SetAllowsColumnResizing(bool b) { m_bColumnResizing = b; }
    // Sent on a double click (after the click's own handling).
    void SetDoubleAction(Action fn) { m_fnDoubleAction = std::move(fn); }

    // --- rows ---
    int NumberOfRows() const { return m_nRows; }
    // Reads the row count again and remakes every visible row.
    void ReloadData();
    // Reads the row count again, keeping the rows on show.
    void NoteNumberOfRowsChanged();
    void NoteHeightOfRowsChanged();
    // Moves a row's view and selection from one index to another, shifting
    // the rows between (the data source has moved its data already).
    void MoveRowAtIndex(int nFrom, int nTo);

    CRect RectOfRow(int nRow) const;
    CRect RectOfColumn(int nColumn) const;
    CRect FrameOfCellAtColumn(int nColumn, int nRow) const;
    int RowAtPoint(CPoint pt) const;  // -1 when none
    int ColumnAtPoint(CPoint pt) const;
    // The rows that intersect r, as first and count.
    void RowsInRect(const CRect& r, int* pFirst, int* pCount) const;
    void ScrollRowToVisible(int nRow);

    // The view of a visible row (null for a row not on show, unless
    // bMake, which makes it).
    CTableRowView* RowViewAtRow(int nRow, bool bMake = false);
    CView* ViewAtColumn(int nColumn, int nRow, bool bMake = false);
    // A cell view given back earlier with this identifier, for reuse; null
    // when there is none.
    TRef<CView> MakeViewWithIdentifier(const std::string& strIdentifier);

    // --- selection ---
    const CIndexSet& SelectedRowIndexes() const { return m_selection; }
    int SelectedRow() const { return m_selection.Last(); }
    int NumberOfSelectedRows() const { return m_selection.Count(); }
    bool IsRowSelected(int nRow) const { return m_selection.Contains(nRow); }
    // Selects the rows (added to the selection when bExtend); the delegate
    // is not asked: the program decides. Tells the delegate of a change.
    void SelectRowIndexes(const CIndexSet& rows, bool bExtend);
    void DeselectAll();
    // The row and column of the last click (press, right click or double
    // click); -1 outside rows.
    int ClickedRow() const { return m_nClickedRow; }
    int ClickedColumn() const { return m_nClickedColumn; }

    // --- events ---
    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    // Selects the row under the pointer (unless it is selected already),
    // then shows the delegate's menu for it (or the table's).
    void RightMouseDown(const CEvent& e) override;
    CMenu* MenuForEvent(const CEvent& e) override;
    // Arrows, Page Up and Down, Home and End move the selection; other keys
    // go up the responder chain.
    void KeyDown(const CEvent& e) override;
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;

    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

    // IScrollDocument
    void ClipViewDidResize(CClipView*) override { Tile(); }
    void VisibleRectDidChange(CClipView*) override { UpdateVisibleRows(); }
    CView* ScrollHeaderView() override { return m_pHeader.get(); }

    // Sizes the table to its rows and columns (at least the clip view's
    // size) and the header to the columns.
    void Tile();

private:
    struct CRowEntry {
        TRef<CTableRowView> pRow;
        std::vector<TRef<CView>> cells;  // one per column
    };

    int ReadRowCount() const;
    void RebuildRowTops();
    double RowTop(int nRow) const;
    double TotalHeight() const;
    double TotalWidth() const;
    CRect VisibleArea() const;
    // Makes row views for the rows in view and gives back the others.
    void UpdateVisibleRows();
    void MakeRow(int nRow);
    void DropRow(std::map<int, CRowEntry>::iterator it);
    void DropAllRows();
    void LayOutRow(int nRow, CRowEntry& entry);
    // Selects rows as the user does: each is put to the delegate; false
    // when nothing changed.
    bool UserSelect(const CIndexSet& rows, bool bExtend);
    void SetSelection(const CIndexSet& rows);
    void MarkSelection();
    void ColumnsChanged();
    void StartDrag(const CEvent& e);
    void UpdateDrop(const CEvent& e);
    void FinishDrop(const CEvent& e);

    friend class CTableColumn;
    friend class CTableHeaderView;

    ITableViewDataSource* m_pDataSource = nullptr;  // not owned
    ITableViewDelegate* m_pDelegate = nullptr;      // not owned
    std::vector<TRef<CTableColumn>> m_columns;
    TRef<CTableHeaderView> m_pHeader;
    std::map<int, CRowEntry> m_rows;  // the rows on show
    std::map<std::string, std::vector<TRef<CView>>> m_reuse;
    std::vector<double> m_rowTops;  // m_nRows + 1 entries when heights vary; else empty
    CIndexSet m_selection;
    Action m_fnDoubleAction;
    CColor m_background = CColor::White(1);
    CColor m_gridColor = CColor::White(0.85);
    double m_fRowHeight = 17;
    int m_nRows = 0;
    TFlags<EGridStyle> m_nGrid = kGridNone;
    ESelectionHighlight m_nHighlight = kHighlightRegular;
    int m_nClickedRow = -1;
    int m_nClickedColumn = -1;
    int m_nAnchorRow = -1;  // where a shift-extended selection starts
    // Drags: the press that may start one, the session and the drop target.
    CPoint m_ptPress;
    bool m_bMayDrag = false;
    bool m_bSelectOnRelease = false;  // the press hit a row of a multiple selection
    bool m_bDragging = false;
    int m_nDropRow = -1;
    EDropOperation m_nDropOp = kDropAbove;
    bool m_bDropValid = false;
    CTableView* m_pDropTable = nullptr;  // not owned; the table under a drag
    TRef<CView> m_pDropIndicator;
    bool m_bMultiple = false;
    bool m_bEmptySelection = true;
    bool m_bColumnResizing = true;
    bool m_bAlternating = false;
    bool m_bFirstResponder = false;
    bool m_bTiling = false;
};

}  // namespace tk
