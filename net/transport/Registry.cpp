#include "net/transport/Registry.h"

#include <cstdint>
#include <cstring>

#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/ValueText.h"
#include "base/sys/Profile.h"
#include "net/transport/FileModes.h"

namespace {

constexpr DWORD kFirstReadSize = 16384;
// A value text beyond this is not read: no registry file of this system
// comes near it, and a damaged one must not take the process's memory.
constexpr DWORD kLargestValueText = 64u << 20;
constexpr char kUnknownCompany[] = "Unknown Company";
constexpr char kUnknownProduct[] = "Unknown Product";
constexpr char kMachineSuffix[] = "lm.ini";
constexpr char kUserSuffix[] = "cu.ini";
constexpr char kListSeparator = ';';

}  // namespace

CRegistry::CRegistry(const char* pszName, BOOL bMachine, const char* pszRoot)
    : m_strName(pszName), m_bMachine(bMachine ? 1 : 0), m_strRoot(pszRoot) {}

CRegistry::~CRegistry() = default;

void CRegistry::SetKeyName(const char* pszPath) {
    m_strName = pszPath;
    const int nSlash = m_strName.Find('/');
    const int nBackslash = m_strName.Find('\\');
    int nSeparator = nSlash;
    if (nSeparator < 0 || (nBackslash >= 0 && nBackslash < nSeparator)) nSeparator = nBackslash;
    if (nSeparator < 0) {
        m_strCompany = m_strName;
        m_strProduct.Empty();
    } else {
        m_strCompany = m_strName.Left(nSeparator);
        m_strProduct = m_strName.Mid(nSeparator + 1);
    }
    m_strProduct.Replace('/', '-');
    m_strProduct.Replace('\\', '-');
    if (m_strCompany.GetLength() == 0) m_strCompany = kUnknownCompany;
    if (m_strProduct.GetLength() == 0) m_strProduct = kUnknownProduct;
}

TClibStr CRegistry::GetFileName() const {
    // Without a registry folder the files go to the user's own data folder,
    // never beside the program.
    const char* pszFolder = clibGetRegistryDir();
    if (pszFolder[0] == '\0') {
        pszFolder = clibGetUsersDir();
        clibCreatePrivateDirectories(pszFolder);
    }
    TClibStr strFile;
    strFile.Format("%s%s-%s.%s", pszFolder, m_strCompany.Str(), m_strProduct.Str(),
                   m_bMachine ? kMachineSuffix : kUserSuffix);
    return strFile;
}

BOOL CRegistry::WriteString(const char* pszSection, const char* pszValue, const char* pszText) {
    return WritePrivateProfileString(pszSection, pszValue, pszText, GetFileName().Str());
}

BOOL CRegistry::WriteInt(const char* pszSection, const char* pszValue, int nValue) {
    return WritePrivateProfileInt(pszSection, pszValue, nValue, GetFileName().Str());
}

BOOL CRegistry::WriteBinary(const char* pszSection, const char* pszValue, const void* pData,
                            int nLength) {
    if (pData == nullptr || nLength <= 0 || nLength > (INT32_MAX - 1) / 2) return FALSE;
    TClibStr strHex;
    char* pszHex = strHex.GetBuffer(nLength * 2 + 1);
    if (pszHex == nullptr) return FALSE;
    clibBinToHex(pData, nLength, pszHex, nLength * 2 + 1);
    strHex.ReleaseBuffer(nLength * 2);
    return WriteString(pszSection, pszValue, strHex.Str());
}

BOOL CRegistry::WriteBinary(const char* pszSection, const char* pszValue,
                            const TClibArray<BYTE>& bytes) {
    return WriteBinary(pszSection, pszValue, bytes.GetData(), bytes.GetSize());
}

BOOL CRegistry::WriteStringList(const char* pszSection, const char* pszValue,
                                const TClibArray<TClibStr>& items) {
    TClibStr strText;
    for (int i = 0; i < items.GetSize(); ++i) {
        if (i > 0) strText += kListSeparator;
        strText += items[i];
    }
    return WriteString(pszSection, pszValue, strText.Str());
}

bool CRegistry::ReadText(const char* pszSection, const char* pszValue, TClibStr& strText) {
    const TClibStr strFile = GetFileName();
    // A value that fills the buffer may have been cut: read again with room
    // to spare, so that long binary values come back whole.
    for (DWORD nSize = kFirstReadSize; nSize <= kLargestValueText; nSize *= 2) {
        char* pszBuffer = strText.GetBuffer(static_cast<int>(nSize));
        if (pszBuffer == nullptr) break;
        DWORD nRead =
            GetPrivateProfileString(pszSection, pszValue, "", pszBuffer, nSize, strFile.Str());
        strText.ReleaseBuffer(static_cast<int>(nRead));
        if (nRead + 1 < nSize) {
            strText.FreeExtra();
            return nRead > 0;
        }
    }
    strText.Empty();
    return false;
}

TClibStr CRegistry::ReadString(const char* pszSection, const char* pszValue,
                               const char* pszDefault) {
    TClibStr strText;
    if (!ReadText(pszSection, pszValue, strText)) return TClibStr(pszDefault);
    return strText;
}

int CRegistry::ReadInt(const char* pszSection, const char* pszValue, int nDefault) {
    return GetPrivateProfileInt(pszSection, pszValue, nDefault, GetFileName().Str());
}

BOOL CRegistry::ReadStringList(const char* pszSection, const char* pszValue,
                               TClibArray<TClibStr>& items) {
    TClibStr strText;
    if (!ReadText(pszSection, pszValue, strText)) return TRUE;
    const char* p = strText.Str();
    while (*p != '\0') {
        const char* pEnd = std::strchr(p, kListSeparator);
        if (pEnd == nullptr) {
            items.Add(p);
            break;
        }
        items.Add(TClibStr(p, static_cast<int>(pEnd - p)).Str());
        p = pEnd + 1;
    }
    return TRUE;
}

BOOL CRegistry::ReadBinary(const char* pszSection, const char* pszValue, TClibArray<BYTE>& bytes) {
    TClibStr strText;
    if (!ReadText(pszSection, pszValue, strText) || strText.GetLength() % 2 != 0) return FALSE;
    const int nLength = strText.GetLength() / 2;
    TClibArray<BYTE> decoded;
    decoded.SetSize(nLength);
    if (decoded.GetSize() != nLength ||
        clibHexToBinN(strText.Str(), strText.GetLength(), decoded.GetData(), nLength) != nLength) {
        return FALSE;
    }
    bytes.Copy(decoded);
    return TRUE;
}

BOOL CRegistry::ReadBinaryFixed(const char* pszSection, const char* pszValue, void* pBuffer,
                                int nLength, const void* pDefault) {
    if (pBuffer == nullptr || nLength <= 0) return FALSE;
    TClibStr strText;
    if (ReadText(pszSection, pszValue, strText) &&
        strText.GetLength() == static_cast<long long>(nLength) * 2 &&
        clibHexToBinN(strText.Str(), strText.GetLength(), pBuffer, nLength) == nLength) {
        return TRUE;
    }
    if (pDefault != nullptr) {
        std::memcpy(pBuffer, pDefault, static_cast<size_t>(nLength));
    } else {
        std::memset(pBuffer, 0, static_cast<size_t>(nLength));
    }
    return FALSE;
}

int CRegistry::ReadBinaryToBuffer(const char* pszSection, const char* pszValue, void* pBuffer,
                                  int nSize) {
    if (pBuffer == nullptr || nSize <= 0) return 0;
    TClibStr strText;
    if (!ReadText(pszSection, pszValue, strText) || strText.GetLength() % 2 != 0 ||
        strText.GetLength() / 2 > nSize) {
        return 0;
    }
    return clibHexToBinN(strText.Str(), strText.GetLength(), pBuffer, nSize);
}

BOOL CRegistry::KeepPrivate() {
    return KeepFileToOwner(GetFileName().Str());
}
