// Protected resource files: some folders of the home folder hold enciphered
// files, and some are shipped packed as ZIP packages. CFileSecurityMag
// serves such a file by its ordinary path: it finds whether the path lies in
// a protected or a packaged folder, reads the loose file or the package
// entry, and deciphers it when the folder's manifest says so. Nothing
// outside the home folder is ever served. CFileSecurityMagSvc offers the
// store as the data service "FileSecurityMagSvc".
#pragma once

#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/UnzipFileEx.h"

namespace qim::mobile {

constexpr int kFileSecurityMaxItems = 15;

// The "DecryptRule" of a manifest: comma-separated patterns, each a prefix,
// a "*" and an extension part.
struct DecryptRule {
    std::string strText;  // at most 259 characters
    std::vector<std::string> arItems;
};

class CFileSecurityMag {
public:
    CFileSecurityMag();
    ~CFileSecurityMag();
    CFileSecurityMag(const CFileSecurityMag&) = delete;
    CFileSecurityMag& operator=(const CFileSecurityMag&) = delete;

    // The key text empty: the key setting of enciphered files.
    void Init(const char* pszHome, const char* pszProtectedList, const char* pszPackageList,
              const char* pszKey);
    // The file's full size when the buffer is smaller (the buffer then holds
    // its first bytes, not deciphered); the bytes delivered when the buffer
    // is large enough; 0 when a protected loose file cannot be read; -1 when
    // the path is not served.
    int GetFile(const char* pszPath, void* pBuffer, int nSize);
    void ReleaseAll();

    // Path texts.
    static std::string NormalizePath(const std::string& strPath);
    // The path with its ".." components resolved below the home folder;
    // empty when it is not served (outside the home folder, more than 15
    // components, beginning with "..").
    std::string ResolvePath(const std::string& strNormalized) const;
    static std::string FindListPrefix(const std::string& strRelative,
                                      const std::vector<std::string>& arList);
    std::string IsProtectedFile(const std::string& strPath) const;
    bool IsZipPackagePath(const std::string& strPath) const;
    // The package and the folder prefix (ending in "/") it serves.
    bool FindZipPackage(const std::string& strResolved, std::string& strPackage,
                        std::string& strFolder) const;
    static bool LoadManifest(CUnzipFileEx* pZip, const std::string& strFolderManifest,
                             DecryptRule& rule);
    static bool MatchRule(const DecryptRule& rule, const std::string& strName);

    // How many packages the store holds open.
    size_t GetPackageCount();

private:
    // The relative path of a path below the home folder; false otherwise.
    bool RelativePath(const std::string& strPath, std::string& strRelative) const;
    int GetPackageFile(const std::string& strResolved, const std::string& strPackage,
                       const std::string& strFolder, void* pBuffer, int nSize) REQUIRES(m_lock);
    int GetProtectedFile(const std::string& strResolved, const std::string& strItem, void* pBuffer,
                         int nSize) REQUIRES(m_lock);
    void Decipher(void* pBuffer, int nLength) const;

    std::map<std::string, std::unique_ptr<CUnzipFileEx>> m_mapPackages GUARDED_BY(m_lock);
    std::map<std::string, DecryptRule> m_mapRules GUARDED_BY(m_lock);
    std::string m_strHome;  // without its final "/"
    std::vector<std::string> m_arProtected;
    std::vector<std::string> m_arPackages;
    std::string m_strKey;     // never logged
    CRITICAL_SECTION m_lock;  // recursive
};

class CFileSecurityMagSvc : public CDataServiceBase {
public:
    CFileSecurityMagSvc(IMBClient* pClient, IAppCore* pAppCore);

    int GetOpt(const char* pszKey, ...) override;
    int SendRequest(uint64_t, const char*, int) override { return 0; }
    CFileSecurityMag& GetStore() { return m_store; }

    static const ServiceClassRecord* GetClassRecord();

private:
    CFileSecurityMag m_store;
};

}  // namespace qim::mobile
