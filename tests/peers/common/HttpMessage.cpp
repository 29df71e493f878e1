#include "tests/peers/common/HttpMessage.h"

#include <cstdlib>

#include "tests/peers/common/PeerServer.h"

namespace peer {

bool ReadHttpRequest(int fd, std::string* pRequest) {
    char c;
    while (pRequest->size() < 65536) {
        if (!RecvAll(fd, &c, 1)) return false;
        *pRequest += c;
        if (pRequest->size() >= 4 && pRequest->compare(pRequest->size() - 4, 4, "\r\n\r\n") == 0)
            break;
    }
    size_t nPos = pRequest->find("Content-Length: ");
    if (nPos != std::string::npos) {
        size_t nBody = std::strtoul(pRequest->c_str() + nPos + 16, nullptr, 10);
        std::string body(nBody, '\0');
        if (!RecvAll(fd, body.data(), body.size())) return false;
        *pRequest += body;
    }
    return true;
}

std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::string& extra) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extra + "\r\n" + body;
}

std::string HttpRequestPath(const std::string& request) {
    const std::string line = request.substr(0, request.find("\r\n"));
    const size_t nSp1 = line.find(' '), nSp2 = line.rfind(' ');
    return nSp1 != std::string::npos && nSp2 > nSp1 ? line.substr(nSp1 + 1, nSp2 - nSp1 - 1) : "/";
}

}  // namespace peer
