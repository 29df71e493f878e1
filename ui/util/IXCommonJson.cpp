// IXCommon's class operations between data sets and JSON: the JSON answer
// table, one-row requests from JSON objects, and the JSON-MIX form.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "ui/util/IXCommon.h"
#include "ui/util/TextCodec.h"

namespace {

constexpr int64_t kJsonCellSize = 4096;
constexpr uint64_t kJsonRequestSize = 8192;
// About the most bytes of the table's text that one byte of the data set's
// text gives (an empty value's separator becomes four blanks, two quotes and
// a comma); it only bounds the room taken in advance.
constexpr uint64_t kMaxGrowth = 8;

// Appends a string; answers it while the array holds it, else null.
JsonNode* AppendText(JsonNode* hArray, const std::string& text) {
    CJsonRef hText(JsonCreateStringN(text.data(), static_cast<int>(text.size())));
    bool bHeld = JsonAppendChild(hArray, hText) != FALSE;
    return bHeld ? hText.Get() : nullptr;
}

JsonNode* AppendArray(JsonNode* hParent) {
    // The parent holds it once this reference goes.
    return CJsonRef(JsonCreateChild(hParent, nullptr, JT_ARRAY)).Get();
}

// JSON texts in the writer's indented form without line ends, appended one
// value after another. The text is kept at its size and the used length
// counted here, so that a value is written in place; only a value that does
// not fit is measured, and written again after the text has grown.
class CLineText {
public:
    // Appends the value as the writer lays it out at the depth; false when
    // the writer refuses it (a tree nested too deep).
    bool Append(JsonNode* hNode, int nDepth) {
        return AppendWritten([&](char* pBuffer, int nSize, int* pnPos) {
            return JsonWriteValueLayout(hNode, nDepth, JSON_LAYOUT_PRETTY_ONE_LINE, pBuffer, nSize,
                                        pnPos, CP_UTF8) != FALSE;
        });
    }
    // The same for an array of these texts.
    bool Append(const std::vector<JsonTextView>& texts, int nDepth) {
        return AppendWritten([&](char* pBuffer, int nSize, int* pnPos) {
            return JsonWriteTextsLayout(texts.data(), static_cast<int>(texts.size()), nDepth,
                                        JSON_LAYOUT_PRETTY_ONE_LINE, pBuffer, nSize, pnPos,
                                        CP_UTF8) != FALSE;
        });
    }
    void Append(std::string_view text) {
        Grow(m_nUsed + text.size());
        text.copy(m_text.data() + m_nUsed, text.size());
        m_nUsed += text.size();
    }
    size_t Size() const { return m_nUsed; }
    // Capacity for this many bytes in all, taken at once: growing step by
    // step would copy the text several times over.
    void Reserve(size_t nSize) { m_text.reserve(nSize); }
    std::string Take() {
        m_text.resize(m_nUsed);
        m_nUsed = 0;
        return std::move(m_text);
    }

private:
    // The text is made longer a step at a time (its new bytes are zeroed,
    // and are then written while still in the cache); past its capacity the
    // string doubles it.
    void Grow(size_t nSize) {
        if (nSize > m_text.size()) m_text.resize(std::max(nSize, m_text.size() + kGrowStep));
    }

    // What write(buffer, size, &position) writes at the end of the text.
    template <typename Write>
    bool AppendWritten(Write write) {
        if (WriteAtEnd(write)) return true;
        int nBound = static_cast<int>(m_nUsed);
        if (!write(nullptr, 0, &nBound)) return false;
        Grow(static_cast<size_t>(nBound));
        return WriteAtEnd(write);
    }

    template <typename Write>
    bool WriteAtEnd(Write& write) {
        int nPos = static_cast<int>(m_nUsed);
        if (!write(m_text.data(), static_cast<int>(m_text.size()), &nPos)) return false;
        m_nUsed = static_cast<size_t>(nPos);
        return true;
    }

    static constexpr size_t kGrowStep = 64 * 1024;

    std::string m_text;
    size_t m_nUsed = 0;
};

// The writer's indented form without its line ends.
std::string IndentedText(JsonNode* hNode) {
    CLineText text;
    return text.Append(hNode, 0) ? text.Take() : std::string();
}

// An array written as the writer writes it at the top, one element at a
// time: each element at depth 1 after two blanks, with commas between.
class CTopArray {
public:
    CTopArray() { m_text.Append("["); }
    template <typename Element>
    bool Add(const Element& element) {
        m_text.Append(m_nElements++ > 0 ? ",  " : "  ");
        return m_text.Append(element, 1);
    }
    size_t Size() const { return m_text.Size(); }
    void Reserve(size_t nSize) { m_text.Reserve(nSize); }
    std::string Close() {
        m_text.Append("]");
        return m_text.Take();
    }

private:
    CLineText m_text;
    int m_nElements = 0;
};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool MatchesIgnoringCase(const char* p, std::string_view pattern) {
    for (size_t k = 0; k < pattern.size(); ++k) {
        if (Upper(p[k]) != Upper(pattern[k])) return false;
    }
    return true;
}

// Every occurrence of the pattern, compared without regard to ASCII case,
// replaced in one pass from the left. The patterns start with a backslash,
// CR or LF, which no letter case changes, so candidates are found by that
// first character.
void ReplaceIgnoringCase(std::string& text, std::string_view pattern, std::string_view by) {
    size_t nAt = text.find(pattern[0]);
    if (nAt == std::string::npos) return;
    std::string result;
    size_t nFrom = 0;
    while (nAt != std::string::npos) {
        if (nAt + pattern.size() <= text.size() && MatchesIgnoringCase(&text[nAt], pattern)) {
            result.append(text, nFrom, nAt - nFrom);
            result.append(by);
            nFrom = nAt + pattern.size();
            nAt = text.find(pattern[0], nFrom);
        } else {
            nAt = text.find(pattern[0], nAt + 1);
        }
    }
    if (nFrom == 0) return;
    result.append(text, nFrom, std::string::npos);
    text.swap(result);
}

// Line breaks of the values become "<br>", escaped or raw, in this order.
void BreaksToHtml(std::string& text) {
    static const char* const kBreaks[] = {"\\r\\n", "\r\n",  "\\\\r", "\\r",
                                          "\r",     "\\\\n", "\\n",   "\n"};
    for (const char* pszBreak : kBreaks)
        ReplaceIgnoringCase(text, pszBreak, "<br>");
}

// A JSON number as the decimal text of its value: integers as such, others
// in their shortest exact form.
std::string NumberText(const char* pszNumber) {
    const char* pEnd = pszNumber + std::strlen(pszNumber);
    int64_t nValue = 0;
    auto [pInt, ecInt] = std::from_chars(pszNumber, pEnd, nValue);
    if (ecInt == std::errc() && pInt == pEnd) return std::to_string(nValue);
    char* pParsed = nullptr;
    double fValue = std::strtod(pszNumber, &pParsed);
    if (pParsed == pszNumber) return pszNumber;
    char szBuffer[64];
    auto [pOut, ec] = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), fValue);
    if (ec != std::errc()) return pszNumber;
    return std::string(szBuffer, pOut);
}

std::string MemberText(JsonNode* hValue) {
    switch (JsonGetType(hValue)) {
        case JT_NUMBER:
            return NumberText(JsonGetText(hValue, TRUE));
        case JT_BOOLEAN:
            return JsonAsBool(hValue) ? "1" : "0";
        case JT_STRING:
            return JsonGetText(hValue, TRUE);
        case JT_ARRAY:
        case JT_OBJECT:
            return IndentedText(hValue);
        default:
            return std::string();
    }
}

}  // namespace

OptText IXCommon::GetJsonStr(const std::string& ixText) {
    IXCommon ix;
    ix.ReadInitIXStr("0", ixText);
    return GetJsonStrFromIXCommon(&ix, TextEncoding::kUtf8);
}

OptText IXCommon::GetJsonStrHttp5XStr(const std::string& text) {
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", text);
    return GetJsonStrFromIXCommon(&ix, TextEncoding::kUtf8);
}

OptText IXCommon::GetJsonStrFromIXCommon(IXCommon* pIX, TextEncoding eEncoding) {
    if (pIX == nullptr) return std::nullopt;
    int64_t nFields = pIX->GetFieldNum();
    int64_t nTotal = pIX->GetTotalReturn();
    int64_t nReturn = pIX->GetReturnNo();
    bool bRows = static_cast<int32_t>(nReturn) == 0;

    CJsonRef head(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef keys(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef infos(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    if (head.Get() == nullptr || keys.Get() == nullptr || infos.Get() == nullptr)
        return std::nullopt;

    if (bRows) {
        for (int64_t nPos = 0; nPos < nFields; ++nPos) {
            OptText key = pIX->GetFieldKeyAt(nPos, eEncoding);
            if (!key || key->empty()) {
                std::optional<platform::CValue> info = pIX->GetFieldInfoAt(nPos, eEncoding);
                int64_t nID = info ? info->Get("FieldID").AsInteger() : pIX->GetFieldIDAt(nPos);
                // Appended, not concatenated: GCC 12's Release build warns
                // on "F" + text.
                key = std::string("F");
                key->append(std::to_string(nID));
            }
            AppendText(keys.Get(), *key);
        }
        for (int64_t nPos = 0; nPos < nFields; ++nPos) {
            std::optional<platform::CValue> info = pIX->GetFieldInfoAt(nPos, eEncoding);
            if (!info || info->Count() == 0) continue;
            JsonNode* hInfo = AppendArray(infos.Get());
            AppendText(hInfo, "0");
            AppendText(hInfo, std::to_string(info->Get("FieldID").AsInteger()));
            AppendText(hInfo, info->Get("FieldName").AsText());
            AppendText(hInfo, std::to_string(info->Get("DataType").AsInteger()));
            AppendText(hInfo, "");
            AppendText(hInfo, "0");
            AppendText(hInfo, std::to_string(info->Get("Showflag").AsInteger()));
            AppendText(hInfo, "");
        }
    }

    // The head counts the rows gathered; it is written first with the count
    // the summary claims and written again, before the rows, when fewer
    // were there.
    OptText error = pIX->GetErrInfo(eEncoding);
    std::string errorText = error ? *error : std::string();
    AppendText(head.Get(), std::to_string(nReturn));
    AppendText(head.Get(), errorText);
    JsonNode* hCount = AppendText(head.Get(), std::to_string(bRows && nTotal > 0 ? nTotal : 0));
    AppendText(head.Get(), "");
    AppendText(head.Get(), errorText);

    CTopArray table;
    if (!table.Add(head.Get()) || !table.Add(keys.Get()) || !table.Add(infos.Get()))
        return std::string();
    size_t nHeadSize = table.Size();

    int64_t nRows = 0;
    // The rows the data set holds, at most as many as its summary claims: a
    // claim is no reason to build rows that are not there.
    if (bRows && nTotal > 0 && pIX->MoveToFirst()) {
        uint64_t nTextLength = pIX->m_pIXCommon->GetDataLength();
        // Each row is written from its values as GetItemValue3 reads them,
        // without a node per cell; most are views of the data set's text.
        RowValues values;
        values.values.resize(static_cast<size_t>(std::max<int64_t>(nFields, 0)));
        std::vector<JsonTextView> row(values.values.size());
        do {
            pIX->ReadRowValues(eEncoding, kJsonCellSize, &values);
            for (size_t i = 0; i < row.size(); ++i) {
                std::string_view value = values.values[i];
                row[i] = {value.empty() ? "" : value.data(), static_cast<int>(value.size())};
            }
            if (!table.Add(row)) return std::string();
            // The first row sizes the text: as many more as the summary
            // claims, at most as many as the data set's text could hold, and
            // no more than its bytes could come to.
            if (++nRows == 1) {
                uint64_t nHeld = nTextLength / static_cast<uint64_t>(nFields + 1) + 1;
                uint64_t nRowSize = table.Size() - nHeadSize;
                uint64_t nRest = std::min(nRowSize * std::min<uint64_t>(nTotal, nHeld),
                                          kMaxGrowth * nTextLength);
                table.Reserve(table.Size() + nRest + 1);
            }
        } while (nRows < nTotal && pIX->MoveNext());
    }
    std::string text = table.Close();

    if (bRows && nTotal > 0 && nRows != nTotal) {
        JsonSetText(hCount, std::to_string(nRows).c_str());
        CTopArray start;
        if (!start.Add(head.Get()) || !start.Add(keys.Get()) || !start.Add(infos.Get()))
            return std::string();
        size_t nStart = start.Size();
        text.replace(0, nHeadSize, start.Close(), 0, nStart);
    }

    // The text has no CR or LF (strings are escaped, and no line ends were
    // written), so only the escaped breaks, which start with a backslash,
    // can be there.
    if (text.find('\\') != std::string::npos) BreaksToHtml(text);
    return text;
}

OptText IXCommon::GetIXFromJsonStr(const std::string& structName, const std::string& jsonText) {
    IXCommon ix;
    ix.WriteInit(structName, kJsonRequestSize);
    CJsonRef root(
        JsonParseBuffer(jsonText.data(), static_cast<int>(jsonText.size()), CP_UTF8, CP_UTF8));
    if (JsonGetType(root.Get()) == JT_OBJECT) {
        TClibPosition pos = JsonGetFirstPos(root.Get());
        while (pos != nullptr) {
            CJsonRef member(JsonGetNext(root.Get(), pos));
            const char* pszKey = JsonGetKey(member.Get());
            ix.SetItemValue(pszKey != nullptr ? pszKey : "", MemberText(member.Get()), 0);
        }
    }
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(TextEncoding::kUtf8);
}

OptText IXCommon::GetJsonMIXStr(const std::string& ixText) {
    return ConvertForm(ixText, true);
}
