// The IX text, byte by byte: the package options word, line ends, the
// header line of the headed form, the field-description line, the summary
// line, the seeking of lines and items, and the attachment trailer. These
// are the pieces from which the data set writes and reads its texts; they
// work on caller buffers and keep no state.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXTypes.h"

// Package options word.
enum : DWORD {
    IXPKGOPT_VERMASK = 0x000F,      // form
    IXPKGOPT_HEADEDFORMS = 0x000E,  // form bits 1-3: a form from 2 up writes a header line
    IXPKGOPT_TYPEMASK = 0x00F0,     // kind
    IXPKGOPT_FIELDKEYS = 0x0200,    // fields carry a key text
    IXPKGOPT_FIELDINFOS = 0x0400,   // fields carry a full field description
    IXPKGOPT_NODICT = 0x0800,       // fields are added while writing
    IXPKGOPT_LF = 0x1000,           // line end "\n"
    IXPKGOPT_CR = 0x2000,           // line end "\r" (when IXPKGOPT_LF is clear)
    IXPKGOPT_UTF8 = 0x4000,         // texts in UTF-8
    IXPKGOPT_LINEENDS = IXPKGOPT_LF | IXPKGOPT_CR,
};

// Forms.
enum : DWORD {
    IXPKGVER_DICT = 1,    // structure from the dictionary by number
    IXPKGVER_HEADED = 2,  // header and field-description lines
};

// Kinds.
enum : DWORD {
    IXPKGTYPE_REQUEST = 0x10,
    IXPKGTYPE_ANSWER = 0x20,
    IXPKGTYPE_RECORDSET = 0x30,
};

constexpr char kIXItemSep = '|';
constexpr int kIXStructNameSize = 32;   // structure name with its NUL
constexpr int kIXHeaderSize = 260;      // header line with line end and NUL
constexpr int kIXFieldItemMax = 259;    // one unescaped field-description item
constexpr int kIXFieldLineSize = 4096;  // field-description line with line end and NUL
constexpr int kIXMaxDescribedFields = 127;
constexpr int kIXKeyPoolSize = 2048;  // keys of all fields, one NUL each
constexpr int kIXFieldItemTokens = 32;
constexpr int kIXTrailerSize = 6;  // NUL, count (32-bit), form feed
constexpr BYTE kIXTrailerMark = 0x0C;

inline DWORD IXForm(DWORD dwPkgOpt) {
    return dwPkgOpt & IXPKGOPT_VERMASK;
}
inline DWORD IXKind(DWORD dwPkgOpt) {
    return dwPkgOpt & IXPKGOPT_TYPEMASK;
}
inline bool IXIsHeaded(DWORD dwPkgOpt) {
    return IXForm(dwPkgOpt) == IXPKGVER_HEADED;
}
// Answers and record sets carry a summary line.
inline bool IXHasSummary(DWORD dwPkgOpt) {
    return IXKind(dwPkgOpt) == IXPKGTYPE_ANSWER || IXKind(dwPkgOpt) == IXPKGTYPE_RECORDSET;
}
// The line of the first data row (0 to 3).
inline int IXFirstRowLine(DWORD dwPkgOpt) {
    return 2 * (IXIsHeaded(dwPkgOpt) ? 1 : 0) + (IXHasSummary(dwPkgOpt) ? 1 : 0);
}
// The summary line, -1 when the kind has none.
inline int IXSummaryLine(DWORD dwPkgOpt) {
    if (!IXHasSummary(dwPkgOpt)) return -1;
    return IXIsHeaded(dwPkgOpt) ? 1 : 0;
}
// The field-description line, -1 in the dictionary form.
inline int IXFieldLine(DWORD dwPkgOpt) {
    if (!IXIsHeaded(dwPkgOpt)) return -1;
    return IXHasSummary(dwPkgOpt) ? 2 : 1;
}

// The line end the options select and its length.
struct IXLineEnd {
    const char* psz;
    int nLength;
};
IXLineEnd IXGetLineEnd(DWORD dwPkgOpt);

// Writes "IX,SPEC=<options>,STRUCT=<name>" and the line end with a NUL into
// at most kIXHeaderSize bytes; returns the length, -1 when it does not fit.
int IXFormatHeader(char* pszOut, int nSize, DWORD dwPkgOpt, const char* pszStructName);

// Reads the opening of a text: a text starting "IX," is in the headed form,
// its line end detected and its header parsed into *pdwPkgOpt and
// pszStructName (kIXStructNameSize bytes, kept when the header names none);
// any other text is in the dictionary form. nLength counts the text without
// a trailer. Returns NULL, or the failure text for a missing line end, a
// SPEC or STRUCT token without '=', or a form other than 1 and 2.
const char* IXReadHeader(const char* pText, int nLength, DWORD* pdwPkgOpt, char* pszStructName);

// Offset of line n (line 0 at 0), -1 when fewer line ends precede it.
int IXFindLine(const char* pText, int nLength, const IXLineEnd& eol, int nLine);
// Length of the line at the offset up to its line end, or to the end of
// the text when it has none (*pbEnded tells which; may be NULL).
int IXLineLength(const char* pText, int nLength, const IXLineEnd& eol, int nOffset, bool* pbEnded);
// Item i of the line at the offset: the bytes before its '|', which must lie
// before the line end (or the end of the text). False when it is missing.
bool IXFindItem(const char* pText, int nLength, const IXLineEnd& eol, int nOffset, int nItem,
                const char** ppItem, int* pnItemLength);

// The fields a field-description line describes, in column order. Keys lie
// in the pool, each with its NUL; a field without key has offset -1.
struct IXFieldList {
    int nCount = 0;
    WORD awFieldID[kIXMaxStructFields] = {};
    int anKey[kIXMaxStructFields] = {};
    IXFieldInfo aInfo[kIXMaxStructFields] = {};  // under IXPKGOPT_FIELDINFOS
    int nKeyPoolUsed = 0;
    char szKeyPool[kIXKeyPoolSize] = {};

    const char* Key(int i) const { return anKey[i] >= 0 ? szKeyPool + anKey[i] : nullptr; }
    // Appends a field; false when the key pool or the list is full.
    bool Add(WORD wFieldID, const char* pszKey, const IXFieldInfo* pInfo);
};

// Reads the field-description line at the offset into the list (emptied
// first). Returns NULL, or the failure text of the first broken item.
const char* IXReadFieldLine(const char* pText, int nLength, const IXLineEnd& eol, int nOffset,
                            DWORD dwPkgOpt, IXFieldList* pList);
// Writes the field-description line (items, '|' after each, line end and a
// NUL); returns the length, -1 for more than 127 fields, an item longer
// than 259 characters or a line that does not fit in nSize.
int IXFormatFieldLine(char* pszOut, int nSize, DWORD dwPkgOpt, const IXFieldList& list);

// Writes the summary line: return number, message, total, cookies and
// next-page identifier (NULL: none, "" an empty one), each escaped, with
// '|' after each and the line end. Returns the length, -1 when it does not
// fit. A message that cannot be escaped is replaced by a fixed text.
int IXFormatSummary(char* pszOut, int nSize, DWORD dwPkgOpt, int nReturnNo, const char* pszMessage,
                    int nTotal, const char* pszCookies, const char* pszNextPage);

// Appends the attachment trailer (NUL, bytes, 32-bit little-endian count,
// form feed) behind nLength text bytes; returns the new length, -1 when it
// does not fit in nCapacity (a NUL is kept behind it).
int IXAppendAttachment(char* pBuffer, int nLength, int nCapacity, const void* pData, DWORD dwCount);
// The text length without its trailer (nLength when there is none: a text
// ending in a form feed whose count does not fit before it has none) and,
// when given, the attachment's bytes (NULL for an empty one) and count.
int IXTextLength(const char* pText, int nLength, const BYTE** ppData, DWORD* pdwCount);
