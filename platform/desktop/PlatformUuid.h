// The machine's platform UUID (in place of the hardware registry's platform
// identifier), read without running any program.
//
// Below a file root ("/" normally; tests give a scratch folder):
// "sys/class/dmi/id/product_uuid" when it is readable and holds a UUID;
// else the machine id ("etc/machine-id", then "var/lib/dbus/machine-id",
// 32 hex digits). The machine id is never handed out as it is (the system
// keeps it confidential): the UUID is derived from it the way the system
// derives application-specific ids, HMAC-SHA-256 keyed with its 16 bytes
// over kPlatformUuidAppId, the first 16 bytes with the version-4 and
// variant bits set.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The fixed application id of the derivation.
inline constexpr uint8_t kPlatformUuidAppId[16] = {0xBA, 0xDC, 0xCB, 0x0D, 0xE8, 0xB7, 0x0E, 0x78,
                                                   0x40, 0xAE, 0x47, 0x65, 0x6B, 0x9C, 0x8E, 0xE2};

// The UUID in upper case, 8-4-4-4-12; empty when no source gives one. The
// root ends in "/" or is empty for "/". Any thread may call it.
std::string GetPlatformUuid(const std::string& root = "/");

}  // namespace platform
