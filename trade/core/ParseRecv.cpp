/*
 * Parses the reply to a trading request into columns and text rows, and turns those rows into the
 * texts and colours of list cells. parseitKernel fills the shared state: the column list, a map
 * from field number to column, and the row texts. The lookups read that state by row and field
 * number, and the getItemData methods build on getFieldData. The list and the map point to the
 * same column objects, so a change to a column shows in both. The error members are set apart from
 * the rows and feed the time-out checks.
 */
#include "trade/core/ParseRecv.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

#include "SessionManager/bridge/TerminalInfo.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/Font.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/JyMoneyText.h"
#include "trade/core/JyRecordWalk.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/ZjgfInfoClass.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr TextEncoding kGb = TextEncoding::kGb18030;

// A column qualifies by its field number or by one of three headings (security, contract or
// new-share code), so an answer that numbers the column differently still gets it in the first
// place.
bool IsCodeColumn(int32_t nId, const std::string& name) {
    return nId == 140 || name == "证券代码" || name == "合约代码" || name == "新股代码";
}

bool IsNameColumn(int32_t nId, const std::string& name) {
    return nId == 141 || name == "证券名称" || name == "合约名称" || name == "新股名称";
}

// These fields are hidden for any variant and broker. Hiding concerns display only: the cells are
// still stored, and getItemData reads fields 100, 130, 333 and 1231 from this group.
bool AlwaysHidden(int32_t f) {
    switch (f) {
        case 51:
        case 100:
        case 113:
        case 130:
        case 166:
        case 167:
        case 168:
        case 246:
        case 307:
        case 333:
        case 397:
        case 960:
        case 1213:
        case 1231:
        case 1233:
        case 1286:
        case 1289:
            return true;
        default:
            return (f >= 250 && f <= 259) || (f >= 340 && f <= 349);
    }
}

void ReplaceAll(std::string* pText, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop. The searched text must not be empty, as it would match at every position.
    for (size_t n = pText->find(from); n != std::string::npos; n = pText->find(from, n + to.size()))
        pText->replace(n, from.size(), to);
}

double Value(const std::string& cell) {
    // Reads the number at the start of the text, so "12.5x" gives 12.5 and text that starts with
    // no number gives 0.
    return cell.empty() ? 0 : std::strtod(cell.c_str(), nullptr);
}

// Codes other than 0 and 1 read as Hong Kong dollars here, while GetBzStr falls back to renminbi.
// getItemData2 turns away codes outside 0 to 2 before it calls this; getItemData passes the code
// on unchecked.
std::string CurrencyName(int32_t u) {
    switch (u) {
        case 0:
            return "人民币";
        case 1:
            return "美元";
        default:
            return "港币";
    }
}

}  // namespace

ParseRecv::ParseRecv() {
    // The settings' broker code for the per-broker rules; the system version
    // the text measure takes is the settings' fixed one.
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) m_qsjc = pCore->BrokerCode();
}

// Rules apply in turn: the general list, the variant, the broker, the heading and last field 125.
// A rule can hide a column that the ones before it left visible. pRename is written only for
// broker code BRKC with variant 3, and the caller's value stays untouched otherwise. Field 965
// gets its new heading there although it is hidden.
bool ParseRecv::Hidden(int32_t f, const std::string& n, JyParseVariant v,
                       std::optional<std::string>* pRename) const {
    bool bHidden = AlwaysHidden(f);
    if ((f == 114 && v == JyParseVariant::kVariant6) ||
        (f == 173 && v == JyParseVariant::kVariant5) ||
        ((f == 5899 || f == 5900 || f == 8004) && v == JyParseVariant::kVariant4)) {
        bHidden = true;
    }
    const bool b3 = v == JyParseVariant::kVariant3;
    if (m_qsjc == "BRKK") {
        if (n == "参考保本价") bHidden = true;
    } else if (m_qsjc == "BRKH") {
        if ((b3 && f == 965) || n == "委托类型") bHidden = true;
    } else if (m_qsjc == "BRKC") {
        if (b3 && f == 965) {
            bHidden = true;
            *pRename = "是否科创板";
        }
        if (b3 && f == 213) *pRename = "是否注册制";
    } else if (m_qsjc == "BRKE" || m_qsjc == "BRKA") {
        if (b3 && f == 965) bHidden = true;
    } else if (m_qsjc == "BRKJ" || m_qsjc == "BRKP") {
        if (f == 10000) bHidden = true;
    }
    if (n == "参数" || n == "(参数)操作数据") bHidden = true;
    // This has to stay last: it shows field 125 even when a rule above has hidden it by its
    // heading.
    if (f == 125) bHidden = false;
    return bHidden;
}

int32_t ParseRecv::MeasureWidth(const std::string& text, double fBound) const {
    static const tk::CFontDesc s_font = tk::SystemFont(16);  // made once, not per cell
    const tk::CFontDesc& font = s_font;
    // The cast drops the fraction, so a measured width of 57.9 becomes 57.
    return static_cast<int32_t>(
        QimNSString::sizeWithMyFont3(text, &font, m_fosversion, fBound).width);
}

// Returns 0 on success and 3 on failure. Both failure paths return before the containers are
// replaced, so the rows and columns of an earlier parse stay in place and callers have to look at
// bsucflag or the result first.
int32_t ParseRecv::parseitKernel(const platform::CValue& answer, JyParseVariant eVariant) {
    TK_CHECK_MAIN_THREAD(3);
    const int64_t nCode = answer.Get("ERR_CODE").AsInteger();
    // Sign "S1" marks an error stated by the wrapper around the data, "S2" further down one stated
    // by the return number inside the data.
    if (nCode != 0) {
        bsucflag = false;
        psErrorSign = "S1";
        psErrorNum = std::to_string(nCode);
        psErrorData = answer.Get("ERR_INFO").AsText();
        return 3;
    }
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", answer.Get("KEY_DATA").AsText());
    const int64_t nFields = ix.GetFieldNum();
    const int64_t nTotal = ix.GetTotalReturn();
    ntotalnum = static_cast<int32_t>(nTotal);
    const int64_t nReturn = ix.GetReturnNo();
    if (nReturn != 0) {
        bsucflag = false;
        psErrorSign = "S2";
        psErrorNum = std::to_string(nReturn);
        psErrorData = ix.GetErrInfo(kGb).value_or("");
        return 3;
    }
    nrownum = 0;
    ncolnum = 0;
    bsucflag = true;
    // New containers are made instead of emptying the old ones, so whoever still holds the earlier
    // shared pointers keeps the earlier answer unchanged.
    sFieldColstr = std::make_shared<std::vector<std::shared_ptr<RecvField>>>();
    coldict = std::make_shared<std::map<std::string, std::shared_ptr<RecvField>>>();
    sData = std::make_shared<std::vector<std::vector<std::string>>>();
    strpos.clear();
    ix.MoveToFirst();

    struct FieldInfo {
        bool bHas = false;
        int32_t nId = 0;
        std::string name;
    };
    // A negative field count is raised to 0, because as an unsigned size it would ask for a huge
    // vector.
    std::vector<FieldInfo> infos(static_cast<size_t>(std::max<int64_t>(nFields, 0)));
    for (size_t i = 0; i < infos.size(); ++i) {
        std::optional<platform::CValue> info = ix.GetFieldInfoAt(static_cast<int64_t>(i), kGb);
        // A field without a description keeps its place with bHas false, so a position in infos is
        // still the field's position in the data set.
        if (!info) continue;
        infos[i] = {true, static_cast<int32_t>(info->Get("FieldID").AsInteger()),
                    info->Get("FieldName").AsText()};
    }

    // The first pass reserves the first places for the code and the name
    // columns, in the order they are met.
    bool bCode = false;
    bool bName = false;
    for (const FieldInfo& f : infos) {
        if (!f.bHas) continue;
        if (!bCode && IsCodeColumn(f.nId, f.name)) {
            bCode = true;
            sFieldColstr->push_back(std::make_shared<RecvField>());
            ++ncolnum;
        } else if (!bName && IsNameColumn(f.nId, f.name)) {
            bName = true;
            sFieldColstr->push_back(std::make_shared<RecvField>());
            ++ncolnum;
        }
        if (bCode && bName) break;
    }
    // Suppose the fields arrive as price, name, code. Two slots are reserved; the loop below puts
    // the code in slot 0 and the name in slot 1, and the price is appended in slot 2 with visible
    // index 2.
    const int32_t nPlaceholders = (bCode ? 1 : 0) + (bName ? 1 : 0);
    // The placeholders' positions: the code column's place is 0 in the
    // visible order; its slot in the list is the one reserved for it.
    int32_t nNextVisible = nPlaceholders;
    for (size_t i = 0; i < infos.size(); ++i) {
        const FieldInfo& f = infos[i];
        if (!f.bHas) continue;
        auto field = std::make_shared<RecvField>();
        // While the rows are read, index is the field's position in the data set. The last loop of
        // this method gives it another meaning.
        field->index = static_cast<int32_t>(i);
        field->m_dwFieldId = f.nId;
        field->m_sFieldName = f.name;
        std::optional<std::string> rename;
        field->m_bvisible = !Hidden(f.nId, f.name, eVariant, &rename);
        if (rename) field->m_sFieldName = rename;
        if (field->m_bvisible && bCode && IsCodeColumn(f.nId, f.name)) {
            field->nvisibleindex = 0;
            (*sFieldColstr)[0] = field;
        } else if (field->m_bvisible && bName && IsNameColumn(f.nId, f.name)) {
            field->nvisibleindex = bCode ? 1 : 0;
            (*sFieldColstr)[static_cast<size_t>(field->nvisibleindex)] = field;
        } else {
            // Only visible columns use up a number, so visible indexes run on without gaps for
            // hidden ones. A hidden column still takes a slot in the list.
            if (field->m_bvisible) field->nvisibleindex = nNextVisible++;
            sFieldColstr->push_back(field);
            ++ncolnum;
        }
        // The heading gives the starting width, measured within 310; cells can only widen it
        // later, measured within 1100. A field number that occurs twice leaves its later column in
        // the map.
        field->maxwidth =
            std::max(field->maxwidth, MeasureWidth(field->m_sFieldName.value_or(""), 310));
        (*coldict)[std::to_string(f.nId)] = field;
    }

    const size_t nColumns = sFieldColstr->size();
    // A text a column has already measured cannot widen it: columns repeat
    // their values (directions, states, dates), and measuring is the dear part.
    std::vector<std::unordered_set<std::string>> measured(nColumns);
    // The rows the data set holds; the stated total stays the paging figure.
    for (JyRecordWalk walk(ix, nTotal); walk.More(); walk.Next()) {
        std::vector<std::string> row;
        row.reserve(infos.size());
        for (size_t j = 0; j < infos.size(); ++j) {
            RecvField* pColumn = j < nColumns ? (*sFieldColstr)[j].get() : nullptr;
            // Cells are stored by list slot, not in data set order. In the example of price, name,
            // code, slot 0 reads data set position 2.
            const int64_t nPos = pColumn != nullptr ? pColumn->index : static_cast<int64_t>(j);
            std::string cell = ix.GetItemValue3_st(nPos, 0, kGb).value_or("");
            // Both line break marks begin with this character, so a cell without it is spared two
            // searches.
            if (cell.find('<') != std::string::npos) {
                ReplaceAll(&cell, "<vyo&br1>", "\r");
                ReplaceAll(&cell, "<vyo%br2>", "\n");
            }
            // This comes before the checks below, so the placeholder neither widens a column nor
            // counts as a value.
            if (cell == "(null)") cell.clear();
            if (pColumn != nullptr) {
                // Each non-empty cell of field 1286 overwrites the one before, so the last one in
                // the answer remains.
                if (!cell.empty() && pColumn->m_dwFieldId == 1286) strpos = cell;
                // A positive number here replaces the total from the summary. The walk is not
                // affected, as it was started with the summary's own figure.
                if (!cell.empty() && pColumn->m_dwFieldId == 1289) {
                    const int n = std::atoi(cell.c_str());
                    if (n > 0) ntotalnum = n;
                }
                // insert reports true only for a text new to this column, so a repeated text is
                // not measured again.
                if (measured[j].insert(cell).second)
                    pColumn->maxwidth = std::max(pColumn->maxwidth, MeasureWidth(cell, 1100));
            }
            row.push_back(std::move(cell));
        }
        sData->push_back(std::move(row));
        ++nrownum;
    }
    // From here on index is the slot in the list, which is also the cell's place in a stored row;
    // getFieldData relies on that. It must not run before the rows are read, since they need the
    // data set positions.
    for (size_t j = 0; j < nColumns; ++j)
        (*sFieldColstr)[j]->index = static_cast<int32_t>(j);
    return 0;
}

// Every miss gives an empty text: no parse yet, a row out of range, an unknown field or a row too
// short. Callers therefore cannot tell a missing field from an empty cell, and numbers made from
// it become 0.
std::string ParseRecv::getFieldData(int64_t nRow, int32_t nFieldId) const {
    if (!sData || !coldict || nRow < 0 || static_cast<size_t>(nRow) >= sData->size()) return "";
    auto it = coldict->find(std::to_string(nFieldId));
    if (it == coldict->end()) return "";
    const std::vector<std::string>& row = (*sData)[static_cast<size_t>(nRow)];
    const int32_t nIndex = it->second->index;
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= row.size()) return "";
    return row[static_cast<size_t>(nIndex)];
}

int32_t ParseRecv::getQimIdIndex(int32_t nFieldId) const {
    if (!coldict) return -1;
    auto it = coldict->find(std::to_string(nFieldId));
    return it != coldict->end() ? it->second->nvisibleindex : -1;
}

// Differs from getQimIdIndex for a hidden column: that method returns whatever visible index the
// column holds, this one returns -1.
int32_t ParseRecv::getQimIdIndex2(int32_t nFieldId) const {
    if (!coldict) return -1;
    auto it = coldict->find(std::to_string(nFieldId));
    return it != coldict->end() && it->second->m_bvisible ? it->second->nvisibleindex : -1;
}

// Gives the slot in the column list, which is the place of the cell in a row of sData. Hidden
// columns count here, so the slot can be higher than the visible index.
int32_t ParseRecv::getQimIdIndex3(int32_t nFieldId) const {
    if (!coldict) return -1;
    auto it = coldict->find(std::to_string(nFieldId));
    return it != coldict->end() ? it->second->index : -1;
}

tk::CColor ParseRecv::FallingColor() {
    return QimColorSet::sharedInstance().GetColor("Default", "Down");
}

tk::CColor ParseRecv::NeutralColor() {
    return QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
}

tk::CColor ParseRecv::GetUIColorFromMmbz(const std::string& flag) {
    // The letters are tested first because atoi would turn them into 0, which is one of the red
    // cases. An empty flag also reads as 0 and gives red.
    if (flag == "A") return FallingColor();
    if (flag == "V") return Red();
    switch (std::atoi(flag.c_str())) {
        case 1:
        case 3:
        case 4:
        case 5:
        case 7:
        case 103:
            return FallingColor();
        case 0:
        case 6:
        case 102:
            return Red();
        default:
            return NeutralColor();
    }
}

tk::CColor ParseRecv::GetUIColorFromfdyk(float fValue) {
    if (fValue > 0) return Red();
    if (fValue < 0) return FallingColor();
    // Zero ends up here, and so does a value that is not a number, since both comparisons fail for
    // it.
    return NeutralColor();
}

tk::CColor ParseRecv::GetUIColorFromJjbs(int32_t nValue) {
    return nValue == 1 ? Red() : NeutralColor();
}

tk::CColor ParseRecv::GetUIColorFromBZ(int32_t nValue) {
    if (nValue == 0) return Red();
    if (nValue == 1) return FallingColor();
    return NeutralColor();
}

tk::CColor ParseRecv::GetUIColorFromDisplayColor(int32_t /*nValue*/) {
    return Red();
}

std::string ParseRecv::GetBzStr(int32_t nBz) {
    if (nBz == 1) return "美元";
    if (nBz == 2) return "港币";
    return "人民币";
}

tk::CTextStyle ParseRecv::getAttributes(double fFontSize, const tk::CColor& color, int32_t nAlign) {
    tk::CTextStyle style;
    style.font = tk::SystemFont(fFontSize);
    style.color = color;
    style.nAlign = tk::TextAlignFromInt(nAlign);
    style.nLineBreak = tk::kBreakTruncateTail;
    return style;
}

// Appends the cell items for list type t to the caller's vector and returns that same vector;
// entries already in it stay. The order of calls within a case is the order of the items. Type 7
// with flag "1" in field 130 gives three: the text of field 100, the text "1" and the falling
// colour.
std::vector<JyCellItem>& ParseRecv::getItemData(std::vector<JyCellItem>& items, int64_t r,
                                                int32_t t) const {
    // text adds a string, while mmbz and sign add a colour chosen from a field's flag or from its
    // number's sign.
    auto text = [&](int32_t f) { items.emplace_back(getFieldData(r, f)); };
    auto mmbz = [&](int32_t f) { items.emplace_back(GetUIColorFromMmbz(getFieldData(r, f))); };
    auto sign = [&](int32_t f) {
        items.emplace_back(GetUIColorFromfdyk(static_cast<float>(Value(getFieldData(r, f)))));
    };
    switch (t) {
        case 6:
        case 146:
            text(100);
            sign(204);
            break;
        case 7:
        case 120:
        case 138:
        case 170:
        case 209:
        case 219:
            text(100);
            text(130);
            mmbz(130);
            break;
        case 10:
            // Gives seven items: the currency name, five field texts and a colour from the sign of
            // field 204, which is also the last of the five.
            items.emplace_back(CurrencyName(std::atoi(getFieldData(r, 132).c_str())));
            for (int32_t f : {300, 301, 205, 310, 204})
                text(f);
            sign(204);
            break;
        case 12:
        case 135:
        case 169:
        case 208:
        case 218:
            text(100);
            text(130);
            text(234);
            mmbz(130);
            break;
        case 17:
        case 30:
        case 73:
            sign(204);
            break;
        case 18:
        case 23:
        case 34:
        case 74:
        case 75:
        case 76:
        case 90:
        case 91:
        case 92:
            mmbz(400);
            break;
        case 19:
        case 21:
            items.emplace_back(GetUIColorFromJjbs(std::atoi(getFieldData(r, 411).c_str())));
            break;
        case 27:
        case 87:
            text(400);
            mmbz(400);
            break;
        case 28:
            for (int32_t f : {122, 950, 128, 129, 450, 454, 455, 456, 463, 457, 458,
                              459, 465, 467, 952, 953, 417, 146, 452, 429, 408})
                text(f);
            break;
        case 31:
        case 32:
        case 33:
        case 57:
        case 137:
        case 162:
        case 173:
        case 175:
        case 176:
        case 198:
            mmbz(130);
            break;
        case 36:
            sign(5528);
            break;
        case 58:
        case 59:
        case 134:
        case 136:
        case 171:
        case 172:
        case 192:
        case 211:
            text(130);
            mmbz(130);
            break;
        case 60:
        case 142:
        case 144: {
            double x = Value(getFieldData(r, 265));
            // Field 1165 steps in whenever field 265 is not above zero. With 265 at -2 and 1165 at
            // 5 the colour is red; with 265 empty and 1165 at -3 it is the falling colour.
            if (x <= 0) x = Value(getFieldData(r, 1165));
            const std::string display = getFieldData(r, 1231);
            // Any text in field 1231 overrides the sign and gives red, because
            // GetUIColorFromDisplayColor ignores the number passed to it.
            items.emplace_back(display.empty()
                                   ? GetUIColorFromfdyk(static_cast<float>(x))
                                   : GetUIColorFromDisplayColor(std::atoi(display.c_str())));
            break;
        }
        case 61:
        case 84:
        case 85:
        case 100:
            items.emplace_back(Red());
            break;
        case 124:
            text(1227);
            items.emplace_back(Red());
            break;
        case 143:
        case 145:
            items.emplace_back(GetUIColorFromBZ(std::atoi(getFieldData(r, 132).c_str())));
            break;
        case 151:
        case 232:
            items.emplace_back(NeutralColor());
            items.emplace_back(NeutralColor());
            break;
        case 187:
        case 188:
            text(100);
            sign(204);
            items.emplace_back(std::string("1"));
            items.emplace_back(std::string("0"));
            items.emplace_back(std::string("60"));
            break;
        case 199:
        case 200:
        case 201:
        case 202:
            text(130);
            text(333);
            mmbz(130);
            break;
        default:
            // An unlisted type still adds one neutral colour, so the caller gets an item for it.
            items.emplace_back(NeutralColor());
            break;
    }
    return items;
}

// Gives the current day in the local time zone as eight digits, year first. The time comes from
// the main run loop's clock rather than from a direct system call.
std::string ParseRecv::Today() {
    const std::time_t now = static_cast<std::time_t>(tk::CRunLoop::Main().Clock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char sz[16];
    std::strftime(sz, sizeof(sz), "%Y%m%d", &local);
    return sz;
}

std::vector<JyCellItem>& ParseRecv::getItemData1(std::vector<JyCellItem>& items, int64_t r,
                                                 int32_t t, bool* pFlag) const {
    if (t == 27) {
        // Type 27 adds its text and colour only when field 142 equals today's eight digits
        // exactly. For another day nothing is added and the flag turns false, so the caller has to
        // allow for an unchanged vector. pFlag may be null.
        if (getFieldData(r, 142) == Today()) {
            items.emplace_back(getFieldData(r, 130));
            items.emplace_back(GetUIColorFromMmbz(getFieldData(r, 130)));
            if (pFlag != nullptr) *pFlag = true;
        } else if (pFlag != nullptr) {
            *pFlag = false;
        }
        return items;
    }
    items.emplace_back(NeutralColor());
    if (pFlag != nullptr) *pFlag = true;
    return items;
}

// Builds the money row of one currency and updates the running summary with it. It works on a copy
// of the summary and stores that copy once at the end. Types other than 10, 69 and 81 add a single
// white colour and leave the summary alone.
std::vector<JyCellItem>& ParseRecv::getItemData2(std::vector<JyCellItem>& items, int64_t r,
                                                 int32_t t, bool bCredit, ZjgfInfoClass* pSummary,
                                                 int32_t nQsid, bool bGgt) const {
    if (t != 10 && t != 69 && t != 81) {
        items.emplace_back(WhiteColor());
        return items;
    }
    const int32_t u = std::atoi(getFieldData(r, 132).c_str());
    // The code becomes an array index below, so it is checked first. A rejected row adds no items
    // and does not touch the summary; an empty field 132 reads as 0 and passes as renminbi.
    if (u < 0 || u > 2) return items;
    const size_t k = static_cast<size_t>(u);
    auto value = [&](int32_t f) { return Value(getFieldData(r, f)); };
    // Amounts through the one money text: three places for US dollars.
    auto money = [&](double x) { items.emplace_back(JyMoneyText(x, u == 1 ? 3 : 2)); };
    // Without a summary the work starts from a fresh record, and the results reach only the items.
    st_zjgfinfo s = pSummary != nullptr ? pSummary->stzjgf() : st_zjgfinfo{};
    items.emplace_back(CurrencyName(u));
    if (t == 10) {
        s.bzflag[k] = 1;
        s.kqzj[k] = value(302);
        s.ye[k] = value(300);
        if (bCredit) s.xy_rqmcsyzj[k] = value(1197);
        money(s.ye[k]);
        s.keyong[k] = value(301);
        money(s.keyong[k]);
        // The total is built up in steps. With field 301 at 100, 205 at 50, 161 at 20 and 280 at 5
        // it comes to 175; for nQsid 53 the last part is left out and it comes to 170.
        s.zzc[k] = s.keyong[k];
        // An empty field 205 keeps the figure already in the summary, while a written 0 replaces
        // it.
        if (!getFieldData(r, 205).empty()) s.zsz[k] = value(205);
        money(s.zsz[k]);
        s.zzc[k] += s.zsz[k];
        s.djzj[k] = value(161);
        s.zzc[k] += s.djzj[k];
        s.ztzj[k] = value(280);
        if (nQsid != 53) s.zzc[k] += s.ztzj[k];
        s.gtzzc[k] = bGgt ? value(350) : value(310);
        // For these broker codes the stated figure replaces the sum built above; BRKD does so only
        // outside credit. With bGgt set it holds for any broker, and the figure comes from field
        // 350 instead of 310.
        if (m_qsjc == "BRKB" || m_qsjc == "BRKO" || m_qsjc == "BRKG" || m_qsjc == "BRKA" ||
            (m_qsjc == "BRKD" && !bCredit) || bGgt) {
            s.zzc[k] = s.gtzzc[k];
        }
        money(s.zzc[k]);
        // fdyk is not set in this method, so the amount and its colour show what the summary
        // brought along.
        money(s.fdyk[k]);
        items.emplace_back(GetUIColorFromfdyk(static_cast<float>(s.fdyk[k])));
    } else {
        // The pointers choose between two sets of arrays inside the local copy. What is added
        // through pTotal therefore reaches the summary with the final store, while market value
        // and profit are only read.
        double* pTotal = t == 69 ? s.jjzzc : s.lczzc;
        const double* pMarket = t == 69 ? s.jjzsz : s.lczsz;
        const double* pProfit = t == 69 ? s.jjfdyk : s.lcfdyk;
        s.kqzj[k] = value(302);
        s.ye[k] = value(300);
        money(s.ye[k]);
        s.keyong[k] = value(301);
        money(s.keyong[k]);
        // The parts are added to the total already in the summary, whereas the branch for type 10
        // starts again from keyong.
        pTotal[k] += s.keyong[k];
        money(pMarket[k]);
        s.djzj[k] = value(161);
        pTotal[k] += s.djzj[k];
        s.ztzj[k] = value(280);
        if (nQsid != 53) pTotal[k] += s.ztzj[k];
        s.gtzzc[k] = value(310);
        const std::string centre = getFieldData(r, 310);
        // A stated total is shown as it came, without money formatting. An empty text or the
        // full-width dash stands for none, and then the computed total is shown. Either way the
        // summary keeps the computed one.
        if (!centre.empty() && centre != "－") {
            items.emplace_back(centre);
        } else {
            money(pTotal[k]);
        }
        money(pProfit[k]);
        items.emplace_back(GetUIColorFromfdyk(static_cast<float>(pProfit[k])));
    }
    if (pSummary != nullptr) pSummary->setStzjgf(s);
    return items;
}

bool ParseRecv::IsTimeOut() const {
    // A successful parse does not clear the error texts, so they may stem from an earlier failure
    // and must not be read after success.
    if (bsucflag) return false;
    const std::string sign = psErrorSign.value_or("");
    const std::string num = psErrorNum.value_or("");
    return (sign == "T" && num == "-100") || (sign == "R" && num == "-101") ||
           (sign == "R" && num == "-102") || (sign == "R" && num == "-103") ||
           (sign == "F" && num == "423");
}

// The narrow check: of the five pairs IsTimeOut accepts, only "T" with -100 counts here.
bool ParseRecv::IsTimeOut2() const {
    return !bsucflag && psErrorSign.value_or("") == "T" && psErrorNum.value_or("") == "-100";
}

// Sets only the three error texts. bsucflag keeps its value, and the pair "S" and -104 does not
// count as a time-out in either check.
void ParseRecv::generror() {
    // Whole strings moved in: GCC 12 warns falsely (-Wrestrict) on a
    // literal assigned to an optional string in an optimised build.
    psErrorSign = std::string("S");
    psErrorNum = std::string("-104");
    psErrorData = std::string("应答包处理失败");
}

bool ParseRecv::cleanHalfCharacter(char* pBuffer, size_t nLength) {
    return qim::bridge::TerminalInfo::cleanHalfCharacter(pBuffer, nLength);
}
