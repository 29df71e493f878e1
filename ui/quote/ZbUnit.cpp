#include "ui/quote/ZbUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "base/clib/CodePage.h"
#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"

namespace {

bool Valid(float f) {
    return FmlIsValid(f);
}

// A flag element: true when it is 1 within a thousandth.
bool Flag(float f) {
    return std::fabs(static_cast<double>(f) - 1.0) < 0.001;
}

// A value read directly: NaN becomes the marker.
float Direct(float f) {
    return std::isnan(f) ? FmlInvalidValue() : f;
}

// A float cut toward zero to an unsigned value; beyond the range, the
// nearest end (the cut itself is undefined there).
uint32_t FloatToUnsigned(float f) {
    if (!(f > 0.0f)) return 0;
    if (f >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(f);
}

const std::string kEmptyText;

// The layout's length (elements, the kind included) of every kind; 0 for
// kinds without one.
size_t LayoutLength(int32_t kind) {
    switch (kind) {
        case kZbFiller:
        case 0:
        case kZbSecondary:
            return 2;
        case 1:
            return 5;
        case 2:
            return 6;
        case 3:
        case 4:
        case 6:
            return 4;
        case 5:
        case 10:
            return 7;
        case 7:
        case 8:
        case 11:
            return 6;
        case 20:
            return 5;
        default:
            return zb_Unit::IsBuySellType(kind) ? 3 : 0;
    }
}

}  // namespace

void zb_Unit::Fill(zbRecord& record, int32_t kind,
                   std::initializer_list<zbRecord::Element> elements) {
    record.m_nKind = kind;
    record.m_nElements = static_cast<uint8_t>(1 + elements.size());
    record.m_bChip = false;
    size_t i = 0;
    for (zbRecord::Element e : elements)
        record.m_e[i++] = e;
    for (; i < std::size(record.m_e); ++i)
        record.m_e[i].u = 0;
    // A record shorter than its kind's layout holds nothing for the scans.
    size_t nLayout = LayoutLength(kind);
    record.m_bWhole = nLayout != 0 && record.m_nElements >= nLayout;
    if (record.m_bWhole && kind == 0) {  // a plain line, most records
        record.m_fHi = record.m_fLo = Direct(record.m_e[0].f);
    } else if (kind == kZbFiller || kind == kZbSecondary) {
        record.m_fHi = record.m_fLo = FmlInvalidValue();
    } else {
        record.m_fHi = Extent(record, Extreme::kMax);
        record.m_fLo = Extent(record, Extreme::kMin);
    }
}

void zb_Unit::Clear() {
    m_nInline = 0;
    m_bSpilled = false;
    m_spill.clear();
    m_texts.clear();
    vol_Five = vol_Ten = 0;
    macd_Short = macd_Long = macd_DIF = macd_DEF = macd_MACD = 0;
    kdj_RSV = kdj_K = kdj_D = kdj_J = 0;
    rsi_max = rsi_abs = rsi_max6 = rsi_abs6 = rsi_max12 = rsi_abs12 = 0;
    rsi_max24 = rsi_abs24 = rsi_RSI1 = rsi_RSI2 = rsi_RSI3 = 0;
    bias_Six = bias_Twe = bias_Twf = bias_BIAS1 = bias_BIAS2 = bias_BIAS3 = 0;
}

zbRecord& zb_Unit::AppendSlot() {
    if (!m_bSpilled) {
        if (m_nInline < kInlineRecords) return *std::construct_at(&m_inline.a[m_nInline++]);
        m_spill.assign(m_inline.a, m_inline.a + m_nInline);
        m_bSpilled = true;
    }
    return m_spill.emplace_back();
}

void zb_Unit::Put(int32_t n, bool bStore, int32_t kind,
                  std::initializer_list<zbRecord::Element> elements) {
    // Filled in place: a record built aside and copied costs a stall per
    // line on the chart's hot path.
    if (n < 1 || !bStore) {
        Fill(AppendSlot(), kZbFiller, {zbRecord::F(0.0f)});
        return;
    }
    const auto nLine = static_cast<size_t>(n);
    if (Count() >= nLine) {
        Fill(Records()[nLine - 1], kind, elements);
        return;
    }
    while (Count() + 1 < nLine)
        Fill(AppendSlot(), kZbFiller, {zbRecord::F(0.0f)});
    Fill(AppendSlot(), kind, elements);  // the next line, as a run stores them
}

uint32_t zb_Unit::AddText(std::string_view text) {
    m_texts.emplace_back(text);
    return static_cast<uint32_t>(m_texts.size() - 1);
}

// --- Setters -------------------------------------------------------------------

using E = zbRecord;

void zb_Unit::PutFloat(int32_t n, float value) {
    Put(n, Valid(value), 0, {E::F(value)});
}

void zb_Unit::SetFloatValue2(int32_t n, float value) {
    Put(n, Valid(value), kZbSecondary, {E::F(value)});
}

void zb_Unit::SetKValue(int32_t n, float high, float open, float low, float close) {
    bool bAny = Valid(high) || Valid(open) || Valid(low) || Valid(close);
    Put(n, bAny, 1, {E::F(high), E::F(open), E::F(low), E::F(close)});
}

void zb_Unit::SetStickValue(int32_t n, float up, float dn, float hasline, int32_t emptype,
                            float width) {
    Put(n, Valid(up) || Valid(dn), 2,
        {E::F(up), E::F(dn), E::F(hasline), E::I(emptype), E::F(width)});
}

void zb_Unit::SetIconValue(int32_t n, float value, float hasicon, int32_t icontype) {
    Put(n, Valid(value), 3, {E::F(value), E::F(hasicon), E::I(icontype)});
}

void zb_Unit::SetTextValue(int32_t n, float value, float hastext, std::string_view text) {
    if (n < 1 || !Valid(value)) return Put(n, false, kZbFiller, {});
    Put(n, true, 4, {E::F(value), E::F(hastext), E::U(AddText(text))});
}

bool zb_Unit::SetBandValue(int32_t n, float value1, uint32_t color1, float value2, uint32_t color2,
                           float value3, float value4) {
    bool bStore = n >= 1 && (Valid(value1) || Valid(value2) || Valid(value3) || Valid(value4));
    Put(n, bStore, 5,
        {E::F(value1), E::U(color1), E::F(value2), E::U(color2), E::F(value3), E::F(value4)});
    return bStore;
}

void zb_Unit::SetNumberValue(int32_t n, float value, float hasnum, float num) {
    Put(n, Valid(value), 6, {E::F(value), E::F(hasnum), E::F(num)});
}

void zb_Unit::SetTextValue_Fix(int32_t n, float value, float hastext, std::string_view text,
                               float value2, float value3) {
    if (n < 1 || !(Valid(value) || Valid(value2) || Valid(value3)))
        return Put(n, false, kZbFiller, {});
    Put(n, true, 7, {E::F(value), E::F(hastext), E::U(AddText(text)), E::F(value2), E::F(value3)});
}

void zb_Unit::SetNumberValue_Fix(int32_t n, float value, float hasnum, float num, float value2,
                                 float value3) {
    bool bAny = Valid(value) || Valid(num) || Valid(value2) || Valid(value3);
    Put(n, bAny, 8, {E::F(value), E::F(hasnum), E::F(num), E::F(value2), E::F(value3)});
}

void zb_Unit::SetGbkValue(int32_t n, float hastext, std::string_view text, uint32_t color1,
                          uint32_t color2, uint32_t colortype, uint32_t bmptype) {
    if (n < 1) return Put(n, false, kZbFiller, {});
    Put(n, true, 10,
        {E::F(hastext), E::U(AddText(text)), E::U(color1), E::U(color2), E::U(colortype),
         E::U(bmptype)});
}

void zb_Unit::SetRectRelValue(int32_t n, uint32_t left, uint32_t top, uint32_t right, uint32_t bot,
                              uint32_t color) {
    Put(n, true, 11, {E::U(left), E::U(top), E::U(right), E::U(bot), E::U(color)});
}

void zb_Unit::SetBuySellValue(int32_t n, float hasicon, float value, int32_t type) {
    Put(n, Valid(value), type, {E::F(hasicon), E::F(value)});
}

void zb_Unit::SetSLValue(int32_t n, float slope, float hassl, float len, float direct) {
    bool bAny = Valid(slope) || Valid(len) || Valid(direct);
    Put(n, bAny, 20, {E::F(hassl), E::F(slope), E::F(len), E::F(direct)});
}

void zb_Unit::SetChipValue(float price, float vol) {
    zbRecord& pair = AppendSlot();
    pair.m_bChip = true;
    pair.m_nKind = 0;
    pair.m_nElements = 0;
    pair.m_e[0].f = price;
    pair.m_e[1].f = vol;
}

// --- Getters -------------------------------------------------------------------

const zbRecord* zb_Unit::Line(int32_t n, int32_t kind, size_t nMin) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return nullptr;
    const zbRecord& record = Records()[n - 1];
    if (record.m_nElements == 0 || record.m_nKind != kind || record.m_nElements < nMin)
        return nullptr;
    return &record;
}

const zbRecord* zb_Unit::BuySellLine(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return nullptr;
    const zbRecord& record = Records()[n - 1];
    if (record.m_nElements < 3 || !IsBuySellType(record.m_nKind)) return nullptr;
    return &record;
}

const std::string& zb_Unit::Text(const zbRecord* pRecord, size_t nElement) const {
    if (pRecord == nullptr) return kEmptyText;
    uint32_t nIndex = pRecord->m_e[nElement - 1].u;
    return nIndex < m_texts.size() ? m_texts[nIndex] : kEmptyText;
}

// Element p (from 1) of the record as a float, or the default.
#define ZB_FLOAT(kind, min, p)                    \
    const zbRecord* pRecord = Line(n, kind, min); \
    return pRecord ? pRecord->m_e[(p)-1].f : 0.0f
#define ZB_FLAG(kind, min, p)                     \
    const zbRecord* pRecord = Line(n, kind, min); \
    return pRecord ? Flag(pRecord->m_e[(p)-1].f) : false
#define ZB_UNSIGNED(kind, min, p)                 \
    const zbRecord* pRecord = Line(n, kind, min); \
    return pRecord ? pRecord->m_e[(p)-1].u : 0u

float zb_Unit::GetKValue_high(int32_t n) const {
    ZB_FLOAT(1, 5, 1);
}
float zb_Unit::GetKValue_open(int32_t n) const {
    ZB_FLOAT(1, 5, 2);
}
float zb_Unit::GetKValue_low(int32_t n) const {
    ZB_FLOAT(1, 5, 3);
}
float zb_Unit::GetKValue_close(int32_t n) const {
    ZB_FLOAT(1, 5, 4);
}
float zb_Unit::GetStickValue_up(int32_t n) const {
    ZB_FLOAT(2, 6, 1);
}
float zb_Unit::GetStickValue_dn(int32_t n) const {
    ZB_FLOAT(2, 6, 2);
}
float zb_Unit::GetStickValue_width(int32_t n) const {
    ZB_FLOAT(2, 6, 5);
}
bool zb_Unit::GetStickValue_has(int32_t n) const {
    ZB_FLAG(2, 6, 3);
}
int32_t zb_Unit::GetStickValue_emptype(int32_t n) const {
    const zbRecord* pRecord = Line(n, 2, 6);
    return pRecord ? pRecord->m_e[3].i : 0;
}
float zb_Unit::GetIconValue(int32_t n) const {
    ZB_FLOAT(3, 4, 1);
}
bool zb_Unit::GetIconValue_has(int32_t n) const {
    ZB_FLAG(3, 4, 2);
}
int32_t zb_Unit::GetIconValue_type(int32_t n) const {
    const zbRecord* pRecord = Line(n, 3, 4);
    return pRecord ? pRecord->m_e[2].i : 0;
}
float zb_Unit::GetTextValue(int32_t n) const {
    ZB_FLOAT(4, 4, 1);
}
bool zb_Unit::GetTextValue_has(int32_t n) const {
    ZB_FLAG(4, 4, 2);
}
const std::string& zb_Unit::GetTextString(int32_t n) const {
    return Text(Line(n, 4, 4), 3);
}

float zb_Unit::GetBandValue(int32_t n, int32_t index) const {
    static constexpr int kElement[4] = {1, 3, 5, 6};
    int p = index >= 0 && index < 4 ? kElement[index] : 1;
    ZB_FLOAT(5, 7, p);
}
uint32_t zb_Unit::GetBandColor(int32_t n, int32_t index) const {
    int p = index == 0 ? 2 : 4;
    ZB_UNSIGNED(5, 7, p);
}

float zb_Unit::GetNumValue(int32_t n) const {
    ZB_FLOAT(6, 4, 1);
}
float zb_Unit::GetNum(int32_t n) const {
    ZB_FLOAT(6, 4, 3);
}
bool zb_Unit::GetNumValue_has(int32_t n) const {
    ZB_FLAG(6, 4, 2);
}

bool zb_Unit::GetTextValue_has_Fix(int32_t n) const {
    ZB_FLAG(7, 6, 2);
}
const std::string& zb_Unit::GetTextString_Fix(int32_t n) const {
    return Text(Line(n, 7, 6), 3);
}
namespace {
// Index 1, 2, 3 of the fixed-position kinds: elements 1, 4, 5.
int FixElement(int32_t index) {
    return index == 1 ? 1 : index == 2 ? 4 : index == 3 ? 5 : 0;
}
}  // namespace
float zb_Unit::GetTextValue_Fix(int32_t n, int32_t index) const {
    int p = FixElement(index);
    if (p == 0) return 0.0f;
    ZB_FLOAT(7, 6, p);
}
float zb_Unit::GetNum_Fix(int32_t n) const {
    ZB_FLOAT(8, 6, 3);
}
bool zb_Unit::GetNumValue_has_Fix(int32_t n) const {
    ZB_FLAG(8, 6, 2);
}
float zb_Unit::GetNumValue_Fix(int32_t n, int32_t index) const {
    int p = FixElement(index);
    if (p == 0) return 0.0f;
    ZB_FLOAT(8, 6, p);
}

float zb_Unit::GetGBK_HasText(int32_t n) const {
    ZB_FLOAT(10, 7, 1);
}
const std::string& zb_Unit::GetGBK_Text(int32_t n) const {
    return Text(Line(n, 10, 7), 2);
}
// The colours go through a float on the way out, as drawn.
#define ZB_GBK_COLOUR(p)                      \
    const zbRecord* pRecord = Line(n, 10, 7); \
    return pRecord ? FloatToUnsigned(static_cast<float>(pRecord->m_e[(p)-1].u)) : 0u
uint32_t zb_Unit::GetGBK_Color1(int32_t n) const {
    ZB_GBK_COLOUR(3);
}
uint32_t zb_Unit::GetGBK_Color2(int32_t n) const {
    ZB_GBK_COLOUR(4);
}
uint32_t zb_Unit::GetGBK_ColorType(int32_t n) const {
    ZB_GBK_COLOUR(5);
}
uint32_t zb_Unit::GetGBK_BmpType(int32_t n) const {
    ZB_GBK_COLOUR(6);
}

uint32_t zb_Unit::GetRectRelValue(int32_t n, int32_t index) const {
    if (index < 1 || index > 4) return 0;
    ZB_UNSIGNED(11, 6, index);
}
uint32_t zb_Unit::GetRectRelColor(int32_t n) const {
    ZB_UNSIGNED(11, 6, 5);
}

float zb_Unit::GetBuySellValue(int32_t n) const {
    const zbRecord* pRecord = BuySellLine(n);
    return pRecord ? pRecord->m_e[1].f : 0.0f;
}
bool zb_Unit::GetBuySell_has(int32_t n) const {
    const zbRecord* pRecord = BuySellLine(n);
    return pRecord ? Flag(pRecord->m_e[0].f) : false;
}

float zb_Unit::GetSL_Slope(int32_t n) const {
    ZB_FLOAT(20, 5, 2);
}
float zb_Unit::GetSL_Len(int32_t n) const {
    ZB_FLOAT(20, 5, 3);
}
float zb_Unit::GetSL_Direct(int32_t n) const {
    ZB_FLOAT(20, 5, 4);
}
bool zb_Unit::GetSL_has(int32_t n) const {
    const zbRecord* pRecord = Line(n, 20, 5);
    // Cut toward zero, any non-zero integer is yes.
    return pRecord ? std::fabs(pRecord->m_e[0].f) >= 1.0f : false;
}
float zb_Unit::GetSL_Start(int32_t n) const {
    ZB_FLOAT(20, 5, 1);
}

#undef ZB_FLOAT
#undef ZB_FLAG
#undef ZB_UNSIGNED
#undef ZB_GBK_COLOUR

// --- Kinds and plain values ----------------------------------------------------

float zb_Unit::GetValue(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return FmlInvalidValue();
    const zbRecord& record = Records()[n - 1];
    if ((record.m_nKind == 0 || record.m_nKind == kZbSecondary) && record.m_nElements >= 2)
        return Direct(record.m_e[0].f);
    return FmlInvalidValue();
}

int32_t zb_Unit::GetZbType(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return -1;
    const zbRecord& record = Records()[n - 1];
    return record.m_nElements == 0 ? 0 : record.m_nKind;
}

int32_t zb_Unit::GetZbType2(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return -1;
    for (int32_t i = 0; i < n; ++i) {
        const zbRecord& record = Records()[i];
        if (record.m_nElements == 0) {
            if (i == 0) return 0;
            continue;
        }
        if (record.m_nKind != kZbFiller) return record.m_nKind;
    }
    return -1;
}

int32_t zb_Unit::GetBuySellType(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return -1;
    const zbRecord& record = Records()[n - 1];
    return record.m_nElements == 0 ? -1 : record.m_nKind;
}

// --- Scans ---------------------------------------------------------------------

float zb_Unit::Extent(const zbRecord& record, Extreme eWhich) {
    const float fNone = FmlInvalidValue();
    if (!record.m_bWhole) return fNone;
    bool bMax = eWhich == Extreme::kMax;
    const zbRecord::Element* e = record.m_e;
    switch (record.m_nKind) {
        case 0:
        case 3:
        case 4:
        case 6:
        case 20:
            return Direct(e[0].f);
        case 1:
            return Direct(bMax ? e[0].f : e[2].f);
        case 2: {
            if (e[2].f == 0.0f) return fNone;  // no line drawn
            float fBest = fNone;
            for (float f : {e[0].f, e[1].f}) {
                if (!Valid(f)) continue;
                if (!Valid(fBest) || (bMax ? f > fBest : f < fBest)) fBest = f;
            }
            return fBest;
        }
        case 5: {
            float fBest = fNone;
            for (float f : {e[0].f, e[2].f, e[4].f, e[5].f}) {
                if (!Valid(f)) continue;
                if (!Valid(fBest) || (bMax ? f > fBest : f < fBest)) fBest = f;
            }
            return fBest;
        }
        default:
            return IsBuySellType(record.m_nKind) ? Direct(e[1].f) : fNone;
    }
}

float zb_Unit::GetValue_Max(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return FmlInvalidValue();
    return Records()[n - 1].m_fHi;
}

float zb_Unit::GetValue_Min(int32_t n) const {
    if (n < 1 || static_cast<size_t>(n) > Count()) return FmlInvalidValue();
    return Records()[n - 1].m_fLo;
}

float zb_Unit::Over(int32_t n, Extreme eWhich) const {
    float fBest = FmlInvalidValue();
    bool bFound = false;
    size_t nLast = n < 1 ? 0 : std::min<size_t>(static_cast<size_t>(n), Count());
    for (size_t i = 0; i < nLast; ++i) {
        const zbRecord& record = Records()[i];
        float f = eWhich == Extreme::kMax ? record.m_fHi : record.m_fLo;
        if (!Valid(f)) continue;
        if (!bFound || (eWhich == Extreme::kMax ? f > fBest : f < fBest)) fBest = f;
        bFound = true;
    }
    return fBest;
}

float zb_Unit::GetMaxValue(int32_t n) const {
    return Over(n, Extreme::kMax);
}

float zb_Unit::GetMinValue(int32_t n) const {
    return Over(n, Extreme::kMin);
}

// --- A pane's formula ---------------------------------------------------------------

ZbPaneLookup ZbFindPaneFormula(const CMainCalcInterface* pCalc, int32_t& nIndex,
                               const std::string& caption, const tag_INDEXINFO** ppFormula) {
    *ppFormula = nullptr;
    if (pCalc == nullptr) return ZbPaneLookup::kNone;
    const tag_INDEXINFO* pAt = pCalc->GetFormulaAt(kFmlGroupIndicator, nIndex);
    if (caption.empty()) {
        *ppFormula = pAt;
        return pAt ? ZbPaneLookup::kByNumber : ZbPaneLookup::kNone;
    }
    // The caption in the engine's encoding; a code name fills at most 13
    // bytes, so a longer caption names no formula.
    char acName[kFmlCodeBytes + 8] = {};
    const int nLen = clibUtf8ToAnsiEx(caption.data(), static_cast<int>(caption.size()), CP_GB18030,
                                      acName, static_cast<int>(sizeof(acName)));
    if (nLen <= 0 || nLen >= kFmlCodeBytes) return ZbPaneLookup::kGone;
    if (pAt != nullptr && strnlen(pAt->acCode, kFmlCodeBytes) == static_cast<size_t>(nLen) &&
        std::memcmp(pAt->acCode, acName, static_cast<size_t>(nLen)) == 0) {
        *ppFormula = pAt;
        return ZbPaneLookup::kByNumber;
    }
    const tag_INDEXINFO* pNamed = pCalc->FindFormula(kFmlGroupIndicator, acName);
    if (pNamed == nullptr) return ZbPaneLookup::kGone;
    nIndex = pNamed->nIndexNo;
    *ppFormula = pNamed;
    return ZbPaneLookup::kByName;
}

// --- The legends' line rule ----------------------------------------------------------

bool IsNoLineType(int32_t nKind, std::string_view name) {
    if (nKind >= 1 && nKind <= 19) return true;
    // UTF-16 units: one per code point, two for those past the basic plane.
    size_t nUnits = 0;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) nUnits += b >= 0xF0 ? 2 : 1;
    }
    return nUnits == 0 || nUnits > 7;
}

int32_t GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom, const zb_Unit* pUnit) {
    if (pFormula == nullptr) return 1;
    const int32_t nAfter = static_cast<int32_t>(pFormula->nLineNum) + 1;
    if (pUnit == nullptr) return nAfter;
    const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    for (int32_t p = std::max(nFrom, 0); p < nLines; ++p) {
        const char* pField = pFormula->aLine[p].acName;
        const size_t n = strnlen(pField, kFmlNameBytes);
        char acName[4 * kFmlNameBytes + 1] = {};
        const int nOut = n == 0 ? 0
                                : clibAnsiToUtf8Ex(pField, static_cast<int>(n), CP_GB18030, acName,
                                                   static_cast<int>(sizeof(acName)));
        const std::string_view name{acName, static_cast<size_t>(std::max(nOut, 0))};
        if (!IsNoLineType(pUnit->GetZbType(p + 1), name)) return p;
    }
    return nAfter;
}
