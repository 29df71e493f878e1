#include "tests/peers/common/X7Push.h"

#include <cstdlib>
#include <sstream>

#include "tests/peers/common/InetFrame.h"

namespace peer {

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
        Append32(&body, static_cast<uint32_t>(kKickValue));
        Append32(&body, static_cast<uint32_t>(kKickValue >> 32));
    } else if (script.body == "msg") {
        Text(&body, kPushMsg);
    } else if (script.body == "ix" || script.body == "ixshort") {
        body.push_back(3);
        Append16(&body, 0x1234);
        if (script.body == "ix") {
            Append32(&body, 77);
            body += "ixdata";
        }
    } else if (script.body == "tql") {
        body += "tql-body";
    } else if (script.body == "fall") {
        Append32(&body, 9);
        Append16(&body, 2);
        Text(&body, kFallName);
    } else if (script.body == "user") {
        body = UserRecord(kPushedUid);
    } else if (script.body == "ss") {
        for (uint32_t n : {0x10u, 0x01u, 7u, 8u})
            Append32(&body, n);
    } else if (script.body == "raw") {
        body = script.raw;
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
        else if (key == "raw" && (value.empty() || !FromHex(value).empty()))
            pScript->raw = FromHex(value);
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
    Append16(&r, 40);                                 // ClientType
    Append32(&r, 0x01020304);                         // ClientVer
    Append16(&r, 21);                                 // EntryPoint
    r.push_back(5);                                   // ZoneID
    Append32(&r, 1001);                               // UOrgID
    Text(&r, "porg");                                 // UOrg
    Text(&r, uid);                                    // UID
    Append32(&r, 3);                                  // RoleID
    Text(&r, "pname");                                // UName
    Append32(&r, 99);                                 // AccessCode
    r += std::string(16, '\x0B');                     // InternetIp
    Append32(&r, 0xDDDD);                             // ServerID
    Append32(&r, 0xEEEE);                             // SessionID
    Append32(&r, 0xFFFF);                             // APSocketID
    return r;
}

uint16_t BuildPush(const PushScript& script, uint32_t nCallId, std::string* pData) {
    std::string data;
    uint16_t nCommand = kX7Route;
    if (script.cmd == "chain") {
        nCommand = kX7Chain;
        Append32(&data, script.nLink >= 0 ? static_cast<uint32_t>(script.nLink) : nCallId);
    } else if (script.cmd == "roam") {
        nCommand = kX7Roam;
    }
    Append32(&data, script.nType);
    Append32(&data, kPushOption);
    if (script.cmd == "route" && script.header != "none") {
        std::string a, b;
        Text(&a, script.ap);
        if (script.header == "kind0") {
            b.push_back(0);
            b += UserRecord(kPushedUid);
        } else if (script.header == "kind1") {
            b.push_back(1);
            Append32(&b, kPushOrg);
            Text(&b, kPushUid);
        }
        AppendBlock16(&a, b);
        Text(&a, kRouteDesc);
        Append32(&a, script.nLevel);
        AppendBlock16(&data, a);
    } else if (script.cmd == "roam" && script.header != "none") {
        std::string a;
        Append32(&a, 11);
        Append32(&a, 12);
        Append32(&a, kPushOrg);
        Text(&a, kPushUid);
        Text(&a, kRoamDesc);
        Append32(&a, script.nLevel);
        AppendBlock16(&data, a);
    } else if (script.cmd == "chain" && script.header != "none") {
        std::string a, b(1, script.header == "kind1" ? '\x01' : '\0');
        AppendBlock16(&a, b);
        if (script.header == "kind1") {
            Append32(&a, kPushOrg);
            Text(&a, kPushUid);
        } else {
            Text(&a, kChainDesc);
            Append32(&a, script.nLevel);
        }
        AppendBlock16(&data, a);
    }
    data += Body(script);
    if (script.nCut >= 0 && static_cast<size_t>(script.nCut) < data.size())
        data.resize(static_cast<size_t>(script.nCut));
    *pData = data;
    return nCommand;
}

}  // namespace peer
