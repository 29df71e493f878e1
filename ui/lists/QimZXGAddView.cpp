// The keyboard genie's page: its view with the search field and the result
// table, opening and adding rows, the keys. The search: QimZXGAddSearch.cpp.
#include "ui/lists/QimZXGAddView.h"

#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/WidgetHooks.h"

using platform::CValue;
using qimlist::Colour;

namespace {

constexpr double kFontSize = 13;
// The action cell's box, the image centred in it.
constexpr double kActionBoxWidth = 70;
constexpr double kActionBoxHeight = 20;
// The numbers in the identifiers do not follow the screen order: BuildColumns puts Column0 (the
// name) first and Column1 (the code) second. ViewForColumn picks a cell's content by these
// strings, so both must use the same constants.
constexpr const char* kCodeColumn = "Column1";
constexpr const char* kNameColumn = "Column0";
constexpr const char* kMarketColumn = "Column2";
constexpr const char* kHistoryType = "MSG_HISTORY";
constexpr const char* kOperSystem = "MSG_OPER_SYSTEM";
constexpr const char* kTitleView = "TITLEVIEW";

// The genie's own view: flipped, so the field sits at the top.
class CGenieView : public tk::CView {
public:
    using tk::CView::CView;
    bool IsFlipped() const override { return true; }
};

// The clear background lets the row view's own colour, selected or not, show through the text. The
// text cells and the action cell's label are both made here.
tk::TRef<NSLabel> CellLabel(const tk::CColor& colour, long nAlign) {
    auto pLabel = tk::MakeRef<NSLabel>();
    pLabel->setFont(tk::SystemFont(kFontSize));
    pLabel->setBackgroundColor(tk::CColor::Clear());
    pLabel->setTextColor(colour);
    pLabel->setAlignment(nAlign);
    return pLabel;
}

}  // namespace

// --- MySearchField ------------------------------------------------------------------------

void MySearchField::KeyUp(const tk::CEvent& e) {
    // The page clears this pointer in its destructor, so a field that something else still holds
    // ignores keys afterwards.
    if (m_delegate == nullptr) return;
    // Only the five navigation keys are acted on here. Keys that change the text fall to the
    // default and reach the page through ControlTextDidChange instead.
    switch (e.nKeyCode) {
        case tk::kKeyReturn:
        case tk::kKeyPadEnter:
            m_delegate->OnEnterKey();
            break;
        case tk::kKeyEscape:
            m_delegate->OnEscKey();
            break;
        case tk::kKeyDownArrow:
            m_delegate->OnDownKey();
            break;
        case tk::kKeyUpArrow:
            m_delegate->OnUpKey();
            break;
        default:
            break;
    }
}

// --- Making -------------------------------------------------------------------------------

QimZXGAddView::QimZXGAddView(const tk::CRect& frame, QIMCoreSDKDelegate* pSdk,
                             const std::string& groupName)
    : QimMacBaseViewController(pSdk, CValue(), CValue()), m_appDelegate(pSdk), m_frame(frame) {
    // m_custom stays null when there is no core. The later uses test it, and the page then works
    // with an empty code table.
    if (QimCore* pCore = QimCore::sharedInstanceios(pSdk)) m_custom = pCore->GetCustomSetting();
    m_bdwkpflag = false;
    m_bdgtlflag = false;
    // A group given by the caller wins. An empty one is replaced by the settings' current group,
    // and stays empty when there are no settings.
    m_groupName = groupName.empty() && m_custom ? m_custom->m_zxgGroupName() : groupName;
    // The handler captures this without holding a reference, so the destructor has to remove the
    // observer. A change to the own stocks repaints the action column, which shows whether a row
    // is already in the group.
    tk::CNotificationCenter::Default().AddObserver(
        this, QimZXGManager::kChangeNotification, nullptr,
        [this](const tk::CNotification&) { OnZxgChange(); });
}

// The table and the field hold plain pointers to this page, and the table's two actions capture
// it. A view that outlives the page through another reference would call into a destroyed object,
// so each link is cut here. Both may be null if the view was never loaded.
QimZXGAddView::~QimZXGAddView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    m_array.clear();
    if (m_pTable) {
        m_pTable->SetDataSource(nullptr);
        m_pTable->SetDelegate(nullptr);
        m_pTable->SetAction(nullptr);
        m_pTable->SetDoubleAction(nullptr);
    }
    if (m_pField) {
        m_pField->SetDelegate(nullptr);
        m_pField->m_delegate = nullptr;
    }
}

std::string QimZXGAddView::ClassName() const {
    return ClassNameOr(IQimKeyGuyView::kClassName);
}

// Pins the field to the top at a fixed height and lets the scroll view fill the rest. Each view is
// added to its parent before its layout rules, which name the parent or a sibling, and Layout runs
// before the table becomes the scroll view's document.
void QimZXGAddView::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<CGenieView>(m_frame);
    SetView(pView.get());
    MySearchField* pField = searchField();
    pView->AddSubview(pField);
    pField->AddLayoutRule(tk::kEdgeLeft, pView.get(), tk::kEdgeLeft, 0);
    pField->AddLayoutRule(tk::kEdgeRight, pView.get(), tk::kEdgeRight, 0);
    pField->AddLayoutRule(tk::kEdgeTop, pView.get(), tk::kEdgeTop, 0);
    pField->SetLayoutSize(tk::kEdgeHeight, kFieldHeight);
    SkinScrollView* pScroll = scrollView();
    pView->AddSubview(pScroll);
    pScroll->AddLayoutRule(tk::kEdgeLeft, pView.get(), tk::kEdgeLeft, 0);
    pScroll->AddLayoutRule(tk::kEdgeRight, pView.get(), tk::kEdgeRight, 0);
    pScroll->AddLayoutRule(tk::kEdgeTop, pField, tk::kEdgeBottom, 0);
    pScroll->AddLayoutRule(tk::kEdgeBottom, pView.get(), tk::kEdgeBottom, 0);
    pView->Layout();
    pScroll->SetDocumentView(tableView());
    pScroll->awakeFromNib();
}

// Made on first use, so it can be asked for before or after LoadView. The page is set twice:
// SetDelegate brings the text changes and editing commands, m_delegate the key-up calls of
// MySearchField.
MySearchField* QimZXGAddView::searchField() {
    if (!m_pField) {
        m_pField = tk::MakeRef<MySearchField>(tk::CRect(0, 0, m_frame.Width(), kFieldHeight));
        m_pField->SetDelegate(this);
        m_pField->m_delegate = this;
    }
    return m_pField.get();
}

SkinScrollView* QimZXGAddView::scrollView() {
    // The empty rectangle is only a start; the layout rules of LoadView give the size.
    if (!m_pScroll) m_pScroll = SkinScrollView::initWithFrame2(tk::CRect(), "SCGrid");
    return m_pScroll.get();
}

// Made on first use, with m_pTable assigned before BuildColumns adds the columns to it. Callers
// that must not create the table, such as ClearList and OnZxgChange, test m_pTable instead of
// calling this.
tk::CTableView* QimZXGAddView::tableView() {
    if (m_pTable) return m_pTable.get();
    m_pTable = tk::MakeRef<tk::CTableView>(tk::CRect(0, 0, m_frame.Width(), m_frame.Height()));
    m_pTable->SetAllowsMultipleSelection(false);
    m_pTable->SetAllowsEmptySelection(false);
    // Resizing is allowed for the table, but BuildColumns gives each column equal minimum and
    // maximum widths, so the widths stay fixed.
    m_pTable->SetAllowsColumnResizing(true);
    m_pTable->SetGridStyleMask(tk::kGridNone);
    m_pTable->SetGridColor(tk::CColor::Clear());
    m_pTable->SetHeaderView(nullptr);
    m_pTable->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    m_pTable->SetSelectionHighlightStyle(
        qimcfg::kPlatformVersion >= qimlist::kTableStylePlainVersion ? tk::kHighlightRegular
                                                                     : tk::kHighlightSourceList);
    // The size set's height first, then the delegate's fixed one.
    m_pTable->SetRowHeight(qimlist::Size("SCGrid", "Height"));
    m_pTable->SetRowHeight(kRowHeight);
    m_pTable->SetAction([this](tk::CControl*) { singleClick(); });
    m_pTable->SetDoubleAction([this](tk::CControl*) { doubleClickRow(); });
    m_pTable->SetDelegate(this);
    m_pTable->SetDataSource(this);
    BuildColumns();
    return m_pTable.get();
}

void QimZXGAddView::BuildColumns() {
    // The base width follows the platform's table style. From the plain-style version on, the
    // columns are 110, 70, 40 and 60 wide, 280 in all; before it they are 120, 80, 50 and 70, 320
    // in all.
    const double b = qimcfg::kPlatformVersion >= qimlist::kTableStylePlainVersion ? 70 : 80;
    const struct {
        const char* pszID;
        const char* pszTitle;
        double fWidth;
    } columns[] = {
        {kNameColumn, "证券名称", b + 40},
        {kCodeColumn, "证券代码", b},
        {kMarketColumn, "市场类型", b - 30},
        {kActionColumn, "操作", b - 10},
    };
    for (const auto& c : columns) {
        auto pColumn = tk::MakeRef<tk::CTableColumn>(c.pszID, c.fWidth);
        pColumn->SetTitle(c.pszTitle);
        pColumn->SetMinWidth(c.fWidth);
        pColumn->SetMaxWidth(c.fWidth);
        m_pTable->AddTableColumn(pColumn.get());
    }
}

// --- Input ---------------------------------------------------------------------------------

void QimZXGAddView::ClearList() {
    m_array.clear();
    if (m_pTable) m_pTable->ReloadData();
}

// Opens the page with the characters already typed. The view is loaded first, then the old rows
// go, the field takes the focus, and the text is set before the caret is placed. Empty characters
// leave an empty list.
void QimZXGAddView::readyinput(const std::string& chars) {
    TK_CHECK_MAIN_THREAD();
    View();
    ClearList();
    MySearchField* pField = searchField();
    // A page not yet in a window has no first responder to set; the text and the search still go
    // ahead.
    if (tk::CWindow* pWindow = pField->Window()) pWindow->MakeFirstResponder(pField);
    pField->SetStringValue(chars);
    // Selecting everything makes SelectionLength the length of the text, which is where the caret
    // belongs: for "600" the range becomes position 3, length 0.
    pField->SelectAll();
    // The caret at the end: the text is not selected, so typing goes on.
    pField->SetSelectedRange(pField->SelectionLength(), 0);
    // The search is started directly, so it does not depend on the field reporting a text set by
    // the program as a change.
    if (!chars.empty()) FetchInfo(chars);
}

void QimZXGAddView::ControlTextDidChange(tk::CTextField* pField) {
    ReportUserActivity();
    const std::string text = pField->StringValue();
    // An empty key matches no fast key and no code, so the list is emptied without fetching the
    // code table or checking the index.
    if (text.empty()) {
        ClearList();
        return;
    }
    FetchInfo(text);
}

// Claims the same five keys that MySearchField::KeyUp handles, so that the field does not apply
// its own editing command as well. Other keys keep their normal effect.
bool QimZXGAddView::DoCommand(tk::CTextField*, uint16_t nKeyCode) {
    switch (nKeyCode) {
        case tk::kKeyReturn:
        case tk::kKeyPadEnter:
        case tk::kKeyEscape:
        case tk::kKeyUpArrow:
        case tk::kKeyDownArrow:
            return true;
        default:
            return false;
    }
}

// The counts travel beside the arrays because the search reads each array only up to the smaller
// of its size and its declared count; a negative count reads nothing. hspy supplies the
// alternative initials, looked up by market number followed by code.
QimZXGAddView::CodeTable QimZXGAddView::CurrentCodeTable() const {
    CodeTable table;
    if (m_custom) {
        table.sz = m_custom->szStockArray();
        table.sh = m_custom->shStockArray();
        table.sf = m_custom->sfStockArray();
        table.nSz = m_custom->szStockNum();
        table.nSh = m_custom->shStockNum();
        table.nSf = m_custom->sfStockNum();
    }
    if (m_appDelegate != nullptr) table.hspy = m_appDelegate->m_hspydict();
    return table;
}

// Appends, so FetchInfo must empty m_array first. While the trade tab is selected, the keys "2",
// "21" and "23" give no rows; the ranking keys are not affected.
void QimZXGAddView::AddFastKey(const std::string& key) {
    const bool bTradeTab = m_appDelegate != nullptr && m_appDelegate->IsJyGnTab();
    for (CValue& row : FastKeyRows(key, bTradeTab))
        m_array.push_back(std::move(row));
}

void QimZXGAddView::FetchInfo(const std::string& key) {
    const CodeTable table = CurrentCodeTable();
    // Building the index walks all the arrays, so it is kept between keystrokes. Fits compares
    // counts and container identity, not the entries themselves, and a table with other containers
    // gets a new index.
    if (!m_index.Fits(table)) m_index = CodeIndex(table);
    // The matches are collected apart from m_array so that sorting them leaves the fast keys on
    // top. For "6" the list starts with 61, 63, 67, 612 and 615 in that order, followed by the
    // securities by code value, 000006 before 600000.
    std::vector<CValue> found;
    getSearchResult(m_index, key, &found);
    m_array.clear();
    AddFastKey(key);
    if (!found.empty()) {
        SortByCode(&found);
        for (CValue& row : found)
            m_array.push_back(std::move(row));
    }
    tableView()->ReloadData();
}

// --- Rows ------------------------------------------------------------------------------------

QimZXGAddView::CRowKey QimZXGAddView::KeyOfRow(size_t nRow) const {
    // The caller must have checked nRow against m_array; there is no test here. The market is kept
    // in two forms: the number for look-ups and comparisons, the text for the notifications.
    CRowKey key;
    const CValue& row = m_array[nRow];
    key.code = row.Get(qimmsg::kZqCode).AsText();
    const CValue& market = row.Get(qimmsg::kZqSetCode);
    key.nMarket = qimcfg::EntryInt32(market);
    // A text market is passed on exactly as it stands, and a number is written in decimal. A
    // missing market gives an empty text, which keeps OnSelRow from posting the history message,
    // while nMarket alone could not show that it was missing.
    key.market = market.Kind() == platform::ValueKind::kText ? market.AsText()
                 : market.IsNull()                           ? std::string()
                                                             : std::to_string(key.nMarket);
    return key;
}

// The code alone does not decide: the row must also carry the fast keys' own market number.
bool QimZXGAddView::IsFastKeyRow(size_t nRow) const {
    const CRowKey key = KeyOfRow(nRow);
    return IsFastKey(key.code, key.nMarket);
}

int QimZXGAddView::NumberOfRows(tk::CTableView*) {
    return static_cast<int>(m_array.size());
}

tk::TRef<tk::CView> QimZXGAddView::ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                                 int nRow) {
    // The table may ask for a row that m_array no longer has, so the index is tested before
    // KeyOfRow, which does not test it.
    if (pColumn == nullptr || nRow < 0 || static_cast<size_t>(nRow) >= m_array.size())
        return nullptr;
    const std::string& id = pColumn->Identifier();
    // Built anew on each request, because its kind, label or image box, depends on whether the
    // security is in the group at that moment.
    if (id == kActionColumn) return ActionCell(static_cast<size_t>(nRow));
    tk::TRef<NSLabel> pLabel;
    // A reused view that is not an NSLabel gives null from the cast, and a new label is made
    // below.
    if (tk::TRef<tk::CView> pOld = pTable->MakeViewWithIdentifier(id))
        pLabel = tk::TRef<NSLabel>(dynamic_cast<NSLabel*>(pOld.get()));
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    const char* pszItem = "SCGrid";
    const char* pszAttr = "OtherColor";
    std::string text;
    if (id == kNameColumn) {
        pszItem = "ZXGrid";
        pszAttr = "NameColor";
        text = m_array[static_cast<size_t>(nRow)].Get(qimmsg::kZqName).AsText();
    } else if (id == kCodeColumn) {
        pszAttr = "CodeColor";
        text = key.code;
    } else {
        // The market column is the remaining case and has no test of its own; a new column needs
        // its own branch before this one.
        text = getMarketName(key.nMarket);
    }
    if (!pLabel) {
        pLabel = CellLabel(Colour(pszItem, pszAttr), tk::kAlignLeft);
        pLabel->SetIdentifier(id);
    } else {
        // A reused label still has the colour it was last given; setting it again is what lets the
        // reload in changeschme show the new scheme.
        pLabel->setTextColor(Colour(pszItem, pszAttr));
    }
    pLabel->setText(text);
    return pLabel;
}

// Gives one of three cells: an empty label for a fast key, the "added" text for a security already
// in the group, or the add image. The group is not asked about fast keys.
tk::TRef<tk::CView> QimZXGAddView::ActionCell(size_t nRow) {
    const CRowKey key = KeyOfRow(nRow);
    const bool bFast = IsFastKey(key.code, key.nMarket);
    if (bFast || QimZXGManager::isInZXG(m_appDelegate, key.code, key.nMarket, m_groupName)) {
        tk::TRef<NSLabel> pLabel =
            CellLabel(Colour("SCGrid", "ZxgInScNameColor"), tk::kAlignCenter);
        if (!bFast) pLabel->setText(kAddedText);
        return pLabel;
    }
    auto pBox = tk::MakeRef<tk::CView>(tk::CRect(0, 0, kActionBoxWidth, kActionBoxHeight));
    // Written out, so that the image check finds the name in the manifest.
    tk::TRef<tk::CImage> pImage =
        m_appDelegate ? m_appDelegate->GetQimSkinImg2("QimController_Resource", "zxg_add")
                      : nullptr;
    // Without an image the size is zero and the box stays blank, yet the cell still adds on a
    // click, since singleClick goes by row and column. A 16 by 16 image would sit at 27, 2 in the
    // 70 by 20 box.
    const tk::CSize size = pImage ? pImage->Size() : tk::CSize();
    auto pImageView = tk::MakeRef<QimNSImageView>(tk::CRect((kActionBoxWidth - size.width) / 2,
                                                            (kActionBoxHeight - size.height) / 2,
                                                            size.width, size.height));
    pImageView->SetImage(pImage.get());
    pImageView->SetTag(static_cast<int>(nRow));
    pBox->AddSubview(pImageView.get());
    return pBox;
}

tk::TRef<tk::CTableRowView> QimZXGAddView::RowViewForRow(tk::CTableView*, int nRow) {
    return QimMultiStockViewController::MakeRowView(nRow, Colour("SCGrid", "BackColor_Sel"));
}

bool QimZXGAddView::ShouldSelectRow(tk::CTableView*, int nRow) {
    // Records a row chosen in the table, which OnSelRow and the arrow keys then start from. The
    // choice is never refused.
    m_nSelRow = nRow;
    return true;
}

// --- Opening and closing ------------------------------------------------------------------

void QimZXGAddView::PostEmbedded(const CRowKey& key) {
    // IsViewLoaded is asked first so that posting does not load the view. The superview goes out
    // with the message, so this must run before OnCloseKeyGuy takes the view out of it.
    tk::CView* pTitle = IsViewLoaded() ? View()->Superview() : nullptr;
    // At most one message is posted: m_bdwkpflag wins when both flags are set, and with neither
    // set nothing happens, so OnSelRow may call this without testing them.
    if (m_bdwkpflag) {
        tk::CNotificationCenter::Default().Post(
            "MSG_HQ_DWKP", nullptr,
            tk::CUserInfo{{qimmsg::kMsgType, std::string("MSG_DWKP")},
                          {qimmsg::kZqCode, key.code},
                          {qimmsg::kZqSetCode, key.market},
                          {"DWKPFLAG", std::string("1")},
                          {kTitleView, pTitle}});
    } else if (m_bdgtlflag) {
        tk::CNotificationCenter::Default().Post(
            "MSG_HQ_DGTL", nullptr,
            tk::CUserInfo{{qimmsg::kMsgType, std::string("MSG_DGTL")},
                          {qimmsg::kZqCode, key.code},
                          {qimmsg::kZqSetCode, key.market},
                          {"DGTLFLAG", std::string("1")},
                          {kTitleView, pTitle}});
    }
}

void QimZXGAddView::OnSelRow() {
    // The page may go with the notifications it posts (a host closing it).
    tk::TRef<QimZXGAddView> keep(this);
    // Return on an empty list still closes the page. An embedded page first reports an empty code
    // with market "0", so its host learns that nothing was chosen.
    if (m_array.empty()) {
        PostEmbedded(CRowKey{std::string(), "0", 0});
        OnCloseKeyGuy();
        return;
    }
    // The row may have been recorded for a longer list, so it is checked against the present one
    // before use.
    if (m_nSelRow < 0 || static_cast<size_t>(m_nSelRow) >= m_array.size()) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(m_nSelRow));
    // A row with the fast keys' market is a command, not a security: it posts its notification and
    // closes the page without reaching the history message or SWitchGg.
    if (key.market == std::to_string(kFastKeyMarket)) {
        if (const char* pszNote = FastKeyNotification(key.code)) {
            // The two trade keys carry a dictionary with both values at "-1"; the ranking keys
            // post their name alone.
            if (key.code == "21" || key.code == "23") {
                CValue order = CValue::Dictionary(2);
                order.Set("HOSTFLAG", CValue::Text("-1"));
                order.Set("PRICE", CValue::Text("-1"));
                tk::CNotificationCenter::Default().Post(pszNote, nullptr, std::move(order));
            } else {
                tk::CNotificationCenter::Default().Post(pszNote);
            }
        }
        OnCloseKeyGuy();
        return;
    }
    if (!key.code.empty() && !key.market.empty()) {
        tk::CNotificationCenter::Default().Post(
            kOperSystem, nullptr,
            tk::CUserInfo{{qimmsg::kMsgType, std::string(kHistoryType)},
                          {qimmsg::kZqCode, key.code},
                          {qimmsg::kZqSetCode, key.market}});
    }
    // An embedded page tells its host through a notification; otherwise the delegate switches to
    // the security itself. Closing comes last in either case.
    if (m_bdwkpflag || m_bdgtlflag) {
        PostEmbedded(key);
    } else if (m_appDelegate != nullptr) {
        m_appDelegate->SWitchGg(key.code, key.nMarket);
    }
    OnCloseKeyGuy();
}

void QimZXGAddView::OnCloseKeyGuy() {
    // An embedded page takes only its own view off the screen, and does not load it just for that.
    // In the other case the delegate does the closing.
    if (m_bdwkpflag || m_bdgtlflag) {
        if (IsViewLoaded()) {
            View()->SetAlpha(0);
            View()->RemoveFromSuperview();
        }
        return;
    }
    if (m_appDelegate != nullptr) m_appDelegate->CloseKeyGuy();
}

void QimZXGAddView::OnEscKey() {
    // Goes to the delegate whatever the embedded flags are, unlike OnCloseKeyGuy.
    if (m_appDelegate != nullptr) m_appDelegate->CloseKeyGuy();
}

void QimZXGAddView::keyDown(const tk::CEvent& event) {
    ReportUserActivity();
    switch (event.nKeyCode) {
        case tk::kKeyReturn:
        case tk::kKeyPadEnter:
            OnSelRow();
            break;
        case tk::kKeyEscape:
            OnEscKey();
            break;
        default:
            break;
    }
}

// --- Keys that move the current row ----------------------------------------------------------

void QimZXGAddView::SelectRow(int32_t nRow) {
    // The row is recorded here as well, so it does not depend on the table calling ShouldSelectRow
    // for a selection made by the program. The range is the caller's duty; false replaces the
    // selection instead of extending it.
    m_nSelRow = nRow;
    tableView()->SelectRowIndexes(tk::CIndexSet(nRow), false);
    tableView()->ScrollRowToVisible(nRow);
}

void QimZXGAddView::OnDownKey() {
    // The sum is made in 64 bits so that it cannot overflow. With three rows, row 2 gives 3 < 3
    // and the selection stays; an empty list never passes.
    if (static_cast<int64_t>(m_nSelRow) + 1 < static_cast<int64_t>(m_array.size()))
        SelectRow(m_nSelRow + 1);
}

void QimZXGAddView::OnUpKey() {
    // The minimum brings back a row recorded for a longer list: row 8 with three rows left gives 3
    // - 1 = 2, the last one. Within the list it is one step up, and row 0 stays.
    if (m_nSelRow > 0 && !m_array.empty())
        SelectRow(std::min<int32_t>(m_nSelRow, static_cast<int32_t>(m_array.size())) - 1);
}

// --- Adding ----------------------------------------------------------------------------------

void QimZXGAddView::singleClick() {
    ReportUserActivity();
    tk::CTableView* pTable = tableView();
    const int nRow = pTable->ClickedRow();
    const int nColumn = pTable->ClickedColumn();
    // A click outside the rows or columns gives a negative index, which must be stopped before the
    // column look-up below.
    if (nRow < 0 || nColumn < 0 || static_cast<size_t>(nRow) >= m_array.size()) return;
    if (pTable->TableColumns()[static_cast<size_t>(nColumn)]->Identifier() != kActionColumn) return;
    if (IsFastKeyRow(static_cast<size_t>(nRow))) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    // The duplicate test is made here; btnAddZXGClick does not repeat it.
    if (QimZXGManager::isInZXG(m_appDelegate, key.code, key.nMarket, m_groupName)) return;
    btnAddZXGClick(nRow);
}

void QimZXGAddView::btnAddZXGClick(int32_t nRow) {
    ReportUserActivity();
    // Checked again because this method can be called with a row that did not pass through
    // singleClick.
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_array.size()) return;
    // A fast key is no security, whatever tab is selected.
    if (IsFastKeyRow(static_cast<size_t>(nRow))) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    const std::string name = m_array[static_cast<size_t>(nRow)].Get(qimmsg::kZqName).AsText();
    QimZXGManager::AddZXG(m_appDelegate, key.code, key.nMarket, name, m_groupName);
    // Redraws the action cell, which now finds the security in the group and shows the text in
    // place of the image.
    tableView()->ReloadData();
}

void QimZXGAddView::OnZxgChange() {
    if (m_pTable) m_pTable->ReloadData();
}

// Cells take their colours when they are made or refilled, so the reload has to follow the new
// colours. Unlike OnZxgChange, this creates the scroll view and the table if they do not exist
// yet.
void QimZXGAddView::changeschme() {
    scrollView()->changescheme();
    tableView()->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    tableView()->SetGridColor(Colour("SCGrid", "DivideColor"));
    tableView()->ReloadData();
}
