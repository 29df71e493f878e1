// Small helpers of the cloud files: over the JSON handles a reference held
// for a scope, members read as text and written; the MD5 text of bytes.
#pragma once

#include <optional>
#include <string>

#include "base/clib/Md5.h"
#include "data/ix/IXForms.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"

namespace qim::mobile {

constexpr UINT kCloudCodePage = 936;

using ixforms::CJsonRef;

inline std::string OrEmpty(const char* psz) {
    return psz != nullptr ? psz : "";
}

// The member's text; "" when the node or member is missing or null.
inline std::string CloudMemberText(JsonNode* h, const char* pszKey) {
    if (h == nullptr || JsonGetType(h) != JT_OBJECT) return {};
    CJsonRef child(JsonGetChild(h, pszKey, FALSE));
    if (child.Get() == nullptr || JsonGetType(child.Get()) == JT_NULL) return {};
    return JsonGetText(child.Get(), TRUE);
}

// The node's compact text ("" for none).
inline std::string CloudCompact(JsonNode* h) {
    TClibStr str;
    if (h == nullptr || !JsonToText(h, TRUE, str)) return {};
    return str.Str();
}

inline void CloudSetMember(JsonNode* h, const char* pszKey, JsonNode* hValue) {
    CJsonRef value(hValue);
    if (h != nullptr) JsonSetChild(h, pszKey, value.Get());
}

// The upload task of a list file: the own stocks, the group index or one
// block, as compact text. A task of an up-all run is marked so and carries
// the run's force flag as a boolean; any other never forces (0).
inline std::string CloudListUploadTask(int nDataType, const std::string& file,
                                       const std::string& title,
                                       const std::optional<std::string>& explain,
                                       std::optional<bool> upAllForce, bool bIncremental) {
    CJsonRef task(JsonParseText("{}", kCloudCodePage, kCloudCodePage));
    CloudSetMember(task.Get(), "DataType", JsonCreateInt(nDataType));
    CloudSetMember(task.Get(), "FileName", JsonCreateString(file.c_str()));
    CloudSetMember(task.Get(), "Title", JsonCreateString(title.c_str()));
    CloudSetMember(task.Get(), "TaskType", JsonCreateInt(0));
    if (explain) CloudSetMember(task.Get(), "Explain", JsonCreateString(explain->c_str()));
    if (upAllForce) {
        CloudSetMember(task.Get(), "FroceUpAll", JsonCreateBool(*upAllForce ? TRUE : FALSE));
        CloudSetMember(task.Get(), "CallUpAllData", JsonCreateInt(1));
    } else {
        CloudSetMember(task.Get(), "FroceUpAll", JsonCreateInt(0));
    }
    CloudSetMember(task.Get(), "UseIncrementalSync", JsonCreateBool(bIncremental ? TRUE : FALSE));
    return CloudCompact(task.Get());
}

// 32 lower-case hexadecimal digits.
inline std::string CloudMd5Hex(const std::string& data) {
    char sz[33] = "";
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), sz);
    return sz;
}

}  // namespace qim::mobile
