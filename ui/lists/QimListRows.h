// The rows of a parsed field-mask answer (functions 4651 and 4652, as the
// core bridge's parser gives them: element 0 the header of field names,
// every further element one security's values at its field's position) as
// the quote lists read them: the positions of the fields the lists use and
// the row dictionary of one security, with the values worked out of them
// (change, change ratio, range, tradable market value, price-to-book).
//
// A field the header lacks reads as 0 (the decimals as 2); an element too
// short for a field reads the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Value.h"
#include "ui/config/ConfigValues.h"

namespace qimlist {

// The fields the list requests ask for (4651 and 4652: "WantCol" and
// "WantCol2"); the own-stock lists ask for the first kOwnStockWantCol and
// kOwnStockWantCol2 of them, the recently viewed list for all but the last
// of the second.
inline constexpr const char* kWantCol[] = {
    "MAX",  "MIN",   "NOW",        "CLOSE",         "FLAG",       "VOL",           "XSFLAG", "ZSZ",
    "SYL",  "LB",    "ClearPrice", "HSL",           "NOWVOL",     "ACTIVECAPITAL", "AMOUNT", "ZGB",
    "MGSY", "MGJZC", "OPEN",       "PreVolInStock", "VolInStock", "WFSY",          "NHSY"};
inline constexpr const char* kWantCol2[] = {"ZTPRICE", "DTPRICE", "DELAYMIN", "PREVOL",
                                            "YIELD",   "ZANGSU",  "SPECTYPE", "WTB"};
inline constexpr size_t kOwnStockWantCol = 19;
inline constexpr size_t kOwnStockWantCol2 = 7;
// The first nCount names as an array of texts.
platform::CValue Names(const char* const* ppNames, size_t nCount);

// The answer fields the lists read, by their names in the answer's header.
enum Field {
    kFSetcode,
    kFCode,
    kFName,
    kFClose,
    kFOpen,
    kFMax,
    kFMin,
    kFNow,
    kFVol,
    kFLb,
    kFAmount,
    kFZgb,
    kFActive,
    kFMgsy,
    kFMgjzc,
    kFLead,
    kFZsz,
    kFSyl,
    kFPreVol,
    kFVolIn,
    kFClear,
    kFNowVol,
    kFHsl,
    kFFlag,
    kFXsflag,
    kFZangsu,
    kFSpec,
    kFWtb,
    kFieldCount
};
inline constexpr const char* kFieldNames[kFieldCount] = {
    "ZQSETCODE", "ZQCODE", "ZQNAME", "CLOSE",  "OPEN",          "MAX",           "MIN",
    "NOW",       "VOL",    "LB",     "AMOUNT", "ZGB",           "ACTIVECAPITAL", "MGSY",
    "MGJZC",     "LEAD",   "ZSZ",    "SYL",    "PreVolInStock", "VolInStock",    "ClearPrice",
    "NOWVOL",    "HSL",    "FLAG",   "XSFLAG", "ZANGSU",        "SPECTYPE",      "WTB"};
// An answer without the decimals field has prices with two.
inline constexpr int64_t kAbsentDecimals = 2;

// The position of each field in a header; -1 for a field it lacks.
class FieldPositions {
public:
    explicit FieldPositions(const platform::CValue& header) {
        m_at.fill(-1);
        for (size_t i = 0; i < header.Count(); ++i) {
            const platform::CValue& name = header.At(i);
            if (name.Kind() != platform::ValueKind::kText) continue;
            for (int f = 0; f < kFieldCount; ++f) {
                if (m_at[f] < 0 && name.AsText() == kFieldNames[f]) m_at[f] = static_cast<int>(i);
            }
        }
    }
    // The field of a security: null when the header lacks it or the
    // security's element is too short to hold it.
    const platform::CValue& Of(const platform::CValue& element, Field f) const {
        static const platform::CValue s_none;
        const int n = m_at[f];
        if (n < 0 || static_cast<size_t>(n) >= element.Count()) return s_none;
        return element.At(static_cast<size_t>(n));
    }
    float Float(const platform::CValue& element, Field f) const {
        return static_cast<float>(qimcfg::EntryFloat(Of(element, f)));
    }
    int64_t Int(const platform::CValue& element, Field f, int64_t nAbsent = 0) const {
        const platform::CValue& v = Of(element, f);
        return v.IsNull() ? nAbsent : qimcfg::EntryInteger(v);
    }
    std::string Text(const platform::CValue& element, Field f) const {
        const platform::CValue& v = Of(element, f);
        return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
    }

private:
    std::array<int, kFieldCount> m_at{};
};

// Writes the values of one security into the row: "ZQCODE", "ZQSETCODE",
// "ZQFLAG", "XSFLAG", "SPECTYPE" (integers), the prices and volumes, "ZD",
// "ZDF", "ZF", "SJING", "LTSZ", "LTGB" (reals). The name is the caller's:
// the lists name a security differently.
void FillSecurity(platform::CValue* pRow, const FieldPositions& at, const platform::CValue& e);

// The row to select again once the rows changed: the row of the security
// last chosen with the mouse (*pCode, *pnMarket; keyOf(i) gives row i's
// code and nMarket), 0 without a choice, and 0 with the choice forgotten
// once its security has gone.
template <class KeyOf>
int64_t RowOfChoice(size_t nCount, const KeyOf& keyOf, std::string* pCode, int32_t* pnMarket) {
    if (pCode->empty()) return 0;
    for (size_t i = 0; i < nCount; ++i) {
        const auto key = keyOf(i);
        if (key.code == *pCode && key.nMarket == *pnMarket) return static_cast<int64_t>(i);
    }
    pCode->clear();
    *pnMarket = 0;
    return 0;
}

}  // namespace qimlist
