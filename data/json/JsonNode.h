// JSON values as a tree of reference-counted nodes, worked on through
// handles (node pointers) with the JSON handle functions, and the writer
// that turns a tree into JSON text.
//
// Every value is kept as text: numbers and booleans keep the characters they
// were read or made with. A member or element that does not exist yet can be
// addressed for writing: asking for it with creation allowed returns a
// pending node that remembers its parent and is inserted (with its pending
// parents) only when a value is assigned to it. So reading through a missing
// path never inserts anything, while writing through one creates the path.
//
// Ownership: every function that returns a handle returns it with one
// reference for the caller, who gives it back with JsonRelease. A container
// holds one reference on each child; children do not point to their parent
// (only pending nodes do). Texts returned are owned by the node and valid
// until it changes or is freed. The null handle is accepted everywhere and
// reads as a null value.
//
// Threads: reference counts are atomic and the node pool locks itself, so
// nodes may be made and released on any thread. A tree has no lock: reading
// and changing one tree (serialising it included, which writes the scratch
// text of its containers) is for one thread at a time.
#pragma once

#include "base/coll/Elements.h"
#include "base/str/ClibStr.h"
#include "base/sys/Types.h"

// Value types; the numbers are part of the interface.
enum {
    JT_NULL = 1,  // also the type of a null handle
    JT_OBJECT = 2,
    JT_ARRAY = 3,
    JT_STRING = 4,
    JT_BOOLEAN = 5,
    JT_NUMBER = 6,
};

#define JT_TYPE_MASK 0x3F
#define JT_FLAG_PENDING 0x40  // not yet inserted into its parent
#define JT_FLAG_EXTRA 0x80    // carried along by every operation, set by none

// The deepest nesting that reading, writing and deep copies follow; beyond
// it they fail (a tree may be built deeper through the handle functions, and
// releasing never recurses).
#define JSON_MAX_DEPTH 512

// A node of the value tree (48 bytes). Objects keep their members in a
// TClibList<void*> of member handles, arrays their elements in a
// TClibArray<void*>.
struct JsonNode {
    volatile LONG nRefs;  // changed only through the interlocked operations
    BYTE bTypeFlags;      // JT_TYPE_MASK: the type; JT_FLAG_PENDING, JT_FLAG_EXTRA
    JsonNode* pParent;    // pending nodes only: where to go (one reference held)
    int nIndex;           // pending: the array position (-1 for an object parent)
    TClibStr strName;     // member name; empty for unnamed nodes
    TClibStr strText;     // the value of a scalar; a container's scratch serialisation
    void* pChildren;      // NULL for scalars
};
static_assert(sizeof(JsonNode) == 48, "a JSON node is 48 bytes");

// Lifetime.
void JsonAddRef(JsonNode* hJson);
// Drops a reference; at zero the node, its children that no one else holds
// and its pending parents that no one else holds are freed.
void JsonRelease(JsonNode* hJson);
void JsonReleaseAndClear(JsonNode** phJson);

// Reading a value.
int JsonGetType(const JsonNode* hJson);
// Members or elements; 0 for scalars and the null handle.
int JsonGetCount(const JsonNode* hJson);
const char* JsonGetKey(const JsonNode* hJson);
// Containers: their compact serialisation, made anew on every call. JT_NULL:
// "" with bEmptyForNull, else "<null>". Others: the stored text.
const char* JsonGetText(JsonNode* hJson, BOOL bEmptyForNull);
// JsonGetText without bEmptyForNull into the string; FALSE for a null handle.
BOOL JsonGetTextInto(JsonNode* hJson, TClibStr& strText);
// The two flag bits of the type byte.
int JsonGetFlags(const JsonNode* hJson);
// A text starting with a digit is true when its decimal value is not 0; any
// other text only when it is "true" in any case. So "-1" is false.
BOOL JsonAsBool(JsonNode* hJson);
int JsonAsInteger(JsonNode* hJson);  // 0 for null, JT_NULL and containers
double JsonAsDouble(JsonNode* hJson);
// The value as a JSON literal: "null", a quoted escaped string, "true" or
// "false", a number's stored text as it is, or a container's compact form;
// empty for a null handle. Returns the string.
TClibStr& JsonToJsonText(TClibStr& strOut, JsonNode* hJson);
// Serialises the value (pretty unless bCompact) into the string. FALSE, the
// string empty, when the tree is nested deeper than JSON_MAX_DEPTH. The
// texts of the tree are GBK, or in the code page given to the Ex form (see
// clibJsonEscapeEx: UTF-8 is escaped byte by byte, any other code page by
// GBK characters).
BOOL JsonToText(JsonNode* hJson, BOOL bCompact, TClibStr& strOut);
BOOL JsonToTextEx(JsonNode* hJson, BOOL bCompact, TClibStr& strOut, UINT nCodePage);
// Writes the value at *pnPos and advances it; with a NULL buffer only adds an
// upper bound of the bytes it would write. FALSE when the buffer is too
// small (the position then stands where writing stopped) or the nesting too
// deep. No terminator is written. Texts in GBK, or in the code page given to
// the Ex form, as above.
BOOL JsonWriteValue(JsonNode* hJson, int nDepth, BOOL bCompact, char* pBuffer, int nSize,
                    int* pnPos);
// The writer's layouts: compact; pretty (two blanks of indentation per
// level, CR LF after an opening bracket and after each member or element);
// and the pretty form without its line ends, which is what a caller that
// removes them would get (texts inside strings are escaped, so no CR or LF
// is left) without writing and removing them.
enum {
    JSON_LAYOUT_COMPACT = 0,
    JSON_LAYOUT_PRETTY = 1,
    JSON_LAYOUT_PRETTY_ONE_LINE = 2,
};
// JsonWriteValueEx with a layout; FALSE for an unknown one.
BOOL JsonWriteValueLayout(JsonNode* hJson, int nDepth, int nLayout, char* pBuffer, int nSize,
                          int* pnPos, UINT nCodePage);
BOOL JsonWriteValueEx(JsonNode* hJson, int nDepth, BOOL bCompact, char* pBuffer, int nSize,
                      int* pnPos, UINT nCodePage);
// A string array written as JsonWriteValueLayout writes an array of string
// nodes with these texts, without the nodes. Each text is nLength bytes, up
// to a zero byte among them.
struct JsonTextView {
    const char* pText;
    int nLength;
};
BOOL JsonWriteTextsLayout(const JsonTextView* pTexts, int nTexts, int nDepth, int nLayout,
                          char* pBuffer, int nSize, int* pnPos, UINT nCodePage);

// Walking a container. Array positions are element numbers from 1, object
// positions member list nodes; 0 (NULL) ends the walk.
TClibPosition JsonGetFirstPos(JsonNode* hJson);
// The child at the position, with a reference, and the position moved on.
JsonNode* JsonGetNext(JsonNode* hJson, TClibPosition& rPos);

// Finding children. A JT_NULL node asked for a child first becomes an empty
// object (JsonGetChild) or array (JsonGetChildAt). Found: the child. Not
// found: NULL, or with bCreate a pending JT_NULL node that knows its place.
JsonNode* JsonGetChild(JsonNode* hJson, const char* pszName, BOOL bCreate);
// On an object: the member at that position (never a pending node).
JsonNode* JsonGetChildAt(JsonNode* hJson, int nIndex, BOOL bCreate);

// Making nodes; NULL when no node could be had.
// A new node of the type, named, appended to the parent when one is given.
JsonNode* JsonCreateChild(JsonNode* hParent, const char* pszName, int nType);
JsonNode* JsonCreateString(const char* pszText);
JsonNode* JsonCreateStringN(const char* pszText, int nLength);  // cut at a zero byte
JsonNode* JsonCreateBool(BOOL bValue);
JsonNode* JsonCreateInt(int nValue);
JsonNode* JsonCreateUInt(UINT nValue);
JsonNode* JsonCreateInt64(LONGLONG llValue);
JsonNode* JsonCreateUInt64(ULONGLONG ullValue);
// The value with nDecimals decimals ("%.<n>f").
JsonNode* JsonCreateDouble(double dValue, int nDecimals);
// A pending node; NULL when the parent is given but not a container. One
// made without a parent cannot be placed: assigning to it fails.
JsonNode* JsonCreatePending(JsonNode* hParent, const char* pszName, int nIndex, int nType);
// A deep copy without name; NULL for a null handle or a tree nested deeper
// than JSON_MAX_DEPTH.
JsonNode* JsonDuplicate(JsonNode* hJson);
// Object to array and array to object share the children; the same type (or
// 0) gives the node itself; JT_NULL gives a new JT_NULL node; else NULL.
JsonNode* JsonConvertType(JsonNode* hJson, int nType);

// Changing the tree.
// Array: appends. Object: replaces a member of the same name in its place,
// else appends. FALSE for a null handle, a non-container or the container
// itself as child.
BOOL JsonAppendChild(JsonNode* hContainer, JsonNode* hChild);
// Makes the target a deep copy of the source; a pending target is then
// inserted, with its pending parents. FALSE when it could not be done.
BOOL JsonAssign(JsonNode* hTarget, JsonNode* hSource);
BOOL JsonSetChild(JsonNode* hJson, const char* pszName, JsonNode* hValue);
BOOL JsonSetChildAt(JsonNode* hJson, int nIndex, JsonNode* hValue);
void JsonSetKey(JsonNode* hJson, const char* pszName);
void JsonSetText(JsonNode* hJson, const char* pszText);  // scalars only
// Re-initialises the node with another type, keeping name and flags.
void JsonSetType(JsonNode* hJson, int nType);
