// usersvc_peer: the user-service server of the core's user-service sessions.
// One family-11 listener on 127.0.0.1 (a port the system picks, printed on
// the first output line); the connect steps are those of
// tests/peers/common/InetSession.h and every request is journaled. It keeps
// one in-memory store per process: per user (the request's "QIMID") and
// item ("zxg", a group code, "blocknew.cfg", "PriGS.dat", "PriCS.dat") the
// version ("v<n>", counted per item), the update time, the "Remark", the
// "IFZip" flag, the device and the data exactly as uploaded.
//
// Named calls (command 9803), each an IX data set of the function:
//   ACL.checkuser          the account check of AccountCheck.h
//   SSO:applysso           the single-sign-on token "sso-" + "MachineID"
//   PUL:update_device_info the body is a plain JSON array; [[0,"ok"]]
//   PUL.jyzh_bd            the trade account's binding (a JSON body, unread):
//                          the head of a JSON answer table, error code 0, or
//                          the code and text of "fault NAME return=N TEXT";
//                          "fault PUL.jyzh_bd raw=" answers an empty body
//   ACL.logout, NsSvc:ChangeUserState   return number 0
//   ZXG:QueryVer           rows of the user's list items; ZXG:QueryPersonalizedVer
//                          rows of "blocknew.cfg" and the formula files
//   ZXG:DownSelfStock, ZXG:DownPersonalized   the item's row, none when
//                          the store has no such item
//   ZXG:UpSelfStock, ZXG:UpPersonalized       stores the item, answers its
//                          new version; "FID" is refused (kNoFileReturn)
//   UBA:client_op_info     the body is a zlib-compressed JSON array of rows
//                          with "op_index" members; answers [[0,"ok"]] when it
//                          inflates to such an array, else [[-1,"bad batch"]];
//                          of the faults only "return=N TEXT" applies
//   UBA:client_login_info  the body is a plain JSON array; [[0,"ok"]]
//   SHARE:clouddata, SHARE:queryclouddetail, SHARE:deleteclouddata,
//   PData.SynchCloud       the cloud store of CloudStore.h, shared by all
//                          connections; after a change the push of type 105
//                          (an X7 route push) goes to the user's other
//                          connections: those that logged in as the user or
//                          made a call with the user's "QIMID"
// Options: --keydir, --packet-key, --journal, --answers (InetSession.h),
// --idle=SECONDS.
//
// Commands on standard input, one a line, answered by one line:
//   put USER ITEM VERSION IFZIP DATAHEX [UPDATETIME [REMARKHEX]]   "ok"
//   get USER ITEM          "ok VERSION IFZIP DATAHEX" or "error none"
//   fault NAME return=N [TEXT]   the next calls of NAME answer N and TEXT
//   fault NAME silent|drop|raw=HEX|none   no answer, a dropped link, that
//                          body, or the normal answers again
//   form ix|mix            answers as IX data sets (default) or in the
//                          "[[" JSON form
//   drop                   every open connection is closed: "ok N"
//   count NAME             "ok N": the calls of NAME received so far
//   uba NAME               "ok SIZES TEXTHEX": the rows of each accepted body
//                          of the UBA function ("200,50"; "-" for none) and
//                          the last body (inflated)
//   servertime SECONDS     the server time of touch answers and cloud changes
//                          (0: the clock): "ok"
//   cloudver verson|version   the field of the upload answer's version: "ok"
//   cloudput USER ID TYPE STORAGE VERSION TITLEHEX CONTENTHEX [EXPLAINHEX [TIME]]
//                          an item as given, its content unchecked (faults:
//                          bad Base64 or zlib, odd titles and file names): "ok"
//   cloudget USER ID       "ok TYPE STORAGE VERSION TITLEHEX CONTENTHEX" or
//                          "error none"
//   cloudplain USER ID     "ok DATAHEX" (the data as the client keeps it; "-"
//                          for none) or "error undecodable"
//   cloudlist USER         "ok ID ID ..." (the user's items)
//   cloudpush USER BODYHEX a push of type 105 with that body to the user's
//                          connections: "ok N"
//   pushheader none|kind0|kind1   the route header of the pushes: "ok"
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/quote_peer/QuotePeerSubscribe.h"
#include "tests/peers/usersvc_peer/AccountCheck.h"
#include "tests/peers/usersvc_peer/CloudStore.h"

namespace {

constexpr int32_t kNoFileReturn = -9;
constexpr uint32_t kCloudPushType = 105;

using Row = peer::DataRow;
using usersvc::Field;
using usersvc::WriteAnswer;

struct Item {
    int nVersion = 0;
    std::string updateTime = "2026-01-01 00:00:00";
    std::string remark;
    std::string ifZip = "0";
    std::string device;
    std::string data;
};

struct Fault {
    enum Kind { kReturn, kSilent, kDrop, kRaw } kind = kReturn;
    int32_t nReturn = 0;
    std::string text;
};

peer::InetSessionConfig g_session;
std::mutex g_lock;
std::map<std::string, std::map<std::string, Item>> g_store;  // guarded by g_lock
std::map<std::string, Fault> g_faults;                       // guarded by g_lock
std::map<std::string, int> g_counts;                         // guarded by g_lock
bool g_bMix = false;                                         // guarded by g_lock
struct UbaLog {
    std::string sizes;  // rows per accepted call, "," between
    std::string last;
};
std::map<std::string, UbaLog> g_uba;  // guarded by g_lock
class Connection;
// Every open connection and the user it speaks for ("" until known).
std::map<Connection*, std::string> g_open;  // guarded by g_lock
usersvc::CloudStore g_cloud;                // guarded by g_lock
int64_t g_nServerTime = 0;                  // guarded by g_lock; 0: the clock
std::string g_pushHeader = "none";          // guarded by g_lock

int64_t ServerNow() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_nServerTime != 0 ? g_nServerTime : static_cast<int64_t>(time(nullptr));
}

bool IsPersonalized(const std::string& item) {
    return item == "blocknew.cfg" || item == "PriGS.dat" || item == "PriCS.dat";
}

class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_open[this];
    }
    ~Connection() override {
        std::lock_guard<std::mutex> lock(g_lock);
        g_open.erase(this);
    }
    void Drop() { shutdown(Fd(), SHUT_RDWR); }
    // A push of type 105 with the body; under g_lock.
    bool PushCloud(const std::string& body) {
        peer::PushScript script;
        script.header = g_pushHeader;
        script.nType = kCloudPushType;
        script.body = "raw";
        script.raw = body;
        std::string data;
        const uint16_t nCommand = peer::BuildPush(script, 0, &data);
        return Push(peer::kX7SubType, nCommand, data);
    }

private:
    uint32_t ServerTime() const override { return static_cast<uint32_t>(ServerNow()); }

    // Binds the connection to the user; under g_lock. A dropped one stays
    // out of the open connections.
    void BindUser(const std::string& user) {
        auto it = g_open.find(this);
        if (!user.empty() && it != g_open.end()) it->second = user;
    }
    // The push to the user's other connections; under g_lock.
    void PushToOthers(const std::string& user, const std::string& body) {
        for (const auto& [pConnection, owner] : g_open) {
            if (pConnection != this && owner == user) pConnection->PushCloud(body);
        }
    }
    std::string Cloud(const std::string& name, uint32_t nOpt, const Row& req,
                      const std::string& body, bool bMix) {
        const int64_t nNow = ServerNow();
        std::lock_guard<std::mutex> lock(g_lock);
        std::string user = Field(req, "QIMID"), push;
        usersvc::CloudAnswer a;
        if (name == "SHARE:clouddata") {
            a = g_cloud.Upload(req, nNow, &push);
        } else if (name == "SHARE:queryclouddetail") {
            a = g_cloud.Query(req);
        } else if (name == "SHARE:deleteclouddata") {
            a = g_cloud.Delete(req, &push);
        } else {
            a = g_cloud.Synch(body, nNow, &user, &push);
            bMix = true;  // its answers always come in the "[[" form
        }
        BindUser(user);
        if (!push.empty()) PushToOthers(user, push);
        return WriteAnswer(name, nOpt, a.nReturn, a.message, a.columns, a.rows, bMix);
    }

    bool OnRequest(const peer::InetHeader& h, const std::string& option,
                   const std::string& body) override {
        if (h.nCommand == peer::kLoadCommand) return SendLoad(h);
        if (h.nCommand != peer::kCallCommand)
            return SendError(h, peer::kUnknownCode, "unknown command");
        const std::string name = option.substr(0, option.find('\0'));
        Fault fault;
        bool bFault = false;
        bool bMix = false;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            ++g_counts[name];
            auto it = g_faults.find(name);
            if (it != g_faults.end()) {
                fault = it->second;
                bFault = true;
            }
            bMix = g_bMix;
        }
        if (name.rfind("UBA:", 0) == 0) return Send(h, "", Uba(name, body, bFault, fault));
        if (name == "PUL:update_device_info" && !bFault) return Send(h, "", "[[0,\"ok\"]]");
        if (name == "PUL.jyzh_bd" && (!bFault || fault.kind == Fault::kReturn))
            return Send(h, "", BindAnswer(bFault ? fault.nReturn : 0, bFault ? fault.text : "ok"));
        const bool bSynch = name == "PData.SynchCloud";
        if (bSynch) bMix = true;
        std::vector<peer::DataRow> rows;
        uint32_t nOpt = quotepeer::kDefaultRequestOpt;
        const bool bRead = bSynch || quotepeer::ReadRequestRows(name, body, &rows, &nOpt);
        if (bFault) {
            switch (fault.kind) {
                case Fault::kSilent:
                    return true;
                case Fault::kDrop:
                    shutdown(Fd(), SHUT_RDWR);
                    return false;
                case Fault::kRaw:
                    return Send(h, "", fault.text);
                case Fault::kReturn:
                    return Send(h, "",
                                WriteAnswer(name, nOpt, fault.nReturn, fault.text, {}, {}, bMix));
            }
        }
        if (bSynch) return Send(h, "", Cloud(name, nOpt, {}, body, bMix));
        if (!bRead || rows.empty())
            return Send(h, "", WriteAnswer(name, nOpt, -1, "bad request", {}, {}, bMix));
        Row req(rows[0].begin(), rows[0].end());
        if (name.rfind("SHARE:", 0) == 0) return Send(h, "", Cloud(name, nOpt, req, body, bMix));
        return Send(h, "", Handle(name, nOpt, req, bMix));
    }

    // A JSON answer table of the head alone: code, text, count, cookies and
    // position.
    static std::string BindAnswer(int nReturn, const std::string& text) {
        return "[[" + std::to_string(nReturn) + ",\"" + text + "\",0,\"\",0]]";
    }

    // The behaviour uploads: raw bodies, answered in the "[[" form.
    static std::string Uba(const std::string& name, const std::string& body, bool bFault,
                           const Fault& fault) {
        if (bFault && fault.kind == Fault::kReturn)
            return "[[" + std::to_string(fault.nReturn) + ",\"" + fault.text + "\"]]";
        std::string text = body;
        if (name == "UBA:client_op_info") {
            std::string plain(1 << 20, '\0');
            uLongf nPlain = plain.size();
            if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &nPlain,
                           reinterpret_cast<const Bytef*>(body.data()), body.size()) != Z_OK)
                return "[[-1,\"bad batch\"]]";
            text = plain.substr(0, nPlain);
        }
        size_t nRows = 0;
        for (size_t n = text.find("\"op_index\":"); n != std::string::npos;
             n = text.find("\"op_index\":", n + 1))
            ++nRows;
        if (text.size() < 2 || text.front() != '[' || text.back() != ']' || nRows == 0)
            return "[[-1,\"bad batch\"]]";
        std::lock_guard<std::mutex> lock(g_lock);
        UbaLog& log = g_uba[name];
        log.sizes += (log.sizes.empty() ? "" : ",") + std::to_string(nRows);
        log.last = text;
        return "[[0,\"ok\"]]";
    }

    std::string Handle(const std::string& name, uint32_t nOpt, const Row& req, bool bMix) {
        const std::string user = Field(req, "QIMID");
        if (name == "ACL.checkuser") {
            usersvc::AccountCheck check = usersvc::CheckAccount(req, nOpt, bMix);
            std::lock_guard<std::mutex> lock(g_lock);
            BindUser(check.account);
            return check.answer;
        }
        if (name == "SSO:applysso") {
            Row row = {{"Token", "sso-" + Field(req, "MachineID")}};
            return WriteAnswer(name, nOpt, 0, "", {"Token"}, {row}, bMix);
        }
        if (name == "ACL.logout" || name == "NsSvc:ChangeUserState")
            return WriteAnswer(name, nOpt, 0, "", {}, {}, bMix);
        std::lock_guard<std::mutex> lock(g_lock);
        BindUser(user);
        auto& items = g_store[user];
        if (name == "ZXG:QueryVer" || name == "ZXG:QueryPersonalizedVer") {
            const bool bPersonalized = name == "ZXG:QueryPersonalizedVer";
            std::vector<Row> out;
            for (const auto& [key, item] : items) {
                if (IsPersonalized(key) != bPersonalized) continue;
                out.push_back({{"GroupName", key},
                               {"Version", "v" + std::to_string(item.nVersion)},
                               {"UpdateTime", item.updateTime},
                               {"Remark", item.remark}});
            }
            return WriteAnswer(name, nOpt, 0, "", {"GroupName", "Version", "UpdateTime", "Remark"},
                               out, bMix);
        }
        const std::string group = Field(req, "GroupName");
        const bool bPersonalized = name.find("Personalized") != std::string::npos;
        const char* pszData = bPersonalized ? "Personalized" : "SelfStock";
        if (name == "ZXG:DownSelfStock" || name == "ZXG:DownPersonalized") {
            auto it = items.find(group);
            if (it == items.end()) return WriteAnswer(name, nOpt, 0, "", {}, {}, bMix);
            const Item& item = it->second;
            Row row = {{"Version", "v" + std::to_string(item.nVersion)},
                       {pszData, item.data},
                       {"DeviceName", item.device},
                       {"GroupName", group},
                       {"Remark", item.remark},
                       {"IFZip", item.ifZip}};
            return WriteAnswer(name, nOpt, 0, "",
                               {"Version", pszData, "DeviceName", "GroupName", "Remark", "IFZip"},
                               {row}, bMix);
        }
        if (name == "ZXG:UpSelfStock" || name == "ZXG:UpPersonalized") {
            if (!Field(req, "FID").empty())
                return WriteAnswer(name, nOpt, kNoFileReturn, "no such file", {}, {}, bMix);
            Item& item = items[group];
            ++item.nVersion;
            item.data = Field(req, pszData);
            item.ifZip = Field(req, "IFZip");
            item.remark = Field(req, "Remark");
            item.device = Field(req, "DeviceName");
            Row row = {{"Version", "v" + std::to_string(item.nVersion)}, {"GroupName", group}};
            return WriteAnswer(name, nOpt, 0, "", {"Version", "GroupName"}, {row}, bMix);
        }
        return WriteAnswer(name, nOpt, -1, "unknown function", {}, {}, bMix);
    }
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The cloud store's commands; under g_lock.
std::string CloudCommand(const std::vector<std::string>& w) {
    if (w[0] == "servertime" && w.size() == 2) {
        g_nServerTime = std::atoll(w[1].c_str());
        return "ok";
    }
    if (w[0] == "pushheader" && w.size() == 2) {
        g_pushHeader = w[1];
        return "ok";
    }
    if (w[0] == "cloudver" && w.size() == 2 && (w[1] == "verson" || w[1] == "version")) {
        g_cloud.SetVersionField(w[1] == "verson" ? "Verson" : "Version");
        return "ok";
    }
    if (w[0] == "cloudput" && w.size() >= 8) {
        usersvc::CloudItem item;
        item.dataId = w[2];
        item.nType = std::atoi(w[3].c_str());
        item.nStorage = std::atoi(w[4].c_str());
        item.nVersion = std::atoi(w[5].c_str() + (w[5][0] == 'v' ? 1 : 0));
        item.title = w[6] == "-" ? std::string() : peer::FromHex(w[6]);
        item.content = w[7] == "-" ? std::string() : peer::FromHex(w[7]);
        if (w.size() >= 9 && w[8] != "-") item.explain = peer::FromHex(w[8]);
        item.nCloudTime = w.size() >= 10       ? std::atoll(w[9].c_str())
                          : g_nServerTime != 0 ? g_nServerTime
                                               : static_cast<int64_t>(time(nullptr));
        g_cloud.Put(w[1], item);
        return "ok";
    }
    if ((w[0] == "cloudget" || w[0] == "cloudplain") && w.size() == 3) {
        const usersvc::CloudItem* p = g_cloud.Find(w[1], w[2]);
        if (p == nullptr) return "error none";
        auto hex = [](const std::string& s) {
            return s.empty() ? std::string("-") : peer::ToHex(s);
        };
        if (w[0] == "cloudget")
            return "ok " + std::to_string(p->nType) + " " + std::to_string(p->nStorage) + " " +
                   p->Version() + " " + hex(p->title) + " " + hex(p->content);
        std::string plain;
        if (!usersvc::CloudStore::PlainData(*p, &plain)) return "error undecodable";
        return "ok " + hex(plain);
    }
    if (w[0] == "cloudlist" && w.size() == 2) {
        std::string reply = "ok";
        for (const std::string& id : g_cloud.Ids(w[1]))
            reply += " " + id;
        return reply;
    }
    if (w[0] == "cloudpush" && w.size() == 3) {
        const std::string body = peer::FromHex(w[2]);
        int nDone = 0;
        for (const auto& [pConnection, user] : g_open) {
            if (user == w[1] && pConnection->PushCloud(body)) ++nDone;
        }
        return "ok " + std::to_string(nDone);
    }
    return "error bad cloud command";
}

std::string OnCommand(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return "error empty command";
    std::lock_guard<std::mutex> lock(g_lock);
    if (w[0] == "put" && w.size() >= 6) {
        Item& item = g_store[w[1]][w[2]];
        item.nVersion = std::atoi(w[3].c_str() + (w[3][0] == 'v' ? 1 : 0));
        item.ifZip = w[4];
        item.data = w[5] == "-" ? std::string() : peer::FromHex(w[5]);
        if (w.size() >= 8) item.updateTime = w[6] + " " + w[7];
        if (w.size() >= 9) item.remark = peer::FromHex(w[8]);
        return "ok";
    }
    if (w[0] == "get" && w.size() == 3) {
        auto user = g_store.find(w[1]);
        if (user == g_store.end() || user->second.count(w[2]) == 0) return "error none";
        const Item& item = user->second[w[2]];
        return "ok v" + std::to_string(item.nVersion) + " " + item.ifZip + " " +
               (item.data.empty() ? std::string("-") : peer::ToHex(item.data));
    }
    if (w[0] == "fault" && w.size() >= 3) {
        Fault fault;
        if (w[2] == "none") {
            g_faults.erase(w[1]);
            return "ok";
        }
        if (w[2] == "silent") {
            fault.kind = Fault::kSilent;
        } else if (w[2] == "drop") {
            fault.kind = Fault::kDrop;
        } else if (w[2].rfind("raw=", 0) == 0) {
            fault.kind = Fault::kRaw;
            fault.text = peer::FromHex(w[2].substr(4));
        } else if (w[2].rfind("return=", 0) == 0) {
            fault.nReturn = std::atoi(w[2].c_str() + 7);
            const size_t nAt = line.find(w[2]) + w[2].size();
            fault.text = nAt < line.size() ? line.substr(nAt + 1) : "";
        } else {
            return "error bad fault";
        }
        g_faults[w[1]] = fault;
        return "ok";
    }
    if (w[0] == "form" && w.size() == 2) {
        g_bMix = w[1] == "mix";
        return "ok";
    }
    if (w[0] == "drop") {
        for (const auto& [pConnection, user] : g_open)
            pConnection->Drop();
        const size_t nDropped = g_open.size();
        // Closed ones are open no more: a drop once the client has connected
        // again must not count them, nor a push reach them, before their
        // threads run on.
        g_open.clear();
        return "ok " + std::to_string(nDropped);
    }
    if (w[0].rfind("cloud", 0) == 0 || w[0] == "servertime" || w[0] == "pushheader")
        return CloudCommand(w);
    if (w[0] == "uba" && w.size() == 2) {
        const UbaLog& log = g_uba[w[1]];
        return "ok " + (log.sizes.empty() ? std::string("-") : log.sizes) + " " +
               (log.last.empty() ? std::string("-") : peer::ToHex(log.last));
    }
    if (w[0] == "count" && w.size() == 2) return "ok " + std::to_string(g_counts[w[1]]);
    return "error unknown command " + line;
}

}  // namespace

int main(int argc, char** argv) {
    peer::InetSessionFiles files;
    peer::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--idle") {
            options.nIdleSeconds = std::atoi(value.c_str());
        } else if (!peer::TakeSessionOption(key, value, &files, &g_session)) {
            std::fprintf(stderr, "usersvc_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    if (!peer::OpenSession("usersvc_peer", files, &g_session)) return 2;
    signal(SIGPIPE, SIG_IGN);
    options.nListeners = 1;
    options.onCommand = OnCommand;
    int nStatus = peer::RunInetServer<Connection>(options);
    std::fflush(stdout);
    _exit(nStatus);
}
