// HTTP/1.1 messages of the test peers: reading one request and writing a
// plain answer with its length.
#pragma once

#include <string>

namespace peer {

// Reads one request: header through the blank line, then the body its
// "Content-Length" names. False when the connection ends first.
bool ReadHttpRequest(int fd, std::string* pRequest);

// "HTTP/1.1 <status>", the Content-Length of the body, the extra header
// lines (each ending in CR LF), the blank line and the body.
std::string HttpAnswer(const std::string& status, const std::string& body,
                       const std::string& extra = "");

// The path of a request's first line ("/" when it has none).
std::string HttpRequestPath(const std::string& request);

}  // namespace peer
