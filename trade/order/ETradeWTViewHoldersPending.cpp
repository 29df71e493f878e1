// Interim holder and market operations for the lookups until the holder
// selector and the market change of the form land with their own files
// (which replace this one whole).
#include <charconv>

#include "trade/order/ETradeWTView.h"

// Hands out a copy of the list, so adding or removing entries does not touch the client's own. It
// is empty without a client or a source list.
std::vector<GDInfoPtr> ETradeWTView::GetMMGdInfos() const {
    std::vector<GDInfoPtr> list;
    if (!m_pclient) return list;
    const GDInfoList& source = m_nhostype == 1 ? m_pclient->xygdinfo : m_pclient->gdinfo;
    if (source) list = *source;
    return list;
}

// Does nothing, so the combo text and inputSave keep their values.
void ETradeWTView::ResetGdmxInfo() {}

void ETradeWTView::AutoResetGd() {}

// Goes by code and holder alone and does not look at the sellable quantity. An exact holder wins
// wherever it stands; otherwise the first non-empty holder of the code is returned.
std::string ETradeWTView::GetGfGddm(const ParseRecv& parser, const std::string& zqdm,
                                    const std::string& gddm) const {
    std::string found;
    for (int64_t r = 0; r < parser.nrownum; ++r) {
        if (parser.getFieldData(r, 140) != zqdm) continue;
        const std::string holder = parser.getFieldData(r, 123);
        if (holder == gddm) return holder;
        if (found.empty()) found = holder;
    }
    return found;
}

// The first row of the code and holder decides; seat and fund account are ignored.
int64_t ETradeWTView::GetKmsl(const ParseRecv& parser, const std::string& zqdm,
                              const std::string& gddm, const std::string&,
                              const std::string&) const {
    for (int64_t r = 0; r < parser.nrownum; ++r) {
        if (parser.getFieldData(r, 140) != zqdm || parser.getFieldData(r, 123) != gddm) continue;
        const std::string text = parser.getFieldData(r, 201);
        int64_t n = 0;
        // Leaves n at 0 when the text does not start with a number, as with an empty field;
        // "200.00" gives 200.
        std::from_chars(text.data(), text.data() + text.size(), n);
        return n;
    }
    return 0;
}

// The market always changes, but m_nsuresetcode only when the caller is sure of it.
void ETradeWTView::OnUpdateSetCode(int32_t setcode, bool sureflag) {
    m_setcode = setcode;
    if (sureflag) m_nsuresetcode = setcode;
}

void ETradeWTView::OnUpdateSetCode2(int32_t setcode, bool sureflag) {
    OnUpdateSetCode(setcode, sureflag);
}

void ETradeWTView::OnUpdateSetCode3(int32_t setcode, bool sureflag) {
    OnUpdateSetCode(setcode, sureflag);
}

// Takes the account kind itself as the market code, so kind 1 gives market 1.
int32_t ETradeWTView::GetSetCodeFromZhlb(int32_t zhlb) const {
    return zhlb;
}
