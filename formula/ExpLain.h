// CExpLain, the formula explainer of the formula editor: a plain-language
// (GBK) reading of a formula text, one line per statement. Words are
// classified by a word lookup (library function, formula, period, colour,
// name of the text, drawing word) and replaced by their descriptions; calls of
// functions with an explanation template are worded by it, their arguments
// explained recursively. Every buffer is bounded: long texts are cut, never
// written past. One explainer belongs to one engine interface; single-threaded.
#pragma once

#include <cstdint>

constexpr int kFmlExplainWorkSize = 16000;
constexpr int kFmlExplainNames = 300;
constexpr int kFmlExplainNameBytes = 16;
constexpr int kFmlExplainMaxArgs = 9;      // arguments after the ninth are not worded
constexpr int kFmlExplainArgChars = 159;   // a longer argument is cut
constexpr int kFmlExplainMaxDepth = 32;    // deeper arguments are copied as they stand
constexpr int kFmlExplainArgBytes = 1600;  // an explained argument

// Word classes of the lookup, with the base of their values.
enum : int16_t {
    kFmlWordClassFunction = 1,   // 0 + index in the function table
    kFmlWordClassFormula = 2,    // 10000 + index in group 0
    kFmlWordClassSelect = 3,     // 20000, group 1 (and EXPLORER)
    kFmlWordClassExpert = 4,     // 30000, group 2 (and SYSTEM)
    kFmlWordClassCandle = 5,     // 40000, group 3
    kFmlWordClassUserFunc = 6,   // 50000, group 4
    kFmlWordClassPeriod = 8,     // 80000 + index of the period name
    kFmlWordClassColor = 9,      // 85000 + index of the colour name
    kFmlWordClassFinance = 10,   // 90000
    kFmlWordClassDynaInfo = 11,  // 100000
    kFmlWordClassOther = 12,     // 1000000: a name of the text, a drawing word, unknown
};

class CExpLain {
public:
    // nWorkSize: the longest text (in bytes, comments removed) plus one that
    // can be explained; the result buffers hold ten times as much.
    explicit CExpLain(int nWorkSize = kFmlExplainWorkSize);
    ~CExpLain();
    CExpLain(const CExpLain&) = delete;
    CExpLain& operator=(const CExpLain&) = delete;

    // The explanation, statements cut at ";" and each worded on a line ending
    // in CR LF; owned by the explainer until the next call. Null for a null
    // text, a text that reaches the working size once comments are removed,
    // or when the buffers could not be had.
    const char* Explain(const char* pszText);

    // Classifies a word (at most 15 bytes count) and, when pszDesc is given,
    // writes its description into it (the word itself when it has none).
    // bPeriod: the word followed a "#". Returns the class base plus index and
    // sets the last kind to the class.
    int LookupWord(const char* pszWord, char* pszDesc, int nDescSize, bool bPeriod);
    // The formula of group g with that code name: value base + index, class
    // g + 2; otherwise class 12.
    int LookupFormula(int nGroup, const char* pszWord);
    int16_t GetLastKind() const { return m_nLastKind; }
    int GetNameCount() const { return m_nNames; }

private:
    struct Sink;
    struct Level;

    void ExplainStatement(const char* pText, int nLen, Sink& out, int nDepth);
    int HandleName(const char* pText, int nLen, int nPos, const char* pszWord, Sink& out);
    int HandleWord(const char* pText, int nLen, int nPos, const char* pszWord, bool bPeriod,
                   Sink& out, int nDepth);
    int HandleCall(const char* pText, int nLen, int nOpen, int nFunc, Sink& out, int nDepth);
    int HandleComparison(const char* pText, int nLen, int nPos, int nFunc, Sink& out);
    int HandleOutputLine(const char* pText, int nLen, int nPos, int nGroup, int nIndex, Sink& out);
    bool IsName(const char* pszWord) const;
    void AddName(const char* pszWord);
    Level* GetLevel(int nDepth);

    char* m_pszResult = nullptr;  // owned, 10 x working size
    int m_nWorkSize;
    int16_t m_nLastKind = 0;
    char* m_pszStmtResult = nullptr;  // owned, 10 x working size
    char* m_pszStmtWork = nullptr;    // owned, working size + 1
    char m_aacNames[kFmlExplainNames][kFmlExplainNameBytes] = {};
    int m_nNames = 0;
    Level* m_apLevels[kFmlExplainMaxDepth] = {};  // per-depth work areas, made on demand
};
