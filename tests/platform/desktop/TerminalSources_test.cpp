// The terminal-information collectors on fixture roots: a server (SATA disk
// with a block serial, DMI values), a laptop with an NVMe disk known only by
// its /dev/disk/by-id name, a machine with nothing readable, and one whose
// disk serial is only in the udev database.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/desktop/TerminalSources.h"
#include "tests/support/ScratchDir.h"

#include "tests/platform/desktop/ScratchFiles.h"

namespace {

// Put creates the folders leading up to a file, so a placeholder file is what brings the last
// folder into being.
void MakeDir(const ScratchDir& root, const std::string& relative) {
    Put(root, relative + "/.keep", "");
}

void Server(const ScratchDir& r) {
    Put(r, "sys/class/dmi/id/product_serial", "SRV-123 45\n");
    Put(r, "sys/class/dmi/id/chassis_type", "23\n");
    Put(r, "sys/block/sda/device/serial", "  WD-ABC 123  \n");
    // Counted in 512-byte sectors: 1953525168 * 512 / 2^30 is about 931.5 GiB.
    Put(r, "sys/block/sda/size", "1953525168\n");
    // 65842364 kB / 1048576 is 62.79, and the test expects 62: the value is cut, not rounded.
    Put(r, "proc/meminfo", "MemTotal:       65842364 kB\nMemFree:  1 kB\n");
    Put(r, "proc/cpuinfo",
        "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) Gold 6230\nprocessor\t: 1\n");
    Put(r, "etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    // The root file system is on the partition sda2, while the size is given for the whole disk
    // sda, so the reader has to get from one to the other.
    Put(r, "proc/self/mounts", "proc /proc proc rw 0 0\n/dev/sda2 / ext4 rw 0 0\n");
    // The entry of another user comes first, so the reader must match the uid of the running
    // process. The name ends at the first comma of its field, and quotes and backslash are kept.
    Put(r, "etc/passwd",
        "other:x:" + std::to_string(getuid() + 1) + ":0:Other:/:/bin/sh\nme:x:" +
            std::to_string(getuid()) + ":1000:Li \"Lei\" \\ Ops,Room 1,,:/home/me:/bin/sh\n");
}

void Laptop(const ScratchDir& r) {
    MakeDir(r, "sys/block/nvme0n1");
    Put(r, "sys/block/nvme0n1/size", "1000215216\n");
    // Three names for one disk: one without a serial, one for a partition and one ending in the
    // serial. The expected result is what follows the last underscore of the third, without
    // "-part1".
    Put(r, "dev/disk/by-id/nvme-eui.0025385b71b07e2f", "");
    Put(r, "dev/disk/by-id/nvme-Samsung_SSD_970_EVO_1TB_S467NX0M123456K-part1", "");
    Put(r, "dev/disk/by-id/nvme-Samsung_SSD_970_EVO_1TB_S467NX0M123456K", "");
    // An NVMe partition carries a "p" before its number: nvme0n1p2 lies on nvme0n1, whose own name
    // already ends in a digit.
    Put(r, "proc/self/mounts", "/dev/nvme0n1p2 / btrfs rw 0 0\n");
    Put(r, "proc/cpuinfo", "processor : 0\nHardware : Example SoC\nSerial : 00000000abcdef01\n");
}

TEST(TerminalSources, ServerValues) {
    ScratchDir r;
    Server(r);
    const std::string root = r.Path();
    // The product serial keeps its inner space, whereas the disk serial below loses every blank: "
    // WD-ABC 123  " becomes "WD-ABC123".
    EXPECT_EQ(platform::ReadProductSerial(root), "SRV-123 45");
    EXPECT_EQ(platform::ReadChassisType(root), "23");
    EXPECT_EQ(platform::ReadDiskSerial(root), "WD-ABC123");
    EXPECT_EQ(platform::ReadMemoryGiB(root), 62);
    EXPECT_EQ(platform::ReadCpuBrand(root), "Intel(R) Xeon(R) Gold 6230");
    EXPECT_EQ(platform::ReadOsProductVersion(root), "12");
    EXPECT_EQ(platform::ReadRootFileSystem(root), "ext4");
    EXPECT_NEAR(platform::ReadSystemDiskGiB(root), 931.5, 0.1);
    EXPECT_EQ(platform::ReadFullUserName(root), "Li \"Lei\" \\ Ops");
    EXPECT_EQ(platform::ReadCpuIdFromFiles(root), "");
}

TEST(TerminalSources, LaptopWithNvme) {
    ScratchDir r;
    Laptop(r);
    const std::string root = r.Path();
    EXPECT_EQ(platform::ReadDiskSerial(root), "S467NX0M123456K");
    EXPECT_EQ(platform::ReadRootFileSystem(root), "btrfs");
    EXPECT_NEAR(platform::ReadSystemDiskGiB(root), 476.9, 0.1);
    // With no "model name" line, the "Hardware" line supplies the brand.
    EXPECT_EQ(platform::ReadCpuBrand(root), "Example SoC");
    EXPECT_EQ(platform::ReadCpuIdFromFiles(root), "00000000abcdef01");
}

// The code of a disk serial that no source gives: output seen and stage
// per source.
TEST(TerminalSources, DiskSerialErrorCode) {
    struct Case {
        const char* pszName;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*fill)(const ScratchDir&);
        const char* pszExpected;
    };
    const Case cases[] = {
        {"nothing readable", [](const ScratchDir&) {}, "HDERR000000000"},
        {"block devices without serials, by-id without disks",
         [](const ScratchDir& r) {
             MakeDir(r, "sys/block/loop0");
             Put(r, "dev/disk/by-id/wwn-0x5000", "");
             Put(r, "run/udev/data/b7:0", "E:ID_FS_TYPE=squashfs\n");
         },
         "HDERR101010100"},
        {"an empty serial everywhere",
         [](const ScratchDir& r) {
             // Each source is present but its serial is blank, which must count as no serial; the
             // code differs from the one for absent sources.
             Put(r, "sys/block/sda/device/serial", "   \n");
             Put(r, "dev/disk/by-id/ata-Disk_", "");
             Put(r, "run/udev/data/b8:0", "E:ID_SERIAL_SHORT= \n");
         },
         "HDERR121012120"},
        {"only udev knows it",
         [](const ScratchDir& r) {
             // The disk has no serial file and no by-id name, so the lookup has to go on to the
             // udev database. Once a serial is found, it is returned without any error code.
             MakeDir(r, "sys/block/vda");
             Put(r, "run/udev/data/b252:0", "S:disk/by-path/x\nE:ID_SERIAL_SHORT=QM0001\n");
         },
         "QM0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh root for each row, so files of one case cannot answer for the next.
        ScratchDir r;
        c.fill(r);
        EXPECT_EQ(platform::ReadDiskSerial(r.Path()), c.pszExpected);
    }
}

// Missing sources give an empty text or zero. The disk serial is left out here because it gives an
// error code instead, as the table above shows.
TEST(TerminalSources, NothingReadable) {
    ScratchDir r;
    const std::string root = r.Path();
    EXPECT_EQ(platform::ReadProductSerial(root), "");
    EXPECT_EQ(platform::ReadMemoryGiB(root), 0);
    EXPECT_EQ(platform::ReadCpuBrand(root), "");
    EXPECT_EQ(platform::ReadOsProductVersion(root), "");
    EXPECT_EQ(platform::ReadFullUserName(root), "");
    EXPECT_EQ(platform::ReadSystemDiskGiB(root), 0.0f);
    EXPECT_EQ(platform::ReadRootFileSystem(root), "");
}

// Once on the machine itself: whatever it has, nothing fails.
TEST(TerminalSources, ThisMachine) {
    EXPECT_GT(platform::ReadCpuCount(), 0u);
    EXPECT_GE(platform::ReadMemoryGiB("/"), 0);
    const std::string serial = platform::ReadDiskSerial("/");
    // Holds even where no serial can be read, since the error code is not empty.
    EXPECT_FALSE(serial.empty());
    const std::string id = platform::ReadCpuId("/");
#if defined(__x86_64__)
    // The length is checked on x86-64 alone; on other processors the id may have another form or
    // be empty.
    EXPECT_EQ(id.size(), 16u);
#endif
}

}  // namespace
