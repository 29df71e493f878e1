// Quote services' notices: an IX answer data set whose first row holds a
// JSON object in its field "Content".
#include <cstdlib>
#include <string>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

using platform::CValue;

namespace {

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
                JsonNode* hChild = JsonGetNext(hJson, pos);
                if (bObject) {
                    v.Set(TextOrEmpty(JsonGetKey(hChild)), JsonToValue(hChild));
                } else {
                    v.Append(JsonToValue(hChild));
                }
                JsonRelease(hChild);  // handed out with a reference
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
    JsonNode* hRoot =
        JsonParseBuffer(strText.data(), static_cast<int>(strText.size()), 65001, 65001);
    if (hRoot == nullptr) return CValue();
    CValue value = JsonToValue(hRoot);
    JsonRelease(hRoot);
    return value;
}

}  // namespace qim::bridge
