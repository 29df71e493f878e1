// The quote-file functions of quote_peer: 4629 answers a file's length and
// MD5, 4631 a block of it, both from the files of a folder (the request's
// name below it). Faults for the client's checks: "md5" (a wrong MD5 in the
// 4629 answer), "short" (4631 answers shorter than their fields),
// "overlong" (a 4631 block claiming 100 bytes more than it carries) and
// "flip" (one byte of the first block changed).
#pragma once

#include <cstdint>
#include <string>

namespace quotepeer {

constexpr uint16_t kFileInfoFunction = 4629;
constexpr uint16_t kFileBlockFunction = 4631;

// The answer body of a 4629 or 4631 request; false for another function or
// a request too short to name a file.
bool FileAnswer(uint16_t nFunction, const std::string& request, const std::string& folder,
                const std::string& fault, std::string* pAnswer);

}  // namespace quotepeer
