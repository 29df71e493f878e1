// Arbitrary mobile-protocol answers through AnsToJson, and arbitrary JSON
// requests through JsonToReq with every buffer size up to the record's.
// Input: the first byte picks the function; the rest is the answer body and
// also the request text.
#include <cstdint>
#include <string>
#include <vector>

#include "SessionManager/ProtocolTrans.h"
#include "SessionManager/XLog.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"

using namespace qim::mobile;

namespace {

const uint16_t kTransFunctions[] = {4611, 4612, 4630, 4631, 4632, 4650};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    const uint16_t nFunc =
        kTransFunctions[pData[0] % (sizeof kTransFunctions / sizeof kTransFunctions[0])];
    std::vector<BYTE> body(pData + 1, pData + nSize);
    CProtocolTrans trans;
    CJsonRef hAns(JsonCreateChild(nullptr, "", JT_OBJECT));
    trans.AnsToJson(nFunc, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()),
                    hAns);
    TClibStr strText;
    JsonToText(hAns, TRUE, strText);
    hAns.Reset();

    std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    CJsonRef hReq(JsonParseText(text.c_str(), 936, 936));
    for (int nBuf : {0, 13, 48, 73, 103, 113, 114}) {
        std::vector<BYTE> buf(nBuf + 1, 0xA5);
        int nLen = trans.JsonToReq(hReq, nFunc, nBuf > 0 ? buf.data() : nullptr, nBuf);
        if (nLen > nBuf || buf[nBuf] != 0xA5) __builtin_trap();  // never past the buffer
    }
    return 0;
}
