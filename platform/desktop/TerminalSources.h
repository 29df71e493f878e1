// The machine facts that the terminal information of logins carries, read
// from the system's files (in place of the hardware registry, the system
// control values and the listings of system tools). No program is started
// and nothing is written.
//
// Every reader takes a file root ("/" normally; tests give a folder holding
// the same files): /sys, /proc, /etc, /dev/disk/by-id and /run/udev/data are
// read below it. A root ends in "/". Any thread may call them; a fact that
// cannot be read gives the empty text or 0.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The hardware serial number (DMI "product_serial"), spaces kept.
std::string ReadProductSerial(const std::string& root);
// The DMI chassis type number as text.
std::string ReadChassisType(const std::string& root);

// The serial of the system's disk, tried in turn from the block devices'
// serial files, the "nvme-" and the "ata-" names of /dev/disk/by-id and the
// udev database's "ID_SERIAL_SHORT"; spaces removed. When none gives one:
// "HDERR" with one pair of digits per source (output seen 0/1; stage 0 key
// missing or not tried, 1 end missing, 2 empty value, 3 found) and "0".
std::string ReadDiskSerial(const std::string& root);

// Installed memory in whole GiB ("MemTotal" of /proc/meminfo).
int32_t ReadMemoryGiB(const std::string& root);
// The processor brand ("model name", else "Hardware" of /proc/cpuinfo).
std::string ReadCpuBrand(const std::string& root);
// Processors configured in the system.
uint32_t ReadCpuCount();
// "VERSION_ID" of /etc/os-release, unquoted.
std::string ReadOsProductVersion(const std::string& root);
// The comment field (up to its first ",") of the running user's entry in
// the password database: /etc/passwd below the root, else the system's.
std::string ReadFullUserName(const std::string& root);
// The size in GiB of the disk holding "/" (as /proc/self/mounts names it).
float ReadSystemDiskGiB(const std::string& root);
// The file-system type of "/" in /proc/self/mounts.
std::string ReadRootFileSystem(const std::string& root);
// The processor id: on x86 the identification leaf 1 as "%08X%08X" of the
// byte-reversed version and feature words (unless both are zero); else the
// "Serial" of /proc/cpuinfo or /sys/devices/soc0/serial_number.
std::string ReadCpuId(const std::string& root);
// The file part of that rule alone.
std::string ReadCpuIdFromFiles(const std::string& root);

}  // namespace platform
