/*
 * Builds small fixture roots holding the product UUID and machine id files and checks which of
 * them GetPlatformUuid uses and in what form. Derived works out the expected id independently with
 * OpenSSL, so the table compares two implementations.
 */
#include "platform/desktop/PlatformUuid.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/ScratchDir.h"

#include "tests/platform/desktop/ScratchFiles.h"

namespace {

const char kMachineId[] = "0123456789abcdef0123456789abcdef";

// The derived id, computed with OpenSSL's HMAC.
std::string Derived(const char* pszMachineId) {
    // Turns 32 hex digits into 16 key bytes: i = 1 reads the two digits at offset 2, "23", as
    // 0x23.
    unsigned char key[16];
    for (int i = 0; i < 16; ++i) {
        unsigned int byte = 0;
        std::sscanf(pszMachineId + 2 * i, "%2x", &byte);
        key[i] = static_cast<unsigned char>(byte);
    }
    unsigned char mac[32];
    unsigned int nMac = 0;
    // The machine id is the key and the application id the message. SHA-256 gives 32 bytes, of
    // which the first 16 make the UUID.
    HMAC(EVP_sha256(), key, sizeof(key), platform::kPlatformUuidAppId,
         sizeof(platform::kPlatformUuidAppId), mac, &nMac);
    // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10: 0xAB becomes 0x4B,
    // and 0xFF becomes 0xBF.
    mac[6] = (mac[6] & 0x0F) | 0x40;
    mac[8] = (mac[8] & 0x3F) | 0x80;
    // 32 digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof(text),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", mac[0],
                  mac[1], mac[2], mac[3], mac[4], mac[5], mac[6], mac[7], mac[8], mac[9], mac[10],
                  mac[11], mac[12], mac[13], mac[14], mac[15]);
    return text;
}

TEST(GetPlatformUuid, ReadsEachSourceInOrder) {
    const std::string kDmi = "sys/class/dmi/id/product_uuid";
    // The first row has both a product UUID and a machine id and expects the former, in upper case
    // and without its newline. An all-zero or unreadable product UUID falls through to the machine
    // id, while a short or all-zero machine id gives an empty result.
    struct Case {
        const char* pszName;
        std::string dmi;        // empty: no file
        std::string machineId;  // etc/machine-id
        std::string dbusId;     // var/lib/dbus/machine-id
        std::string expected;
    } cases[] = {
        {"product uuid", "4c4c4544-0042-3510-8052-b4c04f4e4d32\n", std::string(kMachineId) + "\n",
         "", "4C4C4544-0042-3510-8052-B4C04F4E4D32"},
        {"machine id only", "", std::string(kMachineId) + "\n", "", Derived(kMachineId)},
        {"dbus machine id", "", "", std::string(kMachineId), Derived(kMachineId)},
        {"zero product uuid", "00000000-0000-0000-0000-000000000000", kMachineId, "",
         Derived(kMachineId)},
        {"junk product uuid", "Not Settable", kMachineId, "", Derived(kMachineId)},
        {"short machine id", "", "0123", "", ""},
        {"zero machine id", "", "00000000000000000000000000000000", "", ""},
        {"neither", "", "", "", ""},
    };
    for (const Case& c : cases) {
        ScratchDir root;
        if (!c.dmi.empty()) Put(root, kDmi, c.dmi);
        if (!c.machineId.empty()) Put(root, "etc/machine-id", c.machineId);
        if (!c.dbusId.empty()) Put(root, "var/lib/dbus/machine-id", c.dbusId);
        EXPECT_EQ(platform::GetPlatformUuid(root.Path()), c.expected) << c.pszName;
    }
}

TEST(GetPlatformUuid, NeverHandsOutTheMachineId) {
    ScratchDir root;
    Put(root, "etc/machine-id", kMachineId);
    std::string uuid = platform::GetPlatformUuid(root.Path());
    // Brings the UUID to the machine id's own form, lower case without hyphens, as otherwise the
    // two strings would differ by format alone.
    std::string bare;
    for (char c : uuid) {
        if (c != '-') bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_NE(bare, kMachineId);
    EXPECT_EQ(uuid[14], '4');  // version 4
    // Index 19 opens the fourth group (8 + 4 + 4 digits and 3 hyphens come before it); the variant
    // bits limit it to 8, 9, A or B.
    EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos);
}

}  // namespace
