#include "tests/peers/common/TagArea.h"

#include <zlib.h>

#include "tests/peers/common/InetFrame.h"

namespace peer {

namespace {

constexpr size_t kSlotSize = 5;
constexpr size_t kMinSlots = 4;

size_t SlotCount(size_t n) {
    return n <= kMinSlots ? kMinSlots : (n + 3) / 4 * 4;
}

}  // namespace

std::string BuildTagArea(const TagSections& sections) {
    const size_t nSlots = SlotCount(sections.size());
    std::string area(1 + kSlotSize * nSlots, '\0');
    area[0] = static_cast<char>(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        auto* p = reinterpret_cast<uint8_t*>(area.data()) + 1 + kSlotSize * i;
        p[0] = sections[i].first;
        Put32(p + 1, static_cast<uint32_t>(sections[i].second.size()));
    }
    for (const auto& section : sections)
        area += section.second;
    return area;
}

bool ParseTagArea(const std::string& area, std::map<uint8_t, std::string>* pSections) {
    if (area.empty()) return false;
    const size_t n = static_cast<uint8_t>(area[0]);
    size_t nOffset = 1 + kSlotSize * SlotCount(n);
    if (nOffset > area.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(area.data()) + 1 + kSlotSize * i;
        const size_t nLength = Get32(p + 1);
        if (nLength > area.size() - nOffset) return false;
        (*pSections)[p[0]] = area.substr(nOffset, nLength);
        nOffset += nLength;
    }
    return nOffset == area.size();
}

std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string zip, central;
    for (const auto& [name, data] : files) {
        const uint32_t nCrc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const uint32_t nOffset = static_cast<uint32_t>(zip.size());
        std::string local;
        Append32(&local, 0x04034b50);
        Append16(&local, 10);  // version needed
        Append16(&local, 0);   // flags
        Append16(&local, 0);   // stored
        Append32(&local, 0);   // time and date
        Append32(&local, nCrc);
        Append32(&local, static_cast<uint32_t>(data.size()));
        Append32(&local, static_cast<uint32_t>(data.size()));
        Append16(&local, static_cast<uint16_t>(name.size()));
        Append16(&local, 0);
        zip += local + name + data;
        Append32(&central, 0x02014b50);
        Append16(&central, 20);  // made by
        Append16(&central, 10);
        Append16(&central, 0);
        Append16(&central, 0);
        Append32(&central, 0);
        Append32(&central, nCrc);
        Append32(&central, static_cast<uint32_t>(data.size()));
        Append32(&central, static_cast<uint32_t>(data.size()));
        Append16(&central, static_cast<uint16_t>(name.size()));
        Append16(&central, 0);  // extra
        Append16(&central, 0);  // comment
        Append16(&central, 0);  // disk
        Append16(&central, 0);  // internal attributes
        Append32(&central, 0);  // external attributes
        Append32(&central, nOffset);
        central += name;
    }
    const uint32_t nCentral = static_cast<uint32_t>(zip.size());
    zip += central;
    Append32(&zip, 0x06054b50);
    Append16(&zip, 0);
    Append16(&zip, 0);
    Append16(&zip, static_cast<uint16_t>(files.size()));
    Append16(&zip, static_cast<uint16_t>(files.size()));
    Append32(&zip, static_cast<uint32_t>(central.size()));
    Append32(&zip, nCentral);
    Append16(&zip, 0);
    return zip;
}

}  // namespace peer
