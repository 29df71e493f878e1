// IXCommon: the interface's wrapper of one IX data set (CIXCommon). A
// request is written through it field by field and handed out as IX text
// (for the core's named calls) or in the compact MIX form (for trading over
// HTTP); an answer is read row by row and field by field, the caller naming
// the encoding of every value it takes out. The class also turns answers
// into the JSON answer table and JSON objects into requests.
//
// Texts are UTF-8 on this side. What the interface calls "none" is
// std::nullopt, distinct from the empty text. Values handed to the data set
// are UTF-8 bytes; values taken out are the stored bytes decoded with the
// caller's encoding, none when they do not decode.
//
// Ownership: a data set made here is owned and lives as long as the wrapper;
// one given to the borrowing constructor stays its owner's and is never
// reset or destroyed here. A text opened for reading is copied and the copy
// kept until the next Reset, since the data set reads those bytes for as
// long as it is read. The write buffer exists from WriteInit to the next
// Reset.
//
// Threads: one wrapper is used by one thread at a time. Different wrappers
// may be read on different threads at once: every value read, the unsized
// ones included, works in a buffer of the calling thread.
//
// clang-format off
// Selector                                        Method
// init                                            IXCommon()
// initWithIxComm:                                 IXCommon(CIXCommon*)
// initWithCache:SessionType:                      IXCommon(ITradeCacheSource*, int32_t)
// initWithCache:SessionName:                      IXCommon(ITradeCacheSource*, std::string)
// Reset                                           Reset
// WriteInit:MaxBufSize:                           WriteInit
// SetItemValue:Value:Secure:                      SetItemValue
// SetItemValue2:Value:Secure:                     SetItemValue2
// SetItemValue_AsGBK:Value:Secure:                SetItemValue_AsGBK
// SetItemValue2_AsGBK:Value:Secure:               SetItemValue2_AsGBK
// AddEOL, SetEOR                                  AddEOL, SetEOR
// GetIXStr:, GetMobIXStr                          GetIXStr, GetMobIXStr
// ReadInit:IXStr:                                 ReadInitIXStr
// ReadInit:Http5XStr:                             ReadInitHttp5XStr
// GetReturnNo, GetTotalReturn                     GetReturnNo, GetTotalReturn
// GetErrInfo:, GetNextPageID:, GetCookies:        GetErrInfo, GetNextPageID, GetCookies
// MoveToLine:, MoveToFirst, MoveNext              MoveToLine, MoveToFirst, MoveNext
// GetFieldNum, GetFieldIDAt:                      GetFieldNum, GetFieldIDAt
// GetFieldKeyAt:encoding:                         GetFieldKeyAt
// GetFieldInfoAt:encoding:                        GetFieldInfoAt
// GetFieldInfoByID:encoding:                      GetFieldInfoByID
// GetItemValue:Secure:encoding:MaxRetSize:        GetItemValue
// GetItemValue2:Secure:encoding:MaxRetSize:       GetItemValue2
// GetItemValue3:Secure:encoding:MaxRetSize:       GetItemValue3
// GetItemValue_AsGBK:Secure:encoding:MaxRetSize:  GetItemValue_AsGBK (also 2 and 3)
// GetItemValue_st:Secure:encoding:                GetItemValue_st (also 2 and 3)
// GetStructID, GetStructStrID:                    GetStructID, GetStructStrID
// ModifyPkgOpt:delItem:, GetPkgOpt                ModifyPkgOpt, GetPkgOpt
// +GetJsonStr:, +GetJsonStrHttp5XStr:             GetJsonStr, GetJsonStrHttp5XStr
// +GetJsonStrFromIXCommon:encoding:               GetJsonStrFromIXCommon
// +GetIXFromJsonStr:JsonStr:                      GetIXFromJsonStr
// +GetJsonMIXStr:                                 GetJsonMIXStr
// +UpdateVersionFormat:                           UpdateVersionFormat
// +UpdateVersionDwordStringFormat:                UpdateVersionDwordStringFormat
// clang-format on
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextConv.h"
#include "platform/Value.h"
#include "ui/util/TradeCacheSource.h"

class CIXCommon;

using platform::TextEncoding;
using OptText = std::optional<std::string>;

class IXCommon {
public:
    // An owned data set without dictionary or cache.
    IXCommon();
    // Wraps the caller's data set (borrowed; null: every call answers its
    // "nothing" value).
    explicit IXCommon(CIXCommon* pBorrowed);
    // An owned data set on the trading cache the bridge keeps for the
    // session type (or the session name); none when the bridge has none.
    IXCommon(ITradeCacheSource* pBridge, int32_t nSessionType);
    IXCommon(ITradeCacheSource* pBridge, const std::string& sessionName);
    ~IXCommon();
    IXCommon(const IXCommon&) = delete;
    IXCommon& operator=(const IXCommon&) = delete;

    // Frees the write buffer and the read copy; resets an owned data set.
    // The buffers of a set that held a credential are wiped first.
    void Reset();
    // Whether a field carries a password: writing one marks the set as
    // holding a secret (as a non-zero protect flag does), so that its write
    // buffer and the texts made from it are wiped when released.
    static bool IsCredentialField(int64_t nFieldID);
    bool HoldsSecret() const { return m_bSecret; }

    // --- Writing: 1 for success, 0 for failure -----------------------------
    // Starts a request of the structure in a new buffer of 1 to 65,535 bytes.
    int32_t WriteInit(const std::string& structName, uint64_t nMaxBufSize);
    // Fails without a value; a non-zero flag stores the value protected.
    int32_t SetItemValue(const std::string& key, const OptText& value, int32_t nSecure);
    int32_t SetItemValue2(int64_t nFieldID, const OptText& value, int32_t nSecure);
    // The same after making the value GBK with every "|" written as "\s"
    // (the value as it came when that leaves nothing).
    int32_t SetItemValue_AsGBK(const std::string& key, const OptText& value, int32_t nSecure);
    int32_t SetItemValue2_AsGBK(int64_t nFieldID, const OptText& value, int32_t nSecure);
    // Adds the cache and cookie fields, then ends the row.
    int32_t AddEOL();
    int32_t SetEOR();
    // The written text with its terminating U+0000, decoded; none after a
    // read and when the text fills its whole buffer.
    OptText GetIXStr(TextEncoding eEncoding);
    // The written request in MIX form (GBK, decoded as GB18030), one
    // trailing CR LF removed.
    OptText GetMobIXStr();

    // --- Reading -------------------------------------------------------------
    // Opens an IX answer text (the read position is not moved; call
    // MoveToFirst) and stores its cache fields. 0 for an empty text.
    int32_t ReadInitIXStr(const std::string& structName, const std::string& text);
    // Opens a MOBIX answer of trading over HTTP, on its first row.
    int32_t ReadInitHttp5XStr(const std::string& structName, const std::string& text);
    int64_t GetReturnNo();     // -1 without data set or summary
    int64_t GetTotalReturn();  // -1 without data set
    // The message cut before its first "|"; none when empty.
    OptText GetErrInfo(TextEncoding eEncoding);
    OptText GetNextPageID(TextEncoding eEncoding);
    OptText GetCookies(TextEncoding eEncoding);
    int32_t MoveToLine(uint32_t nLine);  // data rows from 1
    int32_t MoveToFirst();
    int32_t MoveNext();
    int64_t GetFieldNum();  // -1 without data set
    OptText GetFieldKeyAt(int64_t nPos, TextEncoding eEncoding);
    int64_t GetFieldIDAt(int64_t nPos);  // 0 to 65,535; -1 without data set
    // A dictionary of "FieldID", "DataType", "DispFlag", "ExpType",
    // "FieldName", "Showflag", "Cacheflag", "StructID"; none for no such
    // field. A name that does not decode is "" here and left out by ID.
    std::optional<platform::CValue> GetFieldInfoAt(int64_t nPos, TextEncoding eEncoding);
    std::optional<platform::CValue> GetFieldInfoByID(int64_t nFieldID, TextEncoding eEncoding);

    // Values of the current row, by key, by field number (an item "N=..."
    // of field 50 first) and by position. Sized reads take at most
    // nMaxRetSize - 1 bytes (1 to 65,535, else none); unsized ones up to
    // 65,534. Empty values give none.
    OptText GetItemValue(const std::string& key, int32_t nSecure, TextEncoding eEncoding,
                         int64_t nMaxRetSize);
    OptText GetItemValue2(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding,
                          int64_t nMaxRetSize);
    OptText GetItemValue3(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                          int64_t nMaxRetSize);
    // The same with every "\s" read back as "|".
    OptText GetItemValue_AsGBK(const std::string& key, int32_t nSecure, TextEncoding eEncoding,
                               int64_t nMaxRetSize);
    OptText GetItemValue2_AsGBK(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding,
                                int64_t nMaxRetSize);
    OptText GetItemValue3_AsGBK(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                                int64_t nMaxRetSize);
    OptText GetItemValue_st(const std::string& key, int32_t nSecure, TextEncoding eEncoding);
    OptText GetItemValue2_st(int64_t nFieldID, int32_t nSecure, TextEncoding eEncoding);
    // A stored "(null)" reads as "".
    OptText GetItemValue3_st(int64_t nPos, int32_t nSecure, TextEncoding eEncoding);

    int64_t GetStructID();  // the structure name as a number, cut to 16 bits
    OptText GetStructStrID(TextEncoding eEncoding);
    int32_t ModifyPkgOpt(uint64_t nAdd, uint64_t nDelete);
    int64_t GetPkgOpt();  // the package-option byte times 256

    // --- Class operations ----------------------------------------------------
    // The JSON answer table of an IX answer (structure "0") or of a MOBIX
    // answer of trading over HTTP, values as UTF-8.
    static OptText GetJsonStr(const std::string& ixText);
    static OptText GetJsonStrHttp5XStr(const std::string& text);
    // The JSON answer table of a wrapper's answer (one top-level array:
    // head, field keys, field descriptions, rows); none for no wrapper. The
    // rows run to the last row the data set holds, at most its total.
    static OptText GetJsonStrFromIXCommon(IXCommon* pIX, TextEncoding eEncoding);
    // A one-row request of the structure from a JSON object's members, as
    // IX text.
    static OptText GetIXFromJsonStr(const std::string& structName, const std::string& jsonText);
    // The data set of an IX text in JSON-MIX form.
    static OptText GetJsonMIXStr(const std::string& ixText);
    // "major.minor.build" as the decimal text of its packed number, and back
    // ("%d.%02d.%d").
    static std::string UpdateVersionFormat(const std::string& version);
    static std::string UpdateVersionDwordStringFormat(const std::string& packed);

private:
    // What a value read does: where the field is found and how the bytes
    // are turned into the answer.
    enum class Lookup { kKey, kID, kPos };
    struct ValueQuery {
        Lookup eLookup;
        const std::string* pKey;
        int64_t nNumber;
        int32_t nSecure;
        TextEncoding eEncoding;
        size_t nSize;       // handed to the data set
        bool bAsGbk;        // "\s" back to "|"
        bool bNullIsEmpty;  // "(null)" reads as ""
    };
    // A value read as the query says into *pText; false when there is none.
    bool ReadValueText(const ValueQuery& query, std::string* pText);
    // Whether the query's answer is the bytes read, once checked as UTF-8.
    static bool IsUtf8AsRead(const ValueQuery& query);
    // The current row's values at positions 0 to values.size() - 1 as
    // GetItemValue3 reads them (unprotected, with the encoding and size),
    // empty where it gives none: views of the data set's text (valid while
    // it is unchanged) where its stored bytes are the value, else of the
    // row's scratch texts.
    struct RowValues {
        std::vector<std::string_view> values;
        std::vector<const char*> stored;
        std::vector<int> lengths;
        std::vector<std::string> scratch;
    };
    void ReadRowValues(TextEncoding eEncoding, int64_t nMaxRetSize, RowValues* pRow);
    OptText ReadValue(const ValueQuery& query);
    // What GetItemValue3 reads.
    static ValueQuery ItemSpec3(int64_t nPos, int32_t nSecure, TextEncoding eEncoding,
                                int64_t nMaxRetSize);
    std::optional<platform::CValue> FieldInfo(const void* pInfo, TextEncoding eEncoding,
                                              bool bKeepUndecodedName);
    enum class Summary { kErrmsg, kCookies, kNextPage };
    OptText SummaryText(Summary eWhich, TextEncoding eEncoding);
    // An IX text as MIX (or JSON-MIX) text: made GBK, opened as structure 0
    // and written out, the result decoded as GB18030.
    // With bSecret, its copies are wiped before they are released.
    static OptText ConvertForm(const std::string& ixText, bool bJsonMix, bool bSecret = false);
    // Wipes the write buffer of a set marked as holding a secret.
    void WipeIfSecret();
    int32_t SetValue(const std::string* pKey, int64_t nFieldID, const OptText& value,
                     int32_t nSecure, bool bAsGbk);

    CIXCommon* m_pIXCommon = nullptr;  // owned unless m_brefflag
    std::unique_ptr<char[]> m_pBuf;    // the write buffer
    uint64_t m_BufSize = 0;            // its size; 0 when there is none
    int32_t m_brefflag = 0;            // 1: the data set is borrowed
    std::vector<char> m_readText;      // the copy a read data set works on
    bool m_bSecret = false;            // a credential was written since WriteInit
};

// Finds the extra value of a field in field 50 of the current row ("N=v"
// items joined by ","; an item starts the field or follows a ","). The
// value's stored bytes, "#3D", "#2C" and "#23" (any case) made "=", ","
// and "#", are copied into the buffer, cut to nSize - 1 bytes and
// terminated. False when field 50 is empty, holds no such item, or its
// value is empty.
bool GetExtItemValue(CIXCommon* pIX, const char* pszFieldID, char* pBuffer, size_t nSize);
