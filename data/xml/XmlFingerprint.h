// The item fingerprint: an element of a document and its subtree written as
// lines "<name:text>\r\n" (attributes optionally), enciphered with Blowfish
// under a key and reduced to the MD5 digest of the result, as 32 lower-case
// hex digits. Two elements with the same names, texts and (optionally)
// attributes in the same order give the same fingerprint; making a matching
// one takes the key. The document is not changed; one thread per document.
#pragma once

#include "base/sys/Types.h"
#include "data/xml/XmlCore.h"

// The default key text: 20 ASCII characters, given whole to the key schedule.
#define XML_FINGERPRINT_DEFAULT_KEY "ItemFingerprintKey20"
// The longest key text the setting takes (Blowfish uses 72 key bytes).
#define XML_FINGERPRINT_MAX_KEY 72

// The process-wide key of fingerprints: its text's bytes without the zero.
// NULL restores the default; FALSE (the key unchanged) for an empty text or
// one longer than XML_FINGERPRINT_MAX_KEY. Any thread.
BOOL XmlSetFingerprintKey(const char* pszKey);
// The key text now in use, cut to nSize-1 characters.
void XmlGetFingerprintKey(char* pszBuffer, int nSize);

// The fingerprint of the item at the path into the out buffer (zero-filled
// first when given with a positive size, the digits cut to nSize-1). FALSE
// when the path finds no item, or the text block cannot be had, or the
// subtree nests deeper than kXmlMaxDepth.
bool GetItemFingerprint(const CXMLCore& xml, const char* pszPath, char* pszOut, int nSize,
                        bool bWithAttributes);

// Appends the lines of the item and its subtree to a growing heap block
// (clibMalloc; *ppszBuffer NULL and capacity 0 to start); each growth adds
// the larger of 10240 bytes and the room the next line needs. FALSE when a
// block cannot be had (reported as "(*lppszBuffer)!=NULL") or the subtree
// is too deep; what was written stays in the block.
bool AppendFingerprintText(const CXMLCore& xml, HXMLITEM hItem, char** ppszBuffer, int* pnCapacity,
                           int* pnUsed, bool bWithAttributes);
