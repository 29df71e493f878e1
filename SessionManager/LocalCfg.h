// The core's local configuration files behind one interface, ILocalCfg:
// typed values (texts, integers, floats) addressed by a section, a key and
// an optional row index, the whole text, reload and write-back, and hooks
// told about every change before it happens. Kinds:
//
//   CfgType_Json 0      JSON file, read at creation, written on demand and
//                       when the object goes
//   CfgType_Xml 1       XML file, read at creation, written on demand
//   CfgType_INI 2       INI file through the profile functions
//   CfgType_MemCache 3  JSON kept in memory ("{}" at start); never read or
//                       flushed, written only by SetCfgText
//   CfgType_Other 5     no typed values; whole-text operations as for INI
//
// Addressing. JSON: the section is a "/"-separated path of at most ten
// member names (at most 259 characters) from the root object, "/" being the
// root itself; a longer path is refused (reads find nothing, writes store
// nothing and tell no hook). Without a row index (-1) the key is a member of
// the section; with index n the value is element atol(key) of element n of
// the section's array. XML: values are attributes named by the key, of the
// section element (with index n: the n-th element named by the section).
// INI: section and key of the file.
//
// Files are GBK. A path whose extension is exactly "dax" is enciphered:
// Blowfish (ECB) under the process-wide key text of CfgSetDaxKeyText, the
// text zero-padded to a multiple of 8 at least 3 bytes longer. That is
// obfuscation, not protection: no secret belongs in a ".dax" file.
//
// Write-back replaces the file whole or not at all (a temporary file renamed
// over it; new files are owner-only), and a failed write keeps the object
// modified so that the next flush tries again. A JSON file that did not
// parse is never written over until a reload reads it cleanly.
//
// Each object has one recursive lock that every operation holds for its
// whole run, so a hook may call back into the same object on its thread.
// Hooks are not owned and run on the caller's thread.
#pragma once

#include <functional>
#include <string>

#include "SessionManager/AppCore.h"
#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"
#include "data/json/JsonRef.h"
#include "data/xml/XmlCore.h"

class CJson;
class CXMLPro;
struct JsonNode;

namespace qim::mobile {

enum CfgType {
    CfgType_Json = 0,
    CfgType_Xml = 1,
    CfgType_INI = 2,
    CfgType_MemCache = 3,
    CfgType_Other = 5,
};

constexpr int kCfgPathSize = 256;     // at most 255 characters
constexpr int kCfgNameSize = 48;      // the file name without extension
constexpr int kCfgSectionMax = 10;    // members of a JSON section path
constexpr int kCfgSectionSize = 260;  // a JSON section path: at most 259 characters
// Setter results beside 0, and the results of load and save failures.
constexpr int kCfgNotStored = 1;
constexpr int kCfgLoadFailed = 22;  // kCoreLoadCfgFailed
constexpr int kCfgSaveFailed = 23;  // kCoreSaveCfgFailed

class ILocalCfg : public IObject {
public:
    virtual int GetCfgType() = 0;
    virtual const char* GetCfgPath() = 0;
    virtual const char* GetCfgName() = 0;

    // JSON: the member becomes an empty object, the section's member count
    // comes back. XML: a new element of that name after the others, its
    // position. INI: the key with an empty value, 0.
    virtual int AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) = 0;
    // JSON: a section array gets a new empty array (its position); else the
    // member becomes an array holding one empty array (0). Others: 0.
    virtual int AddArrayItem(const char* pszSection, const char* pszKey, BOOL bFlush) = 0;
    // JSON: the member (or with an index the cell) is emptied. XML: the
    // element's children and attributes go. INI: nothing.
    virtual int DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) = 0;
    // Members or elements of the member (JSON), child elements of that name
    // (XML); 0 for INI.
    virtual int GetCount(const char* pszSection, const char* pszKey, BOOL bReload) = 0;
    // The names of the section's members in file order into arrNames
    // (emptied first): JSON members of the section object, INI keys that
    // have values. XML and Other hold none. Returns how many.
    virtual int GetMemberNames(const char* pszSection, TClibArray<TClibStr>& arrNames,
                               BOOL bReload) = 0;

    // Setters tell the hooks, store the value (creating what is missing on
    // the way) and flush when asked. 0 when stored; kCfgNotStored when the
    // address is refused or the kind holds no values; kCfgSaveFailed when
    // the flush failed (the value stays in memory).
    virtual int SetString(const char* pszSection, const char* pszKey, const char* pszValue,
                          int nIndex, BOOL bFlush) = 0;
    // The value's text into the buffer (at most nSize - 1 bytes); empty when
    // missing or null. Returns the buffer.
    virtual char* GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                            int nIndex, BOOL bReload) = 0;
    virtual char* GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                               char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) = 0;
    virtual int SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
                       BOOL bFlush) = 0;
    virtual int GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) = 0;
    virtual int GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                          BOOL bReload) = 0;
    virtual int SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                         BOOL bFlush) = 0;
    virtual float GetFloat(const char* pszSection, const char* pszKey, int nIndex,
                           BOOL bReload) = 0;
    virtual float GetFloatDef(const char* pszSection, const char* pszKey, float fDefault,
                              int nIndex, BOOL bReload) = 0;

    // JSON: the compact text (0 when it does not fit with its zero); XML:
    // the text in UTF-8; INI and Other: the file's bytes, and 1.
    virtual int GetCfgData(char* pBuffer, int nSize) = 0;
    // JSON: compact text; XML: GBK text; INI and Other: the file as on disk.
    virtual TClibStr GetCfgText() = 0;
    // Replaces the whole text and writes it: 0 (JSON, XML), 1 (INI, Other);
    // kCfgLoadFailed for a text that does not parse (the old content stays)
    // or a damaged JSON file not written over; kCfgSaveFailed when the write
    // failed.
    virtual int SetCfgText(const char* pszText) = 0;
    // Replaces the whole text with what fnEdit makes of GetCfgText's text,
    // holding the lock from the read to the write: a value another thread
    // sets meanwhile waits and lands after, instead of being written over by
    // a text read before it. When fnEdit returns false nothing is written
    // and kCfgNotStored comes back, else SetCfgText's result. fnEdit runs
    // under the lock and must not wait for a thread that uses this object.
    virtual int EditCfgText(const std::function<bool(std::string& text)>& fnEdit) = 0;
    // JSON and XML re-read the file: 0, or kCfgLoadFailed. MemCache: 0 and
    // nothing. INI and Other: 1. The lock is taken only with bLock.
    virtual int ReloadCfg(BOOL bLock) = 0;
    // JSON and XML write the file when modified: 0, or kCfgSaveFailed (the
    // object stays modified), or kCfgLoadFailed for a damaged JSON file.
    // MemCache: 0. INI and Other: 1.
    virtual int FlushCfg(BOOL bLock) = 0;
    virtual int ReadCfgData(char* pBuffer, int nSize) = 0;
    // JSON: the document drops its root, values stay readable until the
    // next reload. XML: the document is emptied. Others: nothing.
    virtual void Close() = 0;

    // A hook is registered once; null is refused.
    virtual void RegCfgHook(ICfgHook* pIConfigHook) = 0;
    virtual void UnRegCfgHook(ICfgHook* pIConfigHook) = 0;
    virtual void ClearCfgHook() = 0;
    // Tell every hook, in registration order, then mark the object
    // modified. Called under the caller's lock.
    virtual void NotifyDelete(ILocalCfg* pCfg, const char* pszSection, const char* pszKey) = 0;
    virtual void NotifySetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                                const char* pszValue) = 0;
    virtual void NotifySetInt(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                              int nValue) = 0;
    virtual void NotifySetFloat(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                                float fValue) = 0;
    virtual void NotifySetText(ILocalCfg* pCfg) = 0;
};

// What the kinds share: path, flags, hooks, lock, and the file operations.
class CLocalCfgBase : public ILocalCfg {
public:
    CLocalCfgBase(int nType, const char* pszPath, bool bEncrypted, bool bNoSave);
    ~CLocalCfgBase() override;
    CLocalCfgBase(const CLocalCfgBase&) = delete;
    CLocalCfgBase& operator=(const CLocalCfgBase&) = delete;

    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    int GetCfgType() override { return m_CFGType; }
    const char* GetCfgPath() override { return m_szPath; }
    const char* GetCfgName() override { return m_szName; }
    int ReadCfgData(char* pBuffer, int nSize) override { return GetCfgData(pBuffer, nSize); }
    int GetMemberNames(const char*, TClibArray<TClibStr>& arrNames, BOOL) override {
        arrNames.RemoveAll();
        return 0;
    }

    void RegCfgHook(ICfgHook* pIConfigHook) override;
    void UnRegCfgHook(ICfgHook* pIConfigHook) override;
    void ClearCfgHook() override;
    void NotifyDelete(ILocalCfg* pCfg, const char* pszSection, const char* pszKey) override;
    void NotifySetValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                        const char* pszValue) override;
    void NotifySetInt(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                      int nValue) override;
    void NotifySetFloat(ILocalCfg* pCfg, const char* pszSection, const char* pszKey,
                        float fValue) override;
    void NotifySetText(ILocalCfg* pCfg) override;
    int EditCfgText(const std::function<bool(std::string& text)>& fnEdit) override;

    bool IsEncrypted() const { return m_bEncrypted; }
    bool IsNoSave() const { return m_bNoSave; }
    bool IsModified() const { return m_bModified; }

protected:
    // Reads the file (deciphered), copies up to nSize bytes into pBuffer
    // when one is given and parses it for the JSON and XML kinds; clears the
    // modified flag. False when the text does not parse.
    bool LoadCfg(char* pBuffer, int nSize);
    // Writes the text (empty: GetCfgText) when modified and saving is
    // allowed; the modified flag is cleared only when the file was written.
    // False when the write failed.
    bool SaveCfg(const char* pszText);
    // Replaces the file with the bytes, whole or not at all; false when not.
    bool WriteFile(const char* pData, int nLength);
    // Parses the deciphered text into the kind's document.
    virtual bool ParseText(const char* pszText, int nLength) = 0;

    int m_CFGType;
    CJson* m_pJson;              // JSON kinds only; owned
    CJsonRef m_hRoot;            // JSON kinds: the root in use
    CXMLPro* m_pCXMLPro;         // XML kind only; owned
    TClibArray<void*> m_arHook;  // ICfgHook*, not owned, in registration order
    bool m_bEncrypted;
    char m_szPath[kCfgPathSize];
    char m_szName[kCfgNameSize];
    bool m_bNoSave;
    bool m_bModified;
    CRITICAL_SECTION m_lock;  // recursive; guards everything above
};

class CCfgJson : public CLocalCfgBase {
public:
    // The type must be CfgType_Json or CfgType_MemCache. A JSON file that
    // does not parse leaves the object without values (reads give defaults)
    // and marks it damaged: it is not written over.
    CCfgJson(int nType, const char* pszPath, bool bEncrypted, bool bNoSave);
    // A JSON (not MemCache) object writes itself back first when modified.
    ~CCfgJson() override;

    int AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) override;
    int AddArrayItem(const char* pszSection, const char* pszKey, BOOL bFlush) override;
    int DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) override;
    int GetCount(const char* pszSection, const char* pszKey, BOOL bReload) override;
    int GetMemberNames(const char* pszSection, TClibArray<TClibStr>& arrNames,
                       BOOL bReload) override;
    int SetString(const char* pszSection, const char* pszKey, const char* pszValue, int nIndex,
                  BOOL bFlush) override;
    char* GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                    int nIndex, BOOL bReload) override;
    char* GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                       char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) override;
    int SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
               BOOL bFlush) override;
    int GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    int GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                  BOOL bReload) override;
    int SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                 BOOL bFlush) override;
    float GetFloat(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    float GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int nIndex,
                      BOOL bReload) override;
    int GetCfgData(char* pBuffer, int nSize) override;
    TClibStr GetCfgText() override;
    int SetCfgText(const char* pszText) override;
    int ReloadCfg(BOOL bLock) override;
    int FlushCfg(BOOL bLock) override;
    void Close() override;

    // The file did not parse at the last read; it is kept as it is.
    bool IsDamaged() const { return m_bDamaged; }

protected:
    bool ParseText(const char* pszText, int nLength) override;

private:
    // The section's node (one reference) or null. Writes (bCreate) get a
    // pending node where the path is missing; reads stop at the first
    // missing or non-object member. rbValid is false for a refused path.
    JsonNode* WalkSection(const char* pszSection, bool bCreate, bool& rbValid);
    // The value node for reading, borrowed (valid under the lock while the
    // tree does not change), or null.
    JsonNode* FindValue(const char* pszSection, const char* pszKey, int nIndex);
    // Stores the node (consumed) at the address; false when not stored.
    bool StoreValue(const char* pszSection, const char* pszKey, int nIndex, JsonNode* hValue);
    // The value's text, borrowed like FindValue; null when missing, null,
    // "null" or "<null>".
    const char* ValueText(const char* pszSection, const char* pszKey, int nIndex);
    // Whether writes to the section may go ahead (a valid path and a root).
    bool CanWrite(const char* pszSection);
    int FlushResult(BOOL bFlush);
    void TakeDocumentRoot();

    bool m_bDamaged = false;
};

class CCfgXML : public CLocalCfgBase {
public:
    CCfgXML(int nType, const char* pszPath, bool bEncrypted, bool bNoSave);
    ~CCfgXML() override;

    int AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) override;
    int AddArrayItem(const char*, const char*, BOOL) override { return 0; }
    int DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) override;
    int GetCount(const char* pszSection, const char* pszKey, BOOL bReload) override;
    int SetString(const char* pszSection, const char* pszKey, const char* pszValue, int nIndex,
                  BOOL bFlush) override;
    char* GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                    int nIndex, BOOL bReload) override;
    char* GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                       char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) override;
    int SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
               BOOL bFlush) override;
    int GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    int GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                  BOOL bReload) override;
    int SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                 BOOL bFlush) override;
    float GetFloat(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    float GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int nIndex,
                      BOOL bReload) override;
    int GetCfgData(char* pBuffer, int nSize) override;
    TClibStr GetCfgText() override;
    int SetCfgText(const char* pszText) override;
    int ReloadCfg(BOOL bLock) override;
    int FlushCfg(BOOL bLock) override;
    void Close() override;

protected:
    bool ParseText(const char* pszText, int nLength) override;

private:
    // The element of (section, index), or null; bCreate makes the path.
    HXMLITEM FindItem(const char* pszSection, int nIndex, bool bCreate);
    // The attribute text of (section, key, index), or null when the element
    // or attribute does not exist; bCreate makes the element path.
    const char* FindAttr(const char* pszSection, const char* pszKey, int nIndex, bool bCreate);
    // Sets the attribute text, creating the element path.
    void StoreAttr(const char* pszSection, const char* pszKey, int nIndex, const char* pszValue);
    int FlushResult(BOOL bFlush);
};

class CCfgINI : public CLocalCfgBase {
public:
    CCfgINI(int nType, const char* pszPath, bool bEncrypted, bool bNoSave);

    int AddNode(const char* pszSection, const char* pszKey, BOOL bFlush) override;
    int AddArrayItem(const char* pszSection, const char* pszKey, BOOL bFlush) override;
    int DeleteData(const char* pszSection, const char* pszKey, int nIndex, BOOL bFlush) override;
    int GetCount(const char* pszSection, const char* pszKey, BOOL bReload) override;
    int GetMemberNames(const char* pszSection, TClibArray<TClibStr>& arrNames,
                       BOOL bReload) override;
    int SetString(const char* pszSection, const char* pszKey, const char* pszValue, int nIndex,
                  BOOL bFlush) override;
    char* GetString(const char* pszSection, const char* pszKey, char* pszBuffer, WORD nSize,
                    int nIndex, BOOL bReload) override;
    char* GetStringDef(const char* pszSection, const char* pszKey, const char* pszDefault,
                       char* pszBuffer, WORD nSize, int nIndex, BOOL bReload) override;
    int SetInt(const char* pszSection, const char* pszKey, int nValue, int nIndex,
               BOOL bFlush) override;
    int GetInt(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    int GetIntDef(const char* pszSection, const char* pszKey, int nDefault, int nIndex,
                  BOOL bReload) override;
    int SetFloat(const char* pszSection, const char* pszKey, float fValue, int nIndex,
                 BOOL bFlush) override;
    float GetFloat(const char* pszSection, const char* pszKey, int nIndex, BOOL bReload) override;
    float GetFloatDef(const char* pszSection, const char* pszKey, float fDefault, int nIndex,
                      BOOL bReload) override;
    int GetCfgData(char* pBuffer, int nSize) override;
    TClibStr GetCfgText() override;
    int SetCfgText(const char* pszText) override;
    int ReloadCfg(BOOL bLock) override;
    int FlushCfg(BOOL bLock) override;
    void Close() override {}

protected:
    bool ParseText(const char*, int) override { return true; }
    // Typed operations of the INI kind run only for that type.
    bool TypedAllowed() const;
};

// No typed values: every typed operation reports the check and does nothing.
class CCfgOther : public CCfgINI {
public:
    CCfgOther(int nType, const char* pszPath, bool bEncrypted, bool bNoSave)
        : CCfgINI(nType, pszPath, bEncrypted, bNoSave) {}
};

// The key text of enciphered (".dax") configuration files and protected
// resource files: one process-wide setting, the shipped text by default
// (stored files rely on it). NULL restores the default. Any thread.
void CfgSetDaxKeyText(const char* pszText);
// Copies the current key text into the buffer; its length.
int CfgGetDaxKeyText(char* pszBuffer, int nSize);

// Reads the whole file into the byte array, sized to the bytes read (no
// terminating zero). False for a null path or a file that cannot be opened.
bool ReadWholeFile(TClibArray<BYTE>& arData, const char* pszPath);

}  // namespace qim::mobile

// DES (FIPS 46-3) in ECB mode over a buffer, the key being the first 8 bytes
// of the key text (zero-padded). Results: 0 success; -1 a negative length,
// or data too long for its enciphered length to fit in 31 bits (nothing is
// written); -2 the output too small; -3 a missing pointer or an empty key or
// data text; -4 (deciphering) a data length of 0 or not a multiple of 8.
// Nothing is allocated.
//
// A key or data length of 0 means the text's own length. The data is
// zero-padded to the next multiple of 8; *pnOutLength (may be NULL) gives
// the output's size (0: not checked) and receives the enciphered length.
int DESEncryptBuffer(const char* pszKey, int nKeyLength, const BYTE* pData, int nDataLength,
                     BYTE* pOut, int* pnOutLength);
// Deciphers whole blocks into the output (nOutSize 0: not checked); the
// padding stays.
int DESDecryptBuffer(const char* pszKey, int nKeyLength, const BYTE* pData, int nDataLength,
                     BYTE* pOut, int nOutSize);

class CDesCipher;
// One 8-byte block through the cipher's first schedule, built for the
// direction wanted (CDesCipher::BuildSchedule); pIn and pOut may be equal.
void DESCryptBlock(const CDesCipher& des, const BYTE* pIn, BYTE* pOut);
