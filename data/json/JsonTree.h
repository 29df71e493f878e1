// Steps of the value tree shared by the JSON reader and writer, beside the
// public handle functions.
#pragma once

#include "data/json/JsonNodePool.h"

// As JsonAppendChild, but the container takes over the caller's reference
// to the child instead of adding one. FALSE, the reference still the
// caller's, when it cannot.
BOOL JsonAdoptChild(JsonNode* hContainer, JsonNode* hChild);

// A container's children: the member list of an object, the element array
// of an array; NULL for other nodes.
inline JsonMemberList* JsonMembersOf(const JsonNode* h) {
    return h != nullptr && (h->bTypeFlags & JT_TYPE_MASK) == JT_OBJECT
               ? static_cast<JsonMemberList*>(h->pChildren)
               : nullptr;
}
inline JsonElementArray* JsonElementsOf(const JsonNode* h) {
    return h != nullptr && (h->bTypeFlags & JT_TYPE_MASK) == JT_ARRAY
               ? static_cast<JsonElementArray*>(h->pChildren)
               : nullptr;
}
