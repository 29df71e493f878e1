// JSON texts of arbitrary bytes through the document reader: no crash, and
// whatever loads must write out and read back. The first writing may differ
// from the second (array elements lose their names, and array strings are
// trimmed when read back); from then on the text must stay the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/json/Json.h"

namespace {

std::string Compact(JsonNode* h) {
    TClibStr str;
    JsonToText(h, TRUE, str);
    return std::string(str.Str(), str.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    // The first byte picks the source code page; the rest is the text.
    static const UINT kCodePages[] = {936, 65001, 1200, 1201};
    UINT nSource = kCodePages[data[0] % 4];
    CJson json;
    if (!json.LoadFromBuffer(data + 1, static_cast<int>(size - 1), nSource, 936)) {
        if (json.GetRoot() != nullptr) abort();
        return 0;
    }
    JsonNode* hRoot = json.GetRoot();
    std::string first = Compact(hRoot);
    CJson again;
    if (!again.LoadFromBuffer(first.data(), static_cast<int>(first.size()), 936, 936)) abort();
    std::string second = Compact(again.GetRoot());
    CJson third;
    if (!third.LoadFromBuffer(second.data(), static_cast<int>(second.size()), 936, 936)) abort();
    if (Compact(third.GetRoot()) != second) abort();

    // The handle functions over the tree that was read.
    JsonNode* hCopy = JsonDuplicate(hRoot);
    if (Compact(hCopy) != first) abort();
    JsonNode* hConverted = JsonConvertType(hCopy, JT_ARRAY);
    JsonNode* hPending = JsonGetChild(hCopy, "fuzz", TRUE);
    JsonNode* hValue = JsonCreateString("v");
    JsonAssign(hPending, hValue);
    TClibStr str;
    JsonToText(hCopy, FALSE, str);
    JsonToJsonText(str, hConverted);
    for (TClibPosition pos = JsonGetFirstPos(hConverted); pos != nullptr;) {
        JsonNode* hChild = JsonGetNext(hConverted, pos);
        JsonAsBool(hChild);
        JsonAsDouble(hChild);
        JsonRelease(hChild);
    }
    char buf[256];
    int nLength = 0;
    json.SaveToBuffer(FALSE, buf, sizeof(buf), &nLength, 65001, 936);
    for (JsonNode* h : {hCopy, hConverted, hPending, hValue})
        JsonRelease(h);
    return 0;
}
