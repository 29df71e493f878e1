#include "platform/NameServers.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

constexpr char kSystemPath[] = "/etc/resolv.conf";

std::mutex g_pathLock;
std::string g_path = kSystemPath;  // guarded by g_pathLock

std::string ConfPath() {
    std::lock_guard<std::mutex> lock(g_pathLock);
    return g_path;
}

}  // namespace

std::string SetResolverConfPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_pathLock);
    std::string old = g_path;
    g_path = path.empty() ? std::string(kSystemPath) : path;
    return old;
}

bool ReadNameServers(std::vector<std::string>* pServers) {
    pServers->clear();
    std::ifstream in(ConfPath());
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, server;
        // Comments start with '#' or ';'; other keywords are not ours.
        if (!(words >> keyword) || keyword != "nameserver" || !(words >> server)) continue;
        if (server.empty() || server[0] == '#' || server[0] == ';') continue;
        std::string::size_type nZone = server.find('%');
        if (nZone != std::string::npos) server.resize(nZone);
        if (!server.empty()) pServers->push_back(server);
    }
    return true;
}

}  // namespace platform
