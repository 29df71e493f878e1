// The client's side of the user-service data sets in the peers' tests: a
// request written as the client writes it and an answer's rows read back.
#pragma once

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "tests/peers/usersvc_peer/CloudStore.h"

namespace usersvc {

// An IX request as the client writes it (fields by key, option 0x200).
inline std::string Request(const std::string& name, const usersvc::Fields& fields) {
    std::vector<char> buffer(65536);
    CIXCommon ix;
    bool bOk = ix.CreateStructToNodeWrite(name.c_str(), buffer.data(),
                                          static_cast<DWORD>(buffer.size())) &&
               ix.ModifyPkgOpt(0x200, 0) && ix.InitBuffer();
    for (const auto& [key, value] : fields)
        bOk = bOk && ix.SetItemValue(key.c_str(), value.c_str());
    bOk = bOk && ix.AddEOL() && ix.SetEOR();
    return bOk ? std::string(buffer.data(), ix.GetDataLength()) + '\0' : std::string();
}

struct Rows {
    int nReturn = -99999;
    std::vector<usersvc::Fields> rows;
};

inline Rows ReadAnswer(const std::string& name, const std::string& answer,
                       const std::vector<std::string>& keys) {
    Rows out;
    std::vector<char> text(answer.begin(), answer.end());
    text.push_back('\0');
    CIXCommon ix;
    const bool bMix = answer.rfind("[[", 0) == 0;
    if (bMix ? !ix.LoadFromJSONMIX(false, name.c_str(), text.data(),
                                   static_cast<DWORD>(answer.size()))
             : !ix.CreateStructToNodeRead(name.c_str(), text.data(),
                                          static_cast<DWORD>(answer.size())))
        return out;
    out.nReturn = ix.GetReturnNo();
    for (DWORD n = 1; ix.MoveToLine(n) && n <= ix.GetRowCount(); ++n) {
        usersvc::Fields row;
        for (const std::string& key : keys) {
            std::vector<char> value(65536);
            ix.GetItemValueFromKey(key.c_str(), value.data(), static_cast<WORD>(value.size() - 1));
            row.emplace_back(key, value.data());
        }
        out.rows.push_back(row);
    }
    return out;
}

inline std::string Get(const usersvc::Fields& row, const std::string& key) {
    for (const auto& [k, v] : row) {
        if (k == key) return v;
    }
    return "(none)";
}

}  // namespace usersvc
