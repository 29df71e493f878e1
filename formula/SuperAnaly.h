// SuperAnaly, the formula compiler: turns the text of one formula record into
// a postfix program of nodes, records the formula's output lines with their
// drawing attributes, and reports the first error with a message and the
// position and length of the offending word. Every limit of the language is a
// fixed array inside the instance (about 1.4 MB, so instances live on the
// heap); exceeding one is a compile error, never a write past the array.
// Single-threaded: one thread compiles at a time.
#pragma once

#include <cstdint>

#include "formula/FmlString.h"
#include "formula/FormulaTypes.h"
#include "formula/TextPasses.h"

constexpr int kFmlMaxWords = 800;                // words of one statement
constexpr int kFmlWordSlots = kFmlMaxWords + 2;  // the statement pass may insert two
constexpr int kFmlMaxWordChars = 15;
constexpr int kFmlMaxStatementChars = 1300;
constexpr int kFmlMaxNodes = 15000;
constexpr int kFmlMaxVarSlots = 15000;
constexpr int kFmlMaxCallArgs = 16;
constexpr int kFmlMaxParserRuns = 40;
constexpr int kFmlMaxGroupsPerRun = 100;
constexpr int kFmlMaxOpsPerLevel = 30;
// Precedence levels: ":" ":=", ",", AND OR, "=" "!=", the ordered
// comparisons, "+" "-", "*" "/", a sign, "$".
constexpr int kFmlOperatorLevels = 9;
constexpr int kFmlMaxTreeDepth = 200;
constexpr int kFmlDescBytes = 256;
constexpr int kFmlMessageBytes = 1024;
constexpr int kFmlShortMessageBytes = 800;
constexpr int kFmlNumberValue = 700;  // value of number words
constexpr int kFmlCodeValue = 701;    // value of security-code words

// Kinds of words (the lexer writes 0, 1, 3, 6, 7 and 8).
enum : int16_t {
    kFmlWordUnresolved = 0,
    kFmlWordOperator = 1,
    kFmlWordVariableName = 2,
    kFmlWordNumber = 3,
    kFmlWordFunction = 4,
    kFmlWordRefGroup4 = 5,
    kFmlWordRefGroup0 = 6,
    kFmlWordRefGroup1 = 7,
    kFmlWordRefGroup2 = 8,
    kFmlWordCode = 11,
    kFmlWordOutputName = 12,
    kFmlWordParameter = 13,
    kFmlWordVariable = 14,
};

// One word of the current statement. Offsets and lengths count bytes of the
// text being compiled (after the text-literal pass).
struct tag_FmlWord {
    int16_t nKind;
    char cClass;
    int32_t nValue;
    uint8_t nPeriod;   // kFmlNoPeriod when none
    uint8_t nOutLine;  // output line of a NAME.LINE reference
    uint8_t nExpert;   // expert output code 0-3
    bool bSign;        // the "*" of a sign: binds to its own operand only
    int32_t nStatementStart;
    int32_t nOffset;
    int32_t nLength;
    char acText[18];
};

struct tag_FmlVariable {
    char acName[16];
    int16_t nKind;  // kFmlWordVariableName or kFmlWordOutputName
    char cClass;
};

class SuperAnaly {
public:
    SuperAnaly();
    virtual ~SuperAnaly();
    SuperAnaly(const SuperAnaly&) = delete;
    SuperAnaly& operator=(const SuperAnaly&) = delete;

    // Compiles the record's text into its program, output lines and
    // output-line count, and sets or clears its compile-failed bit. A null
    // record returns false and changes nothing.
    bool Compile(tag_INDEXINFO* pRecord);

    // The error state of the last compile (0 after a success).
    int GetErrorFlag() const { return m_nError; }
    int GetErrorPos() const { return m_nErrorPos; }
    int GetErrorLen() const { return m_nErrorLen; }
    const char* GetDescription() const { return m_acDescription; }
    const char* GetStatement() const { return m_acStatement; }
    const char* GetMessage() const { return m_acMessage; }

    // The counter behind the names of unnamed outputs ("QIMSTEP%d"), shared
    // by every instance; starts at 100.
    static int GetStepCounter();

private:
    // One parser run's scratch state; runs nest up to kFmlMaxParserRuns deep.
    struct RunFrame;
    struct ArgList {
        int nCount;
        int16_t anNode[kFmlMaxCallArgs];
    };

    void Reset();
    bool CompileText();
    bool CheckNames();
    bool Finish();

    // Failure reporting; each returns false.
    bool Fail(const char* pszMessage);
    bool FailAt(int nOffset, int nLength, const char* pszMessage);
    bool FailWord(const tag_FmlWord& word, const char* pszFormat);
    bool Failf(int nOffset, int nLength, int nLimit, const char* pszFormat, ...)
        __attribute__((format(printf, 5, 6)));

    // Lexer.
    bool Lex();
    int MatchSpelling(int nPos) const;
    bool AppendToWord(const char* p, int nBytes);
    bool CheckWordCapacity(int nOffset);
    bool StoreWord();
    bool StoreOperator(int nSpelling, int nPos);
    bool FinishQuotedRef();
    bool HandlePoint();
    bool HandleQuote();
    bool EndStatement(int nEnd);
    bool ResolveOutputLine(tag_FmlWord& word);
    bool CheckWordReference(int nGroup, int nIndex, const tag_FmlWord& word);
    void ClearWordSlot(int n);

    // Statement pass.
    bool CompileStatement();
    bool TakeSuffixes();
    bool DropTrailingCommas();
    bool Classify();
    bool HandleAssignment(int n);
    bool HandlePeriod(int n);
    bool ClassifyName(int n);
    bool AddUnnamedOutput();
    bool Rewrite();
    bool CheckBrackets();
    bool RemoveWords(int n, int nCount);
    bool InsertWord(int n, const tag_FmlWord& word);
    bool EnterVariable(const char* pszName, int16_t nKind, int* pnIndex);
    bool FailTooManyOutputs(int nOffset, int nLength);

    // Parser and emission.
    bool ParseRun(int nBegin, int nEnd, int nCallWord, int* pnNode, ArgList* pArgs);
    bool CloseGroup(RunFrame& frame, int nOpen, int nClose, int nName, int nMarker);
    bool EmitTree(RunFrame& frame, int nTree, int nCallWord, ArgList* pArgs, int* pnNode,
                  bool* pbList);
    bool EmitSlot(const RunFrame& frame, int nSlot, int* pnNode);
    bool EmitOperand(int nWord, int* pnNode);
    bool EmitOperator(int nWord, int nLeft, int nRight, int* pnNode);
    bool EmitCall(int nNameWord, const ArgList& args, int nMarker, int* pnNode);
    bool CheckArgCount(const tag_FmlWord& name, int nArgs);
    bool FailTooManyArgs(int nCallWord);
    // A cleared node; a call node may be the 15000th, other nodes not.
    bool NewNode(bool bCall, int nWord, int* pnNode);

    const tag_FmlWord* WordAt(int n) const {
        return n >= 0 && n < m_nWordCount ? &m_aWord[n] : nullptr;
    }
    bool IsOperatorWord(int n, int32_t nId) const;
    const tag_INDEXINFO* ReferencedRecord(const tag_FmlWord& word) const;
    const char* WordText(const tag_FmlWord& word, char* pBuffer, int nSize) const;

    int32_t m_nError = 0;
    int32_t m_nErrorPos = 0;
    int32_t m_nErrorLen = 0;

    tag_FmlWord m_aWord[kFmlWordSlots];
    tag_FormulaNode m_aNode[kFmlMaxNodes];
    tag_FmlVariable m_aVar[kFmlMaxVarSlots];
    int m_nWordCount = 0;
    int m_nNodeCount = 0;
    int m_nVarCount = 0;
    int m_nVisibleVars = 0;              // variables defined by earlier statements
    tag_INDEXINFO* m_pRecord = nullptr;  // the record being compiled, not owned
    uint32_t m_nOwnKey = 0;

    char m_acDescription[kFmlDescBytes];
    char m_acStatement[kFmlMaxStatementChars + 1];
    char m_acMessage[kFmlMessageBytes];
    int m_nRuns = 0;

    // Per-compile state.
    int m_nLineCount = 0;  // output lines entered so far
    bool m_bStatementHasMark = false;
    tag_LineInfo m_lineScratch;     // suffixes of a statement beyond 100 outputs
    RunFrame* m_pFrames = nullptr;  // kFmlMaxParserRuns + 1 frames, owned

    // Lexer state. Word offsets count bytes of m_strText, the text after the
    // text-literal pass; errors are reported in the text as written.
    CFmlString m_strText;
    CFmlSourceMap m_sourceMap;
    const char* m_pszText = nullptr;
    int m_nTextLen = 0;
    int m_nPos = 0;
    int m_nStatementStart = 0;
    char m_acWordBuf[kFmlMaxWordChars + 1];
    int m_nWordLen = 0;
    int m_nWordStart = 0;
    int m_nOpenQuote = -1;
    bool m_bInComment = false;
    bool m_bLinePending = false;  // the slot is a reference waiting for its line name
    bool m_bQuotedRef = false;    // the slot holds a reference made of a quoted name
    int m_nRefStart = 0;          // offset where the pending reference began
};

// The process-wide compiler: the engine interface reads the last compile
// error from it, and the interpreter compiles a formula without a program
// with it. Made on first use; null when memory runs out.
SuperAnaly* FmlSharedCompiler();
// Destroys the process-wide compiler (the engine's shutdown).
void FmlFreeSharedCompiler();
