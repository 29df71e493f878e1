// CXMLPro, the document with fixed code pages that the item references work
// on, and the references themselves: CXMLItemRef names an element (found or
// created through a key below a parent) and CXMLAttrRef one attribute of an
// element. References hold raw handles and own nothing: they stay valid as
// long as their item and document do. A reference whose document or item is
// missing is invalid; operations on it do nothing and give empty results.
#pragma once

#include "base/str/ClibStr.h"
#include "data/xml/Xml.h"

// A document with code page 936, text code page 936, file code page 65001.
class CXMLPro : public CXML {
public:
    explicit CXMLPro(const char* pszRootName);
    ~CXMLPro() override;
};

// The name of a child to reach: a path (index -1) or the index-th child of
// that name.
class CXMLItemKey {
public:
    CXMLItemKey(const char* pszName, int nIndex, bool bCreateIfNotExist);
    CXMLItemKey(const char* pszName, bool bCreateIfNotExist);

    TClibStr m_strName;
    int m_nIndex;
    bool m_bCreateIfNotExist;
};

class CXMLItemRef {
public:
    explicit CXMLItemRef(CXML* pXML);  // the root element
    CXMLItemRef(CXML* pXML, HXMLITEM hItem);
    CXMLItemRef(CXML* pXML, const CXMLItemKey& key);  // below the root element
    CXMLItemRef(const CXMLItemRef& parent, const CXMLItemKey& key);
    // A path below the root element, created where missing.
    CXMLItemRef(CXML* pXML, const char* pszName);
    CXMLItemRef(CXML* pXML, HXMLITEM hParent, const char* pszName, bool bCreateIfNotExist);
    // The copy starts without the XML text; assignment copies it too.
    CXMLItemRef(const CXMLItemRef& other);
    CXMLItemRef& operator=(const CXMLItemRef& other);
    virtual ~CXMLItemRef();

    bool IsValid() const { return m_pXML != nullptr && m_hItem != nullptr; }
    CXML* GetXML() const { return m_pXML; }
    HXMLITEM GetItem() const { return m_hItem; }

    // Children that are no comments or CDATA sections (those of that name).
    int GetChildCount(const char* pszName) const;
    // True when a child is a declaration or an element.
    bool HasChildItems() const;
    // The element's UTF-8 text, saved once and kept; "" when invalid.
    const char* GetXml();
    // The element's text in a code page; false (and "") when it cannot be had.
    bool GetXmlText(TClibStr& strXml, UINT nCodePage) const;
    const char* GetCachedXml() const;
    // Replaces the element's content and name by those of the XML text.
    CXMLItemRef& SetXml(const char* pszXml);

protected:
    void Resolve(HXMLITEM hParent, const CXMLItemKey& key);

    CXML* m_pXML;  // not owned
    HXMLITEM m_hItem;
    TClibStr m_strXml;
};

class CXMLAttrRef {
public:
    CXMLAttrRef(const CXMLItemRef& item, const char* pszName);
    CXMLAttrRef(CXML* pXML, HXMLITEM hItem, const char* pszName);
    CXMLAttrRef(const CXMLAttrRef& other);
    CXMLAttrRef& operator=(const CXMLAttrRef& other);
    virtual ~CXMLAttrRef();

    // Looks the attribute up when it is not known yet; with bCreate it is
    // added when missing.
    void Resolve(bool bCreate);
    HXMLATTR GetAttr() const { return m_hAttr; }

    const char* GetText() const;  // "" when not found
    bool GetBool() const;
    int GetInt() const;
    double GetDouble() const;
    CXMLAttrRef& SetString(const char* pszText);
    CXMLAttrRef& SetBool(bool bValue);      // "0" / "1"
    CXMLAttrRef& SetInt(int nValue);        // "%d"
    CXMLAttrRef& SetDouble(double dValue);  // "%f"

protected:
    bool IsComplete() const {
        return m_pXML != nullptr && m_hItem != nullptr && m_strName.GetLength() > 0;
    }

    CXML* m_pXML;  // not owned
    HXMLITEM m_hItem;
    TClibStr m_strName;
    HXMLATTR m_hAttr;  // NULL until found or created
};
