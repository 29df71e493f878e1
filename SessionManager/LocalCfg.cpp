#include "SessionManager/LocalCfg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SessionManager/XLog.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"
#include "base/coll/ClibList.h"
#include "base/sys/Lock.h"
#include "base/sys/Profile.h"
#include "base/sys/ThreadSafety.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "data/ix/IXForms.h"
#include "data/json/Json.h"
#include "data/xml/XmlPro.h"

namespace qim::mobile {

namespace {

constexpr UINT kCodePageUtf8 = 65001;
constexpr mode_t kNewFileMode = 0600;
constexpr int kEmptyTextBytes = 128;  // what an empty or missing file reads as
constexpr int kBlock = 8;             // Blowfish block
constexpr int kPadSlack = 10;         // enciphered length: floor((n + 10) / 8) * 8
constexpr int kNumberTextSize = 32;   // texts of numbers told to hooks
constexpr int kIniFloatSize = 16;     // INI floats: "%f" into 16 bytes
constexpr char kNullText[] = "null";
constexpr char kNullMarker[] = "<null>";
constexpr char kXmlRootName[] = "XMLPro";

// GBK log texts.
constexpr char kMsgOpenFailed[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xb4\xf2\xbf\xaa\xca\xa7\xb0\xdc";  // 配置文件(%s)打开失败
constexpr char kMsgJsonFailed[] =
    "JSON"
    "\xce\xc4\xbc\xfe"
    "%s"
    "\xb6\xc1\xc8\xa1\xbd\xe2\xca\xcd\xca\xa7\xb0\xdc"
    ","
    "\xc7\xeb\xbc\xd9\xbc\xec\xb2\xe9\xc5\xe4\xd6\xc3";  // JSON文件%s读取解释失败,请假检查配置
constexpr char kMsgXmlFailed[] =
    "\xbc\xd3\xd4\xd8"
    "XML(%s)"
    "\xca\xa7\xb0\xdc";  // 加载XML(%s)失败
constexpr char kMsgLoadFailed[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xbc\xd3\xd4\xd8\xca\xa7\xb0\xdc";  // 配置文件(%s)加载失败
constexpr char kMsgMissing[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xb2\xbb\xb4\xe6\xd4\xda";  // 配置文件(%s)不存在
constexpr char kMsgIniDelete[] =
    "INI"
    "\xc5\xe4\xd6\xc3\xb2\xbb\xc4\xdc\xc9\xbe\xb3\xfd\xca\xfd\xbe\xdd";  // INI配置不能删除数据
constexpr char kMsgIniCount[] =
    "INI"
    "\xc5\xe4\xd6\xc3\xbb\xf1\xc8\xa1\xcc\xf5\xca\xfd";  // INI配置获取条数
constexpr char kMsgNoReload[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xb2\xbb\xd6\xa7\xb3\xd6"
    "ReloadCfg";  // 配置文件(%s)不支持ReloadCfg
constexpr char kMsgNoFlush[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xb2\xbb\xd6\xa7\xb3\xd6"
    "FlushCfg";  // 配置文件(%s)不支持FlushCfg
constexpr char kMsgSaveFailed[] =
    "\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe"
    "(%s)"
    "\xb1\xa3\xb4\xe6\xca\xa7\xb0\xdc";  // 配置文件(%s)保存失败

// The shipped key text of enciphered files; stored files rely on it.
constexpr char kDefaultDaxKeyText[] = "kwpr@sidepanel@options@blob@txt@";
constexpr int kDaxKeyTextSize = 260;

CMutex g_daxKeyLock;
char g_szDaxKeyText[kDaxKeyTextSize] GUARDED_BY(g_daxKeyLock) = "";  // empty: the default
bool g_bDaxKeySet GUARDED_BY(g_daxKeyLock) = false;

// A Blowfish context under the current key text.
CBlowfish DaxCipher() {
    char szKey[kDaxKeyTextSize];
    int nLen = CfgGetDaxKeyText(szKey, sizeof(szKey));
    CBlowfish cipher(szKey, nLen);
    std::memset(szKey, 0, sizeof(szKey));
    return cipher;
}

using ixforms::CJsonRef;

bool IsNullText(const char* psz) {
    return (psz[0] == 'n' && std::strcmp(psz, kNullText) == 0) ||
           (psz[0] == '<' && std::strcmp(psz, kNullMarker) == 0);
}

// Copies the text into the caller's buffer of nSize bytes (cut, terminated).
char* CopyOut(char* pszBuffer, WORD nSize, const char* pszText) {
    if (pszBuffer == nullptr || nSize == 0) return pszBuffer;
    size_t nLength = pszText ? strnlen(pszText, nSize - 1u) : 0;
    if (nLength > 0) std::memcpy(pszBuffer, pszText, nLength);
    pszBuffer[nLength] = '\0';
    return pszBuffer;
}

}  // namespace

// ---- Settings and file helpers ---------------------------------------------

void CfgSetDaxKeyText(const char* pszText) {
    CMutexLock lock(g_daxKeyLock);
    g_bDaxKeySet = pszText != nullptr;
    clibSafeSprintf(g_szDaxKeyText, sizeof(g_szDaxKeyText), "%s", pszText ? pszText : "");
}

int CfgGetDaxKeyText(char* pszBuffer, int nSize) {
    CMutexLock lock(g_daxKeyLock);
    return clibSafeSprintf(pszBuffer, nSize, "%s",
                           g_bDaxKeySet ? g_szDaxKeyText : kDefaultDaxKeyText);
}

bool ReadWholeFile(TClibArray<BYTE>& arData, const char* pszPath) {
    if (pszPath == nullptr) return false;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return false;
    struct stat st;
    long nLength =
        fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? clibGetFileLength(fileno(fp)) : 0;
    if (nLength < 0 || nLength > 0x7FFFFFFF) nLength = 0;
    arData.SetSize(static_cast<int>(nLength), -1);
    size_t nRead =
        nLength > 0 ? std::fread(arData.GetData(), 1, static_cast<size_t>(nLength), fp) : 0;
    std::fclose(fp);
    arData.SetSize(static_cast<int>(nRead), -1);
    return true;
}

// ---- CLocalCfgBase ---------------------------------------------------------

CLocalCfgBase::CLocalCfgBase(int nType, const char* pszPath, bool bEncrypted, bool bNoSave)
    : m_CFGType(nType),
      m_pJson(nullptr),
      m_hRoot(nullptr),
      m_pCXMLPro(nullptr),
      m_arHook(2),
      m_bEncrypted(bEncrypted),
      m_bNoSave(bNoSave),
      m_bModified(false) {
    clibSafeSprintf(m_szPath, sizeof(m_szPath), "%s", pszPath ? pszPath : "");
    m_szName[0] = '\0';
    clibGetFileTitle(m_szPath, m_szName, sizeof(m_szName));
    clibInitCriticalSection(TRUE, &m_lock);
}

CLocalCfgBase::~CLocalCfgBase() {
    delete m_pJson;
    delete m_pCXMLPro;
    m_arHook.RemoveAll();
    m_hRoot.Reset();
    DeleteCriticalSection(&m_lock);
}

void CLocalCfgBase::RegCfgHook(ICfgHook* pIConfigHook) {
    CORE_VERIFY(pIConfigHook != NULL);
    if (pIConfigHook == nullptr) return;
    CAutoLock lock(&m_lock);
    for (int i = 0; i < m_arHook.GetSize(); ++i)
        if (m_arHook[i] == pIConfigHook) return;
    m_arHook.Add(pIConfigHook);
}

void CLocalCfgBase::UnRegCfgHook(ICfgHook* pIConfigHook) {
    CORE_VERIFY(pIConfigHook != NULL);
    if (pIConfigHook == nullptr) return;
    CAutoLock lock(&m_lock);
    for (int i = 0; i < m_arHook.GetSize(); ++i) {
        if (m_arHook[i] == pIConfigHook) {
            m_arHook.RemoveAt(i);
            return;
        }
    }
}

void CLocalCfgBase::ClearCfgHook() {
    CAutoLock lock(&m_lock);
    m_arHook.RemoveAll();
}

void CLocalCfgBase::NotifyDelete(ILocalCfg* pCfg, const char* pszSection, const char* pszKey) {
    for (int nIndex = 0; nIndex < m_arHook.GetSize(); ++nIndex) {
        auto* pHook = static_cast<ICfgHook*>(m_arHook[nIndex]);
        CORE_VERIFY_TEXT(pHook != nullptr, "m_arHook[nIndex]!=NULL");
        if (pHook != nullptr) pHook->OnCfgDelete(pCfg, pszSection, pszKey);
    }
    m_bModified = true;
}

void CLocalCfgBase::NotifySetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                                   const char* pszValue) {
    for (int nIndex = 0; nIndex < m_arHook.GetSize(); ++nIndex) {
        auto* pHook = static_cast<ICfgHook*>(m_arHook[nIndex]);
        CORE_VERIFY_TEXT(pHook != nullptr, "m_arHook[nIndex]!=NULL");
        if (pHook != nullptr) pHook->OnCfgSetValue(pCfg, pszSection, pszKey, pszValue);
    }
    m_bModified = true;
}

void CLocalCfgBase::NotifySetInt(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                                 int nValue) {
    char szValue[kNumberTextSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%d", nValue);
    NotifySetValue(pCfg, pszSection, pszKey, szValue);
}

void CLocalCfgBase::NotifySetFloat(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                                   float fValue) {
    char szValue[kNumberTextSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%f", static_cast<double>(fValue));
    NotifySetValue(pCfg, pszSection, pszKey, szValue);
}

int CLocalCfgBase::EditCfgText(const std::function<bool(std::string& text)>& fnEdit) {
    CAutoLock lock(&m_lock);
    const TClibStr strText = GetCfgText();
    std::string text(strText.Str(), static_cast<size_t>(strText.GetLength()));
    if (!fnEdit || !fnEdit(text)) return kCfgNotStored;
    return SetCfgText(text.c_str());
}

void CLocalCfgBase::NotifySetText(ILocalCfg* pCfg) {
    for (int nIndex = 0; nIndex < m_arHook.GetSize(); ++nIndex) {
        auto* pHook = static_cast<ICfgHook*>(m_arHook[nIndex]);
        CORE_VERIFY_TEXT(pHook != nullptr, "m_arHook[nIndex]!=NULL");
        if (pHook != nullptr) pHook->OnCfgSetText(pCfg);
    }
    m_bModified = true;
}

bool CLocalCfgBase::LoadCfg(char* pBuffer, int nSize) {
    TClibArray<BYTE> arData;
    if (!ReadWholeFile(arData, m_szPath) || arData.GetSize() == 0) {
        arData.SetSize(0, -1);
        arData.SetSize(kEmptyTextBytes, -1);  // zero-filled
        std::memset(arData.GetData(), 0, kEmptyTextBytes);
    } else if (m_bEncrypted) {
        // Whole blocks only; a trailing part block stays as it is.
        int nWhole = arData.GetSize() / kBlock * kBlock;
        if (nWhole > 0) DaxCipher().Decrypt(arData.GetData(), nWhole);
    }
    if (pBuffer != nullptr && nSize > 0)
        std::memcpy(pBuffer, arData.GetData(), std::min(nSize, arData.GetSize()));
    // The text ends at its first zero byte (the padding of enciphered files).
    const char* pText = reinterpret_cast<const char*>(arData.GetData());
    int nLength = static_cast<int>(strnlen(pText, static_cast<size_t>(arData.GetSize())));
    bool bOk = ParseText(pText, nLength);
    m_bModified = false;
    return bOk;
}

bool CLocalCfgBase::SaveCfg(const char* pszText) {
    if (m_bNoSave || !m_bModified) return true;
    TClibStr strText;
    if (pszText != nullptr && pszText[0] != '\0') {
        strText = pszText;
    } else {
        strText = GetCfgText();
    }
    int nLength = strText.GetLength();
    bool bWritten;
    if (m_bEncrypted) {
        // Zero padding of at least 3 bytes, to a whole number of blocks.
        int nPadded = (nLength + kPadSlack) / kBlock * kBlock;
        std::vector<BYTE> data(static_cast<size_t>(nPadded), 0);
        std::memcpy(data.data(), strText.Str(), static_cast<size_t>(nLength));
        DaxCipher().Encrypt(data.data(), nPadded);
        bWritten = WriteFile(reinterpret_cast<const char*>(data.data()), nPadded);
    } else {
        bWritten = WriteFile(strText.Str(), nLength);
    }
    // A failed write keeps the object modified: the next flush tries again.
    if (bWritten) m_bModified = false;
    return bWritten;
}

bool CLocalCfgBase::WriteFile(const char* pData, int nLength) {
    CAtomicFile file;
    if (!file.Create(m_szPath, kNewFileMode)) {
        XLOG(XLOG_WARN, 0, kMsgOpenFailed, m_szPath);
        return false;
    }
    if (!file.Write(pData, static_cast<size_t>(nLength)) || !file.Commit()) {
        XLOG(XLOG_WARN, 0, kMsgSaveFailed, m_szPath);
        return false;
    }
    return true;
}

// ---- CCfgJson --------------------------------------------------------------

CCfgJson::CCfgJson(int nType, const char* pszPath, bool bEncrypted, bool bNoSave)
    : CLocalCfgBase(nType, pszPath, bEncrypted, bNoSave) {
    CORE_VERIFY_TEXT(nType == CfgType_Json || nType == CfgType_MemCache,
                     "CFGTyep==CfgType_Json||CFGTyep==CfgType_MemCache");
    m_pJson = new CJson();
    if (nType == CfgType_MemCache) {
        ParseText("{}", 2);
    } else if (!LoadCfg(nullptr, 0)) {
        XLOG(XLOG_ERROR, 0, kMsgJsonFailed, m_szPath);
        m_bDamaged = true;  // kept for the user to repair; never written over
    }
    TakeDocumentRoot();
}

CCfgJson::~CCfgJson() {
    if (m_CFGType == CfgType_Json && !m_bDamaged) SaveCfg(nullptr);
    if (m_hRoot != nullptr) JsonSetType(m_hRoot, JT_NULL);
}

bool CCfgJson::ParseText(const char* pszText, int nLength) {
    CORE_VERIFY(m_pJson != NULL);
    if (m_pJson == nullptr) return false;
    if (nLength == 0 || (nLength == 4 && std::memcmp(pszText, kNullText, 4) == 0)) {
        pszText = "{}";
        nLength = 2;
    }
    return m_pJson->LoadFromBuffer(pszText, nLength, CP_GBK, CP_GBK) != FALSE;
}

void CCfgJson::TakeDocumentRoot() {
    JsonNode* hRoot = m_pJson != nullptr ? m_pJson->GetRoot() : nullptr;
    if (hRoot == nullptr) return;
    m_hRoot = CJsonRef::Share(hRoot);
}

namespace {

// Splits a section path into at most kCfgSectionMax trimmed member names in
// the buffer; "/" is the root (0 names). -1 for a path that is too long or
// has too many members: it would address another place.
int SplitSection(const char* pszSection, char* pszBuffer, const char** ppNames) {
    if (pszSection == nullptr) pszSection = "";
    size_t nLength = std::strlen(pszSection);
    if (nLength >= static_cast<size_t>(kCfgSectionSize)) return -1;
    if (nLength == 1 && pszSection[0] == '/') return 0;
    // The common single name with nothing to trim needs no copy.
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t'; };
    if (nLength > 0 && std::memchr(pszSection, '/', nLength) == nullptr &&
        !isBlank(pszSection[0]) && !isBlank(pszSection[nLength - 1])) {
        ppNames[0] = pszSection;
        return 1;
    }
    std::memcpy(pszBuffer, pszSection, nLength + 1);
    return clibSplitStrEx(pszBuffer, "/", FALSE, const_cast<char**>(ppNames), kCfgSectionMax);
}

// Borrowed lookups for reads under the configuration's lock (no reference
// taken: the tree does not change while the lock is held). The first member
// of the name, as JsonGetChild finds it.
JsonNode* MemberOf(JsonNode* hObject, const char* pszName) {
    if (JsonGetType(hObject) != JT_OBJECT || hObject->pChildren == nullptr) return nullptr;
    auto* pMembers = static_cast<TClibList<void*>*>(hObject->pChildren);
    for (TClibPosition pos = pMembers->GetHeadPosition(); pos != nullptr;) {
        auto* hChild = static_cast<JsonNode*>(pMembers->GetNext(pos));
        if (hChild == nullptr) continue;
        const char* pszMember = hChild->strName.Str();
        // The first byte settles most mismatches without a call.
        if (pszMember[0] == pszName[0] && std::strcmp(pszMember, pszName) == 0) return hChild;
    }
    return nullptr;
}

JsonNode* ElementOf(JsonNode* hArray, long nIndex) {
    if (JsonGetType(hArray) != JT_ARRAY || hArray->pChildren == nullptr) return nullptr;
    auto* pElements = static_cast<TClibArray<void*>*>(hArray->pChildren);
    if (nIndex < 0 || nIndex >= pElements->GetSize()) return nullptr;
    return static_cast<JsonNode*>((*pElements)[static_cast<int>(nIndex)]);
}

}  // namespace

JsonNode* CCfgJson::WalkSection(const char* pszSection, bool bCreate, bool& rbValid) {
    char szSection[kCfgSectionSize];
    const char* apszNames[kCfgSectionMax];
    int nNames = SplitSection(pszSection, szSection, apszNames);
    rbValid = nNames >= 0;
    if (!rbValid || m_hRoot == nullptr) return nullptr;
    CJsonRef hNode = CJsonRef::Share(m_hRoot);
    for (int i = 0; i < nNames && hNode != nullptr; ++i) {
        // Reads never change the document: they stop where an object is missing.
        JsonNode* hNext = nullptr;
        if (bCreate || JsonGetType(hNode) == JT_OBJECT)
            hNext = JsonGetChild(hNode, apszNames[i], bCreate ? TRUE : FALSE);
        hNode.Reset(hNext);
    }
    return hNode.Detach();
}

JsonNode* CCfgJson::FindValue(const char* pszSection, const char* pszKey, int nIndex) {
    char szSection[kCfgSectionSize];
    const char* apszNames[kCfgSectionMax];
    int nNames = SplitSection(pszSection, szSection, apszNames);
    if (nNames < 0) return nullptr;
    JsonNode* hSection = m_hRoot;
    for (int i = 0; i < nNames && hSection != nullptr; ++i)
        hSection = MemberOf(hSection, apszNames[i]);
    if (hSection == nullptr) return nullptr;
    if (pszKey == nullptr) pszKey = "";
    if (nIndex < 0) return MemberOf(hSection, pszKey);
    return ElementOf(ElementOf(hSection, nIndex), std::atol(pszKey));
}

const char* CCfgJson::ValueText(const char* pszSection, const char* pszKey, int nIndex) {
    JsonNode* hValue = FindValue(pszSection, pszKey, nIndex);
    if (hValue == nullptr || JsonGetType(hValue) == JT_NULL) return nullptr;
    const char* pszText = JsonGetText(hValue, FALSE);
    return pszText == nullptr || IsNullText(pszText) ? nullptr : pszText;
}

bool CCfgJson::CanWrite(const char* pszSection) {
    char szSection[kCfgSectionSize];
    const char* apszNames[kCfgSectionMax];
    return m_hRoot != nullptr && SplitSection(pszSection, szSection, apszNames) >= 0;
}

bool CCfgJson::StoreValue(const char* pszSection, const char* pszKey, int nIndex,
                          JsonNode* hValue) {
    CJsonRef value(hValue);
    bool bValid;
    CJsonRef section(WalkSection(pszSection, true, bValid));
    if (section.Get() == nullptr || value.Get() == nullptr) return false;
    if (pszKey == nullptr) pszKey = "";
    if (nIndex < 0) {
        CJsonRef target(JsonGetChild(section.Get(), pszKey, TRUE));
        return target.Get() != nullptr && JsonAssign(target.Get(), value.Get()) != FALSE;
    }
    CJsonRef row(JsonGetChildAt(section.Get(), nIndex, TRUE));
    if (row.Get() == nullptr) return false;
    CJsonRef cell(JsonGetChildAt(row.Get(), static_cast<int>(std::atol(pszKey)), TRUE));
    return cell.Get() != nullptr && JsonAssign(cell.Get(), value.Get()) != FALSE;
}

int CCfgJson::FlushResult(BOOL bFlush) {
    return bFlush ? (FlushCfg(FALSE) == 0 ? 0 : kCfgSaveFailed) : 0;
}

int CCfgJson::AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return 0;
    NotifyDelete(this, pszSection, pszKey);
    StoreValue(pszSection, pszKey, -1, JsonCreateChild(nullptr, nullptr, JT_OBJECT));
    bool bValid;
    CJsonRef section(WalkSection(pszSection, false, bValid));
    int nCount = JsonGetCount(section.Get());
    FlushResult(bFlush);
    return nCount;
}

int CCfgJson::AddArrayItem(const char* pszSection, const char* pszKey, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return 0;
    NotifyDelete(this, pszSection, pszKey);
    bool bValid;
    CJsonRef section(WalkSection(pszSection, true, bValid));
    int nResult = 0;
    if (JsonGetType(section.Get()) == JT_ARRAY) {
        CJsonRef item(JsonCreateChild(section.Get(), nullptr, JT_ARRAY));
        nResult = JsonGetCount(section.Get()) - 1;
    } else {
        CJsonRef rows(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
        CJsonRef row(JsonCreateChild(rows.Get(), nullptr, JT_ARRAY));
        StoreValue(pszSection, pszKey, -1, rows.NewRef());
    }
    FlushResult(bFlush);
    return nResult;
}

int CCfgJson::DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return 0;
    NotifyDelete(this, pszSection, pszKey);
    StoreValue(pszSection, pszKey, nIndex,
               JsonCreateChild(nullptr, nullptr, nIndex < 0 ? JT_OBJECT : JT_ARRAY));
    FlushResult(bFlush);
    return 0;
}

int CCfgJson::GetCount(const char* pszSection, const char* pszKey, BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    return JsonGetCount(FindValue(pszSection, pszKey, -1));
}

int CCfgJson::GetMemberNames(const char* pszSection, TClibArray<TClibStr>& arrNames, BOOL bReload) {
    CAutoLock lock(&m_lock);
    arrNames.RemoveAll();
    if (bReload) ReloadCfg(FALSE);
    char szSection[kCfgSectionSize];
    const char* apszNames[kCfgSectionMax];
    int nNames = SplitSection(pszSection, szSection, apszNames);
    if (nNames < 0) return 0;
    JsonNode* hSection = m_hRoot;
    for (int i = 0; i < nNames && hSection != nullptr; ++i)
        hSection = MemberOf(hSection, apszNames[i]);
    if (JsonGetType(hSection) != JT_OBJECT || hSection->pChildren == nullptr) return 0;
    auto* pMembers = static_cast<TClibList<void*>*>(hSection->pChildren);
    for (TClibPosition pos = pMembers->GetHeadPosition(); pos != nullptr;) {
        auto* hChild = static_cast<JsonNode*>(pMembers->GetNext(pos));
        if (hChild != nullptr) arrNames.Add(hChild->strName.Str());
    }
    return static_cast<int>(arrNames.GetSize());
}

int CCfgJson::SetString(const char* pszSection, const char* pszKey, const char* pszValue,
                        int nIndex, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return kCfgNotStored;
    NotifySetValue(this, pszSection, pszKey, pszValue ? pszValue : "");
    if (!StoreValue(pszSection, pszKey, nIndex, JsonCreateString(pszValue ? pszValue : "")))
        return kCfgNotStored;
    return FlushResult(bFlush);
}

int CCfgJson::SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
                     BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return kCfgNotStored;
    NotifySetInt(this, pszSection, pszKey, nValue);
    if (!StoreValue(pszSection, pszKey, nIndex, JsonCreateInt(nValue))) return kCfgNotStored;
    return FlushResult(bFlush);
}

int CCfgJson::SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                       BOOL bFlush) {
    CAutoLock lock(&m_lock);
    if (!CanWrite(pszSection)) return kCfgNotStored;
    NotifySetFloat(this, pszSection, pszKey, fValue);
    if (!StoreValue(pszSection, pszKey, nIndex, JsonCreateDouble(static_cast<double>(fValue), 6)))
        return kCfgNotStored;
    return FlushResult(bFlush);
}

char* CCfgJson::GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                          int nIndex, BOOL bReload) {
    return GetStringDef(pszSection, pszKey, "", pszBuffer, nSize, nIndex, bReload);
}

char* CCfgJson::GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                             char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) {
    CAutoLock lock(&m_lock);
    CopyOut(pszBuffer, nSize, "");
    if (bReload) ReloadCfg(FALSE);
    const char* pszText = ValueText(pszSection, pszKey, nIndex);
    if (pszText != nullptr) return CopyOut(pszBuffer, nSize, pszText);
    if (pszDefault == nullptr || IsNullText(pszDefault)) pszDefault = "";
    return CopyOut(pszBuffer, nSize, pszDefault);
}

int CCfgJson::GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) {
    return GetIntDef(pszSection, pszKey, 0, nIndex, bReload);
}

int CCfgJson::GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                        BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszText = ValueText(pszSection, pszKey, nIndex);
    return pszText != nullptr ? std::atoi(pszText) : nDefault;
}

float CCfgJson::GetFloat(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) {
    return GetFloatDef(pszSection, pszKey, 0.0f, nIndex, bReload);
}

float CCfgJson::GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int nIndex,
                            BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszText = ValueText(pszSection, pszKey, nIndex);
    return pszText != nullptr ? static_cast<float>(std::atof(pszText)) : fDefault;
}

int CCfgJson::GetCfgData(char* pBuffer, int nSize) {
    CAutoLock lock(&m_lock);
    if (m_pJson == nullptr || m_pJson->GetRoot() == nullptr || pBuffer == nullptr || nSize <= 0)
        return 0;
    int nLength = 0;
    if (!m_pJson->SaveToBuffer(TRUE, pBuffer, nSize - 1, &nLength, CP_GBK, CP_GBK)) return 0;
    pBuffer[nLength] = '\0';
    return nLength;
}

TClibStr CCfgJson::GetCfgText() {
    CAutoLock lock(&m_lock);
    TClibStr strText;
    if (m_hRoot != nullptr) JsonToText(m_hRoot, TRUE, strText);
    return strText;
}

int CCfgJson::SetCfgText(const char* pszText) {
    CAutoLock lock(&m_lock);
    NotifySetText(this);
    CORE_VERIFY(m_pJson != NULL);
    if (m_pJson == nullptr || pszText == nullptr) return kCfgLoadFailed;
    if (!m_pJson->LoadFromBuffer(pszText, static_cast<int>(std::strlen(pszText)), CP_GBK, CP_GBK))
        return kCfgLoadFailed;
    TakeDocumentRoot();
    if (m_bDamaged) return kCfgLoadFailed;  // the damaged file stays for the user
    return SaveCfg(nullptr) ? 0 : kCfgSaveFailed;
}

int CCfgJson::ReloadCfg(BOOL bLock) {
    CAutoLock lock(bLock ? &m_lock : nullptr);
    if (m_CFGType == CfgType_MemCache) return 0;
    if (!LoadCfg(nullptr, 0)) {
        m_bDamaged = true;
        return kCfgLoadFailed;
    }
    m_bDamaged = false;
    TakeDocumentRoot();
    return 0;
}

int CCfgJson::FlushCfg(BOOL bLock) {
    CAutoLock lock(bLock ? &m_lock : nullptr);
    if (m_CFGType == CfgType_MemCache) return 0;
    if (m_bDamaged) return kCfgLoadFailed;
    return SaveCfg(nullptr) ? 0 : kCfgSaveFailed;
}

void CCfgJson::Close() {
    CAutoLock lock(&m_lock);
    if (m_pJson != nullptr) {
        CJsonRef hRoot(m_pJson->DetachRoot());
    }
}

// ---- CCfgXML ---------------------------------------------------------------

CCfgXML::CCfgXML(int nType, const char* pszPath, bool bEncrypted, bool bNoSave)
    : CLocalCfgBase(nType, pszPath, bEncrypted, bNoSave) {
    m_pCXMLPro = new CXMLPro(kXmlRootName);
    if (!LoadCfg(nullptr, 0)) XLOG(XLOG_ERROR, 0, kMsgXmlFailed, m_szPath);
}

CCfgXML::~CCfgXML() = default;

bool CCfgXML::ParseText(const char* pszText, int nLength) {
    // A text that does not parse leaves the document as it was, so that a
    // later write-back cannot replace the file with an emptied document.
    auto* pNew = new CXMLPro(kXmlRootName);
    if (nLength > 0 && !pNew->LoadFromBuffer(pszText, nLength, CP_GBK)) {
        delete pNew;
        return false;
    }
    if (pNew->GetRootItem() == nullptr) {
        // Nothing but a declaration or comments: an empty document.
        delete pNew;
        pNew = new CXMLPro(kXmlRootName);
    }
    delete m_pCXMLPro;
    m_pCXMLPro = pNew;
    return true;
}

HXMLITEM CCfgXML::FindItem(const char* pszSection, int nIndex, bool bCreate) {
    CORE_VERIFY(m_pCXMLPro != NULL);
    if (m_pCXMLPro == nullptr) return nullptr;
    HXMLITEM hRoot = m_pCXMLPro->GetRootItem();
    if (hRoot == nullptr) return nullptr;
    if (nIndex < 0) return m_pCXMLPro->FindPath(hRoot, pszSection ? pszSection : "", bCreate);
    // The repeated element is the last name of the path.
    TClibStr strPath = pszSection ? pszSection : "";
    int nCut = strPath.ReverseFind('/');
    HXMLITEM hParent =
        nCut >= 0 ? m_pCXMLPro->FindPath(hRoot, strPath.Left(nCut).Str(), bCreate) : hRoot;
    if (hParent == nullptr) return nullptr;
    return m_pCXMLPro->GetChildByIndex(hParent, strPath.Mid(nCut + 1).Str(), nIndex, bCreate);
}

const char* CCfgXML::FindAttr(const char* pszSection, const char* pszKey, int nIndex,
                              bool bCreate) {
    HXMLITEM hItem = FindItem(pszSection, nIndex, bCreate);
    if (hItem == nullptr) return nullptr;
    HXMLATTR hAttr = m_pCXMLPro->FindAttr(hItem, pszKey ? pszKey : "");
    return hAttr != nullptr ? m_pCXMLPro->AttrValue(hAttr) : nullptr;
}

void CCfgXML::StoreAttr(const char* pszSection, const char* pszKey, int nIndex,
                        const char* pszValue) {
    HXMLITEM hItem = FindItem(pszSection, nIndex, true);
    if (hItem != nullptr) m_pCXMLPro->SetAttribute(hItem, pszKey ? pszKey : "", pszValue);
}

int CCfgXML::FlushResult(BOOL bFlush) {
    return bFlush ? (FlushCfg(FALSE) == 0 ? 0 : kCfgSaveFailed) : 0;
}

int CCfgXML::AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    NotifyDelete(this, pszSection, pszKey);
    if (m_pCXMLPro == nullptr) return 0;
    HXMLITEM hSection =
        m_pCXMLPro->FindPath(m_pCXMLPro->GetRootItem(), pszSection ? pszSection : "", true);
    int nResult = 0;
    if (hSection != nullptr && pszKey != nullptr && pszKey[0] != '\0') {
        nResult = CXMLItemRef(m_pCXMLPro, hSection).GetChildCount(pszKey);
        m_pCXMLPro->GetChildByIndex(hSection, pszKey, nResult, true);
    }
    FlushResult(bFlush);
    return nResult;
}

int CCfgXML::DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) {
    CAutoLock lock(&m_lock);
    NotifyDelete(this, pszSection, pszKey);
    if (m_pCXMLPro == nullptr) return 0;
    HXMLITEM hSection =
        m_pCXMLPro->FindPath(m_pCXMLPro->GetRootItem(), pszSection ? pszSection : "", false);
    if (hSection != nullptr) {
        const char* pszName = pszKey ? pszKey : "";
        HXMLITEM hItem = nIndex < 0 ? m_pCXMLPro->FindPath(hSection, pszName, false)
                                    : m_pCXMLPro->GetChildByIndex(hSection, pszName, nIndex, false);
        if (hItem != nullptr) m_pCXMLPro->ClearItem(hItem);
    }
    FlushResult(bFlush);
    return 0;
}

int CCfgXML::GetCount(const char* pszSection, const char* pszKey, BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    if (m_pCXMLPro == nullptr) return 0;
    HXMLITEM hSection =
        m_pCXMLPro->FindPath(m_pCXMLPro->GetRootItem(), pszSection ? pszSection : "", false);
    if (hSection == nullptr) return 0;
    return CXMLItemRef(m_pCXMLPro, hSection).GetChildCount(pszKey ? pszKey : "");
}

int CCfgXML::SetString(const char* pszSection, const char* pszKey, const char* pszValue, int nIndex,
                       BOOL bFlush) {
    CAutoLock lock(&m_lock);
    NotifySetValue(this, pszSection, pszKey, pszValue ? pszValue : "");
    StoreAttr(pszSection, pszKey, nIndex, pszValue ? pszValue : "");
    return FlushResult(bFlush);
}

int CCfgXML::SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
                    BOOL bFlush) {
    CAutoLock lock(&m_lock);
    NotifySetInt(this, pszSection, pszKey, nValue);
    char szValue[kNumberTextSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%d", nValue);
    StoreAttr(pszSection, pszKey, nIndex, szValue);
    return FlushResult(bFlush);
}

int CCfgXML::SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                      BOOL bFlush) {
    CAutoLock lock(&m_lock);
    NotifySetFloat(this, pszSection, pszKey, fValue);
    char szValue[kNumberTextSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%f", static_cast<double>(fValue));
    StoreAttr(pszSection, pszKey, nIndex, szValue);
    return FlushResult(bFlush);
}

char* CCfgXML::GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                         int nIndex, BOOL bReload) {
    CAutoLock lock(&m_lock);
    CopyOut(pszBuffer, nSize, "");
    if (bReload) ReloadCfg(FALSE);
    // With an index the element path is not created by this read.
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, nIndex < 0);
    return CopyOut(pszBuffer, nSize, pszValue ? pszValue : "");
}

char* CCfgXML::GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                            char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) {
    CAutoLock lock(&m_lock);
    CopyOut(pszBuffer, nSize, "");
    if (bReload) ReloadCfg(FALSE);
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, nIndex < 0);
    const char* pszText = pszValue ? pszValue : (pszDefault ? pszDefault : "");
    return CopyOut(pszBuffer, nSize, IsNullText(pszText) ? "" : pszText);
}

int CCfgXML::GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, true);
    return pszValue ? std::atoi(pszValue) : 0;
}

int CCfgXML::GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                       BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, nIndex < 0);
    return pszValue ? std::atoi(pszValue) : nDefault;
}

float CCfgXML::GetFloat(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, true);
    return pszValue ? static_cast<float>(std::atof(pszValue)) : 0.0f;
}

float CCfgXML::GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int nIndex,
                           BOOL bReload) {
    CAutoLock lock(&m_lock);
    if (bReload) ReloadCfg(FALSE);
    const char* pszValue = FindAttr(pszSection, pszKey, nIndex, nIndex < 0);
    return pszValue ? static_cast<float>(std::atof(pszValue)) : fDefault;
}

int CCfgXML::GetCfgData(char* pBuffer, int nSize) {
    CAutoLock lock(&m_lock);
    if (m_pCXMLPro == nullptr || pBuffer == nullptr || nSize <= 1) return 0;
    int nLength = 0;
    if (!m_pCXMLPro->SaveToBuffer(pBuffer, nSize - 1, &nLength, CP_GBK, kCodePageUtf8) ||
        nLength > nSize - 1)
        return 0;
    pBuffer[nLength] = '\0';
    return nLength;
}

TClibStr CCfgXML::GetCfgText() {
    CAutoLock lock(&m_lock);
    TClibStr strText;
    if (m_pCXMLPro == nullptr) return strText;
    int nNeeded = 0;
    if (!m_pCXMLPro->SaveToBuffer(nullptr, 0, &nNeeded, CP_GBK, CP_GBK) || nNeeded <= 0)
        return strText;
    std::vector<char> buffer(static_cast<size_t>(nNeeded) + 1, '\0');
    int nLength = 0;
    if (m_pCXMLPro->SaveToBuffer(buffer.data(), nNeeded, &nLength, CP_GBK, CP_GBK) &&
        nLength <= nNeeded)
        strText = TClibStr(buffer.data(), nLength);
    return strText;
}

int CCfgXML::SetCfgText(const char* pszText) {
    CAutoLock lock(&m_lock);
    NotifySetText(this);
    if (pszText == nullptr || !ParseText(pszText, static_cast<int>(std::strlen(pszText)))) {
        XLOG(XLOG_ERROR, 0, kMsgLoadFailed, m_szPath);
        return kCfgLoadFailed;
    }
    return SaveCfg(nullptr) ? 0 : kCfgSaveFailed;
}

int CCfgXML::ReloadCfg(BOOL bLock) {
    CAutoLock lock(bLock ? &m_lock : nullptr);
    if (!LoadCfg(nullptr, 0)) {
        XLOG(XLOG_ERROR, 0, kMsgLoadFailed, m_szPath);
        return kCfgLoadFailed;
    }
    return 0;
}

int CCfgXML::FlushCfg(BOOL bLock) {
    CAutoLock lock(bLock ? &m_lock : nullptr);
    return SaveCfg(nullptr) ? 0 : kCfgSaveFailed;
}

void CCfgXML::Close() {
    CAutoLock lock(&m_lock);
    if (m_pCXMLPro != nullptr) m_pCXMLPro->EmptyRoot();
}

// ---- CCfgINI and CCfgOther -------------------------------------------------

CCfgINI::CCfgINI(int nType, const char* pszPath, bool bEncrypted, bool bNoSave)
    : CLocalCfgBase(nType, pszPath, bEncrypted, bNoSave) {
    if (!PathFileExists(m_szPath)) XLOG(XLOG_WARN, 0, kMsgMissing, m_szPath);
}

bool CCfgINI::TypedAllowed() const {
    if (m_CFGType == CfgType_INI) return true;
    CORE_VERIFY_TEXT(m_CFGType != CfgType_Other, "m_CFGType!=CfgType_Other");
    return false;
}

int CCfgINI::AddNode(const char* pszSection, const char* pszKey, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return 0;
    NotifyDelete(this, pszSection, pszKey);
    WritePrivateProfileString(pszSection, pszKey, "", m_szPath);
    return 0;
}

int CCfgINI::AddArrayItem(const char*, const char*, BOOL) {
    CORE_VERIFY_TEXT(m_CFGType != CfgType_Json, "m_CFGType!=CfgType_Json");
    return 0;
}

int CCfgINI::DeleteData(const char* pszSection, const char* pszKey, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return 0;
    NotifyDelete(this, pszSection, pszKey);
    XLOG(XLOG_WARN, 0, kMsgIniDelete);
    return 0;
}

int CCfgINI::GetCount(const char*, const char*, BOOL) {
    if (TypedAllowed()) XLOG(XLOG_WARN, 0, kMsgIniCount);
    return 0;
}

int CCfgINI::GetMemberNames(const char* pszSection, TClibArray<TClibStr>& arrNames, BOOL) {
    CAutoLock lock(&m_lock);
    arrNames.RemoveAll();
    if (!TypedAllowed() || pszSection == nullptr || pszSection[0] == '\0') return 0;
    // A list cut short ends at nSize - 2: grow until it fits.
    std::vector<char> buffer(4096);
    for (;;) {
        DWORD nSize = static_cast<DWORD>(buffer.size());
        DWORD nGot =
            GetPrivateProfileString(pszSection, nullptr, "", buffer.data(), nSize, m_szPath);
        if (nGot + 2 < nSize || buffer.size() >= (1u << 24)) break;
        buffer.assign(buffer.size() * 4, '\0');
    }
    for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1)
        arrNames.Add(p);
    return static_cast<int>(arrNames.GetSize());
}

int CCfgINI::SetString(const char* pszSection, const char* pszKey, const char* pszValue, int,
                       BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return kCfgNotStored;
    NotifySetValue(this, pszSection, pszKey, pszValue ? pszValue : "");
    return WritePrivateProfileString(pszSection, pszKey, pszValue, m_szPath) ? 0 : kCfgSaveFailed;
}

int CCfgINI::SetInt(const char* pszSection, const char* pszKey, int nValue, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return kCfgNotStored;
    NotifySetInt(this, pszSection, pszKey, nValue);
    char szValue[kNumberTextSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%d", nValue);
    return WritePrivateProfileString(pszSection, pszKey, szValue, m_szPath) ? 0 : kCfgSaveFailed;
}

int CCfgINI::SetFloat(const char* pszSection, const char* pszKey, float fValue, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return kCfgNotStored;
    NotifySetFloat(this, pszSection, pszKey, fValue);
    char szValue[kIniFloatSize];
    clibSafeSprintf(szValue, sizeof(szValue), "%f", static_cast<double>(fValue));
    return WritePrivateProfileString(pszSection, pszKey, szValue, m_szPath) ? 0 : kCfgSaveFailed;
}

char* CCfgINI::GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                         int nIndex, BOOL bReload) {
    return GetStringDef(pszSection, pszKey, "", pszBuffer, nSize, nIndex, bReload);
}

char* CCfgINI::GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                            char* pszBuffer, WORD nSize, int, BOOL) {
    static char s_szEmpty[1] = "";
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return s_szEmpty;
    if (pszBuffer == nullptr || nSize == 0) return pszBuffer;
    GetPrivateProfileString(pszSection, pszKey, pszDefault ? pszDefault : "", pszBuffer, nSize,
                            m_szPath);
    return pszBuffer;
}

int CCfgINI::GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) {
    return GetIntDef(pszSection, pszKey, 0, nIndex, bReload);
}

int CCfgINI::GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return 0;
    return GetPrivateProfileInt(pszSection, pszKey, nDefault, m_szPath);
}

float CCfgINI::GetFloat(const char* pszSection, const char* pszKey, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return 0.0f;
    char szValue[kIniFloatSize];
    GetPrivateProfileString(pszSection, pszKey, "0.0", szValue, sizeof(szValue), m_szPath);
    return static_cast<float>(std::atof(szValue));
}

float CCfgINI::GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int, BOOL) {
    CAutoLock lock(&m_lock);
    if (!TypedAllowed()) return 0.0f;
    char szDefault[kNumberTextSize];
    clibSafeSprintf(szDefault, sizeof(szDefault), "%f", static_cast<double>(fDefault));
    char szValue[kNumberTextSize];
    GetPrivateProfileString(pszSection, pszKey, szDefault, szValue, sizeof(szValue), m_szPath);
    return static_cast<float>(std::atof(szValue));
}

int CCfgINI::GetCfgData(char* pBuffer, int nSize) {
    CAutoLock lock(&m_lock);
    LoadCfg(pBuffer, nSize);
    return 1;
}

TClibStr CCfgINI::GetCfgText() {
    CAutoLock lock(&m_lock);
    TClibArray<BYTE> arData;
    if (!ReadWholeFile(arData, m_szPath) || arData.GetSize() == 0) return TClibStr();
    return TClibStr(reinterpret_cast<const char*>(arData.GetData()), arData.GetSize());
}

int CCfgINI::SetCfgText(const char* pszText) {
    CAutoLock lock(&m_lock);
    NotifySetText(this);
    return SaveCfg(pszText) ? 1 : kCfgSaveFailed;
}

int CCfgINI::ReloadCfg(BOOL) {
    XLOG(XLOG_WARN, 0, kMsgNoReload, m_szPath);
    return 1;
}

int CCfgINI::FlushCfg(BOOL) {
    XLOG(XLOG_WARN, 0, kMsgNoFlush, m_szPath);
    return 1;
}

}  // namespace qim::mobile

// ---- DES buffers -----------------------------------------------------------

namespace {

constexpr int kDesBlock = 8;
// Data from this length on would have an enciphered length beyond 31 bits.
constexpr int kDesMaxData = 2147483641;

// The first 8 bytes of the key text, zero-padded; -3 for a missing or
// empty key.
int DesKey(const char* pszKey, int nKeyLength, BYTE* pKey8) {
    if (nKeyLength == 0) nKeyLength = static_cast<int>(std::strlen(pszKey));
    if (nKeyLength == 0) return -3;
    std::memset(pKey8, 0, kDesBlock);
    std::memcpy(pKey8, pszKey, static_cast<size_t>(std::min(nKeyLength, kDesBlock)));
    return 0;
}

}  // namespace

void DESCryptBlock(const CDesCipher& des, const BYTE* pIn, BYTE* pOut) {
    des.CipherBlock8(pIn, pOut);
}

int DESEncryptBuffer(const char* pszKey, int nKeyLength, const BYTE* pData, int nDataLength,
                     BYTE* pOut, int* pnOutLength) {
    if (nKeyLength < 0 || nDataLength < 0 || (pnOutLength != nullptr && *pnOutLength < 0))
        return -1;
    // Too long to report its enciphered length: refused, not reported as done.
    if (nDataLength >= kDesMaxData) return -1;
    if (pszKey == nullptr || pData == nullptr || pOut == nullptr) return -3;
    BYTE abyKey[kDesBlock];
    if (DesKey(pszKey, nKeyLength, abyKey) != 0) return -3;
    if (nDataLength == 0) {
        size_t nText = std::strlen(reinterpret_cast<const char*>(pData));
        if (nText == 0) return -3;
        if (nText >= static_cast<size_t>(kDesMaxData)) return -1;
        nDataLength = static_cast<int>(nText);
    }
    int nOutLength = (nDataLength + (kDesBlock - 1)) / kDesBlock * kDesBlock;
    if (pnOutLength != nullptr) {
        if (*pnOutLength != 0 && *pnOutLength < nOutLength) return -2;
        *pnOutLength = nOutLength;
    }
    CDesCipher des(kDesModeSingle);
    des.BuildSchedule(abyKey, kDesEncrypt);
    int nWhole = nDataLength / kDesBlock * kDesBlock;
    for (int i = 0; i < nWhole; i += kDesBlock)
        DESCryptBlock(des, pData + i, pOut + i);
    if (nWhole < nDataLength) {
        BYTE abyLast[kDesBlock] = {};
        std::memcpy(abyLast, pData + nWhole, static_cast<size_t>(nDataLength - nWhole));
        DESCryptBlock(des, abyLast, pOut + nWhole);
    }
    std::memset(abyKey, 0, sizeof(abyKey));
    return 0;
}

int DESDecryptBuffer(const char* pszKey, int nKeyLength, const BYTE* pData, int nDataLength,
                     BYTE* pOut, int nOutSize) {
    if (nKeyLength < 0 || nDataLength < 0 || nOutSize < 0) return -1;
    if (pszKey == nullptr || pData == nullptr || pOut == nullptr) return -3;
    BYTE abyKey[kDesBlock];
    if (DesKey(pszKey, nKeyLength, abyKey) != 0) return -3;
    if (nDataLength == 0 || nDataLength % kDesBlock != 0) return -4;
    if (nOutSize != 0 && nOutSize < nDataLength) return -2;
    CDesCipher des(kDesModeSingle);
    des.BuildSchedule(abyKey, kDesDecrypt);
    for (int i = 0; i < nDataLength; i += kDesBlock)
        DESCryptBlock(des, pData + i, pOut + i);
    std::memset(abyKey, 0, sizeof(abyKey));
    return 0;
}
