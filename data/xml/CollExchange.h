// The profile exchange of the base library's collections. Each collection
// stores itself into a section as child elements "ITEM", one per element in
// its iteration order, with the values "KEY" (maps and sets) and "VALUE"
// (maps, lists and arrays), and loads itself back from them; the direction
// is the section's. An empty collection leaves no "ITEM" child.
//
// These live with the profile classes rather than in the collection headers,
// since the base library does not depend on the XML documents: a collection
// is exchanged with Exchange(collection, section).
#pragma once

#include "base/coll/ClibArray.h"
#include "base/coll/ClibList.h"
#include "base/coll/ClibMap.h"
#include "base/coll/ClibSet.h"
#include "base/str/ClibStr.h"
#include "data/xml/XmlProfile.h"

// One element under the value name (NULL: "VALUE"), default 0; when loading
// the value read is stored back. Always true.
bool ExchangeElement(BYTE* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(WORD* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(DWORD* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(DWORD_PTR* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(void** pValue, CXMLProfileSection& section, const char* pszName);
// A string as one text value with an empty default, whole (no length cut).
bool ExchangeElement(TClibStr& str, CXMLProfileSection& section, const char* pszName);

namespace xml_exchange {

constexpr const char kItem[] = "ITEM";
constexpr const char kKey[] = "KEY";
constexpr const char kValue[] = "VALUE";

template <class T>
void ExchangeOne(T& value, CXMLProfileSection& section, const char* pszName) {
    ExchangeElement(&value, section, pszName);
}
inline void ExchangeOne(TClibStr& value, CXMLProfileSection& section, const char* pszName) {
    ExchangeElement(value, section, pszName);
}

// The value of a key or element in the argument type of its collection.
template <class T>
typename TClibArgType<T>::type Arg(const T& value) {
    return ElementArg<T>(value);
}

}  // namespace xml_exchange

template <class KEY, class VALUE>
bool Exchange(TClibMap<KEY, VALUE>& map, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, map.GetCount());
        HXMLITEM hPos = items.GetFirstPosition();
        TClibPosition pos = map.GetStartPosition();
        while (pos != nullptr && hPos != nullptr) {
            KEY key;
            VALUE value;
            map.GetNextAssoc(pos, key, value);
            CXMLProfileSection item(items, hPos);
            ExchangeOne(key, item, kKey);
            ExchangeOne(value, item, kValue);
        }
        return true;
    }
    map.RemoveAll();
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        KEY key{};
        VALUE value{};
        ExchangeOne(key, item, kKey);
        ExchangeOne(value, item, kValue);
        map.SetAt(Arg(key), Arg(value));
    }
    return true;
}

template <class TYPE>
bool Exchange(TClibList<TYPE>& list, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, list.GetCount());
        HXMLITEM hPos = items.GetFirstPosition();
        TClibPosition pos = list.GetHeadPosition();
        while (pos != nullptr && hPos != nullptr) {
            CXMLProfileSection item(items, hPos);
            ExchangeOne(list.GetNext(pos), item, kValue);
        }
        return true;
    }
    list.RemoveAll();
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        TClibPosition pos = list.AddTail(typename TClibList<TYPE>::ARG_TYPE());
        if (pos == nullptr) break;
        ExchangeOne(list.GetAt(pos), item, kValue);
    }
    return true;
}

template <class TYPE, class ARG_TYPE>
bool Exchange(TClibArray<TYPE, ARG_TYPE>& array, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, array.GetSize());
        HXMLITEM hPos = items.GetFirstPosition();
        for (int i = 0; i < array.GetSize() && hPos != nullptr; ++i) {
            CXMLProfileSection item(items, hPos);
            ExchangeOne(array[i], item, kValue);
        }
        return true;
    }
    array.SetSize(0);
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        int nIndex = array.GetSize();
        array.SetSize(nIndex + 1);
        if (array.GetSize() != nIndex + 1) break;
        ExchangeOne(array[nIndex], item, kValue);
    }
    return true;
}

template <class KEY>
bool Exchange(TClibSet<KEY>& set, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, set.GetCount());
        HXMLITEM hPos = items.GetFirstPosition();
        TClibPosition pos = set.GetStartPosition();
        while (pos != nullptr && hPos != nullptr) {
            KEY key;
            set.GetNext(pos, key);
            CXMLProfileSection item(items, hPos);
            ExchangeOne(key, item, kKey);
        }
        return true;
    }
    set.RemoveAll();
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        KEY key{};
        ExchangeOne(key, item, kKey);
        set.Add(Arg(key));
    }
    return true;
}
