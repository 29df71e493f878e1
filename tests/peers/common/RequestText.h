// The text of an IX data set as a peer receives it in a request body, ready
// for the data library's readers: the NULs the body may end with are not
// part of it, and the reader wants one after it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace peer {

// *pnLength: the text's length without the NULs.
inline std::vector<char> RequestText(const std::string& body, size_t* pnLength) {
    size_t nLength = body.size();
    while (nLength > 0 && body[nLength - 1] == '\0')
        --nLength;
    std::vector<char> text(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(nLength));
    text.push_back('\0');
    *pnLength = nLength;
    return text;
}

}  // namespace peer
