// The order form's holder accounts: the offered list, the automatic choice,
// the account of a code's market, the holder and sellable quantity read from
// a holdings answer, and the combos of the holders, the transfer direction
// and the currency.
#include <cstdlib>

#include "trade/core/QimJyCoreV2.h"
#include "trade/order/ETradeWTView.h"

namespace {

// Compared with the whole cell, not searched for inside it. HasSellable and GetKmsl take such a
// cell as nothing to sell, while Matches takes it as no restriction.
constexpr const char* kFrozenWhole = "－";

// The cell positions of the holdings fields, found once per walk.
struct HoldingColumns {
    // A column the answer lacks stays at -1, which Cell turns into an empty text, so the row loops
    // need no check of their own.
    int32_t nCode = -1, nHolder = -1, nFund = -1, nSeat = -1, nSellable = -1;

    // Looks the field ids up once so that the loops can index the rows directly. Without a
    // dictionary all positions stay -1 and every cell reads as empty.
    explicit HoldingColumns(const ParseRecv& parser) {
        if (!parser.coldict) return;
        auto find = [&](const char* pszId) {
            auto it = parser.coldict->find(pszId);
            return it != parser.coldict->end() && it->second ? it->second->index : -1;
        };
        nCode = find("140");
        nHolder = find("123");
        nFund = find("121");
        nSeat = find("173");
        nSellable = find("201");
    }
    // Returns a reference, either into the row or to the static empty text, so a caller may hold
    // it as long as the rows live. A row shorter than the column position also reads as empty.
    static const std::string& Cell(const std::vector<std::string>& row, int32_t n) {
        static const std::string s_empty;
        return n >= 0 && static_cast<size_t>(n) < row.size() ? row[static_cast<size_t>(n)]
                                                             : s_empty;
    }
};

// Null stands for a failed answer as well as for one without rows. The pointer is borrowed from
// the parser and must not outlive its data.
const std::vector<std::vector<std::string>>* RowsOf(const ParseRecv& parser) {
    if (!parser.bsucflag || !parser.sData || parser.sData->empty()) return nullptr;
    return parser.sData.get();
}

// A sellable field that is a quantity above 0.
bool HasSellable(const std::string& text) {
    if (text.empty() || text == kFrozenWhole) return false;
    // Only the leading integer counts: "100.5" gives 100 and passes, "0.9" gives 0 and fails, and
    // so does text without digits.
    return std::strtoll(text.c_str(), nullptr, 10) > 0;
}

// An empty, "－" or equal cell matches; an empty wanted text matches all.
bool Matches(const std::string& cell, const std::string& wanted) {
    return wanted.empty() || cell.empty() || cell == kFrozenWhole || cell == wanted;
}

int32_t ZhlbOf(const platform::CValue& record) {
    return static_cast<int32_t>(std::strtol(record.Get("zhlb").AsText().c_str(), nullptr, 10));
}

}  // namespace

// The count, item and selection handlers of the holder combo each call this anew, so an index
// names the same holder only while the trade kind, m_nzqsgflag and the host type stay the same.
// The result is null without a client, and callers check for that.
GDInfoList ETradeWTView::GetMMGdInfos() const {
    if (!m_pclient) return nullptr;
    const int32_t nCredit = m_nhostype == 1 ? 1 : 0;
    if (tradeTypes == 60 || tradeTypes == 61) return m_pclient->GetGdInfosSzzq(nCredit, true);
    if (tradeTypes == 24 && (m_nzqsgflag == 4 || m_nzqsgflag == 5))
        return m_pclient->GetGdInfosXsb(nCredit, true);
    if (tradeTypes == 24 && (m_nzqsgflag == 2 || m_nzqsgflag == 3))
        return m_pclient->GetGdInfosBjs(nCredit, true);
    return m_pclient->GetGdInfosGgt(nCredit, false);
}

std::string ETradeWTView::GetGdDesc(const GDInfo& gd) const {
    return gd.GetGdDescribe();
}

// Carries m_gdmx into the combo text and inputSave, so it has to follow every change of m_gdmx.
// The accoutType set here is also what GetRealPtgdIndex filters by, so it decides which
// PTgddmCombobox entries BRKD offers.
void ETradeWTView::ResetGdmxInfo() {
    if (m_gdmx) {
        const std::string desc = GetGdDesc(*m_gdmx);
        if (!desc.empty() && gddmCombobox) gddmCombobox->SetStringValue(desc);
        inputSave->gddm = m_gdmx->gddm.value_or("");
        inputSave->accoutType = static_cast<int16_t>(m_gdmx->zhlb);
        return;
    }
    if (gddmCombobox) gddmCombobox->SetStringValue("");
    inputSave->gddm = std::string();
    inputSave->accoutType = 0;
}

// Without a usable list the holder is cleared. While m_nsuresetcode is negative, SameHolderOrFirst
// chooses from the present holder and the list; otherwise the holder must belong to that market.
// All three paths end in ResetGdmxInfo, so the form and inputSave agree with the choice.
void ETradeWTView::AutoResetGd() {
    const GDInfoList list = IsCurClient() ? GetMMGdInfos() : nullptr;
    if (!list || list->empty()) {
        m_gdmx = nullptr;
    } else if (m_nsuresetcode < 0) {
        m_gdmx = SameHolderOrFirst(list, m_gdmx);
    } else {
        // Market and credit flag must both agree. A null entry fails, which lets the same test run
        // on an m_gdmx that is not set.
        auto serves = [this](const GDInfoPtr& p) {
            return p && GetSetCodeFromZhlb(p->zhlb) == m_nsuresetcode && p->xyjyflag == m_nhostype;
        };
        // A holder that still serves is kept, so a choice made by hand is not replaced by the
        // first match of the list.
        if (!serves(m_gdmx)) {
            GDInfoPtr found;
            for (const GDInfoPtr& p : *list) {
                if (serves(p)) {
                    found = p;
                    break;
                }
            }
            // Stays null when no account serves, so the form goes blank instead of keeping an
            // account of another market.
            m_gdmx = found;
        }
    }
    ResetGdmxInfo();
}

// Only returns the account and stores nothing. The given one comes back when the client is not
// current, when the code yields no account kind, or when it already has the right kind and credit
// flag.
GDInfoPtr ETradeWTView::AutoChangeGddm(const GDInfoPtr& gdmx, const std::string& zqdm,
                                       uint8_t xyflag, int32_t setcode) const {
    // Has to stay ahead of the use of m_pclient at the end.
    if (!IsCurClient()) return gdmx;
    const int32_t nKind = GetScNoZS_FromCode(zqdm, setcode);
    if (nKind == -1) return gdmx;
    if (gdmx && gdmx->zhlb == nKind && gdmx->xyjyflag == xyflag) return gdmx;
    return m_pclient->GetGddm2(nKind, xyflag != 0);
}

// Prefers the wanted holder if it can sell the code, else takes the first that can. With rows A 0,
// B 200 and C 100 of one code, asking for C gives C, while asking for A gives B, because A's row
// is skipped. The result is empty when no row qualifies.
std::string ETradeWTView::GetGfGddm(const ParseRecv& parser, const std::string& zqdm,
                                    const std::string& gddm) const {
    const auto* pRows = RowsOf(parser);
    if (pRows == nullptr) return "";
    const HoldingColumns c(parser);
    const std::string* pFirst = nullptr;
    for (const std::vector<std::string>& row : *pRows) {
        if (HoldingColumns::Cell(row, c.nCode) != zqdm) continue;
        if (!HasSellable(HoldingColumns::Cell(row, c.nSellable))) continue;
        const std::string& holder = HoldingColumns::Cell(row, c.nHolder);
        if (gddm.empty() || holder == gddm) return holder;
        // Points into the parser's rows, which are not changed during the walk; the text is copied
        // on return.
        if (pFirst == nullptr) pFirst = &holder;
    }
    return pFirst != nullptr ? *pFirst : "";
}

// The first matching row decides and quantities are not added up: two matching rows of 300 and 200
// give 300. The holder must be equal, while fund and seat pass through Matches, so an answer
// without those columns still finds its row.
int64_t ETradeWTView::GetKmsl(const ParseRecv& parser, const std::string& zqdm,
                              const std::string& gddm, const std::string& xwdm,
                              const std::string& zjzh) const {
    const auto* pRows = RowsOf(parser);
    if (pRows == nullptr) return 0;
    const HoldingColumns c(parser);
    for (const std::vector<std::string>& row : *pRows) {
        if (HoldingColumns::Cell(row, c.nCode) != zqdm) continue;
        if (HoldingColumns::Cell(row, c.nHolder) != gddm) continue;
        if (!Matches(HoldingColumns::Cell(row, c.nFund), zjzh)) continue;
        if (!Matches(HoldingColumns::Cell(row, c.nSeat), xwdm)) continue;
        const std::string& sellable = HoldingColumns::Cell(row, c.nSellable);
        // Ends the search at the matching row instead of going on to a later one.
        if (sellable.empty() || sellable == kFrozenWhole) return 0;
        return std::strtoll(sellable.c_str(), nullptr, 10);
    }
    return 0;
}

// Turns a position among the entries of the current account kind into a position in the full
// array. With kinds 1, 2, 1 and accoutType 1, index 1 skips the middle record and gives 2. The
// result is -1 when there is no such entry.
int32_t ETradeWTView::GetRealPtgdIndex(int32_t nIndex) const {
    if (nIndex < 0) return -1;
    const int32_t nKind = inputSave ? inputSave->accoutType : 0;
    int32_t nSeen = 0;
    for (size_t i = 0; i < DBPHZptgddmarr.size(); ++i) {
        if (ZhlbOf(DBPHZptgddmarr[i]) != nKind) continue;
        if (nSeen++ == nIndex) return static_cast<int32_t>(i);
    }
    return -1;
}

// --- The combos ---------------------------------------------------------------------

bool ETradeWTView::HolderComboCount(tk::CComboBox* pCombo, int* pCount) {
    // A combo that was not built has a null pointer too, so a null argument would otherwise match
    // it below. False tells the caller that the combo is not one of these, and the count is left
    // alone.
    if (pCombo == nullptr) return false;
    if (pCombo == gddmCombobox.get()) {
        const GDInfoList list = GetMMGdInfos();
        *pCount = list ? static_cast<int>(list->size()) : 0;
    } else if (pCombo == PTgddmCombobox.get()) {
        if (Qsjc() == "BRKD") {
            // Must count by the same test as GetRealPtgdIndex, or the combo would show blank rows
            // or hide entries.
            const int32_t nKind = inputSave->accoutType;
            int nCount = 0;
            for (const platform::CValue& record : DBPHZptgddmarr)
                nCount += ZhlbOf(record) == nKind ? 1 : 0;
            *pCount = nCount;
        } else {
            *pCount = static_cast<int>(DBPHZGDDMArray.size());
        }
    } else if (pCombo == HZFXCombobox.get()) {
        *pCount = 2;
    } else if (pCombo == BZCombobox.get()) {
        *pCount = static_cast<int>(BZArray.size());
    } else {
        return false;
    }
    return true;
}

bool ETradeWTView::HolderComboItem(tk::CComboBox* pCombo, int nIndex, std::string* pText) {
    if (pCombo == nullptr) return false;
    auto at = [nIndex](const std::vector<std::string>& texts) {
        return nIndex >= 0 && static_cast<size_t>(nIndex) < texts.size()
                   ? texts[static_cast<size_t>(nIndex)]
                   : std::string();
    };
    if (pCombo == gddmCombobox.get()) {
        const GDInfoList list = GetMMGdInfos();
        // Cleared first so that a bad index or a null entry gives an empty text, not the caller's
        // old one.
        pText->clear();
        if (list && nIndex >= 0 && static_cast<size_t>(nIndex) < list->size()) {
            const GDInfoPtr& p = (*list)[static_cast<size_t>(nIndex)];
            if (p) *pText = GetGdDesc(*p);
        }
    } else if (pCombo == PTgddmCombobox.get()) {
        // The position is found in DBPHZptgddmarr but the text is read from DBPHZGDDMArray, so the
        // two arrays must keep the same order.
        const int32_t nPos = Qsjc() == "BRKD" ? GetRealPtgdIndex(nIndex) : nIndex;
        *pText = nPos >= 0 && static_cast<size_t>(nPos) < DBPHZGDDMArray.size()
                     ? DBPHZGDDMArray[static_cast<size_t>(nPos)]
                     : std::string();
    } else if (pCombo == HZFXCombobox.get()) {
        *pText = at(HZFXArray);
    } else if (pCombo == BZCombobox.get()) {
        *pText = at(BZArray);
    } else {
        return false;
    }
    return true;
}

// True means that the combo belongs here, even when the selection is ignored. The currency combo
// needs no action and simply returns true.
bool ETradeWTView::HolderComboSelected(tk::CComboBox* pCombo) {
    if (pCombo == nullptr) return false;
    const int nIndex = pCombo->IndexOfSelectedItem();
    if (pCombo == gddmCombobox.get()) {
        const GDInfoList list = GetMMGdInfos();
        // The list is fetched again and may have changed since it was shown. An index that no
        // longer fits blanks the text and leaves m_gdmx as it was.
        if (!list || nIndex < 0 || static_cast<size_t>(nIndex) >= list->size() ||
            !(*list)[static_cast<size_t>(nIndex)]) {
            gddmCombobox->SetStringValue("");
            return true;
        }
        m_gdmx = (*list)[static_cast<size_t>(nIndex)];
        // Puts the new holder into inputSave before OnGpMaxBuySell runs.
        ResetGdmxInfo();
        OnGpMaxBuySell();
    } else if (pCombo == PTgddmCombobox.get()) {
        if (DBPHZptgddmarr.empty()) return true;
        const int32_t nPos = Qsjc() == "BRKD" ? GetRealPtgdIndex(nIndex) : nIndex;
        if (nPos < 0 || static_cast<size_t>(nPos) >= DBPHZptgddmarr.size()) return true;
        const platform::CValue& record = DBPHZptgddmarr[static_cast<size_t>(nPos)];
        saveDate->DBPHZ_ptgddm = record.Get("gddm").AsText();
        saveDate->DBPHZ_xw = record.Get("xw").AsText();
        saveDate->DBPHZ_zhlb = record.Get("zhlb").AsText();
    } else if (pCombo == HZFXCombobox.get()) {
        if (nIndex < 0 || nIndex >= 2) return true;
        // Set first, so that the clearing and the change handler already see the new direction.
        m_nHZFX = nIndex;
        cleanscreen();
        HZFXChange();
    } else if (pCombo != BZCombobox.get()) {
        return false;
    }
    return true;
}
