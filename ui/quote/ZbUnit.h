// zb_Unit: what one indicator formula produced for one bar of a chart, one
// tagged drawing record per output line (position p holds line p + 1). The
// chart views fill a fresh unit line by line after a formula run and read it
// back through the maximum/minimum scans, which scale the pane, and the
// typed getters, which draw each line. The chip-distribution chart uses a
// unit as a plain list of price/volume pairs instead.
//
// A value is valid when it is neither NaN nor the formula engine's
// invalid-value marker (FmlIsValid of formula/FormulaTypes.h); the getters
// and scans answer the marker, or their stated default, where no value
// exists.
//
// A record is a typed structure: its kind code (element 0), the number of
// elements its setter gave it (the kind included), and the elements 1 to 6,
// each a float, an unsigned or a signed 32-bit integer by the setter's
// layout; texts sit in the unit, the record holds their index. The kind
// alone does not fix the layout, since a buy/sell mark stores the caller's
// type as its kind: getters check the kind and the element count. Kinds:
//   -1 filler [0.0]            0 line value [v]           255 secondary [v]
//    1 candle [h, o, l, c]      2 stick [up, dn, has, emptype, width]
//    3 icon [v, has, type]      4 text [v, has, text]     6 number [v, has, num]
//    5 band [v1, c1, v2, c2, v3, v4]   7 fixed text [v, has, text, v2, v3]
//    8 fixed number [v, has, num, v2, v3]
//   10 GBK text [has, text, colour1, colour2, colour type, bitmap type]
//   11 rectangle [left, top, right, bottom, colour]
//   12-19 buy/sell mark [has, v]    20 slope line [has, slope, len, direct]
// A chip pair (price, volume) carries no kind: every getter answers its
// default for it, as for an empty record.
//
// Setters take the output-line number n (from 1). When n >= 1 and the
// kind's values pass its test, the record lands at position n - 1 (fillers
// appended up to it, or the record there replaced); otherwise one filler is
// appended at the end and nothing is replaced.
//
// clang-format off
// Selector                                                Method
// SetFloatValue:value:, SetFloatValue2:value:             SetFloatValue, SetFloatValue2
// SetKValue:valueh:valueo:valuel:valuec:                  SetKValue
// SetStickValue:valueup:valuedn:hasline:emptype:width:    SetStickValue
// SetIconValue:value:hasicon:icontype:                    SetIconValue
// SetTextValue:value:hastext:text:                        SetTextValue
// SetBandValue:value1:color1:value2:color2:value3:value4: SetBandValue
// SetNumberValue:value:hasnum:num:                        SetNumberValue
// SetTextValue_Fix:value:hastext:text:value2:value3:      SetTextValue_Fix
// SetNumberValue_Fix:value:hasnum:num:value2:value3:      SetNumberValue_Fix
// SetGbkValue:hastext:text:color1:color2:colortype:bmptype: SetGbkValue
// SetRectRelValue:left:top:right:bot:color:               SetRectRelValue
// SetBuySellValue:hasicon:value:type:                     SetBuySellValue
// SetSLValue:slope:hassl:len:direct:                      SetSLValue
// SetChipValue:vol:                                       SetChipValue
// GetKValue_high: (_open:, _low:, _close:)                GetKValue_high, ...
// GetStickValue_up: (_dn:, _width:, _has:, _emptype:)     GetStickValue_up, ...
// GetIconValue:, GetIconValue_has:, GetIconValue_type:    same names
// GetTextValue:, GetTextValue_has:, GetTextString:        same names
// GetBandValue:index:, GetBandColor:index:                GetBandValue, GetBandColor
// GetNumValue:, GetNum:, GetNumValue_has:                 same names
// GetTextValue_has_Fix:, GetTextString_Fix:               same names
// GetTextValue_Fix:index:                                 GetTextValue_Fix
// GetNum_Fix:, GetNumValue_has_Fix:                       same names
// GetNumValue_Fix:index:                                  GetNumValue_Fix
// GetGBK_HasText:, GetGBK_Text:, GetGBK_Color1:, ...      same names
// GetRectRelValue:index:, GetRectRelColor:                GetRectRelValue, GetRectRelColor
// GetBuySellValue:, GetBuySell_has:                       same names
// GetSL_Slope:, GetSL_Len:, GetSL_Direct:, GetSL_has:     same names
// (the slope line's start value)                          GetSL_Start
// GetValue:, GetZbType:, GetZbType2:, GetBuySellType:     same names
// IsBuySellType:                                          IsBuySellType (a class operation)
// GetValue_Max:, GetValue_Min:                            GetValue_Max, GetValue_Min
// GetMaxValue:, GetMinValue:                              GetMaxValue, GetMinValue
// zbarr                                                   zbarr
// clang-format on
//
// No lock: the chart view that owns a unit guards it with its data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaTypes.h"

class CMainCalcInterface;
struct tag_INDEXINFO;
class zb_Unit;

// How a chart pane's formula was found (ZbFindPaneFormula).
enum class ZbPaneLookup {
    kNone,      // neither number nor caption names a formula
    kByNumber,  // the pane's number, its formula carrying the caption name
    kByName,    // the caption name, at another number (now the pane's)
    kGone,      // the caption names no formula any more (deleted)
};

// The formula of a chart pane, by its number in group 0 and its caption
// name (the UTF-8 code name the pane shows). Deleting a user formula
// renumbers those behind it, so the number is trusted only while the
// formula there carries the caption name, or the caption is empty;
// otherwise the name is looked up and its number written to nIndex. On
// kGone the caller falls back to the pane's default, writing its name into
// the caption. *ppFormula is the formula found, null for kNone and kGone.
ZbPaneLookup ZbFindPaneFormula(const CMainCalcInterface* pCalc, int32_t& nIndex,
                               const std::string& caption, const tag_INDEXINFO** ppFormula);

// The caption rule of the chart views' legends: a line gets a caption value
// unless its kind at the bar is a drawing record (1 to 19) or its name is
// empty or 8 or more characters long (UTF-16 units of the UTF-8 name).
bool IsNoLineType(int32_t nKind, std::string_view name);
// The first line at or after nFrom (a negative start counts as 0) whose
// caption rule passes at the bar pUnit; the formula's line count + 1 when
// none does, when nFrom is not below the count or without a unit (1
// without a formula). Line names are decoded from GB18030 within their
// field.
int32_t GetFirstLineIndex(const tag_INDEXINFO* pFormula, int32_t nFrom, const zb_Unit* pUnit);

// Kind codes with a meaning of their own.
constexpr int32_t kZbFiller = -1;
constexpr int32_t kZbSecondary = 255;

// One record of a unit.
class zbRecord {
public:
    int32_t Kind() const { return m_nKind; }
    // Elements including the kind; 0 for a chip pair.
    size_t Elements() const { return m_nElements; }
    bool IsChip() const { return m_bChip; }
    float ChipPrice() const { return m_bChip ? m_e[0].f : 0.0f; }
    // The volume widened to double, as the pair stores it.
    double ChipVolume() const { return m_bChip ? static_cast<double>(m_e[1].f) : 0.0; }

private:
    friend class zb_Unit;
    union Element {
        float f;
        uint32_t u;
        int32_t i;
    };
    static Element F(float f) {
        Element e;
        e.f = f;
        return e;
    }
    static Element U(uint32_t u) {
        Element e;
        e.u = u;
        return e;
    }
    static Element I(int32_t i) {
        Element e;
        e.i = i;
        return e;
    }

    int32_t m_nKind = kZbFiller;
    uint8_t m_nElements = 0;
    bool m_bChip = false;
    bool m_bWhole = false;  // as long as its kind's layout: it may take part in scaling
    Element m_e[6] = {};    // elements 1 to 6
    // What the record gives the pane's extent, worked out once when it is
    // made: the scans then walk plain floats.
    float m_fHi = FmlInvalidValue();
    float m_fLo = FmlInvalidValue();
};

class zb_Unit {
public:
    zb_Unit() = default;
    // As a new unit again, keeping the memory it holds (charts refill their
    // units at every run).
    void Clear();

    // --- Setters ---------------------------------------------------------------
    void SetFloatValue(int32_t n, float value) {
        // The next line of a run, valid and in the unit's own room: the
        // indicator intake's hot path, in place.
        if (!m_bSpilled && m_nInline < kInlineRecords && n >= 1 &&
            static_cast<uint32_t>(n) == m_nInline + 1 && FmlIsValid(value)) {
            zbRecord& r = *std::construct_at(&m_inline.a[m_nInline++]);
            r.m_nKind = 0;
            r.m_nElements = 2;
            r.m_bWhole = true;
            r.m_e[0].f = value;
            r.m_fHi = r.m_fLo = value;
            return;
        }
        PutFloat(n, value);
    }
    void SetFloatValue2(int32_t n, float value);  // kind 255: read by GetValue, not scaled
    // Stored when any of the four is valid; invalid ones are kept as given.
    void SetKValue(int32_t n, float high, float open, float low, float close);
    // empType: 0 a filled bar, 1 an outlined one, other a dashed outline.
    void SetStickValue(int32_t n, float up, float dn, float hasline, int32_t emptype, float width);
    void SetIconValue(int32_t n, float value, float hasicon, int32_t icontype);
    void SetTextValue(int32_t n, float value, float hastext, std::string_view text);
    // True when the band was stored, false when a filler was appended.
    bool SetBandValue(int32_t n, float value1, uint32_t color1, float value2, uint32_t color2,
                      float value3, float value4);
    void SetNumberValue(int32_t n, float value, float hasnum, float num);
    void SetTextValue_Fix(int32_t n, float value, float hastext, std::string_view text,
                          float value2, float value3);
    void SetNumberValue_Fix(int32_t n, float value, float hasnum, float num, float value2,
                            float value3);
    // Stored for every n >= 1, whatever the values.
    void SetGbkValue(int32_t n, float hastext, std::string_view text, uint32_t color1,
                     uint32_t color2, uint32_t colortype, uint32_t bmptype);
    void SetRectRelValue(int32_t n, uint32_t left, uint32_t top, uint32_t right, uint32_t bot,
                         uint32_t color);
    // The type becomes the record's kind, whatever it is.
    void SetBuySellValue(int32_t n, float hasicon, float value, int32_t type);
    // Stored as [has-line, slope, length, direction].
    void SetSLValue(int32_t n, float slope, float hassl, float len, float direct);
    // Appends a chip pair, always.
    void SetChipValue(float price, float vol);

    // --- Typed getters (defaults: 0, NO or the empty text) -----------------------
    float GetKValue_high(int32_t n) const;
    float GetKValue_open(int32_t n) const;
    float GetKValue_low(int32_t n) const;
    float GetKValue_close(int32_t n) const;
    float GetStickValue_up(int32_t n) const;
    float GetStickValue_dn(int32_t n) const;
    float GetStickValue_width(int32_t n) const;
    bool GetStickValue_has(int32_t n) const;
    int32_t GetStickValue_emptype(int32_t n) const;
    float GetIconValue(int32_t n) const;
    bool GetIconValue_has(int32_t n) const;
    int32_t GetIconValue_type(int32_t n) const;
    float GetTextValue(int32_t n) const;
    bool GetTextValue_has(int32_t n) const;
    const std::string& GetTextString(int32_t n) const;
    // Index 0 to 3: value 1 to 4; any other index: value 1.
    float GetBandValue(int32_t n, int32_t index) const;
    // Index 0: colour 1; any other: colour 2.
    uint32_t GetBandColor(int32_t n, int32_t index) const;
    float GetNumValue(int32_t n) const;
    float GetNum(int32_t n) const;
    bool GetNumValue_has(int32_t n) const;
    bool GetTextValue_has_Fix(int32_t n) const;
    const std::string& GetTextString_Fix(int32_t n) const;
    // Index 1, 2, 3: value, value 2, value 3; other: 0.
    float GetTextValue_Fix(int32_t n, int32_t index) const;
    float GetNum_Fix(int32_t n) const;
    bool GetNumValue_has_Fix(int32_t n) const;
    float GetNumValue_Fix(int32_t n, int32_t index) const;
    float GetGBK_HasText(int32_t n) const;
    const std::string& GetGBK_Text(int32_t n) const;
    // The colours are read as floats and cut toward zero to unsigned values.
    uint32_t GetGBK_Color1(int32_t n) const;
    uint32_t GetGBK_Color2(int32_t n) const;
    uint32_t GetGBK_ColorType(int32_t n) const;
    uint32_t GetGBK_BmpType(int32_t n) const;
    // Index 1 to 4: left, top, right, bottom; other: 0.
    uint32_t GetRectRelValue(int32_t n, int32_t index) const;
    uint32_t GetRectRelColor(int32_t n) const;
    float GetBuySellValue(int32_t n) const;
    bool GetBuySell_has(int32_t n) const;
    float GetSL_Slope(int32_t n) const;
    float GetSL_Len(int32_t n) const;
    float GetSL_Direct(int32_t n) const;
    bool GetSL_has(int32_t n) const;
    // The start value the has-line element holds (0 when the bar has no line).
    float GetSL_Start(int32_t n) const;

    // --- Kinds and plain values ------------------------------------------------
    // Kinds 0 and 255: the value (NaN as the marker); else the marker.
    float GetValue(int32_t n) const;
    // The kind; -1 for n out of range, 0 for an empty record.
    int32_t GetZbType(int32_t n) const;
    // The kind of the first of lines 1..n that is no filler; -1 when n is out
    // of range or all are fillers; 0 for an empty record at line 1 (empty
    // ones further on are passed over).
    int32_t GetZbType2(int32_t n) const;
    // The kind whatever it is; -1 for n out of range or an empty record.
    int32_t GetBuySellType(int32_t n) const;
    static bool IsBuySellType(int32_t kind) { return kind >= 12 && kind <= 19; }

    // --- Scans -------------------------------------------------------------------
    // What line n contributes to the pane's extent at this bar; the marker
    // for nothing.
    float GetValue_Max(int32_t n) const;
    float GetValue_Min(int32_t n) const;
    // The largest (smallest) valid contribution of lines 1..n; the marker
    // when there is none.
    float GetMaxValue(int32_t n) const;
    float GetMinValue(int32_t n) const;
    // Widens fMax and fMin (the marker while unset) by the contributions of
    // lines 1..n in one walk, as GetMaxValue and GetMinValue would; nothing
    // when n is out of range, where GetZbType2 answers -1.
    void WidenByLines(int32_t n, float& fMax, float& fMin) const {
        const size_t nCount = Count();
        if (n < 1 || static_cast<size_t>(n) > nCount) return;
        // A record's extents are valid or exactly the marker, never NaN.
        const zbRecord* p = Records();
        float fHiBest = -std::numeric_limits<float>::infinity();
        float fLoBest = std::numeric_limits<float>::infinity();
        bool bHi = false, bLo = false;
        for (int32_t i = 0; i < n; ++i) {
            const float fHi = p[i].m_fHi, fLo = p[i].m_fLo;
            const bool bH = std::bit_cast<uint32_t>(fHi) != kFmlInvalidBits;
            const bool bL = std::bit_cast<uint32_t>(fLo) != kFmlInvalidBits;
            bHi |= bH;
            bLo |= bL;
            fHiBest = bH && fHi > fHiBest ? fHi : fHiBest;
            fLoBest = bL && fLo < fLoBest ? fLo : fLoBest;
        }
        if (bHi && (!FmlIsValid(fMax) || fHiBest > fMax)) fMax = fHiBest;
        if (bLo && (!FmlIsValid(fMin) || fLoBest < fMin)) fMin = fLoBest;
    }

    // The records in line order (chip pairs in the order appended).
    std::span<const zbRecord> zbarr() const { return {Records(), Count()}; }

    // Plain properties, no behaviour.
    float vol_Five = 0, vol_Ten = 0;
    float macd_Short = 0, macd_Long = 0, macd_DIF = 0, macd_DEF = 0, macd_MACD = 0;
    float kdj_RSV = 0, kdj_K = 0, kdj_D = 0, kdj_J = 0;
    float rsi_max = 0, rsi_abs = 0, rsi_max6 = 0, rsi_abs6 = 0, rsi_max12 = 0, rsi_abs12 = 0;
    float rsi_max24 = 0, rsi_abs24 = 0, rsi_RSI1 = 0, rsi_RSI2 = 0, rsi_RSI3 = 0;
    float bias_Six = 0, bias_Twe = 0, bias_Twf = 0, bias_BIAS1 = 0, bias_BIAS2 = 0, bias_BIAS3 = 0;

private:
    // Records held in the unit itself: a formula's lines usually fit, so a
    // chart's thousands of units allocate nothing. More move to m_spill.
    static constexpr size_t kInlineRecords = 8;
    enum class Extreme { kMax, kMin };

    // Room for the inline records, left unset: a chart makes a unit per bar
    // at every run and most lines are never written.
    struct CInline {
        CInline() {}
        union {
            zbRecord a[kInlineRecords];
        };
    };

    const zbRecord* Records() const { return m_bSpilled ? m_spill.data() : m_inline.a; }
    zbRecord* Records() { return m_bSpilled ? m_spill.data() : m_inline.a; }
    size_t Count() const { return m_bSpilled ? m_spill.size() : m_nInline; }

    // Sets the record to the kind with the elements 1, 2, ... in order.
    static void Fill(zbRecord& record, int32_t kind,
                     std::initializer_list<zbRecord::Element> elements);
    void PutFloat(int32_t n, float value);
    // A new record at the end, to be filled.
    zbRecord& AppendSlot();
    // Fills line n by the setter rule; a filler at the end when bStore is
    // false or n < 1.
    void Put(int32_t n, bool bStore, int32_t kind,
             std::initializer_list<zbRecord::Element> elements);
    uint32_t AddText(std::string_view text);
    // The record of line n when its kind passes and it has nMin elements.
    const zbRecord* Line(int32_t n, int32_t kind, size_t nMin) const;
    const zbRecord* BuySellLine(int32_t n) const;
    const std::string& Text(const zbRecord* pRecord, size_t nElement) const;
    static float Extent(const zbRecord& record, Extreme eWhich);
    float Over(int32_t n, Extreme eWhich) const;

    // The counts first, beside the plain properties: a run's emptying and
    // filling touch few cache lines of each unit.
    uint32_t m_nInline = 0;
    bool m_bSpilled = false;  // all records in m_spill
    std::vector<zbRecord> m_spill;
    std::vector<std::string> m_texts;  // the records' texts, by index
    CInline m_inline;                  // records 0 .. m_nInline - 1 made
};
