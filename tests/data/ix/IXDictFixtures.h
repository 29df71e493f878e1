// Small builders for dictionary tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "data/ix/IXDict.h"

inline IXFieldInfo MakeField(WORD wOwner, WORD wFieldID, const char* pszCaption = "",
                             BYTE cType = QIM_DT_STRING, WORD wWidth = 8) {
    IXFieldInfo info{};
    info.m_wFieldID = wFieldID;
    info.m_cDataType = cType;
    info.m_cDisplay = QIM_DISP_RIGHT;
    info.m_wWidth = wWidth;
    std::strncpy(info.m_szCaption, pszCaption, kIXCaptionSize - 1);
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
