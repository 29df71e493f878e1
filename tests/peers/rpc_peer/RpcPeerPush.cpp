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

std::string Body(const PushScript& script) {
    std::string body;
    if (script.body == "kick") {
        Text(&body, script.ap);
        std::string address(16, '\0');
        address[12] = 127;
        address[15] = 1;
        body += address;
        peer::Append32(&body, static_cast<uint32_t>(kKickValue));
        peer::Append32(&body, static_cast<uint32_t>(kKickValue >> 32));
    } else if (script.body == "msg") {
        Text(&body, kPushMsg);
    } else if (script.body == "ix" || script.body == "ixshort") {
        body.push_back(3);
        peer::Append16(&body, 0x1234);
        if (script.body == "ix") {
            peer::Append32(&body, 77);
            body += "ixdata";
        }
    } else if (script.body == "tql") {
        body += "tql-body";
    } else if (script.body == "fall") {
        peer::Append32(&body, 9);
        peer::Append16(&body, 2);
        Text(&body, kFallName);
    } else if (script.body == "user") {
        body = UserRecord(kPushedUid);
    } else if (script.body == "ss") {
        for (uint32_t n : {0x10u, 0x01u, 7u, 8u})
            peer::Append32(&body, n);
    }
    return body;
}

}  // namespace

bool ParsePushScript(const std::string& text, PushScript* pScript) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        size_t nEq = word.find('=');
        if (nEq == std::string::npos) return false;
        std::string key = word.substr(0, nEq), value = word.substr(nEq + 1);
        if (key == "cmd")
            pScript->cmd = value;
        else if (key == "header")
            pScript->header = value;
        else if (key == "level")
            pScript->nLevel = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "ap")
            pScript->ap = value;
        else if (key == "type")
            pScript->nType = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "body")
            pScript->body = value;
        else if (key == "cut")
            pScript->nCut = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "link")
            pScript->nLink = std::strtol(value.c_str(), nullptr, 10);
        else
            return false;
    }
    return pScript->cmd == "route" || pScript->cmd == "roam" || pScript->cmd == "chain";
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

uint16_t BuildPush(const PushScript& script, uint32_t nCallId, std::string* pData) {
    std::string data;
    uint16_t nCommand = kPushRoute;
    if (script.cmd == "chain") {
        nCommand = kPushChain;
        peer::Append32(&data, script.nLink >= 0 ? static_cast<uint32_t>(script.nLink) : nCallId);
    } else if (script.cmd == "roam") {
        nCommand = kPushRoam;
    }
    peer::Append32(&data, script.nType);
    peer::Append32(&data, kPushOption);
    if (script.cmd == "route" && script.header != "none") {
        std::string a, b;
        Text(&a, script.ap);
        if (script.header == "kind0") {
            b.push_back(0);
            b += UserRecord(kPushedUid);
        } else if (script.header == "kind1") {
            b.push_back(1);
            peer::Append32(&b, kPushOrg);
            Text(&b, kPushUid);
        }
        peer::AppendBlock16(&a, b);
        Text(&a, kRouteDesc);
        peer::Append32(&a, script.nLevel);
        peer::AppendBlock16(&data, a);
    } else if (script.cmd == "roam" && script.header != "none") {
        std::string a;
        peer::Append32(&a, 11);
        peer::Append32(&a, 12);
        peer::Append32(&a, kPushOrg);
        Text(&a, kPushUid);
        Text(&a, kRoamDesc);
        peer::Append32(&a, script.nLevel);
        peer::AppendBlock16(&data, a);
    } else if (script.cmd == "chain" && script.header != "none") {
        std::string a, b(1, script.header == "kind1" ? '\x01' : '\0');
        peer::AppendBlock16(&a, b);
        if (script.header == "kind1") {
            peer::Append32(&a, kPushOrg);
            Text(&a, kPushUid);
        } else {
            Text(&a, kChainDesc);
            peer::Append32(&a, script.nLevel);
        }
        peer::AppendBlock16(&data, a);
    }
    data += Body(script);
    if (script.nCut >= 0 && static_cast<size_t>(script.nCut) < data.size())
        data.resize(static_cast<size_t>(script.nCut));
    *pData = data;
    return nCommand;
}

}  // namespace rpcpeer
