// The scrolled table of the table benchmarks, on whichever backend is set:
// 40 rows of 12 columns, 60 points each, in a themed scroll view 720 x 223
// ("SCGrid" colours of the skin) with a coloured 23-point header; rows 20
// high with the table-grid lines, so ten rows to a page. The skins and the
// hub must be set up before it is made (widgetbench::Core).
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/View.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

namespace tablebench {

constexpr int kRows = 40;
constexpr int kColumns = 12;
constexpr double kColumnWidth = 60;
constexpr double kRowHeight = 20;
constexpr double kHeader = 23;
constexpr int kPageRows = 10;
constexpr double kWidth = kColumns * kColumnWidth;
constexpr double kHeight = kHeader + kPageRows * kRowHeight;
// 40 / 10 gives 4 pages. The division is a whole-number one, so if kRows were no multiple of
// kPageRows, the rows left over would belong to no page.
constexpr int kPages = kRows / kPageRows;

const char* const kTitles[kColumns] = {"代码", "名称", "最新", "涨跌",   "涨幅", "买入",
                                       "卖出", "总量", "现量", "成交额", "最高", "最低"};

// The text is worked out from the cell's position alone, so every run draws the same table. Column
// 0 gives a six-digit code (row 39: 600039), column 1 a name that repeats after seven rows, the
// others a number with two decimals: row 15, column 4 has 10 + 45 + 4 = 59 and 105 % 100 = 5,
// hence "59.05".
std::string Cell(int nRow, int nColumn) {
    static const char* const kNames[] = {"浦发银行", "招商银行", "中国平安", "贵州茅台",
                                         "万科A",    "格力电器", "宁德时代"};
    char buf[32];
    switch (nColumn) {
        case 0:
            std::snprintf(buf, sizeof buf, "%06d", 600000 + nRow);
            return buf;
        case 1:
            return kNames[nRow % 7];
        default:
            std::snprintf(buf, sizeof buf, "%d.%02d", 10 + nRow * 3 + nColumn, (nRow * 7) % 100);
            return buf;
    }
}

// Data source and delegate in one object. The two colours are handed to a row view when it is
// made, so they must be set before the table asks for rows.
class CRows : public tk::ITableViewDataSource, public tk::ITableViewDelegate {
public:
    int NumberOfRows(tk::CTableView*) override { return kRows; }
    std::string ObjectValue(tk::CTableView*, tk::CTableColumn* pColumn, int nRow) override {
        // The identifier is the column's index in decimal, as the constructor of CTableScene sets
        // it; std::stoi throws on text that does not begin with a number.
        return Cell(nRow, std::stoi(pColumn->Identifier()));
    }
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override {
        tk::TRef<TableRow> pRow = tk::MakeRef<TableRow>();
        pRow->nrowindex = nRow;
        pRow->m_backcolor = back;
        pRow->m_gridcolor = grid;
        pRow->m_headgridcolor = grid;
        pRow->m_btablegridcolorflag = true;
        // Running right edges, not single widths: 60, 120 and so on to 720.
        for (int i = 1; i <= kColumns; ++i)
            pRow->m_colWidthArr.push_back(i * kColumnWidth);
        return pRow;
    }
    tk::CColor back, grid;
};

// The scroll view with the table, added to a content view.
class CTableScene {
public:
    explicit CTableScene(tk::CView* pContent) {
        const QimColorSet& colors = QimColorSet::sharedInstance();
        // Filled in before the table gets m_rows as its delegate, since RowViewForRow passes these
        // colours on.
        m_rows.back = colors.GetColor("SCGrid", "BackColor");
        m_rows.grid = colors.GetColor("SCGrid", "DivideColor");
        headerColour = colors.GetColor("SCGridHead", "BackColor");
        knobColour = colors.GetColor("SCGrid", "ScrollBarColor");
        m_pScroll = tk::MakeRef<SkinScrollView>(tk::CRect(), "SCGrid");
        pContent->AddSubview(m_pScroll);
        m_pScroll->SetFrame(tk::CRect(0, 0, kWidth, kHeight));
        m_pTable = tk::MakeRef<NSRightClickSelTableView>();
        m_pTable->SetRowHeight(kRowHeight);
        for (int i = 0; i < kColumns; ++i) {
            auto pColumn = tk::MakeRef<tk::CTableColumn>(std::to_string(i), kColumnWidth);
            pColumn->SetTitle(kTitles[i]);
            m_pTable->AddTableColumn(pColumn);
        }
        tk::TRef<NSQimHeaderView> pHeader =
            tk::MakeRef<NSQimHeaderView>(tk::CRect(0, 0, kWidth, kHeader));
        pHeader->m_backcolor = headerColour;
        m_pTable->SetHeaderView(pHeader);
        m_pTable->SetDataSource(&m_rows);
        m_pTable->SetDelegate(&m_rows);
        m_pScroll->SetDocumentView(m_pTable);
        m_pScroll->awakeFromNib();
        m_pScroll->Tile();
        // Taken after Tile, so that it is the frame the layout left; an empty rectangle when there
        // is no vertical scroller.
        knob = m_pScroll->VerticalScroller() ? m_pScroll->VerticalScroller()->Frame() : tk::CRect();
    }
    ~CTableScene() { m_pScroll->RemoveFromSuperview(); }
    // The table was given the address of m_rows, so a copy's table would still use the rows of the
    // first scene.
    CTableScene(const CTableScene&) = delete;
    CTableScene& operator=(const CTableScene&) = delete;

    // Shows page nPage (0 to kPages - 1).
    void ScrollTo(int nPage) {
        // Page 3 puts the top at 3 * 10 * 20 = 600. The page is not checked here; callers keep it
        // below kPages.
        m_pScroll->ContentView()->ScrollToPoint(tk::CPoint{0, nPage * kPageRows * kRowHeight});
    }
    const CRows& Rows() const { return m_rows; }

    tk::CColor headerColour, knobColour;
    tk::CRect knob;

private:
    // Declared before the two references, so that it is destroyed after they are released: the
    // table was given it as a plain pointer.
    CRows m_rows;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<NSRightClickSelTableView> m_pTable;
};

}  // namespace tablebench
