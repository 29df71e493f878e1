/*
 * Gives the quote lists common helpers for skin lookups, fixed columns, sort arrows and alerts. A
 * column carries its layout position in its identifier: AddFixedColumn writes it and ColumnIndex
 * reads it back, so a caller can go from a clicked column to its layout entry. SetSortTitle keeps
 * the arrow inside the title text and relies on StripArrows to take the old one off.
 */
#include "ui/lists/QimListHeader.h"

#include <string_view>

#include "platform/ui/Window.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace qimlist {

namespace {

constexpr std::string_view kColumnPrefix = "Column";
constexpr const char* kArrowDown = "↓";
constexpr const char* kArrowUp = "↑";

}  // namespace

tk::CColor Colour(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

double Size(const char* pszItem, const char* pszAttr) {
    return QimSizeSet::sharedInstance().GetSize(pszItem, pszAttr);
}

std::string ColumnIdentifier(size_t nIndex) {
    return std::string(kColumnPrefix) + std::to_string(nIndex);
}

int64_t ColumnIndex(const tk::CTableColumn& column) {
    const std::string& id = column.Identifier();
    // An identifier no longer than the prefix carries no digits, while "Column12" yields 12. The
    // prefix itself is not compared, so pass only columns named by ColumnIdentifier.
    if (id.size() <= kColumnPrefix.size()) return -1;
    return qimcfg::TextInteger(std::string_view(id).substr(kColumnPrefix.size()));
}

tk::TRef<tk::CTableColumn> AddFixedColumn(tk::CTableView* pTable, size_t nIndex,
                                          const std::string& title, double fWidth) {
    auto pColumn = tk::MakeRef<tk::CTableColumn>(ColumnIdentifier(nIndex), fWidth);
    // Equal minimum and maximum pin the width.
    pColumn->SetMinWidth(fWidth);
    pColumn->SetMaxWidth(fWidth);
    pColumn->SetWidth(fWidth);
    pColumn->SetTitle(title);
    pTable->AddTableColumn(pColumn.get());
    return pColumn;
}

std::string StripArrows(std::string title) {
    for (const char* pszArrow : {kArrowDown, kArrowUp}) {
        const std::string arrow(pszArrow);
        // Each search starts again at the front because erasing shifts the text that follows.
        for (size_t n = title.find(arrow); n != std::string::npos; n = title.find(arrow))
            title.erase(n, arrow.size());
    }
    return title;
}

void SetSortTitle(tk::CTableColumn* pColumn, int64_t nSortType, const tk::CFontDesc& font,
                  const char* pszHeadItem, bool bLeft) {
    if (pColumn == nullptr) return;
    // Old arrows go first, or repeated calls would stack them: "Price↓" with sort type 2 becomes
    // "Price↑".
    const std::string plain = StripArrows(pColumn->Title());
    std::string title = plain;
    if (nSortType == 1) title += kArrowDown;
    if (nSortType == 2) title += kArrowUp;
    pColumn->SetTitle(title);
    tk::CStyledText styled(plain, font, Colour(pszHeadItem, "CtrlTxtColor"));
    // Whatever lies past the plain text is the arrow, so sort type 0 appends nothing.
    if (title.size() > plain.size())
        styled.Append(title.substr(plain.size()), font, Colour(pszHeadItem, "ArrowColor"));
    tk::CTextStyle style = pColumn->HeaderStyle();
    style.font = font;
    style.nAlign = bLeft ? tk::kAlignLeft : tk::kAlignRight;
    style.nLineBreak = tk::kBreakTruncateTail;
    pColumn->SetHeaderStyle(style);
    pColumn->SetHeaderStyledTitle(styled);
}

tk::TRef<tk::CAlert> MakeAlert(const std::string& message, const std::vector<std::string>& buttons,
                               tk::CView* pAccessory) {
    auto pAlert = tk::MakeRef<tk::CAlert>();
    pAlert->SetMessageText(message);
    for (const std::string& title : buttons)
        pAlert->AddButton(title);
    if (pAccessory != nullptr) {
        pAlert->SetAccessoryView(pAccessory);
        pAlert->SetInitialFirstResponder(pAccessory);
    }
    return pAlert;
}

void ShowAlert(tk::CView* pView, const tk::TRef<tk::CAlert>& pAlert,
               std::function<void(int)> fnDone) {
    tk::CWindow* pWindow = pView != nullptr ? pView->Window() : nullptr;
    if (pWindow != nullptr) {
        pAlert->BeginSheetModalForWindow(pWindow, std::move(fnDone));
    } else {
        // The modal run returns the result itself, so fnDone is called here and must not be empty.
        fnDone(pAlert->RunModal());
    }
}

}  // namespace qimlist
