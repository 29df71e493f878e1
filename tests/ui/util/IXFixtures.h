// Answers for the interface's IX tests, written by the real data set: fields
// with keys and descriptions, rows, and the summary line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXFormat.h"
#include "platform/TextConv.h"
#include "platform/Value.h"
#include "ui/util/IXCommon.h"

struct AnswerField {
    WORD wFieldID;
    const char* pszKey;      // nullptr: no key
    const char* pszCaption;  // GBK bytes
};

struct AnswerPlan {
    std::vector<AnswerField> fields;
    std::vector<std::vector<std::string>> rows;  // stored bytes
    int nReturn = 0;
    std::string message;  // GBK bytes
    int nTotal = -1;      // -1: the number of rows
};

// The answer's IX text, or "" when the data set refused it.
inline std::string WriteAnswer(const AnswerPlan& plan) {
    std::vector<char> buffer(1 << 20);
    CIXCommon ix;
    DWORD dwPkgOpt = 0x922 | IXPKGOPT_FIELDKEYS | IXPKGOPT_FIELDINFOS;
    if (!ix.CreateStruct(0, buffer.data(), 0, static_cast<DWORD>(buffer.size()), IXSTYLE_WRITE,
                         dwPkgOpt)) {
        return std::string();
    }
    for (const AnswerField& field : plan.fields) {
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
    for (const auto& row : plan.rows) {
        for (const std::string& value : row) {
            if (!ix.AddItemValue(value.c_str())) return std::string();
        }
        if (!ix.AddEOL()) return std::string();
    }
    int nTotal = plan.nTotal >= 0 ? plan.nTotal : static_cast<int>(plan.rows.size());
    if (!ix.SetReturn(plan.nReturn, plan.message.c_str(), nTotal)) return std::string();
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

// Opens an IX text in a fresh data set of the core.
struct CReopened {
    explicit CReopened(const std::string& text) : bytes(text.begin(), text.end()) {
        bytes.push_back('\0');
        bOpen = ix.CreateStructToNodeRead("0", bytes.data(), static_cast<DWORD>(text.size()));
        ix.MoveToLine(1);
    }
    std::string Key(const char* pszKey, bool bProtect = false) {
        char sz[1024] = {};
        const char* p = ix.GetItemValueFromKey(pszKey, sz, sizeof(sz), bProtect);
        return p != nullptr ? p : "<none>";
    }
    std::string ID(WORD wID, bool bProtect = false) {
        char sz[1024] = {};
        const char* p = ix.GetItemValueFromID(wID, sz, sizeof(sz), bProtect);
        return p != nullptr ? p : "<none>";
    }
    std::vector<char> bytes;
    CIXCommon ix;
    bool bOpen;
};

inline std::string WithoutNul(const std::string& text) {
    return text.substr(0, text.size() - 1);
}

// The IX text (with its terminating U+0000) of a one-row request of one
// field, written through the interface's wrapper.
inline OptText OneRowRequest(const std::string& key, const std::string& value, bool bAsGbk) {
    IXCommon request;
    if (request.WriteInit("0", 4096) != 1) return std::nullopt;
    if (bAsGbk) {
        request.SetItemValue_AsGBK(key, value, 0);
    } else {
        request.SetItemValue(key, value, 0);
    }
    request.AddEOL();
    request.SetEOR();
    return request.GetIXStr(platform::TextEncoding::kUtf8);
}

// The answer dictionary of a successful call with the plan's rows, in the
// MOBIX form the bridge hands over (UTF-8); none when the data set refused
// the plan.
inline std::optional<platform::CValue> MobixAnswer(const AnswerPlan& plan) {
    const std::string text = WriteAnswer(plan);
    if (text.empty()) return std::nullopt;
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    CIXCommon ix;
    std::vector<char> mix(1 << 20);
    DWORD dwSize = static_cast<DWORD>(mix.size());
    if (!ix.CreateStructToNodeRead("0", bytes.data(), static_cast<DWORD>(text.size())) ||
        !ix.SaveToMIX(false, nullptr, mix.data(), &dwSize))
        return std::nullopt;
    std::string utf8;
    platform::DecodeText(std::string_view(mix.data(), dwSize), platform::TextEncoding::kGb18030,
                         &utf8);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("ERR_INFO", platform::CValue::Text(""));
    answer.Set("KEY_DATA", platform::CValue::Text(utf8));
    return answer;
}
