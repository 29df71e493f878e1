#include "data/xml/CollExchange.h"

#include <cstring>

namespace {

const char* NameOrValue(const char* pszName) {
    return pszName != nullptr ? pszName : xml_exchange::kValue;
}

}  // namespace

bool ExchangeElement(BYTE* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeByte(NameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(WORD* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeUShort(NameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(DWORD* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeULong(NameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(DWORD_PTR* pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangeUInt64(NameOrValue(pszName), pValue, 0);
    return true;
}

bool ExchangeElement(void** pValue, CXMLProfileSection& section, const char* pszName) {
    section.ExchangePtr(NameOrValue(pszName), pValue, nullptr);
    return true;
}

bool ExchangeElement(TClibStr& str, CXMLProfileSection& section, const char* pszName) {
    const char* pszValueName = NameOrValue(pszName);
    if (section.IsStoring()) {
        // ExchangeString writes the buffer it is given; the string's own
        // text serves, whatever its length.
        TClibStr strCopy(str);
        int nSize = strCopy.GetLength() + 1;
        char* pBuffer = strCopy.GetBuffer(nSize);
        if (pBuffer != nullptr) section.ExchangeString(pszValueName, pBuffer, nSize, "");
        return true;
    }
    const char* pszText = section.FindValue(pszValueName);
    str = pszText != nullptr ? pszText : "";
    return true;
}
