// CProtocolTrans: the mobile-protocol translation of the quote data
// service. A JSON request object becomes the binary request record of its
// function (4611 company-information titles, 4612 company-information text,
// 4630 information titles, 4631 files, 4632 XML blocks), and the binary
// answer of that function becomes JSON members.
//
// Records are little-endian and packed; text fields hold a zero-terminated
// text cut to their width minus one. Answers come from the network: every
// read is bounded by the body length (counts are cut to the items that fit,
// texts end at their field or at the end of the body). No state: any
// thread.
#pragma once

#include <cstdint>

#include "base/sys/SysApi.h"
#include "data/json/JsonNode.h"

namespace qim::mobile {

enum {
    kMPFuncF10Cfg = 4611,
    kMPFuncF10Txt = 4612,
    kMPFuncInfoTitle = 4630,
    kMPFuncFile = 4631,
    kMPFuncXmlBlock = 4632,
};

// Request record sizes.
constexpr int kMPF10CfgReqSize = 14;
constexpr int kMPF10TxtReqSize = 104;
constexpr int kMPInfoTitleReqSize = 74;
constexpr int kMPFileReqSize = 114;
constexpr int kMPXmlBlockReqSize = 49;

class CProtocolTrans {
public:
    CProtocolTrans() = default;

    // Writes the request record of the function from the members of the JSON
    // object (a missing number reads 0, a missing text "<null>"); bytes no
    // field covers are zero. The record's length; -1 for a function without
    // translation or a buffer smaller than the record (nothing written).
    int JsonToReq(JsonNode* hReq, uint16_t nFuncID, BYTE* pBuffer, int nSize) const;
    // Adds the members of the answer to the object; 0, or -1 for a function
    // without translation or a body shorter than the answer's fixed head
    // (nothing added).
    int AnsToJson(uint16_t nFuncID, const BYTE* pBody, int nLength, JsonNode* hAns) const;
};

}  // namespace qim::mobile
