// CTcResultSet: the answer of one trading call. Answer pages are merged one
// after the other into one IX text that an embedded data set reads, beside
// the answer's summary (return number, message, total rows, next-page
// identifier). It also keeps what the call was (step, function type and ID,
// a copy of the parameters), so that the next page is asked for with
// exactly the same call, and a row cursor over all pages received.
//
// The embedded data set reads the content in place and uses the dictionary
// of the last answer page appended (not owned: the job keeps that
// dictionary referenced while it holds the result set). No lock: one thread
// at a time.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXCommon.h"
#include "net/trading/TcParameterSet.h"

constexpr BYTE kTcNoFuncType = 255;
constexpr int kTcSummaryTextSize = 260;
// Small: every job owns a result set, most answers are small, and the
// buffer doubles as pages arrive.
constexpr DWORD kTcContentInitialSize = 4096;
constexpr DWORD kTcContentGrowStep = 4096;

class CTcResultSet {
public:
    CTcResultSet();
    virtual ~CTcResultSet();
    CTcResultSet(const CTcResultSet&) = delete;
    CTcResultSet& operator=(const CTcResultSet&) = delete;

    // Starts a call: its step, function type and ID and a copy of the
    // parameters (NULL: none); the summary, the rows and the cursor start
    // afresh. The no-paging flag stays.
    void Reset(DWORD dwStep, BYTE cFuncType, WORD wFuncID, const CTcParameterSet* pParams);
    // Keeps an answer that is no data set as the content (length 0: none).
    void SetRawAnswer(DWORD dwStep, WORD wFuncID, int nReturnNo, const void* pData, DWORD dwLength);
    // Merges one answer page behind the content and reopens the data set on
    // the whole; with bSummary the page's summary replaces the stored one.
    // *pnRows (may be NULL) gets the page's rows. True when the return
    // number is not negative; false, with nothing merged, for a missing
    // answer or content that cannot grow or take the page.
    bool AppendAnswer(CIXCommon* pAnswer, bool bSummary, int* pnRows);
    // Appends another set's answer without its summary when that set
    // exists and its return number is not negative.
    bool MergeResult(CTcResultSet* pOther);

    int GetReturnNo() const { return m_nReturnNo; }
    // The message cut to nCapacity-1 bytes between two characters; nothing
    // for NULL or 0.
    void GetErrmsg(char* pszBuffer, int nCapacity) const;
    CIXCommon* GetIX() { return &m_IX; }
    const char* GetContent(DWORD* pdwLength) const {
        if (pdwLength != nullptr) *pdwLength = m_dwUsedLength;
        return m_pszContent;
    }
    DWORD GetStep() const { return m_dwStep; }
    BYTE GetFuncType() const { return m_cFuncType; }
    WORD GetFuncID() const { return m_wFuncID; }
    const CTcParameterSet* GetParams() const { return &m_Params; }
    int GetTotal() const { return m_nTotal; }

    void SetNoPaging(bool bNoPaging) { m_bNoPaging = bNoPaging ? 1 : 0; }
    bool IsNoPaging() const { return m_bNoPaging != 0; }
    // Whether the answer says more rows are to be had: a "P" identifier
    // with anything behind the "P", else fewer rows so far than the total.
    bool HasMorePages() const;
    // The position the next page request carries: "0" without paging, "P"
    // before any row, a "P" identifier as it came, else the rows so far.
    void GetNextPosition(char* pszBuffer, int nCapacity) const;
    // Rows so far without paging, else the larger of rows and total: the
    // stated total may run ahead of the rows there (pages still to come, or
    // a centre's wrong figure), which the cursor never walks.
    int GetRowCount() const;

    // Field descriptions of the answer.
    WORD GetFieldNum() const { return m_IX.GetFieldNum(); }
    const IXFieldInfo* GetFieldInfoAt(WORD wPos) const { return m_IX.GetFieldInfoAt(wPos); }
    // True with the description's values, or false with the defaults 0, 10,
    // 2, 0, 1 and "". The name buffer takes at least the caption's 21 bytes.
    bool GetFieldInfo(WORD wPos, WORD* pwFieldID, BYTE* pcDataType, BYTE* pcDisplay,
                      WORD* pwExpType, BYTE* pcShowFlag, char* pszName, int nNameSize) const;

    // --- Cursor: -1 before the first row, on the rows received -----------
    bool MoveToHead() {
        m_nCursor = -1;
        return true;
    }
    // False on the last row received.
    bool MoveNext();
    // Steps from the head to row n; false (cursor on the last row reached)
    // when row n was not received. A negative n is the head.
    bool MoveTo(int nRow);
    int GetCursor() const { return m_nCursor; }

    // --- Values of the current row: 0, false or NULL off the rows ----------
    bool HasItem(WORD wFieldID);
    // bProtect: the value is Base64 and enciphered, and comes back in clear.
    char* GetItemValue(WORD wFieldID, char* pszBuffer, WORD wSize, bool bProtect = false);
    char* GetItemValueByExtIndex(WORD wPos, char* pszBuffer, WORD wSize, bool bProtect = false);
    // The capacity in *pwLength, the bytes read back in it.
    bool GetItemRawBinaryValueByExtIndex(WORD wPos, void* pBuffer, WORD* pwLength, bool bDecipher,
                                         bool bBase64);
    bool GetItemRawBinaryValueFromID(WORD wFieldID, void* pBuffer, WORD* pwLength, bool bDecipher,
                                     bool bBase64);
    const BYTE* GetAttachData() const { return m_IX.GetAttachPtr(); }
    DWORD GetAttachLength() const { return m_IX.GetAttachSize(); }

    signed char GetItemChar(WORD wFieldID) {
        return static_cast<signed char>(ItemNumber(wFieldID));
    }
    BYTE GetItemByte(WORD wFieldID) { return static_cast<BYTE>(ItemNumber(wFieldID)); }
    short GetItemShort(WORD wFieldID) { return static_cast<short>(ItemNumber(wFieldID)); }
    WORD GetItemWord(WORD wFieldID) { return static_cast<WORD>(ItemNumber(wFieldID)); }
    WORD GetItemUShort(WORD wFieldID) { return GetItemWord(wFieldID); }
    int GetItemInt(WORD wFieldID) { return static_cast<int>(ItemNumber(wFieldID)); }
    LONG GetItemLong(WORD wFieldID) { return static_cast<LONG>(GetItemInt(wFieldID)); }
    DWORD GetItemDword(WORD wFieldID) { return static_cast<DWORD>(ItemNumber(wFieldID)); }
    float GetItemFloat(WORD wFieldID) { return static_cast<float>(GetItemDouble(wFieldID)); }
    double GetItemDouble(WORD wFieldID);
    // False when the row or the field is missing.
    bool GetItemBool(WORD wFieldID, BYTE* pValue);

private:
    bool OnRow() const { return m_nCursor >= 0 && m_nCursor < m_nRows; }
    // The field's text of the current row in a 260-byte buffer; false when
    // off the rows or missing.
    bool ItemText(WORD wFieldID, char* pszText);
    // The decimal parse of the field's text, 0 when missing.
    long long ItemNumber(WORD wFieldID);
    // Replaces the content by an empty buffer of the size holding the text.
    bool ReplaceContent(DWORD dwSize, const char* pText, DWORD dwLength);

    DWORD m_dwStep;
    BYTE m_cFuncType;
    WORD m_wFuncID;
    CTcParameterSet m_Params;
    CIXCommon m_IX;  // reads m_pszContent in place
    int m_nReturnNo;
    char m_szErrmsg[kTcSummaryTextSize];
    int m_nTotal;  // never negative
    BYTE m_bNoPaging;
    char m_szNextPageID[kTcSummaryTextSize];
    char* m_pszContent;     // owned
    DWORD m_dwAllocLength;  // its size
    DWORD m_dwUsedLength;   // the merged text with its NUL
    int m_nRows;            // rows of all pages appended
    int m_nCursor;
};
