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

// Storing: the section's "ITEM" children are replaced by nCount new ones,
// and store(item) fills them in turn while it returns true.
template <class STORE>
void StoreItems(CXMLProfileSection& section, int nCount, STORE store) {
    CXMLProfileEnumerator items(section, kItem, nCount);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        if (!store(item)) break;
    }
}

// Loading: load(item) for every "ITEM" child in document order while it
// returns true.
template <class LOAD>
void LoadItems(CXMLProfileSection& section, LOAD load) {
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        if (!load(item)) break;
    }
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
        TClibPosition pos = map.GetStartPosition();
        StoreItems(section, map.GetCount(), [&](CXMLProfileSection& item) {
            if (pos == nullptr) return false;
            KEY key;
            VALUE value;
            map.GetNextAssoc(pos, key, value);
            ExchangeOne(key, item, kKey);
            ExchangeOne(value, item, kValue);
            return true;
        });
        return true;
    }
    map.RemoveAll();
    LoadItems(section, [&](CXMLProfileSection& item) {
        KEY key{};
        VALUE value{};
        ExchangeOne(key, item, kKey);
        ExchangeOne(value, item, kValue);
        map.SetAt(Arg(key), Arg(value));
        return true;
    });
    return true;
}

template <class TYPE>
bool Exchange(TClibList<TYPE>& list, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        TClibPosition pos = list.GetHeadPosition();
        StoreItems(section, list.GetCount(), [&](CXMLProfileSection& item) {
            if (pos == nullptr) return false;
            ExchangeOne(list.GetNext(pos), item, kValue);
            return true;
        });
        return true;
    }
    list.RemoveAll();
    LoadItems(section, [&](CXMLProfileSection& item) {
        TClibPosition pos = list.AddTail(typename TClibList<TYPE>::ARG_TYPE());
        if (pos == nullptr) return false;
        ExchangeOne(list.GetAt(pos), item, kValue);
        return true;
    });
    return true;
}

template <class TYPE, class ARG_TYPE>
bool Exchange(TClibArray<TYPE, ARG_TYPE>& array, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        int i = 0;
        StoreItems(section, array.GetSize(), [&](CXMLProfileSection& item) {
            if (i >= array.GetSize()) return false;
            ExchangeOne(array[i++], item, kValue);
            return true;
        });
        return true;
    }
    array.SetSize(0);
    LoadItems(section, [&](CXMLProfileSection& item) {
        int nIndex = array.GetSize();
        array.SetSize(nIndex + 1);
        if (array.GetSize() != nIndex + 1) return false;
        ExchangeOne(array[nIndex], item, kValue);
        return true;
    });
    return true;
}

template <class KEY>
bool Exchange(TClibSet<KEY>& set, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        TClibPosition pos = set.GetStartPosition();
        StoreItems(section, set.GetCount(), [&](CXMLProfileSection& item) {
            if (pos == nullptr) return false;
            KEY key;
            set.GetNext(pos, key);
            ExchangeOne(key, item, kKey);
            return true;
        });
        return true;
    }
    set.RemoveAll();
    LoadItems(section, [&](CXMLProfileSection& item) {
        KEY key{};
        ExchangeOne(key, item, kKey);
        set.Add(Arg(key));
        return true;
    });
    return true;
}
