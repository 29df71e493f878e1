// The formula function table: every library function of the formula language
// and every operator spelling, with the id that programs carry, the argument
// count the compiler enforces, argument and result classes, the dispatch byte
// and implementation the interpreter uses, and the texts of the editor help.
#pragma once

#include <cstdint>

class CCalcContext;

// A library routine: called with the calculation context, the node's result
// buffer and the operand buffers in order. 0 done, 1 stop the run (a
// dispatch-10 function), -1 failure. Routines of the ordinary dispatch bytes
// write only the values (bars 0 to n - 1) of their result; the drawing
// routines (dispatch 12 to 31) may fill its planes. Counts are read from
// argument values with FmlTruncToInt. The result arrives with the marker in
// every value a routine may leave unwritten, unless its traits say otherwise.
typedef int (*FMLFUNCIMPL)(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);

// What the interpreter may rely on in a routine; given with the routine.
enum : uint32_t {
    // Writes every value of its result, the marker where it computes
    // nothing, whatever its arguments: the result needs no marker first.
    kFmlImplWritesAllValues = 0x1,
    // Never writes into its argument buffers: an argument may be a buffer
    // that other nodes read too.
    kFmlImplKeepsArgs = 0x2,
    // Writes into argument 0 as its rules say (FmlWritesArg gives the bit of
    // argument i): a formula variable passed there is passed as the
    // variable's own buffer, so that later reads of the variable see the
    // change. Other arguments get copies.
    kFmlImplWritesArg0 = 0x4,
};
constexpr int kFmlMaxWrittenArgs = 5;
// The trait of a routine that writes into argument i (0 to 4).
constexpr uint32_t FmlWritesArg(int i) {
    return static_cast<uint32_t>(kFmlImplWritesArg0) << i;
}

constexpr int kFmlFuncCount = 427;
constexpr int kFmlLibraryCount = 402;
constexpr int kFmlOperatorCategory = 100;
constexpr int kFmlMaxArgClasses = 14;

// Result and argument classes.
constexpr char kFmlClassAny = 0;
constexpr char kFmlClassNumber = '2';
constexpr char kFmlClassConst = '3';
constexpr char kFmlClassSeries = '6';
constexpr char kFmlClassCode = '7';

// Ids the compiler and the interpreter treat specially.
enum : int32_t {
    kFmlOpQuote = 34,
    kFmlOpPeriodMark = 35,  // "#" in words; the function table gives 35 to ";"
    kFmlOpDollar = 36,
    kFmlOpAnd = 38,
    kFmlOpLParen = 40,
    kFmlOpRParen = 41,
    kFmlOpMul = 42,
    kFmlOpAdd = 43,
    kFmlOpComma = 44,
    kFmlOpSub = 45,
    kFmlOpPoint = 46,
    kFmlOpDiv = 47,
    kFmlOpOutput = 58,
    kFmlOpLess = 60,
    kFmlOpEqual = 61,
    kFmlOpGreater = 62,
    kFmlOpLBracket = 91,
    kFmlOpGreaterEq = 100,
    kFmlOpAssign = 108,
    kFmlOpNotEqual = 110,
    kFmlOpLessEq = 120,
    kFmlOpOr = 124,
    kFmlFuncOpen = 1001,
    kFmlFuncHigh = 1002,
    kFmlFuncLow = 1003,
    kFmlFuncClose = 1004,
    kFmlFuncVol = 1005,
    kFmlFuncAmount = 1006,
    kFmlFuncIfc = 1142,
    kFmlFuncFinance = 1240,
    kFmlFuncDynaInfo = 1243,
};

// Dispatch bytes of the interpreter with a meaning of their own.
enum : int {
    kFmlDispatchOperator = 1,
    kFmlDispatchOrdinary = 3,  // plus the argument count (0 to 5)
    kFmlDispatchStopRun = 10,
    kFmlDispatchLazy = 11,
};

struct tag_FuncEntry {
    int32_t nCategory;     // 1, 2, 4-18 for functions; 100 for operators
    int32_t nSubCategory;  // category + 5; -1 for operators
    uint32_t nDispatch;    // bits 8-15: the interpreter's dispatch byte
    int32_t nId;           // aliases share one id
    char acName[17];       // upper case
    const char* pszShort;  // GBK phrase
    uint8_t nArgs;
    char cResult;
    char acArgClass[kFmlMaxArgClasses];
    FMLFUNCIMPL pfnImpl;  // null until the library routines are installed
    void* pReserved;      // always null
    const char* pszHelp;  // GBK, CR LF line breaks
    int64_t nReserved;    // always 0
    int64_t nTemplate;    // explanation template, 0 for none

    int GetDispatchByte() const { return static_cast<int>((nDispatch >> 8) & 0xFF); }
    bool IsOperator() const { return nCategory == kFmlOperatorCategory; }
};

// Record n in table order, or null outside 0..kFmlFuncCount-1.
const tag_FuncEntry* FmlGetFunction(int n);
// Lookup by full name ignoring ASCII case; operators are skipped unless
// bOperators. The first record of that name in table order, or null.
const tag_FuncEntry* FmlFindFunction(const char* pszName, bool bOperators = false);
// As above for a name given with its length (need not be terminated).
const tag_FuncEntry* FmlFindFunctionN(const char* pszName, int nLen, bool bOperators = false);
// The operator record of a spelling (exact), or null.
const tag_FuncEntry* FmlFindOperator(const char* pszSpelling);
// The first record that carries the id, or null.
const tag_FuncEntry* FmlFindFunctionById(int32_t nId);
// Installs the routine, with its kFmlImpl traits, in every record that
// carries the id; false when no record does.
bool FmlSetFunctionImpl(int32_t nId, FMLFUNCIMPL pfnImpl, uint32_t nTraits = 0);
// The traits installed with the record's routine (0 for none).
uint32_t FmlGetImplTraits(const tag_FuncEntry* pEntry);
