/*
 * Reads a JSON answer table into a head record, column names, column descriptions and rows, and
 * writes such a table back as JSON text. Unpack parses the text into a value tree with ToValue and
 * takes it apart by position: head, names, descriptions, then the rows. getValue finds a cell
 * through the position of its name in the names array, so names and cells must keep the same
 * order. toString puts the parts together in that same order and passes them through ToNode to the
 * JSON writer.
 */
#include "ui/util/QimJsonDataRecv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "ui/util/NumberText.h"

using platform::CValue;
using platform::ValueKind;

namespace {

// A head with fewer entries is ignored as a whole, while names and rows are still read.
constexpr size_t kHeadEntries = 5;
constexpr size_t kFirstRowElement = 3;

// The view borrows the node's text and must not outlive it.
std::string_view NodeText(JsonNode* hJson) {
    const char* psz = JsonGetText(hJson, TRUE);
    return psz != nullptr ? std::string_view(psz) : std::string_view();
}

// A parsed tree as a value: numbers with a fraction or exponent as reals,
// the others as integers (reals too when they pass the 64-bit range).
CValue ToValue(JsonNode* hJson) {
    switch (JsonGetType(hJson)) {
        case JT_OBJECT:
        case JT_ARRAY: {
            const bool bObject = JsonGetType(hJson) == JT_OBJECT;
            // Sized once: each row of an answer is one block.
            const size_t nCount = static_cast<size_t>(JsonGetCount(hJson));
            CValue v = bObject ? CValue::Dictionary(nCount) : CValue::Array(nCount);
            TClibPosition pos = JsonGetFirstPos(hJson);
            while (pos != nullptr) {
                CJsonRef hChild(JsonGetNext(hJson, pos));
                if (bObject) {
                    const char* pszKey = JsonGetKey(hChild);
                    v.Set(pszKey != nullptr ? pszKey : "", ToValue(hChild));
                } else {
                    v.Append(ToValue(hChild));
                }
            }
            return v;
        }
        case JT_STRING:
            return CValue::Text(NodeText(hJson));
        case JT_BOOLEAN:
            return CValue::Bool(JsonAsBool(hJson) != FALSE);
        case JT_NUMBER: {
            const std::string_view text = NodeText(hJson);
            // A number such as "1e3" skips the integer path and becomes the real 1000, since
            // strtoll would stop at the "e" and give 1.
            if (text.find_first_of(".eE") == std::string_view::npos) {
                // The node's text ends in a zero byte.
                errno = 0;
                long long n = std::strtoll(text.data(), nullptr, 10);
                // strtoll reports a number out of range through errno, which is why it is cleared
                // first; 9223372036854775808 then falls through to the real below.
                if (errno == 0) return CValue::Integer(n);
            }
            return CValue::Real(JsonAsDouble(hJson));
        }
        default:
            return CValue();
    }
}

// A value as a new node with one reference for the caller.
JsonNode* ToNode(const CValue& v) {
    switch (v.Kind()) {
        case ValueKind::kArray:
        case ValueKind::kDictionary: {
            const bool bObject = v.IsDictionary();
            JsonNode* hNode = JsonCreateChild(nullptr, nullptr, bObject ? JT_OBJECT : JT_ARRAY);
            for (size_t i = 0; i < v.Count(); ++i) {
                // The reference made by the recursive call is released at the end of each pass,
                // leaving the child to its parent.
                CJsonRef hChild(ToNode(bObject ? v.ValueAt(i) : v.At(i)));
                if (bObject) {
                    JsonSetChild(hNode, v.KeyAt(i).data(), hChild);
                } else {
                    JsonAppendChild(hNode, hChild);
                }
            }
            return hNode;
        }
        case ValueKind::kBool:
            return JsonCreateBool(v.AsBool() ? TRUE : FALSE);
        case ValueKind::kInteger:
            return JsonCreateInt64(v.AsInteger());
        case ValueKind::kReal: {
            char sz[40];
            // Seventeen significant digits bring back the same double when read again. A whole
            // real such as 2.0 is written as "2", so ToValue reads it back as an integer.
            std::snprintf(sz, sizeof(sz), "%.17g", v.AsReal());
            JsonNode* hNode = JsonCreateChild(nullptr, nullptr, JT_NUMBER);
            JsonSetText(hNode, sz);
            return hNode;
        }
        case ValueKind::kText:
        case ValueKind::kBytes:
            return JsonCreateStringN(v.AsText().data(), static_cast<int>(v.AsText().size()));
        default:
            return JsonCreateChild(nullptr, nullptr, JT_NULL);
    }
}

// The text a head entry stands for: a text itself, a number in decimal.
std::optional<std::string> EntryText(const CValue& v) {
    switch (v.Kind()) {
        case ValueKind::kText:
            return v.AsText();
        case ValueKind::kInteger:
        case ValueKind::kBool:
            return std::to_string(v.AsInteger());
        case ValueKind::kReal: {
            char sz[40];
            std::snprintf(sz, sizeof(sz), "%.17g", v.AsReal());
            return std::string(sz);
        }
        // No text at all, which stays distinct from an empty text in the head record.
        default:
            return std::nullopt;
    }
}

// The integer value of a head entry: a number's, or a text's leading digits.
int64_t EntryInteger(const CValue& v) {
    if (v.Kind() == ValueKind::kText) return ReadLeadingDecimal64(v.AsText().c_str());
    return v.AsInteger();
}

// Numbers and texts stop at the same limits: 3000000000 gives 2147483647 in either form.
int32_t EntryInteger32(const CValue& v) {
    if (v.Kind() == ValueKind::kText) return ReadLeadingDecimal32Saturated(v.AsText().c_str());
    const int64_t n = v.AsInteger();
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

// Empty or unparsable input gives an empty value, which Unpack turns away because it is not an
// array.
CValue ParseJson(const std::string& json) {
    if (json.empty()) return CValue();
    CJsonRef hRoot(JsonParseBuffer(json.data(), static_cast<int>(json.size()), CP_UTF8, CP_UTF8));
    if (hRoot == nullptr) return CValue();
    return ToValue(hRoot);
}

}  // namespace

// The three members start as arrays, so lookups, appends and toString work on a new record too.
QimJsonDataRecv::QimJsonDataRecv()
    : m_fieldNames(CValue::Array()), m_fieldInfos(CValue::Array()), m_data(CValue::Array()) {}

std::unique_ptr<QimJsonDataRecv> QimJsonDataRecv::unpackJsonDataRecv(const std::string& json) {
    return Unpack(json, false);
}

std::unique_ptr<QimJsonDataRecv> QimJsonDataRecv::unpackJsonDataRecvArray(const std::string& json) {
    return Unpack(json, true);
}

// The flag tells how rows are laid out from the fourth element on: false takes that one element as
// the array of all rows, true takes each element as a row of its own. Null comes back only when
// the top is not a filled array or the text is too long; parts that are absent or of another shape
// leave their defaults.
std::unique_ptr<QimJsonDataRecv> QimJsonDataRecv::Unpack(const std::string& json,
                                                         bool bRowPerElement) {
    // The parser takes the length as an int, so a longer text would be cut or turn negative in the
    // cast.
    if (json.size() > INT32_MAX) return nullptr;
    const CValue top = ParseJson(json);
    if (!top.IsArray() || top.Count() == 0) return nullptr;

    auto pTable = std::make_unique<QimJsonDataRecv>();
    const CValue& head = top.At(0);
    if (head.IsArray() && head.Count() >= kHeadEntries) {
        QimJsonHeadInfo& info = pTable->m_headInfo;
        info.setErrorCode(EntryInteger32(head.At(0)));
        info.setErrorInfo(EntryText(head.At(1)));
        // Kept as the head states it, without comparing it to the rows that follow.
        info.setNum(EntryInteger(head.At(2)));
        info.setCookies(EntryText(head.At(3)));
        info.setPos(EntryInteger32(head.At(4)));
        // The same entry is kept in both forms: "12a" gives position 12 and the text "12a".
        info.setPosStr(EntryText(head.At(4)));
    }
    // Names and descriptions of another shape would break every lookup.
    if (top.Count() > 1 && top.At(1).IsArray()) pTable->m_fieldNames = top.At(1);
    if (top.Count() > 2 && top.At(2).IsArray()) pTable->m_fieldInfos = top.At(2);
    // An answer that ends before the rows is still a table, with no rows.
    if (top.Count() <= kFirstRowElement) return pTable;

    const CValue& first = top.At(kFirstRowElement);
    if (!bRowPerElement) {
        if (first.IsArray()) pTable->m_data = first;
    } else if (top.Count() == kFirstRowElement + 1) {
        // A single empty element means no rows, which is also how toString writes an empty table.
        // Among several elements, empty ones are kept as rows.
        if (first.Count() > 0) pTable->m_data.Append(first);
    } else {
        for (size_t i = kFirstRowElement; i < top.Count(); ++i)
            pTable->m_data.Append(top.At(i));
    }
    return pTable;
}

std::optional<CValue> QimJsonDataRecv::getValue(int64_t nRow, const std::string& fieldName) const {
    size_t nColumn = m_fieldNames.Count();
    for (size_t i = 0; i < m_fieldNames.Count(); ++i) {
        const CValue& name = m_fieldNames.At(i);
        // With duplicate names the first column wins. For names ["code","price"] and row
        // ["7","9.5"], "price" gives "9.5".
        if (name.Kind() == ValueKind::kText && name.AsText() == fieldName) {
            nColumn = i;
            break;
        }
    }
    if (nRow < 0 || static_cast<uint64_t>(nRow) >= m_data.Count()) return std::nullopt;
    const CValue& row = m_data.At(static_cast<size_t>(nRow));
    // Rows may be objects, texts or shorter than the names, so the shape is checked for each
    // lookup.
    if (!row.IsArray() || nColumn >= row.Count()) return std::nullopt;
    return row.At(nColumn);
}

void QimJsonDataRecv::AddColumn(const std::string& name) {
    // Rows already present are not widened.
    if (!name.empty()) m_fieldNames.Append(CValue::Text(name));
}

// Arrays and objects are added at any time, a text only as the first row; everything else is
// dropped silently.
void QimJsonDataRecv::AddRowData(const CValue& row) {
    if (row.IsArray() || row.IsDictionary()) {
        m_data.Append(row);
    } else if (row.Kind() == ValueKind::kText && m_data.Count() == 0) {
        m_data.Append(row);
    }
}

std::string QimJsonDataRecv::toString() const {
    CValue head = CValue::Array();
    head.Append(CValue::Integer(m_headInfo.errorCode()));
    head.Append(CValue::Text(m_headInfo.errorInfo().value_or("")));
    // The count comes from the rows held now, not from the number read into the head, so it stays
    // right after AddRowData.
    head.Append(CValue::Integer(static_cast<int64_t>(m_data.Count())));
    head.Append(CValue::Text(m_headInfo.cookies().value_or("")));
    // The text form goes first, so a position that is not a plain number is written back
    // unchanged.
    head.Append(CValue::Text(m_headInfo.posStr() ? *m_headInfo.posStr()
                                                 : std::to_string(m_headInfo.pos())));

    CValue top = CValue::Array();
    top.Append(head);
    top.Append(m_fieldNames);
    top.Append(m_fieldInfos);
    if (m_data.Count() == 0) {
        top.Append(m_data);
    } else if (m_data.At(0).IsArray()) {
        // One row under one column stays inside its outer array: the fourth element is [["7"]].
        // Otherwise array rows are spread out, so two such rows become the elements ["7"] and
        // ["8"]. The first row alone decides the layout for all.
        if (m_data.Count() == 1 && m_fieldNames.Count() == 1) {
            top.Append(m_data);
        } else {
            for (size_t i = 0; i < m_data.Count(); ++i)
                top.Append(m_data.At(i));
        }
    } else if (m_data.At(0).IsDictionary() || m_data.At(0).Kind() == ValueKind::kText) {
        top.Append(m_data);
    }

    CJsonRef hRoot(ToNode(top));
    std::string out;
    int nSize = 0;
    // The first call, without a buffer, only measures; the second writes into a string of that
    // size. If either fails, the result is an empty text.
    if (JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, nullptr, 0, &nSize, CP_UTF8)) {
        out.resize(static_cast<size_t>(nSize));
        int nPos = 0;
        if (JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, out.data(), nSize, &nPos,
                                 CP_UTF8)) {
            out.resize(static_cast<size_t>(nPos));
        } else {
            out.clear();
        }
    }
    return out;
}
