#include "formula/MainCalcInterface.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/clib/SafeFormat.h"
#include "formula/BuiltinFormulas.h"
#include "formula/CalcContext.h"
#include "formula/FormulaGroups.h"
#include "formula/FormulaMessages.h"
#include "formula/FormulaRefs.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/Library.h"
#include "formula/SharedRoutines.h"
#include "formula/SuperAnaly.h"
#include "formula/TextPool.h"

float g_fFmlInvalidValue = 0.0f;

namespace {

constexpr int kGroup0Capacity = kFmlBuiltinCount + kFmlUserCapacity;

// Lines of the compile-error report.
const char kReportFormula[] =
    "\xb5\xb1\xc7\xb0\xb9\xab\xca\xbd"
    " : %s \r\n";  // 当前公式 : %s
const char kReportStatement[] =
    "\xb4\xed\xce\xf3\xbe\xe4"
    " : %s \r\n";  // 错误句 : %s
const char kReportDetail[] =
    "\xcf\xea\xcf\xb8\xd0\xc5\xcf\xa2"
    " : %s \r\n";  // 详细信息 : %s
// 错误起始位置 : %d ; 长度: %d
const char kReportPosition[] =
    "\xb4\xed\xce\xf3\xc6\xf0\xca\xbc\xce\xbb\xd6\xc3"
    " : %d ; "
    "\xb3\xa4\xb6\xc8"
    ": %d\r\n";

// The engine's process-wide pieces belong to the interfaces together.
int g_nInstances = 0;
const CMainCalcInterface* g_pInstalled = nullptr;

int16_t Clamp16(int n) {
    if (n > INT16_MAX) return INT16_MAX;
    if (n < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(n);
}

// One report line within its 400 bytes: the text is cut first, at a
// character boundary, so that the line keeps its ending.
void AppendReportLine(char* pszBuffer, int nSize, const char* pszFormat, const char* pszText) {
    char acText[kFmlReportLineBytes];
    int nFixed = static_cast<int>(std::strlen(pszFormat)) - 2;  // without "%s"
    FmlCopyText(acText, static_cast<size_t>(kFmlReportLineBytes - nFixed),
                pszText != nullptr ? pszText : "");
    char acLine[kFmlReportLineBytes];
    clibSafeSprintf(acLine, sizeof(acLine), pszFormat, acText);
    size_t nUsed = std::strlen(pszBuffer);
    FmlCopyText(pszBuffer + nUsed, static_cast<size_t>(nSize) - nUsed, acLine);
}

bool TextTooLong(const char* psz) {
    return psz != nullptr && strnlen(psz, kFmlMaxTextBytes + 1) > kFmlMaxTextBytes;
}

// True when the program runs a formula of group 0 at position nFrom or later.
bool ReferencesFrom(const tag_FormulaProgram* pProgram, int nFrom) {
    if (pProgram == nullptr) return false;
    const tag_FormulaNode* pNodes = pProgram->Nodes();
    for (int i = 0; i < pProgram->nNodeCount; ++i) {
        if (pNodes[i].nKind == kFmlNodeRefGroup0 && pNodes[i].nValue - kFmlRefBase >= nFrom) {
            return true;
        }
    }
    return false;
}

// Puts a record that did not compile back as it was stored: a failed compile
// clears its output lines, and the file must get them back unchanged.
void RestoreStored(tag_INDEXINFO* pRecord, const uint8_t* pStored) {
    tag_INDEXINFO stored;
    FmlDecodeRecord(pStored, &stored);
    stored.nIndexNo = pRecord->nIndexNo;
    stored.nType = kFmlUserKind;
    stored.nSet = kFmlGroupIndicator;
    stored.lpszDefTxt = pRecord->lpszDefTxt;
    stored.lpszParaTxt = pRecord->lpszParaTxt;
    stored.lpszHelp = pRecord->lpszHelp;
    stored.pProgram = pRecord->pProgram;
    stored.nDelStatus |= kFmlFlagCompileFailed;
    *pRecord = stored;
}

bool FileExists(const char* pszPath) {
    struct stat st;
    return lstat(pszPath, &st) == 0;
}

}  // namespace

CMainCalcInterface::CMainCalcInterface() : m_explain(kFmlExplainWorkSize) {
    g_fFmlInvalidValue = FmlInvalidValue();
    if (g_nInstances++ == 0) {
        FmlResetReferences();
        FmlTextPool().Create();
        FmlInstallLibrary();
    }
    m_pszExplainWork = static_cast<char*>(std::calloc(kFmlExplainWorkSize, 1));
    m_ppGroup0 = static_cast<tag_INDEXINFO**>(std::calloc(kGroup0Capacity, sizeof(void*)));
    m_pBuiltins = static_cast<tag_INDEXINFO*>(std::calloc(kFmlBuiltinCount, sizeof(tag_INDEXINFO)));
    size_t nTextBytes = 0;
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(i);
        for (const char* psz : {pEntry->pszText, pEntry->pszParaTxt, pEntry->pszHelp}) {
            if (psz != nullptr) nTextBytes += std::strlen(psz) + 1;
        }
    }
    m_pBuiltinTexts = static_cast<char*>(std::malloc(nTextBytes));
    if (m_ppGroup0 == nullptr || m_pBuiltins == nullptr || m_pBuiltinTexts == nullptr) return;

    // Mutable copies of the constant table: values callers write and the
    // programs compiled into them stay with this interface.
    char* pText = m_pBuiltinTexts;
    auto copyText = [&pText](const char* psz) -> char* {
        if (psz == nullptr) return nullptr;
        size_t n = std::strlen(psz) + 1;
        char* pCopy = pText;
        std::memcpy(pCopy, psz, n);
        pText += n;
        return pCopy;
    };
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(i);
        tag_INDEXINFO* pRecord = &m_pBuiltins[i];
        FmlFillBuiltinRecord(*pEntry, i, pRecord);
        pRecord->lpszDefTxt = copyText(pEntry->pszText);
        pRecord->lpszParaTxt = copyText(pEntry->pszParaTxt);
        pRecord->lpszHelp = copyText(pEntry->pszHelp);
        m_ppGroup0[i] = pRecord;
    }
    m_nCount = kFmlBuiltinCount;
    Install();
}

CMainCalcInterface::~CMainCalcInterface() {
    if (m_ppGroup0 != nullptr) {
        Install();
        if (m_szPath[0] != '\0') Save(true);
    }
    bool bLast = --g_nInstances == 0;
    if (bLast) {
        FmlFreeContextPool();
        FmlFreeResultPool();
    }
    for (int i = 0; m_pBuiltins != nullptr && i < kFmlBuiltinCount; ++i)
        FmlReleaseProgram(&m_pBuiltins[i]);
    for (int i = 0; i < m_nKept; ++i)
        FmlFreeKeptRecord(m_aKept[i].pKept);
    for (int i = kFmlBuiltinCount; m_ppGroup0 != nullptr && i < m_nCount; ++i)
        FmlFreeUserRecord(m_ppGroup0[i]);
    if (g_pInstalled == this) {
        for (int g = 0; g < kFmlGroupCount; ++g)
            FmlSetFormulaGroup(g, nullptr, 0);
        FmlResetReferences();
        g_pInstalled = nullptr;
    }
    if (bLast) {
        FmlResetReferences();
        FmlTextPool().Destroy();
        FmlFreeSharedCompiler();
    }
    std::free(m_ppGroup0);
    std::free(m_pBuiltins);
    std::free(m_pBuiltinTexts);
    std::free(m_pszExplainWork);
}

void CMainCalcInterface::Install() {
    if (m_ppGroup0 == nullptr) return;
    if (g_pInstalled != this) {
        // The reference table describes the group installed before.
        FmlResetReferences();
        g_pInstalled = this;
    }
    FmlSetFormulaGroup(kFmlGroupIndicator, m_ppGroup0, m_nCount);
    for (int g = 1; g < kFmlGroupCount; ++g)
        FmlSetFormulaGroup(g, nullptr, 0);
}

bool CMainCalcInterface::SetPath(const char* pszPath) {
    if (pszPath == nullptr || pszPath[0] == '\0') return false;
    size_t nLen = strnlen(pszPath, kFmlPathBytes);
    if (nLen >= static_cast<size_t>(kFmlPathBytes)) return false;
    std::memcpy(m_szPath, pszPath, nLen + 1);
    return true;
}

int CMainCalcInterface::OpenFormulaFile(const char* pszPath) {
    if (m_ppGroup0 == nullptr || !SetPath(pszPath)) return 0;
    FreeUserFormulas();
    LoadFile();
    return 1;
}

int CMainCalcInterface::ReloadFormulaFile() {
    if (m_ppGroup0 == nullptr) return 0;
    FreeUserFormulas();
    return LoadFile();
}

void CMainCalcInterface::FreeUserFormulas() {
    for (int i = 0; i < m_nKept; ++i)
        FmlFreeKeptRecord(m_aKept[i].pKept);
    m_nKept = 0;
    for (int i = kFmlBuiltinCount; i < m_nCount; ++i) {
        FmlFreeUserRecord(m_ppGroup0[i]);
        m_ppGroup0[i] = nullptr;
    }
    m_nCount = kFmlBuiltinCount;
    Install();
    FmlResetReferences();
}

int CMainCalcInterface::LoadFile() {
    tag_FmlFileContents contents;
    int nResult = FmlReadFormulaFile(m_szPath, kFmlUserCapacity, &contents);
    m_bRefused = nResult == kFmlFileRefused;
    m_bForeign = m_bRefused || contents.bPartial;

    // Every record stands in group 0 before any is compiled, so that a
    // formula may use one stored after it.
    const int nFirst = m_nCount;
    for (int i = 0; i < contents.nCount && m_nCount < kGroup0Capacity; ++i) {
        tag_INDEXINFO* pRecord = contents.ppRecords[i];
        contents.ppRecords[i] = nullptr;
        pRecord->nIndexNo = static_cast<int16_t>(m_nCount);
        m_ppGroup0[m_nCount++] = pRecord;
    }
    Install();
    SuperAnaly* pCompiler = FmlSharedCompiler();
    for (int i = nFirst; pCompiler != nullptr && i < m_nCount; ++i) {
        tag_INDEXINFO* pRecord = m_ppGroup0[i];
        // A reference check may have compiled it already.
        if (pRecord->pProgram == nullptr || !FmlIsReferenceCompiled(FmlOwnKey(pRecord))) {
            pCompiler->Compile(pRecord);
        }
    }
    // A record that still fails stays listed, as it was stored.
    for (int i = nFirst; i < m_nCount; ++i) {
        tag_INDEXINFO* pRecord = m_ppGroup0[i];
        if (!(pRecord->nDelStatus & kFmlFlagCompileFailed)) continue;
        int n = i - nFirst;
        RestoreStored(pRecord, contents.pRaw + static_cast<size_t>(n) * kFmlFileRecordBytes);
        tag_FmlKeptRecord* pKept = FmlKeepRecord(contents, n);
        if (pKept == nullptr) continue;
        FmlEncodeRecord(*pRecord, pKept->abLoaded);
        pKept->apszText[kFmlTextFormula] = pRecord->lpszDefTxt;
        pKept->apszText[kFmlTextCaption] = pRecord->lpszParaTxt;
        pKept->apszText[kFmlTextHelp] = pRecord->lpszHelp;
        m_aKept[m_nKept++] = {pRecord, pKept};
    }
    FmlFreeFileContents(&contents);
    m_bHaveBaseline = BuildImage(&m_baseline);
    return nResult == kFmlFileLoaded ? 1 : 0;
}

bool CMainCalcInterface::BuildImage(CFmlFileImage* pImage) {
    const int nUsers = m_nCount - kFmlBuiltinCount;
    tag_FmlFileItem aItems[kFmlUserCapacity];
    for (int i = 0; i < nUsers; ++i) {
        const tag_INDEXINFO* pRecord = m_ppGroup0[kFmlBuiltinCount + i];
        aItems[i] = {pRecord, nullptr};
        for (int k = 0; k < m_nKept; ++k) {
            if (m_aKept[k].pRecord == pRecord && FmlKeptStillApplies(*pRecord, *m_aKept[k].pKept)) {
                aItems[i].pKept = m_aKept[k].pKept;
            }
        }
    }
    return FmlBuildFormulaFile(aItems, nUsers, pImage);
}

bool CMainCalcInterface::Save(bool bAtExit) {
    if (m_szPath[0] == '\0') return false;
    if (bAtExit && m_bRefused) return false;  // what a newer client or a damaged copy held stays
    // The image is built in the block the last save left, so that a save
    // reserves no memory of its own once the first is done.
    if (!BuildImage(&m_scratch)) return false;
    if (bAtExit && m_bHaveBaseline && m_scratch.Equals(m_baseline)) return true;
    if (m_bForeign && !FmlKeepFileAside(m_szPath)) return false;
    m_bForeign = false;  // kept aside, once
    if (!FmlCommitFile(m_szPath, m_scratch.Data(), m_scratch.Size())) return false;
    m_bRefused = false;
    m_baseline.Swap(m_scratch);
    m_bHaveBaseline = true;
    return true;
}

int CMainCalcInterface::SaveFormulaFile() {
    if (m_ppGroup0 == nullptr) return 0;
    Install();
    return Save(false) ? 1 : 0;
}

int CMainCalcInterface::SaveFormulaFileAs(const char* pszPath) {
    if (m_ppGroup0 == nullptr || pszPath == nullptr) return 0;
    bool bSamePath = std::strcmp(pszPath, m_szPath) == 0;
    if (!SetPath(pszPath)) return 0;
    if (!bSamePath) {
        // A file already there was never read here: it is kept aside before
        // it is replaced, and a failed save leaves it for good.
        bool bExists = FileExists(m_szPath);
        m_bRefused = bExists;
        m_bForeign = bExists;
        m_bHaveBaseline = false;
        m_baseline.Clear();
    }
    Install();
    return Save(false) ? 1 : 0;
}

int CMainCalcInterface::GetFormulaCount(int nGroup) const {
    return nGroup == kFmlGroupIndicator ? m_nCount : 0;
}

tag_INDEXINFO* CMainCalcInterface::GetFormulaAt(int nGroup, int n) const {
    if (nGroup != kFmlGroupIndicator || n < 0 || n >= m_nCount) return nullptr;
    return m_ppGroup0[n];
}

tag_INDEXINFO* CMainCalcInterface::FindFormula(int nGroup, const char* pszCode) const {
    if (nGroup != kFmlGroupIndicator || pszCode == nullptr) return nullptr;
    size_t nCode = std::strlen(pszCode);
    for (int i = 0; i < m_nCount; ++i) {
        tag_INDEXINFO* pRecord = m_ppGroup0[i];
        if (FmlFieldLen(pRecord->acCode, sizeof(pRecord->acCode)) == nCode &&
            std::memcmp(pRecord->acCode, pszCode, nCode) == 0) {
            return pRecord;
        }
    }
    return nullptr;
}

int CMainCalcInterface::GetKindCount(int nFlag, int nKind) const {
    if (nFlag != 0 || (nKind & 0x8000) != 0 || nKind < 0 || nKind > kFmlUserKind) return 0;
    if (nKind == kFmlUserKind) return m_nCount > kFmlBuiltinCount ? m_nCount - kFmlBuiltinCount : 0;
    return FmlBuiltinKindCount(nKind);
}

tag_INDEXINFO* CMainCalcInterface::GetKindFormula(int nFlag, int nKind, int n) const {
    if (n < 0 || n >= GetKindCount(nFlag, nKind)) return nullptr;
    if (nKind == kFmlUserKind) return m_ppGroup0[kFmlBuiltinCount + n];
    return m_ppGroup0[FmlBuiltinKindStart(nKind) + n];
}

int CMainCalcInterface::AddUserFormula(tag_INDEXINFO* pRecord) {
    if (m_ppGroup0 == nullptr || pRecord == nullptr ||
        (pRecord->nDelStatus & (kFmlFlagRefused | kFmlFlagCompileFailed)) != 0 ||
        m_nCount >= kGroup0Capacity) {
        return 0;
    }
    // The file's length entries cannot carry a longer text.
    if (TextTooLong(pRecord->lpszDefTxt) || TextTooLong(pRecord->lpszParaTxt) ||
        TextTooLong(pRecord->lpszHelp)) {
        return 0;
    }
    pRecord->nDelStatus |= kFmlFlagUserMade;
    pRecord->nType = kFmlUserKind;
    pRecord->nSet = kFmlGroupIndicator;
    Install();
    if (pRecord->pProgram == nullptr) {
        SuperAnaly* pCompiler = FmlSharedCompiler();
        if (pCompiler == nullptr || !pCompiler->Compile(pRecord)) return 0;
    }
    tag_INDEXINFO* pCopy = FmlNewUserRecord();
    if (pCopy == nullptr) return 0;
    *pCopy = *pRecord;
    bool bFailed = false;
    pCopy->lpszDefTxt = FmlDupText(pRecord->lpszDefTxt, kFmlMaxTextBytes, &bFailed);
    pCopy->lpszParaTxt = FmlDupText(pRecord->lpszParaTxt, kFmlMaxTextBytes, &bFailed);
    pCopy->lpszHelp = FmlDupText(pRecord->lpszHelp, kFmlMaxTextBytes, &bFailed);
    pCopy->pProgram = nullptr;
    if (bFailed) {
        FmlFreeUserRecord(pCopy);
        return 0;
    }
    pCopy->pProgram = pRecord->pProgram;
    pRecord->pProgram = nullptr;
    pCopy->nIndexNo = static_cast<int16_t>(m_nCount);
    m_ppGroup0[m_nCount++] = pCopy;
    Install();
    return 1;
}

int CMainCalcInterface::CompileFormula(tag_INDEXINFO* pRecord) {
    if (pRecord == nullptr) return 0;
    Install();
    SuperAnaly* pCompiler = FmlSharedCompiler();
    return pCompiler != nullptr && pCompiler->Compile(pRecord) ? 1 : 0;
}

int CMainCalcInterface::CheckUserFormulaName(const char* pszName, char* pszMessage, int nSize) {
    const char* pszReason = nullptr;
    if (pszName == nullptr || pszName[0] == '\0' || FmlIsAllDigits(pszName)) {
        pszReason = kFmlMsgNameDigits;
    } else if (FmlFindFunction(pszName, true) != nullptr) {
        pszReason = kFmlMsgNameKeyword;
    } else {
        for (int i = 0; i < m_nCount; ++i) {
            if (FmlNameEqual(m_ppGroup0[i]->acCode, pszName, kFmlCodeBytes)) {
                pszReason = kFmlMsgNameExists;
                break;
            }
        }
    }
    if (pszReason == nullptr) return 1;
    if (pszMessage != nullptr && nSize > 0) {
        FmlCopyText(pszMessage, static_cast<size_t>(nSize), pszReason);
    }
    return 0;
}

void CMainCalcInterface::DropKept(const tag_INDEXINFO* pRecord) {
    for (int k = 0; k < m_nKept; ++k) {
        if (m_aKept[k].pRecord != pRecord) continue;
        FmlFreeKeptRecord(m_aKept[k].pKept);
        m_aKept[k] = m_aKept[--m_nKept];
        return;
    }
}

void CMainCalcInterface::RemoveAt(int nPos) {
    tag_INDEXINFO* pRecord = m_ppGroup0[nPos];
    DropKept(pRecord);
    FmlFreeUserRecord(pRecord);
    for (int i = nPos; i + 1 < m_nCount; ++i) {
        m_ppGroup0[i] = m_ppGroup0[i + 1];
        m_ppGroup0[i]->nIndexNo = static_cast<int16_t>(i);
    }
    m_ppGroup0[--m_nCount] = nullptr;
    // Programs name referenced formulas by position: those that ran the
    // removed formula or one that moved are compiled again on first use.
    for (int i = 0; i < m_nCount; ++i) {
        if (ReferencesFrom(m_ppGroup0[i]->pProgram, nPos)) FmlReleaseProgram(m_ppGroup0[i]);
    }
    Install();
    FmlResetReferences();
}

int CMainCalcInterface::DeleteUserFormula(int nFlag, const char* pszCode) {
    if (nFlag != 0 || pszCode == nullptr || m_ppGroup0 == nullptr) return 0;
    size_t nCode = std::strlen(pszCode);
    for (int i = kFmlBuiltinCount; i < m_nCount; ++i) {
        const tag_INDEXINFO* pRecord = m_ppGroup0[i];
        if (FmlFieldLen(pRecord->acCode, sizeof(pRecord->acCode)) == nCode &&
            std::memcmp(pRecord->acCode, pszCode, nCode) == 0) {
            RemoveAt(i);
            return 1;
        }
    }
    return 0;
}

int CMainCalcInterface::DeleteUserFormulaByIndex(int nFlag, int nIndex) {
    if (nFlag != 0 || nIndex < kFmlBuiltinCount || nIndex >= m_nCount) return 0;
    for (int i = kFmlBuiltinCount; i < m_nCount; ++i) {
        if (m_ppGroup0[i]->nIndexNo == nIndex) {
            RemoveAt(i);
            return 1;
        }
    }
    return 0;
}

int CMainCalcInterface::GetCompileError(int16_t* pnStart, int16_t* pnLength, char* pszBuffer,
                                        int nSize) {
    SuperAnaly* pCompiler = FmlSharedCompiler();
    if (pCompiler == nullptr || pCompiler->GetErrorFlag() == 0) return 0;
    int16_t nStart = Clamp16(pCompiler->GetErrorPos());
    int16_t nLength = Clamp16(pCompiler->GetErrorLen());
    if (pnStart != nullptr) *pnStart = nStart;
    if (pnLength != nullptr) *pnLength = nLength;
    if (pszBuffer != nullptr && nSize > 0) {
        pszBuffer[0] = '\0';
        AppendReportLine(pszBuffer, nSize, kReportFormula, pCompiler->GetDescription());
        AppendReportLine(pszBuffer, nSize, kReportStatement, pCompiler->GetStatement());
        AppendReportLine(pszBuffer, nSize, kReportDetail, pCompiler->GetMessage());
        char acLine[kFmlReportLineBytes];
        clibSafeSprintf(acLine, sizeof(acLine), kReportPosition, nStart, nLength);
        size_t nUsed = std::strlen(pszBuffer);
        FmlCopyText(pszBuffer + nUsed, static_cast<size_t>(nSize) - nUsed, acLine);
    }
    return pCompiler->GetErrorFlag();
}

const char* CMainCalcInterface::ExplainFormula(const char* pszText) {
    if (pszText == nullptr || m_pszExplainWork == nullptr) return nullptr;
    size_t nLen = strnlen(pszText, kFmlExplainWorkSize);
    if (nLen >= static_cast<size_t>(kFmlExplainWorkSize)) return nullptr;
    // Statements stay separated by ";" once the line breaks are gone.
    size_t n = 0;
    for (size_t i = 0; i < nLen; ++i) {
        if (pszText[i] == '\r' && pszText[i + 1] == '\n') {
            ++i;
        } else if (pszText[i] != '\n') {
            m_pszExplainWork[n++] = pszText[i];
        }
    }
    m_pszExplainWork[n] = '\0';
    Install();
    return m_explain.Explain(m_pszExplainWork);
}

int CMainCalcInterface::GetOutputText(char* pszBuffer, int n) {
    if (pszBuffer == nullptr) return 0;
    return FmlTextPool().Read(n, pszBuffer) ? 1 : 0;
}

CCalcBase* CMainCalcInterface::CreateIndexCalc(int32_t nMode) {
    Install();
    return new (std::nothrow) CIndexCalc(nMode);
}

void CMainCalcInterface::ReleaseIndexCalc(CCalcBase** ppCalc) {
    if (ppCalc == nullptr || *ppCalc == nullptr) return;
    delete *ppCalc;
    *ppCalc = nullptr;
}

void CMainCalcInterface::SetDataCallback(FMLDATACALLBACK pfnCallback) {
    FmlSetDataCallback(pfnCallback);
}

float CMainCalcInterface::GetVolUnitOfSecurity(int16_t nMarket, const char* pszCode) {
    return FmlVolumeUnit(nMarket, pszCode);
}
