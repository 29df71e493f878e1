// CTcParameterSet: the typed request parameters of one trading call, packed
// into a fixed area of 4096 bytes. Items follow one another without gaps:
//
//   u16 head   bits 0-7 the type, bit 8 a flag, bits 9-15 extra bits
//   u16 ID     the field ID of the IX dictionary (0 for the raw items)
//   u16 length the data bytes
//   data
//
// and the list ends with a zero head (6 bytes). Types: 1 byte, 2 and 4
// signed 32-bit, 3 unsigned 32-bit, 5 text with its NUL (flag: protected),
// 6 bytes (flag: encipher, extra bit 0: Base64), 7 raw data (the request's
// attachment), 8 raw body (a simple call's whole body). An ID has at most
// one item, whatever its type, so the two raw kinds replace each other.
//
// The set never grows: a change that does not fit sets the overflow flag,
// and every later writer fails until the set is copied from a clean one (or
// from none); Clear keeps the flag. No lock: one thread at a time.
#pragma once

#include "base/sys/Types.h"

class CIXCommon;

enum : BYTE {
    TCPARAM_END = 0,  // as a SetItem type: remove the ID's item
    TCPARAM_BYTE = 1,
    TCPARAM_INT = 2,
    TCPARAM_DWORD = 3,
    TCPARAM_LONG = 4,
    TCPARAM_STRING = 5,
    TCPARAM_BINARY = 6,
    TCPARAM_RAWDATA = 7,
    TCPARAM_RAWBODY = 8,
};

constexpr DWORD kTcParamAreaSize = 4096;
constexpr DWORD kTcParamHeadSize = 6;
// The widest value SetFloat allows after the decimal point.
constexpr int kTcParamMaxDecimals = 15;

class CTcParameterSet {
public:
    CTcParameterSet();
    // A set that ever held a protected item (a password) is wiped: jobs
    // come from pools, and their memory is reused as it was left.
    virtual ~CTcParameterSet();
    CTcParameterSet(const CTcParameterSet&) = delete;
    CTcParameterSet& operator=(const CTcParameterSet&) = delete;

    // --- Writers: true when the change was made ---------------------------

    // Replaces the ID's item in place (it keeps its position), appends a new
    // one, or with type TCPARAM_END removes it (removing an absent ID
    // succeeds and changes nothing). The data may lie inside this set.
    BOOL SetItem(BYTE cType, BYTE cFlag, BYTE cExtra, WORD wID, const void* pData, WORD wLength);
    BOOL SetByte(WORD wID, BYTE value);
    BOOL SetDword(WORD wID, DWORD value);
    BOOL SetLong(WORD wID, LONG value);
    // The text and its NUL (NULL stores ""); bProtect sends it enciphered.
    BOOL SetString(WORD wID, const char* pszText, BOOL bProtect);
    // The value in fixed-point notation with nDecimals decimals, kept within
    // 0 to kTcParamMaxDecimals, stored as an unprotected text.
    BOOL SetFloat(WORD wID, int nDecimals, float value);
    // The double's shortest decimal text rounded half away from zero at
    // nDecimals (kept within 0 to kTcParamMaxDecimals): amounts keep every
    // digit a double holds (16777217 stays 16777217; 0.615 at 2 is "0.62").
    BOOL SetFloat(WORD wID, int nDecimals, double value);
    BOOL SetBinary(WORD wID, const void* pData, WORD wLength, BOOL bEncipher, BYTE cExtra);
    BOOL SetRawData(const void* pData, WORD wLength);
    BOOL SetRawBody(const void* pData, WORD wLength);
    void RemoveItem(WORD wID) { SetItem(TCPARAM_END, 0, 0, wID, nullptr, 0); }

    // Zero-fills the area; the overflow flag stays as it was.
    void Clear();
    // Copies flag, area and used length; NULL clears the set and its flag.
    void CopyFrom(const CTcParameterSet* pOther);
    BOOL IsOverflow() const { return m_bOverflow != 0; }
    // The bytes of all items plus the end mark: 6 for an empty set.
    DWORD GetUsedLength() const { return m_dwUsedLength; }

    // Writes the items of types 1 to 6, in area order, as fields of the
    // current row of a request; false when the data set refused one (the
    // others are still written).
    bool ExportToIX(CIXCommon* pIX) const;

    // --- Readers ----------------------------------------------------------

    // The first raw-data item; NULL and 0 when there is none.
    const BYTE* GetRawData() const;
    WORD GetRawDataLength() const;
    // Copies the raw body; false for a NULL buffer, a capacity of 0 or one
    // smaller than the body. No body: true with length 0.
    BOOL GetRawBody(void* pBuffer, DWORD dwCapacity, DWORD* pdwLength) const;

    // The value as text (type 1 and 2-4 as "%d", type 5 cut to nCapacity-1
    // bytes, other types ""), returning the buffer. Without an item the
    // default (NULL: "") is copied and returned.
    const char* GetString(WORD wID, char* pszBuffer, int nCapacity, const char* pszDefault) const;
    // The same for the item at a position (0 the first).
    const char* GetStringAt(int nIndex, char* pszBuffer, int nCapacity,
                            const char* pszDefault) const;
    BYTE GetByte(WORD wID, BYTE defValue) const;
    LONG GetLong(WORD wID, LONG defValue) const;
    double GetDouble(WORD wID, double defValue) const;
    // False without an item; else the value as GetByte gives it.
    BOOL GetChar(WORD wID, BYTE* pValue) const;

    // The item's head (NULL when absent) and in *ppData its data.
    const BYTE* FindItem(WORD wID, const BYTE** ppData) const;
    // The area when it holds an item, else NULL: the first position.
    const BYTE* GetBuffer() const { return m_abyArea[0] != 0 ? m_abyArea : nullptr; }
    // At a position (an item head): its ID, and the position moved to the
    // next item or NULL after the last. False at NULL or the end mark.
    BOOL GetNextItem(const BYTE*& pPosition, WORD* pwID) const;

private:
    // The item at the offset: its type (0 at the end mark), ID and length.
    struct Item {
        BYTE cType;
        BYTE cFlag;
        BYTE cExtra;
        WORD wID;
        WORD wLength;
        const BYTE* pData;
    };
    Item ItemAt(DWORD dwOffset) const;
    // Offset of the ID's item, or of the end mark when absent (*pbFound).
    DWORD Locate(WORD wID, bool* pbFound) const;
    bool Lookup(WORD wID, Item* pItem) const;
    // The item's text value, NUL-terminated whatever the stored bytes.
    static void ItemText(const Item& item, char* pszBuffer, int nCapacity);
    static const char* CopyDefault(const char* pszDefault, char* pszBuffer, int nCapacity);

    BYTE m_bOverflow;
    BYTE m_bProtected = 0;  // a protected text or enciphered bytes were set
    BYTE m_abyArea[kTcParamAreaSize];
    DWORD m_dwUsedLength;  // never kTcParamAreaSize or more
};
