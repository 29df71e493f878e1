// CJson: the JSON document of the core. It owns one root node of the value
// tree (JsonNode.h), loads it from a buffer or a file, converting the text
// from its encoding to the code page the core works in, and saves it.
//
// The reader is forgiving: single as well as double quotes, unquoted words
// as values and names, missing commas and colons and empty array slots are
// taken; a comma right before a closing bracket, an unterminated string,
// mismatched brackets, anything after the root value and nesting deeper
// than JSON_MAX_DEPTH are refused. Code pages: 936 (GBK), 950 (Big5), 1200
// and 1201 (UTF-16 LE/BE), 65000 (UTF-7), 65001 (UTF-8); a byte-order mark
// decides the encoding over the source code page given. A text in any code
// page but UTF-8 is read and written by GBK characters (a trail byte 0x5C is
// no backslash).
//
// A document has no lock: one thread at a time. Different documents may be
// used on different threads at once.
#pragma once

#include "data/json/JsonNode.h"

class CJson {
public:
    CJson() : m_hRoot(nullptr), m_bWholeElements(false) {}
    // A root of a new empty object or array; another type is reported and
    // still used, without children.
    explicit CJson(int eType);
    virtual ~CJson();
    CJson(const CJson&) = delete;
    CJson& operator=(const CJson&) = delete;

    // The root (not a new reference), NULL while the document is empty.
    JsonNode* GetRoot() const { return m_hRoot; }
    // Gives a document without root a new empty object.
    void EnsureRoot();

    // Replaces the root by the text of the buffer. On any failure the
    // document is left empty and the result is FALSE.
    BOOL LoadFromBuffer(const void* pData, int nLength, UINT nSourceCodePage, UINT nTargetCodePage);
    BOOL LoadFromFile(const char* pszPath, UINT nSourceCodePage, UINT nTargetCodePage);
    // Writes the root (pretty unless bCompact) converted from the source to
    // the target code page; *pnLength gets the bytes written. Without a
    // buffer (or with size 0) *pnLength gets an upper bound of the size
    // needed instead. FALSE when the text does not fit or cannot be
    // converted. No terminator is written.
    BOOL SaveToBuffer(BOOL bCompact, char* pBuffer, int nSize, int* pnLength, UINT nTargetCodePage,
                      UINT nSourceCodePage);
    BOOL SaveToFile(const char* pszPath, BOOL bCompact, UINT nTargetCodePage, UINT nSourceCodePage);
    // Builds the root from a writable zero-terminated GBK text (closing
    // quotes are overwritten while it is read). FALSE at once when there is
    // a root.
    BOOL ParseText(char* pszText);
    // With bWhole, later loads keep the blanks at both ends of quoted array
    // elements; by default such an element loses them, as a member name does.
    void SetWholeElements(bool bWhole) { m_bWholeElements = bWhole; }

    // Hands the root over with its reference; the document is then empty.
    JsonNode* DetachRoot() {
        JsonNode* hRoot = m_hRoot;
        m_hRoot = nullptr;
        return hRoot;
    }

private:
    // Reads the text in [pBegin, pEnd) (a zero byte ends it earlier), which
    // is in nCodePage; with bCutInPlace the closing quotes are overwritten
    // with zeros.
    BOOL ParseRange(const char* pBegin, const char* pEnd, bool bCutInPlace, UINT nCodePage);

    JsonNode* m_hRoot;  // one reference owned
    bool m_bWholeElements;
};

// The root of a document loaded from a zero-terminated text or a counted
// buffer, with one reference for the caller; NULL on failure.
JsonNode* JsonParseText(const char* pszText, UINT nSourceCodePage, UINT nTargetCodePage);
JsonNode* JsonParseBuffer(const void* pData, int nLength, UINT nSourceCodePage,
                          UINT nTargetCodePage);
