// The statement pass of SuperAnaly: drawing suffixes, classification of the
// words, unnamed outputs, the rewriting of signs and quoted forms, and the
// bracket check, before the statement is parsed.
#include <cstdio>
#include <cstring>

#include "formula/FormulaGroups.h"
#include "formula/FormulaMessages.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/KeywordTables.h"
#include "formula/SuperAnaly.h"
#include "formula/SuperAnalyFrame.h"

namespace {

// Numbers below 100 are never handed out: counting starts here and comes back here after the last
// number.
constexpr int kFirstStepNumber = 100;
constexpr int kLastStepNumber = 99999999;  // "QIMSTEP" and 8 digits fill 15 characters
constexpr int kColorWordChars = 11;        // "COLOR" and six hexadecimal digits
constexpr int kThickFrame = 9;

// The number the next unnamed output will get. It is shared by the whole program and not reset per
// statement, so numbering runs on from one statement to the next.
int g_nStepCounter = kFirstStepNumber;

// Suffixes are looked for before Classify runs, so a suffix word is still unresolved; operators
// already have a kind and are ruled out here.
bool IsSuffixWord(const tag_FmlWord& word) {
    return word.nKind == kFmlWordUnresolved;
}

// "COLOR" replaced by "0X00", then hexadecimal digits only.
bool ParseColorWord(const char* pszWord, int nColorPos, uint32_t* pnColor) {
    // "COLORFF0000" with nColorPos 0 becomes "0X00FF0000" and gives 0xFF0000. Text in front of
    // COLOR is kept, so a word such as "ABCOLOR1234" turns into "AB0X001234" and fails the prefix
    // test below.
    char acHex[24];
    std::snprintf(acHex, sizeof(acHex), "%.*s0X00%s", nColorPos, pszWord, pszWord + nColorPos + 5);
    const char* p = acHex;
    if (p[0] != '0' || (p[1] != 'X' && p[1] != 'x')) return false;
    p += 2;
    if (*p == '\0') return false;
    uint32_t nValue = 0;
    for (; *p != '\0'; ++p) {
        int nDigit;
        if (*p >= '0' && *p <= '9') {
            nDigit = *p - '0';
        } else if (*p >= 'A' && *p <= 'F') {
            nDigit = *p - 'A' + 10;
        } else if (*p >= 'a' && *p <= 'f') {
            nDigit = *p - 'a' + 10;
        } else {
            return false;
        }
        nValue = nValue * 16 + static_cast<uint32_t>(nDigit);
    }
    *pnColor = nValue;
    return true;
}

// The rest of a LINETHICK word: a decimal number 0 to 9.
bool ParseThickness(const char* pszWord, int nPos, int* pnThick) {
    // The nine letters of LINETHICK are cut out and the text on both sides is joined: "LINETHICK3"
    // leaves "3", and a bare "LINETHICK" leaves nothing and is refused.
    char acRest[24];
    std::snprintf(acRest, sizeof(acRest), "%.*s%s", nPos, pszWord, pszWord + nPos + 9);
    if (acRest[0] == '\0') return false;
    int nValue = 0;
    for (const char* p = acRest; *p != '\0'; ++p) {
        if (!FmlIsAsciiDigit(*p)) return false;
        nValue = nValue * 10 + (*p - '0');
        // Tested after each digit, so nValue cannot overflow however many digits follow: "07"
        // gives 7, "10" fails at its second digit.
        if (nValue > 9) return false;
    }
    *pnThick = nValue;
    return true;
}

// A number word: a digit followed by digits and points, or only digits and
// double-byte characters.
bool IsNumberWord(const char* pszText) {
    // "12.5" passes as a decimal; ".5" and "A1" fail both tests. A word of double-byte characters
    // alone also passes, which is why ClassifyName tries every other meaning first.
    size_t nLen = std::strlen(pszText);
    if (nLen == 0) return false;
    bool bDecimal = FmlIsAsciiDigit(pszText[0]);
    bool bDigitsAndGbk = true;
    for (size_t i = 0; i < nLen;) {
        // Stepping by whole characters keeps the second byte of a double-byte character from being
        // judged as a digit or a point.
        int nChar = FmlCharLen(pszText + i, nLen - i);
        if (nChar == 1 && !FmlIsAsciiDigit(pszText[i])) {
            bDigitsAndGbk = false;
            if (pszText[i] != '.') bDecimal = false;
        }
        if (nChar == 2) bDecimal = false;
        i += static_cast<size_t>(nChar);
    }
    return bDecimal || bDigitsAndGbk;
}

// The function a name calls: FINANCE and DYNAINFO stand for their item
// functions.
const tag_FuncEntry* FindCalledFunction(const char* pszText) {
    if (FmlNameEqual(pszText, "FINANCE")) return FmlFindFunction("FINANCE(7)");
    if (FmlNameEqual(pszText, "DYNAINFO")) return FmlFindFunction("DYNAINFO(7)");
    return FmlFindFunction(pszText);
}

}  // namespace

// Returns the current number and moves the counter on. After 99999999 the count restarts at 100,
// so the generated name keeps within its 15 characters.
int FmlTakeStepNumber() {
    int n = g_nStepCounter;
    g_nStepCounter = n >= kLastStepNumber ? kFirstStepNumber : n + 1;
    return n;
}

// Reads the next number without using it up.
int FmlStepCounter() {
    return g_nStepCounter;
}

// The record's code is copied with its field size as the limit into a buffer one byte longer than
// kFmlCodeBytes, and that copy goes into the message. Failf's result is passed on so that callers
// can report and leave in one return.
bool SuperAnaly::FailTooManyOutputs(int nOffset, int nLength) {
    char acCode[kFmlCodeBytes + 1];
    FmlCopyText(acCode, sizeof(acCode), m_pRecord->acCode, sizeof(m_pRecord->acCode));
    return Failf(nOffset, nLength, kFmlMessageBytes, kFmlMsgTooManyOutputs, acCode, kFmlMaxLines);
}

// Closes the gap by moving the later words down, so after a call an index or reference at n or
// above stands for a different word. A range outside the list changes nothing and gives false.
bool SuperAnaly::RemoveWords(int n, int nCount) {
    if (n < 0 || nCount <= 0 || n + nCount > m_nWordCount) return false;
    // With 6 words, n = 2 and nCount = 2, words 4 and 5 move to places 2 and 3. Source and target
    // can overlap, hence memmove.
    std::memmove(&m_aWord[n], &m_aWord[n + nCount],
                 static_cast<size_t>(m_nWordCount - n - nCount) * sizeof(tag_FmlWord));
    m_nWordCount -= nCount;
    return true;
}

// The word passed in must not lie in m_aWord at n or later: the memmove would shift it before it
// is copied. The callers here pass local copies.
bool SuperAnaly::InsertWord(int n, const tag_FmlWord& word) {
    if (m_nWordCount >= kFmlWordSlots) {
        return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgTooManyWords,
                     kFmlMaxWords);
    }
    std::memmove(&m_aWord[n + 1], &m_aWord[n],
                 static_cast<size_t>(m_nWordCount - n) * sizeof(tag_FmlWord));
    m_aWord[n] = word;
    ++m_nWordCount;
    return true;
}

// Appends without looking for an equal name; HandleAssignment does that check beforehand. The
// index handed back becomes the nValue of the name word, and the count moves only on success.
bool SuperAnaly::EnterVariable(const char* pszName, int16_t nKind, int* pnIndex) {
    if (m_nVarCount >= kFmlMaxVarSlots) {
        return Failf(0, 0, kFmlMessageBytes, kFmlMsgTooManyNodes, kFmlMaxVarSlots);
    }
    tag_FmlVariable& var = m_aVar[m_nVarCount];
    FmlCopyText(var.acName, sizeof(var.acName), pszName);
    var.nKind = nKind;
    var.cClass = 0;
    *pnIndex = m_nVarCount++;
    return true;
}

// The order matters. TakeSuffixes needs unresolved words and the line count before this statement
// raises it; Classify finds out whether there is an assignment mark; Rewrite relies on the kinds
// Classify set and on a name standing at word 0.
bool SuperAnaly::CompileStatement() {
    m_bStatementHasMark = false;
    m_nRuns = 0;
    // Taken before Classify enters this statement's own name. With 3 variables so far the new one
    // gets index 3, and ClassifyName searches only 2 down to 0.
    m_nVisibleVars = m_nVarCount;
    if (!TakeSuffixes() || !Classify()) return false;
    // Word 0 exists here: TakeSuffixes leaves at least one word, and HandlePeriod removes words
    // only from place 1 onwards.
    if (!m_bStatementHasMark && !AddUnnamedOutput()) return false;
    if (!Rewrite() || !CheckBrackets()) return false;
    int nNode = -1;
    return ParseRun(0, m_nWordCount, -1, &nNode, nullptr);
}

// True means at least one word is left, which lets TakeSuffixes read m_aWord[m_nWordCount - 1]
// after each call without a test of its own.
bool SuperAnaly::DropTrailingCommas() {
    while (m_nWordCount > 0 && IsOperatorWord(m_nWordCount - 1, kFmlOpComma))
        --m_nWordCount;
    if (m_nWordCount > 0) return true;
    return FailAt(m_nStatementStart, 0, kFmlMsgNeedExpression);
}

bool SuperAnaly::TakeSuffixes() {
    if (m_nLineCount > kFmlMaxLines) {
        return FailTooManyOutputs(0, 0);
    }
    // At 100 outputs the attributes go to scratch; the statement then fails
    // as the 101st output, or is a variable whose attributes are dropped.
    tag_LineInfo* pLine =
        m_nLineCount < kFmlMaxLines ? &m_pRecord->aLine[m_nLineCount] : &m_lineScratch;
    // These values also mean "not set yet". Suffixes are read from the right and a colour is
    // stored only over -1, so of two colours the rightmost wins. A statement that defines a
    // variable does not raise m_nLineCount, so the next statement resets this same line.
    pLine->nLineStyle = 0;
    pLine->nLineColor = -1;
    pLine->nLineThick = 1;
    if (!DropTrailingCommas()) return false;

    bool bCandle = m_pRecord->nSet == kFmlGroupCandle;
    // A round takes at most a colour name, then a line style, then one colour word or thickness
    // word. In "CLOSE,LINETHICK2" followed by a colour name, round one takes the colour, round two
    // the thickness, and round three finds nothing and ends the loop.
    for (int nRound = 0; nRound < 4; ++nRound) {
        bool bChanged = false;
        bool bNamed = false;  // a colour name or a line style was taken
        const tag_FmlWord* pLast = &m_aWord[m_nWordCount - 1];
        int nColor = IsSuffixWord(*pLast) ? FmlFindColorName(pLast->acText) : -1;
        if (nColor >= 0) {
            // A suffix needs something to decorate, so it may not be the whole statement.
            if (m_nWordCount == 1) return FailWord(*pLast, kFmlMsgColorMisplaced);
            --m_nWordCount;
            // In the candle group a colour name is stored as its table index in nLineStyle, and
            // nLineColor stays as it is.
            if (bCandle) {
                if (pLine->nLineStyle == 0) pLine->nLineStyle = g_aFmlColor[nColor].nIndex;
            } else if (pLine->nLineColor == -1) {
                pLine->nLineColor = static_cast<int32_t>(g_anFmlColorRgb[nColor]);
            }
            if (!DropTrailingCommas()) return false;
            bChanged = bNamed = true;
        }
        // Fetched again because a colour name may just have been dropped, which makes an earlier
        // word the last one.
        pLast = &m_aWord[m_nWordCount - 1];
        int nStyle = IsSuffixWord(*pLast) ? FmlFindStyleName(pLast->acText) : -1;
        if (nStyle >= 0) {
            if (m_pRecord->nSet != kFmlGroupIndicator)
                return FailWord(*pLast, kFmlMsgStyleNotDrawing);
            if (m_nWordCount == 1) return FailWord(*pLast, kFmlMsgStyleMisplaced);
            --m_nWordCount;
            if (pLine->nLineStyle == 0) pLine->nLineStyle = g_aFmlStyle[nStyle].nCode;
            if (!DropTrailingCommas()) return false;
            bChanged = bNamed = true;
        }
        pLast = &m_aWord[m_nWordCount - 1];
        const char* pszText = pLast->acText;
        int nLen = static_cast<int>(std::strlen(pszText));
        int nColorPos =
            IsSuffixWord(*pLast) && nLen == kColorWordChars && !FmlNameEqual(pszText, "COLORSTICK")
                ? FmlFindNoCase(pszText, static_cast<size_t>(nLen), "COLOR")
                : -1;
        if (nColorPos >= 0) {
            uint32_t nRgb = 0;
            // An eleven-character word containing COLOR must be a valid colour here. "MYCOLORNAME"
            // as the last word fails the statement instead of staying in the expression.
            if (!ParseColorWord(pszText, nColorPos, &nRgb))
                return FailWord(*pLast, kFmlMsgBadColor);
            if (pLine->nLineColor == -1) pLine->nLineColor = static_cast<int32_t>(nRgb);
            --m_nWordCount;
            if (!DropTrailingCommas()) return false;
            // After a colour name or style the thickness test waits for the next round; bChanged
            // is set then, so that round comes unless this was the fourth.
            bChanged = true;
        } else if (!bNamed && IsSuffixWord(*pLast)) {
            int nThickPos = FmlFindNoCase(pszText, static_cast<size_t>(nLen), "LINETHICK");
            bool bFrame = FmlFindNoCase(pszText, static_cast<size_t>(nLen), "DRAWABOVE") >= 0 ||
                          FmlFindNoCase(pszText, static_cast<size_t>(nLen), "NOFRAME") >= 0;
            if (nThickPos >= 0) {
                int nThick = 0;
                if (!ParseThickness(pszText, nThickPos, &nThick)) {
                    return FailWord(*pLast, kFmlMsgBadThickness);
                }
                if (pLine->nLineThick == 1) pLine->nLineThick = nThick;
            } else if (bFrame) {
                if (pLine->nLineThick == 1) pLine->nLineThick = kThickFrame;
            }
            if (nThickPos >= 0 || bFrame) {
                --m_nWordCount;
                if (!DropTrailingCommas()) return false;
                bChanged = true;
            }
        }
        if (!bChanged) break;
    }
    return true;
}

// Goes left to right, so a name in front of a mark is met first. In "A:CLOSE" ClassifyName leaves
// A unresolved, and the mark at place 1 then has HandleAssignment type it.
bool SuperAnaly::Classify() {
    int i = 0;
    while (i < m_nWordCount) {
        tag_FmlWord& word = m_aWord[i];
        if (word.nKind == kFmlWordOperator) {
            if (word.nValue == kFmlOpAssign || word.nValue == kFmlOpOutput) {
                if (!HandleAssignment(i)) return false;
            } else if (word.nValue == kFmlOpPeriodMark) {
                if (!HandlePeriod(i)) return false;
                continue;  // the mark and the period name are gone
            }
        } else if (word.nKind == kFmlWordUnresolved) {
            if (!ClassifyName(i)) return false;
        }
        ++i;
    }
    return true;
}

// The checks run before anything is entered, so a refused name leaves the variable table and the
// output lines as they were.
bool SuperAnaly::HandleAssignment(int n) {
    const tag_FmlWord& mark = m_aWord[n];
    bool bOutput = mark.nValue == kFmlOpOutput;
    m_bStatementHasMark = true;
    if (n == 0) return FailAt(mark.nOffset, mark.nLength, "");
    tag_FmlWord& name = m_aWord[n - 1];
    // Searches every variable entered, outputs included, and comes before the position check: the
    // second mark in "A:1+A:2" reports A as defined twice, not the mark as misplaced.
    for (int v = 0; v < m_nVarCount; ++v) {
        if (FmlNameEqual(m_aVar[v].acName, name.acText, sizeof(m_aVar[v].acName))) {
            return FailWord(name, bOutput ? kFmlMsgOutputTwice : kFmlMsgVariableTwice);
        }
    }
    // Only the word at place 0 can be named, so a statement holds one mark, directly after its
    // first word.
    if (n != 1 || name.nKind == kFmlWordOperator) return FailWord(name, kFmlMsgMarkPosition);
    if (FindCalledFunction(name.acText) != nullptr) {
        return FailWord(name, bOutput ? kFmlMsgOutputIsFunction : kFmlMsgVariableIsFunction);
    }
    if (bOutput && m_pRecord->nSet == kFmlGroupExpert) {
        int nExpert = FmlFindExpertName(name.acText);
        if (nExpert < 0) return FailWord(name, kFmlMsgExpertName);
        name.nExpert = static_cast<uint8_t>(g_aFmlExpert[nExpert].nCode);
    }
    if (FmlIsAsciiDigit(name.acText[0])) return FailWord(name, kFmlMsgVariableDigit);
    // TakeSuffixes lets a full line table through for the sake of variables, so an output has to
    // be stopped here before aLine is written at m_nLineCount.
    if (bOutput && m_nLineCount >= kFmlMaxLines) {
        return FailTooManyOutputs(name.nOffset, name.nLength);
    }
    int nIndex = 0;
    int16_t nKind = bOutput ? kFmlWordOutputName : kFmlWordVariableName;
    if (!EnterVariable(name.acText, nKind, &nIndex)) return false;
    name.nKind = nKind;
    name.nValue = nIndex;
    name.cClass = 0;
    if (bOutput) {
        // This is the line TakeSuffixes filled with the attributes, so the count may go up only
        // after the name is stored.
        FmlCopyText(m_pRecord->aLine[m_nLineCount].acName, kFmlNameBytes, name.acText);
        ++m_nLineCount;
    }
    return true;
}

// With a name at 0, the mark at 1 and a period name at 2, the period code goes to word 0 and words
// 1 and 2 disappear. The period name is still unresolved because Classify has not reached it.
bool SuperAnaly::HandlePeriod(int n) {
    const tag_FmlWord& mark = m_aWord[n];
    if (n == 0) return FailAt(mark.nOffset, mark.nLength, kFmlMsgPeriodFirst);
    const tag_FmlWord* pName = WordAt(n + 1);
    int nPeriod = pName != nullptr && pName->nKind == kFmlWordUnresolved
                      ? FmlFindPeriodName(pName->acText)
                      : -1;
    if (nPeriod < 0) {
        const tag_FmlWord& at = pName != nullptr ? *pName : mark;
        return FailAt(at.nOffset, at.nLength, "");
    }
    m_aWord[n - 1].nPeriod = g_aFmlPeriod[nPeriod].nCode;
    return RemoveWords(n, 2);
}

// The first match wins: function, variable, parameter, indicator formula, number. A word that
// matches none stays unresolved and still returns true.
bool SuperAnaly::ClassifyName(int n) {
    tag_FmlWord& word = m_aWord[n];
    const char* pszText = word.acText;
    if (IsOperatorWord(n + 1, kFmlOpOutput) || IsOperatorWord(n + 1, kFmlOpAssign)) {
        return true;  // the assignment mark types it
    }
    const tag_FuncEntry* pFunc = FindCalledFunction(pszText);
    if (pFunc != nullptr) {
        word.nKind = kFmlWordFunction;
        word.nValue = pFunc->nId;
        return true;
    }
    // A variable is visible from the statement after the one defining it.
    if (!IsOperatorWord(n - 1, kFmlOpQuote) && !IsOperatorWord(n + 1, kFmlOpLParen)) {
        for (int v = m_nVisibleVars - 1; v >= 0; --v) {
            if (FmlNameEqual(m_aVar[v].acName, pszText, sizeof(m_aVar[v].acName))) {
                word.nKind = kFmlWordVariable;
                word.nValue = v;
                word.cClass = m_aVar[v].cClass;
                return true;
            }
        }
    }
    // The count comes from the record, so it is capped before it is used to index aPara.
    int nParams = m_pRecord->nParaNum < kFmlMaxParams ? m_pRecord->nParaNum : kFmlMaxParams;
    for (int k = 0; k < nParams; ++k) {
        if (FmlNameEqual(m_pRecord->aPara[k].acParaName, pszText, kFmlNameBytes)) {
            word.nKind = kFmlWordParameter;
            word.nValue = k;
            word.cClass = kFmlClassConst;
            return true;
        }
    }
    int nFormula = FmlFindFormulaNoCase(kFmlGroupIndicator, pszText);
    if (nFormula >= 0) {
        // The check sees the word before its kind changes, and a refusal ends the classification.
        if (!CheckWordReference(kFmlGroupIndicator, nFormula, word)) return false;
        word.nKind = kFmlWordRefGroup0;
        word.nValue = kFmlRefBase + nFormula;
        return true;
    }
    if (IsNumberWord(pszText)) {
        word.nKind = kFmlWordNumber;
        word.nValue = kFmlNumberValue;
        word.cClass = kFmlClassNumber;
    }
    return true;  // anything else fails when it is emitted
}

// Puts a generated name and an output mark in front: "CLOSE+1" becomes "QIMSTEP100 : CLOSE + 1"
// when the counter stands at 100. Later steps then see the same shape as in a named output.
bool SuperAnaly::AddUnnamedOutput() {
    const tag_FmlWord& first = m_aWord[0];
    if (m_pRecord->nSet == kFmlGroupExpert) {
        return FailAt(first.nOffset, first.nLength, kFmlMsgExpertUnnamed);
    }
    if (m_nLineCount >= kFmlMaxLines) {
        return FailTooManyOutputs(first.nOffset, first.nLength);
    }
    tag_FmlWord name = {};
    name.nPeriod = kFmlNoPeriod;
    name.nKind = kFmlWordOutputName;
    name.nOffset = first.nOffset;
    name.nStatementStart = m_nStatementStart;
    // Drawn after the group and line checks, so a statement refused by them uses up no number.
    std::snprintf(name.acText, sizeof(name.acText), "QIMSTEP%d", FmlTakeStepNumber());
    int nIndex = 0;
    if (!EnterVariable(name.acText, kFmlWordOutputName, &nIndex)) return false;
    name.nValue = nIndex;
    ++m_nLineCount;  // its output line keeps an empty name

    tag_FmlWord mark = {};
    mark.nPeriod = kFmlNoPeriod;
    mark.nKind = kFmlWordOperator;
    mark.nValue = kFmlOpOutput;
    // Has to be read before the insertions: "first" refers to place 0, which holds the generated
    // name once InsertWord has run.
    mark.nOffset = first.nOffset;
    mark.nStatementStart = m_nStatementStart;
    FmlCopyText(mark.acText, sizeof(mark.acText), ":");
    return InsertWord(0, name) && InsertWord(1, mark);
}

// Starts at 1 because the tests look at the word before, and place 0 holds the statement's name.
// Steps that remove words without raising i look at the same place again, which now holds a later
// word.
bool SuperAnaly::Rewrite() {
    int i = 1;
    while (i < m_nWordCount) {
        tag_FmlWord& word = m_aWord[i];
        const tag_FmlWord& prev = m_aWord[i - 1];
        bool bUnary = prev.nKind == kFmlWordOperator && FmlIsUnaryPosition(prev.nValue);
        bool bOperator = word.nKind == kFmlWordOperator;
        if (bOperator && word.nValue == kFmlOpSub && bUnary) {
            tag_FmlWord* pNext = i + 1 < m_nWordCount ? &m_aWord[i + 1] : nullptr;
            if (pNext != nullptr && pNext->nKind == kFmlWordNumber) {
                // Number words hold at most 15 characters, so the sign fits.
                char acMerged[sizeof(pNext->acText) + 1];
                std::snprintf(acMerged, sizeof(acMerged), "-%s", pNext->acText);
                FmlCopyText(pNext->acText, sizeof(pNext->acText), acMerged);
                // Uses the number's old offset, so it must come before the next line. For "- 5"
                // with the sign at 4 and the digit at 6, the length becomes 6 + 1 - 4 = 3.
                pNext->nLength = pNext->nOffset + pNext->nLength - word.nOffset;
                pNext->nOffset = word.nOffset;
                // The merged number moves down to place i, and the increment steps past it.
                RemoveWords(i, 1);
                ++i;
            } else {
                // "-CLOSE" becomes "-1 * CLOSE". The copy is made before the sign word is
                // overwritten, so it keeps the sign's kind and offset, and bSign marks it as a
                // product that came from a sign.
                tag_FmlWord times = word;
                times.nValue = kFmlOpMul;
                times.bSign = true;
                FmlCopyText(times.acText, sizeof(times.acText), "*");
                word.nKind = kFmlWordNumber;
                word.nValue = kFmlNumberValue;
                word.cClass = kFmlClassNumber;
                FmlCopyText(word.acText, sizeof(word.acText), "-1");
                if (!InsertWord(i + 1, times)) return false;
                i += 2;
            }
            continue;
        }
        // A sign plus has no effect and is dropped. i stays, so in "+-5" the minus is judged next
        // against the same word before it.
        if (bOperator && word.nValue == kFmlOpAdd && bUnary) {
            RemoveWords(i, 1);
            continue;
        }
        // The range test relies on the reference kinds being numbered without a gap from
        // kFmlWordRefGroup4 to kFmlWordRefGroup2.
        bool bRef = word.nKind >= kFmlWordRefGroup4 && word.nKind <= kFmlWordRefGroup2;
        if (bRef && IsOperatorWord(i - 1, kFmlOpQuote) && IsOperatorWord(i + 1, kFmlOpQuote)) {
            // The closing quote goes first; removing the opening one first would shift the closing
            // quote down to place i.
            RemoveWords(i + 1, 1);
            RemoveWords(i - 1, 1);
            continue;
        }
        // Matches quote, word, dollar, word, quote. The first word becomes a code whatever
        // Classify made of it, and the dollar and the word after it stay.
        if (!bOperator && IsOperatorWord(i - 1, kFmlOpQuote) &&
            IsOperatorWord(i + 1, kFmlOpDollar) && IsOperatorWord(i + 3, kFmlOpQuote)) {
            word.nKind = kFmlWordCode;
            word.nValue = kFmlCodeValue;
            word.cClass = kFmlClassCode;
            RemoveWords(i + 3, 1);
            RemoveWords(i - 1, 1);
            continue;
        }
        ++i;
    }
    return true;
}

// Counting alone would accept ")(", so a depth below zero fails at once, at that bracket.
bool SuperAnaly::CheckBrackets() {
    int nDepth = 0;
    int nLastOpen = -1;
    for (int i = 0; i < m_nWordCount; ++i) {
        if (IsOperatorWord(i, kFmlOpLParen)) {
            ++nDepth;
            nLastOpen = i;
        } else if (IsOperatorWord(i, kFmlOpRParen) && --nDepth < 0) {
            return FailAt(m_aWord[i].nOffset, m_aWord[i].nLength, "");
        }
    }
    if (nDepth == 0) return true;
    // A positive depth means an opening bracket was seen, so nLastOpen is a valid index. The last
    // one in the statement is marked: in "((A)" that is the second.
    return FailAt(m_aWord[nLastOpen].nOffset, m_aWord[nLastOpen].nLength, "");
}
