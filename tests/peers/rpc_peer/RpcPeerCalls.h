// What rpc_peer serves and answers, shared with the tests that check it.
//
// Commands (family 11): 9900 load, 4560 heartbeat, 4561 touch (61-byte body;
// answer: the client's address, 16 bytes), 4562 session key (17-byte body;
// the same answer), 4563 login (37-byte body; the login id and password are
// checked), 4565 remote call, 9906 close.
//
// Remote calls by name (the option block and the three body blocks are
// parsed first; a body that does not parse gets kUnknownCode):
//   "echo"      the call's own body (block 3)
//   "frag"      three fragments numbered 30, 70 and 100: kFragParts
//   "route"     the echo with the answer option {"RI":"<route>"} and its NUL
//   "err7430"   an error answer with code -7430
//   "whoami"    the fields the peer read, as a text (see WhoAmI)
//   "push"      the push the call's body describes (PushScript), then "pushed"
//   any other   an error answer with code kUnknownCode
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/peers/common/X7Push.h"

namespace rpcpeer {

constexpr uint16_t kLoadCommand = 9900;
constexpr uint16_t kHeartBeatCommand = 4560;
constexpr uint16_t kTouchCommand = 4561;
constexpr uint16_t kSessionKeyCommand = 4562;
constexpr uint16_t kLoginCommand = 4563;
constexpr uint16_t kInvokeCommand = 4565;
constexpr uint16_t kCloseCommand = 9906;
constexpr uint8_t kPushSubType = peer::kX7SubType;

constexpr size_t kTouchBodySize = 61;
constexpr size_t kSessionKeyBodySize = 17;
constexpr size_t kLoginBodySize = 37;
constexpr int32_t kUnknownCode = -1;
constexpr int32_t kLoginRefused = -2;
constexpr char kDefaultLoginId[] = "rpcuser";
constexpr char kDefaultPassword[] = "rpcpass";
constexpr char kDefaultRoute[] = "rpc-route-1";
constexpr const char* kFragParts[3] = {"part-one|", "part-two|", "part-three"};
constexpr uint8_t kFragNumbers[3] = {30, 70, 100};

// The pushes, with the writer that the other peers share (X7Push.h).
using peer::BuildPush;
using peer::kChainDesc;
using peer::kFallName;
using peer::kKickValue;
using peer::kPushedUid;
using peer::kPushMsg;
using peer::kPushOption;
using peer::kPushOrg;
using peer::kPushUid;
using peer::kRoamDesc;
using peer::kRouteDesc;
using peer::ParsePushScript;
using peer::PushScript;
using peer::UserRecord;

}  // namespace rpcpeer
