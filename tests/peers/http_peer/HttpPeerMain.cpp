// http_peer: a scripted HTTP/1.1 server for the HTTP client, the site finder
// and the single-site accessor. Each argument opens one listener:
//
//   http_peer [SCRIPT ...]    SCRIPT: "delay=MS,load=N", "files=DIR" or "closed"
//
// (no argument: one plain listener). "delay" holds every answer of the
// listener back, "load" is what /probe reports; a "closed" port is held bound
// without listening, so connections to it are refused. Ports are printed in order,
// then the record listener's (a connection to it receives every recorded
// line: "N CONN" per accepted connection, then per request "N REQ <line>"
// and its Host, Cookie and Refer lines).
//
// Paths:
//   /hello /lower     "hello" with Content-Length (/lower: header in lower case)
//   /len/N            N bytes with Content-Length
//   /chunkedlen/N     N bytes in chunks of 64 KiB
//   /short            Content-Length 100, 40 bytes, then the close
//   /close            no length: the body, then the close
//   /chunked          the chunks 4 "Wiki", 5 "pedia", 0
//   /badchunk         a chunk not followed by CR LF
//   /badsize /hugesize   a chunk size that is not hex / too large
//   /badlen           Content-Length: abc
//   /noloc            302 without Location
//   /loop             302 to /loop, for ever
//   /set?c=V&c=V&loc=L   Set-Cookie lines V (percent-encoded); 302 to L
//                     when given, else 200 "ok"
//   /404              404 "not here"
//   /slow             the first byte after 1500 ms
//   /trickle          a header that never ends, one byte every 200 ms
//   /bigheader        a header of 70 KiB (one long line), then "big"
//   /huge             Content-Length 17 MiB
//   /closeconn        "Connection: close" and the close
//   /probe            "load=N" with Content-Length
//   /echo             the request itself as the body
//   /files/NAME[?OPT&OPT]   (a listener with files=DIR) the file DIR/NAME,
//                     the byte range its "Range: bytes=A-B" asks for as 206
//                     with Content-Range and an ETag (the whole file as 200
//                     without a Range); 404 when missing. OPT: etag=0 (only
//                     Last-Modified), close=1 ("Connection: cLoSe", then the
//                     close), and the faults fault=nolen (no Content-Length,
//                     body, close), nohead (a head that never ends), short
//                     (half the body, then the close), neglen
//                     (Content-Length: -5), hugelen (Content-Length:
//                     999999999), whole (200 with the whole file)
//   any other path    (a listener with files=DIR) the file DIR/PATH (the
//                     query left out) whole as 200; 404 when missing
// Connections stay open for further requests otherwise. Ends when standard
// input closes or after the idle limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/HttpMessage.h"
#include "tests/peers/common/PeerServer.h"

namespace {

struct ListenerScript {
    int nDelayMs = 0;
    int nLoad = 0;
    bool bClosed = false;
    std::string files;  // the folder of /files/, with its final "/"
};

std::vector<ListenerScript> g_scripts;
std::vector<int> g_ports;
std::mutex g_mutex;
std::vector<std::string> g_records;  // guarded by g_mutex

void Record(int nListener, const std::string& text) {
    std::string line = std::to_string(nListener) + " ";
    for (char c : text)
        line += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(line);
}

std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

std::string Pattern(size_t n) {
    std::string body(n, '\0');
    for (size_t i = 0; i < n; ++i)
        body[i] = static_cast<char>('0' + i % 10);
    return body;
}

bool Send(int fd, const std::string& data) {
    return peer::SendAll(fd, data.data(), data.size());
}

// The bytes [nFrom, nFrom + nCount) of a file (fewer at its end) and its
// size; false when it cannot be opened.
bool ReadFilePart(const std::string& path, size_t nFrom, size_t nCount, std::string* pData,
                  size_t* pnSize) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return false;
    std::fseek(fp, 0, SEEK_END);
    long nSize = std::ftell(fp);
    *pnSize = nSize > 0 ? static_cast<size_t>(nSize) : 0;
    pData->clear();
    if (nFrom < *pnSize) {
        pData->resize(std::min(nCount, *pnSize - nFrom));
        std::fseek(fp, static_cast<long>(nFrom), SEEK_SET);
        pData->resize(std::fread(pData->data(), 1, pData->size(), fp));
    }
    std::fclose(fp);
    return true;
}

// The byte-range mode: a file of the listener's folder.
bool AnswerFile(int fd, int nListener, const std::string& request, const std::string& path) {
    std::string name = path.substr(7), query;
    size_t nQuery = name.find('?');
    if (nQuery != std::string::npos) {
        query = "&";
        query.append(name, nQuery + 1, std::string::npos);
        query += '&';
        name.resize(nQuery);
    }
    auto opt = [&query](const std::string& item) {
        std::string wanted = "&";
        wanted += item;
        wanted += '&';
        return query.find(wanted) != std::string::npos;
    };
    const std::string file = g_scripts[nListener].files + name;
    size_t nSize = 0;
    std::string probe;
    if (name.find("..") != std::string::npos || !ReadFilePart(file, 0, 0, &probe, &nSize))
        return Send(fd, peer::HttpAnswer("404 Not Found", "no such file"));
    if (opt("fault=nohead")) {
        for (int i = 0; i < 600; ++i) {
            if (!Send(fd, i == 0 ? std::string("HTTP/1.1 206 Partial Content\r\nX-Slow: ")
                                 : std::string("x")))
                return false;
            peer::SleepMs(200);
        }
        return false;
    }
    size_t nFrom = 0, nTo = nSize == 0 ? 0 : nSize - 1;
    size_t nRange = request.find("\r\nRange: bytes=");
    const bool bRange = nRange != std::string::npos && !opt("fault=whole");
    if (bRange) {
        nFrom = std::strtoul(request.c_str() + nRange + 15, nullptr, 10);
        size_t nDash = request.find('-', nRange + 15);
        size_t nWantTo = std::strtoul(request.c_str() + nDash + 1, nullptr, 10);
        if (nWantTo < nTo) nTo = nWantTo;
    }
    std::string body;
    if (nFrom <= nTo) ReadFilePart(file, nFrom, nTo - nFrom + 1, &body, &nSize);
    std::string head = bRange ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (bRange) {
        head += "Content-Range: bytes " + std::to_string(nFrom) + "-" + std::to_string(nTo) + "/" +
                std::to_string(nSize) + "\r\n";
    }
    if (!opt("etag=0")) head += "ETag: \"len" + std::to_string(nSize) + "\"\r\n";
    head += "Last-Modified: Mon, 14 Dec 2026 10:00:00 GMT\r\n";
    const bool bClose = opt("close=1");
    if (bClose) head += "Connection: cLoSe\r\n";
    if (opt("fault=nolen")) {
        Send(fd, head + "\r\n" + body);
        return false;
    }
    if (opt("fault=neglen")) {
        Send(fd, head + "Content-Length: -5\r\n\r\n" + body);
        return false;
    }
    if (opt("fault=hugelen")) {
        Send(fd, head + "Content-Length: 999999999\r\n\r\n" + body);
        return false;
    }
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (opt("fault=short")) {
        Send(fd, head + body.substr(0, body.size() / 2));
        return false;
    }
    return Send(fd, head + body) && !bClose;
}

// Answers one request; false when the connection is to end.
bool Answer(int fd, int nListener, const std::string& request) {
    size_t nLineEnd = request.find("\r\n");
    std::string line = request.substr(0, nLineEnd);
    Record(nListener, "REQ " + line);
    for (const char* pszName : {"\r\nHost:", "\r\nCookie:", "\r\nRefer:"}) {
        size_t nPos = request.find(pszName);
        if (nPos != std::string::npos)
            Record(nListener, request.substr(nPos + 2, request.find("\r\n", nPos + 2) - nPos - 2));
    }
    const std::string path = peer::HttpRequestPath(request);
    if (g_scripts[nListener].nDelayMs > 0) peer::SleepMs(g_scripts[nListener].nDelayMs);

    if (path.rfind("/files/", 0) == 0 && !g_scripts[nListener].files.empty())
        return AnswerFile(fd, nListener, request, path);
    if (path == "/hello") return Send(fd, peer::HttpAnswer("200 OK", "hello"));
    if (path == "/lower") return Send(fd, "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello");
    if (path.rfind("/len/", 0) == 0) {
        // Large bodies go out in blocks of one pattern buffer.
        size_t nLeft = std::strtoul(path.c_str() + 5, nullptr, 10);
        if (!Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(nLeft) + "\r\n\r\n"))
            return false;
        static const std::string block = Pattern(64 << 10);
        while (nLeft > 0) {
            size_t n = nLeft < block.size() ? nLeft : block.size();
            if (!peer::SendAll(fd, block.data(), n)) return false;
            nLeft -= n;
        }
        return true;
    }
    if (path.rfind("/chunkedlen/", 0) == 0) {
        size_t nLeft = std::strtoul(path.c_str() + 12, nullptr, 10);
        if (!Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return false;
        static const std::string chunk = Pattern(64 << 10);
        while (nLeft > 0) {
            size_t n = nLeft < chunk.size() ? nLeft : chunk.size();
            char szSize[32];
            std::snprintf(szSize, sizeof(szSize), "%zx\r\n", n);
            if (!Send(fd, szSize + chunk.substr(0, n) + "\r\n")) return false;
            nLeft -= n;
        }
        return Send(fd, "0\r\n\r\n");
    }
    if (path == "/short") {
        Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + Pattern(40));
        return false;
    }
    if (path == "/close") {
        Send(fd, "HTTP/1.1 200 OK\r\n\r\nuntil the close");
        return false;
    }
    if (path == "/chunked") {
        return Send(fd,
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n");
    }
    if (path == "/badchunk") {
        Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWikiXX5\r\npedia\r\n");
        return false;
    }
    if (path == "/badsize") {
        Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nWiki\r\n0\r\n\r\n");
        return false;
    }
    if (path == "/hugesize") {
        Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFF\r\nWiki\r\n");
        return false;
    }
    if (path == "/badlen") {
        Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nhello");
        return false;
    }
    if (path == "/noloc") return Send(fd, peer::HttpAnswer("302 Found", "moved"));
    if (path == "/loop")
        return Send(fd, peer::HttpAnswer("302 Found", "again", "Location: /loop\r\n"));
    if (path.rfind("/set?", 0) == 0) {
        std::string extra, location;
        size_t nPos = 5;
        while (nPos < path.size()) {
            size_t nEnd = path.find('&', nPos);
            if (nEnd == std::string::npos) nEnd = path.size();
            std::string item = path.substr(nPos, nEnd - nPos);
            if (item.rfind("c=", 0) == 0) extra += "Set-Cookie: " + Decode(item.substr(2)) + "\r\n";
            if (item.rfind("loc=", 0) == 0) location = Decode(item.substr(4));
            nPos = nEnd + 1;
        }
        if (!location.empty())
            return Send(
                fd, peer::HttpAnswer("302 Found", "", extra + "Location: " + location + "\r\n"));
        return Send(fd, peer::HttpAnswer("200 OK", "ok", extra));
    }
    if (path == "/404") return Send(fd, peer::HttpAnswer("404 Not Found", "not here"));
    if (path == "/trickle") {
        // Until the client gives up (a send fails) or two minutes pass.
        for (int i = 0; i < 600; ++i) {
            if (!Send(fd, i == 0 ? std::string("HTTP/1.1 200 OK\r\nX-Slow: ") : std::string("x")))
                return false;
            peer::SleepMs(200);
        }
        return false;
    }
    if (path == "/bigheader") {
        return Send(fd, "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70u << 10, 'b') +
                            "\r\nContent-Length: 3\r\n\r\nbig");
    }
    if (path == "/slow") {
        peer::SleepMs(1500);
        return Send(fd, peer::HttpAnswer("200 OK", "slow"));
    }
    if (path == "/huge") return Send(fd, peer::HttpAnswer("200 OK", Pattern(17u << 20)));
    if (path == "/closeconn") {
        Send(fd, peer::HttpAnswer("200 OK", "bye", "Connection: close\r\n"));
        return false;
    }
    if (path == "/probe")
        return Send(
            fd, peer::HttpAnswer("200 OK", "load=" + std::to_string(g_scripts[nListener].nLoad)));
    if (path == "/echo") return Send(fd, peer::HttpAnswer("200 OK", request));
    if (!g_scripts[nListener].files.empty()) {
        const std::string name = path.substr(1, path.find('?') - 1);
        std::string body;
        size_t nSize = 0;
        if (name.find("..") == std::string::npos &&
            ReadFilePart(g_scripts[nListener].files + name, 0, std::string::npos, &body, &nSize))
            return Send(fd, peer::HttpAnswer("200 OK", body));
    }
    return Send(fd, peer::HttpAnswer("404 Not Found", "unknown path"));
}

void Serve(int fd, int nListener) {
    if (nListener >= static_cast<int>(g_scripts.size())) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            for (const std::string& line : g_records)
                text += line + "\n";
        }
        Send(fd, text);
        return;
    }
    Record(nListener, "CONN");
    for (;;) {
        std::string request;
        if (!peer::ReadHttpRequest(fd, &request) || !Answer(fd, nListener, request)) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        ListenerScript script;
        std::string text = argv[i];
        script.bClosed = text == "closed";
        if (text.rfind("files=", 0) == 0) {
            script.files = text.substr(6);
            if (script.files.empty() || script.files.back() != '/') script.files += '/';
        }
        size_t nDelay = text.find("delay="), nLoad = text.find("load=");
        if (nDelay != std::string::npos) script.nDelayMs = std::atoi(text.c_str() + nDelay + 6);
        if (nLoad != std::string::npos) script.nLoad = std::atoi(text.c_str() + nLoad + 5);
        g_scripts.push_back(script);
    }
    if (g_scripts.empty()) g_scripts.push_back(ListenerScript());
    peer::ServerOptions options;
    options.nListeners = static_cast<int>(g_scripts.size()) + 1;
    for (size_t i = 0; i < g_scripts.size(); ++i) {
        if (g_scripts[i].bClosed) options.closedListeners.push_back(static_cast<int>(i));
    }
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
