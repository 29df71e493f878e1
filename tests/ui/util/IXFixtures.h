// Answers for the interface's IX tests, written by the real data set: fields
// with keys and descriptions, rows, and the summary line.
#pragma once

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXFormat.h"

struct AnswerField {
    WORD wFieldID;
    const char* pszKey;      // nullptr: no key
    const char* pszCaption;  // GBK bytes
};

struct AnswerSpec {
    std::vector<AnswerField> fields;
    std::vector<std::vector<std::string>> rows;  // stored bytes
    int nReturn = 0;
    std::string message;  // GBK bytes
    int nTotal = -1;      // -1: the number of rows
};

// The answer's IX text, or "" when the data set refused it.
inline std::string WriteAnswer(const AnswerSpec& spec) {
    std::vector<char> buffer(1 << 20);
    CIXCommon ix;
    DWORD dwPkgOpt = 0x922 | IXPKGOPT_FIELDKEYS | IXPKGOPT_FIELDINFOS;
    if (!ix.CreateStruct(0, buffer.data(), 0, static_cast<DWORD>(buffer.size()), IXSTYLE_WRITE,
                         dwPkgOpt)) {
        return std::string();
    }
    for (const AnswerField& field : spec.fields) {
        IXFieldInfo info{};
        info.m_wFieldID = field.wFieldID;
        info.m_cDataType = 1;
        info.m_cDisplay = 2;
        info.m_wWidth = 12;
        info.m_cHidden = 0;
        info.m_cCache = 0;
        info.m_wStructID = 0;
        IXSetCaption(info, field.pszCaption);
        if (!ix.AddField(&info, field.pszKey, 0)) return std::string();
    }
    for (const auto& row : spec.rows) {
        for (const std::string& value : row) {
            if (!ix.AddItemValue(value.c_str())) return std::string();
        }
        if (!ix.AddEOL()) return std::string();
    }
    int nTotal = spec.nTotal >= 0 ? spec.nTotal : static_cast<int>(spec.rows.size());
    if (!ix.SetReturn(spec.nReturn, spec.message.c_str(), nTotal)) return std::string();
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}
