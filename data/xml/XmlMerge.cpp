// Merging documents and texts into elements, Include elements, and the INI
// and JSON imports.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/JsonEscape.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"
#include "data/xml/Xml.h"
#include "data/xml/XmlText.h"

namespace {

constexpr int kPathBuffer = 260;
constexpr int kNewAppended = 10;  // InsertItem flags: always new (8), appended

// Leaves the buffer alone unless it is given with a positive size, so callers may pass NULL when
// they want no message.
void ReportLoadFailed(char* pszError, int nErrorSize, const char* pszPath) {
    if (pszError != nullptr && nErrorSize > 0) {
        clibSafeSprintf(pszError, nErrorSize, "%s load failed", pszPath ? pszPath : "");
    }
}

// An Include file name stays inside the home folder: no absolute path and no
// ".." segment.
bool IsSafeIncludeName(const char* pszName) {
    // Both kinds of separator count, and a colon is refused anywhere in the name, not just after a
    // drive letter.
    if (pszName[0] == '/' || pszName[0] == '\\' || std::strchr(pszName, ':') != nullptr) {
        return false;
    }
    for (const char* p = pszName; *p != '\0';) {
        const char* pEnd = p;
        while (*pEnd != '\0' && *pEnd != '/' && *pEnd != '\\')
            ++pEnd;
        // Whole segments are compared: "a/../b.xml" is refused, while "a/..b.xml" passes because
        // that segment is longer than two characters.
        if (pEnd - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *pEnd != '\0' ? pEnd + 1 : pEnd;
    }
    return true;
}

}  // namespace

bool CXML::CopyItem(HXMLITEM hTarget, CXML* pSource, HXMLITEM hSrcItem, bool bDeep) {
    return CopyItemAt(hTarget, pSource, hSrcItem, bDeep, 0);
}

// Makes hTarget carry the attributes of hSrcItem and, when bDeep is set, its children as well; the
// name of hTarget stays. The target is emptied before the source is read, so the two must not
// overlap within one document. A false return from below leaves what was copied so far in place.
bool CXML::CopyItemAt(HXMLITEM hTarget, CXML* pSource, HXMLITEM hSrcItem, bool bDeep, int nDepth) {
    if (hTarget == nullptr || pSource == nullptr || hSrcItem == nullptr) return false;
    if (nDepth > kXmlMaxDepth) return false;
    if (FirstAttr(hTarget) != nullptr) DeleteAttrs(hTarget);
    // A shallow copy replaces the attributes and keeps the target's own children.
    if (bDeep && Child(hTarget) != nullptr) DeleteChildren(hTarget, nullptr);
    for (HXMLATTR h = pSource->FirstAttr(hSrcItem); h != nullptr; h = pSource->NextAttr(h)) {
        const char* pszName = pSource->AttrName(h);
        const char* pszValue = pSource->AttrValue(h);
        SetAttribute(hTarget, pszName ? pszName : "", pszValue ? pszValue : "");
    }
    if (!bDeep) return true;
    for (HXMLITEM h = pSource->Child(hSrcItem); h != nullptr; h = pSource->NextSibling(h)) {
        const char* pszName = pSource->ItemName(h);
        // The flag for a new item keeps siblings of the same name apart: two "a" elements in the
        // source become two in the target, where a search by name would fold them into one.
        HXMLITEM hNew =
            InsertItem(hTarget, pszName ? pszName : "", pSource->ItemType(h), kNewAppended);
        // An item that cannot be created is left out with its subtree, and the copy goes on with
        // the next sibling.
        if (hNew == nullptr) continue;
        if (!CopyItemAt(hNew, pSource, h, true, nDepth + 1)) return false;
    }
    return true;
}

// Brings one element of pSource into this document. With bAsChild it goes into a child of hTarget
// named like the source; otherwise hTarget stays where it is and takes over the source's
// attributes and children, and its name too with bRename. A NULL target or source path stands for
// the root element of its document.
bool CXML::MergeDocument(HXMLITEM hTarget, CXML* pSource, char* pszError, int nErrorSize,
                         const char* pszSrcPath, bool bAsChild, bool bRename) {
    if (pSource == nullptr) return false;
    if (hTarget == nullptr) hTarget = GetRootItem();
    HXMLITEM hSource =
        pszSrcPath != nullptr ? pSource->FindByPath(pszSrcPath) : pSource->GetRootItem();
    if (hSource == nullptr) {
        if (pszError != nullptr && nErrorSize > 0) {
            clibSafeSprintf(pszError, nErrorSize, "xmlnode <%s> not exist",
                            pszSrcPath != nullptr ? pszSrcPath : "root");
        }
        return false;
    }
    // Without a root element there is no element to merge into.
    if (hTarget == nullptr) return false;
    if (pSource == this) {
        // A merge of the document into itself reads a copy, so that the
        // source does not grow while it is copied.
        CXML copy("ROOT", m_nCodePage);
        HXMLITEM hCopy = copy.GetRootItem();
        // The copy's root takes the source's name because the second call reads the name from
        // there, for the child it makes or for bRename. That call passes no path, as the copy's
        // root already is the wanted element.
        copy.SetName(hCopy, ItemName(hSource));
        if (!copy.CopyItem(hCopy, this, hSource, true)) return false;
        return MergeDocument(hTarget, &copy, pszError, nErrorSize, nullptr, bAsChild, bRename);
    }
    const char* pszSrcName = pSource->ItemName(hSource);
    if (pszSrcName == nullptr) pszSrcName = "";
    if (bAsChild) {
        // Without XIF_NEW an existing child of this name is reused and CopyItem replaces its
        // content, so merging the same source twice leaves one child, not two.
        HXMLITEM hChild = InsertItem(hTarget, pszSrcName, XIT_ELEMENT, 2);
        return hChild != nullptr && CopyItem(hChild, pSource, hSource, true);
    }
    DeleteChildren(hTarget, nullptr);
    if (FirstAttr(hTarget) != nullptr) DeleteAttrs(hTarget);
    for (HXMLATTR h = pSource->FirstAttr(hSource); h != nullptr; h = pSource->NextAttr(h)) {
        const char* pszName = pSource->AttrName(h);
        const char* pszValue = pSource->AttrValue(h);
        SetAttribute(hTarget, pszName ? pszName : "", pszValue ? pszValue : "");
    }
    if (bRename) SetName(hTarget, pszSrcName);
    for (HXMLITEM h = pSource->Child(hSource); h != nullptr; h = pSource->NextSibling(h)) {
        const char* pszName = pSource->ItemName(h);
        HXMLITEM hNew =
            InsertItem(hTarget, pszName ? pszName : "", pSource->ItemType(h), kNewAppended);
        if (hNew == nullptr) continue;
        // Depth starts at 1 because these are already children of the merged element, the same
        // count CopyItemAt reaches for its own children.
        if (!CopyItemAt(hNew, pSource, h, true, 1)) return false;
    }
    return true;
}

// The text is parsed into a document of its own first, so hTarget is untouched when it does not
// load.
bool CXML::MergeText(HXMLITEM hTarget, const char* pszText, int nLength, UINT nCodePage,
                     const char* pszSrcPath, bool bAsChild, bool bRename) {
    CXML source("ROOT", m_nCodePage);
    if (!source.LoadFromBuffer(pszText, nLength, nCodePage)) return false;
    return MergeDocument(hTarget, &source, nullptr, 0, pszSrcPath, bAsChild, bRename);
}

bool CXML::IncludeFile(HXMLITEM hTarget, const char* pszPath, char* pszError, int nErrorSize,
                       const char* pszKey, UINT nCodePage, const char* pszSrcPath, bool bAsChild) {
    CXML source("ROOT", m_nCodePage);
    if (!source.LoadFromFile(pszPath, pszKey, nCodePage)) {
        ReportLoadFailed(pszError, nErrorSize, pszPath);
        return false;
    }
    // bRename is false: the target keeps its name whatever the source element is called.
    return MergeDocument(hTarget, &source, pszError, nErrorSize, pszSrcPath, bAsChild, false);
}

bool CXML::LoadWithIncludes(const char* pszPath, char* pszError, int nErrorSize, const char* pszKey,
                            UINT nCodePage) {
    if (!LoadFromFile(pszPath, pszKey, nCodePage)) {
        ReportLoadFailed(pszError, nErrorSize, pszPath);
        return false;
    }
    HXMLITEM hRoot = GetRootItem();
    // A document without a root element has nothing to expand, which counts as success.
    if (hRoot == nullptr) return true;
    char szHome[kPathBuffer] = "";
    clibGetFileDir(pszPath, szHome, sizeof(szHome));
    return ProcessIncludes(hRoot, szHome, pszError, nErrorSize, pszKey, nCodePage);
}

bool CXML::ProcessIncludes(HXMLITEM hItem, const char* pszHomeDir, char* pszError, int nErrorSize,
                           const char* pszKey, UINT nCodePage) {
    CLIB_VERIFY_TEXT(pszHomeDir != nullptr, "pszHomeDir != NULL");
    return ProcessIncludesAt(hItem, pszHomeDir != nullptr ? pszHomeDir : "", pszError, nErrorSize,
                             pszKey, nCodePage, 0);
}

// Walks the subtree depth first and expands Include elements in three steps: the file's content is
// merged into the Include element, the children that arrived are walked for further Includes, and
// last the element gives way to its children. The same home folder serves all levels, so a nested
// Include is resolved against it and not against the folder of the file that holds it.
bool CXML::ProcessIncludesAt(HXMLITEM hItem, const char* pszHomeDir, char* pszError, int nErrorSize,
                             const char* pszKey, UINT nCodePage, int nDepth) {
    if (hItem == nullptr) return true;
    // Includes that include themselves end here too.
    if (nDepth > kXmlMaxDepth) return false;
    bool bExpanded = false;
    const char* pszName = ItemName(hItem);
    // The root element is left out because ReplaceByChildren refuses a top-level item, so it could
    // not be dissolved afterwards.
    if (hItem != GetRootItem() && ItemType(hItem) == XIT_EMPTY && pszName != nullptr &&
        strcasecmp(pszName, "Include") == 0) {
        const char* pszFile = GetAttribute(hItem, "File");
        if (pszFile == nullptr) return false;
        // Folder and name are joined as they are, so a pszHomeDir that is not empty has to end
        // with its separator.
        TClibStr strPath(STRPLH, "%s%s", pszHomeDir, pszFile);
        if (!IsSafeIncludeName(pszFile)) {
            ReportLoadFailed(pszError, nErrorSize, strPath.Str());
            return false;
        }
        const char* pszMustExist = GetAttribute(hItem, "MustExist");
        TClibStr strRoot(GetAttribute(hItem, "Root"));
        if (!PathFileExists(strPath.Str())) {
            if (pszMustExist != nullptr && strcasecmp(pszMustExist, "YES") != 0) {
                ReportLoadFailed(pszError, nErrorSize, strPath.Str());
                return false;
            }
        } else {
            // An empty or absent Root takes the file's root element; otherwise Root is the path of
            // the element to take. Its attributes land on the Include element and vanish with it,
            // so what remains in the document is its children.
            if (!IncludeFile(hItem, strPath.Str(), pszError, nErrorSize, pszKey, nCodePage,
                             strRoot.GetLength() > 0 ? strRoot.Str() : nullptr, false)) {
                return false;
            }
            bExpanded = true;
        }
    }
    for (HXMLITEM h = Child(hItem); h != nullptr;) {
        // The next sibling is fetched first because h itself may be an Include that is replaced
        // and freed during the call. The children that take its place come before hNext and were
        // already walked inside that call, so they are not visited twice.
        HXMLITEM hNext = NextSibling(h);
        if (!ProcessIncludesAt(h, pszHomeDir, pszError, nErrorSize, pszKey, nCodePage,
                               nDepth + 1)) {
            return false;
        }
        h = hNext;
    }
    // This has to wait until the loop is done, since the loop reaches the merged children through
    // hItem.
    if (bExpanded && !ReplaceByChildren(hItem)) return false;
    return true;
}

// INI import.

bool CXML::ImportIniFile(HXMLITEM hTarget, const char* pszPath, UINT nCodePage) {
    if (pszPath == nullptr) return false;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return false;
    long nFile = _filelength(fileno(fp));
    CXmlWorkBlock data;
    // The upper limit leaves room for a terminator within an int. An empty file gets past this
    // test, but ImportIniText then returns false for its length of 0.
    if (nFile < 0 || nFile > INT32_MAX - 1 || !data.Alloc(static_cast<size_t>(nFile) + 1, true)) {
        std::fclose(fp);
        return false;
    }
    size_t nRead = std::fread(data.Get(), 1, static_cast<size_t>(nFile), fp);
    std::fclose(fp);
    return ImportIniText(hTarget, data.Get(), static_cast<int>(nRead), nCodePage);
}

namespace {

bool IsBlankTab(char c) {
    return c == ' ' || c == '\t';
}
// The terminator counts as a line end, which is what stops the scans at the end of the text.
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

const char* SkipBlanks(const char* p) {
    while (IsBlankTab(*p))
        ++p;
    return p;
}

// Stops on the line end without consuming it; the blank skipping at the top of the import loop
// does that.
const char* SkipLine(const char* p) {
    while (!IsLineEnd(*p))
        ++p;
    return p;
}

}  // namespace

// Turns sections into child elements of hTarget and their keys into elements with a "Val"
// attribute. It works on a terminated copy because the code page conversion rewrites the text
// where it stands. Lines that fit no form are passed over without failing the import, and a zero
// byte inside the text ends it.
bool CXML::ImportIniText(HXMLITEM hTarget, const char* pszText, int nLength, UINT nCodePage) {
    if (hTarget == nullptr || pszText == nullptr || nLength < 1) return false;
    CXmlWorkBlock work;
    if (!work.Alloc(static_cast<size_t>(nLength) + 1)) return false;
    std::memcpy(work.Get(), pszText, static_cast<size_t>(nLength));
    work.Get()[nLength] = '\0';
    clibConvertChinese(work.Get(), nLength + 1, nCodePage, m_nCodePage, FALSE);

    HXMLITEM hSection = nullptr;
    TClibStr strName;
    TClibStr strValue;
    const char* p = work.Get();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (*p == '\0') break;
        if (*p == '#' || *p == ';' || *p == '\\') {
            p = SkipLine(p);
            continue;
        }
        if (*p == '[') {
            const char* pName = SkipBlanks(p + 1);
            const char* pEnd = pName;
            // The name ends at the first blank, so "[ main ]" gives "main". A header that does not
            // close right after that one word opens no section, and hSection stays as it was.
            while (*pEnd != ']' && !IsBlankTab(*pEnd) && !IsLineEnd(*pEnd))
                ++pEnd;
            const char* pClose = SkipBlanks(pEnd);
            // An element without a name could not be written back.
            if (*pClose == ']' && pEnd > pName) {
                strName = TClibStr(pName, static_cast<int>(pEnd - pName));
                // A section that appears again continues the element made the first time, as the
                // flags do not ask for a new item.
                hSection = InsertItem(hTarget, strName.Str(), XIT_ELEMENT, 2);
            }
            p = SkipLine(pClose);
            continue;
        }
        const char* pKey = p;
        const char* pKeyEnd = pKey;
        while (*pKeyEnd != '=' && !IsBlankTab(*pKeyEnd) && !IsLineEnd(*pKeyEnd))
            ++pKeyEnd;
        const char* pEq = SkipBlanks(pKeyEnd);
        // Passes over lines such as "=5", "key" and "two words=1": a key is a single word directly
        // followed, blanks aside, by "=".
        if (*pEq != '=' || pKeyEnd == pKey) {
            p = SkipLine(pEq);
            continue;
        }
        const char* pValue = SkipBlanks(pEq + 1);
        // The value runs to the end of the line, with blanks at its end and any "#" or ";" in it
        // kept.
        const char* pValueEnd = SkipLine(pValue);
        p = pValueEnd;
        // p has already moved on, so a key ahead of the first section is dropped without being
        // read again.
        if (hSection == nullptr) continue;
        strName = TClibStr(pKey, static_cast<int>(pKeyEnd - pKey));
        strValue = TClibStr(pValue, static_cast<int>(pValueEnd - pValue));
        strValue.Replace('"', '\'');
        // A repeated key finds its earlier element: after "a=1" and "a=2" one "a" remains, with
        // Val "2".
        HXMLITEM hKey = InsertItem(hSection, strName.Str(), XIT_EMPTY, 2);
        if (hKey != nullptr) SetAttribute(hKey, "Val", strValue.Str());
    }
    return true;
}

// JSON import: a scanner of its own that turns members into elements with
// "Val" attributes, arrays into "ITEM" children.

namespace {

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Recursive scanner over a range [p, pEnd) that need not be terminated. Members and Elements call
// each other; both add to the document while they read, so a failure leaves the items made up to
// that point. In Members, pEnd is the end of the surrounding text and not of the object, so it
// stops on "}" or "]" and leaves the check of that character to its caller.
class CJsonImport {
public:
    explicit CJsonImport(CXML& xml) : m_xml(xml) {}

    // Members from p up to pEnd into hItem; p ends behind the last one.
    bool Members(HXMLITEM hItem, const char*& p, const char* pEnd, int nDepth);
    // Elements of an array text [p, pEnd) into hItem.
    bool Elements(HXMLITEM hItem, const char* p, const char* pEnd, int nDepth);
    // The trimmed inside of the array at p (on its "["), p moved behind the
    // matching "]"; false when there is none.
    static bool ArrayText(const char*& p, const char* pEnd, const char*& pIn, const char*& pInEnd);

private:
    static const char* Skip(const char* p, const char* pEnd) {
        while (p < pEnd && IsJsonSpace(*p))
            ++p;
        return p;
    }
    // The closing "]" of the "[" at p, counting nested brackets; NULL if none.
    static const char* MatchBracket(const char* p, const char* pEnd) {
        int nLevel = 0;
        for (; p < pEnd; ++p) {
            if (*p == '[') ++nLevel;
            if (*p == ']' && --nLevel == 0) return p;
        }
        return nullptr;
    }
    // A quoted text at p (on the opening quote): blanks after the quote
    // skipped, up to a quote without a backslash before it, trimmed and
    // unescaped. False when it does not close.
    static bool Quoted(const char*& p, const char* pEnd, TClibStr& strOut);
    static void Unescape(const char* p, const char* pEnd, TClibStr& strOut);
    HXMLITEM Add(HXMLITEM hParent, const char* pszName) {
        return m_xml.InsertItem(hParent, pszName, XIT_ELEMENT, kNewAppended);
    }

    CXML& m_xml;
};

// Spaces are trimmed from the raw text, before unescaping, so one written as an escape sequence is
// kept.
void CJsonImport::Unescape(const char* p, const char* pEnd, TClibStr& strOut) {
    while (p < pEnd && *p == ' ')
        ++p;
    while (pEnd > p && pEnd[-1] == ' ')
        --pEnd;
    // The range is cut out into a string of its own because clibJsonUnescape gets no length for
    // its input.
    TClibStr strRaw(p, static_cast<int>(pEnd - p));
    // Unescaping never makes a text longer.
    int nSize = strRaw.GetLength() + 1;
    char* pOut = strOut.GetBuffer(nSize);
    if (pOut == nullptr) return;
    clibJsonUnescape(strRaw.Str(), pOut, nSize);
    strOut.ReleaseBuffer(-1);
}

bool CJsonImport::Quoted(const char*& p, const char* pEnd, TClibStr& strOut) {
    const char* pStart = ++p;
    while (pStart < pEnd && *pStart == ' ')
        ++pStart;
    const char* q = pStart;
    while (q < pEnd && !(*q == '"' && (q == pStart || q[-1] != '\\')))
        ++q;
    // On failure p already stands behind the opening quote and strOut is unchanged; the callers
    // give up at once.
    if (q >= pEnd) return false;
    Unescape(pStart, q, strOut);
    p = q + 1;
    return true;
}

bool CJsonImport::ArrayText(const char*& p, const char* pEnd, const char*& pIn,
                            const char*& pInEnd) {
    const char* pClose = MatchBracket(p, pEnd);
    if (pClose == nullptr) return false;
    // "[ 1,2 ]" yields the range "1,2". The later scan ends at pInEnd, so it does not meet this
    // array's own closing bracket.
    pIn = p + 1;
    pInEnd = pClose;
    while (pIn < pInEnd && *pIn == ' ')
        ++pIn;
    while (pInEnd > pIn && pInEnd[-1] == ' ')
        --pInEnd;
    p = pClose + 1;
    return true;
}

// An object gets an "ITEM" of its own: [{"a":1},{"b":2}] makes two. For other elements Members
// itself reads on over the commas, so [1,2] makes one "ITEM" holding "1" and "2", both with an
// empty Val.
bool CJsonImport::Elements(HXMLITEM hItem, const char* p, const char* pEnd, int nDepth) {
    if (nDepth > kXmlMaxDepth) return false;
    for (;;) {
        p = Skip(p, pEnd);
        if (p >= pEnd) return true;
        const char* pElement = p;
        bool bObject = *p == '{';
        if (bObject) p = Skip(p + 1, pEnd);
        HXMLITEM hEntry = Add(hItem, "ITEM");
        if (hEntry == nullptr) return false;
        if (!Members(hEntry, p, pEnd, nDepth + 1)) return false;
        if (bObject) {
            // Members also returns at "]" or at the end of the range, so the closing brace has to
            // be checked here.
            p = Skip(p, pEnd);
            if (p >= pEnd || *p != '}') return false;
            ++p;
        }
        p = Skip(p, pEnd);
        if (p < pEnd && *p == ',') {
            ++p;
        } else if (p == pElement) {
            // A "]" or "}" out of place: nothing was read, and nothing would be.
            return false;
        }
    }
}

// Reads a comma-separated list in which a key may be quoted, a bare word, or absent before an
// array or object. Scalars become an element with "Val"; arrays and objects become an element with
// children and no "Val". Depth rises by one for a nested object but by two for an object inside an
// array, as Elements and Members both count.
bool CJsonImport::Members(HXMLITEM hItem, const char*& p, const char* pEnd, int nDepth) {
    if (nDepth > kXmlMaxDepth) return false;
    TClibStr strKey;
    TClibStr strValue;
    for (;;) {
        p = Skip(p, pEnd);
        // Tested before a key is read, so "{}" and a comma before the closing brace are accepted
        // and add nothing.
        if (p >= pEnd || *p == ']' || *p == '}') return true;
        bool bNoName = false;
        if (*p == '"') {
            if (!Quoted(p, pEnd, strKey)) return false;
        } else if (*p == '[' || *p == '{') {
            // A value without a key starts right here.
            strKey = "NONAME";
            bNoName = true;
        } else {
            const char* pKey = p;
            // The cast keeps bytes of 0x80 and above from reaching isalnum as negative values.
            while (p < pEnd && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-'))
                ++p;
            if (p == pKey) return false;
            strKey = TClibStr(pKey, static_cast<int>(p - pKey));
        }
        bool bValue = bNoName;
        if (!bNoName) {
            p = Skip(p, pEnd);
            if (p < pEnd && *p == ':') {
                p = Skip(p + 1, pEnd);
                bValue = true;
            } else if (p < pEnd && *p != ',' && *p != ']' && *p != '}') {
                return false;
            }
        }
        if (!bValue || p >= pEnd) {
            HXMLITEM hNew = Add(hItem, strKey.Str());
            if (hNew == nullptr) return false;
            m_xml.SetAttribute(hNew, "Val", "");
        } else if (*p == '"') {
            if (!Quoted(p, pEnd, strValue)) return false;
            HXMLITEM hNew = Add(hItem, strKey.Str());
            if (hNew == nullptr) return false;
            m_xml.SetAttribute(hNew, "Val", strValue.Str());
        } else if (*p == '[') {
            const char *pIn, *pInEnd;
            if (!ArrayText(p, pEnd, pIn, pInEnd)) return false;
            HXMLITEM hNew = Add(hItem, strKey.Str());
            if (hNew == nullptr || !Elements(hNew, pIn, pInEnd, nDepth + 1)) return false;
        } else if (*p == '{') {
            HXMLITEM hNew = Add(hItem, strKey.Str());
            if (hNew == nullptr) return false;
            // p passes the opening brace first, as Members expects to start on a member and not on
            // the brace.
            p = Skip(p + 1, pEnd);
            if (!Members(hNew, p, pEnd, nDepth + 1)) return false;
            p = Skip(p, pEnd);
            if (p >= pEnd || *p != '}') return false;
            ++p;
        } else {
            // Numbers, true, false and null are taken as written, so 12.50 stays "12.50" and null
            // becomes the text "null".
            const char* pLiteral = p;
            while (p < pEnd && *p != '"' && *p != ',' && *p != '{' && *p != '}')
                ++p;
            Unescape(pLiteral, p, strValue);
            HXMLITEM hNew = Add(hItem, strKey.Str());
            if (hNew == nullptr) return false;
            m_xml.SetAttribute(hNew, "Val", strValue.Str());
        }
        p = Skip(p, pEnd);
        // No comma ends the list without an error here. In {"a":1 "b":2} the caller then finds a
        // quote where it wants "}" and fails.
        if (p >= pEnd || *p != ',') return true;
        ++p;
    }
}

}  // namespace

bool CXML::ImportJson(HXMLITEM hTarget, const char* pszText, int nLength) {
    if (hTarget == nullptr || pszText == nullptr || nLength < 1) return false;
    // The old children go before anything is parsed, so they are lost even when the text turns out
    // to be malformed. The attributes of hTarget stay.
    DeleteChildren(hTarget, nullptr);
    const char* p = pszText;
    // The text ends at a zero byte or after nLength bytes, whichever comes first.
    const char* pEnd = pszText + strnlen(pszText, static_cast<size_t>(nLength));
    while (p < pEnd && IsJsonSpace(*p))
        ++p;
    CJsonImport import(*this);
    if (p < pEnd && *p == '[') {
        const char *pIn, *pInEnd;
        if (!CJsonImport::ArrayText(p, pEnd, pIn, pInEnd)) return false;
        // An array at the top gets an "Array" element to hold its entries, while the members of an
        // object go directly below hTarget.
        HXMLITEM hArray = InsertItem(hTarget, "Array", XIT_ELEMENT, kNewAppended);
        return hArray != nullptr && import.Elements(hArray, pIn, pInEnd, 1);
    }
    if (p < pEnd && *p == '{') {
        ++p;
        while (p < pEnd && IsJsonSpace(*p))
            ++p;
        if (!import.Members(hTarget, p, pEnd, 1)) return false;
        while (p < pEnd && IsJsonSpace(*p))
            ++p;
        // What follows the closing brace is not looked at.
        return p < pEnd && *p == '}';
    }
    // Reached when the text starts with neither bracket nor brace: nothing is added, and the
    // target is left without children.
    return true;
}
