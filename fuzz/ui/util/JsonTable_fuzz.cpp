// Answer texts from arbitrary bytes made into the JSON answer table, as IX
// text and as a MOBIX answer of trading over HTTP; the table must always be
// JSON that the core's own reader takes.
#include <cstdint>
#include <string>

#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "ui/util/IXCommon.h"

namespace {

void Check(const OptText& table) {
    if (!table) return;
    CJsonRef hRoot(JsonParseText(table->c_str(), 65001, 65001));
    if (hRoot == nullptr || JsonGetType(hRoot) != JT_ARRAY) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    Check(IXCommon::GetJsonStr(text));
    Check(IXCommon::GetJsonStrHttp5XStr(text));
    return 0;
}
