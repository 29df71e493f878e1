// DSWebParam: the identity of one page call whose answer is a standard
// answer call, carried with the call's request so that any number of calls
// may be outstanding and their answers may come in any order.
//
// A plain value; any thread.
#pragma once

#include <string>

#include "platform/Value.h"

class DSWebParam {
public:
    // The form id (it may carry the answer markers "_UrlEncode", "_Base64").
    std::string formId;
    // The function id or call name.
    std::string funcId;
    // The page function that receives the answer.
    std::string callBackFun;
    std::string ardName;       // kept, unused
    std::string argsAsString;  // kept, unused

    // The record as a dictionary of its five texts (for page messages).
    platform::CValue ToValue() const;
    // The record of such a dictionary (missing texts empty).
    static DSWebParam FromValue(const platform::CValue& v);
};
