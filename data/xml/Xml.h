// CXML: the XML document of the core. The node tree (XmlCore.h) plus the
// code pages and version that tie it to files; the reader and writer of XML
// texts and files, plain or enciphered; path walks and typed values; merging,
// includes and the INI and JSON imports.
//
// Texts with a UTF-8 or UTF-16 byte-order mark, or declaring UTF-8, are
// converted into the caller's code page (GBK in the core); other texts are
// taken byte for byte. Names, values and lines of any length are read and
// written whole.
//
// Code pages: 936 GBK, 950 Big5, 1200 UTF-16 LE, 1201 UTF-16 BE ("UNICODE"),
// 65000 UTF-7 (not converted on this platform), 65001 UTF-8.
#pragma once

#include <ctime>

#include "base/sys/Types.h"
#include "data/xml/XmlCore.h"

class CXML : public CXMLCore {
public:
    // Root name NULL: "ROOT". Callers pass 936, or 1252 for the broker list.
    CXML(const char* pszRootName, UINT nCodePage);
    ~CXML() override;

    UINT GetCodePage() const { return m_nCodePage; }
    void SetCodePage(UINT nCodePage) { m_nCodePage = nCodePage; }
    // The code page of the text last parsed (the one it was converted into).
    UINT GetTextCodePage() const { return m_nTextCodePage; }
    void SetTextCodePage(UINT nCodePage) { m_nTextCodePage = nCodePage; }
    // The encoding the text last parsed declared; 0 when it declared none.
    UINT GetFileCodePage() const { return m_nFileCodePage; }
    void SetFileCodePage(UINT nCodePage) { m_nFileCodePage = nCodePage; }
    float GetVersion() const { return m_fVersion; }

    // The first top-level item that is no declaration, comment or CDATA.
    HXMLITEM GetRootItem() const { return RootElement(); }
    // Leaves an empty root element named as before.
    void DeleteAll() { DeleteChildren(nullptr, nullptr); }

    // Reading (XmlReader.cpp). Replace the content with the parsed text;
    // after a failure only an empty root element is left. Names are taken as
    // they stand: one holding a reference or a byte that cannot stand in a
    // name (XmlIsName) fails the load.
    bool LoadFromBuffer(const char* pszText, int nLength, UINT nCodePage);
    // Reads the whole file; with a key the file is the enciphered layout (a
    // 4-byte little-endian text length, then the text padded to 24-byte units
    // and enciphered with DES mode 3 under the key text).
    bool LoadFromFile(const char* pszPath, const char* pszKey, UINT nCodePage);

    // Writing (XmlWriter.cpp). One item per line, tab-indented, CR LF line
    // ends, names and values escaped as character references. The root
    // element or NULL stands for the whole document, declaration first (the
    // declaration item is created or updated). Without a buffer (or size 0)
    // *pnLength receives the size needed. Otherwise, for a non-Unicode file
    // code page *pnLength receives the full length (which exceeds nSize when
    // the buffer was too small); for UTF-8 and UTF-16 the result is false
    // when the text does not fit. False also, with nothing written, for a
    // document the reader would not read back: an empty or invalid name, a
    // comment or CDATA content that holds its own end.
    bool SaveItemToBuffer(HXMLITEM hStart, char* pBuffer, int nSize, int* pnLength,
                          UINT nTextCodePage, UINT nFileCodePage);
    bool SaveToBuffer(char* pBuffer, int nSize, int* pnLength, UINT nTextCodePage,
                      UINT nFileCodePage);
    // Writes a temporary file beside the target and renames it over the
    // target, so a failed save leaves the old file as it was (CAtomicFile:
    // links, read-only files and owners). A new file is the user's alone.
    bool SaveToFile(const char* pszPath, const char* pszKey, UINT nTextCodePage,
                    UINT nFileCodePage);

    // Paths and children (XmlPath.cpp). These paths start at the given item
    // (NULL: the top level); "//" means nothing special.
    HXMLITEM FindPath(HXMLITEM hItem, const char* pszPath, bool bCreate);
    HXMLITEM FindPath(HXMLITEM hItem, const char* pszPath) const;
    HXMLITEM CreatePath(HXMLITEM hItem, const char* pszPath, int nType, int nFlags);
    // The nIndex-th child of that name (any name for NULL or ""), comments and
    // CDATA sections not counted; with bCreate the missing ones are appended.
    HXMLITEM GetChildByIndex(HXMLITEM hParent, const char* pszName, int nIndex, bool bCreate);
    HXMLITEM FindChildByAttr(HXMLITEM hParent, const char* pszName, const char* pszAttrName,
                             const char* pszValue) const;
    const char* GetAttributeByPath(const char* pszPath, const char* pszAttrName) const;
    bool SetAttributeByPath(const char* pszPath, const char* pszAttrName, const char* pszValue);
    bool ClearItem(HXMLITEM hItem);  // children and attributes
    bool DeleteAllChildren(HXMLITEM hItem) { return DeleteChildren(hItem, nullptr); }
    bool EmptyRoot() { return DeleteChildren(GetRootItem(), nullptr); }
    const char* GetTextChild(HXMLITEM hItem) const;
    const char* GetCommentChild(HXMLITEM hItem) const;
    const char* GetCDataChild(HXMLITEM hItem) const;
    bool SetTextChild(HXMLITEM hItem, const char* pszText);
    bool SetCommentChild(HXMLITEM hItem, const char* pszText);
    bool SetCDataChild(HXMLITEM hItem, const char* pszText);

    // Typed values by path: the element's text, or an attribute of it (a
    // NULL attribute name stands for "DATA"). Writes create the path.
    int GetIntByPath(const char* pszPath, int nDefault) const;
    const char* GetTextByPath(const char* pszPath) const;
    const char* GetTextByPath(const char* pszPath, const char* pszDefault) const;
    // Copies the text (or a non-empty default) cut to nSize-1; its length.
    int GetTextByPath(const char* pszPath, const char* pszDefault, char* pszBuffer,
                      int nSize) const;
    time_t GetTimeByPath(const char* pszPath) const;
    bool SetIntByPath(const char* pszPath, int nValue);
    bool SetTextByPath(const char* pszPath, const char* pszValue);
    bool SetTimeByPath(const char* pszPath, time_t tmValue);
    int GetIntAttrByPath(const char* pszPath, const char* pszAttrName, int nDefault) const;
    const char* GetAttrTextByPath(const char* pszPath, const char* pszAttrName,
                                  const char* pszDefault) const;
    // 0 (buffer untouched) when the element or attribute is missing.
    int GetAttrTextByPath(const char* pszPath, const char* pszAttrName, const char* pszDefault,
                          char* pszBuffer, int nSize) const;
    time_t GetTimeAttrByPath(const char* pszPath, const char* pszAttrName) const;
    bool SetIntAttrByPath(const char* pszPath, const char* pszAttrName, int nValue);
    bool SetAttrTextByPath(const char* pszPath, const char* pszAttrName, const char* pszValue);
    bool SetTimeAttrByPath(const char* pszPath, const char* pszAttrName, time_t tmValue);

    // Merging, includes and imports (XmlMerge.cpp). Error buffers may be
    // NULL; they are left alone on success.
    // Copies the source element (its root element, or the item at pszSrcPath)
    // as a child of the target (NULL: the root element) or in place of the
    // target's content (renaming the target with bRename).
    bool MergeDocument(HXMLITEM hTarget, CXML* pSource, char* pszError, int nErrorSize,
                       const char* pszSrcPath, bool bAsChild, bool bRename);
    bool MergeDocument(HXMLITEM hTarget, CXML* pSource, const char* pszSrcPath, bool bAsChild,
                       bool bRename) {
        return MergeDocument(hTarget, pSource, nullptr, 0, pszSrcPath, bAsChild, bRename);
    }
    bool MergeText(HXMLITEM hTarget, const char* pszText, int nLength, UINT nCodePage,
                   const char* pszSrcPath, bool bAsChild, bool bRename = false);
    bool IncludeFile(HXMLITEM hTarget, const char* pszPath, char* pszError, int nErrorSize,
                     const char* pszKey, UINT nCodePage, const char* pszSrcPath, bool bAsChild);
    bool IncludeFile(HXMLITEM hTarget, const char* pszPath, const char* pszKey, UINT nCodePage,
                     const char* pszSrcPath, bool bAsChild) {
        return IncludeFile(hTarget, pszPath, nullptr, 0, pszKey, nCodePage, pszSrcPath, bAsChild);
    }
    // Attributes and, when deep, children of the source item into the target;
    // false when the source nests deeper than kXmlMaxDepth (the copy stops).
    bool CopyItem(HXMLITEM hTarget, CXML* pSource, HXMLITEM hSrcItem, bool bDeep);
    // LoadFromFile, then Include elements expanded relative to the file's folder.
    bool LoadWithIncludes(const char* pszPath, char* pszError, int nErrorSize, const char* pszKey,
                          UINT nCodePage);
    bool ProcessIncludes(HXMLITEM hItem, const char* pszHomeDir, char* pszError, int nErrorSize,
                         const char* pszKey, UINT nCodePage);
    bool ImportIniFile(HXMLITEM hTarget, const char* pszPath, UINT nCodePage);
    bool ImportIniText(HXMLITEM hTarget, const char* pszText, int nLength, UINT nCodePage);
    // Replaces the target's children by elements built from a JSON text.
    bool ImportJson(HXMLITEM hTarget, const char* pszText, int nLength);

    // Big5/GBK between the text and the document (bToDocument) or back;
    // other pairs do nothing. The text is replaced in place within nSize.
    void ConvertChinese(char* pszText, int nSize, UINT nTextCodePage, bool bToDocument) const;

protected:
    // Parses a text already in its final code page; false for text that
    // does not nest and close by name, or nests deeper than kXmlMaxDepth.
    bool ParseText(const char* pText, int nLength, UINT nTextCodePage, UINT nFileCodePage,
                   float fVersion);
    class Scanner;  // one parse (XmlReader.cpp)
    // The encoding and version the text's declaration names (0 and 1.0 when
    // none).
    static UINT DetectDeclaration(const char* pText, int nLength, float* pfVersion);

    bool CopyItemAt(HXMLITEM hTarget, CXML* pSource, HXMLITEM hSrcItem, bool bDeep, int nDepth);
    bool ProcessIncludesAt(HXMLITEM hItem, const char* pszHomeDir, char* pszError, int nErrorSize,
                           const char* pszKey, UINT nCodePage, int nDepth);

    UINT m_nCodePage;
    UINT m_nTextCodePage;
    UINT m_nFileCodePage;
    float m_fVersion;
};
