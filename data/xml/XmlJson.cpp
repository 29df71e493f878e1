#include "data/xml/XmlJson.h"

#include <cstring>

#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "data/xml/XmlPro.h"

namespace {

constexpr UINT kGbk = 936;

// Adds element E to JSON object J as a member named like E.
bool XmlItemToJson(CXML& xml, HXMLITEM hItem, JsonNode* hObject, int nDepth) {
    if (nDepth > kXmlMaxDepth) return false;
    CJsonRef hMember(JsonGetChild(hObject, xml.ItemName(hItem), TRUE));
    if (hMember == nullptr) return false;
    bool bOk;
    if (CXMLItemRef(&xml, hItem).HasChildItems()) {
        bOk = JsonAssign(hMember, CJsonRef(JsonCreateChild(nullptr, nullptr, JT_OBJECT))) != FALSE;
        for (HXMLITEM hChild = xml.Child(hItem); bOk && hChild != nullptr;
             hChild = xml.NextSibling(hChild)) {
            int nType = xml.ItemType(hChild);
            if (nType == XIT_COMMENT || nType == XIT_CDATA) continue;
            bOk = XmlItemToJson(xml, hChild, hMember, nDepth + 1);
        }
    } else {
        bOk = JsonAssign(hMember, CJsonRef(JsonCreateString(xml.ItemText(hItem)))) != FALSE;
    }
    return bOk;
}

// Writes JSON node N into element E. A text that cannot be set (the element
// already holds child elements) is left as it is; a member without a name
// names no element and is skipped.
bool JsonToXmlItem(JsonNode* hNode, CXMLItemRef& item, int nDepth) {
    if (nDepth > kXmlMaxDepth) return false;
    CXML* pXML = item.GetXML();
    int nType = JsonGetType(hNode);
    if (nType != JT_OBJECT) {
        // JT_NULL gives the empty text; an array its compact JSON text.
        pXML->SetText(item.GetItem(), JsonGetText(hNode, TRUE));
        return true;
    }
    bool bOk = true;
    for (TClibPosition pos = JsonGetFirstPos(hNode); bOk && pos != nullptr;) {
        CJsonRef hMember(JsonGetNext(hNode, pos));
        const char* pszName = JsonGetKey(hMember);
        if (*pszName != 0) {
            CXMLItemRef child(item, CXMLItemKey(pszName, true));
            bOk = child.IsValid() && JsonToXmlItem(hMember, child, nDepth + 1);
        }
    }
    return bOk;
}

}  // namespace

bool clibXmlToJson(const char* pszXml, TClibStr& strJson) {
    if (pszXml == nullptr) return false;
    CXMLPro xml("NA");
    if (!xml.LoadFromBuffer(pszXml, static_cast<int>(std::strlen(pszXml)), kGbk)) return false;
    CXMLItemRef root(&xml, CXMLItemKey("//", false));
    if (!root.IsValid()) return false;
    CJsonRef hObject(JsonCreateChild(nullptr, nullptr, JT_OBJECT));
    bool bOk = hObject != nullptr && XmlItemToJson(xml, root.GetItem(), hObject, 0);
    if (bOk) strJson = JsonGetText(hObject, FALSE);
    return bOk;
}

bool clibJsonToXml(const char* pszJson, TClibStr& strXml) {
    CJsonRef hRoot(JsonParseText(pszJson, kGbk, kGbk));
    CJsonRef hFirst(JsonGetType(hRoot) == JT_OBJECT ? JsonGetChildAt(hRoot, 0, FALSE) : nullptr);
    bool bOk = false;
    if (JsonGetType(hFirst) == JT_OBJECT && *JsonGetKey(hFirst) != 0) {
        CXMLPro xml(JsonGetKey(hFirst));
        CXMLItemRef element(&xml, CXMLItemKey("//", false));
        if (element.IsValid() && JsonToXmlItem(hFirst, element, 0)) {
            CXMLItemRef written(&xml, CXMLItemKey("/", false));
            bOk = written.GetXmlText(strXml, kGbk);
        }
    }
    return bOk;
}
