// The two stores behind OpenKeychain (Keychain.h), for its own use.
#pragma once

#include <memory>

#include "platform/desktop/Keychain.h"

namespace platform {

// Whether a session bus is named (never started) and the Secret Service on
// it answers within the time-out, starting it when the bus can.
bool SecretServiceAnswers(int nTimeoutMs);
std::unique_ptr<CKeychain> NewSecretServiceKeychain();
std::unique_ptr<CKeychain> NewFileKeychain();

}  // namespace platform
