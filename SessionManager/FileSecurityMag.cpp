/*
 * Serves files from below one home folder, either out of a zip package lying on the file's path or
 * as loose files under listed prefixes, and deciphers those that a manifest's rule names. A
 * request enters through GetOpt, which hands it to the store's GetFile; there the path is
 * normalized, resolved against the home folder, and passed to the package branch first, then to
 * the protected-file branch. Both branches end in MatchRule and, on a match, Decipher. Open
 * packages and parsed rules stay cached between requests. GetFile holds the store's lock from the
 * path check to the last byte, and the helpers below it rely on that. Init has to run before the
 * first request, since an empty home folder refuses every path.
 */
#include "SessionManager/FileSecurityMag.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/HomePath.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"
#include "crypto/symmetric/Blowfish.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"

namespace qim::mobile {

namespace {

// Longest list text that is kept, without the terminator; the service's buffers are one byte
// larger. Longer lists are cut here, which can shorten their last item.
constexpr size_t kListTextSize = 511;
constexpr size_t kRuleTextSize = 259;
constexpr size_t kKeyNameSize = 259;

constexpr char kMsgInit[] = "CFileSecurityMag::Init(%s,%s)";
constexpr char kMsgRelative[] = "strNoHomePath (%s)";
constexpr char kMsgLoadZip[] = "\xbc\xd3\xd4\xd8zip\xce\xc4\xbc\xfe(%s)";  // 加载zip文件(%s)
constexpr char kMsgFind[] = "\xb2\xe9\xd5\xd2\xce\xc4\xbc\xfe(%s)";        // 查找文件(%s)
constexpr char kMsgDecrypt[] = "\xbd\xe2\xc3\xdc\xce\xc4\xbc\xfe(%s)";     // 解密文件(%s)
constexpr char kMsgUsePackage[] =
    "\xd7\xee\xd6\xd5\xca\xb9\xd3\xc3\xce\xc4\xbc\xfe(%s,%s)";  // 最终使用文件(%s,%s)

std::string Trim(const std::string& str) {
    size_t b = str.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = str.find_last_not_of(" \t\r\n");
    return str.substr(b, e - b + 1);
}

// Splits at the separator into at most nMax pieces (the rest is dropped).
std::vector<std::string> Split(const std::string& str, char chSep, size_t nMax, bool bTrim) {
    // The result has at least one piece whenever nMax is above zero: an empty text gives one empty
    // piece, and "a,,b" gives "a", "" and "b". ResolvePath depends on this when it looks at the
    // first component unchecked.
    std::vector<std::string> ar;
    size_t nStart = 0;
    while (ar.size() < nMax) {
        size_t nEnd = str.find(chSep, nStart);
        std::string piece = str.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        ar.push_back(bTrim ? Trim(piece) : piece);
        if (nEnd == std::string::npos) break;
        nStart = nEnd + 1;
    }
    return ar;
}

// Every component, however many.
std::vector<std::string> Components(const std::string& str) {
    // Pieces are not trimmed, because blanks may belong to a file name.
    return Split(str, '/', static_cast<size_t>(-1), false);
}

// Makes one pass from left to right and does not look again at what it inserted, so replacing "//"
// by "/" turns "///" into "//". The searched text must not be empty, or the position would never
// advance.
void ReplaceAllInPlace(std::string& str, const std::string& from, const std::string& to) {
    std::string out;
    size_t nPos = 0;
    for (;;) {
        size_t nHit = str.find(from, nPos);
        if (nHit == std::string::npos) break;
        out.append(str, nPos, nHit - nPos);
        out += to;
        nPos = nHit + from.size();
    }
    out.append(str, nPos, std::string::npos);
    str.swap(out);
}

std::string ListText(const char* psz) {
    std::string str = psz != nullptr ? psz : "";
    if (str.size() > kListTextSize) str.resize(kListTextSize);
    return str;
}

bool ParseRule(const char* pText, size_t nLength, DecryptRule& rule) {
    CJson json;
    if (pText == nullptr || nLength == 0 ||
        !json.LoadFromBuffer(pText, static_cast<int>(nLength), CP_GBK, CP_GBK) ||
        json.GetRoot() == nullptr)
        return false;
    TClibStr strRule;
    {
        CJsonRef hPublic(JsonGetChild(json.GetRoot(), "Public", FALSE));
        CJsonRef hRule(hPublic != nullptr ? JsonGetChild(hPublic, "DecryptRule", FALSE) : nullptr);
        if (hRule.HasValue()) JsonGetTextInto(hRule, strRule);
    }
    std::string str = strRule.Str();
    if (str.empty()) return false;
    if (str.size() > kRuleTextSize) str.resize(kRuleTextSize);
    rule.strText = str;
    rule.arItems = Split(str, ',', kFileSecurityMaxItems, true);
    return true;
}

}  // namespace

CFileSecurityMag::CFileSecurityMag() {
    clibInitCriticalSection(TRUE, &m_lock);
}

CFileSecurityMag::~CFileSecurityMag() {
    // Has to come before the lock is deleted, because ReleaseAll enters it.
    ReleaseAll();
    std::fill(m_strKey.begin(), m_strKey.end(), '\0');
    DeleteCriticalSection(&m_lock);
}

void CFileSecurityMag::Init(const char* pszHome, const char* pszProtectedList,
                            const char* pszPackageList, const char* pszKey) {
    CAutoLock lock(&m_lock);
    if (pszKey != nullptr && pszKey[0] != 0) {
        // Without a key from the caller the configuration's key is used. It is taken by its
        // returned length rather than up to a terminator, and the stack copy is cleared once the
        // member holds it.
        m_strKey = pszKey;
    } else {
        char szKey[260];
        int nLength = CfgGetDaxKeyText(szKey, sizeof(szKey));
        m_strKey.assign(szKey, static_cast<size_t>(nLength));
        std::memset(szKey, 0, sizeof(szKey));
    }
    m_strHome = NormalizePath(pszHome != nullptr ? pszHome : "");
    // RelativePath expects a slash directly behind the home text, so "/app/" has to be stored as
    // "/app". A lone "/" is left as it is.
    while (m_strHome.size() > 1 && m_strHome.back() == '/')
        m_strHome.pop_back();
    std::string strProtected = ListText(pszProtectedList);
    std::string strPackages = ListText(pszPackageList);
    m_arProtected = Split(strProtected, ',', kFileSecurityMaxItems, true);
    m_arPackages = Split(strPackages, ',', kFileSecurityMaxItems, true);
    XLOG(XLOG_INFO, 0, kMsgInit, strProtected.c_str(), strPackages.c_str());
}

// Rules and packages go together, since a package's rule is read when the package is opened. The
// next request for a package opens it and reads its manifest again.
void CFileSecurityMag::ReleaseAll() {
    CAutoLock lock(&m_lock);
    m_mapRules.clear();
    m_mapPackages.clear();  // closes every package
}

size_t CFileSecurityMag::GetPackageCount() {
    CAutoLock lock(&m_lock);
    return m_mapPackages.size();
}

std::string CFileSecurityMag::NormalizePath(const std::string& strPath) {
    std::string str = strPath;
    // The two-character forms go first: an escaped slash or a doubled backslash becomes one slash.
    // If single backslashes were replaced before them, each would become two slashes.
    ReplaceAllInPlace(str, "\\/", "/");
    ReplaceAllInPlace(str, "\\\\", "/");
    ReplaceAllInPlace(str, "\\", "/");
    ReplaceAllInPlace(str, "/./", "/");
    ReplaceAllInPlace(str, "//", "/");
    // Everything from the first '#' on is dropped, so "page.html#top" names "page.html"; a file
    // with '#' in its name cannot be reached.
    size_t nHash = str.find('#');
    if (nHash != std::string::npos) str.resize(nHash);
    if (str.find("file:///") != std::string::npos) str.erase(0, std::min<size_t>(8, str.size()));
    return str;
}

// Expects a normalized path. With the home folder "/app", "/app/a.txt" gives "a.txt", while
// "/app/" fails for having nothing behind the slash and "/application/a.txt" fails because the
// character after the prefix is not a slash. On false strRelative keeps its old value.
bool CFileSecurityMag::RelativePath(const std::string& strPath, std::string& strRelative) const {
    if (m_strHome.empty() || strPath.size() <= m_strHome.size() + 1 ||
        strPath.compare(0, m_strHome.size(), m_strHome) != 0 || strPath[m_strHome.size()] != '/')
        return false;
    strRelative = strPath.substr(m_strHome.size() + 1);
    return true;
}

// Turns a normalized path into one without "..", or into an empty string, which callers take as a
// refusal.
std::string CFileSecurityMag::ResolvePath(const std::string& strNormalized) const {
    std::string strRelative;
    if (!RelativePath(strNormalized, strRelative)) return std::string();
    std::vector<std::string> arParts = Components(strRelative);
    // More components than the walk takes, or a path that climbs from its
    // start, would name a file outside the home folder.
    if (arParts.size() > static_cast<size_t>(kFileSecurityMaxItems) || arParts[0] == "..")
        return std::string();
    std::string strResolved;
    if (arParts.size() <= 1) {
        strResolved = strNormalized;
    } else {
        std::vector<std::string> arKept;
        int nSkip = 0;
        // Walking from the end lets each ".." cancel the nearest name before it that is still
        // uncancelled. For "a/b/../c", "c" is kept, ".." raises the skip count to 1, "b" uses it
        // up and "a" is kept, giving "a/c". Names are collected in reverse and joined backwards
        // below. A skip count left over at the start has nothing to cancel and is dropped.
        for (size_t i = arParts.size(); i-- > 0;) {
            if (arParts[i] == "..") {
                ++nSkip;
            } else if (nSkip > 0) {
                --nSkip;
            } else {
                arKept.push_back(arParts[i]);
            }
        }
        strResolved = m_strHome;
        for (size_t i = arKept.size(); i-- > 0;)
            strResolved += "/" + arKept[i];
    }
    std::string strHome = m_strHome + "/";
    if (!IsPathBelow(strResolved.c_str(), strHome.c_str())) return std::string();
    return strResolved;
}

// Returns the first item, in list order, that the path begins with, even when a later one is
// longer. The comparison is by characters, not by components: "data" also matches "database/x",
// while "data/" is limited to that folder. Empty items are passed over because they would match
// every path.
std::string CFileSecurityMag::FindListPrefix(const std::string& strRelative,
                                             const std::vector<std::string>& arList) {
    for (const std::string& strItem : arList) {
        if (!strItem.empty() && strRelative.compare(0, strItem.size(), strItem) == 0)
            return strItem;
    }
    return std::string();
}

// Returns the matching list item rather than a flag, since GetProtectedFile needs it to find the
// manifest and as the key of the cached rule.
std::string CFileSecurityMag::IsProtectedFile(const std::string& strPath) const {
    std::string strRelative;
    if (!RelativePath(strPath, strRelative)) return std::string();
    XLOG(XLOG_INFO, 0, kMsgRelative, strRelative.c_str());
    return FindListPrefix(strRelative, m_arProtected);
}

bool CFileSecurityMag::IsZipPackagePath(const std::string& strPath) const {
    std::string strRelative;
    if (!RelativePath(strPath, strRelative)) return false;
    XLOG(XLOG_INFO, 0, kMsgRelative, strRelative.c_str());
    return !FindListPrefix(strRelative, m_arPackages).empty();
}

bool CFileSecurityMag::FindZipPackage(const std::string& strResolved, std::string& strPackage,
                                      std::string& strFolder) const {
    if (!IsZipPackagePath(strResolved)) return false;
    std::string strRelative;
    // The result needs no check: IsZipPackagePath has just succeeded with the same path.
    RelativePath(strResolved, strRelative);
    std::vector<std::string> arParts = Components(strRelative);
    if (arParts.size() <= 1 || arParts.size() > static_cast<size_t>(kFileSecurityMaxItems))
        return false;
    // Tries the deepest folder first and climbs, so the nearest package wins. For
    // "web/app/img/a.png" the folders are "web/app/img/", "web/app/" and "web/"; the home folder
    // itself is not tried. The outputs are set when a package is found and not otherwise.
    for (size_t nFolder = arParts.size() - 1; nFolder-- > 0;) {
        std::string strF = m_strHome + "/";
        for (size_t i = 0; i <= nFolder; ++i)
            strF += arParts[i] + "/";
        std::string strCandidate;
        std::string strSetting = strF + "loadsetting.json";
        // Where the setting file exists it alone decides: if it gives no usable name, the zip
        // named after the folder is not tried and the search goes on one folder up.
        if (FileExists(strSetting.c_str())) {
            CJson json;
            TClibStr strName;
            if (json.LoadFromFile(strSetting.c_str(), CP_GBK, CP_GBK) &&
                json.GetRoot() != nullptr) {
                CJsonRef hName(JsonGetChild(json.GetRoot(), "CurUseName", FALSE));
                if (hName.HasValue()) JsonGetTextInto(hName, strName);
            }
            // The named package lies in that folder: a name that leaves it
            // names no package.
            if (IsPlainFileName(strName.Str())) strCandidate = strF + strName.Str();
        } else {
            strCandidate = strF + arParts[nFolder] + ".zip";
        }
        if (!strCandidate.empty() && FileExists(strCandidate.c_str())) {
            strPackage = strCandidate;
            strFolder = strF;
            XLOG(XLOG_INFO, 0, kMsgUsePackage, strF.c_str(), strCandidate.c_str());
            return true;
        }
    }
    return false;
}

// Two sources share this method: with a package the manifest is its entry "manifest.json" and the
// path is ignored; with a null package the path names a loose file.
bool CFileSecurityMag::LoadManifest(CUnzipFileEx* pZip, const std::string& strFolderManifest,
                                    DecryptRule& rule) {
    if (pZip != nullptr) {
        if (!pZip->LocateFile("manifest.json") || !pZip->OpenCurrentFile()) return false;
        uint64_t nSize = pZip->GetCurrentFileSize();
        // A manifest is a few lines; a huge declared size is a damaged one.
        if (nSize > (1u << 20)) {
            pZip->CloseCurrentFile();
            return false;
        }
        // The extra byte keeps the buffer non-empty for an entry of size 0.
        std::vector<char> text(static_cast<size_t>(nSize) + 1, '\0');
        int nRead =
            nSize > 0 ? pZip->ReadCurrentFile(text.data(), static_cast<uint32_t>(nSize)) : 0;
        pZip->CloseCurrentFile();
        if (nRead <= 0) return false;
        return ParseRule(text.data(), static_cast<size_t>(nRead), rule);
    }
    TClibArray<BYTE> arData;
    if (!ReadWholeFile(arData, strFolderManifest.c_str()) || arData.GetSize() == 0) return false;
    return ParseRule(reinterpret_cast<const char*>(arData.GetData()),
                     static_cast<size_t>(arData.GetSize()), rule);
}

bool CFileSecurityMag::MatchRule(const DecryptRule& rule, const std::string& strName) {
    size_t nDot = strName.rfind('.');
    size_t nSlash = strName.rfind('/');
    // A dot counts when it lies behind the last slash, so "v1.2/readme" has no extension.
    std::string strExt = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)
                             ? strName.substr(nDot + 1)
                             : std::string();
    for (const std::string& strItem : rule.arItems) {
        if (strItem.empty()) continue;
        size_t nStar = strItem.find('*');
        std::string strPrefix = strItem.substr(0, nStar);
        std::string strExtPart = nStar != std::string::npos ? strItem.substr(nStar + 1) : "";
        if (strName.compare(0, strPrefix.size(), strPrefix) != 0) continue;
        if (strExtPart.empty()) return true;
        // The step of one skips the character after the star, normally the dot, because strExt is
        // held without it. strExtPart is not empty here, so the step stays inside the text.
        if (strcasecmp(strExtPart.c_str() + 1, strExt.c_str()) == 0) return true;
    }
    return false;
}

// Works in place on whole Blowfish blocks of 8 bytes; a shorter tail stays as stored. Of 21 bytes,
// 16 are deciphered and the last 5 are left alone. Callers pass a file that was read completely,
// from its first byte.
void CFileSecurityMag::Decipher(void* pBuffer, int nLength) const {
    CBlowfish cipher(m_strKey.data(), static_cast<int>(m_strKey.size()));
    cipher.Decrypt(pBuffer, nLength / 8 * 8);
}

// Returns -1 on failure and the entry's full size otherwise. A result above nSize tells the caller
// that the buffer was too small.
int CFileSecurityMag::GetPackageFile(const std::string& strResolved, const std::string& strPackage,
                                     const std::string& strFolder, void* pBuffer, int nSize) {
    CUnzipFileEx* pZip = nullptr;
    auto it = m_mapPackages.find(strPackage);
    if (it == m_mapPackages.end()) {
        XLOG(XLOG_INFO, 0, kMsgLoadZip, strPackage.c_str());
        auto zip = std::make_unique<CUnzipFileEx>();
        if (!zip->Open(strPackage.c_str(), false)) return -1;
        DecryptRule rule;
        // A package without a usable manifest is still served, with nothing deciphered, and the
        // manifest is not looked for again while the package stays open. A package that fails to
        // open is not cached, so the next request tries it again.
        if (LoadManifest(zip.get(), std::string(), rule)) m_mapRules[strPackage] = rule;
        // Taken before the move below empties zip; the object stays where it is when its ownership
        // passes to the map.
        pZip = zip.get();
        m_mapPackages[strPackage] = std::move(zip);
    } else {
        pZip = it->second.get();
    }
    auto itRule = m_mapRules.find(strPackage);
    const DecryptRule* pRule = itRule != m_mapRules.end() ? &itRule->second : nullptr;

    XLOG(XLOG_INFO, 0, kMsgFind, strResolved.c_str());
    // strFolder ends in a slash and was built from the leading components of strResolved, so what
    // remains is the entry name: "/app/web/img/a.png" with the folder "/app/web/" gives
    // "img/a.png".
    std::string strEntry = strResolved.substr(strFolder.size());
    if (!pZip->LocateFile(strEntry.c_str()) || !pZip->OpenCurrentFile()) return -1;
    uint64_t nEntrySize = pZip->GetCurrentFileSize();
    // The size is also the return value, which is an int, so a larger entry cannot be reported.
    if (nEntrySize > 0x7FFFFFFF) {
        pZip->CloseCurrentFile();
        return -1;
    }
    const int nEntry = static_cast<int>(nEntrySize);
    int nWant = std::min(nSize, nEntry);
    int nRead = 0;
    // One read may deliver less than asked for, so reading goes on until the wanted count is
    // reached or a call yields nothing.
    while (nRead < nWant) {
        int n = pZip->ReadCurrentFile(static_cast<char*>(pBuffer) + nRead,
                                      static_cast<uint32_t>(nWant - nRead));
        if (n <= 0) break;
        nRead += n;
    }
    // An entry read whole is checked against its CRC-32: damaged bytes are
    // not served as the file.
    bool bClosed = pZip->CloseCurrentFile();
    if (nRead < nWant || (nWant == nEntry && !bClosed)) return -1;
    // With a buffer of 100 bytes and an entry of 250, the first 100 bytes are copied as stored,
    // not deciphered, and 250 is returned so that the caller can ask again with enough room. A
    // size of 0 thus works as a size query, though GetFile still wants a non-null buffer.
    if (nSize < nEntry) return nEntry;
    if (pRule != nullptr && MatchRule(*pRule, strEntry)) {
        XLOG(XLOG_INFO, 0, kMsgDecrypt, strResolved.c_str());
        Decipher(pBuffer, nEntry);
        return nEntry;
    }
    return nRead;
}

int CFileSecurityMag::GetProtectedFile(const std::string& strResolved, const std::string& strItem,
                                       void* pBuffer, int nSize) {
    TClibArray<BYTE> arData;
    // A file that cannot be read gives 0, the same as an empty file, and not the -1 of the package
    // branch.
    if (!ReadWholeFile(arData, strResolved.c_str()) || arData.GetSize() > 0x7FFFFFFF) return 0;
    const int nFile = static_cast<int>(arData.GetSize());
    if (nFile > 0)
        std::memcpy(pBuffer, arData.GetData(), static_cast<size_t>(std::min(nFile, nSize)));
    // As with packages, a buffer that is too small gets the leading bytes as stored and the full
    // size is returned.
    if (nSize < nFile) return nFile;

    std::string strItemFolder = strItem;
    while (!strItemFolder.empty() && strItemFolder.back() == '/')
        strItemFolder.pop_back();
    // The map serves both branches: packages are filed under their full path, protected items
    // under their text from the list. A missing or unusable manifest leaves no entry, so it is
    // looked for again at the next read.
    auto it = m_mapRules.find(strItem);
    if (it == m_mapRules.end()) {
        DecryptRule rule;
        if (LoadManifest(nullptr, m_strHome + "/" + strItemFolder + "/manifest.json", rule))
            it = m_mapRules.emplace(strItem, rule).first;
    }
    if (it != m_mapRules.end()) {
        // With home "/app", item "web/" and file "/app/web/js/a.js", the cut is at 4 + 1 + 3 = 8,
        // leaving "/js/a.js"; the loop then drops the slash, so that the name begins the way the
        // rule's prefixes do.
        std::string strName = strResolved.substr(m_strHome.size() + 1 + strItemFolder.size());
        while (!strName.empty() && strName[0] == '/')
            strName.erase(0, 1);
        if (MatchRule(it->second, strName)) {
            XLOG(XLOG_INFO, 0, kMsgDecrypt, strResolved.c_str());
            Decipher(pBuffer, nFile);
        }
    }
    return nFile;
}

// Returns -1 for bad arguments, for a path that does not resolve below the home folder and for a
// file that neither list covers.
int CFileSecurityMag::GetFile(const char* pszPath, void* pBuffer, int nSize) {
    if (pszPath == nullptr || pBuffer == nullptr || nSize < 0) return -1;
    // Held for the whole read because a cached package has one current entry, which a second
    // request would change.
    CAutoLock lock(&m_lock);
    std::string strResolved = ResolvePath(NormalizePath(pszPath));
    if (strResolved.empty()) return -1;
    std::string strPackage, strFolder;
    // Once a package is found it answers alone: an entry missing from it gives -1, even if a loose
    // file of that name exists.
    if (FindZipPackage(strResolved, strPackage, strFolder))
        return GetPackageFile(strResolved, strPackage, strFolder, pBuffer, nSize);
    std::string strItem = IsProtectedFile(strResolved);
    if (!strItem.empty()) return GetProtectedFile(strResolved, strItem, pBuffer, nSize);
    return -1;
}

// ---- CFileSecurityMagSvc ----------------------------------------------------

namespace {

const ServiceClassRecord g_fileSecurityRecord = {"CFileSecurityMagSvc", "FileSecurityMagSvc",
                                                 &CreateServiceOf<CFileSecurityMagSvc>};

}  // namespace

CFileSecurityMagSvc::CFileSecurityMagSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "FileSecurityMagSvc", kServiceHookFirst) {
    ILocalCfg* pSystemCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    CORE_VERIFY(pSystemCfg != NULL);
    char szProtected[kListTextSize + 1] = "";
    char szPackages[kListTextSize + 1] = "";
    char szKeyName[kKeyNameSize + 1] = "";
    // Without a system configuration both lists stay empty. Each then splits into a single empty
    // item, which FindListPrefix skips, so every file request ends in -1.
    if (pSystemCfg != nullptr) {
        pSystemCfg->GetString("Public", "FileSecurityList", szProtected, sizeof(szProtected), -1,
                              FALSE);
        pSystemCfg->GetString("Public", "ZipPackageList", szPackages, sizeof(szPackages), -1,
                              FALSE);
        pSystemCfg->GetString("Public", "PkgSignPubKeyName", szKeyName, sizeof(szKeyName), -1,
                              FALSE);
    }
    TClibStr strHome = pAppCore != nullptr ? pAppCore->GetHomePath() : TClibStr();
    std::string strKey;
    if (szKeyName[0] != 0) {
        TClibArray<BYTE> arKey;
        // Home path and name are joined without a separator, so one of them has to bring the
        // slash.
        std::string strKeyPath = std::string(strHome.Str()) + szKeyName;
        if (ReadWholeFile(arKey, strKeyPath.c_str()) && arKey.GetSize() > 0) {
            const char* p = reinterpret_cast<const char*>(arKey.GetData());
            // The key ends at the first zero byte or at the end of the file. It is not trimmed, so
            // a line break at the end of the file becomes part of it. If the file is missing or
            // empty, strKey stays empty and Init falls back to the configuration's key.
            strKey.assign(p, strnlen(p, static_cast<size_t>(arKey.GetSize())));
            std::memset(arKey.GetData(), 0, static_cast<size_t>(arKey.GetSize()));
        }
    }
    m_store.Init(strHome.Str(), szProtected, szPackages, strKey.c_str());
    std::fill(strKey.begin(), strKey.end(), '\0');
}

const ServiceClassRecord* CFileSecurityMagSvc::GetClassRecord() {
    return &g_fileSecurityRecord;
}

// Knows the one option "GetFile", whose arguments are the path, the buffer and the size, in that
// order; other keys give 0. The size must be passed as a 64-bit integer, because a variable
// argument is read with exactly the type named here.
int CFileSecurityMagSvc::GetOpt(const char* pszKey, ...) {
    if (pszKey == nullptr || std::strcmp(pszKey, "GetFile") != 0) return 0;
    va_list args;
    va_start(args, pszKey);
    const char* pszPath = va_arg(args, const char*);
    void* pBuffer = va_arg(args, void*);
    int64_t nSize64 = va_arg(args, int64_t);
    va_end(args);
    XLOG(XLOG_INFO, 0, kMsgLoadZip, pszPath != nullptr ? pszPath : "");
    // The low 32 bits of the size count: 0xFFFFFFFF becomes -1, which GetFile refuses.
    return m_store.GetFile(pszPath, pBuffer, static_cast<int>(static_cast<uint32_t>(nSize64)));
}

}  // namespace qim::mobile
