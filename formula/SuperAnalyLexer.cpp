// The lexer of SuperAnaly: cuts the formula text into statements and each
// statement into words, resolves NAME.LINE and quoted references as it goes,
// and hands every finished statement to the statement pass.
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "formula/FormulaGroups.h"
#include "formula/FormulaMessages.h"
#include "formula/FormulaRefs.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/KeywordTables.h"
#include "formula/SuperAnaly.h"

namespace {

// These two are positions in g_apszFmlSpelling, compared with the index MatchSpelling returns.
// Reordering that table means changing them too.
constexpr int kSpellSemicolon = 15;
constexpr int kSpellPeriodMark = 14;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The operator spellings prepared for the lexer: each one's length, its word
// text and operator id, and per first character the spellings that begin
// with it, in table order.
struct SpellingIndex {
    int anLen[kFmlSpellingCount];
    const char* apszText[kFmlSpellingCount];
    int32_t anId[kFmlSpellingCount];
    // The fourth place stays -1, since the constructor fills and MatchSpelling reads just the
    // first three.
    int8_t aanByFirst[256][4];  // at most three spellings share a first character

    SpellingIndex() {
        // Filling each byte with -1 makes every int8_t entry -1, which marks the end of a list.
        std::memset(aanByFirst, -1, sizeof(aanByFirst));
        for (int i = 0; i < kFmlSpellingCount; ++i) {
            const char* pszSpell = g_apszFmlSpelling[i];
            anLen[i] = static_cast<int>(std::strlen(pszSpell));
            apszText[i] = pszSpell;
            // The symbol forms get the word text of their twins, so the lookup below gives both
            // the same operator id. anLen keeps the length as typed: "&&" has length 2 although
            // its text "AND" has 3 characters.
            if (std::strcmp(pszSpell, "&&") == 0) apszText[i] = "AND";
            if (std::strcmp(pszSpell, "||") == 0) apszText[i] = "OR";
            if (std::strcmp(pszSpell, "==") == 0) apszText[i] = "=";
            const tag_FuncEntry* pEntry = FmlFindOperator(apszText[i]);
            // The period mark gets its id directly. Any other spelling that the operator table
            // does not know gets id 0.
            anId[i] = i == kSpellPeriodMark ? kFmlOpPeriodMark : (pEntry ? pEntry->nId : 0);
            // A letter is listed under both its cases, so "and" is found as well as "AND". For a
            // symbol both characters are equal; the second pass then stops at the entry it made
            // before and adds no duplicate.
            for (unsigned char c : {static_cast<unsigned char>(pszSpell[0]),
                                    static_cast<unsigned char>(std::tolower(pszSpell[0]))}) {
                int8_t* pList = aanByFirst[c];
                int k = 0;
                while (k < 3 && pList[k] >= 0 && pList[k] != i)
                    ++k;
                if (k < 3) pList[k] = static_cast<int8_t>(i);
            }
        }
    }
};

// Built on the first call and shared by every lexer run afterwards; nothing changes it once
// constructed.
const SpellingIndex& Spellings() {
    static const SpellingIndex s_index;
    return s_index;
}

// An unresolved word counts as a possible indicator name, which is how NAME.LINE without a prefix
// finds its group. Reference group 4 is not mapped here; ReferencedRecord handles that one itself.
// The result is -1 for a kind that names no formula.
int GroupOfWordKind(int16_t nKind) {
    switch (nKind) {
        case kFmlWordUnresolved:
        case kFmlWordRefGroup0:
            return kFmlGroupIndicator;
        case kFmlWordRefGroup1:
            return kFmlGroupSelect;
        case kFmlWordRefGroup2:
            return kFmlGroupExpert;
        default:
            return -1;
    }
}

}  // namespace

// nPeriod is set apart from the zero fill so that a new word starts with "no period". An index out
// of range is ignored.
void SuperAnaly::ClearWordSlot(int n) {
    if (n < 0 || n >= kFmlWordSlots) return;
    std::memset(&m_aWord[n], 0, sizeof(m_aWord[n]));
    m_aWord[n].nPeriod = kFmlNoPeriod;
}

bool SuperAnaly::IsOperatorWord(int n, int32_t nId) const {
    const tag_FmlWord* pWord = WordAt(n);
    return pWord != nullptr && pWord->nKind == kFmlWordOperator && pWord->nValue == nId;
}

// Gives the formula a reference word stands for, or null if the word is no reference. Unresolved
// words are shut out explicitly: GroupOfWordKind gives them a group, but their nValue holds no
// formula index.
const tag_INDEXINFO* SuperAnaly::ReferencedRecord(const tag_FmlWord& word) const {
    int nGroup = word.nKind == kFmlWordRefGroup4 ? kFmlGroupFunction : GroupOfWordKind(word.nKind);
    if (nGroup < 0 || word.nKind == kFmlWordUnresolved) return nullptr;
    return FmlGetFormula(nGroup, word.nValue - kFmlRefBase);
}

// Returns the table index of the spelling that starts at nPos, or -1. Candidates are tried in
// table order and the first that fits wins. The text is folded to upper case but the table is not,
// so its letters have to be upper case.
int SuperAnaly::MatchSpelling(int nPos) const {
    const char* s = m_pszText;
    int n = m_nTextLen;
    const SpellingIndex& index = Spellings();
    const int8_t* pCandidates = index.aanByFirst[static_cast<unsigned char>(s[nPos])];
    for (int k = 0; k < 3 && pCandidates[k] >= 0; ++k) {
        int i = pCandidates[k];
        const char* pszSpell = g_apszFmlSpelling[i];
        int nLen = index.anLen[i];
        // A spelling that would run past the end of the text cannot match, and the comparison
        // below must not read there.
        if (nPos + nLen > n) continue;
        bool bSame = true;
        for (int j = 1; j < nLen && bSame; ++j)
            bSame = FmlAsciiUpper(s[nPos + j]) == pszSpell[j];
        if (!bSame) continue;
        if (i == kFmlSpellAnd || i == kFmlSpellOr) {
            // Only as a word of its own, and never at the very start.
            if (nPos == 0 || FmlIsAsciiAlnum(s[nPos - 1])) continue;
            // With the test before it, this keeps "BAND" and "ANDY" whole, while "A AND B" still
            // yields the operator.
            if (nPos + nLen < n && FmlIsAsciiAlnum(s[nPos + nLen])) continue;
        }
        // At ">=" the single ">" gives way here, so the longer spelling is found whichever of the
        // two comes first in the table. The same holds for ":=", "==", "<=" and "<>".
        if (nLen == 1) {
            // Leave the two-character spellings to be found.
            char cNext = nPos + 1 < n ? s[nPos + 1] : '\0';
            char c = pszSpell[0];
            if ((c == ':' || c == '=' || c == '>') && cNext == '=') continue;
            if (c == '<' && (cNext == '=' || cNext == '>')) continue;
        }
        return i;
    }
    return -1;
}

// Adds one whole character to the word being read. The word's start is taken from m_nPos, so
// callers append first and advance m_nPos afterwards. Exactly kFmlMaxWordChars bytes fit, and the
// buffer needs one more for the terminator written below.
bool SuperAnaly::AppendToWord(const char* p, int nBytes) {
    if (m_nWordLen == 0) m_nWordStart = m_nPos;
    if (m_nWordLen + nBytes > kFmlMaxWordChars) {
        return Failf(m_nWordStart, m_nWordLen + nBytes, kFmlMessageBytes, kFmlMsgWordTooLong,
                     kFmlMaxWordChars + 1);
    }
    std::memcpy(m_acWordBuf + m_nWordLen, p, static_cast<size_t>(nBytes));
    m_nWordLen += nBytes;
    m_acWordBuf[m_nWordLen] = '\0';
    return true;
}

// Keeps one slot free: after a word is stored, m_nWordCount is at most kFmlMaxWords - 1, and that
// slot is cleared as the next current one. Every way of adding a word has to pass here first.
bool SuperAnaly::CheckWordCapacity(int nOffset) {
    if (m_nWordCount < kFmlMaxWords - 1) return true;
    return Failf(nOffset, 0, kFmlMessageBytes, kFmlMsgTooManyWords, kFmlMaxWords);
}

// Completes the current slot, m_aWord[m_nWordCount], from the buffer and moves on to the next.
// HandlePoint may already have set the slot's kind and value, as for a number or a reference, so
// the slot is not cleared before it is filled.
bool SuperAnaly::StoreWord() {
    if (!CheckWordCapacity(m_bLinePending ? m_nRefStart : m_nWordStart)) return false;
    tag_FmlWord& word = m_aWord[m_nWordCount];
    // With a line pending, the slot already holds the formula and the buffer holds the name of one
    // of its outputs. Both become a single word.
    if (m_bLinePending) {
        if (!ResolveOutputLine(word)) return false;
        m_bLinePending = false;
    } else {
        if (word.nKind == kFmlWordRefGroup1 || word.nKind == kFmlWordRefGroup2) {
            // A prefix whose formula was never named: an unknown word made of
            // the whole span, so that the name after the prefix is not taken
            // for an indicator formula.
            word.nKind = kFmlWordUnresolved;
            // The span runs from the prefix to the current position, so the copied text contains
            // the prefix and its point, which the buffer has lost.
            word.nOffset = m_nRefStart;
            word.nLength = m_nPos - m_nRefStart;
            FmlCopyText(word.acText, sizeof(word.acText), m_pszText + word.nOffset,
                        static_cast<size_t>(word.nLength));
        } else {
            word.nOffset = m_nWordStart;
            word.nLength = m_nWordLen;
            FmlCopyText(word.acText, sizeof(word.acText), m_acWordBuf);
        }
    }
    word.nStatementStart = m_nStatementStart;
    ++m_nWordCount;
    // The next slot has to be blank at once, because HandlePoint reads its kind and value before
    // that word is stored.
    ClearWordSlot(m_nWordCount);
    m_nWordLen = 0;
    m_acWordBuf[0] = '\0';
    return true;
}

// Stores an operator as a word of its own. The slot is cleared first because an abandoned
// reference or prefix may have left its kind there. nLength is the length in the source, not that
// of acText.
bool SuperAnaly::StoreOperator(int nSpelling, int nPos) {
    if (!CheckWordCapacity(nPos)) return false;
    const SpellingIndex& index = Spellings();
    tag_FmlWord& word = m_aWord[m_nWordCount];
    ClearWordSlot(m_nWordCount);
    word.nKind = kFmlWordOperator;
    word.nValue = index.anId[nSpelling];
    FmlCopyText(word.acText, sizeof(word.acText), index.apszText[nSpelling]);
    word.nOffset = nPos;
    word.nLength = index.anLen[nSpelling];
    word.nStatementStart = m_nStatementStart;
    ++m_nWordCount;
    ClearWordSlot(m_nWordCount);
    return true;
}

// Counts in a quoted reference that no point followed. HandleQuote has filled the slot, and
// nStatementStart is still there from the opening quote that used the slot before, so only the
// count moves.
bool SuperAnaly::FinishQuotedRef() {
    m_bQuotedRef = false;
    if (!CheckWordCapacity(m_aWord[m_nWordCount].nOffset)) return false;
    ++m_nWordCount;
    ClearWordSlot(m_nWordCount);
    return true;
}

// Refuses a reference that FmlCheckReference rejects, with the formula's code in the message. An
// accepted one is recorded as a link from this formula's own key to the key it uses.
bool SuperAnaly::CheckWordReference(int nGroup, int nIndex, const tag_FmlWord& word) {
    uint32_t nKey = FmlFormulaKey(nIndex, nGroup);
    if (!FmlCheckReference(nKey, m_pRecord)) {
        const tag_INDEXINFO* pRef = FmlGetFormula(nGroup, nIndex);
        char acName[kFmlCodeBytes + 1] = {};
        if (pRef != nullptr)
            FmlCopyText(acName, sizeof(acName), pRef->acCode, sizeof(pRef->acCode));
        return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgSelfReference, acName,
                     acName);
    }
    FmlRecordReference(m_nOwnKey, nKey);
    return true;
}

// Looks up the buffered name among the outputs of the referenced formula. The span is first
// widened over the whole reference: "ABC.DEF" at offset 0 had length 3 from HandlePoint and gets 7
// here. A failure therefore marks both parts.
bool SuperAnaly::ResolveOutputLine(tag_FmlWord& word) {
    word.nOffset = m_nRefStart;
    word.nLength = m_nPos - m_nRefStart;
    const tag_INDEXINFO* pRef = ReferencedRecord(word);
    int nLines =
        pRef != nullptr ? (pRef->nLineNum < kFmlMaxLines ? pRef->nLineNum : kFmlMaxLines) : 0;
    // An empty buffer skips the search, so "ABC." followed by an operator ends in the message
    // below and cannot match an unnamed line.
    for (int i = 0; i < nLines && m_nWordLen > 0; ++i) {
        if (FmlNameEqual(pRef->aLine[i].acName, m_acWordBuf, kFmlNameBytes)) {
            // The index of the line, which CopyWordBytes later hands to the node as nOutSel.
            word.nOutLine = static_cast<uint8_t>(i);
            FmlCopyText(word.acText, sizeof(word.acText), m_acWordBuf);  // the line's name
            return true;
        }
    }
    char acName[kFmlCodeBytes + 1] = {};
    if (pRef != nullptr) FmlCopyText(acName, sizeof(acName), pRef->acCode, sizeof(pRef->acCode));
    return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgNoSuchLine, acName);
}

// Decides what a point after an unfinished word means: a decimal point, the end of a prefix, the
// end of a formula name, or an unknown name. Lex calls it only with a non-empty word, so there is
// a character before the point to look at.
bool SuperAnaly::HandlePoint() {
    const char* s = m_pszText;
    int nPoint = m_nPos;
    tag_FmlWord& word = m_aWord[m_nWordCount];
    // Both the character before the point and the word's first one have to be digits: "3.14" is a
    // number, but "MA5.X" goes on to the name lookup.
    if (FmlIsAsciiDigit(s[nPoint - 1]) && FmlIsAsciiDigit(m_acWordBuf[0])) {
        // A decimal point; the character after it is taken as it stands.
        word.nKind = kFmlWordNumber;
        word.nValue = kFmlNumberValue;
        word.cClass = kFmlClassConst;
        if (!AppendToWord(".", 1)) return false;
        m_nPos = nPoint + 1;
        // If the text ends here the word stays open. Lex then leaves its loop and reports the
        // statement that has no semicolon.
        if (m_nPos >= m_nTextLen) return true;
        char c = s[m_nPos];
        // "5. " is stored as "5.", which ParseNumber reads as 5.
        if (FmlIsBlank(c)) {
            ++m_nPos;
            return StoreWord();
        }
        if (c == '{') {
            m_bInComment = true;
            ++m_nPos;
            return true;
        }
        if (c == ';') return FailAt(m_nPos, 1, kFmlMsgExtraSemicolon);
        int nChar = FmlCharLen(s + m_nPos, static_cast<size_t>(m_nTextLen - m_nPos));
        if (!AppendToWord(s + m_nPos, nChar)) return false;
        m_nPos += nChar;
        return true;
    }
    // A prefix counts only while nothing in the slot has been resolved. Its kind stays in the
    // slot, the buffer is emptied for the formula name, and m_nRefStart remembers where the prefix
    // began.
    if (word.nKind == kFmlWordUnresolved && word.nValue == 0) {
        int nPrefix = FmlFindPrefixName(m_acWordBuf, m_nWordLen);
        if (nPrefix >= 0) {
            word.nKind = g_aFmlPrefix[nPrefix].nCode;
            m_nRefStart = m_nWordStart;
            m_nWordLen = 0;
            m_nPos = nPoint + 1;
            return true;
        }
    }
    // A value of 0 means no formula has been named yet. In "A.B.C" the second point finds the
    // value set, gets -1 and falls through to the end.
    int nGroup = word.nValue == 0 ? GroupOfWordKind(word.nKind) : -1;
    if (nGroup >= 0 && word.nKind != kFmlWordRefGroup0) {
        int nIndex = FmlFindFormulaNoCase(nGroup, m_acWordBuf, m_nWordLen);
        if (nIndex >= 0) {
            if (word.nKind == kFmlWordUnresolved) {
                word.nKind = kFmlWordRefGroup0;
                m_nRefStart = m_nWordStart;
            }
            word.nValue = kFmlRefBase + nIndex;
            word.nOffset = m_nRefStart;
            // The span covers the name without a line for now, so a refused self-reference marks
            // just that part.
            word.nLength = nPoint - m_nRefStart;
            if (!CheckWordReference(nGroup, nIndex, word)) return false;
            m_nWordLen = 0;
            m_bLinePending = true;
            m_nPos = nPoint + 1;
            return true;
        }
    }
    // No formula of that name: the point takes the word's place, and the
    // statement fails later.
    m_nWordLen = 0;
    // The point's own word overwrites the slot that held the reference. Were the flag left set,
    // Lex would next try to resolve a line against a slot that no longer names a formula.
    m_bLinePending = false;
    if (!StoreOperator(kFmlSpellPoint, nPoint)) return false;
    m_nPos = nPoint + 1;
    return true;
}

// An opening quote is stored as a word and its index kept. The closing quote looks at the words in
// between and either folds them into one reference, leaves them as they are, or fails. Lex has
// stored any unfinished word before calling.
bool SuperAnaly::HandleQuote() {
    int nQuotePos = m_nPos;
    if (m_nOpenQuote < 0) {
        if (!StoreOperator(kFmlSpellQuote, nQuotePos)) return false;
        m_nOpenQuote = m_nWordCount - 1;
        ++m_nPos;
        return true;
    }
    int nOpen = m_nOpenQuote;
    m_nOpenQuote = -1;
    // Join the words inside (up to a "#"): a formula name, or a CODE$DATA form.
    char acJoined[kFmlCodeBytes + 2] = {};
    size_t nJoined = 0;
    bool bFits = true;
    bool bDollar = false;
    for (int i = nOpen + 1; i < m_nWordCount; ++i) {
        const tag_FmlWord& word = m_aWord[i];
        if (word.nKind == kFmlWordOperator && word.nValue == kFmlOpPeriodMark) break;
        size_t nText = std::strlen(word.acText);
        if (std::strchr(word.acText, '$') != nullptr) bDollar = true;
        // The comparison keeps a byte for the terminator. Once a word does not fit, bFits stays
        // false and no lookup is made, even if later words are short enough.
        if (nJoined + nText >= sizeof(acJoined)) {
            bFits = false;
        } else {
            std::memcpy(acJoined + nJoined, word.acText, nText);
            nJoined += nText;
        }
    }
    const tag_FmlWord* pFirst = WordAt(nOpen + 1);
    bool bFirstIsRef = pFirst != nullptr && pFirst->nKind >= kFmlWordRefGroup0 &&
                       pFirst->nKind <= kFmlWordRefGroup2 && pFirst->nValue >= kFmlRefBase;
    int nIndex = bFits && nJoined > 0
                     ? FmlFindFormulaNoCase(kFmlGroupIndicator, acJoined, static_cast<int>(nJoined))
                     : -1;
    if (nIndex >= 0) {
        // The reference takes over the opening quote's slot, and its span covers both quotes: with
        // quotes at 4 and 9 the length is 6.
        tag_FmlWord& slot = m_aWord[nOpen];
        slot.nKind = kFmlWordRefGroup0;
        slot.nValue = kFmlRefBase + nIndex;
        slot.cClass = 0;
        slot.nLength = nQuotePos + 1 - slot.nOffset;
        FmlCopyText(slot.acText, sizeof(slot.acText), acJoined);
        if (!CheckWordReference(kFmlGroupIndicator, nIndex, slot)) return false;
        // The words read inside the quotes are dropped by lowering the count. Their slots still
        // hold old data, which is cleared one by one as the count reaches them again. m_bQuotedRef
        // makes Lex check for a point, and so a line name, before the word is counted.
        m_nWordCount = nOpen;  // the reference is the current slot again
        m_bQuotedRef = true;
        ++m_nPos;
        return true;
    }
    // Here the quoted words stay separate, with the closing quote stored as an operator word
    // behind them.
    if (bDollar || bFirstIsRef) {
        if (!StoreOperator(kFmlSpellQuote, nQuotePos)) return false;
        ++m_nPos;
        return true;
    }
    const tag_FmlWord& open = m_aWord[nOpen];
    return FailAt(open.nOffset, nQuotePos + 1 - open.nOffset, kFmlMsgUseSingleQuote);
}

// Ends the statement that runs up to nEnd, the position of its semicolon. The length check has to
// come before the copy, and it counts source bytes, so blanks and comments use up the limit too.
bool SuperAnaly::EndStatement(int nEnd) {
    int nChars = nEnd - m_nStatementStart;
    if (nChars > kFmlMaxStatementChars) {
        return Failf(m_nStatementStart, nChars, kFmlMessageBytes, kFmlMsgStatementTooLong,
                     kFmlMaxStatementChars);
    }
    std::memcpy(m_acStatement, m_pszText + m_nStatementStart, static_cast<size_t>(nChars));
    m_acStatement[nChars] = '\0';

    // Nodes exist once an earlier statement has emitted some. From then on an empty statement is
    // skipped, whereas before that it is an error.
    bool bHasCode = m_nNodeCount > 0;
    bool bCompile = true;
    bool bEmptyFirst = false;
    if (nChars == 0) {
        bCompile = false;
        if (!bHasCode) {
            FmlCopyText(m_acStatement, sizeof(m_acStatement), kFmlMsgEmptyStatement);
            bEmptyFirst = true;
        }
    } else if (m_nWordCount < 3 && IsLineBreak(m_pszText[nEnd - 1])) {
        // This is the case of a semicolon that opens a line after at most two words. nChars is
        // above 0 here, so nEnd - 1 lies inside the statement.
        bCompile = false;
        bEmptyFirst = !bHasCode;
    } else if (m_nWordCount == 0) {
        // Only blanks or comments, as in "{note};": skipped without an error, even as the first
        // statement.
        bCompile = false;
    }
    if (bEmptyFirst) {
        char acMessage[kFmlMessageBytes];
        FmlCopyText(acMessage, sizeof(acMessage), kFmlMsgEmptyFirst);
        if (m_acStatement[0] != '\0') {
            size_t nUsed = std::strlen(acMessage);
            FmlCopyText(acMessage + nUsed, sizeof(acMessage) - nUsed, kFmlMsgEmptyAdvice);
        }
        return FailAt(m_nStatementStart, nChars, acMessage);
    }
    if (bCompile && !CompileStatement()) return false;

    // Slots are cleared only after compiling, which still needs the words. Slot 0 in particular
    // has to be blank for the first word of the next statement.
    for (int i = 0; i <= m_nWordCount + 2 && i < kFmlWordSlots; ++i)
        ClearWordSlot(i);
    m_nWordCount = 0;
    m_nWordLen = 0;
    m_acWordBuf[0] = '\0';
    // An unclosed quote or a pending line does not carry over into the next statement.
    m_nOpenQuote = -1;
    m_bLinePending = false;
    m_bQuotedRef = false;
    return true;
}

// Reads the text once from left to right. Each round handles a comment, then a pending quoted
// reference, then an operator, a blank or an ordinary character. That order matters, since each
// test relies on the earlier ones having been ruled out.
bool SuperAnaly::Lex() {
    const char* s = m_pszText;
    const int n = m_nTextLen;
    m_nPos = 0;
    m_nStatementStart = 0;
    m_nWordCount = 0;
    ClearWordSlot(0);
    m_nWordLen = 0;
    m_acWordBuf[0] = '\0';
    m_nOpenQuote = -1;
    m_bInComment = false;
    m_bLinePending = false;
    m_bQuotedRef = false;

    while (m_nPos < n) {
        char c = s[m_nPos];
        // Tested before any spelling, so operators and quotes inside a comment have no effect.
        // Comments do not nest: the first "}" ends one.
        if (m_bInComment) {
            if (c == '}') m_bInComment = false;
            ++m_nPos;
            continue;
        }
        int nSpell = MatchSpelling(m_nPos);
        // The unfinished word is left alone, so "AB{x}CD" gives the single word "ABCD".
        if (nSpell == kFmlSpellLBrace) {  // a comment joins the text on both sides
            m_bInComment = true;
            ++m_nPos;
            continue;
        }
        if (nSpell == kFmlSpellRBrace) {
            ++m_nPos;
            continue;
        }
        if (m_bQuotedRef) {
            if (nSpell == kFmlSpellPoint) {
                m_bQuotedRef = false;
                m_bLinePending = true;
                // The reference starts at its opening quote. The characters that follow become the
                // line name, which StoreWord resolves.
                m_nRefStart = m_aWord[m_nWordCount].nOffset;
                ++m_nPos;
                continue;
            }
            if (!FinishQuotedRef()) return false;
        }
        if (nSpell >= 0) {
            if (nSpell == kFmlSpellPoint && m_nWordLen > 0) {
                if (!HandlePoint()) return false;
                continue;
            }
            // The word before an operator has to be stored first to keep the words in text order.
            // A pending line counts even with an empty buffer, so that a missing line name is
            // reported.
            if ((m_nWordLen > 0 || m_bLinePending) && !StoreWord()) return false;
            if (nSpell == kFmlSpellQuote) {
                if (!HandleQuote()) return false;
                continue;
            }
            int nLen = Spellings().anLen[nSpell];
            // The semicolon is not stored as a word; the next statement starts right behind it.
            if (nSpell == kSpellSemicolon) {
                if (!EndStatement(m_nPos)) return false;
                m_nStatementStart = ++m_nPos;
                continue;
            }
            if (!StoreOperator(nSpell, m_nPos)) return false;
            m_nPos += nLen;
            continue;
        }
        if (FmlIsBlank(c)) {
            if ((m_nWordLen > 0 || m_bLinePending) && !StoreWord()) return false;
            ++m_nPos;
            continue;
        }
        // Multi-byte characters are taken whole, so MatchSpelling does not mistake one of their
        // later bytes for an operator.
        int nChar = FmlCharLen(s + m_nPos, static_cast<size_t>(n - m_nPos));
        if (!AppendToWord(s + m_nPos, nChar)) return false;
        m_nPos += nChar;
    }

    // The last statement needs its semicolon as well. Leftover text passes only if it has no ASCII
    // letter or digit, such as trailing line breaks.
    for (int i = m_nStatementStart; i < n; ++i) {
        if (FmlIsAsciiAlnum(s[i])) {
            return Failf(m_nStatementStart, n - m_nStatementStart, kFmlShortMessageBytes,
                         kFmlMsgUnknownEnd, s + m_nStatementStart);
        }
    }
    return true;
}
