// IXCommon's class operations between data sets and JSON: the JSON answer
// table, one-row requests from JSON objects, and the JSON-MIX form.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "ui/util/IXCommon.h"
#include "ui/util/TextCodec.h"

namespace {

constexpr UINT kUtf8CodePage = 65001;
constexpr int64_t kJsonCellSize = 4096;
constexpr uint64_t kJsonRequestSize = 8192;

// Owns one reference of a JSON node.
struct CJsonRef {
    explicit CJsonRef(JsonNode* p) : pNode(p) {}
    ~CJsonRef() { JsonRelease(pNode); }
    CJsonRef(const CJsonRef&) = delete;
    CJsonRef& operator=(const CJsonRef&) = delete;
    JsonNode* pNode;
};

void AppendText(JsonNode* hArray, const std::string& text) {
    JsonNode* hText = JsonCreateStringN(text.data(), static_cast<int>(text.size()));
    JsonAppendChild(hArray, hText);
    JsonRelease(hText);
}

JsonNode* AppendArray(JsonNode* hParent) {
    JsonNode* hArray = JsonCreateChild(hParent, nullptr, JT_ARRAY);
    JsonRelease(hArray);  // the parent holds it
    return hArray;
}

// The writer's indented form without its line ends (texts inside strings
// are escaped, so every CR and LF left is one of the writer's).
std::string IndentedText(JsonNode* hNode) {
    TClibStr strText;
    if (!JsonToTextEx(hNode, FALSE, strText, kUtf8CodePage)) return std::string();
    std::string text(strText.Str(), static_cast<size_t>(strText.GetLength()));
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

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

    CJsonRef root(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    if (root.pNode == nullptr) return std::nullopt;
    JsonNode* hHead = AppendArray(root.pNode);
    JsonNode* hKeys = AppendArray(root.pNode);
    JsonNode* hInfos = AppendArray(root.pNode);

    int64_t nRows = 0;
    if (static_cast<int32_t>(nReturn) == 0) {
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
            AppendText(hKeys, *key);
        }
        for (int64_t nPos = 0; nPos < nFields; ++nPos) {
            std::optional<platform::CValue> info = pIX->GetFieldInfoAt(nPos, eEncoding);
            if (!info || info->Count() == 0) continue;
            JsonNode* hInfo = AppendArray(hInfos);
            AppendText(hInfo, "0");
            AppendText(hInfo, std::to_string(info->Get("FieldID").AsInteger()));
            AppendText(hInfo, info->Get("FieldName").AsText());
            AppendText(hInfo, std::to_string(info->Get("DataType").AsInteger()));
            AppendText(hInfo, "");
            AppendText(hInfo, "0");
            AppendText(hInfo, std::to_string(info->Get("Showflag").AsInteger()));
            AppendText(hInfo, "");
        }
        // The rows the data set holds, at most as many as its summary
        // claims: a claim is no reason to build rows that are not there.
        if (nTotal > 0 && pIX->MoveToFirst()) {
            do {
                JsonNode* hRow = AppendArray(root.pNode);
                for (int64_t nPos = 0; nPos < nFields; ++nPos) {
                    OptText value = pIX->GetItemValue3(nPos, 0, eEncoding, kJsonCellSize);
                    AppendText(hRow, value ? *value : std::string());
                }
                ++nRows;
            } while (nRows < nTotal && pIX->MoveNext());
        }
    }

    OptText error = pIX->GetErrInfo(eEncoding);
    std::string errorText = error ? *error : std::string();
    AppendText(hHead, std::to_string(nReturn));
    AppendText(hHead, errorText);
    AppendText(hHead, std::to_string(nRows));
    AppendText(hHead, "");
    AppendText(hHead, errorText);

    std::string text = IndentedText(root.pNode);
    BreaksToHtml(text);
    return text;
}

OptText IXCommon::GetIXFromJsonStr(const std::string& structName, const std::string& jsonText) {
    IXCommon ix;
    ix.WriteInit(structName, kJsonRequestSize);
    CJsonRef root(JsonParseBuffer(jsonText.data(), static_cast<int>(jsonText.size()), kUtf8CodePage,
                                  kUtf8CodePage));
    if (JsonGetType(root.pNode) == JT_OBJECT) {
        TClibPosition pos = JsonGetFirstPos(root.pNode);
        while (pos != nullptr) {
            CJsonRef member(JsonGetNext(root.pNode, pos));
            const char* pszKey = JsonGetKey(member.pNode);
            ix.SetItemValue(pszKey != nullptr ? pszKey : "", MemberText(member.pNode), 0);
        }
    }
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(TextEncoding::kUtf8);
}

OptText IXCommon::GetJsonMIXStr(const std::string& ixText) {
    return ConvertForm(ixText, true);
}
