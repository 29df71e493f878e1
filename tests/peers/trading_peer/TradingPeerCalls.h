// What trading_peer answers, shared with the tests that check it: commands,
// request sizes it checks, and the fixed values of its answers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tradingpeer {

constexpr uint16_t kSiteLoadCommand = 3000;
constexpr uint16_t kBranchLoadCommand = 3010;
constexpr uint16_t kSiteLoadAnswers[3] = {3000, 3100, 3130};
constexpr uint16_t kBranchLoadAnswers[3] = {3010, 3101, 3131};
constexpr uint16_t kHeartBeatCommand = 3001;
constexpr uint16_t kServerInfoCommand = 3002;
constexpr uint16_t kKeyExchangeCommand = 3005;

constexpr size_t kHeartBeatBody = 17;
constexpr size_t kInfoShortRequest = 72;     // protocol version 1
constexpr size_t kInfoRequestFixed = 92;     // then the tag area
constexpr size_t kInfoAnswerFixed = 44;      // then the tag area
constexpr size_t kKeyRequestPlain = 570;     // without "Scntr"
constexpr size_t kKeyRequestScntr = 586;     // with it
constexpr size_t kKeyRequestExtended = 590;  // with it and the extended body: + tags
constexpr size_t kKeyBlockSize = 516;
constexpr size_t kKeyAnswerSections = 518;  // body offset of S
constexpr size_t kRecordSize = 48;          // site and market rule records
constexpr size_t kNameRecordSize = 43;
constexpr size_t kTunnelHostSize = 32;  // body offsets 50 to 81 of a load answer

constexpr uint16_t kCapExtendedKeyBody = 1 << 6;
constexpr uint16_t kCapSecondDictionaries = 1 << 11;

constexpr uint16_t kTaggedPush = 4300;
constexpr uint16_t kJobPush = 4302;
constexpr uint16_t kNoticePush = 4305;
constexpr size_t kShortPush = 8;
constexpr const char* kNoticeText = "notice12chrs";
constexpr const char* kTaggedText = "tagged message";

constexpr uint16_t kBranchId = 7;
constexpr const char* kServerName = "QimSrv01";
constexpr const char* kServiceDescription = "qim test trading server";
constexpr uint32_t kSessionValue = 0x5E55;
constexpr uint32_t kConfigValue2 = 0x0C0F;
constexpr int32_t kUnknownCode = -4200;
// The 4200 text of a function without structure, in GBK.
constexpr const char* kUnknownFunctionText =
    "\xb8\xc3\xb9\xa6\xc4\xdc\xba\xc5\xb2\xbb\xb4\xe6\xd4\xda";

// Login (3006) and the calls after it.
constexpr uint16_t kLoginCommand = 3006;
constexpr uint16_t kDictInfoCommand = 3007;
constexpr uint16_t kDictDataCommand = 3014;
constexpr uint16_t kSimpleCallCommand = 3013;
constexpr uint16_t kFunctionCallCommand = 4000;
constexpr size_t kLoginOption = 32;
constexpr size_t kSimpleOption = 28;
constexpr size_t kFunctionOption = 27;
constexpr size_t kDictInfoBody = 120;  // 132 with capability bit 10
constexpr size_t kDictInfoLongBody = 132;
constexpr size_t kDictDataBody = 29;
constexpr size_t kDictDataFixed = 28;  // answer: digest, total, offset, length
constexpr uint16_t kCapLogin98 = 1 << 8;
constexpr uint16_t kCapDictSizes = 1 << 10;

constexpr const char* kAccount = "880001";
constexpr const char* kPassword = "pw-2468";
constexpr const char* kCustomerName = "Zhang San";
constexpr const char* kCustomerCode = "A123456789";
constexpr const char* kLoginText = "LT-0001";
constexpr int32_t kLoginReturnCode = -30;  // --login=retcode
constexpr int kBadPasswordNo = -101;       // return number of a refused login
constexpr const char* kBadPasswordText = "bad account or password";
constexpr const char* kSubAccount = "880002";  // second row of the nested 149 set
constexpr const char* kSubName = "Li Si";
constexpr int kNestedFailNo = -55;  // --nested=negative: the 909 set's return number
constexpr const char* kNestedFailText = "\xd2\xf8\xd0\xd0\xd0\xc5\xcf\xa2\xb4\xed\xce\xf3";  // GBK
constexpr int32_t kFailReturnCode = -7;  // --fail=ID:code
constexpr int kFailReturnNo = -9;        // --fail=ID:number
constexpr const char* kFailText = "function failed";
constexpr int32_t kTimeOutCode = -100;     // --timeout=ID: the error answer's code
constexpr const char* kTimeOutSign = "T";  // and its text
constexpr uint32_t kDictInfoValue16 = 0x1616;
constexpr uint32_t kDictInfoValue20 = 0x2020;
constexpr const char* kServerText11 = "server text 11";
constexpr const char* kServerText12 = "server text 12";
constexpr const char* kServerText13 = "server text 13";
constexpr const char* kClientConfig = "<Configs><Item>1</Item></Configs>";
constexpr const char* kBranchName = "Test Branch";
constexpr const char* kCacheValue = "cache-121";  // field 121 of the 112 answer
constexpr const char* kBankValue = "bank-908";
constexpr uint32_t kHugeTotal = (16u << 20) + 1;  // --download=huge
constexpr int kPageRows = 200;

}  // namespace tradingpeer
