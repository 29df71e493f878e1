// The compile driver of SuperAnaly: reset, name checks, the passes over the
// text, and the finishing stage that writes the program and checks the
// outputs. The lexer, the statement pass and the parser live in their own
// files.
#include "formula/SuperAnaly.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formula/FormulaGroups.h"
#include "formula/FormulaMessages.h"
#include "formula/FormulaRefs.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/SuperAnalyFrame.h"
#include "formula/TextPasses.h"

namespace {

const char* const kGroupDescriptions[kFmlGroupCount] = {
    kFmlMsgDescIndicator, kFmlMsgDescSelect,   kFmlMsgDescExpert,
    kFmlMsgDescCandle,    kFmlMsgDescFunction,
};

// Code names are cut to 99 characters in reports.
constexpr int kReportNameChars = 99;

}  // namespace

SuperAnaly::SuperAnaly() {
    m_pFrames = new (std::nothrow) RunFrame[kFmlMaxParserRuns + 1];
    Reset();
}

SuperAnaly::~SuperAnaly() {
    delete[] m_pFrames;
}

void SuperAnaly::Reset() {
    m_nError = 0;
    m_nErrorPos = 0;
    m_nErrorLen = 0;
    for (tag_FmlWord& word : m_aWord) {
        std::memset(&word, 0, sizeof(word));
        word.nPeriod = kFmlNoPeriod;
    }
    // Only the nodes in use are ever read; the rest are cleared as they are made.
    m_nWordCount = 0;
    m_nNodeCount = 0;
    m_nVarCount = 0;
    m_pRecord = nullptr;
    m_nOwnKey = kFmlNoKey;
    m_acDescription[0] = '\0';
    m_acStatement[0] = '\0';
    m_acMessage[0] = '\0';
    m_nRuns = 0;
    m_nLineCount = 0;
    m_bStatementHasMark = false;
    m_strText.Assign("");
    m_sourceMap.Reset(0);
    m_pszText = nullptr;
    m_nTextLen = 0;
}

int SuperAnaly::GetStepCounter() {
    return FmlStepCounter();
}

bool SuperAnaly::Fail(const char* pszMessage) {
    m_nError = 1;
    FmlCopyText(m_acMessage, sizeof(m_acMessage), pszMessage);
    if (m_pRecord != nullptr) m_pRecord->nDelStatus |= kFmlFlagCompileFailed;
    return false;
}

bool SuperAnaly::FailAt(int nOffset, int nLength, const char* pszMessage) {
    m_sourceMap.Map(nOffset, nLength, &m_nErrorPos, &m_nErrorLen);
    return Fail(pszMessage);
}

bool SuperAnaly::Failf(int nOffset, int nLength, int nLimit, const char* pszFormat, ...) {
    char acMessage[kFmlMessageBytes];
    if (nLimit > static_cast<int>(sizeof(acMessage))) nLimit = sizeof(acMessage);
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(acMessage, static_cast<size_t>(nLimit), pszFormat, args);
    va_end(args);
    return FailAt(nOffset, nLength, acMessage);
}

bool SuperAnaly::FailWord(const tag_FmlWord& word, const char* pszFormat) {
    char acText[kFmlMaxStatementChars + 1];
    return Failf(word.nOffset, word.nLength, kFmlMessageBytes, pszFormat,
                 WordText(word, acText, sizeof(acText)));
}

const char* SuperAnaly::WordText(const tag_FmlWord& word, char* pBuffer, int nSize) const {
    // The word as it stands in the text being compiled; its own text when the
    // span lies outside.
    if (m_pszText != nullptr && word.nOffset >= 0 && word.nLength > 0 &&
        word.nOffset <= m_nTextLen && word.nLength <= m_nTextLen - word.nOffset) {
        FmlCopyText(pBuffer, static_cast<size_t>(nSize), m_pszText + word.nOffset,
                    static_cast<size_t>(word.nLength));
    } else {
        FmlCopyText(pBuffer, static_cast<size_t>(nSize), word.acText, sizeof(word.acText));
    }
    return pBuffer;
}

bool SuperAnaly::Compile(tag_INDEXINFO* pRecord) {
    if (pRecord == nullptr) return false;
    Reset();
    pRecord->nLineNum = 0;
    m_pRecord = pRecord;
    if (m_pFrames == nullptr) return Fail("");

    char acCode[kFmlCodeBytes + 1];
    FmlCopyText(acCode, sizeof(acCode), pRecord->acCode, sizeof(pRecord->acCode));
    if (acCode[0] == '\0') {
        FmlCopyText(m_acDescription, sizeof(m_acDescription), kFmlMsgForgotName);
        FmlCopyText(m_acStatement, sizeof(m_acStatement), ".");
        return Fail(kFmlMsgNoName);
    }
    if (pRecord->lpszDefTxt == nullptr || pRecord->lpszDefTxt[0] == '\0') {
        return Fail(kFmlMsgNoText);
    }
    if (pRecord->nSet >= kFmlGroupCount) return Fail(kFmlMsgBadGroup);
    if (pRecord->nDelStatus & kFmlFlagUserMade) {
        pRecord->nDelStatus = FmlScanFeatures(pRecord->lpszDefTxt, pRecord->nDelStatus);
    }

    for (tag_LineInfo& line : pRecord->aLine)
        std::memset(line.acName, 0, sizeof(line.acName));
    if (!m_strText.Assign(pRecord->lpszDefTxt)) return Fail(kFmlMsgTextLiteral);
    std::snprintf(m_acDescription, sizeof(m_acDescription), kGroupDescriptions[pRecord->nSet],
                  acCode);
    m_sourceMap.Reset(m_strText.GetLength());
    if (!FmlReplaceTextLiterals(m_strText, &m_sourceMap)) {
        FmlCopyText(m_acDescription, sizeof(m_acDescription), kFmlMsgTextLiteral);
        FmlCopyText(m_acStatement, sizeof(m_acStatement), kFmlMsgTextLiteral);
        return Fail(kFmlMsgTextLiteral);
    }
    if (!CheckNames()) return false;

    for (tag_LineInfo& line : pRecord->aLine)
        line.nLineStyle = 0;
    m_nOwnKey = FmlOwnKey(pRecord);
    FmlBeginReferences(pRecord, m_nOwnKey);
    bool bOk = CompileText();
    FmlEndReferences(pRecord, m_nOwnKey, bOk);
    if (bOk) {
        pRecord->nLineNum = static_cast<uint8_t>(m_nLineCount);
        pRecord->nDelStatus &= ~kFmlFlagCompileFailed;
    }
    return bOk;
}

bool SuperAnaly::CompileText() {
    m_pszText = m_strText.c_str();
    m_nTextLen = m_strText.GetLength();
    return Lex() && Finish();
}

bool SuperAnaly::CheckNames() {
    const char* pszCode = m_pRecord->acCode;
    size_t nCode = FmlFieldLen(pszCode, sizeof(m_pRecord->acCode));
    bool bOk = true;
    if (FmlIsAllDigits(pszCode, nCode)) {
        bOk = Fail(kFmlMsgNameDigits);
    } else if (!(m_pRecord->nDelStatus & kFmlFlagNameMayBeFunc) &&
               FmlFindFunctionN(pszCode, static_cast<int>(nCode), true) != nullptr) {
        bOk = Fail(kFmlMsgNameKeyword);
    } else if (const tag_FormulaGroup* pGroup = FmlGetFormulaGroup(m_pRecord->nSet)) {
        for (int i = 0; i < pGroup->nCount; ++i) {
            const tag_INDEXINFO* pOther = pGroup->ppRecords[i];
            if (pOther != nullptr && pOther != m_pRecord &&
                FmlNameEqual(pOther->acCode, pszCode, sizeof(pOther->acCode), nCode)) {
                bOk = Fail(kFmlMsgNameExists);
                break;
            }
        }
    }
    if (!bOk) FmlCopyText(m_acStatement, sizeof(m_acStatement), kFmlMsgEmptyMark);
    return bOk;
}

bool SuperAnaly::Finish() {
    tag_FormulaProgram* pProgram = FmlAllocProgram(m_nNodeCount);
    if (pProgram == nullptr) return Fail("");
    if (m_nNodeCount > 0) {
        std::memcpy(pProgram->Nodes(), m_aNode,
                    static_cast<size_t>(m_nNodeCount) * sizeof(tag_FormulaNode));
    }
    FmlReleaseProgram(m_pRecord);
    m_pRecord->pProgram = pProgram;

    char acCode[kReportNameChars + 1];
    FmlCopyText(acCode, sizeof(acCode), m_pRecord->acCode, sizeof(m_pRecord->acCode));
    int nOutputs = 0;
    bool bOk = true;
    int nParams = m_pRecord->nParaNum < kFmlMaxParams ? m_pRecord->nParaNum : kFmlMaxParams;
    for (int i = 0; i < m_nVarCount && bOk; ++i) {
        const tag_FmlVariable& var = m_aVar[i];
        if (var.nKind != kFmlWordOutputName) continue;
        ++nOutputs;
        if (nOutputs > kFmlMaxLines) {
            bOk = FailTooManyOutputs(0, 0);
        } else if (m_pRecord->nSet == kFmlGroupSelect && nOutputs > 1) {
            bOk = Failf(0, 0, kFmlShortMessageBytes, kFmlMsgSelectOneOutput, acCode);
        } else {
            for (int k = 0; k < nParams; ++k) {
                const char* pszParam = m_pRecord->aPara[k].acParaName;
                if (FmlNameEqual(var.acName, pszParam, sizeof(var.acName), kFmlNameBytes)) {
                    bOk = Failf(0, 0, kFmlShortMessageBytes, kFmlMsgOutputIsParam, var.acName);
                    break;
                }
            }
        }
    }
    if (bOk && nOutputs == 0) {
        bOk = Failf(0, 0, kFmlShortMessageBytes, kFmlMsgNoOutput, acCode);
    }
    if (!bOk) FmlReleaseProgram(m_pRecord);
    return bOk;
}

namespace {

SuperAnaly* g_pSharedCompiler = nullptr;

}  // namespace

SuperAnaly* FmlSharedCompiler() {
    if (g_pSharedCompiler == nullptr) g_pSharedCompiler = new (std::nothrow) SuperAnaly;
    return g_pSharedCompiler;
}

void FmlFreeSharedCompiler() {
    delete g_pSharedCompiler;
    g_pSharedCompiler = nullptr;
}
