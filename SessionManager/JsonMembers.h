// Object members of the JSON handles as the core's services read and set them.
#pragma once

#include <string>

#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"

namespace qim::mobile {

// The text of an object member, "" when missing, null or a container.
inline std::string MemberText(JsonNode* hObject, const char* pszName) {
    CJsonRef hValue(JsonGetChild(hObject, pszName, FALSE));
    std::string text;
    const int nType = JsonGetType(hValue);
    if (hValue != nullptr && nType != JT_NULL && nType != JT_OBJECT && nType != JT_ARRAY) {
        const char* psz = JsonGetText(hValue, TRUE);
        text = psz != nullptr ? psz : "";
    }
    return text;
}

// Sets the member and gives up the caller's reference to the value.
inline void SetMember(JsonNode* hObject, const char* pszName, JsonNode* hValue) {
    CJsonRef value(hValue);
    JsonSetChild(hObject, pszName, value);
}

}  // namespace qim::mobile
