// The query view's row actions: the table's click and double click, the
// row buttons of the editable lists, the hand-over of a row's security to
// the order form (through the quote hub and a notification, or as the
// dictionary the form asks for), and the cost-price change of a holding.
// No row text, request or answer is logged.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/Window.h"
#include "trade/core/JyMoneyText.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/WtHandOver.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/IXCommon.h"

namespace {

// Turns mouse clicks on the query table into row actions. singleClick and doubleClick check the
// selected row against showDataArray and hit-test the pointer, then tick a box, open the in-place
// editor, press a row button or hand the row over. A hand-over runs through OnDSelRow, which fills
// the bar view's DateSave and asks the quote hub; the answer comes back through CSelQuoteReceiver
// to OnHQMmpRecive, which posts one merged dictionary. A cost-price change goes from OpenXgCbj to
// CommitXgCbj, DoXgCbj and OnXgCbjRecv1, with the m_strcbj_ and m_ncbj_ fields carrying the values
// from commit to send.
constexpr const char* kMsgRecvTradeInfo = "MSG_RECV_TRADEINFO";
constexpr const char* kNotifyZqdmChange = "NOTIFY_ZQDM_CHANGE";
constexpr const char* kNotifyZjgfZqdmChange = "NOTIFY_ZJGF_ZQDM_CHANGE";
constexpr uint16_t kFuncXgCbj = 1128;
constexpr int32_t kTagHoldings = 146;
constexpr int32_t kTagXgsgList = 232;
constexpr int32_t kTagYxj = 151;
constexpr int32_t kTagHyzqList = 193;
constexpr int32_t kTagZdhy = 195;
constexpr int32_t kTagCollateral = 111;
constexpr double kCheckBoxWidth = 20;
// The two buttons of the last column of 187/188, from the cell's left edge.
constexpr double kButton1X = 20;
// With a width of 50 the buttons cover offsets 20 to 70 and 90 to 140, so the strip between 70 and
// 90 belongs to neither.
constexpr double kButton2X = 90;
constexpr double kButtonWidth = 50;
// Cost prices equal within this are no change.
constexpr double kCbjEpsilon = 0.0001;
// A new price is written with this many decimals. Its smallest step is 0.001, ten times the
// no-change threshold, so a one-step edit still counts as a change.
constexpr int kCbjPlaces = 3;
// The quote answer must carry more entries than this.
constexpr size_t kMinQuoteEntries = 6;
constexpr size_t kCodeLength = 6;

// Gate for OnDSelRow: a tag missing here hands nothing over, apart from the separate branch for
// kTagZdhy. The tags 111, 124 and 194, which get extra fields there, have to stay in this table
// for those branches to be reached.
bool IsHoldingsLike(int32_t nTag) {
    static constexpr int32_t kTags[] = {6,   106, 109, 110, 111, 112, 114, 124,
                                        146, 156, 157, 164, 165, 194, 220, 221};
    return std::find(std::begin(kTags), std::end(kTags), nTag) != std::end(kTags);
}

void ReportActivity() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// A shown row as the order form reads it: the cells' texts in order.
platform::CValue RowValue(const QueryRow& row) {
    // Cells are appended without gaps, so position n in the array is cell n of the row. The column
    // indexes stored in DateSave rely on this to address the array.
    platform::CValue v = platform::CValue::Array(row.size());
    for (const QueryCell& cell : row)
        v.Append(platform::CValue::Text(TradeCellText(cell)));
    return v;
}

// Null means either that the index lies outside the row, including the -1 of an absent column, or
// that the cell holds a plain value instead of an edit cell. Callers need one check for both.
const QueryEditCell* EditCell(const QueryRow& row, int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= row.size()) return nullptr;
    return std::get_if<QueryEditCell>(&row[static_cast<size_t>(n)]);
}

// Hands the hub's bid/ask answer to the view while it lives; the hub holds
// this receiver until the answer came, never the view.
class CSelQuoteReceiver : public tk::CRefObject, public IQimCoreReceiver {
public:
    explicit CSelQuoteReceiver(ETradeUserInfoView* pView) : m_view(pView) {}
    // The selector text has to stay in step with the method below; a differing spelling makes the
    // receiver deny that it can take the answer.
    bool RespondsTo(std::string_view selector) const override {
        return selector == "OnHQMmpRecive:Option:";
    }
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject&) override {
        // Get returns a strong reference, so the view stays alive for the length of the call. An
        // answer that arrives after the view is gone is dropped.
        if (tk::TRef<ETradeUserInfoView> p = m_view.Get()) p->OnHQMmpRecive(result);
    }

private:
    tk::TWeakRef<ETradeUserInfoView> m_view;
};

// The quote service the host delegate's service centre holds.
QimCore* HqProtocol(QIMCoreSDKDelegate* pSdk) {
    if (pSdk == nullptr) return nullptr;
    QimCore* pHub = QimCore::sharedInstanceios(pSdk);
    // Each step of the look-up may come back empty, and the result is then null. OnDSelRow treats
    // that as having no quote service and sends no request.
    QIMCoreSDKDelegateios* pHost = pHub != nullptr ? pHub->m_sdkDelegate() : nullptr;
    if (pHost == nullptr) return nullptr;
    QimObject object;
    if (!pHost->CenterobjectForKey(QimCore::kHqProtocolKey, &object)) return nullptr;
    return object.As<QimCore>();
}

}  // namespace

// --- Hit test and clicks ---------------------------------------------------------------

bool ETradeUserInfoView::IsPtInRect(const tk::CPoint& pt, const tk::CRect& r) {
    // A rectangle of practically no size never counts as hit. After that only the horizontal
    // extent is compared, with both edges included: the vertical position is settled by the
    // selected row that the callers pass in.
    if (r.size.width < kCbjEpsilon || r.size.height < kCbjEpsilon) return false;
    return pt.x >= r.origin.x && pt.x <= r.origin.x + r.size.width;
}

// Reads the pointer position at the moment of the call, not the one stored with the click event,
// and converts it to the table's coordinates. Empty when there is no table or the table is in no
// window.
std::optional<tk::CPoint> ETradeUserInfoView::ClickPoint() const {
    if (!myTableView) return std::nullopt;
    tk::CWindow* pWindow = myTableView->Window();
    if (pWindow == nullptr) return std::nullopt;
    return myTableView->ConvertPointFromView(pWindow->MouseLocationOutsideOfEventStream(), nullptr);
}

// nElement is a cell index in the row, not a table column. It is mapped through the identifier
// "Column" plus the index, so cell 5 is looked up as "Column5" and is still found when it sits at
// another position in the table.
bool ETradeUserInfoView::ClickHitsCell(int32_t nElement, int32_t nRow) const {
    if (!myTableView || nElement < 0) return false;
    const int nColumn = myTableView->ColumnWithIdentifier("Column" + std::to_string(nElement));
    const std::optional<tk::CPoint> pt = ClickPoint();
    return nColumn >= 0 && pt && IsPtInRect(*pt, myTableView->FrameOfCellAtColumn(nColumn, nRow));
}

// Marks just the one row view for drawing. A row with no entry under "row_" plus its number has
// nothing to redraw and is passed over.
void ETradeUserInfoView::RedisplayRow(int32_t nRow) {
    if (!m_rowviewdict) return;
    auto it = m_rowviewdict->find("row_" + std::to_string(nRow));
    if (it != m_rowviewdict->end() && it->second) it->second->SetNeedsDisplay();
}

// Tries the possible targets in a fixed order and stops at the first that takes the click: check
// box, quota cell, priority cell, row buttons, cost price. The selected row is checked against
// showDataArray first because the helpers index the array without checking again.
void ETradeUserInfoView::singleClick() {
    TK_CHECK_MAIN_THREAD();
    ReportActivity();
    // A click that ends a header click only releases the column click.
    if (m_bclickcolflag) {
        m_bclickcolflag = false;
        return;
    }
    const int32_t nRow = SelectedRow();
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return;
    if (IsHasCheckBox() && ClickCheckBox(nRow)) return;
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (WTtag2 == kTagXgsgList) {
        const QueryEditCell* pCell = EditCell(row, m_nxgsg_zdksindex);
        // In this list oldvalue is the quota and newvalue the amount being edited. With a quota of
        // 0 the editor does not open, and the click goes on to the checks below.
        if (pCell != nullptr && TradeTextInteger(pCell->oldvalue) > 0 &&
            ClickHitsCell(m_nxgsg_zdksindex, nRow)) {
            OpenInputView(m_nxgsg_zdksindex, nRow, pCell->newvalue);
            return;
        }
    }
    // The priority list edits its first cell. When that cell is not an edit cell, its plain text
    // seeds the editor instead.
    if (WTtag2 == kTagYxj && ClickHitsCell(0, nRow)) {
        const QueryEditCell* pCell = EditCell(row, 0);
        OpenInputView(0, nRow, pCell != nullptr ? pCell->newvalue : CellText(row, 0));
        return;
    }
    if (IsHasBotViewBar() && ClickRowButtons(nRow)) return;
    OnXgCbj(nRow);
}

// True means the click is used up and singleClick stops. A toggled box still returns false, so the
// later targets are tested for the same click.
bool ETradeUserInfoView::ClickCheckBox(int32_t nRow) {
    if (WTtag2 == kTagXgsgList) {
        const QueryEditCell* pCell =
            EditCell(showDataArray[static_cast<size_t>(nRow)], m_nxgsg_zdksindex);
        // A row without a quota cannot be ticked.
        if (pCell != nullptr && TradeTextInteger(pCell->oldvalue) < 1) return true;
    }
    // Failure marks from an earlier run are dropped on any click that gets this far, even one that
    // misses the box.
    if (m_checkset_fail) m_checkset_fail->Clear();
    if (!myTableView || myTableView->TableColumns().empty() || !m_checkset) return false;
    const std::optional<tk::CPoint> pt = ClickPoint();
    // The box is the left 20 units of the first column's cell; a click further right in that
    // column leaves the ticks alone.
    tk::CRect box = myTableView->FrameOfCellAtColumn(0, nRow);
    box.size.width = kCheckBoxWidth;
    if (!pt || !IsPtInRect(*pt, box)) return false;
    if (m_checkset->Contains(nRow)) {
        m_checkset->Remove(nRow);
    } else {
        m_checkset->Add(nRow);
    }
    RedisplayRow(nRow);
    return false;
}

// The edit flag is the third cell from the end, "0" while the row is being edited and "1"
// otherwise. The row must have at least three cells, since the subtraction would wrap around on a
// shorter one; ClickRowButtons checks that before calling.
void ETradeUserInfoView::SetRowEditFlag(int32_t nRow, const char* pszFlag) {
    QueryRow row = showDataArray[static_cast<size_t>(nRow)];
    row[row.size() - 3] = std::string(pszFlag);
    showDataArray[static_cast<size_t>(nRow)] = std::move(row);
    ReloadTable();
}

// Returns true for any click inside the last column, even between the buttons, so such a click
// never goes on to open the cost-price editor.
bool ETradeUserInfoView::ClickRowButtons(int32_t nRow) {
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (row.size() < 3 || !myTableView || myTableView->TableColumns().empty()) return false;
    const int nLast = static_cast<int>(myTableView->TableColumns().size()) - 1;
    const std::optional<tk::CPoint> pt = ClickPoint();
    const tk::CRect cell = myTableView->FrameOfCellAtColumn(nLast, nRow);
    if (!pt || !IsPtInRect(*pt, cell)) return false;
    // Taken before any button acts, because the actions below replace or erase the row this is
    // read from.
    const bool bEditing = TradeCellText(row[row.size() - 3]) == "0";
    const auto button = [&](double x) {
        return IsPtInRect(
            *pt, tk::CRect(cell.origin.x + x, cell.origin.y, kButtonWidth, cell.size.height));
    };
    // The left button starts editing a resting row, or ends the editing with 1997. The right
    // button removes a resting row with 1998, or leaves the edit mode of an edited one.
    if (button(kButton1X)) {
        if (!bEditing) {
            SetRowEditFlag(nRow, "0");
            OperClickbut(1999, nRow);
        } else if (OperClickbut(1997, nRow)) {
            SetRowEditFlag(nRow, "1");
        }
    } else if (button(kButton2X)) {
        if (!bEditing) {
            OperClickbut(1998, nRow);
        } else {
            SetRowEditFlag(nRow, "1");
        }
    }
    return true;
}

bool ETradeUserInfoView::OperClickbut(int32_t nTag, int32_t nRow) {
    TK_CHECK_MAIN_THREAD(true);
    ReportActivity();
    if (nTag != 1998 || nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return true;
    // Erasing moves the later rows up by one, so row numbers taken before this call no longer fit.
    // The total is lowered first and then copied to the bar view, which would otherwise be reset
    // with the old count.
    showDataArray.erase(showDataArray.begin() + nRow);
    --ntotalline;
    if (barView) {
        barView->nmaxpage = nmaxpage;
        barView->ntotalline = static_cast<int32_t>(ntotalline);
        barView->pageIndex = pageIndex;
        barView->resetbarView();
    }
    ReloadTable();
    return true;
}

void ETradeUserInfoView::OpenInputView(int32_t nElement, int32_t nRow, const std::string& text) {
    if (!myTableView) return;
    int nColumn = myTableView->ColumnWithIdentifier("Column" + std::to_string(nElement));
    // Cell 0 falls back to the first table column when it has no identifier of its own. Any other
    // cell without a column cannot be edited, and nothing has been changed yet at this point.
    if (nColumn < 0) nColumn = nElement == 0 ? 0 : -1;
    if (nColumn < 0) return;
    // CommitXgCbj finds the edited row through this number, not through the selection, which may
    // have moved by the time the text is committed.
    m_nrowindex = nRow;
    GenInputView();
    m_inputview->SetAlpha(1);
    m_inputview->SetStringValue(text);
    m_inputview->SetFrame(myTableView->FrameOfCellAtColumn(nColumn, nRow));
    // Taken out and added again so that the field belongs to this table and lies above the views
    // added before it. The focus is set last, when the field is already inside the window.
    m_inputview->RemoveFromSuperview();
    myTableView->AddSubview(m_inputview);
    if (tk::CWindow* pWindow = myTableView->Window())
        pWindow->MakeFirstResponder(m_inputview.get());
}

void ETradeUserInfoView::doubleClick() {
    TK_CHECK_MAIN_THREAD();
    if (m_bclickcolflag) {
        m_bclickcolflag = false;
        return;
    }
    const int32_t nRow = SelectedRow();
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return;
    if (WTtag2 == kTagHyzqList) {
        // This contract alone is extended (without check boxes, BRKF's
        // extension takes its own road).
        if (m_checkset_fail) m_checkset_fail->Clear();
        OnCancelAll();
        if (m_checkset) m_checkset->Add(nRow);
        RedisplayRow(nRow);
        OnHyZqEx();
    }
    // Flag 1 asks for a quote. For the contract list this call does nothing, as 193 is not among
    // the tags OnDSelRow accepts.
    OnDSelRow(nRow, 1);
}

// --- Hand-over to the order form ----------------------------------------------------------

platform::CValue ETradeUserInfoView::RowSelection(bool bUserSel) const {
    platform::CValue dict = platform::CValue::Dictionary();
    // Without a bar view there is no saved row, and the dictionary then holds just the user flag,
    // the query tag and the host type. OnHQMmpRecive passes true for the flag, OnDSelRow false.
    const DateSave* pSave = barView ? barView->saveDate() : nullptr;
    if (pSave != nullptr) {
        if (!pSave->arrayData.IsNull()) dict.Set("arrayData", pSave->arrayData);
        if (!pSave->arrayDataDBPHZ.IsNull()) dict.Set("arrayDataDBPHZ", pSave->arrayDataDBPHZ);
        dict.Set("saveDate", WtSaveDateValue(*pSave));
    }
    dict.Set("userselflag", platform::CValue::Text(bUserSel ? "1" : "0"));
    dict.Set("querytag", platform::CValue::Text(std::to_string(WTtag2)));
    dict.Set("hosttype", platform::CValue::Text(std::to_string(m_nhostype)));
    return dict;
}

// Copies the selected row into the saved state. nFlag 1 then requests a quote, whose answer
// finishes the hand-over later, while nFlag 2 returns the dictionary at once. An empty value means
// that nothing was handed over or that the quote road was taken.
platform::CValue ETradeUserInfoView::OnDSelRow(int32_t nRow, int32_t nFlag) {
    TK_CHECK_MAIN_THREAD({});
    const bool bRow = nRow >= 0 && static_cast<size_t>(nRow) < showDataArray.size();
    if (WTtag2 == kTagZdhy) {
        if (bRow) ShowZdhyConfirm(nRow);
        return {};
    }
    if (!IsHoldingsLike(WTtag2) || !bRow) return {};
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    DateSave scratch;
    DateSave& save = barView && barView->saveDate() ? *barView->saveDate() : scratch;
    // Both arrays are emptied before the code column is checked, so a row that fails the check
    // cannot leave an earlier row's data behind.
    save.arrayData = platform::CValue();
    save.arrayDataDBPHZ = platform::CValue();
    if (m_zqdmindex < 0 || static_cast<size_t>(m_zqdmindex) >= row.size()) return {};
    const auto text = [&](int32_t n) { return CellText(row, n); };
    const auto has = [&](int32_t n) { return n >= 0 && static_cast<size_t>(n) < row.size(); };
    save.m_nzqdmindex = m_zqdmindex;
    save.m_nxgsg_nameindex = m_nxgsg_nameindex;
    save.xwdm = text(m_nxwdmindex);
    if (WTtag2 == kTagCollateral) {
        save.m_nkmslindex = m_nkmslindex;
        save.arrayDataDBPHZ = RowValue(row);
        save.DBPHZ_ptgddm = text(m_nptgddmindex);
        if (has(m_nzhlbindex)) {
            save.DBPHZ_zhlb = text(m_nzhlbindex);
        } else {
            const std::string market = text(m_nsclbindex);
            // Without an account-class column the class is derived from the market's name. A name
            // beginning with "上海" or "科创板" gives "1" unless it ends with "创业板"; "上海A股" gives "1",
            // "深圳A股" gives "0".
            const bool bSh = StartsWith(market, "上海") || StartsWith(market, "科创板");
            save.DBPHZ_zhlb =
                bSh && !(StartsWith(market, "深圳") || EndsWith(market, "创业板")) ? "1" : "0";
        }
    }
    if (WTtag2 == 124 || WTtag2 == 194) {
        save.m_nxgsg_sgjgindex = m_nxgsg_sgjgindex;
        save.m_nxgsg_sgxxindex = m_nxgsg_sgxxindex;
        save.m_nxgsg_msgsindex = m_nxgsg_msgsindex;
        save.m_nxgsg_sgsxindex = m_nxgsg_sgsxindex;
        save.m_nxgsg_zhlbindex = m_nzhlbindex;
        save.m_nxgsg_sclbindex = m_nsclbindex;
        save.m_nxgsg_zdksindex = m_nxgsg_zdksindex;
        save.m_nxgsg_kcbxgsgedindex = m_nxgsg_kcbxgsgedindex;
        save.m_nxgsg_jgxxindex = m_nxgsg_jgxxindex;
        save.m_nxgsg_jgsxindex = m_nxgsg_jgsxindex;
        save.m_nxgsg_fxztindex = m_nxgsg_fxztindex;
        save.m_nxgsg_fxrqindex = m_nxgsg_fxrqindex;
        save.m_nxgsg_ksrqindex = m_nxgsg_ksrqindex;
        save.m_nxgsg_zzrqindex = m_nxgsg_zzrqindex;
        save.m_nxgsg_xtparamindex = m_nxgsg_xtparamindex;
        // The indexes saved above are positions in this array, so both have to come from the same
        // row layout.
        save.arrayData = RowValue(row);
    }
    if (has(m_nptgddmindex)) save.strgddm = text(m_nptgddmindex);
    // Stays -1 when the row names no account class. The quote request then goes out with -1 as its
    // market.
    int32_t nMarket = -1;
    if (has(m_nzhlbindex)) {
        save.nzhlb = static_cast<int32_t>(TradeTextInteger(text(m_nzhlbindex)));
        nMarket = GetSetCodeFromZhlb(save.nzhlb);
    }
    if (nFlag == 2) return RowSelection(false);
    if (nFlag == 1) {
        if (QimCore* pHq = HqProtocol(m_sdkdelegate)) {
            pHq->FetchHqInfo(nMarket, text(m_zqdmindex), 0,
                             QimObject(tk::MakeRef<CSelQuoteReceiver>(this)), QimObject());
        }
    }
    return {};
}

// Accepts an answer only with more than six entries, a six-character code and market 0, 1 or 44.
// It then merges the quote with the selection saved by OnDSelRow and posts the result; a refused
// answer posts nothing and returns false.
bool ETradeUserInfoView::OnHQMmpRecive(const QimObjectDict& answer) {
    TK_CHECK_MAIN_THREAD(false);
    if (answer.size() <= kMinQuoteEntries) return false;
    const auto text = [&](const char* pszKey) {
        auto it = answer.find(pszKey);
        return it != answer.end() && it->second.value().Kind() == platform::ValueKind::kText
                   ? it->second.value().AsText()
                   : std::string();
    };
    // The market asked for wins over the one the answer names.
    std::optional<int64_t> asked;
    if (auto it = answer.find("option"); it != answer.end()) {
        if (const auto* pRef = it->second.As<QimCore::ParamRef>(); pRef && pRef->dict) {
            auto m = pRef->dict->find("ZQSETCODE");
            if (m != pRef->dict->end()) {
                const platform::CValue& v = m->second.value();
                const int64_t n = v.Kind() == platform::ValueKind::kInteger
                                      ? v.AsInteger()
                                      : TradeTextInteger(v.AsText());
                // A negative number does not count as a market asked for. This covers the -1 that
                // OnDSelRow sends for a row without an account class, and the answer's own market
                // is used instead.
                if (n >= 0) asked = n;
            }
        }
    }
    const std::string zqsetcode = text("ZQSETCODE");
    // Order of preference: the market asked for, then the answer's ZQSETCODE, then its SETCODE.
    // Asked 1 with an answer of 0 gives 1.
    const int64_t nMarket =
        asked ? *asked : TradeTextInteger(zqsetcode.empty() ? text("SETCODE") : zqsetcode);
    if (text("ZQCODE").size() != kCodeLength) return false;
    if (nMarket != 0 && nMarket != 1 && nMarket != 44) return false;

    platform::CValue dict = platform::CValue::Dictionary(answer.size() + 8);
    for (const auto& [key, value] : answer)
        if (!value.value().IsNull()) dict.Set(key, value.value());
    // Both keys are overwritten, so a reader of either one sees the market that was asked for.
    if (asked) {
        const std::string m = std::to_string(*asked);
        dict.Set("SETCODE", platform::CValue::Text(m));
        dict.Set("ZQSETCODE", platform::CValue::Text(m));
    }
    // Copied after the quote's entries, so the view's own values win where a key occurs in both.
    // Absent entries are skipped and leave the quote's value in place.
    const platform::CValue sel = RowSelection(true);
    for (const char* pszKey :
         {"arrayData", "arrayDataDBPHZ", "saveDate", "userselflag", "querytag", "hosttype"}) {
        const platform::CValue& v = sel.Get(pszKey);
        if (!v.IsNull()) dict.Set(pszKey, v);
    }
    const bool bHoldings = WTtag2 == kTagHoldings;
    if (bHoldings) {
        dict.Set("HGTFLAG", platform::CValue::Text("0"));
        dict.Set("SGTFLAG", platform::CValue::Text("0"));
    }
    tk::CUserInfo info;
    info["userinfo"] = this;
    if (barView && barView->saveDate()) info["saveDate"] = barView->saveDate();
    tk::CNotificationCenter::Default().Post(tk::CNotification(
        bHoldings ? kNotifyZjgfZqdmChange : kNotifyZqdmChange, nullptr, std::move(info), dict));
    return true;
}

// Looks for the row with this code and this holder account. If no holder matches, the first row
// with the code is used, and without a holder column the first code match wins at once. An unknown
// code gives an empty value.
platform::CValue ETradeUserInfoView::GetZqInfo(const std::string& zqdm, const std::string& gddm) {
    TK_CHECK_MAIN_THREAD({});
    const bool bHolderColumn = m_nptgddmindex >= 0;
    int32_t nFirst = -1, nWinner = -1;
    for (size_t i = 0; i < showDataArray.size() && nWinner < 0; ++i) {
        const QueryRow& row = showDataArray[i];
        if (m_zqdmindex < 0 || static_cast<size_t>(m_zqdmindex) >= row.size()) continue;
        if (TradeCellText(row[static_cast<size_t>(m_zqdmindex)]) != zqdm) continue;
        if (nFirst < 0) nFirst = static_cast<int32_t>(i);
        if (!bHolderColumn) {
            nWinner = static_cast<int32_t>(i);
        } else {
            // An empty holder cell never matches, even when gddm is empty too. Such a row can
            // still serve as the fallback through nFirst.
            const std::string holder = CellText(row, m_nptgddmindex);
            if (!holder.empty() && holder == gddm) nWinner = static_cast<int32_t>(i);
        }
    }
    const int32_t nRow = nWinner >= 0 ? nWinner : nFirst;
    return nRow >= 0 ? OnDSelRow(nRow, 2) : platform::CValue();
}

// --- Cost-price change ------------------------------------------------------------------

bool ETradeUserInfoView::OnXgCbj(int32_t nRow) {
    TK_CHECK_MAIN_THREAD(false);
    return OpenXgCbj(nRow, true);
}

void ETradeUserInfoView::OnXgCbj2(int32_t nRow) {
    TK_CHECK_MAIN_THREAD();
    OpenXgCbj(nRow, false);
}

// Shared by the click, which must land on the price cell, and OnXgCbj2, which skips the hit test.
// Both need the holdings list, the change permitted by m_bxgcbjflag and a price column.
bool ETradeUserInfoView::OpenXgCbj(int32_t nRow, bool bHitTest) {
    if (WTtag2 != kTagHoldings || !m_bxgcbjflag || m_ncbjindex < 0) return false;
    if (nRow < 0 || static_cast<size_t>(nRow) >= showDataArray.size()) return false;
    if (bHitTest && !ClickHitsCell(m_ncbjindex, nRow)) return false;
    OpenInputView(m_ncbjindex, nRow, RowText(nRow, m_ncbjindex));
    return true;
}

// Checks the view, the row and the column again, because the list may have changed while the
// editor was open. It sends nothing itself: it stores the request's values and asks the user to
// confirm.
void ETradeUserInfoView::CommitXgCbj(const std::string& typed) {
    if (!m_bappearflag || m_nrowindex < 0 ||
        static_cast<size_t>(m_nrowindex) >= showDataArray.size())
        return;
    if (WTtag2 != kTagHoldings || !m_bxgcbjflag) return;
    const QueryRow& row = showDataArray[static_cast<size_t>(m_nrowindex)];
    if (row.size() <= 2 || m_ncbjindex < 0 || static_cast<size_t>(m_ncbjindex) >= row.size())
        return;
    const std::string old = CellText(row, m_ncbjindex);
    // Money stays a double: a float would move 1234567.891 by an eighth.
    const double fNew = TradeTextNumber(typed);
    // Equal text or equal value closes the editor without a question: "10.50" typed over "10.500"
    // differs by 0, whereas 10.501 differs by 0.001 and goes on.
    if (typed == old || std::fabs(fNew - TradeTextNumber(old)) < kCbjEpsilon) {
        ClearInputView();
        return;
    }
    m_strcbj_newcbj = JyMoneyText(fNew, kCbjPlaces);
    ClearInputView();
    m_strcbj_zqdm = CellText(row, m_zqdmindex);
    m_strcbj_xwdm = CellText(row, m_nxwdmindex);
    m_strcbj_gddm = CellText(row, m_nptgddmindex);
    m_ncbj_zhlb = m_nzhlbindex >= 0 && static_cast<size_t>(m_nzhlbindex) < row.size()
                      ? static_cast<int32_t>(TradeTextInteger(CellText(row, m_nzhlbindex)))
                      : 0;
    // The flag is the last cell but one, which is why rows of two cells or fewer were turned away
    // above.
    m_ncbj_scflag = static_cast<int32_t>(TradeTextInteger(TradeCellText(row[row.size() - 2])));
    ShowConfirm("确定要把 " + CellText(row, m_nxgsg_nameindex) + " " + m_strcbj_zqdm +
                    " 的成本价从 " + old + " 修改为 " + m_strcbj_newcbj + " 吗?",
                kAlertTagXgCbj);
}

// Works from the values stored at commit, not from the table, so a refresh during the confirmation
// cannot change what is sent.
void ETradeUserInfoView::DoXgCbj() {
    TK_CHECK_MAIN_THREAD();
    // Stops the request when another client has become active in the meantime. It also guarantees
    // that m_pclient is set before its session is read below.
    if (!IsCurClient()) return;
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pCore == nullptr || pBridge == nullptr) return;
    const int32_t nSession = m_pclient->sessionid;
    std::unique_ptr<IXCommon> ix = pCore->Create5XCommon5(static_cast<uint64_t>(nSession),
                                                          m_nhostype, m_strcbj_gddm, m_ncbj_zhlb);
    if (!ix) return;
    if (m_ncbj_scflag < 0) m_ncbj_scflag = 0;
    ix->SetItemValue2(100, std::to_string(m_ncbj_scflag), 0);
    ix->SetItemValue2(140, m_strcbj_zqdm, 0);
    ix->SetItemValue2(202, m_strcbj_newcbj, 0);
    ix->SetItemValue2(173, m_strcbj_xwdm, 0);
    ix->AddEOL();
    ix->SetEOR();
    std::optional<std::string> text = ix->GetMobIXStr();
    if (!text) return;
    platform::CValue param = platform::CValue::Dictionary();
    // These two entries come back as the option of the answer, where OnXgCbjRecv1 uses them to
    // check the session and the kind of request.
    param.AppendTextEntry("INDEX", std::to_string(kIndexXgCbj));
    param.AppendTextEntry("SESSIONID", std::to_string(nSession));
    // The callback holds the view weakly, so a pending request does not keep a closed view alive.
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
            if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->OnXgCbjRecv1(pAnswer, pOption);
        },
        std::move(param));
    pBridge->TCJYCall5xHJob(kFuncXgCbj, *text, nSession, std::move(cb));
    std::fill(text->begin(), text->end(), '\0');
}

// Passes the answer on only if its session still belongs to this view's client and its index is
// that of the price change. Otherwise, and on a time-out, it just stops the animation.
void ETradeUserInfoView::OnXgCbjRecv1(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    int64_t nSession = -1, nIndex = -1;
    const bool bSession = wtanswer::ReadInt(wtanswer::ParamText(pOption, "SESSIONID"), &nSession);
    const bool bIndex = wtanswer::ReadInt(wtanswer::ParamText(pOption, "INDEX"), &nIndex);
    if (pOption == nullptr || pCore == nullptr || !bSession || nSession < 0 || !m_pclient ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient || !bIndex ||
        nIndex != kIndexXgCbj) {
        stopanimate();
        return;
    }
    auto parser = std::make_shared<ParseRecv>();
    parser->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (wtanswer::IsTimeOutAnswer(*parser)) {
        stopanimate();
        return;
    }
    tk::CUserInfo info;
    // The parser travels as a shared pointer under the same keys that OnTradeRecv reads, and the
    // view names itself as the sender.
    info["RESULT"] = std::move(parser);
    info["INDEX"] = std::to_string(kIndexXgCbj);
    tk::CNotificationCenter::Default().Post(kMsgRecvTradeInfo, this, std::move(info));
}
