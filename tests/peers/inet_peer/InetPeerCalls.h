// What inet_peer answers, shared with the tests that check it: the named
// calls (command 9803) chosen by the call name, their fixed answers, and
// the bytes of the large answer.
//
//   "echo"       the request's body
//   "three"      three fragments numbered 1, 2 and 100: kThreeParts
//   "big"        kBigFragments fragments of kBigFragmentSize bytes (BigPart),
//                numbered 1 to 15 and 100, compressed and Blowfish-enciphered
//   "route"      the echo with the answer option {"RI":"<route>"} and its NUL
//   "err7430",
//   "err7428"    an error answer (command 100) with that code and kErrorText
//   "errtext"    an error answer with code kChosenErrorCode whose message is
//                the bytes the request's body gives in hex ("-": none)
//   "x7"         the echo, then the X7 push that the body describes in the
//                words of tests/peers/common/X7Push.h (PushScript)
//   "checkacc"   the account check (see inet_peer's main file)
//   "slow"       the echo after the --slow-ms delay
//   "silent"     nothing, and from then on no answer on the connection
//   "stall", "longer", "garbage"
//                half an answer packet, a packet whose length is 40 more
//                than its body, or 40 bytes that are no header; from then
//                on no answer on the connection
//   "shorter"    a packet whose length is 8 less than the body sent
//   "trickle"    an answer packet a byte every 300 ms, then no answer
//   "drop"       the connection is closed without an answer
//   "push"       the echo, then two server packets of sub-type kPushSubType:
//                command kPushCommand ("push 201"), then kUnregisteredPush
//   any other    an error answer with code kUnknownCode
// Any other command than the service commands is a raw command: its option
// and body come back as the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/peers/common/InetSession.h"

namespace inetpeer {

using peer::kCallCommand;
using peer::kCloseCommand;
using peer::kHeartBeatCommand;
using peer::kKeyExchangeCommand;
using peer::kLoadCommand;
using peer::kTouchBodySize;
using peer::kTouchCommand;
using peer::kTouchKeyBlockOffset;
using peer::kTouchTimeOffset;
using peer::kUnknownCode;
constexpr uint16_t kRedirectCommand = 9908;
constexpr uint16_t kRedirectNoTouchCommand = 9918;
constexpr uint16_t kVersionCommand = 9909;

constexpr const char* kThreeParts[3] = {"first,", "second,", "third"};
constexpr int kBigFragments = 16;
constexpr size_t kBigFragmentSize = 65535;
constexpr uint8_t kPushSubType = 2;
constexpr uint16_t kPushCommand = 201;
constexpr uint16_t kUnregisteredPush = 202;
constexpr const char* kErrorText = "call refused";
constexpr int32_t kChosenErrorCode = -7431;
constexpr const char* kVersionText = "inet_peer 1";
constexpr const char* kDefaultPassword = "secret";
constexpr uint16_t kDefaultQueryPort = 7709;

// Fragment i (0-based) of the large answer: numbered text lines, so that it
// compresses as real answers do and a misplaced byte shows.
inline std::string BigPart(int nIndex) {
    std::string part;
    part.reserve(kBigFragmentSize + 64);
    for (int nLine = 0; part.size() < kBigFragmentSize; ++nLine) {
        part += "fragment " + std::to_string(nIndex) + " line " + std::to_string(nLine) +
                " 0123456789abcdefghijklmnopqrstuvwxyz\n";
    }
    part.resize(kBigFragmentSize);
    return part;
}

}  // namespace inetpeer
