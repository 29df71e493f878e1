// The X7 pushes of family 11 as a server sends them (packet sub-type 2,
// commands 200 route, 201 roam, 202 chain), written from the wire tables
// alone. Integers little-endian, texts NUL-terminated, blocks with a 16-bit
// length:
//
//   route  uint32 push type, uint32 option, [route header], body
//   roam   uint32 push type, uint32 option, [roam header], body
//   chain  uint32 link id, uint32 push type, uint32 option, [chain header], body
//
// Clients below client type 99 read no header; the others always do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace peer {

constexpr uint8_t kX7SubType = 2;
constexpr uint16_t kX7Route = 200;
constexpr uint16_t kX7Roam = 201;
constexpr uint16_t kX7Chain = 202;

// The fixed values of the pushes built here.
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

// A push described by "key=value" words:
//   cmd=route|roam|chain   header=none|kind0|kind1|empty (route), yes|none
//   (roam), kind0|kind1|none (chain)   level=N (roam, chain; default 5)
//   ap=TEXT (route access point, kick-out origin)   type=N (push type)
//   body=kick|msg|ix|ixshort|tql|fall|user|ss|raw|none   raw=HEX (the body
//   of body=raw)   cut=N (data cut to N bytes)   link=N (chain link id;
//   default: the transaction id of the call that asked for the push)
struct PushScript {
    std::string cmd = "route";
    std::string header = "none";
    uint32_t nLevel = 5;
    std::string ap = "000000000000";
    uint32_t nType = 0;
    std::string body = "none";
    std::string raw;  // the bytes of body=raw
    long nCut = -1;
    long nLink = -1;
};

// Fills the script from the words (fields not named keep their values);
// false for an unknown word, a bad value or an unknown command.
bool ParsePushScript(const std::string& text, PushScript* pScript);
// The command (200, 201, 202) and the push data of a script; nCallId is the
// transaction id of the call that asked for it.
uint16_t BuildPush(const PushScript& script, uint32_t nCallId, std::string* pData);
// A user record in its wire form (fields 1 to 18) with the given UID.
std::string UserRecord(const std::string& uid);

}  // namespace peer
