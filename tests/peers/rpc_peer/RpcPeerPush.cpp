// The X7 pushes rpc_peer sends, written from the wire tables alone.
#include <cstdlib>
#include <sstream>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/rpc_peer/RpcPeerCalls.h"

namespace rpcpeer {

namespace {

void Text(std::string* p, const std::string& text) {
    *p += text;
    p->push_back('\0');
}

std::string Body(const PushSpec& spec) {
    std::string body;
    if (spec.body == "kick") {
        Text(&body, spec.ap);
        std::string address(16, '\0');
        address[12] = 127;
        address[15] = 1;
        body += address;
        peer::Append32(&body, static_cast<uint32_t>(kKickValue));
        peer::Append32(&body, static_cast<uint32_t>(kKickValue >> 32));
    } else if (spec.body == "msg") {
        Text(&body, kPushMsg);
    } else if (spec.body == "ix" || spec.body == "ixshort") {
        body.push_back(3);
        peer::Append16(&body, 0x1234);
        if (spec.body == "ix") {
            peer::Append32(&body, 77);
            body += "ixdata";
        }
    } else if (spec.body == "tql") {
        body += "tql-body";
    } else if (spec.body == "fall") {
        peer::Append32(&body, 9);
        peer::Append16(&body, 2);
        Text(&body, kFallName);
    } else if (spec.body == "user") {
        body = UserRecord(kPushedUid);
    } else if (spec.body == "ss") {
        for (uint32_t n : {0x10u, 0x01u, 7u, 8u})
            peer::Append32(&body, n);
    }
    return body;
}

}  // namespace

bool ParsePushSpec(const std::string& text, PushSpec* pSpec) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        size_t nEq = word.find('=');
        if (nEq == std::string::npos) return false;
        std::string key = word.substr(0, nEq), value = word.substr(nEq + 1);
        if (key == "cmd")
            pSpec->cmd = value;
        else if (key == "header")
            pSpec->header = value;
        else if (key == "level")
            pSpec->nLevel = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "ap")
            pSpec->ap = value;
        else if (key == "type")
            pSpec->nType = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "body")
            pSpec->body = value;
        else if (key == "cut")
            pSpec->nCut = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "link")
            pSpec->nLink = std::strtol(value.c_str(), nullptr, 10);
        else
            return false;
    }
    return pSpec->cmd == "route" || pSpec->cmd == "roam" || pSpec->cmd == "chain";
}

std::string UserRecord(const std::string& uid) {
    std::string r;
    Text(&r, "pdev");                                 // Device
    r += std::string(16, '\x0A');                     // EthernetIp
    r += std::string("\x01\x02\x03\x04\x05\x06", 6);  // MAC
    Text(&r, "pbuild");                               // BuildName
    peer::Append16(&r, 40);                           // ClientType
    peer::Append32(&r, 0x01020304);                   // ClientVer
    peer::Append16(&r, 21);                           // EntryPoint
    r.push_back(5);                                   // ZoneID
    peer::Append32(&r, 1001);                         // UOrgID
    Text(&r, "porg");                                 // UOrg
    Text(&r, uid);                                    // UID
    peer::Append32(&r, 3);                            // RoleID
    Text(&r, "pname");                                // UName
    peer::Append32(&r, 99);                           // AccessCode
    r += std::string(16, '\x0B');                     // InternetIp
    peer::Append32(&r, 0xDDDD);                       // ServerID
    peer::Append32(&r, 0xEEEE);                       // SessionID
    peer::Append32(&r, 0xFFFF);                       // APSocketID
    return r;
}

uint16_t BuildPush(const PushSpec& spec, uint32_t nCallId, std::string* pData) {
    std::string data;
    uint16_t nCommand = kPushRoute;
    if (spec.cmd == "chain") {
        nCommand = kPushChain;
        peer::Append32(&data, spec.nLink >= 0 ? static_cast<uint32_t>(spec.nLink) : nCallId);
    } else if (spec.cmd == "roam") {
        nCommand = kPushRoam;
    }
    peer::Append32(&data, spec.nType);
    peer::Append32(&data, kPushOption);
    if (spec.cmd == "route" && spec.header != "none") {
        std::string a, b;
        Text(&a, spec.ap);
        if (spec.header == "kind0") {
            b.push_back(0);
            b += UserRecord(kPushedUid);
        } else if (spec.header == "kind1") {
            b.push_back(1);
            peer::Append32(&b, kPushOrg);
            Text(&b, kPushUid);
        }
        peer::AppendBlock16(&a, b);
        Text(&a, kRouteDesc);
        peer::Append32(&a, spec.nLevel);
        peer::AppendBlock16(&data, a);
    } else if (spec.cmd == "roam" && spec.header != "none") {
        std::string a;
        peer::Append32(&a, 11);
        peer::Append32(&a, 12);
        peer::Append32(&a, kPushOrg);
        Text(&a, kPushUid);
        Text(&a, kRoamDesc);
        peer::Append32(&a, spec.nLevel);
        peer::AppendBlock16(&data, a);
    } else if (spec.cmd == "chain" && spec.header != "none") {
        std::string a, b(1, spec.header == "kind1" ? '\x01' : '\0');
        peer::AppendBlock16(&a, b);
        if (spec.header == "kind1") {
            peer::Append32(&a, kPushOrg);
            Text(&a, kPushUid);
        } else {
            Text(&a, kChainDesc);
            peer::Append32(&a, spec.nLevel);
        }
        peer::AppendBlock16(&data, a);
    }
    data += Body(spec);
    if (spec.nCut >= 0 && static_cast<size_t>(spec.nCut) < data.size())
        data.resize(static_cast<size_t>(spec.nCut));
    *pData = data;
    return nCommand;
}

}  // namespace rpcpeer
