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
constexpr const char* kLoginDictionary0 = "login dictionary 0";
constexpr const char* kLoginDictionary1 = "login dictionary 1";

}  // namespace tradingpeer
