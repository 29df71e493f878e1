// Object members of the JSON handles as the core's services read and set them.
#pragma once

#include <string>

#include "data/json/Json.h"
#include "data/json/JsonNode.h"

namespace qim::mobile {

// The text of an object member, "" when missing, null or a container.
inline std::string MemberText(JsonNode* hObject, const char* pszName) {
    JsonNode* hValue = JsonGetChild(hObject, pszName, FALSE);
    std::string text;
    const int nType = JsonGetType(hValue);
    if (hValue != nullptr && nType != JT_NULL && nType != JT_OBJECT && nType != JT_ARRAY) {
        const char* psz = JsonGetText(hValue, TRUE);
        text = psz != nullptr ? psz : "";
    }
    JsonRelease(hValue);
    return text;
}

// Sets the member and gives up the caller's reference to the value.
inline void SetMember(JsonNode* hObject, const char* pszName, JsonNode* hValue) {
    JsonSetChild(hObject, pszName, hValue);
    JsonRelease(hValue);
}

}  // namespace qim::mobile
