// Registry keys of the form Company\Product under the machine or the user
// hive, kept as INI files in the registry folder (clibGetRegistryDir): one
// file "<company>-<product>.lm.ini" (machine) or ".cu.ini" (user) per key,
// the caller's sections and value names as INI sections and keys.
//
// Values: strings as they are, integers as decimal text, binary values as
// two upper-case hex digits per byte, string lists joined with ";". Every
// value reads back whole, however long.
//
// No lock of its own: the profile functions serialise access to the files.
// Keep one object to one thread.
#pragma once

#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "base/sys/Types.h"

class CRegistry {
public:
    // The key name is set with SetKeyName; pszName is kept as given until
    // then. pszRoot is the hive's root key ("SOFTWARE"), which the INI form
    // does not use.
    CRegistry(const char* pszName, BOOL bMachine, const char* pszRoot);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Company is the text before the first '/' or '\', product the rest with
    // every separator turned into '-'; empty parts become "Unknown Company"
    // and "Unknown Product". Neither part can name another folder.
    void SetKeyName(const char* pszPath);
    // The full file name of the key, built from the current names.
    TClibStr GetFileName() const;

    const TClibStr& GetName() const { return m_strName; }
    const TClibStr& GetCompany() const { return m_strCompany; }
    const TClibStr& GetProduct() const { return m_strProduct; }

    // Results of the profile write.
    BOOL WriteString(const char* pszSection, const char* pszValue, const char* pszText);
    BOOL WriteInt(const char* pszSection, const char* pszValue, int nValue);
    // FALSE for an empty value: nothing is written.
    BOOL WriteBinary(const char* pszSection, const char* pszValue, const void* pData, int nLength);
    BOOL WriteBinary(const char* pszSection, const char* pszValue, const TClibArray<BYTE>& bytes);
    BOOL WriteStringList(const char* pszSection, const char* pszValue,
                         const TClibArray<TClibStr>& items);

    // The stored text; the default when the value is missing or empty.
    TClibStr ReadString(const char* pszSection, const char* pszValue, const char* pszDefault);
    // The profile integer: the default when the value is missing or empty.
    int ReadInt(const char* pszSection, const char* pszValue, int nDefault);
    // Appends the items: "a;;b" gives a, an empty item and b; an empty text
    // none. Always TRUE.
    BOOL ReadStringList(const char* pszSection, const char* pszValue, TClibArray<TClibStr>& items);
    // FALSE when the value is missing, empty or of odd length.
    BOOL ReadBinary(const char* pszSection, const char* pszValue, TClibArray<BYTE>& bytes);
    // TRUE when the value decodes to exactly nLength bytes, copied into the
    // buffer; otherwise FALSE and the buffer filled from pDefault (nLength
    // bytes) or with zeros when there is none.
    BOOL ReadBinaryFixed(const char* pszSection, const char* pszValue, void* pBuffer, int nLength,
                         const void* pDefault);
    // The decoded length copied, or 0 when the value is missing or does not
    // fit the buffer.
    int ReadBinaryToBuffer(const char* pszSection, const char* pszValue, void* pBuffer, int nSize);

    // Makes the key's file readable and writable by its owner alone, for
    // keys that hold secrets (a link at the path is not followed). FALSE
    // when the file is missing or cannot be changed.
    BOOL KeepPrivate();

private:
    // The whole value text into strText; FALSE when it is missing or empty.
    bool ReadText(const char* pszSection, const char* pszValue, TClibStr& strText);

    TClibStr m_strName;
    TClibStr m_strCompany;
    TClibStr m_strProduct;
    BYTE m_bMachine;
    TClibStr m_strRoot;
};
