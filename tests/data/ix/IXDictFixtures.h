// Small builders for dictionary tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "data/ix/IXDict.h"
#include "tests/support/ScratchDir.h"

// Seconds since 1970 of a local time without daylight saving.
inline LONG LocalSeconds(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    std::tm tmLocal{};
    tmLocal.tm_year = nYear - 1900;
    tmLocal.tm_mon = nMonth - 1;
    tmLocal.tm_mday = nDay;
    tmLocal.tm_hour = nHour;
    tmLocal.tm_min = nMinute;
    tmLocal.tm_sec = nSecond;
    tmLocal.tm_isdst = 0;
    return static_cast<LONG>(std::mktime(&tmLocal));
}

inline IXFieldInfo MakeField(WORD wOwner, WORD wFieldID, const char* pszCaption = "",
                             BYTE cType = QIM_DT_STRING, WORD wWidth = 8) {
    IXFieldInfo info{};
    info.m_wFieldID = wFieldID;
    info.m_cDataType = cType;
    info.m_cDisplay = QIM_DISP_RIGHT;
    info.m_wWidth = wWidth;
    IXSetCaption(info, pszCaption);
    info.m_wStructID = wOwner;
    return info;
}

// Common fields with the IDs from wFirst, captions "F<id>".
inline std::vector<IXFieldInfo> CommonFields(WORD wFirst, int nCount) {
    std::vector<IXFieldInfo> fields;
    for (int i = 0; i < nCount; ++i) {
        char szCaption[16];
        std::snprintf(szCaption, sizeof(szCaption), "F%d", wFirst + i);
        fields.push_back(MakeField(0, static_cast<WORD>(wFirst + i), szCaption));
    }
    return fields;
}

inline std::vector<IXFieldRef> Refs(std::initializer_list<IXFieldRef> refs) {
    return refs;
}

// The (owner, field ID) pairs of the field table in order.
inline std::vector<std::pair<int, int>> FieldKeys(const CIXDict& dict) {
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < dict.GetFieldCount(); ++i) {
        int nOwner = dict.GetFieldInfos()[i].m_wStructID;  // packed: copied, not bound
        int nFieldID = dict.GetFieldInfos()[i].m_wFieldID;
        keys.emplace_back(nOwner, nFieldID);
    }
    return keys;
}

// A little-endian byte image built piece by piece.
class ByteImage {
public:
    ByteImage& W16(unsigned v) {
        m_Bytes.push_back(static_cast<BYTE>(v));
        m_Bytes.push_back(static_cast<BYTE>(v >> 8));
        return *this;
    }
    ByteImage& W32(DWORD v) {
        W16(v & 0xFFFF);
        return W16(v >> 16);
    }
    ByteImage& Record(const IXFieldInfo& info) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&info);
        m_Bytes.insert(m_Bytes.end(), p, p + sizeof(info));
        return *this;
    }
    ByteImage& Bytes(const void* p, size_t n) {
        const BYTE* pb = static_cast<const BYTE*>(p);
        m_Bytes.insert(m_Bytes.end(), pb, pb + n);
        return *this;
    }
    const BYTE* Data() const { return m_Bytes.data(); }
    DWORD Size() const { return static_cast<DWORD>(m_Bytes.size()); }
    std::vector<BYTE>& Vector() { return m_Bytes; }

private:
    std::vector<BYTE> m_Bytes;
};

// Writes a text file in a scratch folder of its own; removed with the object.
class TempFile {
public:
    TempFile(const char* pszName, const std::string& text) : m_Path(m_Dir / pszName) {
        ScratchDir::Write(m_Path, text);
    }
    const char* Path() const { return m_Path.c_str(); }

private:
    ScratchDir m_Dir;
    std::string m_Path;
};
