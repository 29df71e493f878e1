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
//   "push"      the pushes the call's body describes (PushScript), then "pushed"
//   any other   an error answer with code kUnknownCode
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rpcpeer {

constexpr uint16_t kLoadCommand = 9900;
constexpr uint16_t kHeartBeatCommand = 4560;
constexpr uint16_t kTouchCommand = 4561;
constexpr uint16_t kSessionKeyCommand = 4562;
constexpr uint16_t kLoginCommand = 4563;
constexpr uint16_t kInvokeCommand = 4565;
constexpr uint16_t kCloseCommand = 9906;
constexpr uint8_t kPushSubType = 2;
constexpr uint16_t kPushRoute = 200;
constexpr uint16_t kPushRoam = 201;
constexpr uint16_t kPushChain = 202;

constexpr size_t kTouchBodySize = 61;
constexpr size_t kSessionKeyBodySize = 17;
constexpr size_t kLoginBodySize = 37;
constexpr size_t kLoadAnswerSize = 25;
constexpr int32_t kUnknownCode = -1;
constexpr int32_t kLoginRefused = -2;
constexpr char kDefaultLoginId[] = "rpcuser";
constexpr char kDefaultPassword[] = "rpcpass";
constexpr char kDefaultRoute[] = "rpc-route-1";
constexpr const char* kFragParts[3] = {"part-one|", "part-two|", "part-three"};
constexpr uint8_t kFragNumbers[3] = {30, 70, 100};

// The fixed values of the pushes the peer builds.
constexpr uint32_t kPushOption = 7;
constexpr uint64_t kKickValue = 0x1122334455667788ULL;
constexpr char kPushMsg[] = "hello push";
constexpr char kRouteDesc[] = "desc-route";
constexpr char kRoamDesc[] = "desc-roam";
constexpr char kChainDesc[] = "desc-chain";
constexpr char kPushUid[] = "uid-push";
constexpr uint32_t kPushOrg = 13;
constexpr char kPushedUid[] = "pushed-uid";  // UID of the user records pushed
constexpr char kFallName[] = "fall-server";

// A push described by "key=value" words of the call body:
//   cmd=route|roam|chain   header=none|kind0|kind1|empty (route), yes|none
//   (roam), kind0|kind1|none (chain)   level=N (roam, chain; default 5)
//   ap=TEXT (route access point, kick-out origin)   type=N (push type)
//   body=kick|msg|ix|ixshort|tql|fall|user|ss|none   cut=N (data cut to N
//   bytes)   link=N (chain link id; default: the call's transaction id)
struct PushScript {
    std::string cmd = "route";
    std::string header = "none";
    uint32_t nLevel = 5;
    std::string ap = "000000000000";
    uint32_t nType = 0;
    std::string body = "none";
    long nCut = -1;
    long nLink = -1;
};

bool ParsePushScript(const std::string& text, PushScript* pScript);
// The command (200, 201, 202) and the push data of a script; nCallId is the
// transaction id of the call that asked for it.
uint16_t BuildPush(const PushScript& script, uint32_t nCallId, std::string* pData);
// A user record in its wire form (fields 1 to 18) with the given UID.
std::string UserRecord(const std::string& uid);

}  // namespace rpcpeer
