// The system's identification (in place of the kernel information items and
// the identification call): the fields of uname.
#pragma once

#include <string>

namespace platform {

struct SystemIdentity {
    std::string strSystem;   // "Linux"
    std::string strRelease;  // the kernel release
    std::string strHost;     // the host name
    std::string strMachine;  // the hardware name, "x86_64" or "aarch64"
};

// False (all fields empty) when the system does not answer.
bool GetSystemIdentity(SystemIdentity* pIdentity);

}  // namespace platform
