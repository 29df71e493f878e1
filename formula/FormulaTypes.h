// The data every part of the formula engine shares: the invalid-value
// marker, the formula record with its parameter and output-line entries, the
// compiled program and its nodes, and the bar record.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A value that is missing: the float whose four bytes are 0xF8. Every series
// buffer is prefilled with it.
constexpr uint32_t kFmlInvalidBits = 0xF8F8F8F8u;
constexpr uint8_t kFmlInvalidByte = 0xF8;

inline float FmlInvalidValue() {
    return std::bit_cast<float>(kFmlInvalidBits);
}
// A value is valid when it is neither NaN nor the marker; 0 is valid.
inline bool FmlIsValid(float f) {
    return !std::isnan(f) && std::bit_cast<uint32_t>(f) != kFmlInvalidBits;
}
inline void FmlFillInvalid(float* pf, size_t nCount) {
    if (pf != nullptr && nCount > 0) std::memset(pf, kFmlInvalidByte, nCount * sizeof(float));
}
// Floats of a series buffer over n bars: the values, the drawing planes up to
// 6n, then the drawing kind and the plane count.
inline size_t FmlSeriesFloats(size_t nBars) {
    return 6 * nBars + 2;
}

// Limits of the language, fixed arrays inside the engine's objects.
constexpr int kFmlMaxParams = 16;
constexpr int kFmlMaxLines = 100;
constexpr int kFmlPeriodKinds = 25;
constexpr int kFmlGroupCount = 5;
constexpr int kFmlCodeBytes = 14;  // acCode, with its terminator
constexpr int kFmlNameBytes = 16;  // parameter and output-line names, with terminator

// Groups of formulas (nSet).
enum : int {
    kFmlGroupIndicator = 0,  // indicator drawing
    kFmlGroupSelect = 1,     // condition stock selection
    kFmlGroupExpert = 2,     // expert system (trading signals)
    kFmlGroupCandle = 3,     // colour candlestick
    kFmlGroupFunction = 4,   // user-defined function
};

// Bits of nDelStatus.
enum : uint32_t {
    kFmlFlagNameMayBeFunc = 0x1,  // the code name may equal a library function's
    kFmlFlagUserMade = 0x2,
    kFmlFlagProtected = 0x4,
    kFmlFlagNative = 0x8,
    kFmlFlagRefused = 0x20,
    kFmlFlagCompileFailed = 0x40,
    kFmlFlagLevel2 = 0x80,
    kFmlFlagFutureData = 0x100,
    kFmlFlagProgramOnly = 0x400,
    kFmlFlagIndustryIndex = 0x1000,
    kFmlFlagTrading = 0x2000,
    kFmlFlagAutoFilter = 0x4000,
    kFmlFlagAccount = 0x8000,
    kFmlFlagSignalQuery = 0x10000,
    kFmlFlagEquity = 0x20000,
    kFmlFlagTextArgs = 0x40000,
    kFmlFlagExternal = 0x80000,
};

struct tag_FormulaProgram;

#pragma pack(push, 1)

// One parameter of a formula (132 bytes). The value a run uses is the one of
// the run's period kind; the host writes it before each run.
struct tag_ParaInfo {
    char acParaName[kFmlNameBytes];
    float nMin;
    float nMax;
    float nStep;
    float nDefault;
    float afValue[kFmlPeriodKinds];
};

// One output line (28 bytes), filled by the compiler and read by the charts.
struct tag_LineInfo {
    char acName[kFmlNameBytes];  // empty for an unnamed output
    int32_t nLineStyle;          // line-style code or colour index, default 0
    int32_t nLineColor;          // 0x00BBGGRR, -1 for none
    int32_t nLineThick;          // 0 to 9, default 1
};

// The formula record (5088 bytes, packed). It is also the record format of
// the user formula file; the four pointer fields are meaningless there.
struct tag_INDEXINFO {
    int16_t nIndexNo;  // position in its group
    uint8_t nSet;      // group 0 to 4
    char acCode[kFmlCodeBytes];
    char acName[50];
    uint8_t nType;  // kind 0 to 15; 15 = user formula
    int32_t nDrawMode;
    uint8_t nParaNum;  // at most 16
    tag_ParaInfo aPara[kFmlMaxParams];
    uint8_t nLineNum;  // output lines, at most 100
    tag_LineInfo aLine[kFmlMaxLines];
    uint8_t nAxisType;
    uint8_t nAddXAxisNum;
    float afAddXAxis[4];
    float fAxisValue[6];
    int8_t nZBXSFlag;
    int8_t nZBShowXS;
    uint16_t nFlag_Ver;
    char lpszPassword[20];
    char* lpszDefTxt;              // formula text (GBK), owned
    char* lpszParaTxt;             // parameter caption text, owned
    tag_FormulaProgram* pProgram;  // compiled program, owned; null until compiled
    char* lpszHelp;                // help text, owned
    uint32_t nDelStatus;
};

// One bar as the engine reads it (35 bytes, packed).
struct tag_BarRecord {
    uint16_t nYear;
    uint8_t nMonth;
    uint8_t nDay;
    uint8_t nHour;
    uint8_t nMinute;
    uint8_t nSecond;
    float fOpen;
    float fHigh;
    float fLow;
    float fClose;
    float fAmount;
    float fVolume;
    uint8_t abExtra[4];  // a float, or two 16-bit issue counts of an index
};

#pragma pack(pop)

static_assert(sizeof(tag_ParaInfo) == 132);
static_assert(sizeof(tag_LineInfo) == 28);
static_assert(sizeof(tag_INDEXINFO) == 5088);
// Offsets of the user formula file's records.
static_assert(offsetof(tag_INDEXINFO, acCode) == 3);
static_assert(offsetof(tag_INDEXINFO, aPara) == 73);
static_assert(offsetof(tag_INDEXINFO, aLine) == 2186);
static_assert(offsetof(tag_INDEXINFO, lpszPassword) == 5032);
static_assert(offsetof(tag_INDEXINFO, nDelStatus) == 5084);
static_assert(sizeof(tag_BarRecord) == 35);

// Kinds of program nodes.
enum : int16_t {
    kFmlNodeOperator = 1,
    kFmlNodeVariable = 2,
    kFmlNodeConstant = 3,
    kFmlNodeFunction = 4,
    kFmlNodeRefGroup4 = 5,
    kFmlNodeRefGroup0 = 6,
    kFmlNodeRefGroup1 = 7,
    kFmlNodeRefGroup2 = 8,
    kFmlNodeError = 9,
    kFmlNodeFunctionEager = 10,
    kFmlNodeSecurity = 11,
    kFmlNodeOutput = 12,
    kFmlNodeParameter = 13,
    kFmlNodeVariableUse = 14,
};

constexpr int kFmlNodeOperands = 16;
constexpr int kFmlOperandBytes = 32;
constexpr int kFmlRefBase = 30000;           // value A of a reference: 30000 + index
constexpr uint8_t kFmlNoPeriod = 255;        // period byte of a node without one
constexpr uint16_t kFmlDefaultArg = 0x8000;  // operand bit: use the parameter's default

// One program node. The operand area is read by the node kind: sixteen
// 16-bit node indices (-1 unused), a float constant, a 32-bit jump target or
// a security code text; the accessors keep the reads well defined.
struct tag_FormulaNode {
    int16_t nIndex;       // own position, written by the compiler
    char acNameRest[16];  // rest of the name area, zero
    int16_t nKind;
    uint8_t cClass;  // result class: 0, '2', '3', '6' or '7'
    uint8_t abPad[3];
    int32_t nValue;  // operator or function id, parameter or variable
                     // index, or 30000 + referenced formula index
    uint8_t abOperand[kFmlOperandBytes];
    uint8_t nOutSel;   // output line of a referenced formula
    uint8_t nOutSlot;  // expert output code of an output node
    uint8_t nPeriod;   // period kind, kFmlNoPeriod when none
    float* pfResult;   // null in a stored program; set while a run lasts

    int16_t GetOperand(int i) const {
        int16_t n;
        std::memcpy(&n, abOperand + 2 * i, sizeof(n));
        return n;
    }
    void SetOperand(int i, int16_t n) { std::memcpy(abOperand + 2 * i, &n, sizeof(n)); }
    void ClearOperands() { std::memset(abOperand, 0xFF, sizeof(abOperand)); }
    float GetConst() const {
        float f;
        std::memcpy(&f, abOperand, sizeof(f));
        return f;
    }
    void SetConst(float f) { std::memcpy(abOperand, &f, sizeof(f)); }
    int32_t GetJump() const {
        int32_t n;
        std::memcpy(&n, abOperand, sizeof(n));
        return n;
    }
    void SetJump(int32_t n) { std::memcpy(abOperand, &n, sizeof(n)); }
    // The code text of a security-switch node (at most 31 characters).
    const char* GetCode() const { return reinterpret_cast<const char*>(abOperand); }
};

// A compiled program: one allocation holding the node count followed by the
// nodes. Owned by its formula record.
struct tag_FormulaProgram {
    int32_t nNodeCount;
    int32_t nReserved;

    tag_FormulaNode* Nodes() { return reinterpret_cast<tag_FormulaNode*>(this + 1); }
    const tag_FormulaNode* Nodes() const {
        return reinterpret_cast<const tag_FormulaNode*>(this + 1);
    }
};

static_assert(sizeof(tag_FormulaProgram) % alignof(tag_FormulaNode) == 0);

// A program block with room for nNodes nodes, count set; null when the
// allocation fails or the count is negative.
tag_FormulaProgram* FmlAllocProgram(int nNodes);
void FmlFreeProgram(tag_FormulaProgram* pProgram);
// Frees the record's program and leaves the pointer null.
void FmlReleaseProgram(tag_INDEXINFO* pRecord);
