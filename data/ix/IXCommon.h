// CIXCommon: one IX data set, the text record set in which requests and
// answers travel, together with the state needed to write or read it: the
// structure and its fields (in structure order and in column order), the
// text buffer, the current row and the error state.
//
// A data set is opened by one CreateStruct operation into one of three
// modes: write (rows are added with setters or adders, then the request or
// answer is closed), read (rows are visited with the getters) or naked
// (only the header is parsed). Failures are results (false, NULL, 0, -1),
// the last error code (600, 601, 603, 604) and the fatal error, which
// refuses every later write until the data set is opened again, the content
// is cleared or restored, or an answer is closed as an error answer. Every
// failure also goes to the IX trace as "CIXCommon::<operation>:<message>".
//
// Received texts are outside input: every read is bounded by the bytes
// received, and an attachment trailer is recognised only when its count
// fits the text.
//
// No lock: a data set is used by one thread at a time. The dictionary, the
// cache instance and the cookie-field buffer are the caller's; they must
// outlive the data set.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXCodec.h"
#include "data/ix/IXFormat.h"
#include "data/ix/IXTable.h"
#include "data/ix/IXTypes.h"

class CIXDict;
class CIXText;
class CWtCache;
class CWtCookies;
class TClibStr;
struct JsonNode;

// Style word: bits 0-3 the mode, then two switches.
enum : DWORD {
    IXSTYLE_NAKED = 0,
    IXSTYLE_READ = 1,
    IXSTYLE_WRITE = 2,
    IXSTYLE_MODEMASK = 0x0F,
    IXSTYLE_WRITEMODES = 0x0E,  // mode bits 1-3: any of them makes a writer
    IXSTYLE_GROWABLE = 0x10,    // the data set may replace the buffer by a larger one it owns
    IXSTYLE_HEXVALUES = 0x20,   // values are handed in and out with hex escapes
};

// Last error codes.
enum : DWORD {
    IXERR_FIELD_MISSING = 600,
    IXERR_COLUMN_MISSING = 601,
    IXERR_BAD_ARGUMENT = 603,
    IXERR_NOT_ALLOWED = 604,
};

// Fatal errors (see IXFATAL_* in IXCodec.h for 2 to 4).
enum : DWORD {
    IXFATAL_BUFFER_FULL = 1,
    IXFATAL_STACK = 5,
    IXFATAL_TOO_LONG = 6,
    IXFATAL_SUMMARY = 7,
    IXFATAL_ATTACH = 8,
    IXFATAL_EXCEPTION = 602,
    IXFATAL_NULL_DATA = 603,
};

// The fields that carry a nested data set in its special form.
constexpr WORD kIXNestedStructField = 1240;  // structure number
constexpr WORD kIXNestedIDsField = 1241;     // Base64 of the 16-bit field IDs
constexpr WORD kIXNestedTextField = 1242;    // the text

constexpr DWORD kIXNoOffset = 0xFFFFFFFF;  // "the current row" / "missing"
constexpr WORD kIXNoField = 0xFFFF;
// The largest value a text setter accepts, in bytes after conversion.
constexpr int kIXMaxValueLength = 65534;
// A growable buffer stops growing once its capacity reaches this size.
constexpr DWORD kIXGrowLimit = 0x100000;

class CIXCommon {
public:
    CIXCommon(const CIXDict* pDict = nullptr, CWtCache* pCache = nullptr, BYTE cOption = 0);
    // With the caller's cookie-field buffer (records of 16-bit field ID,
    // 16-bit length and the value bytes) and no cache instance.
    CIXCommon(const CIXDict* pDict, void* pCookiesBuf, DWORD dwCookiesCapacity, DWORD dwCookiesUsed,
              BYTE cOption);
    virtual ~CIXCommon();
    CIXCommon(const CIXCommon&) = delete;
    CIXCommon& operator=(const CIXCommon&) = delete;

    // Frees what the data set owns (matrix, field descriptions, an owned
    // buffer) and returns to the constructed state; the dictionary, the cache
    // instance, the cookie-field buffer and the option byte stay.
    void Reset();
    // Marks the data set as holding a secret (a password) until the next
    // Reset: the texts its MIX writer builds are wiped before they are
    // freed. Costs nothing on sets that are not marked.
    void SetHoldsSecret() { m_bHoldsSecret = true; }
    bool HoldsSecret() const { return m_bHoldsSecret; }

    // --- Opening ----------------------------------------------------------
    // Each returns whether the structure could be opened. The named openers
    // set the mode and keep the style's switches; CreateStruct takes the
    // style whole. Read buffers are the received bytes (a final NUL is not
    // part of the text); write buffers are filled in place.

    bool CreateStruct(WORD wStructNo, char* pBuffer, DWORD dwLength, DWORD dwCapacity,
                      DWORD dwStyle, DWORD dwPkgOpt);
    bool CreateStructAs(const char* pszStructName, char* pBuffer, DWORD dwLength, DWORD dwCapacity,
                        DWORD dwStyle, DWORD dwPkgOpt);
    // A request: the headed form without dictionary (0x912) unless the
    // dictionary can serve the dictionary form (0x11).
    bool CreateStructToNodeWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity);
    bool CreateStructToNodeWrite(const char* pszStructName, char* pBuffer, DWORD dwCapacity);
    bool CreateStructToHostRead(WORD wStructNo, char* pBuffer, DWORD dwLength);
    bool CreateStructToHostRead(const char* pszStructName, char* pBuffer, DWORD dwLength);
    bool CreateStructToNodeRead(WORD wStructNo, char* pBuffer, DWORD dwLength);
    bool CreateStructToNodeRead(const char* pszStructName, char* pBuffer, DWORD dwLength);
    // An answer to a request with the options dwRequestOpt; bStrict drops
    // the options a strict host does not answer with (NODICT among them).
    bool CreateStructToHostWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity,
                                 DWORD dwRequestOpt, bool bStrict);
    bool CreateStructToHostWrite(const char* pszStructName, char* pBuffer, DWORD dwCapacity,
                                 DWORD dwRequestOpt, bool bStrict);
    // A nested record set under pParent; bInherit takes the parent's
    // dictionary, cache instance and cookie-field buffer first.
    bool CreateStructToRSWrite(WORD wStructNo, char* pBuffer, DWORD dwCapacity, bool bInherit,
                               const CIXCommon* pParent);
    bool CreateStructToRSWrite(const char* pszStructName, char* pBuffer, DWORD dwCapacity,
                               bool bInherit, const CIXCommon* pParent);
    bool CreateStructToRSRead(WORD wStructNo, char* pBuffer, DWORD dwLength, bool bInherit,
                              const CIXCommon* pParent);
    bool CreateStructToRSRead(const char* pszStructName, char* pBuffer, DWORD dwLength,
                              bool bInherit, const CIXCommon* pParent);
    // Parses only the header: no fields.
    bool CreateStructNaked(char* pBuffer, DWORD dwLength);

    // --- Attachments to the surroundings (nothing owned) ----------------

    void SetDict(const CIXDict* pDict) { m_pDict = pDict; }
    const CIXDict* GetDict() const { return m_pDict; }
    void AttachCache(CWtCache* pCache) { m_pCache = pCache; }
    void SetCookiesBuffer(void* pBuffer, DWORD dwCapacity, DWORD dwUsed) {
        m_pCookiesBuf = static_cast<BYTE*>(pBuffer);
        m_dwCookiesCapacity = dwCapacity;
        m_dwCookiesUsed = dwUsed;
    }
    // The cookie-field buffer's used length, grown by the saves of answers.
    DWORD GetCookiesBufferUsed() const { return m_dwCookiesUsed; }

    // --- Words and state -------------------------------------------------

    bool ModifyStyle(DWORD dwAdd, DWORD dwRemove);   // style bits 0-5 only
    bool ModifyPkgOpt(DWORD dwAdd, DWORD dwRemove);  // option bits 8-15 only
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetPkgOpt() const { return m_dwPkgOpt; }
    const char* GetStructName() const { return m_szStructName; }
    // The structure name read as a decimal number, cut to 16 bits.
    WORD GetStructID() const { return StructNumber(); }
    char* GetBufferPtr() const { return m_pBuffer; }
    DWORD GetDataLength() const { return m_dwLength; }
    DWORD GetBufferSize() const { return m_dwLength + 1; }
    DWORD GetBufferCapacity() const { return m_dwCapacity; }
    // The text without its attachment trailer (once closed).
    DWORD GetTextLength() const { return m_dwLength - TrailerSize(); }
    DWORD GetFatalError() const { return m_dwFatalError; }
    DWORD GetLastErrorCode() const { return m_dwLastError; }
    // Byte offset of the current row.
    DWORD GetCurLineOffset() const { return m_dwCurLine; }
    // The text of a fatal error code as the error answer carries it.
    static const char* GetFatalErrorText(DWORD dwFatal);

    // --- Fields ------------------------------------------------------------

    WORD GetFieldNum() const;
    WORD GetFieldIDAt(WORD wPos) const;
    const char* GetFieldKeyAt(WORD wPos) const;  // NULL: no key
    // The field's mapped ID when it has one, else its ID; 0 beyond the count.
    WORD GetFieldMappedIDAt(WORD wPos) const;
    // Structure positions of the first match, kIXNoField when none (keys
    // compare without regard to case).
    WORD FindFieldIndexByID(WORD wFieldID) const;
    WORD FindFieldIndexByKey(const char* pszKey) const;
    const IXFieldInfo* GetFieldInfoAt(WORD wPos) const;
    const IXFieldInfo* GetFieldInfoByID(WORD wFieldID) const;

    // Adding fields while writing. The ID text names the ID (1 to 65534)
    // or, when it is no number, takes the next one; it is also the key.
    bool AddField(const char* pszFieldID);
    bool AddFieldAsKey(int nNumber);  // next ID, key "%d"
    bool AddField(WORD wFieldID, const char* pszKey, WORD wMappedID);
    bool AddField(const IXFieldInfo* pInfo, const char* pszKey, WORD wMappedID);
    // The common body: a field present is updated in place.
    bool AddFieldDynamic(WORD wFieldID, const IXFieldInfo* pInfo, const char* pszKey,
                         WORD wMappedID);
    bool InitReverseIdxs();
    bool InitFieldInfosFromDict();

    // --- Lines -------------------------------------------------------------

    bool InitBuffer();  // start writing rows anew
    bool AddEOLTag();   // end the current row
    bool AddEOL();      // end the current row and move to the next
    bool HardSeekTo(DWORD dwLine);
    bool HardSeekToNext();
    DWORD GetLineOffset(DWORD dwLine) const;  // kIXNoOffset when missing
    const char* GetLinePtr(DWORD dwLine) const;
    // Without the line end; kIXNoOffset when missing, 0 without a line end.
    DWORD GetLineLength(DWORD dwLine) const;
    DWORD GetHeaderLineCount() const;  // the line of the first data row
    DWORD GetFieldLineNo() const;      // kIXNoOffset in the dictionary form
    DWORD GetSummaryLineNo() const;    // kIXNoOffset for requests
    bool IsContentEmpty() const;
    int GetReturnNo() const;

    // --- Writing values (setters: requests; adders: answers, record sets) -
    // The three flags are always encipher, Base64, convert.

    bool SetItemRawBinaryValueByID(WORD wFieldID, const void* pData, WORD wLength, bool bEncipher,
                                   bool bBase64, bool bConvert);
    bool SetItemRawBinaryValueByKey(const char* pszKey, const void* pData, WORD wLength,
                                    bool bEncipher, bool bBase64, bool bConvert);
    bool SetItemRawBinaryValueByExtIndex(WORD wPos, const void* pData, WORD wLength, bool bEncipher,
                                         bool bBase64, bool bConvert);
    bool SetItemValue(WORD wFieldID, const char* pszValue, bool bProtect = false);
    bool SetItemValue(const char* pszKey, const char* pszValue, bool bProtect = false);
    bool SetItemValue4X(WORD wFieldID, const char* pszValue, bool bAs4X);
    bool SetItemValue4X(const char* pszKey, const char* pszValue, bool bAs4X);
    bool SetItemFlagValue(WORD wFieldID, DWORD dwValue);
    bool SetItemFlagValue(const char* pszKey, DWORD dwValue);
    bool SetItemLongValue(WORD wFieldID, int nValue);
    bool SetItemLongValue(const char* pszKey, int nValue);
    bool SetItemBinaryValue(WORD wFieldID, const void* pData, WORD wLength, bool bEncipher,
                            bool bBase64);
    bool SetItemBinaryValue(const char* pszKey, const void* pData, WORD wLength, bool bEncipher,
                            bool bBase64);
    // Into field 1242 by ID: also the structure number (1240) and the field
    // IDs (1241).
    bool SetItemIXCommonValue(WORD wFieldID, const CIXCommon* pNested);
    bool SetItemIXCommonValue(const char* pszKey, const CIXCommon* pNested);

    bool AddItemRawBinaryValue(const void* pData, WORD wLength, bool bEncipher, bool bBase64,
                               bool bConvert);
    bool AddItemValue(const char* pszValue, bool bProtect = false);
    bool AddItemValue4X(const char* pszValue, bool bAs4X);
    bool AddItemFlagValue(DWORD dwValue);
    bool AddItemLongValue(int nValue);
    bool AddItemBinaryValue(const void* pData, WORD wLength, bool bEncipher, bool bBase64);
    // bTextOnly: the text alone; else structure number, field IDs and text.
    bool AddItemIXCommonValue(const CIXCommon* pNested, bool bTextOnly);

    // Buffer primitives.
    bool InitLineStruct();  // the current row's skeleton of separators
    // Room for dwNeeded bytes (a growable buffer keeps 1024 more).
    bool EnsureBuffer(DWORD dwNeeded);
    bool InsertToBuffer(DWORD dwOffset, const void* pData, DWORD dwLength);
    bool ReplaceToBuffer(DWORD dwStart, DWORD dwEnd, const void* pData, DWORD dwLength);
    bool ExtIndex2PhyIndex(WORD wPos, WORD* pwColumn) const;
    // The byte range of a column's value in the row at the offset
    // (kIXNoOffset: the current row).
    bool FindFieldByPhyIndex(WORD wColumn, DWORD* pdwStart, DWORD* pdwEnd,
                             DWORD dwLineOffset) const;
    // The same in the row at dwOffset of a text of nEnd bytes. Inline: the
    // getters of a row ask it value by value.
    bool FieldBounds(WORD wColumn, DWORD dwOffset, int nEnd, DWORD* pdwStart, DWORD* pdwEnd) const {
        if (wColumn < kRowCacheSeps - 1 && m_dwRowCacheLine == dwOffset &&
            m_dwRowCacheLength == m_dwLength) {
            return CachedFieldBounds(wColumn, dwOffset, pdwStart, pdwEnd);
        }
        return FieldBoundsUncached(wColumn, dwOffset, nEnd, pdwStart, pdwEnd);
    }
    bool IsBufferFull() const;
    // Restore points for a caller's fixed buffer: take one before a row, and
    // after it CommitOrRestore drops a row that overflowed (false).
    DWORD GetRestorePoint() const;
    bool CommitOrRestore(DWORD dwRestorePoint);
    void ClearContent();

    // --- Closing -----------------------------------------------------------

    bool SetEOR();
    bool SetAttachAndEOR(const void* pData, DWORD dwLength);
    bool AddVerTag();
    bool AddFieldTag(DWORD dwOffset);
    bool AddAttach(const void* pData, DWORD dwLength);
    bool SetReturn(int nReturnNo, const char* pszMessage, int nTotal);
    bool SetReturn2(int nReturnNo, const char* pszMessage, int nTotal, const CWtCookies* pCookies,
                    const char* pszNextPageID);
    // Closes an answer; after a fatal error the answer becomes the error
    // answer (-2 and the fatal text) and the fatal error is cleared.
    bool SetReturn3(int nReturnNo, const char* pszMessage, int nTotal, const char* pszCookies,
                    DWORD dwCookiesLength, const char* pszNextPageID);
    bool SetAttachAndReturn(int nReturnNo, const char* pszMessage, int nTotal,
                            const char* pszCookies, DWORD dwCookiesLength,
                            const char* pszNextPageID, const void* pData, WORD wLength);
    // Sets the cached and cookie fields into the current request row.
    bool SetCacheAndCookiesItems();

    const char* GetContentPtr() const;
    DWORD GetContentLength() const;
    const BYTE* GetAttachPtr() const;  // NULL for none or an empty attachment
    DWORD GetAttachSize() const;
    DWORD GetAttachTrailerSize() const;

    // --- Reading -----------------------------------------------------------

    DWORD GetRowCount() const;
    DWORD GetLineCount() const;
    bool HasMoreData() const;
    bool MoveToLine(DWORD dwRow);  // data row n from 1; 0 the start of the text
    bool MoveNext();

    // Bytes: cut to the buffer when longer. The line offset is a byte offset
    // or kIXNoOffset for the current row.
    bool GetItemRawBinaryValueByExtIndex(WORD wPos, WORD wSize, void* pBuffer, WORD* pwLength,
                                         bool bDecipher, bool bBase64,
                                         DWORD dwLineOffset = kIXNoOffset, bool bConvert = false);
    bool GetItemRawBinaryValueFromID(WORD wFieldID, WORD wSize, void* pBuffer, WORD* pwLength,
                                     bool bDecipher, bool bBase64, DWORD dwLineOffset = kIXNoOffset,
                                     bool bConvert = false);
    bool GetItemRawBinaryValueFromKey(const char* pszKey, WORD wSize, void* pBuffer, WORD* pwLength,
                                      bool bDecipher, bool bBase64,
                                      DWORD dwLineOffset = kIXNoOffset, bool bConvert = false);
    bool GetItemBinaryValueByExtIndex(WORD wPos, WORD wSize, void* pBuffer, WORD* pwLength,
                                      bool bDecipher, bool bBase64,
                                      DWORD dwLineOffset = kIXNoOffset);
    // A column directly, without the checks of the field getters.
    bool GetItemRawBinaryValueByPhyIndex(WORD wColumn, WORD wSize, void* pBuffer, WORD* pwLength,
                                         bool bDecipher, bool bBase64, DWORD dwLineOffset,
                                         bool bConvert) const;
    // The same as a NUL-terminated text (protect: Base64 and decipher).
    char* GetItemRawBinaryValueByPhyIndex(WORD wColumn, char* pszBuffer, WORD wSize, bool bProtect,
                                          DWORD dwLineOffset, bool bConvert) const;

    // Texts: NULL when missing or when the text does not fit the buffer.
    char* GetItemValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect = false,
                                 DWORD dwLineOffset = kIXNoOffset);
    char* GetItemValueFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect = false,
                             DWORD dwLineOffset = kIXNoOffset);
    char* GetItemValueFromKey(const char* pszKey, char* pszBuffer, WORD wSize,
                              bool bProtect = false, DWORD dwLineOffset = kIXNoOffset);
    // The stored bytes of the fields at positions 0 to wFields - 1 in the
    // current row, in place, where GetItemValueByExtIndex (unprotected, with
    // a buffer of wSize) would give them as they stand and end its text
    // after them: no decoding step applies, and the bytes hold no escape and
    // no zero and fit the buffer. Elsewhere (and for a position the row
    // lacks) ppTexts[i] is null, and the getter says what the value is. No
    // failure is traced; false, all null, when the getter would convert,
    // refuse or trace for every field.
    bool GetRowStoredTexts(WORD wSize, WORD wFields, const char** ppTexts, int* pnLengths) const;
    char* GetItemValue4XByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bAs4X);
    char* GetItemValue4XFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bAs4X);
    char* GetItemValue4XFromKey(const char* pszKey, char* pszBuffer, WORD wSize, bool bAs4X);
    char* GetItemTextValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect,
                                     DWORD dwLineOffset, bool bConvert);
    char* GetItemTextValueFromID(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect,
                                 DWORD dwLineOffset, bool bConvert);
    char* GetItemTextValueFromKey(const char* pszKey, char* pszBuffer, WORD wSize, bool bProtect,
                                  DWORD dwLineOffset, bool bConvert);
    // The leading decimal number of the value: its low 8 bits (255 when
    // missing), or the whole number (-1 when missing).
    BYTE GetItemFlagValueByExtIndex(WORD wPos, DWORD dwLineOffset = kIXNoOffset);
    BYTE GetItemFlagValueFromID(WORD wFieldID, DWORD dwLineOffset = kIXNoOffset);
    BYTE GetItemFlagValueFromKey(const char* pszKey, DWORD dwLineOffset = kIXNoOffset);
    int GetItemLongValueByExtIndex(WORD wPos, DWORD dwLineOffset = kIXNoOffset);
    int GetItemLongValueFromID(WORD wFieldID, DWORD dwLineOffset = kIXNoOffset);
    int GetItemLongValueFromKey(const char* pszKey, DWORD dwLineOffset = kIXNoOffset);

    // Opens the nested data set held by a value of the current row into
    // pChild, which owns a copy of the value until FreeItemIXCommonValue,
    // its next opening or its end. Position kIXNoField selects the special
    // form of fields 1240 to 1242.
    bool GetItemIXCommonValue(WORD wPos, WORD wStructNo, bool bInherit, CIXCommon* pChild);
    bool GetItemIXCommonValueFromID(WORD wFieldID, WORD wStructNo, bool bInherit,
                                    CIXCommon* pChild);
    bool GetItemIXCommonValueFromKey(const char* pszKey, WORD wStructNo, bool bInherit,
                                     CIXCommon* pChild);
    void FreeItemIXCommonValue(CIXCommon* pChild);

    // Summary columns of an answer or record set.
    // The message, cut between two characters to fit wSize (at most 65531
    // bytes kept); NULL without summary.
    char* GetErrmsg(char* pszBuffer, WORD wSize);
    int GetTotalReturn();
    char* GetCookies(char* pszBuffer, WORD wSize);
    char* GetNextPageID(char* pszBuffer, WORD wSize);  // with its leading "P"

    // Stores the answer's cookie pairs in the cache instance and the
    // cookie-field buffer; bIgnoreDuplicates skips a pair already buffered.
    bool SaveCookiesFields() { return SaveCookiesFields(false); }
    bool SaveCookiesFields(bool bIgnoreDuplicates);

    // --- Whole texts ------------------------------------------------------

    // The bytes a caller's merge buffer holding dwLength bytes (its NUL
    // included) needs for MergeTo; that size always suffices.
    DWORD GetMergeLength(DWORD dwLength) const { return m_dwLength + dwLength + 3; }
    // Appends this data set's rows and attachment to the IX text the caller
    // accumulates (paged answers): the caller's first line is replaced by
    // this data set's, its rows stay and this data set's rows follow; the
    // attachments join into one trailer, the caller's bytes first.
    // *pdwLength counts the terminating NUL (below 2, or CR LF NUL: empty).
    // False, with buffer and length untouched, for a text without line end
    // or with a broken trailer, or a result longer than dwCapacity.
    bool MergeTo(char* pBuffer, DWORD dwCapacity, DWORD* pdwLength) const;
    // Splits the text in place into a table of value pointers, rows by
    // columns; the text is no valid IX text afterwards. The table is kept
    // until the data set is reset or opened again.
    bool ConvertMatrix();
    DWORD GetMatrixRowCount() const { return m_dwMatrixRows; }
    DWORD GetMatrixColCount() const { return m_dwMatrixCols; }
    // The value of a column of a data row (from 0), NULL when missing.
    const char* GetMatrixValue(DWORD dwRow, DWORD dwColumn) const;
    // Stores the current row's values of the fields marked for caching in
    // the cache instance and the cookie-field buffer; bIgnoreDuplicates
    // skips a field already buffered.
    bool SaveCacheFields() { return SaveCacheFields(false); }
    bool SaveCacheFields(bool bIgnoreDuplicates);

    // --- Forms ---------------------------------------------------------------
    // Loaders replace the whole content and end, on success, with a closed
    // request or answer in the read mode (LoadFromMIX with copy: the write
    // mode); bRequest picks the request form or the answer form. Writers
    // read every value whole: a value the value pipeline or the form cannot
    // carry whole (too long, or a zero byte where the form holds texts)
    // fails the writer instead of being cut. Buffer writers take the
    // capacity in *pdwSize and give back the text length.

    // The fields whose values requests carry protected.
    static bool IsProtectedField(short nFieldID);

    // JSONMIX: a JSON array of row objects (request) or of header, keys,
    // field descriptions and value arrays (answer). The buffer overload
    // terminates the text.
    bool LoadFromJSONMIX(bool bRequest, const char* pszName, const char* pText, DWORD dwLength);
    bool SaveToJSONMIX(bool bRequest, const char* pszName, char* pBuffer, DWORD* pdwSize);
    bool SaveToJSONMIX(bool bRequest, const char* pszName, TClibStr& strOut);
    // Fields from JSON arrays of eight field-description items (ID, Key,
    // Name, DataType, DispFlag, ExpType, ShowFlag, CacheFlag), the keys
    // taken from hKeys where an array gives none. Turns on FIELDINFOS.
    bool AddFieldInfosFromJson(JsonNode* hInfos, JsonNode* hKeys);
    // Fields from the texts of an array's elements, or from the member
    // names of an object.
    bool AddFieldKeysFromJson(JsonNode* hKeys);

    // XMLMIX: the same content as XML attributes (GBK text).
    bool LoadFromXMLMIX(bool bRequest, const char* pszName, const char* pText, DWORD dwLength);
    bool SaveToXMLMIX(bool bRequest, const char* pszName, char* pBuffer, DWORD* pdwSize);

    // MOBIX: lines of "F<id>=<value>" items joined by '&' (request; values
    // percent-encoded), or a status line, a field-description line and the
    // row text (answer). The loader refuses a zero byte inside the text;
    // the writer terminates the text.
    bool LoadFromMOBIX(bool bRequest, const char* pszName, const char* pText, DWORD dwLength);
    bool SaveToMIX(bool bRequest, const char* pszName, char* pBuffer, DWORD* pdwSize);

    // MIX: the data set's own IX text. Without copy the data set reads the
    // caller's text in place (kept alive and unchanged by the caller); with
    // copy it builds a request of its own, the protected fields set
    // protected. The buffer writer copies the text without terminator.
    bool LoadFromMIX(bool bCopy, const char* pszName, char* pText, DWORD dwLength);
    bool SaveToMIX(char* pBuffer, DWORD* pdwSize) const;

    // IX form: the dictionary-defined text of structure wStructNo, turned
    // into a self-describing request or answer and back. The writer copies
    // the text without terminator; this data set is only read.
    bool LoadFromIX(bool bRequest, const CIXDict* pDict, WORD wStructNo, char* pText,
                    DWORD dwLength);
    bool SaveToIX(bool bRequest, const CIXDict* pDict, WORD wStructNo, char* pBuffer,
                  DWORD* pdwSize);

    // --- The value pipeline with this data set's style and dictionary ----

    bool IXTryEncode(const void* pValue, WORD wLength, bool bEncipher, bool bBase64, bool bConvert,
                     char* pszOut, int nCapacity, int* pnWritten, int* pnNeeded,
                     DWORD* pdwFatal) const;
    // IXTryEncode that keeps a failure as the fatal error.
    bool IXEncode(const void* pValue, WORD wLength, bool bEncipher, bool bBase64, bool bConvert,
                  char* pszOut, int nCapacity, int* pnWritten);
    bool IXDecode(const char* pEncoded, int nLength, bool bDecipher, bool bBase64, bool bConvert,
                  void* pOut, WORD wCapacity, WORD* pwWritten) const;
    int ConvertChineseCodePage(char* pszText, int nLength, int nCapacity, int nDirection) const;

private:
    // Every member back to the constructed state, freeing what is owned.
    void ClearState();
    bool OpenAs(const char* pszOp, const char* pszStructName, char* pBuffer, DWORD dwLength,
                DWORD dwCapacity, DWORD dwMode, DWORD dwPkgOpt);
    void InheritFrom(const CIXCommon& parent);
    bool ReadFieldLine();
    bool LoadStructFromDict(bool bUseMap, const char* pszNoDict, const char* pszGetStruct,
                            const char* pszReverse, const char* pszInfos);
    WORD StructNumber() const;

    // Mode tests: writers need bits 1-3 of the mode, readers none of them.
    bool IsWriteMode() const { return (m_dwStyle & IXSTYLE_WRITEMODES) != 0; }
    bool IsReadMode() const { return (m_dwStyle & IXSTYLE_MODEMASK) == IXSTYLE_READ; }
    bool IsHeaded() const { return (m_dwPkgOpt & IXPKGOPT_HEADEDFORMS) != 0; }
    DWORD Kind() const { return m_dwPkgOpt & IXPKGOPT_TYPEMASK; }
    bool HasSummary() const { return IXHasSummary(m_dwPkgOpt); }
    IXLineEnd LineEnd() const { return IXGetLineEnd(m_dwPkgOpt); }
    IXCodecOptions CodecOptions() const;
    // IXDecodesAsStored(CodecOptions(), bConvert), without the options when
    // the answer is plain: no hex values, no dictionary to convert by.
    bool PassesAsStored(bool bConvert) const {
        if (m_dwStyle & IXSTYLE_HEXVALUES) return false;
        return !bConvert || m_pDict == nullptr || IXDecodesAsStored(CodecOptions(), bConvert);
    }
    // The trailer's size (count + 6) while closed, 0 when the text has none.
    DWORD TrailerSize() const;
    // The text end that searches may reach.
    int SearchEnd() const { return static_cast<int>(GetTextLength()); }
    // Offset after line n from the start, -1 when a line end is missing.
    int LineStart(DWORD dwLine) const;
    DWORD SummaryOffset() const;

    // Failures: the trace, and the code they leave.
    void Trace(const char* pszOp, const char* pszMessage) const;
    bool Refuse(const char* pszOp, const char* pszMessage, DWORD dwLastError);
    bool Fatal(const char* pszOp, const char* pszMessage, DWORD dwFatal);
    // The checks every writer starts with.
    bool CheckWrite(const char* pszOp);
    bool CheckWriteKind(const char* pszOp, bool bRequest);

    int KeyLength(const char* pszKey) const;
    bool StoreKey(WORD wPos, const char* pszKey);
    WORD AppendField(WORD wFieldID);
    bool AddRowField(const char* pszOp, WORD wFieldID, const char* pszKey, WORD* pwPos);
    bool EnsureRowStarted(const char* pszOp, const char* pszFailure);

    // A field named by ID or by key: all that the by-ID and by-key setters
    // differ in. Each pair of public setters funnels into one helper below.
    struct FieldName {
        WORD wFieldID;
        const char* pszKey;
        bool bByKey;
    };
    static FieldName ByID(WORD wFieldID) { return {wFieldID, nullptr, false}; }
    static FieldName ByKey(const char* pszKey) { return {0, pszKey, true}; }
    // ID 0 or no key: refused by the raw setter.
    static bool IsUnnamed(const FieldName& field) {
        return field.bByKey ? field.pszKey == nullptr : field.wFieldID == 0;
    }
    bool SetRaw(const FieldName& field, const void* pData, WORD wLength, bool bEncipher,
                bool bBase64, bool bConvert);
    // ByID(0) appends.
    bool SetTextValue(const char* pszOp, const FieldName& field, const char* pszValue,
                      bool bProtect, const char* pszFailure);
    bool SetValue(const FieldName& field, const char* pszValue, bool bProtect);
    bool SetValue4X(const FieldName& field, const char* pszValue, bool bAs4X);
    // A flag (DWORD) or a long (int) as decimal text.
    bool SetNumberValue(const FieldName& field, bool bFlag, long long nValue);
    bool SetBinaryValue(const FieldName& field, const void* pData, WORD wLength, bool bEncipher,
                        bool bBase64);
    bool SetNestedValue(const FieldName& field, const CIXCommon* pNested);
    bool NestedTooLong(const char* pszOp, const CIXCommon* pNested);
    int NestedFieldIDs(BYTE* pOut) const;
    bool CloseRequest(const char* pszOp);
    bool InsertSummary(const char* pszOp, const char* pszLine, int nLength);
    bool WriteErrorAnswer(DWORD dwCode);
    bool AppendTrailer(const char* pszOp, const void* pData, DWORD dwLength);
    bool CookieRecordsValid(const char* pszOp, const char* pszMessage) const;

    // bZero: the whole buffer is zeroed first, as the byte getters promise.
    bool CheckRead(const char* pszOp, WORD wSize, void* pBuffer, bool bZero);
    // The byte getter; the text getters, which write a terminator, skip the
    // zeroing.
    bool ReadBytes(WORD wPos, WORD wSize, void* pBuffer, WORD* pwLength, bool bDecipher,
                   bool bBase64, DWORD dwLineOffset, bool bConvert, bool bZero);
    char* ReadText(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect, DWORD dwLineOffset,
                   bool bConvert, bool bFromUtf8);
    char* ReadUtf8Text(WORD wPos, char* pszBuffer, WORD wSize, DWORD dwLineOffset, bool bConvert);
    // The fast paths of the usual plain value, written and read; false when
    // the general path must decide.
    bool AppendPlainValue(const char* pszValue);
    bool ReadPlainText(WORD wPos, char* pszBuffer, WORD wSize, DWORD dwLineOffset,
                       bool bConvert) const;
    char* Read4X(WORD wPos, char* pszBuffer, WORD wSize, bool bAs4X);
    bool ReadNumber(WORD wPos, DWORD dwLineOffset, int* pnValue);
    bool ReadSummaryColumn(WORD wColumn, char* pszBuffer, WORD wSize, bool bConvert) const;
    // The trace texts of a cookie-field record that cannot be appended: a
    // remainder too short for a record, a list that does not end at the used
    // length or has no room left, a field already buffered.
    struct CookieTexts {
        const char* pszShort;
        const char* pszBroken;
        const char* pszDuplicate;
    };
    bool AppendCookieRecord(const char* pszOp, const CookieTexts& texts, WORD wFieldID,
                            const void* pValue, WORD wLength, bool bIgnoreDuplicates);
    // The checks SaveCacheFields and SaveCookiesFields start with.
    bool CheckCacheSave(const char* pszOp) const;

    // Whole values for the forms, decoded as the text getters decode them
    // but in any mode and never cut. A missing value is the empty text;
    // false for a value that cannot be decoded or is longer than the value
    // pipeline carries (traced under pszOp).
    bool ReadWholeValue(const char* pszOp, WORD wPos, bool bProtect, CIXText* pOut) const;
    bool ReadWholeSummary(const char* pszOp, WORD wColumn, CIXText* pOut) const;
    // The message, the cookies and the next page (as stored) of an answer;
    // each pointer may be NULL.
    bool ReadSummaryTexts(const char* pszOp, CIXText* pMessage, CIXText* pCookies,
                          CIXText* pNextPage) const;
    bool DecodeWhole(const char* pszOp, DWORD dwStart, DWORD dwEnd, bool bProtect, bool bConvert,
                     bool bFromUtf8, CIXText* pOut) const;
    // The read mode of a loaded text, on its first data row.
    void EnterReadMode();
    // The field key as the JSONMIX and XMLMIX writers give it: the key, or
    // the decimal ID for a field without one.
    void FormKey(WORD wPos, CIXText* pOut) const;
    // The whole JSONMIX tree (one reference for the caller), NULL on failure.
    JsonNode* BuildJsonMix(const char* pszOp, bool bRequest, const char* pszName);
    // Copies the rows of a data set read from an IX text into this new
    // request or answer (LoadFromMIX and LoadFromIX).
    bool CopyRowsFrom(const char* pszOp, CIXCommon& source, bool bRequest);
    // Closes such a copy as the source is closed: its attachment, and for an
    // answer its summary (the next page without its first character with
    // bDropAnyMark, else without a "P" marker).
    bool CloseCopyOf(const char* pszOp, CIXCommon& source, bool bRequest, bool bDropAnyMark);

    // The caller's surroundings, not owned.
    const CIXDict* m_pDict = nullptr;
    CWtCache* m_pCache = nullptr;
    BYTE* m_pCookiesBuf = nullptr;
    DWORD m_dwCookiesCapacity = 0;
    DWORD m_dwCookiesUsed = 0;
    BYTE m_cOption = 0;  // kept for the caller; nothing reads it

    DWORD m_dwStyle = 0;
    DWORD m_dwPkgOpt = 0;
    char m_szStructName[kIXStructNameSize] = "0";

    // The text: NUL-terminated after its length while written; a received
    // text is read only within its length.
    char* m_pBuffer = nullptr;  // owned only while m_bOwnBuffer
    DWORD m_dwLength = 0;       // attachment trailer included
    DWORD m_dwCapacity = 0;
    bool m_bClosed = false;  // a trailer is recognised only while set
    bool m_bInitialized = false;
    bool m_bRowStarted = false;
    bool m_bOwnBuffer = false;
    bool m_bHoldsSecret = false;

    // Fields: positions are the structure order, columns the order of the
    // values in every row. The reverse index and the column indexes are
    // inverse over the field count.
    WORD m_wFieldNum = 0;
    IXFieldRef m_aFieldRefs[kIXMaxStructFields] = {};
    WORD m_awKeys[kIXMaxStructFields] = {};  // offsets into the key pool, kIXNoField: none
    char m_szKeyPool[kIXKeyPoolSize] = {};
    DWORD m_dwKeyPoolUsed = 0;
    WORD m_awFieldIdxs[kIXMaxStructFields] = {};    // column of each position
    WORD m_awReverseIdxs[kIXMaxStructFields] = {};  // position of each column
    DWORD m_dwFieldInfoGrowBy = 32;
    TIXTable<IXFieldInfo> m_aFieldInfos;  // one per position when known

    DWORD m_dwCurLine = 0;

    // The value table of a matrix conversion, owned.
    char** m_ppszMatrix = nullptr;
    DWORD m_dwMatrixRows = 0;
    DWORD m_dwMatrixCols = 0;

    DWORD m_dwFatalError = 0;
    DWORD m_dwLastError = 0;

    // Field ID to position, for structures too large for a plain walk:
    // open addressing over twice the most fields, each slot the position
    // plus one (0: empty), the first position of an ID kept. Built when
    // first asked after the fields changed; AppendField extends it.
    static constexpr int kIDSlots = 2 * kIXMaxStructFields;
    static constexpr WORD kIDIndexMinFields = 16;
    void FieldsChanged() { m_bIDIndexValid = false; }
    void BuildIDIndex() const;
    void IndexField(WORD wPos) const;
    mutable bool m_bIDIndexValid = false;
    mutable WORD m_awIDSlots[kIDSlots] = {};

    // The separators of a row, so that the getters of one row walk it once
    // and the setters of the row being written find their column without
    // walking it. Anything that changes the text calls ForgetRow, but for a
    // value replaced within the cached row, which moves the separators
    // behind it.
    static constexpr int kRowCacheSeps = kIXMaxStructFields + 1;
    void ForgetRow() const { m_dwRowCacheLine = kIXNoOffset; }
    void CacheRow(DWORD dwOffset, int nEnd) const;
    bool CachedFieldBounds(WORD wColumn, DWORD dwOffset, DWORD* pdwStart, DWORD* pdwEnd) const {
        if (wColumn >= m_nRowCacheSeps) return false;
        if (pdwStart != nullptr) {
            *pdwStart = wColumn == 0 ? dwOffset : m_adwRowCacheSeps[wColumn - 1] + 1;
        }
        if (pdwEnd != nullptr) *pdwEnd = m_adwRowCacheSeps[wColumn];
        return true;
    }
    // FieldBounds past the cached row: the row cached first, or a column
    // beyond the cache found in the text.
    bool FieldBoundsUncached(WORD wColumn, DWORD dwOffset, int nEnd, DWORD* pdwStart,
                             DWORD* pdwEnd) const;
    // Whether the cached row keeps its layout when [dwStart, dwEnd) becomes
    // dwLength bytes of pData (asked before the change), and after it the
    // separators behind dwEnd moved by the change in length.
    bool RowSurvives(DWORD dwStart, DWORD dwEnd, const void* pData, DWORD dwLength) const;
    void ShiftRow(DWORD dwEnd, long long nDelta) const;
    mutable DWORD m_dwRowCacheLength = 0;  // the text length the cache holds for
    mutable DWORD m_dwRowCacheLine = kIXNoOffset;
    mutable int m_nRowCacheSeps = 0;
    mutable DWORD m_adwRowCacheSeps[kRowCacheSeps] = {};
};
