// The own-stock table's editing: the context menu, deleting, copying and
// moving between groups, the new-group sheet, moving to the top, drag
// reordering with its strict drop text, and adding through the "+" row.
#include <algorithm>
#include <charconv>
#include <set>

#include "platform/ui/controls/Pasteboard.h"
#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/WidgetHooks.h"

using platform::CValue;

namespace {

// handleResult deletes only on this result; any other leaves the group as it is.
constexpr int kOkResult = 1000;
constexpr const char* kEditingOk = "确定";
constexpr const char* kEditingCancel = "取消";
constexpr const char* kCopyTo = "复制到";
constexpr const char* kMoveTo = "移动到";
constexpr const char* kNewGroup = "新建分组";
constexpr const char* kDragHead = "ZXGROWS";
// The add mode of the stock search.
constexpr int32_t kSearchAddMode = 1;

// A decimal number of digits only, within int (no sign, no spaces).
bool ReadNumber(std::string_view text, int64_t nMax, int64_t* pn) {
    // Ten digits at most cannot overflow the 64-bit value; nMax then sets the real limit.
    if (text.empty() || text.size() > 10) return false;
    int64_t n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || n < 0 || n > nMax) return false;
    // Only the form std::to_string writes is accepted: "0" passes, "07" does not.
    if (text.size() > 1 && text[0] == '0') return false;
    *pn = n;
    return true;
}

// The next line of the text from *pnAt (without its end); false at the end
// of the text or without a line end.
bool NextLine(std::string_view text, size_t* pnAt, std::string_view* pLine) {
    // On failure the position stays where it was. The group name at the end of a drag text has no
    // line end, so it is never read as a line.
    const size_t nEnd = text.find('\n', *pnAt);
    if (nEnd == std::string_view::npos) return false;
    *pLine = text.substr(*pnAt, nEnd - *pnAt);
    *pnAt = nEnd + 1;
    return true;
}

// The space-separated words of a line (exactly n of them, none empty).
bool Words(std::string_view line, size_t n, std::vector<std::string_view>* pWords) {
    // The words are views into the caller's text and last only as long as it does. "2 1 600000"
    // gives three words.
    pWords->clear();
    size_t nAt = 0;
    for (;;) {
        const size_t nSpace = line.find(' ', nAt);
        const std::string_view word = line.substr(
            nAt, nSpace == std::string_view::npos ? std::string_view::npos : nSpace - nAt);
        // An empty word means a leading, trailing or doubled space, or an empty line; all of these
        // are refused.
        if (word.empty()) return false;
        pWords->push_back(word);
        if (nSpace == std::string_view::npos) break;
        nAt = nSpace + 1;
    }
    return pWords->size() == n;
}

// A code as the drag text writes it: spaces, control bytes and "%" as
// "%XX", so that a code always is one word of its line.
std::string DragCode(const std::string& code) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, since a signed byte above 0x7F would count as below a space
    // and give a negative index into kHex. Such bytes of UTF-8 text pass through as they are,
    // while "A B" becomes "A%20B" and "%" becomes "%25".
    for (unsigned char c : code) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // An empty code still needs a word of its own. A lone "%" cannot be confused with another
    // code, because an escaped byte always has two hex digits after its "%".
    return out.empty() ? std::string("%") : out;
}

}  // namespace

// --- Menu -----------------------------------------------------------------------------

bool QimZXGTableViewController::InGroup(const CRowKey& key, const std::string& group) const {
    return qimlist::InGroup(key.code, key.nMarket, group);
}

// Builds the menu afresh for a row, reusing the one menu object. The row decides only which groups
// are checked; the actions themselves work on the table's selected rows. A row outside the list
// leaves the key at its default.
tk::CMenu* QimZXGTableViewController::menuWithRow(int64_t nRow) {
    if (!m_pMenu) m_pMenu = tk::MakeRef<tk::CMenu>();
    m_pMenu->RemoveAllItems();
    CRowKey key;
    if (m_pItems && nRow >= 0 && static_cast<size_t>(nRow) < m_pItems->array().size())
        key = KeyOfRow(static_cast<size_t>(nRow));
    m_pMenu->AddItem("删除", [this](tk::CMenuItem*) { zxgDelete(); });
    m_pMenu->AddSeparator();
    auto pCopy = tk::MakeRef<tk::CMenu>(kCopyTo);
    auto pMove = tk::MakeRef<tk::CMenu>(kMoveTo);
    auto addBoth = [&](const std::string& title, bool bChecked) {
        // An item carries nothing but its title; the handlers turn that back into a group key with
        // GroupKeyOfTitle.
        tk::CMenuItem* pC = pCopy->AddItem(title, [this](tk::CMenuItem* p) { copyZXGToGroup(p); });
        tk::CMenuItem* pM = pMove->AddItem(title, [this](tk::CMenuItem* p) { moveZXGToGroup(p); });
        if (bChecked) {
            pC->SetState(tk::kStateOn);
            pM->SetState(tk::kStateOn);
        }
    };
    if (groupName != QimZXGManager::kDefaultGroup)
        addBoth(qimlist::kDefaultGroupTitle, InGroup(key, QimZXGManager::kDefaultGroup));
    const CValue groups = qimlist::AllGroups(m_sdkdelegate);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const std::string key2 = groups.At(i).Get("GroupName").AsText();
        // The group on show is left out, as copying or moving into itself has no use.
        if (key2 == groupName) continue;
        addBoth(groups.At(i).Get("Name").AsText(), InGroup(key, key2));
    }
    if (groups.Count() < static_cast<size_t>(qimlist::kMaxUserGroups)) {
        // Both submenus are filled in step by addBoth, so looking at one is enough to decide on
        // the separator for both.
        if (!pCopy->Items().empty()) {
            pCopy->AddSeparator();
            pMove->AddSeparator();
        }
        pCopy->AddItem(kNewGroup, [this](tk::CMenuItem*) { copyZXGToNewGroup(); });
        pMove->AddItem(kNewGroup, [this](tk::CMenuItem*) { moveZXGToNewGroup(); });
    }
    for (const tk::TRef<tk::CMenu>& pSub : {pCopy, pMove}) {
        auto pHolder = tk::MakeRef<tk::CMenuItem>(pSub->Title());
        pHolder->SetSubmenu(pSub.get());
        m_pMenu->AddItem(pHolder.get());
    }
    m_pMenu->AddSeparator();
    m_pMenu->AddItem("置顶", [this](tk::CMenuItem*) { moveToTop(); });
    m_pMenu->AddSeparator();
    m_pMenu->AddItem("全部删除", [this](tk::CMenuItem*) { zxgDeleteAll(); });
    if (m_pTable) m_pTable->SetMenu(m_pMenu.get());
    return m_pMenu.get();
}

// --- Sheets ---------------------------------------------------------------------------------

void QimZXGTableViewController::ShowSheet(const std::string& message,
                                          const std::vector<std::string>& buttons,
                                          std::function<void(int)> fnDone, tk::CView* pAccessory) {
    // The alert is kept in m_pAlert so that callers can still complete it after this returns, as
    // zxgDeleteAll does.
    m_pAlert = qimlist::MakeAlert(message, buttons, pAccessory);
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    // The sheet may outlast the controller. Callers pass callbacks that capture a plain this, so
    // fnDone runs only if the weak reference still yields the controller, which is then held for
    // the length of the call.
    tk::TWeakRef<QimZXGTableViewController> weak(this);
    qimlist::ShowAlert(IsViewLoaded() ? View() : nullptr, pAlert,
                       [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
                           tk::TRef<QimZXGTableViewController> p = weak.Get();
                           if (!p) return;
                           // Cleared before fnDone, so that a sheet opened from fnDone keeps its
                           // own pointer, and only if no later sheet has taken the member over.
                           if (p->m_pAlert == pAlert) p->m_pAlert = nullptr;
                           if (fnDone) fnDone(nResult);
                       });
}

// --- Deleting ------------------------------------------------------------------------------

std::vector<int> QimZXGTableViewController::SelectedRows() {
    std::vector<int> rows;
    const size_t nCount = zxgItems()->array().size();
    for (int nRow : tableView()->SelectedRowIndexes().Indexes()) {
        // The table has one more row than the list, the "+" row that singleClick answers to. With
        // five securities, rows 0 to 4 pass and a selected row 5 is dropped.
        if (nRow >= 0 && static_cast<size_t>(nRow) < nCount) rows.push_back(nRow);
    }
    return rows;
}

void QimZXGTableViewController::ReloadAndFetch() {
    zxgItems()->reloadData();
    Fetch();
    // This has to follow reloadData, since the array shows the deletions only after it.
    if (zxgItems()->array().empty()) AnnounceEmpty();
}

void QimZXGTableViewController::zxgDelete() {
    ReportUserActivity();
    if (zxgItems()->array().empty()) return;
    tableView()->OnMouseDown(false);
    deleteSelectedZXG();
}

void QimZXGTableViewController::deleteSelectedZXG() {
    for (int nRow : SelectedRows()) {
        const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
        QimZXGManager::deleteZXGFromGroup(m_sdkdelegate, {groupName}, key.code, key.nMarket);
    }
    // The reload waits for the end of the loop; inside it, the rows would shift under the numbers
    // still to be handled.
    ReloadAndFetch();
}

void QimZXGTableViewController::zxgDeleteAll() {
    ReportUserActivity();
    if (zxgItems()->array().empty()) return;
    ShowSheet("提示", {kEditingOk, kEditingCancel},
              [this](int nResult) { handleResult(nResult, kDeleteAllTag); });
    // The callback clears m_pAlert, so it is null here if the sheet has already been answered.
    if (m_pAlert)
        m_pAlert->SetInformativeText("你确定要删除【" + strGName + "】分组中的所有自选股吗?");
}

void QimZXGTableViewController::handleResult(int nResult, int nTag) {
    ReportUserActivity();
    if (nResult == kOkResult && nTag == kDeleteAllTag) OnDeleteAllZxgInGroup(groupName);
}

void QimZXGTableViewController::OnDeleteAllZxgInGroup(const std::string&) {
    QimZXGManager::deleteAllZXGFromGroup(m_sdkdelegate, {groupName});
    ReloadAndFetch();
}

// --- Copying and moving ----------------------------------------------------------------------

void QimZXGTableViewController::copyZXGToGroup(const tk::CMenuItem* pItem) {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    if (pItem != nullptr) copySelectedZXGToGroup(pItem->Title());
}

// Adds each selected row to the group of that title and removes nothing. Refused adds are not
// reported, so the move methods ask the store afterwards what the target really holds.
void QimZXGTableViewController::copySelectedZXGToGroup(const std::string& title) {
    const std::string target = qimlist::GroupKeyOfTitle(m_sdkdelegate, title);
    for (int nRow : SelectedRows()) {
        const CValue& row = zxgItems()->array()[static_cast<size_t>(nRow)];
        const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
        QimZXGManager::AddZXG(m_sdkdelegate, key.code, key.nMarket,
                              row.Get(qimmsg::kZqName).AsText(), target);
    }
}

void QimZXGTableViewController::moveZXGToGroup(const tk::CMenuItem* pItem) {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    if (pItem == nullptr) return;
    const std::string title = pItem->Title();
    // Copying comes first and deleting second, so a security is in the target before it leaves
    // this group.
    copySelectedZXGToGroup(title);
    // Only what the target holds now leaves this group: an add the store
    // refused (a full group) keeps the security here.
    std::string target = qimlist::GroupKeyOfTitle(m_sdkdelegate, title);
    // An empty key is read as the default group, giving the comparison and the isInZXG check below
    // a real group to work with.
    if (target.empty()) target = QimZXGManager::kDefaultGroup;
    // Without this, a move into the group on show would find every row in the target and then
    // delete it from that same group.
    if (target == groupName) return;
    bool bDeleted = false;
    for (int nRow : SelectedRows()) {
        const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
        // If three rows are selected and the target took two, those two leave and the third stays.
        if (!QimZXGManager::isInZXG(m_sdkdelegate, key.code, key.nMarket, target)) continue;
        QimZXGManager::deleteZXGFromGroup(m_sdkdelegate, {groupName}, key.code, key.nMarket);
        bDeleted = true;
    }
    if (bDeleted) ReloadAndFetch();
}

void QimZXGTableViewController::addToZXG() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    copySelectedZXGToGroup(qimlist::kDefaultGroupTitle);
}

void QimZXGTableViewController::copyZXGToNewGroup() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    // The name is asked for in a sheet and the answer comes later, so the mode is noted before the
    // sheet opens; OnNewGroupCreated reads it to decide whether the rows also leave this group.
    m_strnewgname = "copy";
    AddNewGroup();
}

void QimZXGTableViewController::moveZXGToNewGroup() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    m_strnewgname = "move";
    AddNewGroup();
}

// qimlist::AskNewGroup runs the dialogue and is handed ShowSheet as its means of showing it, so
// these sheets get the same protection against a vanished controller. A created group comes back
// through OnNewGroupCreated.
bool QimZXGTableViewController::AddNewGroup() {
    return qimlist::AskNewGroup(
        m_sdkdelegate,
        [this](const std::string& message, const std::vector<std::string>& buttons,
               std::function<void(int)> fnDone, tk::CView* pAccessory) {
            ShowSheet(message, buttons, std::move(fnDone), pAccessory);
        },
        &m_pGroupField, [this](const std::string& name) { OnNewGroupCreated(name); });
}

void QimZXGTableViewController::OnNewGroupCreated(const std::string& name) {
    // Both modes copy; "move" goes on to delete what arrived.
    copySelectedZXGToGroup(name);
    if (m_strnewgname != "move") return;
    // The new group's key is the store's; a security it holds leaves here.
    const std::string target = qimlist::GroupKeyOfTitle(m_sdkdelegate, name);
    bool bDeleted = false;
    for (int nRow : SelectedRows()) {
        const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
        // Unlike in moveZXGToGroup, an empty key does not mean the default group here: the new
        // group was not found, so nothing is deleted.
        if (target.empty() || !QimZXGManager::isInZXG(m_sdkdelegate, key.code, key.nMarket, target))
            continue;
        QimZXGManager::deleteZXGFromGroup(m_sdkdelegate, {groupName}, key.code, key.nMarket);
        bDeleted = true;
    }
    if (bDeleted) ReloadAndFetch();
}

// --- Move to top -------------------------------------------------------------------------------

void QimZXGTableViewController::moveToTop() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    NSZXGArrayDataSource* pSource = zxgItems();
    // The move changes the stored order, which a sorted display would not show, and the selected
    // row numbers would point at other stored rows.
    if (pSource->getSortType() != 0) {
        ShowSheet("排序模式下不支持置顶", {kEditingOk}, nullptr);
        return;
    }
    std::vector<int> rows = SelectedRows();
    std::vector<CValue>& stored = pSource->originArray();
    std::vector<CValue> moved;
    // Unsorted, display and stored order agree; descending keeps the
    // indexes of the rows still to take valid.
    std::sort(rows.rbegin(), rows.rend());
    for (int nRow : rows) {
        if (static_cast<size_t>(nRow) >= stored.size()) continue;
        moved.push_back(stored[static_cast<size_t>(nRow)]);
        stored.erase(stored.begin() + nRow);
    }
    // The rows were taken from the bottom up, so putting each at the front restores their order.
    // With rows 1 and 3 of A B C D E, D and then B are taken, and the result is B D A C E.
    for (const CValue& row : moved)
        stored.insert(stored.begin(), row);
    pSource->saveData();
    // The remembered row number no longer stands for the same security after the move.
    selectRow = -1;
    Fetch();
}

// --- Drag reordering
// -------------------------------------------------------------------------------

std::string QimZXGTableViewController::DragText(const tk::CIndexSet& rows) const {
    static const std::vector<CValue> s_none;
    return MakeDragText(m_pItems ? m_pItems->originArray() : s_none, rows.Indexes(), groupName);
}

std::optional<int> QimZXGTableViewController::ReadDragText(const std::string& text) const {
    if (!m_pItems) return std::nullopt;
    return ParseDragText(text, m_pItems->originArray(), groupName);
}

// Writes a head line with the stored and dragged counts, one line of index, market and code for
// each row, and then the group. Row 2 of five, market 1, code 600000, group "g" gives "ZXGROWS 5
// 1", "2 1 600000" and "g".
std::string QimZXGTableViewController::MakeDragText(const std::vector<CValue>& stored,
                                                    const std::vector<int>& rows,
                                                    const std::string& group) {
    std::string text = std::string(kDragHead) + " " + std::to_string(stored.size()) + " " +
                       std::to_string(rows.size()) + "\n";
    for (int nRow : rows) {
        // A skipped row is still counted in the head, so the text no longer agrees with itself.
        // WriteRows refuses such rows before it gets this far.
        if (nRow < 0 || static_cast<size_t>(nRow) >= stored.size()) continue;
        const CValue& row = stored[static_cast<size_t>(nRow)];
        text += std::to_string(nRow) + " " +
                std::to_string(qimcfg::EntryInteger(row.Get(qimmsg::kZqSetCode))) + " " +
                DragCode(row.Get(qimmsg::kZqCode).AsText()) + "\n";
    }
    // The group stands last and without a line end, so it may contain spaces and is compared as a
    // whole.
    return text + group;
}

// Accepts a drag text only if it describes this list as it stands, and returns the index on its
// first row line. Anything that disagrees gives nullopt, and the list is not touched.
std::optional<int> QimZXGTableViewController::ParseDragText(const std::string& text,
                                                            const std::vector<CValue>& stored,
                                                            const std::string& group) {
    const int64_t nSize = static_cast<int64_t>(stored.size());
    std::string_view all(text);
    size_t nAt = 0;
    std::string_view line;
    std::vector<std::string_view> words;
    int64_t nCount = 0, nRows = 0;
    // The stored count must match exactly, so a list that has grown or shrunk since the drag began
    // is refused. An empty list fails too, since at least one row and no more than the list holds
    // must be dragged.
    if (!NextLine(all, &nAt, &line) || !Words(line, 3, &words) || words[0] != kDragHead ||
        !ReadNumber(words[1], nSize, &nCount) || nCount != nSize ||
        !ReadNumber(words[2], nSize, &nRows) || nRows < 1)
        return std::nullopt;
    std::set<int64_t> seen;
    std::optional<int> first;
    for (int64_t i = 0; i < nRows; ++i) {
        int64_t nIndex = 0;
        // The limit of nSize - 1 makes the index valid for the lookup below, and the set refuses a
        // row named twice.
        if (!NextLine(all, &nAt, &line) || !Words(line, 3, &words) ||
            !ReadNumber(words[0], nSize - 1, &nIndex) || !seen.insert(nIndex).second)
            return std::nullopt;
        // The row must still hold the security dragged.
        const CValue& row = stored[static_cast<size_t>(nIndex)];
        // The row is written out again and compared as text, so the escaped code never has to be
        // decoded.
        if (words[1] != std::to_string(qimcfg::EntryInteger(row.Get(qimmsg::kZqSetCode))) ||
            words[2] != DragCode(row.Get(qimmsg::kZqCode).AsText()))
            return std::nullopt;
        if (!first) first = static_cast<int>(nIndex);
    }
    // All that is left must be the group's name, so surplus lines fail here as well as a drag from
    // another group.
    if (all.substr(nAt) != group) return std::nullopt;
    return first;
}

bool QimZXGTableViewController::WriteRows(tk::CTableView*, const tk::CIndexSet& rows,
                                          tk::CPasteboard& pb) {
    // The same flag also turns off dropping and the click on the "+" row.
    if (m_bxtcsflag) return false;
    NSZXGArrayDataSource* pSource = zxgItems();
    // The text names rows by stored index, and that agrees with the table's row numbers only while
    // the list is unsorted.
    if (pSource->getSortType() != 0 || rows.Count() == 0) return false;
    for (int nRow : rows.Indexes()) {
        // One row outside the list, such as the "+" row, stops the whole drag.
        if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->originArray().size()) return false;
    }
    pb.DeclareTypes({kDragType}, this);
    pb.SetData(DragText(rows), kDragType);
    return true;
}

tk::TFlags<tk::EDragOperation> QimZXGTableViewController::ValidateDrop(tk::CTableView*,
                                                                       tk::CPasteboard&, int,
                                                                       tk::EDropOperation) {
    // Every position is allowed while the drag hovers; AcceptDrop makes the real checks when the
    // rows are let go.
    return tk::kDragOperationEvery;
}

bool QimZXGTableViewController::AcceptDrop(tk::CTableView* pTable, tk::CPasteboard& pb, int nRow,
                                           tk::EDropOperation) {
    if (m_bxtcsflag) return false;
    NSZXGArrayDataSource* pSource = zxgItems();
    std::vector<CValue>& stored = pSource->originArray();
    std::string data;
    // A drop of rows not from this table as it is now changes nothing.
    if (pSource->getSortType() != 0 || !pb.DataForType(kDragType, &data)) return false;
    const std::optional<int> first = ReadDragText(data);
    // nRow is the row to insert before, counted with the dragged row still in place, so it may
    // equal the size: a drop after the last security.
    if (!first || nRow < 0 || static_cast<size_t>(nRow) > stored.size()) return false;
    const int f = *first;
    // A copy, because the insert and erase below shift the elements and would leave a reference
    // pointing at another row.
    const CValue row = stored[static_cast<size_t>(f)];
    int nTo = nRow;
    // Moving down inserts first, while nRow is still valid, and the erase then shifts the row up
    // by one: in A B C D, row 0 dropped at 3 gives B C A D, and A ends at 2. Moving up erases
    // first, which leaves nRow alone: row 3 dropped at 1 gives A D B C.
    if (f < nRow) {
        stored.insert(stored.begin() + nRow, row);
        stored.erase(stored.begin() + f);
        nTo = nRow - 1;
    } else {
        stored.erase(stored.begin() + f);
        stored.insert(stored.begin() + nRow, row);
    }
    // The displayed array takes the new order before the table is told, so what the table reads
    // next matches the move.
    pSource->setArray(stored);
    if (pTable != nullptr) {
        pTable->NoteNumberOfRowsChanged();
        // A row dropped directly before or after itself ends where it began, and the table has
        // nothing to move.
        if (f != nTo) pTable->MoveRowAtIndex(f, nTo);
    }
    pSource->saveData();
    return true;
}

// --- Adding
// ----------------------------------------------------------------------------------------

void QimZXGTableViewController::singleClick() {
    if (m_bxtcsflag) return;
    NSRightClickSelTableView* pTable = tableView();
    const int nRows = static_cast<int>(zxgItems()->array().size());
    // The "+" row comes right after the last security, so its number equals the count; with an
    // empty list it is row 0. Only its first column reacts.
    if (pTable->ClickedRow() == nRows && pTable->ClickedColumn() == 0) btnAddZXG();
}

void QimZXGTableViewController::btnAddZXG() {
    // The group goes with the request so that the receiver knows which list the table shows.
    // Without a delegate the click has no effect.
    if (m_sdkdelegate != nullptr) m_sdkdelegate->PopKeyGuy(kSearchAddMode, groupName, "");
}
