// Quote services' notices: an IX answer data set whose first row holds a
// JSON object in its field "Content".
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

using platform::CValue;

namespace {

// The most texts in one inner array the plain reader takes.
constexpr size_t kMaxPlainTexts = 8;

// A JSON tree as a value: numbers with a fraction or exponent as reals,
// the others as integers.
CValue JsonToValue(JsonNode* hJson) {
    switch (JsonGetType(hJson)) {
        case JT_OBJECT:
        case JT_ARRAY: {
            const bool bObject = JsonGetType(hJson) == JT_OBJECT;
            // Sized once: each row of an answer is one block.
            const size_t nCount = static_cast<size_t>(JsonGetCount(hJson));
            CValue v = bObject ? CValue::Dictionary(nCount) : CValue::Array(nCount);
            TClibPosition pos = JsonGetFirstPos(hJson);
            while (pos != nullptr) {
                CJsonRef hChild(JsonGetNext(hJson, pos));
                if (bObject) {
                    v.Set(TextOrEmpty(JsonGetKey(hChild)), JsonToValue(hChild));
                } else {
                    v.Append(JsonToValue(hChild));
                }
            }
            return v;
        }
        case JT_STRING:
            return CValue::Text(TextOrEmpty(JsonGetText(hJson, TRUE)));
        case JT_BOOLEAN:
            return CValue::Bool(JsonAsBool(hJson) != FALSE);
        case JT_NUMBER: {
            const std::string str = TextOrEmpty(JsonGetText(hJson, TRUE));
            if (str.find_first_of(".eE") != std::string::npos)
                return CValue::Real(JsonAsDouble(hJson));
            return CValue::Integer(std::atoll(str.c_str()));
        }
        default:
            return CValue();
    }
}

// How the plain reader takes a byte inside a quoted text: part of it, its
// end, or a reason to leave the text to the tree (a control byte, an
// escape, anything not ASCII, and the brackets, which the element count
// relies on).
enum : uint8_t { kStop, kInText, kQuote };
constexpr std::array<uint8_t, 256> kTextBytes = [] {
    std::array<uint8_t, 256> a{};
    for (int c = 0x20; c <= 0x7E; ++c)
        a[c] = kInText;
    a['\\'] = a['['] = a[']'] = kStop;
    a['"'] = kQuote;
    return a;
}();

// The common answer shape read without the tree: an array whose elements
// are arrays of texts (the own-stock lists' [market, code] pairs), written
// compactly, with every text printable ASCII needing no escape and no
// trimming. Such text reads to the same value as through the tree (ASCII
// survives the UTF-8 round trip unchanged); anything else gives false and
// is left to the tree.
bool ReadPlainTextArrays(std::string_view text, CValue& rOut) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    const char* p = text.data() + 1;
    // The closing bracket: it stops every scan below, so none runs past it.
    const char* const pEnd = text.data() + text.size() - 1;
    // One pass to count the elements, so that the array is sized once as
    // the tree's reader sizes it.
    size_t nOuter = 0;
    for (const char* q = p; q < pEnd; ++q)
        nOuter += *q == '[';
    CValue out = CValue::Array(nOuter);
    std::string_view texts[kMaxPlainTexts];
    while (p < pEnd) {
        if (*p != '[') return false;
        ++p;
        size_t nTexts = 0;
        if (*p == ']') {
            if (p == pEnd) return false;
            ++p;
        } else {
            for (;;) {
                if (*p != '"') return false;
                const char* const pStart = ++p;
                while (kTextBytes[static_cast<unsigned char>(*p)] == kInText)
                    ++p;
                if (*p != '"' || p == pStart || *pStart == ' ' || p[-1] == ' ' ||
                    nTexts == kMaxPlainTexts)
                    return false;
                texts[nTexts++] = std::string_view(pStart, static_cast<size_t>(p - pStart));
                ++p;  // the closing quote
                if (*p == ']') {
                    if (p == pEnd) return false;
                    ++p;
                    break;
                }
                if (*p != ',') return false;
                ++p;
            }
        }
        CValue inner = CValue::Array(nTexts);
        for (size_t i = 0; i < nTexts; ++i)
            inner.AppendText(texts[i]);
        out.Append(std::move(inner));
        if (p == pEnd) break;
        // Another element follows its comma.
        if (*p != ',' || p + 1 == pEnd) return false;
        ++p;
    }
    rOut = std::move(out);
    return true;
}

}  // namespace

CValue ReadQuoteNotice(const std::string& strBody) {
    IXCommon ix;
    if (ix.ReadInitIXStr("", strBody) == 0 || ix.GetReturnNo() != 0) return CValue();
    if (ix.MoveToLine(1) == 0) return CValue();
    OptText content = ix.GetItemValue("Content", 0, TextEncoding::kUtf8, 1025);
    if (!content) return CValue();
    return JsonTextToValue(*content);
}

CValue JsonTextToValue(const std::string& strText) {
    if (strText.empty()) return CValue();
    CValue plain;
    if (ReadPlainTextArrays(strText, plain)) return plain;
    CJsonRef hRoot(JsonParseBuffer(strText.data(), static_cast<int>(strText.size()), 65001, 65001));
    if (hRoot == nullptr) return CValue();
    return JsonToValue(hRoot);
}

}  // namespace qim::bridge
