// The profile exchange of the tree and the two-way map, and of the further
// element types of the collections. Like the other collections' exchange
// (CollExchange.h) it lives with the profile classes: the base library does
// not depend on the XML documents.
#pragma once

#include "base/coll/ClibBiMap.h"
#include "base/coll/Tree.h"
#include "data/xml/CollExchange.h"

// One element under the value name (NULL: "VALUE"), default 0; when loading
// the value read is stored back. Always true. The 64-bit signed integer and
// LONGLONG are one type here (exchanged as LONGLONG), and the unsigned one is
// DWORD_PTR's (CollExchange.h).
bool ExchangeElement(char* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(short* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(LONG* pValue, CXMLProfileSection& section, const char* pszName);
bool ExchangeElement(LONGLONG* pValue, CXMLProfileSection& section, const char* pszName);
// The tree's item records have no stored form: storing writes the text
// "NotSupport", loading gives a zeroed record. So the item store, as a list,
// stores one "ITEM" per record and loads one zeroed record per "ITEM".
bool ExchangeElement(TTREE_ITEM* pValue, CXMLProfileSection& section, const char* pszName);

// "ITEM" children with "KEY" and "VALUE"; loading empties the map first and
// sets every item. Always true.
bool Exchange(TClibBiMap<DWORD, DWORD>& map, CXMLProfileSection& section);

// Stores the children of the item (TVI_ROOT: the top-level items) as nested
// "ITEM" elements, each with a "TEXT" value and TTree::ExchangeItemData, or
// loads them (the item's children are replaced; texts read into 4096 bytes,
// data values 0). The section's direction decides. Always TRUE.
BOOL Exchange(TTree& tree, HTREEITEM hItem, CXMLProfileSection& section);
