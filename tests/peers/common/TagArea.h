// The tagged sections of trading bodies, written from the layout alone:
//
//   byte 0          section count n
//   bytes 1..5*S    S slots of a tag byte and a 32-bit little-endian length
//                   (S = 4 for n <= 4, else n rounded up to a multiple of 4;
//                   unused slots are zero)
//   from 1 + 5*S    the sections' data in table order, without gaps
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace peer {

using TagSections = std::vector<std::pair<uint8_t, std::string>>;

std::string BuildTagArea(const TagSections& sections);
// False when the table does not describe exactly the bytes given.
bool ParseTagArea(const std::string& area, std::map<uint8_t, std::string>* pSections);

// A ZIP archive of stored (uncompressed) entries, enough for a patch.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace peer
