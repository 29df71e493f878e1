// Helpers of the XML tests: a compact text of a document's tree, whole-text
// loads and saves, and the libxml2 command-line checker as the oracle of
// well-formedness.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "data/xml/Xml.h"
#include "tests/support/ScratchDir.h"

namespace xmltest {

// "中文" in the two encodings the documents come in.
inline constexpr char kGbkChinese[] = "\xd6\xd0\xce\xc4";
inline constexpr char kUtf8Chinese[] = "\xe4\xb8\xad\xe6\x96\x87";

// One item as "<type>:<name>" with "{attr=value,...}" and "(children)":
// D declaration, E empty element, L element, T text, C comment, X CDATA.
inline std::string Dump(const CXMLCore& xml, HXMLITEM hItem) {
    static const char kTypes[] = "DELT?CX";
    int nType = xml.ItemType(hItem);
    std::string s(1, nType >= 0 && nType <= 6 ? kTypes[nType] : '?');
    s += ':';
    const char* pszName = xml.ItemName(hItem);
    s += pszName ? pszName : "<null>";
    if (xml.FirstAttr(hItem) != nullptr) {
        s += '{';
        for (HXMLATTR a = xml.FirstAttr(hItem); a != nullptr; a = xml.NextAttr(a)) {
            if (a != xml.FirstAttr(hItem)) s += ',';
            s += xml.AttrName(a) ? xml.AttrName(a) : "<null>";
            s += '=';
            s += xml.AttrValue(a) ? xml.AttrValue(a) : "<null>";
        }
        s += '}';
    }
    if (xml.Child(hItem) != nullptr) {
        s += '(';
        for (HXMLITEM c = xml.Child(hItem); c != nullptr; c = xml.NextSibling(c)) {
            if (c != xml.Child(hItem)) s += ',';
            s += Dump(xml, c);
        }
        s += ')';
    }
    return s;
}

// The whole document: its top-level items joined by " ".
inline std::string Dump(const CXMLCore& xml) {
    std::string s;
    for (HXMLITEM h = xml.Child(nullptr); h != nullptr; h = xml.NextSibling(h)) {
        if (!s.empty()) s += ' ';
        s += Dump(xml, h);
    }
    return s;
}

inline bool Load(CXML& xml, const std::string& text, UINT nCodePage = 936) {
    return xml.LoadFromBuffer(text.data(), static_cast<int>(text.size()), nCodePage);
}

// The saved text of an item (NULL: the whole document); "" when it fails.
inline std::string Save(CXML& xml, HXMLITEM hStart, UINT nTextCodePage, UINT nFileCodePage) {
    int nNeeded = 0;
    if (!xml.SaveItemToBuffer(hStart, nullptr, 0, &nNeeded, nTextCodePage, nFileCodePage)) {
        return "";
    }
    std::string buf(static_cast<size_t>(nNeeded), '\0');
    int nLength = 0;
    if (!xml.SaveItemToBuffer(hStart, buf.data(), nNeeded, &nLength, nTextCodePage,
                              nFileCodePage)) {
        return "";
    }
    buf.resize(static_cast<size_t>(nLength));
    return buf;
}

inline std::string Save(CXML& xml, UINT nFileCodePage = 65001) {
    return Save(xml, nullptr, 936, nFileCodePage);
}

// Whether libxml2's checker takes the text as well formed.
inline bool IsWellFormed(const std::string& text, std::string* pErrors = nullptr) {
    ScratchDir dir;
    std::string path = dir / "doc.xml";
    std::string errors = dir / "errors.txt";
    if (!ScratchDir::Write(path, text)) return false;
    std::string command = "xmllint --noout '" + path + "' 2>'" + errors + "'";
    int nStatus = std::system(command.c_str());
    if (pErrors != nullptr) *pErrors = ScratchDir::Read(errors);
    return nStatus != -1 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

}  // namespace xmltest
