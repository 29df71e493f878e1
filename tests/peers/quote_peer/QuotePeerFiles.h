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

// The upgrade file transfer (command 9911): the 74-byte request names a
// file of the folder and an offset; the answer is the file's total length,
// its MD5 digest, the block length and up to 61,440 bytes from the offset.
// Faults: "md5" (a wrong digest in the head), "flip" (one byte of the first
// block changed), "overlong" (a block length 100 bytes beyond the body) and
// "short" (a head under 22 bytes). False for a request that is not 74 bytes.
constexpr uint16_t kUpgradeTransferCommand = 9911;
bool UpgradeTransferAnswer(const std::string& request, const std::string& folder,
                           const std::string& fault, std::string* pAnswer);

// An IX answer of the structure from a rows file: an optional first line
// "return=N;message" (default 0), then one row per line as
// "Field=Value|Field=Value|..." (the fields of the first row name the
// columns). Empty when the file cannot be read.
std::string RowsAnswer(const std::string& structure, uint32_t nRequestOpt, const std::string& path);

}  // namespace quotepeer
