// The holder of one JSON node reference: the handle functions return every
// node with one reference for the caller, and the holder gives it back on
// every path. A platform::TCountedRef over the JSON operations, so it
// adopts, shares, detaches and resets as the other counted objects' holders
// do; constructing it from a handle adopts the reference that handle carries.
#pragma once

#include "data/json/JsonNode.h"
#include "platform/CountedRef.h"

struct JsonNodeOps {
    static void AddRef(JsonNode* hJson) { JsonAddRef(hJson); }
    static void Release(JsonNode* hJson) { JsonRelease(hJson); }
};

class CJsonRef : public platform::TCountedRef<JsonNode, JsonNodeOps> {
    using Base = platform::TCountedRef<JsonNode, JsonNodeOps>;

public:
    CJsonRef() = default;
    // Takes over the reference hJson carries (no AddRef).
    explicit CJsonRef(JsonNode* hJson) : Base(Base::Adopt(hJson)) {}
    static CJsonRef Adopt(JsonNode* hJson) { return CJsonRef(hJson); }
    // Adds a reference of its own.
    static CJsonRef Share(JsonNode* hJson) {
        if (hJson != nullptr) JsonAddRef(hJson);
        return CJsonRef(hJson);
    }

    using Base::Reset;
    // Drops the old reference and takes over the one hJson carries.
    void Reset(JsonNode* hJson) { *this = CJsonRef(hJson); }
    // The handle, still held here; for the handle functions.
    operator JsonNode*() const { return Get(); }
    // Present and not JSON null.
    bool HasValue() const { return Get() != nullptr && JsonGetType(Get()) != JT_NULL; }
};
