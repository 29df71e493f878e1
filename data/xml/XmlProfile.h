// Profile exchange: one routine of a class both saves and restores its
// settings through the same calls, because every operation looks at the
// direction of its context.
//
// CXMLProfile is the context over a document (loading or storing, option
// flags, an optional defaults document). CXMLProfileSection names one element
// and carries the typed values, which are attributes (XmlProfileValues.cpp).
// CXMLProfileEnumerator walks repeated children of an element and, when
// storing, creates them. Sections and enumerators are small value objects
// that own nothing and must not outlive their context; none of these has a
// lock: one thread at a time, like the document.
#pragma once

#include <ctime>

#include "base/clib/ValueText.h"
#include "base/sys/Types.h"
#include "data/xml/Xml.h"

// Option bits of a context.
enum {
    XPF_MARK_DEFAULTS = 1,  // a value equal to its default is stored as "[default]"
    XPF_OMIT_DEFAULTS = 2,  // ... or left out (when XPF_MARK_DEFAULTS is clear)
};

// The text of a value that stands for its default.
constexpr const char kXmlDefaultMarker[] = "[default]";

class CXMLProfile {
public:
    // Works on the caller's document (not owned).
    CXMLProfile(CXML* pXML, bool bLoading, DWORD dwFlags);
    // Works on a new document of its own (owned, freed in the destructor).
    CXMLProfile(const char* pszRootName, UINT nCodePage, bool bLoading, DWORD dwFlags);
    virtual ~CXMLProfile();
    CXMLProfile(const CXMLProfile&) = delete;
    CXMLProfile& operator=(const CXMLProfile&) = delete;

    // The defaults document (not owned) and the child of its root element
    // that stands for this document's root.
    bool SetDefaults(CXML* pDefXML, const char* pszSectionName);
    // Replace the document; false (and an empty root element) when the text
    // or file cannot be parsed. Sections made before must be made again.
    bool LoadFromBuffer(const char* pszText, int nLength, UINT nCodePage);
    bool LoadFromFile(const char* pszPath, UINT nCodePage);
    bool SaveToFile(const char* pszPath, UINT nTextCodePage, UINT nFileCodePage);

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    bool SetLoading(bool bLoading) { return m_bLoading = bLoading; }
    bool HasDefaultMode() const {
        return (m_dwFlags & (XPF_MARK_DEFAULTS | XPF_OMIT_DEFAULTS)) != 0;
    }
    DWORD GetFlags() const { return m_dwFlags; }
    DWORD SetFlags(DWORD dwFlags);  // returns the previous word
    DWORD ModifyFlags(DWORD dwRemove, DWORD dwAdd);
    CXML* GetXML() const { return m_pXML; }
    CXML* GetDefaultsXML() const { return m_pDefXML; }
    HXMLITEM GetRoot() const { return m_hRoot; }
    HXMLITEM GetDefaultRoot() const { return m_hDefRoot; }

private:
    bool m_bLoading;
    DWORD m_dwFlags;
    CXML* m_pXML;
    bool m_bAttached;  // the document is the caller's
    HXMLITEM m_hRoot;
    CXML* m_pDefXML;  // not owned
    HXMLITEM m_hDefRoot;
};

class CXMLProfileEnumerator;

// One value kind: how its text is read, written and compared (the kinds are
// defined in XmlProfileValues.cpp).
struct XmlValueKind {
    void (*pfnParse)(const char* pszText, void* pValue);
    void (*pfnFormat)(const void* pValue, char* pszBuffer, int nSize);
    bool (*pfnEqual)(const void* pValue1, const void* pValue2);
    size_t nSize;  // bytes of a value
};

#define QIM_XML_VALUE_KINDS(X) \
    X(Char, signed char)       \
    X(Byte, BYTE)              \
    X(Short, short)            \
    X(Word, WORD)              \
    X(UShort, WORD)            \
    X(Int, int)                \
    X(Long, LONG)              \
    X(UInt, UINT)              \
    X(DWord, DWORD)            \
    X(ULong, ULONG)            \
    X(Int64, int64_t)          \
    X(LongLong, LONGLONG)      \
    X(UInt64, uint64_t)        \
    X(ULongLong, ULONGLONG)    \
    X(ULongPtr, DWORD_PTR)     \
    X(Ptr, void*)              \
    X(Bool, bool)              \
    X(Float, float)            \
    X(Double, double)          \
    X(Time, time_t)            \
    X(Color, COLORREF)         \
    X(Bin16, clibBin16)        \
    X(Rect, RECT)              \
    X(Point, POINT)            \
    X(Size, SIZE)

#define QIM_XML_DECLARE_KIND(Kind, Type) extern const XmlValueKind g_xmlKind##Kind;
QIM_XML_VALUE_KINDS(QIM_XML_DECLARE_KIND)
#undef QIM_XML_DECLARE_KIND

class CXMLProfileSection {
public:
    // The root element.
    explicit CXMLProfileSection(CXMLProfile* pPX);
    CXMLProfileSection(CXMLProfile* pPX, HXMLITEM hItem, HXMLITEM hDefItem);
    // A child of the root element, or with "/" in the name a path below it
    // (blanks around names and empty names skipped). Created when storing or
    // with bit 0 of dwFlags; the whole word goes to InsertItem/CreatePath
    // (XIF_NEW, XIF_FIRST, XIF_EMPTY). Callers pass 2, 3, 11 or 19.
    CXMLProfileSection(CXMLProfile* pPX, const char* pszName, DWORD dwFlags);
    // A child of another section's element, made the same way.
    CXMLProfileSection(const CXMLProfileSection& parent, const char* pszName, DWORD dwFlags);
    // The element at an enumerator position, which moves on to the next match.
    CXMLProfileSection(const CXMLProfileEnumerator& enumerator, HXMLITEM& rPosition);
    CXMLProfileSection(const CXMLProfileSection&) = default;
    CXMLProfileSection& operator=(const CXMLProfileSection&) = default;
    virtual ~CXMLProfileSection() {}

    bool IsLoading() const;
    bool IsStoring() const;
    bool HasDefaultMode() const;
    DWORD GetFlags() const;
    DWORD SetFlags(DWORD dwFlags);
    DWORD ModifyFlags(DWORD dwRemove, DWORD dwAdd);
    CXML* GetXML() const;
    CXML* GetDefaultsXML() const;
    CXMLProfile* GetProfile() const { return m_pPX; }
    HXMLITEM GetItem() const { return m_hItem; }
    HXMLITEM GetDefaultItem() const { return m_hDefItem; }
    bool IsValid() const { return m_hItem != nullptr; }
    const char* GetName() const;

    // Whole-element operations; false (nothing done) on a missing element.
    bool Clear();           // children and attributes
    bool DeleteChildren();  // children only
    bool IncludeFile(const char* pszPath, const char* pszKey, UINT nCodePage,
                     const char* pszSrcPath, bool bAsChild);
    bool MergeText(const char* pszText, int nLength, UINT nCodePage, const char* pszSrcPath,
                   bool bAsChild);
    bool MergeDocument(CXML* pSource, const char* pszSrcPath, bool bAsChild);
    bool ImportIniFile(const char* pszPath, UINT nCodePage);
    bool ImportIniText(const char* pszText, int nLength, UINT nCodePage);

    // Typed values (XmlProfileValues.cpp). Read: true when a value was found;
    // the out value is the parsed value or the default. Get: the value or the
    // default. GetDefault: the defaults document's value or the default.
    // Write: true when the attribute was set. Exchange: Read when loading;
    // when storing a value equal to its default is marked or left out in
    // the default modes, otherwise written.
#define QIM_XML_DECLARE_FAMILIES(Kind, Type)                                \
    bool Read##Kind(const char* pszName, Type* pValue, Type defValue) {     \
        return ReadValue(pszName, g_xmlKind##Kind, pValue, &defValue);      \
    }                                                                       \
    Type GetDefault##Kind(const char* pszName, Type defValue) const {       \
        Type value;                                                         \
        GetDefaultValue(pszName, g_xmlKind##Kind, &value, &defValue);       \
        return value;                                                       \
    }                                                                       \
    bool Write##Kind(const char* pszName, Type value) {                     \
        return WriteValue(pszName, g_xmlKind##Kind, &value);                \
    }                                                                       \
    bool Exchange##Kind(const char* pszName, Type* pValue, Type defValue) { \
        return ExchangeValue(pszName, g_xmlKind##Kind, pValue, &defValue);  \
    }
    QIM_XML_VALUE_KINDS(QIM_XML_DECLARE_FAMILIES)
#undef QIM_XML_DECLARE_FAMILIES

#define QIM_XML_DECLARE_GET(Kind, Type)                         \
    Type Get##Kind(const char* pszName, Type defValue) {        \
        Type value;                                             \
        ReadValue(pszName, g_xmlKind##Kind, &value, &defValue); \
        return value;                                           \
    }
    QIM_XML_DECLARE_GET(Char, signed char)
    QIM_XML_DECLARE_GET(Byte, BYTE)
    QIM_XML_DECLARE_GET(Short, short)
    QIM_XML_DECLARE_GET(Word, WORD)
    QIM_XML_DECLARE_GET(UShort, WORD)
    QIM_XML_DECLARE_GET(Int, int)
    QIM_XML_DECLARE_GET(Long, LONG)
    QIM_XML_DECLARE_GET(UInt, UINT)
    QIM_XML_DECLARE_GET(DWord, DWORD)
    QIM_XML_DECLARE_GET(ULong, ULONG)
    QIM_XML_DECLARE_GET(Ptr, void*)
    QIM_XML_DECLARE_GET(Bool, bool)
    QIM_XML_DECLARE_GET(Float, float)
    QIM_XML_DECLARE_GET(Double, double)
    QIM_XML_DECLARE_GET(Time, time_t)
    QIM_XML_DECLARE_GET(Color, COLORREF)
    QIM_XML_DECLARE_GET(Bin16, clibBin16)
    QIM_XML_DECLARE_GET(Rect, RECT)
    QIM_XML_DECLARE_GET(Point, POINT)
    QIM_XML_DECLARE_GET(Size, SIZE)
#undef QIM_XML_DECLARE_GET

    // Texts: a caller buffer of nSize bytes (terminator included) receives
    // at most nSize-1 bytes; a NULL default reads as "".
    bool ReadString(const char* pszName, char* pszBuffer, int nSize, const char* pszDefault);
    bool ReadText(const char* pszName, char* pszBuffer, int nSize, const char* pszDefault) {
        return ReadString(pszName, pszBuffer, nSize, pszDefault);
    }
    // The buffer when a value was found, else the default text.
    const char* GetString(const char* pszName, char* pszBuffer, int nSize, const char* pszDefault);
    // The defaults document's text itself, or the default text.
    const char* GetDefaultString(const char* pszName, const char* pszDefault) const;
    bool WriteString(const char* pszName, const char* pszValue);
    bool ExchangeString(const char* pszName, char* pszBuffer, int nSize, const char* pszDefault);
    // "[default]" with XPF_MARK_DEFAULTS, the attribute removed with
    // XPF_OMIT_DEFAULTS; false with neither.
    bool WriteDefault(const char* pszName);
    // The whole text that a read would find (the value, or the defaults
    // document's value), or NULL when it would take the default.
    const char* FindValue(const char* pszName) const;

    // Values on the child element of that name (attribute "Val" for NULL),
    // on an item element inside it ("Val"), and numbered fields ("F%d").
#define QIM_XML_DECLARE_CHILD_READ(Kind, Type)                                                     \
    bool ReadChild##Kind(const char* pszChild, const char* pszAttr, Type* pValue, Type defValue) { \
        CXMLProfileSection child(*this, pszChild, kChildFlags);                                    \
        return child.Read##Kind(ValueName(pszAttr), pValue, defValue);                             \
    }                                                                                              \
    bool ReadChildItem##Kind(const char* pszChild, const char* pszItem, Type* pValue,              \
                             Type defValue) {                                                      \
        CXMLProfileSection item(CXMLProfileSection(*this, pszChild, kChildFlags), pszItem,         \
                                kChildFlags);                                                      \
        return item.Read##Kind(kValAttr, pValue, defValue);                                        \
    }
    QIM_XML_DECLARE_CHILD_READ(Char, signed char)
    QIM_XML_DECLARE_CHILD_READ(Byte, BYTE)
    QIM_XML_DECLARE_CHILD_READ(Short, short)
    QIM_XML_DECLARE_CHILD_READ(Word, WORD)
    QIM_XML_DECLARE_CHILD_READ(Int, int)
    QIM_XML_DECLARE_CHILD_READ(UInt, UINT)
    QIM_XML_DECLARE_CHILD_READ(Long, LONG)
    QIM_XML_DECLARE_CHILD_READ(ULong, ULONG)
    QIM_XML_DECLARE_CHILD_READ(UShort, WORD)
    QIM_XML_DECLARE_CHILD_READ(DWord, DWORD)
    QIM_XML_DECLARE_CHILD_READ(Ptr, void*)
    QIM_XML_DECLARE_CHILD_READ(Bool, bool)
    QIM_XML_DECLARE_CHILD_READ(Float, float)
    QIM_XML_DECLARE_CHILD_READ(Double, double)
#undef QIM_XML_DECLARE_CHILD_READ

#define QIM_XML_DECLARE_CHILD_WRITE(Kind, Type)                                    \
    bool WriteChild##Kind(const char* pszChild, const char* pszAttr, Type value) { \
        CXMLProfileSection child(*this, pszChild, kChildFlags);                    \
        return child.Write##Kind(ValueName(pszAttr), value);                       \
    }
    QIM_XML_DECLARE_CHILD_WRITE(Char, signed char)
    QIM_XML_DECLARE_CHILD_WRITE(Byte, BYTE)
    QIM_XML_DECLARE_CHILD_WRITE(Short, short)
    QIM_XML_DECLARE_CHILD_WRITE(Word, WORD)
    QIM_XML_DECLARE_CHILD_WRITE(Int, int)
    QIM_XML_DECLARE_CHILD_WRITE(UInt, UINT)
    QIM_XML_DECLARE_CHILD_WRITE(Long, LONG)
    QIM_XML_DECLARE_CHILD_WRITE(ULong, ULONG)
    QIM_XML_DECLARE_CHILD_WRITE(DWord, DWORD)
    QIM_XML_DECLARE_CHILD_WRITE(Ptr, void*)
    QIM_XML_DECLARE_CHILD_WRITE(Bool, bool)
#undef QIM_XML_DECLARE_CHILD_WRITE

#define QIM_XML_DECLARE_CHILD_ITEM_WRITE(Kind, Type)                                       \
    bool WriteChildItem##Kind(const char* pszChild, const char* pszItem, Type value) {     \
        CXMLProfileSection item(CXMLProfileSection(*this, pszChild, kChildFlags), pszItem, \
                                kChildFlags);                                              \
        return item.Write##Kind(kValAttr, value);                                          \
    }
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Byte, BYTE)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Short, short)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Word, WORD)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Int, int)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(UInt, UINT)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Long, LONG)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(ULong, ULONG)
    QIM_XML_DECLARE_CHILD_ITEM_WRITE(Bool, bool)
#undef QIM_XML_DECLARE_CHILD_ITEM_WRITE

#define QIM_XML_DECLARE_FIELD(Kind, Type)                               \
    bool ReadField##Kind(int nIndex, Type* pValue, Type defValue) {     \
        char szName[kFieldNameSize];                                    \
        return Read##Kind(FieldName(nIndex, szName), pValue, defValue); \
    }                                                                   \
    bool WriteField##Kind(int nIndex, Type value) {                     \
        char szName[kFieldNameSize];                                    \
        return Write##Kind(FieldName(nIndex, szName), value);           \
    }
    QIM_XML_DECLARE_FIELD(Byte, BYTE)
    QIM_XML_DECLARE_FIELD(Int, int)
    QIM_XML_DECLARE_FIELD(UInt, UINT)
#undef QIM_XML_DECLARE_FIELD

    bool ReadChildString(const char* pszChild, const char* pszAttr, char* pszBuffer, int nSize,
                         const char* pszDefault);
    bool WriteChildString(const char* pszChild, const char* pszAttr, const char* pszValue);
    bool ReadChildItemString(const char* pszChild, const char* pszItem, char* pszBuffer, int nSize,
                             const char* pszDefault);
    bool WriteChildItemString(const char* pszChild, const char* pszItem, const char* pszValue);
    bool ReadFieldString(int nIndex, char* pszBuffer, int nSize, const char* pszDefault);
    bool WriteFieldString(int nIndex, const char* pszValue);

protected:
    static constexpr DWORD kChildFlags = 2;
    static constexpr const char* kValAttr = "Val";
    static constexpr int kFieldNameSize = 16;
    static const char* ValueName(const char* pszAttr) {
        return pszAttr ? pszAttr : kValAttr;
    }
    static const char* FieldName(int nIndex, char* pszBuffer);

    // Reports a missing context; true when there is one.
    bool CheckContext() const;
    bool ReadValue(const char* pszName, const XmlValueKind& kind, void* pValue,
                   const void* pDefault);
    void GetDefaultValue(const char* pszName, const XmlValueKind& kind, void* pValue,
                         const void* pDefault) const;
    bool WriteValue(const char* pszName, const XmlValueKind& kind, const void* pValue);
    bool ExchangeValue(const char* pszName, const XmlValueKind& kind, void* pValue,
                       const void* pDefault);
    // The defaults document's text of the value, or NULL.
    const char* DefaultText(const char* pszName) const;

    CXMLProfile* m_pPX;   // not owned
    HXMLITEM m_hItem;     // NULL when the element does not exist
    HXMLITEM m_hDefItem;  // the element of the defaults document, or NULL
};

class CXMLProfileEnumerator {
public:
    // Walks the children of the section's element, of the root element or
    // of the given element whose names match the pattern (equal without
    // regard to case; with "*" or "?" a wildcard pattern, with regard to case;
    // an empty pattern matches every child but comments and CDATA sections).
    // When storing and nCreate is 0 or more, the children of that name are
    // first replaced by nCreate new empty ones.
    CXMLProfileEnumerator(const CXMLProfileSection& section, const char* pszPattern, int nCreate);
    CXMLProfileEnumerator(CXMLProfile* pPX, const char* pszPattern, int nCreate);
    CXMLProfileEnumerator(CXMLProfile* pPX, HXMLITEM hParent, const char* pszPattern, int nCreate);
    virtual ~CXMLProfileEnumerator() {}

    int GetCount() const { return m_nCount; }
    HXMLITEM GetFirstPosition() const;
    // The next matching sibling after the position, or NULL.
    HXMLITEM GetNextPosition(HXMLITEM hPosition) const;
    CXMLProfile* GetProfile() const { return m_pPX; }

private:
    void Init(CXMLProfile* pPX, HXMLITEM hParent, const char* pszPattern, int nCreate);
    bool Matches(HXMLITEM hItem) const;

    CXMLProfile* m_pPX;  // not owned
    HXMLITEM m_hParent;
    char m_szPattern[MAX_PATH];
    bool m_bLikeCompare;
    int m_nCount;
};
