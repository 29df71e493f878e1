#include "platform/desktop/TerminalSources.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

// At most 1 MiB of a file; "" when it cannot be read.
std::string ReadFile(const std::string& path) {
    std::string data;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return data;
    char buf[16384];
    ssize_t n;
    while (data.size() < (1u << 20) && (n = read(fd, buf, sizeof(buf))) > 0)
        data.append(buf, static_cast<size_t>(n));
    close(fd);
    return data;
}

std::string Trim(std::string s) {
    const char* kBlank = " \t\r\n";
    size_t b = s.find_first_not_of(kBlank);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(kBlank);
    return s.substr(b, e - b + 1);
}

std::string WithoutSpaces(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }),
            s.end());
    return s;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    DIR* p = opendir(dir.c_str());
    if (p == nullptr) return out;
    while (dirent* e = readdir(p)) {
        if (e->d_name[0] != '.') out.emplace_back(e->d_name);
    }
    closedir(p);
    std::sort(out.begin(), out.end());
    return out;
}

// The value after "key" up to the line end in a "key : value" listing.
std::string ListingValue(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t nColon = line.find(':');
        if (nColon == std::string::npos) continue;
        if (Trim(line.substr(0, nColon)) == key) return Trim(line.substr(nColon + 1));
    }
    return {};
}

// One source of the disk serial: whether it gave output and how far it got.
struct Probe {
    int nSeen = 0;
    int nStage = 0;
    std::string value;
};

Probe BlockSerials(const std::string& root) {
    Probe p;
    std::vector<std::string> disks = Names(root + "sys/block");
    p.nSeen = disks.empty() ? 0 : 1;
    for (const std::string& d : disks) {
        const std::string path = root + "sys/block/" + d + "/device/serial";
        if (access(path.c_str(), R_OK) != 0) continue;
        p.value = WithoutSpaces(Trim(ReadFile(path)));
        p.nStage = p.value.empty() ? 2 : 3;
        // Only the first one counts.
        return p;
    }
    return p;
}

// "<kind>-<model>_<serial>" names of /dev/disk/by-id; partitions and the
// "nvme-eui." names skipped.
Probe ByIdSerial(const std::string& root, const std::string& kind) {
    Probe p;
    std::vector<std::string> names = Names(root + "dev/disk/by-id");
    p.nSeen = names.empty() ? 0 : 1;
    for (const std::string& n : names) {
        if (n.rfind(kind + "-", 0) != 0 || n.find("-part") != std::string::npos ||
            n.rfind("nvme-eui.", 0) == 0)
            continue;
        size_t nBar = n.rfind('_');
        if (nBar == std::string::npos) {
            p.nStage = 1;
            return p;
        }
        p.value = WithoutSpaces(n.substr(nBar + 1));
        p.nStage = p.value.empty() ? 2 : 3;
        return p;
    }
    return p;
}

Probe UdevSerial(const std::string& root) {
    Probe p;
    std::vector<std::string> names = Names(root + "run/udev/data");
    for (const std::string& n : names) {
        if (n.empty() || n[0] != 'b') continue;
        std::string text = ReadFile(root + "run/udev/data/" + n);
        if (!text.empty()) p.nSeen = 1;
        size_t nAt = text.find("E:ID_SERIAL_SHORT=");
        if (nAt == std::string::npos) continue;
        size_t nEnd = text.find('\n', nAt);
        if (nEnd == std::string::npos) {
            p.nStage = 1;
            return p;
        }
        nAt += std::strlen("E:ID_SERIAL_SHORT=");
        p.value = WithoutSpaces(text.substr(nAt, nEnd - nAt));
        p.nStage = p.value.empty() ? 2 : 3;
        return p;
    }
    return p;
}

}  // namespace

std::string ReadProductSerial(const std::string& root) {
    return Trim(ReadFile(root + "sys/class/dmi/id/product_serial"));
}

std::string ReadChassisType(const std::string& root) {
    return Trim(ReadFile(root + "sys/class/dmi/id/chassis_type"));
}

std::string ReadDiskSerial(const std::string& root) {
    Probe probes[4];
    std::string found;
    for (int i = 0; i < 4 && found.empty(); ++i) {
        switch (i) {
            case 0:
                probes[i] = BlockSerials(root);
                break;
            case 1:
                probes[i] = ByIdSerial(root, "nvme");
                break;
            case 2:
                probes[i] = ByIdSerial(root, "ata");
                break;
            default:
                probes[i] = UdevSerial(root);
                break;
        }
        if (probes[i].nStage == 3) found = probes[i].value;
    }
    if (!found.empty()) return found;
    char sz[32];
    std::snprintf(sz, sizeof(sz), "HDERR%i%i%i%i%i%i%i%i0", probes[0].nSeen, probes[0].nStage,
                  probes[1].nSeen, probes[1].nStage, probes[2].nSeen, probes[2].nStage,
                  probes[3].nSeen, probes[3].nStage);
    return sz;
}

int32_t ReadMemoryGiB(const std::string& root) {
    const std::string v = ListingValue(ReadFile(root + "proc/meminfo"), "MemTotal");
    const unsigned long long nKiB = std::strtoull(v.c_str(), nullptr, 10);
    return static_cast<int32_t>((nKiB * 1024ULL) >> 30);
}

std::string ReadCpuBrand(const std::string& root) {
    const std::string text = ReadFile(root + "proc/cpuinfo");
    std::string v = ListingValue(text, "model name");
    return v.empty() ? ListingValue(text, "Hardware") : v;
}

uint32_t ReadCpuCount() {
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

std::string ReadOsProductVersion(const std::string& root) {
    std::istringstream in(ReadFile(root + "etc/os-release"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VERSION_ID=", 0) != 0) continue;
        std::string v = Trim(line.substr(11));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::string ReadFullUserName(const std::string& root) {
    const uid_t uid = getuid();
    std::istringstream in(ReadFile(root + "etc/passwd"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        size_t nAt = 0;
        for (;;) {
            size_t nColon = line.find(':', nAt);
            f.push_back(line.substr(nAt, nColon - nAt));
            if (nColon == std::string::npos) break;
            nAt = nColon + 1;
        }
        if (f.size() < 5 || std::strtoul(f[2].c_str(), nullptr, 10) != uid) continue;
        return f[4].substr(0, f[4].find(','));
    }
    if (root != "/") return {};
    // Users of a directory service are not in the file.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* pResult = nullptr;
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &pResult) != 0 || pResult == nullptr ||
        pw.pw_gecos == nullptr)
        return {};
    std::string gecos = pw.pw_gecos;
    return gecos.substr(0, gecos.find(','));
}

namespace {

// The mount entry of "/" (the last one wins): device and type.
bool RootMount(const std::string& root, std::string* pDevice, std::string* pType) {
    std::istringstream in(ReadFile(root + "proc/self/mounts"));
    std::string line;
    bool bFound = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string dev, dir, type;
        if (!(words >> dev >> dir >> type) || dir != "/") continue;
        *pDevice = dev;
        *pType = type;
        bFound = true;
    }
    return bFound;
}

}  // namespace

float ReadSystemDiskGiB(const std::string& root) {
    std::string dev, type;
    if (!RootMount(root, &dev, &type) || dev.rfind("/dev/", 0) != 0) return 0.0f;
    std::string name = dev.substr(5);
    // The whole disk of a partition: "nvme0n1p2" → "nvme0n1", "sda2" → "sda".
    std::string disk = name;
    while (!disk.empty() && std::isdigit(static_cast<unsigned char>(disk.back())))
        disk.pop_back();
    if (!disk.empty() && disk.back() == 'p' && disk.size() < name.size() &&
        (name.rfind("nvme", 0) == 0 || name.rfind("mmcblk", 0) == 0))
        disk.pop_back();
    if (disk.empty() || disk.size() == name.size() ||
        ReadFile(root + "sys/block/" + disk + "/size").empty())
        disk = name;
    const std::string size = Trim(ReadFile(root + "sys/block/" + disk + "/size"));
    const unsigned long long nSectors = std::strtoull(size.c_str(), nullptr, 10);
    return static_cast<float>(static_cast<double>(nSectors) * 512.0 / (1ULL << 30));
}

std::string ReadRootFileSystem(const std::string& root) {
    std::string dev, type;
    return RootMount(root, &dev, &type) ? type : std::string();
}

std::string ReadCpuIdFromFiles(const std::string& root) {
    std::string v = ListingValue(ReadFile(root + "proc/cpuinfo"), "Serial");
    if (v.empty()) v = Trim(ReadFile(root + "sys/devices/soc0/serial_number"));
    return v;
}

std::string ReadCpuId(const std::string& root) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) != 0 && (a != 0 || d != 0)) {
        char sz[17];
        std::snprintf(sz, sizeof(sz), "%08X%08X", __builtin_bswap32(a), __builtin_bswap32(d));
        return sz;
    }
#endif
    return ReadCpuIdFromFiles(root);
}

}  // namespace platform
