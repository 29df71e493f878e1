// The JSONMIX form of a data set: a JSON array of row objects addressed by
// field key (request), or of the header, the keys, the field descriptions
// and the value arrays (answer); and the fields made from JSON arrays,
// which the XMLMIX loader shares.
#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/clib/CodePage.h"
#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXForms.h"
#include "data/ix/IXLog.h"
#include "data/ix/IXText.h"
#include "data/json/Json.h"

using namespace ixcommon;
using namespace ixforms;

namespace {

constexpr char kNameMember[] = "@PRONAME";
constexpr char kSeqMember[] = "@FIELDSEQ";
constexpr char kInfoMember[] = "@FIELDINFO";
// An item array holds, in order: field ID, key, caption, data type, display, width, hidden and
// cache. BuildJsonMix writes this order and AddFieldInfosFromJson reads it by index, so the two
// must change together.
constexpr int kInfoItems = 8;
// Elements 0 to 2 of an answer are the header, the keys and the field descriptions, so value rows
// begin at index 3.
constexpr int kFirstAnswerRow = 3;

// The members of a request row that carry no value.
bool IsFormMember(const char* pszName) {
    return strcasecmp(pszName, kNameMember) == 0 || strcasecmp(pszName, kSeqMember) == 0 ||
           strcasecmp(pszName, kInfoMember) == 0;
}

// Goes through the text, so a number and a quoted number read alike. Parsing stops at the first
// character that is no digit: "12abc" gives 12, and a text without leading digits gives 0.
long DecimalOf(JsonNode* hJson) {
    return std::strtol(JsonGetText(hJson, FALSE), nullptr, 10);
}

// Appends a node to a container under a name (an object replaces a member
// of that name); the caller's reference goes. False when it could not be.
bool Attach(JsonNode* hParent, const char* pszName, JsonNode* hChild) {
    // The holder takes over the reference at once, so each return releases it. This lets callers
    // pass a freshly created node straight in: a failed creation arrives as null and comes back as
    // false.
    CJsonRef child(hChild);
    if (child == nullptr) return false;
    if (pszName != nullptr) JsonSetKey(child, pszName);
    return JsonAppendChild(hParent, child) != FALSE;
}

// The length is checked before the node is created, because the JSON call takes an int and a
// larger size would be cut by the cast.
bool AttachText(JsonNode* hParent, const char* pszName, const char* pText, size_t nLength) {
    return nLength <= INT_MAX &&
           Attach(hParent, pszName, JsonCreateStringN(pText, static_cast<int>(nLength)));
}

bool AttachText(JsonNode* hParent, const char* pszName, const CIXText& text) {
    return AttachText(hParent, pszName, text.Str(), text.Length());
}

// A GBK text as UTF-8 into out.
bool ToUtf8(const char* pText, size_t nLength, CIXText* pOut) {
    // The source must not lie in pOut, which is cleared before the text is read. An empty text
    // succeeds here, since a measured length of 0 counts as a failure further down.
    pOut->Clear();
    if (nLength == 0) return true;
    // Keeps the result countable in an int even at three output bytes for each input byte.
    if (nLength > INT_MAX / 3) return false;
    int nIn = static_cast<int>(nLength);
    // The first call, without a buffer, only measures; the second fills exactly the space reserved
    // from that measure.
    int nUtf8 = clibGbkToUtf8(pText, nIn, nullptr, 0);
    char* p = nUtf8 > 0 ? pOut->AppendSpace(static_cast<size_t>(nUtf8)) : nullptr;
    if (p == nullptr) return false;
    pOut->Extend(static_cast<size_t>(clibGbkToUtf8(pText, nIn, p, nUtf8)));
    return true;
}

// The first row decides the structure name and the fields, and then the values of all rows are set
// by key. Fields have to be complete before the first value, as SetItemValue addresses them by
// name.
bool LoadRequest(CIXCommon& ix, JsonNode* hRoot, const char* pszName) {
    const char* const kOp = "LoadFromJSONMIX";
    CJsonRef first(JsonGetChildAt(hRoot, 0, FALSE));
    CJsonRef name(first.Get() != nullptr ? JsonGetChild(first, kNameMember, FALSE) : nullptr);
    // A name member in the first row wins over the caller's name, but only when it is a JSON
    // string; a number or a missing member falls back to pszName.
    const char* pszStruct = JsonGetType(name) == JT_STRING ? JsonGetText(name, FALSE) : pszName;
    if (!ix.CreateStructAs(pszStruct, nullptr, 0, 0, kNewStyle, kNewRequest)) {
        return FormFail(kOp, kCreateFailed);
    }

    CJsonRef infos(first.Get() != nullptr ? JsonGetChild(first, kInfoMember, FALSE) : nullptr);
    CJsonRef seq(first.Get() != nullptr ? JsonGetChild(first, kSeqMember, FALSE) : nullptr);
    // The richest source wins: descriptions, with the key list filling in keys they lack, then the
    // key list alone, then the first row itself.
    bool bFields;
    if (infos.HasValue()) {
        bFields = ix.AddFieldInfosFromJson(infos, seq);
    } else if (seq.HasValue()) {
        bFields = ix.AddFieldKeysFromJson(seq);
    } else {
        // Every member of the first row names a field.
        bFields = ix.AddFieldKeysFromJson(first);
    }
    if (!bFields) return FormFail(kOp, kAddFieldDefsFailed);

    for (TClibPosition pos = JsonGetFirstPos(hRoot); pos != nullptr;) {
        CJsonRef row(JsonGetNext(hRoot, pos));
        for (TClibPosition member = JsonGetFirstPos(row); member != nullptr;) {
            CJsonRef value(JsonGetNext(row, member));
            const char* pszKey = JsonGetKey(value);
            // BuildJsonMix repeats the form members in each row it writes, so they are filtered in
            // each row here, not just in the first. Members without a key cannot be addressed and
            // are passed over too.
            if (*pszKey == '\0' || IsFormMember(pszKey)) continue;
            if (!ix.SetItemValue(pszKey, JsonGetText(value, FALSE))) {
                return FormFail(kOp, kSetFieldFailed);
            }
        }
        if (!ix.AddEOL()) return FormFail(kOp, kAddRowEndFailed);
    }
    if (!ix.SetEOR()) return FormFail(kOp, kAddRequestEndFailed);
    return true;
}

// Works by position throughout: header items by index, and row values appended in column order.
// The order of the keys therefore has to match the order of the values in each row.
bool LoadAnswer(CIXCommon& ix, JsonNode* hRoot, const char* pszName) {
    const char* const kOp = "LoadFromJSONMIX";
    if (!ix.CreateStructAs(pszName, nullptr, 0, 0, kNewStyle, kNewAnswer)) {
        return FormFail(kOp, kCreateFailed);
    }
    CJsonRef header(JsonGetChildAt(hRoot, 0, FALSE));
    CJsonRef returnNo(header.Get() != nullptr ? JsonGetChildAt(header, 0, FALSE) : nullptr);
    CJsonRef message(header.Get() != nullptr ? JsonGetChildAt(header, 1, FALSE) : nullptr);
    CJsonRef total(header.Get() != nullptr ? JsonGetChildAt(header, 2, FALSE) : nullptr);
    CJsonRef cookies(header.Get() != nullptr ? JsonGetChildAt(header, 3, FALSE) : nullptr);
    CJsonRef nextPage(header.Get() != nullptr ? JsonGetChildAt(header, 4, FALSE) : nullptr);
    // A missing return number counts as an error: -1 is taken, and with no message given either,
    // DefaultMessage then picks the default error text.
    int nReturnNo = returnNo.HasValue() ? static_cast<int>(DecimalOf(returnNo)) : -1;
    const char* pszMessage =
        message.HasValue() ? JsonGetText(message, FALSE) : DefaultMessage(nReturnNo);
    int nTotal = total.HasValue() ? static_cast<int>(DecimalOf(total)) : 0;
    const char* pszCookies = cookies.HasValue() ? JsonGetText(cookies, FALSE) : "";
    const char* pszNextPage = nextPage.HasValue() ? JsonGetText(nextPage, FALSE) : "";

    CJsonRef keys(JsonGetChildAt(hRoot, 1, FALSE));
    CJsonRef infos(JsonGetChildAt(hRoot, 2, FALSE));
    // The writer sends the third element even when there are no descriptions, as an empty array.
    // The count, not the presence of the element, therefore decides whether fields come from
    // descriptions or from keys alone.
    bool bFields = JsonGetCount(infos) > 0 ? ix.AddFieldInfosFromJson(infos, keys)
                                           : ix.AddFieldKeysFromJson(keys);
    if (!bFields) return FormFail(kOp, kAddFieldDefsFailed);

    int nIndex = 0;
    // Walks the whole root by position and skips the three leading elements, counting them with
    // nIndex. A root with only those three gives an answer without rows.
    for (TClibPosition pos = JsonGetFirstPos(hRoot); pos != nullptr; ++nIndex) {
        CJsonRef row(JsonGetNext(hRoot, pos));
        if (nIndex < kFirstAnswerRow) continue;
        for (TClibPosition item = JsonGetFirstPos(row); item != nullptr;) {
            CJsonRef value(JsonGetNext(row, item));
            if (!ix.AddItemValue(JsonGetText(value, FALSE))) return FormFail(kOp, kAddFieldFailed);
        }
        if (!ix.AddEOL()) return FormFail(kOp, kAddRowEndFailed);
    }
    // An empty identifier is no next page.
    if (!ix.SetReturn3(nReturnNo, pszMessage, nTotal, pszCookies,
                       static_cast<DWORD>(std::strlen(pszCookies)),
                       *pszNextPage != '\0' ? pszNextPage : nullptr)) {
        return FormFail(kOp, kSetRangeFailed);
    }
    return true;
}

}  // namespace

// --- Loading ----------------------------------------------------------------

bool CIXCommon::LoadFromJSONMIX(bool bRequest, const char* pszName, const char* pText,
                                DWORD dwLength) {
    // Happens before the input is checked, so the data set is reset even when the text turns out
    // to be unreadable.
    Reset();
    CJson doc;
    // Values travel whole: rows and the header are arrays, whose quoted
    // elements the reader would otherwise trim.
    doc.SetWholeElements(true);
    // The reader takes an int length, so a larger DWORD is refused before the cast could turn it
    // negative.
    if (pText == nullptr || dwLength > INT_MAX ||
        !doc.LoadFromBuffer(pText, static_cast<int>(dwLength), CP_GBK, CP_GBK)) {
        Trace("LoadFromJSONMIX", kSourceUnreadable);
        return false;
    }
    bool bLoaded = bRequest ? LoadRequest(*this, doc.GetRoot(), pszName)
                            : LoadAnswer(*this, doc.GetRoot(), pszName);
    // A failed loader leaves before the switch to read mode; only a completely loaded data set is
    // ready for reading.
    if (!bLoaded) return false;
    EnterReadMode();
    return true;
}

// Adds one field per description item. Missing items keep the zeros of the fresh IXFieldInfo,
// except the ID and the key, which have fallbacks of their own. Fields added before a failure are
// not taken back here.
bool CIXCommon::AddFieldInfosFromJson(JsonNode* hInfos, JsonNode* hKeys) {
    const char* const kOp = "AddFieldInfosFromJson";
    ModifyPkgOpt(IXPKGOPT_FIELDINFOS, 0);
    CJsonRef infos(JsonConvertType(hInfos, JT_ARRAY));
    int nIndex = 0;
    for (TClibPosition pos = JsonGetFirstPos(infos); pos != nullptr; ++nIndex) {
        CJsonRef item(JsonGetNext(infos, pos));
        IXFieldInfo info{};
        // Without an ID of its own a field is numbered by its position from 1, so the third item
        // gets ID 3.
        info.m_wFieldID = static_cast<WORD>(nIndex + 1);
        CJsonRef aItems[kInfoItems];
        for (int k = 0; k < kInfoItems; ++k)
            aItems[k].Reset(JsonGetChildAt(item, k, FALSE));
        if (aItems[0].HasValue()) info.m_wFieldID = static_cast<WORD>(DecimalOf(aItems[0]));
        if (aItems[2].HasValue()) IXSetCaption(info, JsonGetText(aItems[2], FALSE));
        // The cast keeps the low eight bits, here and for the display, hidden and cache items: a
        // value of 300 would be stored as 44.
        if (aItems[3].HasValue()) info.m_cDataType = static_cast<BYTE>(DecimalOf(aItems[3]));
        if (aItems[4].HasValue()) info.m_cDisplay = static_cast<BYTE>(DecimalOf(aItems[4]));
        // The width travels whole but is read back as its low byte.
        if (aItems[5].HasValue()) info.m_wWidth = static_cast<BYTE>(DecimalOf(aItems[5]));
        if (aItems[6].HasValue()) info.m_cHidden = static_cast<BYTE>(DecimalOf(aItems[6]));
        if (aItems[7].HasValue()) info.m_cCache = static_cast<BYTE>(DecimalOf(aItems[7]));
        // The key in the description wins; otherwise the element at the same position in hKeys is
        // used, and failing that the literal text "<null>". The holder keeps the node alive until
        // the field has been added.
        CJsonRef key(aItems[1].HasValue() ? nullptr : JsonGetChildAt(hKeys, nIndex, FALSE));
        const char* pszKey = aItems[1].HasValue()   ? JsonGetText(aItems[1], FALSE)
                             : key.Get() != nullptr ? JsonGetText(key, FALSE)
                                                    : "<null>";
        if (!AddFieldDynamic(info.m_wFieldID, &info, pszKey, 0)) {
            Trace("AddField", kAddFieldFailed);
            Trace(kOp, kAddFieldFailed);
            return false;
        }
    }
    return true;
}

bool CIXCommon::AddFieldKeysFromJson(JsonNode* hKeys) {
    // An object gives its member names and any other node the texts of its elements: {"a":1,"b":2}
    // and ["a","b"] both add the fields a and b.
    bool bNames = JsonGetType(hKeys) == JT_OBJECT;
    for (TClibPosition pos = JsonGetFirstPos(hKeys); pos != nullptr;) {
        CJsonRef key(JsonGetNext(hKeys, pos));
        if (!AddField(bNames ? JsonGetKey(key) : JsonGetText(key, FALSE))) {
            Trace("AddFieldKeysFromJson", kAddFieldFailed);
            return false;
        }
    }
    return true;
}

// --- Writing ----------------------------------------------------------------

JsonNode* CIXCommon::BuildJsonMix(const char* pszOp, bool bRequest, const char* pszName) {
    DWORD dwRows = GetRowCount();
    bool bInfos = (m_dwPkgOpt & IXPKGOPT_FIELDINFOS) != 0;
    // A mismatch is only reported. The loop below copes with too few descriptions by checking the
    // index for each field.
    if (bInfos && m_wFieldNum != m_aFieldInfos.GetCount()) {
        IXVerifyFailed(kSource, __LINE__, kInfoCountCheck);
    }
    bool bUtf8 = (m_dwPkgOpt & IXPKGOPT_UTF8) != 0;
    // Keys and descriptions are built apart from the root, because an answer takes them once
    // behind its header while a request needs a copy in each row.
    CJsonRef root(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef keys(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    CJsonRef infos(JsonCreateChild(nullptr, nullptr, JT_ARRAY));
    if (root.Get() == nullptr || keys.Get() == nullptr || infos.Get() == nullptr) {
        Trace(pszOp, kNoMemory);
        return nullptr;
    }
    bool bOk = true;
    // A JSON string ends at a zero byte: a text holding one fails the writer.
    bool bZero = false;
    CIXText text;
    CIXText utf8;
    for (WORD i = 0; i < m_wFieldNum && bOk; ++i) {
        FormKey(i, &text);
        bOk = AttachText(keys, nullptr, text);
        if (!bInfos) continue;
        // A field without its description gets zeros beside its ID and key.
        IXFieldInfo info{};
        if (i < m_aFieldInfos.GetCount()) {
            info = m_aFieldInfos[i];
        } else {
            info.m_wFieldID = m_aFieldRefs[i].m_wFieldID;
        }
        CJsonRef item(JsonCreateChild(infos, nullptr, JT_ARRAY));
        const char* pszCaption = info.m_szCaption;
        // The caption is measured within its array, since one that fills the array completely has
        // no NUL to stop at.
        size_t nCaption = strnlen(pszCaption, sizeof(info.m_szCaption));
        bOk = bOk && item.Get() != nullptr && Attach(item, nullptr, JsonCreateInt(info.m_wFieldID));
        if (bUtf8) {
            bOk = bOk && ToUtf8(text.Str(), text.Length(), &utf8) &&
                  AttachText(item, nullptr, utf8) && ToUtf8(pszCaption, nCaption, &utf8) &&
                  AttachText(item, nullptr, utf8);
        } else {
            bOk = bOk && AttachText(item, nullptr, text) &&
                  AttachText(item, nullptr, pszCaption, nCaption);
        }
        bOk = bOk && Attach(item, nullptr, JsonCreateInt(info.m_cDataType)) &&
              Attach(item, nullptr, JsonCreateInt(info.m_cDisplay)) &&
              Attach(item, nullptr, JsonCreateInt(info.m_wWidth)) &&
              Attach(item, nullptr, JsonCreateInt(info.m_cHidden)) &&
              Attach(item, nullptr, JsonCreateInt(info.m_cCache));
    }

    // The header is created under the root before the keys and descriptions are appended. That
    // order gives them the indexes 0, 1 and 2 on which LoadAnswer relies.
    if (!bRequest && bOk) {
        EnterReadMode();
        int nReturnNo = GetReturnNo();
        CIXText message;
        CIXText cookies;
        CIXText nextPage;
        bOk = ReadSummaryTexts(pszOp, &message, &cookies, &nextPage);
        bZero = message.HoldsZero() || cookies.HoldsZero() || nextPage.HoldsZero();
        bOk = bOk && !bZero;
        // An error never goes out without a message; an empty message with a return number of 0 or
        // more stays empty.
        if (bOk && nReturnNo < 0 && message.Length() == 0) message.Append(kDefaultErrorMessage);
        // A stored "P12" goes out as "12". Measuring the rest with strlen is exact because texts
        // holding a zero byte have been ruled out above.
        const char* pszNextPage = WithoutPageMark(nextPage.Str());
        CJsonRef header(JsonCreateChild(root, nullptr, JT_ARRAY));
        bOk = bOk && header.Get() != nullptr && Attach(header, nullptr, JsonCreateInt(nReturnNo)) &&
              AttachText(header, nullptr, message) &&
              Attach(header, nullptr, JsonCreateInt(static_cast<int>(dwRows))) &&
              AttachText(header, nullptr, cookies) &&
              AttachText(header, nullptr, pszNextPage, std::strlen(pszNextPage)) &&
              JsonAppendChild(root, keys) && JsonAppendChild(root, infos);
    }

    for (DWORD r = 0; r < dwRows && bOk; ++r) {
        // Data rows follow the header lines, so row r lies r lines behind them. A failed seek ends
        // the rows without failing the whole result.
        if (!HardSeekTo(GetHeaderLineCount() + r)) break;
        CJsonRef row(JsonCreateChild(root, nullptr, bRequest ? JT_OBJECT : JT_ARRAY));
        bOk = row.Get() != nullptr;
        if (bOk && bRequest && pszName != nullptr && *pszName != '\0') {
            bOk = AttachText(row, kNameMember, pszName, std::strlen(pszName));
        }
        CIXText key;
        for (WORD i = 0; i < m_wFieldNum && bOk; ++i) {
            // Values by field ID: the first field of an ID gives it.
            if (!ReadWholeValue(pszOp, FindFieldIndexByID(m_aFieldRefs[i].m_wFieldID), false,
                                &text)) {
                bOk = false;
            } else if (text.HoldsZero()) {
                // Remembered apart from bOk so that the exit can trace an encoding failure instead
                // of a read failure.
                bZero = true;
                bOk = false;
            } else if (bRequest) {
                FormKey(i, &key);
                bOk = AttachText(row, key.Str(), text);
            } else if (bUtf8) {
                bOk = ToUtf8(text.Str(), text.Length(), &utf8) && AttachText(row, nullptr, utf8);
            } else {
                bOk = AttachText(row, nullptr, text);
            }
        }
        if (bOk && bRequest) {
            // Attach sets the member name on the node itself and hands it to one parent, so each
            // row gets its own duplicate.
            bOk = Attach(row, kSeqMember, JsonDuplicate(keys));
            if (bOk && bInfos) bOk = Attach(row, kInfoMember, JsonDuplicate(infos));
        }
    }
    if (!bOk) {
        Trace(pszOp, bZero ? kEncodeFailed : kReadFieldFailed);
        // The root holder still owns the partial tree and releases it on this return; only Detach
        // on the success path passes it out.
        return nullptr;
    }
    return root.Detach();
}

// On entry *pdwSize is the buffer size including room for the NUL, on success the text length
// without it. A text of 10 bytes therefore needs a size of at least 11. On failure *pdwSize is
// left as it was, so it does not tell the size needed.
bool CIXCommon::SaveToJSONMIX(bool bRequest, const char* pszName, char* pBuffer, DWORD* pdwSize) {
    const char* const kOp = "SaveToJSONMIX";
    TClibStr strText;
    if (pdwSize == nullptr || !SaveToJSONMIX(bRequest, pszName, strText)) return false;
    auto dwLength = static_cast<DWORD>(strText.GetLength());
    if (pBuffer == nullptr || dwLength >= *pdwSize) {
        Trace(kOp, kBufferShort);
        return false;
    }
    std::memcpy(pBuffer, strText.Str(), dwLength + 1);
    *pdwSize = dwLength;
    return true;
}

bool CIXCommon::SaveToJSONMIX(bool bRequest, const char* pszName, TClibStr& strOut) {
    const char* const kOp = "SaveToJSONMIX";
    // Emptied first, so a failed build leaves an empty text and not the caller's earlier one.
    strOut.Empty();
    CJsonRef root(BuildJsonMix(kOp, bRequest, pszName));
    if (root.Get() == nullptr) return false;
    // UTF-8 values are escaped byte by byte: read as GBK, a UTF-8 byte
    // before a backslash would hide it.
    UINT nCodePage = (m_dwPkgOpt & IXPKGOPT_UTF8) != 0 ? CP_UTF8 : CP_GBK;
    if (!JsonToTextEx(root, TRUE, strOut, nCodePage)) {
        Trace(kOp, kNoMemory);
        return false;
    }
    return true;
}
