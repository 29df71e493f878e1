// A "FastHQ.Subscribe" request as a subscriber writes it (fields by key, no
// dictionary, the package option 0x200, one row per security), for the
// tests that send one to quote_peer. Written with the data library, never
// with the core's code.
#pragma once

#include <string>
#include <vector>

#include "data/ix/IXCommon.h"

namespace quotepeer {

struct SubscribeRow {
    std::string code;
    int nMarket = 0;
    int nOperType = 1;  // 1 subscribe, 0 cancel
    int nPushType = 1;
    int nLX = 2;
};

// The data set's text (without a NUL); empty when it could not be written.
inline std::string SubscribeRequest(const std::vector<SubscribeRow>& rows) {
    std::vector<char> buffer(1024 + 128 * rows.size());
    CIXCommon ix;
    bool bOk = ix.CreateStructToNodeWrite("FastHQ.Subscribe", buffer.data(),
                                          static_cast<DWORD>(buffer.size())) &&
               ix.ModifyPkgOpt(0x200, 0) && ix.InitBuffer();
    for (const SubscribeRow& r : rows) {
        bOk = bOk && ix.SetItemValue("CODE", r.code.c_str()) &&
              ix.SetItemValue("SC", std::to_string(r.nMarket).c_str()) &&
              ix.SetItemLongValue("LX", r.nLX) && ix.SetItemLongValue("PkgType", 0) &&
              ix.SetItemLongValue("OperType", r.nOperType) &&
              ix.SetItemLongValue("PushType", r.nPushType) && ix.AddEOL();
    }
    bOk = bOk && ix.SetEOR();
    return bOk ? std::string(buffer.data(), ix.GetDataLength()) : std::string();
}

// The return number of an answer of the structure; kNoReturn when the
// answer is no data set.
constexpr int kNoReturn = -99999;
inline int AnswerReturnNo(const std::string& answer) {
    std::vector<char> text(answer.begin(), answer.end());
    text.push_back('\0');
    CIXCommon ix;
    if (!ix.CreateStructToNodeRead("FastHQ.Subscribe", text.data(),
                                   static_cast<DWORD>(answer.size()))) {
        return kNoReturn;
    }
    return ix.GetReturnNo();
}

}  // namespace quotepeer
