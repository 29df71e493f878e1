/*
 * Moves single values, a two-way map and a tree between memory and an XML profile section. A
 * single value goes straight to the section's typed exchange under its name. The containers ask
 * IsStoring first: storing sizes an enumerator from the container and fills one sub-section per
 * entry, while loading clears the container and then adds an entry per item found. The tree form
 * calls itself with the child's own section, so nested elements mirror nested tree items.
 */
#include "data/xml/TreeExchange.h"

#include <cstring>

namespace {

constexpr char kText[] = "TEXT";
constexpr int kTextSize = 4096;
constexpr char kNotSupported[] = "NotSupport";

const char* TreeExchangeNameOrValue(const char* pszName) {
    return pszName != nullptr ? pszName : xml_exchange::kValue;
}

}  // namespace

bool ExchangeElement(char* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeChar(TreeExchangeNameOrValue(pszName), reinterpret_cast<signed char*>(pValue),
                         0);
    return true;
}

bool ExchangeElement(short* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeShort(TreeExchangeNameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(LONG* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeLong(TreeExchangeNameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(LONGLONG* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeLongLong(TreeExchangeNameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(TTREE_ITEM* pValue, CXMLProfileSection& section, const char* pszName) {
    if (section.IsStoring()) {
        // ExchangeString takes a writable buffer, so the constant is copied first; the size counts
        // the terminator, 10 + 1 = 11 bytes.
        char szText[sizeof(kNotSupported)];
        std::memcpy(szText, kNotSupported, sizeof(szText));
        section.ExchangeString(TreeExchangeNameOrValue(pszName), szText, sizeof(szText), "");
    } else if (pValue != nullptr) {
        std::memset(static_cast<void*>(pValue), 0, sizeof(*pValue));
    }
    return true;
}

bool Exchange(TClibBiMap<DWORD, DWORD>& map, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, map.GetCount());
        HXMLITEM hPos = items.GetFirstPosition();
        // Nothing in the loop header moves hPos: the loop relies on the construction of the item
        // section to step it on. It ends when either side runs out.
        for (TClibPosition pos = map.GetStartPosition(); pos != nullptr && hPos != nullptr;) {
            DWORD dwKey, dwValue;
            map.GetNextAssoc(pos, dwKey, dwValue);
            CXMLProfileSection item(items, hPos);
            item.ExchangeULong(kKey, &dwKey, 0);
            item.ExchangeULong(kValue, &dwValue, 0);
        }
        return true;
    }
    map.RemoveAll();
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        DWORD dwKey = 0, dwValue = 0;
        item.ExchangeULong(kKey, &dwKey, 0);
        item.ExchangeULong(kValue, &dwValue, 0);
        map.SetAt(dwKey, dwValue);
    }
    return true;
}

BOOL Exchange(TTree& tree, HTREEITEM hItem, CXMLProfileSection& section) {
    using namespace xml_exchange;
    if (section.IsStoring()) {
        CXMLProfileEnumerator items(section, kItem, tree.GetChildCount(hItem));
        HXMLITEM hPos = items.GetFirstPosition();
        for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild != nullptr && hPos != nullptr;
             hChild = tree.GetNextSiblingItem(hChild)) {
            CXMLProfileSection item(items, hPos);
            // The section writes from the buffer it is given: a copy of the text.
            TClibStr strText(tree.GetItemText(hChild));
            // The size includes the terminator: a text of 3 characters is passed as 4.
            int nSize = strText.GetLength() + 1;
            char* pszBuffer = strText.GetBuffer(nSize);
            if (pszBuffer != nullptr) item.ExchangeString(kText, pszBuffer, nSize, "");
            tree.ExchangeItemData(hChild, item);
            Exchange(tree, hChild, item);
        }
        return TRUE;
    }
    tree.DeleteChildren(hItem);
    CXMLProfileEnumerator items(section, kItem, 0);
    for (HXMLITEM hPos = items.GetFirstPosition(); hPos != nullptr;) {
        CXMLProfileSection item(items, hPos);
        // This buffer stays in the frame while the children load, so each nesting level takes
        // another 4096 bytes of stack.
        char szText[kTextSize];
        bool bFound = item.ExchangeString(kText, szText, sizeof(szText), "");
        HTREEITEM hNew = tree.InsertItem(bFound ? szText : nullptr, 0, hItem, TVI_LAST);
        // Skipping here drops the item together with its nested ones; the loop still goes on,
        // since hPos was handed to the section above.
        if (hNew == nullptr) continue;
        tree.ExchangeItemData(hNew, item);
        Exchange(tree, hNew, item);
    }
    return TRUE;
}
