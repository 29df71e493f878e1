// Typed values of profile sections: the text form of each kind and the
// read, get, write and exchange families over attributes.
#include <strings.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "data/xml/XmlProfile.h"

namespace {

// Values are read from at most this many bytes of their text.
constexpr int kProfileValuesValueText = 260;

template <class T>
const T& As(const void* p) {
    return *static_cast<const T*>(p);
}
template <class T>
T& As(void* p) {
    return *static_cast<T*>(p);
}

template <class T>
bool EqualBytes(const void* a, const void* b) {
    return std::memcmp(a, b, sizeof(T)) == 0;
}

template <class T>
bool EqualValues(const void* a, const void* b) {
    return As<T>(a) == As<T>(b);
}

template <class T>
void ParseSigned(const char* psz, void* p) {
    As<T>(p) = static_cast<T>(clibAtol(psz));
}

template <class T>
void ParseUnsigned(const char* psz, void* p) {
    As<T>(p) = static_cast<T>(clibStrToUInt(psz));
}

template <class T>
void FormatSigned(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%d", static_cast<int>(As<T>(p)));
}

template <class T>
void FormatUnsigned(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%u", static_cast<unsigned>(As<T>(p)));
}

void ParseInt64(const char* psz, void* p) {
    As<int64_t>(p) = clibStrToInt64(psz);
}
void FormatInt64(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%" PRId64, As<int64_t>(p));
}
void ParseUInt64(const char* psz, void* p) {
    As<uint64_t>(p) = clibStrToUInt64(psz);
}
void FormatUInt64(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%" PRIu64, As<uint64_t>(p));
}

// Pointer-sized values read back every value they write (a "-1" as all ones).
void ParsePtrSized(const char* psz, void* p) {
    As<DWORD_PTR>(p) = static_cast<DWORD_PTR>(std::strtoull(psz, nullptr, 10));
}

// Pointers: "0x" and lower-case hex digits, read back the same way.
void ParsePtr(const char* psz, void* p) {
    As<void*>(p) = reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(psz, nullptr, 0)));
}
void FormatPtr(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(As<void*>(p)));
}

void ParseBool(const char* psz, void* p) {
    As<bool>(p) = clibStrToBool(psz) != FALSE;
}
void FormatBool(const void* p, char* psz, int n) {
    clibBoolToStr(As<bool>(p) ? TRUE : FALSE, psz, n);
}

void ParseFloat(const char* psz, void* p) {
    As<float>(p) = static_cast<float>(std::atof(psz));
}
void FormatFloat(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%f", static_cast<double>(As<float>(p)));
}
void ParseDouble(const char* psz, void* p) {
    As<double>(p) = std::atof(psz);
}
void FormatDouble(const void* p, char* psz, int n) {
    clibSafeSprintf(psz, n, "%f", As<double>(p));
}

void ParseTime(const char* psz, void* p) {
    As<time_t>(p) = clibStrToTime(psz);
}
void FormatTime(const void* p, char* psz, int n) {
    clibTimeToStr(As<time_t>(p), psz, n);
}

void ParseColor(const char* psz, void* p) {
    As<COLORREF>(p) = clibStrToColor(psz);
}
void FormatColor(const void* p, char* psz, int n) {
    clibColorToStr(As<COLORREF>(p), psz, n);
}

void ParseBin16(const char* psz, void* p) {
    As<clibBin16>(p) = clibHexToBin16(psz);
}
void FormatBin16(const void* p, char* psz, int n) {
    clibBin16ToHex(&As<clibBin16>(p), psz, n);
}

void ParseRect(const char* psz, void* p) {
    As<RECT>(p) = clibStrToRect(psz);
}
void FormatRect(const void* p, char* psz, int n) {
    clibRectToStr(&As<RECT>(p), psz, n);
}
void ParsePoint(const char* psz, void* p) {
    As<POINT>(p) = clibStrToPoint(psz);
}
void FormatPoint(const void* p, char* psz, int n) {
    clibPointToStr(&As<POINT>(p), psz, n);
}
void ParseSize(const char* psz, void* p) {
    As<SIZE>(p) = clibStrToSize(psz);
}
void FormatSize(const void* p, char* psz, int n) {
    clibSizeToStr(&As<SIZE>(p), psz, n);
}

bool IsMarker(const char* psz) {
    return strcasecmp(psz, kXmlDefaultMarker) == 0;
}

}  // namespace

// The kinds, constant-initialised so that static initialisers of other files
// may already use them. ULong is written signed ("-1" for all ones) and read back exactly.
const XmlValueKind g_xmlKindChar = {ParseSigned<signed char>, FormatSigned<signed char>,
                                    EqualValues<signed char>, sizeof(signed char)};
const XmlValueKind g_xmlKindByte = {ParseUnsigned<BYTE>, FormatSigned<BYTE>, EqualValues<BYTE>,
                                    sizeof(BYTE)};
const XmlValueKind g_xmlKindShort = {ParseSigned<short>, FormatSigned<short>, EqualValues<short>,
                                     sizeof(short)};
const XmlValueKind g_xmlKindWord = {ParseUnsigned<WORD>, FormatSigned<WORD>, EqualValues<WORD>,
                                    sizeof(WORD)};
const XmlValueKind g_xmlKindUShort = {ParseUnsigned<WORD>, FormatSigned<WORD>, EqualValues<WORD>,
                                      sizeof(WORD)};
const XmlValueKind g_xmlKindInt = {ParseSigned<int>, FormatSigned<int>, EqualValues<int>,
                                   sizeof(int)};
const XmlValueKind g_xmlKindLong = {ParseSigned<LONG>, FormatSigned<LONG>, EqualValues<LONG>,
                                    sizeof(LONG)};
const XmlValueKind g_xmlKindUInt = {ParseUnsigned<UINT>, FormatUnsigned<UINT>, EqualValues<UINT>,
                                    sizeof(UINT)};
const XmlValueKind g_xmlKindDWord = {ParseUnsigned<DWORD>, FormatUnsigned<DWORD>,
                                     EqualValues<DWORD>, sizeof(DWORD)};
const XmlValueKind g_xmlKindULong = {ParseUnsigned<ULONG>, FormatSigned<ULONG>, EqualValues<ULONG>,
                                     sizeof(ULONG)};
const XmlValueKind g_xmlKindInt64 = {ParseInt64, FormatInt64, EqualValues<int64_t>,
                                     sizeof(int64_t)};
const XmlValueKind g_xmlKindLongLong = {ParseInt64, FormatInt64, EqualValues<int64_t>,
                                        sizeof(int64_t)};
const XmlValueKind g_xmlKindUInt64 = {ParseUInt64, FormatUInt64, EqualValues<uint64_t>,
                                      sizeof(uint64_t)};
const XmlValueKind g_xmlKindULongLong = {ParseUInt64, FormatUInt64, EqualValues<uint64_t>,
                                         sizeof(uint64_t)};
const XmlValueKind g_xmlKindULongPtr = {ParsePtrSized, FormatUInt64, EqualValues<DWORD_PTR>,
                                        sizeof(DWORD_PTR)};
const XmlValueKind g_xmlKindPtr = {ParsePtr, FormatPtr, EqualValues<void*>, sizeof(void*)};
const XmlValueKind g_xmlKindBool = {ParseBool, FormatBool, EqualValues<bool>, sizeof(bool)};
const XmlValueKind g_xmlKindFloat = {ParseFloat, FormatFloat, EqualValues<float>, sizeof(float)};
const XmlValueKind g_xmlKindDouble = {ParseDouble, FormatDouble, EqualValues<double>,
                                      sizeof(double)};
const XmlValueKind g_xmlKindTime = {ParseTime, FormatTime, EqualValues<time_t>, sizeof(time_t)};
const XmlValueKind g_xmlKindColor = {ParseColor, FormatColor, EqualValues<COLORREF>,
                                     sizeof(COLORREF)};
const XmlValueKind g_xmlKindBin16 = {ParseBin16, FormatBin16, EqualBytes<clibBin16>,
                                     sizeof(clibBin16)};
const XmlValueKind g_xmlKindRect = {ParseRect, FormatRect, EqualBytes<RECT>, sizeof(RECT)};
const XmlValueKind g_xmlKindPoint = {ParsePoint, FormatPoint, EqualBytes<POINT>, sizeof(POINT)};
const XmlValueKind g_xmlKindSize = {ParseSize, FormatSize, EqualBytes<SIZE>, sizeof(SIZE)};

// Reading.

const char* CXMLProfileSection::DefaultText(const char* pszName) const {
    CXML* pDefXML = m_pPX != nullptr ? m_pPX->GetDefaultsXML() : nullptr;
    if (pDefXML == nullptr || m_hDefItem == nullptr) return nullptr;
    return pDefXML->GetAttribute(m_hDefItem, pszName);
}

const char* CXMLProfileSection::FindValue(const char* pszName) const {
    if (!CheckContext()) return nullptr;
    bool bMarks = m_pPX->HasDefaultMode();
    CXML* pXML = m_pPX->GetXML();
    const char* pszText = pXML != nullptr ? pXML->GetAttribute(m_hItem, pszName) : nullptr;
    if (pszText != nullptr && !(bMarks && IsMarker(pszText))) return pszText;
    const char* pszDefault = DefaultText(pszName);
    if (pszDefault != nullptr && !(bMarks && IsMarker(pszDefault))) return pszDefault;
    return nullptr;
}

bool CXMLProfileSection::ReadString(const char* pszName, char* pszBuffer, int nSize,
                                    const char* pszDefault) {
    const char* pszText = FindValue(pszName);
    const char* pszCopy = pszText != nullptr ? pszText : (pszDefault ? pszDefault : "");
    if (pszBuffer != nullptr && nSize >= 1) {
        size_t n = strnlen(pszCopy, static_cast<size_t>(nSize - 1));
        std::memmove(pszBuffer, pszCopy, n);
        pszBuffer[n] = '\0';
    }
    return pszText != nullptr;
}

const char* CXMLProfileSection::GetString(const char* pszName, char* pszBuffer, int nSize,
                                          const char* pszDefault) {
    return ReadString(pszName, pszBuffer, nSize, pszDefault) ? pszBuffer : pszDefault;
}

const char* CXMLProfileSection::GetDefaultString(const char* pszName,
                                                 const char* pszDefault) const {
    const char* pszText = DefaultText(pszName);
    return pszText != nullptr ? pszText : pszDefault;
}

bool CXMLProfileSection::ReadValue(const char* pszName, const XmlValueKind& kind, void* pValue,
                                   const void* pDefault) {
    char szText[kProfileValuesValueText] = {};
    if (!ReadString(pszName, szText, sizeof(szText), nullptr)) {
        std::memmove(pValue, pDefault, kind.nSize);
        return false;
    }
    kind.pfnParse(szText, pValue);
    return true;
}

void CXMLProfileSection::GetDefaultValue(const char* pszName, const XmlValueKind& kind,
                                         void* pValue, const void* pDefault) const {
    const char* pszText = DefaultText(pszName);
    if (pszText == nullptr) {
        std::memmove(pValue, pDefault, kind.nSize);
        return;
    }
    char szText[kProfileValuesValueText];
    clibSafeSprintf(szText, sizeof(szText), "%s", pszText);
    kind.pfnParse(szText, pValue);
}

// Writing.

bool CXMLProfileSection::WriteString(const char* pszName, const char* pszValue) {
    CXML* pXML = GetXML();
    return pXML != nullptr && m_hItem != nullptr && pszValue != nullptr &&
           pXML->SetAttribute(m_hItem, pszName, pszValue);
}

bool CXMLProfileSection::WriteValue(const char* pszName, const XmlValueKind& kind,
                                    const void* pValue) {
    char szText[kProfileValuesValueText] = {};
    kind.pfnFormat(pValue, szText, sizeof(szText));
    return WriteString(pszName, szText);
}

bool CXMLProfileSection::WriteDefault(const char* pszName) {
    CXML* pXML = GetXML();
    if (pXML == nullptr || m_hItem == nullptr) return false;
    DWORD dwFlags = m_pPX->GetFlags();
    if (dwFlags & XPF_MARK_DEFAULTS) return pXML->SetAttribute(m_hItem, pszName, kXmlDefaultMarker);
    if (dwFlags & XPF_OMIT_DEFAULTS) return pXML->DeleteAttribute(m_hItem, pszName);
    return false;
}

bool CXMLProfileSection::ExchangeValue(const char* pszName, const XmlValueKind& kind, void* pValue,
                                       const void* pDefault) {
    if (IsLoading()) return ReadValue(pszName, kind, pValue, pDefault);
    if (m_pPX == nullptr) return false;
    alignas(16) unsigned char effective[32];
    if (kind.nSize > sizeof(effective)) return false;
    GetDefaultValue(pszName, kind, effective, pDefault);
    if (m_pPX->HasDefaultMode() && kind.pfnEqual(pValue, effective)) return WriteDefault(pszName);
    return WriteValue(pszName, kind, pValue);
}

bool CXMLProfileSection::ExchangeString(const char* pszName, char* pszBuffer, int nSize,
                                        const char* pszDefault) {
    if (IsLoading()) return ReadString(pszName, pszBuffer, nSize, pszDefault);
    if (m_pPX == nullptr || pszBuffer == nullptr) return false;
    const char* pszEffective = GetDefaultString(pszName, pszDefault);
    if (pszEffective == nullptr) pszEffective = "";
    if (m_pPX->HasDefaultMode() && std::strcmp(pszBuffer, pszEffective) == 0) {
        return WriteDefault(pszName);
    }
    return WriteString(pszName, pszBuffer);
}

// Child values and fields of text.

bool CXMLProfileSection::ReadChildString(const char* pszChild, const char* pszAttr, char* pszBuffer,
                                         int nSize, const char* pszDefault) {
    CXMLProfileSection child(*this, pszChild, kChildFlags);
    return child.ReadString(ValueName(pszAttr), pszBuffer, nSize, pszDefault);
}

bool CXMLProfileSection::WriteChildString(const char* pszChild, const char* pszAttr,
                                          const char* pszValue) {
    CXMLProfileSection child(*this, pszChild, kChildFlags);
    return child.WriteString(ValueName(pszAttr), pszValue);
}

bool CXMLProfileSection::ReadChildItemString(const char* pszChild, const char* pszItem,
                                             char* pszBuffer, int nSize, const char* pszDefault) {
    CXMLProfileSection item(CXMLProfileSection(*this, pszChild, kChildFlags), pszItem, kChildFlags);
    return item.ReadString(kValAttr, pszBuffer, nSize, pszDefault);
}

bool CXMLProfileSection::WriteChildItemString(const char* pszChild, const char* pszItem,
                                              const char* pszValue) {
    CXMLProfileSection item(CXMLProfileSection(*this, pszChild, kChildFlags), pszItem, kChildFlags);
    return item.WriteString(kValAttr, pszValue);
}

bool CXMLProfileSection::ReadFieldString(int nIndex, char* pszBuffer, int nSize,
                                         const char* pszDefault) {
    char szName[kFieldNameSize];
    return ReadString(FieldName(nIndex, szName), pszBuffer, nSize, pszDefault);
}

bool CXMLProfileSection::WriteFieldString(int nIndex, const char* pszValue) {
    char szName[kFieldNameSize];
    return WriteString(FieldName(nIndex, szName), pszValue);
}
